/*
 * Wraps QMessageBox and QFileDialog for the program's languages. ButtonsOfSet turns a set number
 * into standard buttons, and kKinds ties each standard button to its label code and to the answer
 * returned. MakeSystemMessageBox builds the box, SystemMessageBoxAnswer reads its result, and
 * RunSystemMessageBox does both around exec(). TranslateFileDialog relabels an existing file
 * dialog only where the language's text differs from the dialog's English.
 */
#include "SystemMessageBox.h"

#include "Language.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The answers the callers receive, not Qt's button values.
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kYes = 6;
constexpr int kNo = 7;

struct ButtonKind {
    QMessageBox::StandardButton standard;
    int button;   // 1 Ok, 2 Yes, 3 No, 4 Cancel
    int answer;
};

// Each standard button with its label code for MessageButtonLabel and its answer; both the
// relabelling and the answer lookup walk this table.
constexpr ButtonKind kKinds[] = {
    {QMessageBox::Ok, 1, kOk},
    {QMessageBox::Yes, 2, kYes},
    {QMessageBox::No, 3, kNo},
    {QMessageBox::Cancel, 4, kCancel},
};

QMessageBox::StandardButtons ButtonsOfSet(int set)
{
    switch (set) {
    case 2: return QMessageBox::Yes | QMessageBox::No;
    case 3: return QMessageBox::Ok | QMessageBox::Cancel;
    case 4: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // Set 1 and any unknown set give a lone Ok.
    default: return QMessageBox::Ok;
    }
}

} // namespace

QString MessageButtonLabel(int button)
{
    switch (button) {
    // Each label comes from the language table, with the English word given alongside its key.
    case 1: return GetLanguageText(265, QStringLiteral("Ok"));
    case 2: return GetLanguageText(266, QStringLiteral("Yes"));
    case 3: return GetLanguageText(267, QStringLiteral("No"));
    case 4: return GetLanguageText(268, QStringLiteral("Cancel"));
    default: return {};
    }
}

std::unique_ptr<QMessageBox> MakeSystemMessageBox(QWidget* parent, const QString& caption, const QString& text,
                                                  int buttonSet)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(caption);
    box->setText(text);
    // Sets with Yes ask a question; the others only inform.
    box->setIcon(buttonSet == 2 || buttonSet == 4 ? QMessageBox::Question : QMessageBox::Information);
    box->setStandardButtons(ButtonsOfSet(buttonSet));
    for (const ButtonKind& kind : kKinds)
        if (QAbstractButton* b = box->button(kind.standard))
            b->setText(MessageButtonLabel(kind.button));
    // Enter presses the set's first button (Ok or Yes), shown as the default, as the
    // program's own box does.
    box->setDefaultButton(buttonSet == 2 || buttonSet == 4 ? QMessageBox::Yes : QMessageBox::Ok);
    // Above the program's tool windows, which stay above the board (after the modality,
    // which sets the box's flags anew).
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

int SystemMessageBoxAnswer(int execResult, int buttonSet)
{
    const QMessageBox::StandardButtons set = ButtonsOfSet(buttonSet);
    for (const ButtonKind& kind : kKinds)
        if (execResult == kind.standard && set.testFlag(kind.standard))
            return kind.answer;
    // Esc or the close box: the set's way out.
    if (set.testFlag(QMessageBox::Cancel))
        return kCancel;
    if (set.testFlag(QMessageBox::No))
        return kNo;
    return kOk;
}

int RunSystemMessageBox(QWidget* parent, const QString& caption, const QString& text, int buttonSet)
{
    const std::unique_ptr<QMessageBox> box = MakeSystemMessageBox(parent, caption, text, buttonSet);
    // The box is destroyed when this returns, after exec() has given its result.
    return SystemMessageBoxAnswer(box->exec(), buttonSet);
}

void TranslateFileDialog(QFileDialog* dialog)
{
    if (!dialog)
        return;
    const bool save = dialog->acceptMode() == QFileDialog::AcceptSave;
    // A folder picker has no file name, type or Open/Save labels to translate.
    const bool folders = dialog->fileMode() == QFileDialog::Directory;
    // Where the language says what the dialog says already, the dialog's own words stay, with
    // their Alt keys.
    auto set = [dialog](QFileDialog::DialogLabel label, const QString& text, const char* english) {
        if (text != QLatin1String(english))
            dialog->setLabelText(label, text);
    };
    // The dialog's own caption when the program gave none.
    const QString title = dialog->windowTitle();
    if (title.isEmpty() || title == QLatin1String("Open") || title == QLatin1String("Save As"))
        dialog->setWindowTitle(save ? GetLanguageText(369, QStringLiteral("Save As"))
                                    : GetLanguageText(367, QStringLiteral("Open")));
    set(QFileDialog::LookIn, GetLanguageText(364, QStringLiteral("Look in:")), "Look in:");
    if (!folders) {
        set(QFileDialog::FileName, GetLanguageText(365, QStringLiteral("File name:")), "File name:");
        set(QFileDialog::FileType, GetLanguageText(366, QStringLiteral("Files of type:")), "Files of type:");
        if (save)
            set(QFileDialog::Accept, GetLanguageText(368, QStringLiteral("Save")), "Save");
        else
            set(QFileDialog::Accept, GetLanguageText(367, QStringLiteral("Open")), "Open");
    }
    set(QFileDialog::Reject, MessageButtonLabel(4), "Cancel");
}
