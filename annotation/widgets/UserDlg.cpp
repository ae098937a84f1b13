/*
 * Dialog for choosing, adding and deleting profiles and for picking the keys the custom-key bar
 * shows. m_profiles does all the file work; after each change the dialog reloads its list and key
 * buttons from the files instead of keeping its own copy. The upper area draws every key of the
 * key file and the lower one only the shown keys. Releasing a click on a key in the upper area
 * shows it, and in the lower area hides it; both then rebuild the buttons. Closing by either
 * button calls the refreshKeys callback.
 */
#include "UserDlg.h"

#include "Folders.h"
#include "FunctionTips.h"
#include "Language.h"
#include "NumberText.h"
#include "PathUtils.h"
#include "SkinImage.h"
#include "SystemMessageBox.h"
#include "XmlWrapper.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kOk = 1;
constexpr int kYes = 6;
constexpr int kNo = 7;

// This is a function-local static shared by every dialog. Once set, Message returns its answer and
// shows no box.
std::function<int(const QString&, int)>& MessageHook()
{
    static std::function<int(const QString&, int)> hook;
    return hook;
}

// The object name is the control number as text, so the widget can also be found by name.
template <typename W>
W* Control(QWidget* parent, unsigned id, QRect geometry)
{
    W* w = new W(parent);
    SetCtrlId(w, id);
    w->setObjectName(QString::number(id));
    w->setGeometry(geometry);
    return w;
}

} // namespace

void CUserDlg::SetMessageHook(std::function<int(const QString&, int)> hook)
{
    MessageHook() = std::move(hook);
}

CUserDlg::CUserDlg(QWidget* parent, std::function<void()> refreshKeys)
    : QDialog(parent), m_refreshKeys(std::move(refreshKeys))
{
    setWindowTitle(QStringLiteral("User"));
    setFixedSize(660, 572);
    const QString icons = ProgramFolder() + QStringLiteral("/UI/Icon");
    m_selectedBk = LoadSkinImage(icons + QStringLiteral("/SelectedBtBk.png"));
    m_normalBk = LoadSkinImage(icons + QStringLiteral("/NormalBtBk.png"));

    Control<QLabel>(this, 1052, QRect(12, 14, 120, 24))->setText(QStringLiteral("UserName:"));
    m_userList = Control<QComboBox>(this, 1053, QRect(136, 14, 220, 24));
    m_userList->setEditable(true);
    Control<QLabel>(this, 1054, QRect(12, 46, 120, 24))->setText(QStringLiteral("Default File Path:"));
    m_pathEdit = Control<QLineEdit>(this, 1055, QRect(136, 46, 420, 24));
    auto* browse = Control<QPushButton>(this, 1056, QRect(562, 46, 40, 24));
    browse->setText(QStringLiteral("..."));
    auto* add = Control<QPushButton>(this, 1062, QRect(372, 12, 80, 28));
    add->setText(QStringLiteral("Add"));
    auto* del = Control<QPushButton>(this, 1063, QRect(460, 12, 80, 28));
    del->setText(QStringLiteral("Del"));
    // The key areas: frames only; clicks in them reach the dialog's keys.
    m_keysFrame = Control<QGroupBox>(this, 1058, QRect(12, 80, 636, 300));
    m_keysFrame->setTitle(QStringLiteral("Keys:"));
    m_customFrame = Control<QGroupBox>(this, 1059, QRect(12, 390, 636, 134));
    m_customFrame->setTitle(QStringLiteral("CustomKeys:"));
    for (QGroupBox* frame : {m_keysFrame, m_customFrame})
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* cancel = Control<QPushButton>(this, 1060, QRect(568, 534, 80, 28));
    cancel->setText(QStringLiteral("Cancel"));
    auto* ok = Control<QPushButton>(this, 1061, QRect(480, 534, 80, 28));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);

    connect(browse, &QPushButton::clicked, this, &CUserDlg::OnBrowse);
    connect(add, &QPushButton::clicked, this, &CUserDlg::OnAdd);
    connect(del, &QPushButton::clicked, this, &CUserDlg::OnDelete);
    // A choice of the user's only: filling the list selects without choosing.
    connect(m_userList, qOverload<int>(&QComboBox::activated), this, &CUserDlg::OnSelectUser);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // With mouse tracking on, OnMouseMove also receives moves made with no button pressed.
    setMouseTracking(true);
    TranslateWindow(this, 181u);
    // The tip is created with this dialog as its owner, so hot rectangles and points are in the
    // dialog's coordinates.
    m_tip = std::make_unique<CTitleTip>();
    m_tip->Create(this);
    FillUserList();
}

