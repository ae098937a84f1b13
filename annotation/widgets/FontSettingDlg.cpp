/*
 * Runs the text tool's small always-on-top font panel. It holds a row with the recognizer list and
 * a row with family, size, bold, italic and keyboard. Every control's signal goes to a slot that
 * forwards the choice to ITextFontHost, and most slots then hand activation back to the main
 * window. OnInitDialog fills the lists and must run after construction; Translate reapplies the
 * language texts and widths. Closing only hides the window and ends text entry.
 */
#include "FontSettingDlg.h"

#include "Language.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

CFontSettingDlg::CFontSettingDlg(QWidget* parent, ITextFontHost* host)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_host(host)
{
    setWindowTitle(QStringLiteral("Font Setting"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    // A fixed frame, as sized by its rows and following their fonts: a resizable window gets
    // a resize bar from the window manager that reads as a cut-off row below the controls.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    m_recognizer = new QComboBox(this);
    m_family = new QComboBox(this);
    m_size = new QComboBox(this);
    // The boxes are editable but NoInsert, so typed text is never added to the lists.
    for (QComboBox* box : {m_recognizer, m_family, m_size}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    m_boldButton = new QPushButton(QStringLiteral("B"), this);
    m_italicButton = new QPushButton(QStringLiteral("I"), this);
    m_keyboardButton = new QPushButton(QStringLiteral("KB"), this);
    for (QPushButton* b : {m_boldButton, m_italicButton, m_keyboardButton}) {
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        // The focus stays where typing goes on.
        b->setFocusPolicy(Qt::NoFocus);
    }
    // These ids key the buttons' texts in the language file, which Translate applies.
    SetCtrlId(m_boldButton, 1011);
    SetCtrlId(m_italicButton, 1012);
    SetCtrlId(m_keyboardButton, 1010);
    QFont bold = m_boldButton->font();
    bold.setBold(true);
    m_boldButton->setFont(bold);
    // The recognizer list spans all five columns of the first row. Below it, family and size share
    // the width in a 3 to 1 ratio.
    grid->addWidget(m_recognizer, 0, 0, 1, 5);
    grid->addWidget(m_family, 1, 0);
    grid->addWidget(m_size, 1, 1);
    grid->addWidget(m_boldButton, 1, 2);
    grid->addWidget(m_italicButton, 1, 3);
    grid->addWidget(m_keyboardButton, 1, 4);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    // activated fires only on a user's choice, so filling the lists in OnInitDialog triggers none
    // of these slots.
    connect(m_family, QOverload<int>::of(&QComboBox::activated), this, &CFontSettingDlg::OnFamilySelected);
    connect(m_size, QOverload<int>::of(&QComboBox::activated), this, &CFontSettingDlg::OnSizeSelected);
    connect(m_recognizer, QOverload<int>::of(&QComboBox::activated), this, &CFontSettingDlg::OnRecognizerSelected);
    connect(m_boldButton, &QPushButton::clicked, this, &CFontSettingDlg::OnBold);
    connect(m_italicButton, &QPushButton::clicked, this, &CFontSettingDlg::OnItalic);
    connect(m_keyboardButton, &QPushButton::clicked, this, &CFontSettingDlg::OnKeyboard);
}

void CFontSettingDlg::AddSorted(QComboBox* box, const QString& text)
{
    int at = 0;
    // This is a linear scan that goes past items equal to the text ignoring case. Adding "courier"
    // to ["Arial", "Tahoma"] inserts it at 1, and an equal item is inserted after the existing
    // one.
    while (at < box->count() && QString::compare(box->itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, text);
}

void CFontSettingDlg::OnInitDialog()
{
    Translate();
    m_size->setEditText(QStringLiteral("20"));
    m_family->setEditText(QStringLiteral("Tahoma"));
    // The list is cleared before it is filled, so a second call does not duplicate the families.
    m_family->clear();
    // Bitmap families cannot be scaled: only outline families are offered.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family))
            AddSorted(m_family, family);
    // The default text is set again once the list is filled, so the edit shows it whatever
    // clearing and inserting left there.
    m_family->setEditText(QStringLiteral("Tahoma"));
    QStringList names;
    if (m_host)
        m_host->ListRecognizerNames(names);
    // Recognizer names keep the host's order rather than being sorted; the list is not cleared
    // first.
    for (int i = 0; i < names.size(); ++i)
        m_recognizer->insertItem(i, names[i]);
    m_recognizer->setEditText(m_host ? m_host->RecognizerLanguage() : QString());
    m_size->clear();
    // The sizes run 8 to 58 in steps of 2 and are sorted as text. "10" sorts before "8", so the
    // list runs "10", "12" … "58" and ends with "8".
    for (int size = 8; size < 60; size += 2)
        AddSorted(m_size, QString::number(size));
    m_size->setEditText(QStringLiteral("20"));
}

void CFontSettingDlg::Translate()
{
    TranslateWindow(this, kTemplateId);
    // The language's font, and B still shows what it does.
    QFont bold = m_boldButton->font();
    bold.setBold(true);
    m_boldButton->setFont(bold);
    // Narrow buttons, but wide enough for the language's word.
    for (QPushButton* b : {m_boldButton, m_italicButton, m_keyboardButton})
        b->setFixedWidth(std::max(32, b->fontMetrics().horizontalAdvance(b->text()) + 12));
}

void CFontSettingDlg::OnFamilySelected(int index)
{
    const QString text = m_family->itemText(index);
    // An empty item is not sent to the host, but the main window is still reactivated.
    if (!text.isEmpty() && m_host)
        m_host->SetFontFamily(text);
    if (m_host)
        m_host->ActivateMainWindow();
}

void CFontSettingDlg::OnSizeSelected(int index)
{
    // Text that is not a number converts to 0 and is not applied.
    const int size = m_size->itemText(index).toInt();
    if (size > 0 && m_host)
        m_host->SetFontSize(float(size));
    if (m_host)
        m_host->ActivateMainWindow();
}

void CFontSettingDlg::OnRecognizerSelected(int index)
{
    const QString text = m_recognizer->itemText(index);
    // Unlike the font slots, this slot leaves the focus here.
    if (!text.isEmpty() && m_host)
        m_host->SetRecognizerLanguage(text);
}

void CFontSettingDlg::OnBold()
{
    // The state toggles locally between 0 and 1 and is not read back from the host, and the new
    // value is sent.
    m_bold = !m_bold;
    if (m_host) {
        m_host->SetFontBold(m_bold);
        m_host->ActivateMainWindow();
    }
}

void CFontSettingDlg::OnItalic()
{
    m_italic = !m_italic;
    if (m_host) {
        m_host->SetFontItalic(m_italic);
        m_host->ActivateMainWindow();
    }
}

void CFontSettingDlg::OnKeyboard()
{
    if (m_host) {
        m_host->ShowKeyboard();
        m_host->ActivateMainWindow();
    }
}

void CFontSettingDlg::closeEvent(QCloseEvent* e)
{
    // The host ends text entry, and the close is ignored in favour of hide, so the same dialog and
    // its lists are kept for the next show.
    if (m_host)
        m_host->EndTextEntry();
    hide();
    e->ignore();
}
