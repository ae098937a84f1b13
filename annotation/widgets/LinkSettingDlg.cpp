/*
 * A fixed-size modal dialog holding two sound paths, each with an edit and a browse button, plus
 * keyboard, cancel and ok buttons. Every control is tagged with a control id before the window is
 * translated. The paths live in members, and FieldsToEdits copies both into the edits. A browse
 * replaces only its own member, and only when a file was chosen. Ok reads both edits back, passes
 * them to the apply callback when one was given, and accepts. Cancel rejects without calling it.
 * The file chooser can be replaced through a hook shared by every dialog of the process.
 */
#include "LinkSettingDlg.h"

#include "DialogControls.h"
#include "Language.h"
#include "WindowStyles.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A function-local static shared by all instances and set through SetOpenFileHook; while it is
// empty, the real file dialog is used.
std::function<QString(const QString&)>& OpenFileHook()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}

using controls::Button;

} // namespace

void CLinkSettingDlg::SetOpenFileHook(std::function<QString(const QString&)> hook)
{
    OpenFileHook() = std::move(hook);
}

CLinkSettingDlg::CLinkSettingDlg(Apply apply, QWidget* parent) : QDialog(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("CLinkSettingDlg"));
    setWindowTitle(QStringLiteral("Link Setting"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // 234 by 193 dialog units.
    setFixedSize(351, 314);

    auto* pageGroup = new QGroupBox(QStringLiteral("Page Link"), this);
    pageGroup->setProperty(kCtrlIdProperty, 1035u);
    pageGroup->setGeometry(15, 15, 321, 80);
    m_pageEdit = new QLineEdit(this);
    m_pageEdit->setProperty(kCtrlIdProperty, 1037u);
    m_pageEdit->setGeometry(30, 48, 240, 26);
    QPushButton* browsePage = Button(this, 1039, QStringLiteral("..."), QRect(280, 47, 40, 28));
    auto* objectGroup = new QGroupBox(QStringLiteral("Object Link"), this);
    objectGroup->setProperty(kCtrlIdProperty, 1034u);
    objectGroup->setGeometry(15, 110, 321, 80);
    m_objectEdit = new QLineEdit(this);
    m_objectEdit->setProperty(kCtrlIdProperty, 1036u);
    m_objectEdit->setGeometry(30, 143, 240, 26);
    QPushButton* browseObject = Button(this, 1038, QStringLiteral("..."), QRect(280, 142, 40, 28));
    QPushButton* keyboard = Button(this, 1010, QStringLiteral("KeyBoard"), QRect(20, 260, 90, 30));
    QPushButton* cancel = Button(this, 1041, QStringLiteral("Cancel"), QRect(130, 260, 90, 30));
    m_ok = Button(this, 1042, QStringLiteral("Ok"), QRect(240, 260, 90, 30));
    m_ok->setDefault(true);

    connect(browsePage, &QPushButton::clicked, this, &CLinkSettingDlg::OnBrowsePage);
    connect(browseObject, &QPushButton::clicked, this, &CLinkSettingDlg::OnBrowseObject);
    connect(keyboard, &QPushButton::clicked, this, &CLinkSettingDlg::OnKeyboard);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &CLinkSettingDlg::OnOk);
    // Runs after every control exists and carries its id, so the translation sees all of them.
    TranslateWindow(this, kTemplateId);
}

void CLinkSettingDlg::SetPaths(const QString& pageLink, const QString& objectLink)
{
    m_pageLink = pageLink;
    m_objectLink = objectLink;
    FieldsToEdits();
}

void CLinkSettingDlg::FieldsToEdits()
{
    m_pageEdit->setText(m_pageLink);
    m_objectEdit->setText(m_objectLink);
}

QString CLinkSettingDlg::Browse()
{
    const QString filter = QStringLiteral("MP3 Files (*.mp3);;wav files (*.wav);;wma files (*.wma);;All files (*)");
    // A set hook gets the filter and stands in for the file dialog; the callers treat its empty
    // result as a cancel.
    if (OpenFileHook())
        return OpenFileHook()(filter);
    return QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
}

void CLinkSettingDlg::OnBrowsePage()
{
    const QString path = Browse();
    if (path.isEmpty())
        return;
    // Both edits are refreshed from the members, so uncommitted text typed into the other edit is
    // replaced by that edit's stored path.
    m_pageLink = path;
    FieldsToEdits();
}

void CLinkSettingDlg::OnBrowseObject()
{
    const QString path = Browse();
    if (path.isEmpty())
        return;
    m_objectLink = path;
    FieldsToEdits();
}

void CLinkSettingDlg::OnKeyboard()
{
    ShowOnScreenKeyboard();
}

void CLinkSettingDlg::OnOk()
{
    // At Ok the edits are what counts: typed text wins over whatever SetPaths or a browse stored.
    m_pageLink = m_pageEdit->text();
    m_objectLink = m_objectEdit->text();
    if (m_apply)
        m_apply(m_pageLink, m_objectLink);
    accept();
}