CUserDlg::~CUserDlg() = default;

QRect CUserDlg::KeysArea() const
{
    return m_keysFrame->geometry();
}

QRect CUserDlg::CustomKeysArea() const
{
    return m_customFrame->geometry();
}

int CUserDlg::Message(int key, const char* text, int buttons)
{
    const QString message = GetLanguageText(key, QString::fromLatin1(text));
    if (MessageHook())
        return MessageHook()(message, buttons);
    // With two buttons the answer is reduced to kYes or kNo. Any other count shows one button and
    // always reports kOk.
    const int answer = RunSystemMessageBox(this, QString(), message, buttons == 2 ? 2 : 1);
    if (buttons == 2)
        return answer == kYes ? kYes : kNo;
    return kOk;
}

void CUserDlg::FillUserList()
{
    QStringList names;
    m_profiles.GetUserNames(names);
    // clear and addItems do not emit activated, so refilling the list does not call OnSelectUser
    // again.
    m_userList->clear();
    m_userList->addItems(names);
    m_userList->setCurrentIndex(m_profiles.IndexOfUser(m_profiles.GetCurrentUser()));
    m_defaultPath = m_profiles.GetDefaultPath();
    m_pathEdit->setText(m_defaultPath);
    ReloadKeys();
}

void CUserDlg::ReloadKeys()
{
    RemoveAllButtons();
    LoadKeyButtons();
    Redraw();
}

void CUserDlg::LoadKeyButtons()
{
    // Each reload reads the key file afresh, so flags changed by clicks show up.
    CUserConfig::CopyTemplate(CUserConfig::KeyTemplate(), CUserConfig::KeyFile());
    CXmlDocumentWrapper doc;
    if (!doc.Load(CUserConfig::KeyFile()))
        return;
    for (const CXmlNodeWrapper& key : CUserConfig::KeyElements(doc)) {
        const int x = ParseIntText(key.GetAttribVal(2));
        const int y = ParseIntText(key.GetAttribVal(3));
        // The file's x and y last only until the grid below replaces them.
        const RectLTRB rect(x, y, x + ParseIntText(key.GetAttribVal(4)), y + ParseIntText(key.GetAttribVal(5)));
        const QString pictures[4] = {
            CUserConfig::KeyPicture(key.GetAttribVal(6)), CUserConfig::KeyPicture(key.GetAttribVal(7)),
            CUserConfig::KeyPicture(key.GetAttribVal(8)), CUserConfig::KeyPicture(key.GetAttribVal(9))};
        const QString text = key.GetAttribVal(0);
        const int id = CUserConfig::KeyId(key);
        AddButton(this, text, id, rect, pictures[0], pictures[1], pictures[2], pictures[3]);
        // Every key appears in the upper area, and a shown key is added to the lower one as well.
        if (CUserConfig::IsKeyShown(key))
            AddCustomButton(this, text, id, rect, pictures[0], pictures[1], pictures[2], pictures[3]);
    }
    if (m_fixed.empty())
        return;
    // All buttons take the size of the first upper button.
    const int w = m_fixed.front()->GetRect().Width();
    const int h = m_fixed.front()->GetRect().Height();
    const QRect keys = KeysArea();
    const QRect custom = CustomKeysArea();
    for (size_t i = 0; i < m_fixed.size(); ++i) {
        // The buttons form a row-major grid of kKeysPerRow columns. With w and h of 40, button
        // kKeysPerRow + 1 sits at keys.left() + 61 and keys.top() + 72.
        const int left = keys.left() + 16 + (w + 5) * int(i % kKeysPerRow);
        const int top = keys.top() + 22 + (h + 10) * int(i / kKeysPerRow);
        m_fixed[i]->SetRect(RectLTRB(left, top, left + w, top + h));
    }
    for (size_t j = 0; j < m_custom.size(); ++j) {
        const int left = custom.left() + 16 + (w + 5) * int(j % kKeysPerRow);
        // The lower grid starts 16 pixels down and leaves 5 pixels between rows instead of 10.
        const int top = custom.top() + 16 + (h + 5) * int(j / kKeysPerRow);
        m_custom[j]->SetRect(RectLTRB(left, top, left + w, top + h));
    }
}

void CUserDlg::Redraw()
{
    update(KeysArea());
    update(CustomKeysArea());
}

void CUserDlg::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter painter(this);
    // The areas are filled after the base paint, and the buttons are drawn over them.
    painter.fillRect(KeysArea(), QColor(240, 240, 240));
    painter.fillRect(CustomKeysArea(), QColor(240, 240, 240));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const auto& b : m_fixed)
        b->Draw(painter);
    for (const auto& b : m_custom)
        b->Draw(painter);
}

void CUserDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(int(e->position().x()), int(e->position().y()));
    QDialog::mousePressEvent(e);
}

void CUserDlg::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(int(e->position().x()), int(e->position().y()));
    QDialog::mouseMoveEvent(e);
}

void CUserDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(e);
        return;
    }
    // Where the key was released decides; the pointer may be elsewhere by now.
    m_releasePoint = e->position().toPoint();
    // m_clickedId is non-zero after OnLButtonUp only if OnButtonClick ran during that call.
    m_clickedId = 0;
    OnLButtonUp(m_releasePoint.x(), m_releasePoint.y());
    // The keys are made anew only once the bar has let go of the clicked one.
    const int id = m_clickedId;
    m_clickedId = 0;
    if (id != 0) {
        // A release outside both areas changes nothing.
        if (KeysArea().contains(m_releasePoint)) {
            m_profiles.ShowKeyInProfile(id);
            ReloadKeys();
        } else if (CustomKeysArea().contains(m_releasePoint)) {
            m_profiles.HideKeyInProfile(id);
            ReloadKeys();
        }
    }
}

void CUserDlg::OnButtonClick(int id)
{
    m_clickedId = id;
}

void CUserDlg::OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect)
{
    if (m_tip)
        m_tip->Show(rect, x, y + 10, FunctionTip(id, tip), 10, 15);
}

void CUserDlg::OnBrowse()
{
    QString folder;
    BrowseForFolder(this, folder);
    // An empty folder leaves the path as it was.
    if (folder.isEmpty())
        return;
    m_defaultPath = folder;
    m_pathEdit->setText(m_defaultPath);
}

void CUserDlg::OnAdd()
{
    const QString name = m_userList->currentText();
    m_defaultPath = m_pathEdit->text();
    // A blank name is refused as a taken one is: no profile could be chosen by it.
    if (name.trimmed().isEmpty() || m_profiles.UserExists(name)) {
        Message(285, "Please Input User Name", 1);
        return;
    }
    // Only emptiness is checked. A relative path is stored and later read back as FallbackPath().
    if (m_defaultPath.isEmpty()) {
        Message(286, "Please Input Default File Path", 1);
        return;
    }
    // setCurrentIndex does not emit activated, so the new profile does not become current.
    m_userList->addItem(name);
    m_userList->setCurrentIndex(m_userList->count() - 1);
    m_profiles.AddUser(name, m_defaultPath);
}

void CUserDlg::OnDelete()
{
    if (Message(287, "Delete Current User?", 2) != kYes)
        return;
    // This also makes kAdminUser current, and the refill below then shows that profile.
    m_profiles.DeleteCurrentUser();
    FillUserList();
}

void CUserDlg::OnSelectUser(int index)
{
    QStringList names;
    // The index is mapped through a fresh read of the file; an index past its end is ignored.
    m_profiles.GetUserNames(names);
    if (index < 0 || index >= names.size())
        return;
    m_profiles.SetCurrentUser(names[index]);
    // The key file's show flags are rewritten for the chosen profile before the refill rebuilds
    // the buttons from that file.
    m_profiles.ApplyUserKeys();
    FillUserList();
}

void CUserDlg::done(int result)
{
    if (m_tip)
        m_tip->Hide();
    // Key changes are written on each click, so the callback runs on OK and Cancel alike.
    if (m_refreshKeys)
        m_refreshKeys();
    QDialog::done(result);
}
