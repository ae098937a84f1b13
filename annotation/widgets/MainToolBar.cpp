/*
 * A toolbar whose position, background and buttons come from an XML layout in the program's UI
 * folder, with a row of custom buttons filled per group. OnInitDialog loads the layout, sets the
 * window rectangle, fills the buttons, sizes the bar for the custom row, saves a copy to the user
 * data folder and starts a one-second poll. A click is posted to the target as a
 * FunctionButtonEvent; a group id first reloads the custom row. In state 1 the bar draws its
 * buttons, and a press either hits a button or drags the window. In the other state only the logo
 * shows, and a short press counts as a click on kBoardDesktopToggle. A pressed button pulled off
 * the bar becomes a drag handed to the drag host.
 */
#include "MainToolBar.h"

#include "Folders.h"
#include "FunctionTips.h"
#include "Language.h"
#include "PathUtils.h"
#include "NumberText.h"
#include "SkinImage.h"
#include "XmlWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtMath>

namespace {

// A process-wide probe set through SetSlideShowProbe; while it is unset, the poll never slides the
// bar.
std::function<bool()>& SlideShowProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// Picture names from the layout name files in the Icon folder, nothing else.
QString IconPath(const QString& folder, const QString& name)
{
    // Any separator or ".." yields an empty path, so a layout can name only files directly inside
    // the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return QString();
    return folder + name;
}

// The first element among the node's children (comments and text are no bar).
CXmlNodeWrapper FirstElement(const CXmlNodeWrapper& node)
{
    for (int i = 0; i < node.NumNodes(); ++i) {
        CXmlNodeWrapper child = node.GetNode(i);
        if (child.Interface().type() == pugi::node_element)
            return child;
    }
    return CXmlNodeWrapper();
}

// The bar's own skins, in the order of the members they fill.
constexpr const char* kBarSkins[] = {"LogoToolbar.png", "SelectedBtBk.png", "NormalBtBk.png", "DownBtBk.png",
                                     "DisableBtBk.png"};

constexpr int kDefaultBarWidth = 375;
constexpr int kDefaultBarHeight = 88;

} // namespace

CMainToolBar::CMainToolBar(QWidget* parent, QObject* functionTarget)
    : CMyDialogEx(parent), m_target(functionTarget ? functionTarget : parent)
{
    const QString icons = ProgramFolder() + QStringLiteral("/UI/Icon/");
    // Filled in kBarSkins order; the static_assert keeps the two lists the same length.
    QImage* skins[] = {&m_logo, &m_selectedBk, &m_normalBk, &m_downBk, &m_disabledBk};
    static_assert(std::size(skins) == std::size(kBarSkins));
    for (size_t i = 0; i < std::size(kBarSkins); ++i)
        *skins[i] = LoadSkinImage(icons + QLatin1String(kBarSkins[i]));
    m_pollTimer.setInterval(1000);
    connect(&m_pollTimer, &QTimer::timeout, this, &CMainToolBar::OnPollTimer);
    setFocusPolicy(Qt::StrongFocus);
}

CMainToolBar::~CMainToolBar() = default;

void CMainToolBar::SetSlideShowProbe(std::function<bool()> probe)
{
    SlideShowProbe() = std::move(probe);
}

bool CMainToolBar::IsGroupId(int id)
{
    for (int g : kGroupIds)
        if (g == id)
            return true;
    return false;
}

int CMainToolBar::BarWidth(int n)
{
    if (n <= 0)
        return kDefaultBarWidth;
    // Buttons share columns two at a time: 9 buttons give 5 columns, 5 * 35.6 + 14 = 192, and a
    // bar 375 + 192 = 567 wide.
    const int k = (n + 1) / 2;
    // The column width is a single-precision constant and the sum is kept in single
    // precision before it is cut to whole pixels (5 and 10 columns give 192 and 370).
    const float columns = float(double(k) * double(35.6f) + 14.0);
    return kDefaultBarWidth + int(columns);
}

void CMainToolBar::PreloadImages()
{
    PreloadSkinImages([] {
        const QString layout = ProgramFolder() + QStringLiteral("/UI/MainToolBar.xml");
        const QString icons = QFileInfo(layout).absolutePath() + QStringLiteral("/Icon/");
        QStringList paths;
        for (const char* name : kBarSkins)
            paths << icons + QLatin1String(name);
        // The background and the buttons' pictures, as the layout names them.
        CXmlDocumentWrapper doc;
        if (doc.Load(layout)) {
            const CXmlNodeWrapper bar = FirstElement(doc.AsNode());
            paths << IconPath(icons, bar.GetAttribVal(2));
            for (int i = 0; i < bar.NumNodes(); ++i) {
                const CXmlNodeWrapper node = bar.GetNode(i);
                // Attributes 6 to 9 are a button's four pictures, read as ReadButtons reads them;
                // rows with fewer than 10 attributes are skipped in both places.
                if (node.NumAttributes() >= 10)
                    for (int image = 6; image <= 9; ++image)
                        paths << IconPath(icons, node.GetAttribVal(image));
            }
        }
        return paths;
    });
}

QString CMainToolBar::UserLayoutPath()
{
    return GetUserDataFolder() + QStringLiteral("/MainToolBar.xml");
}

void CMainToolBar::OnInitDialog()
{
    SetAutoHide(1);
    SetOwner(this, this);
    m_layoutPath = ProgramFolder() + QStringLiteral("/UI/MainToolBar.xml");
    // LoadLayout settles m_windowRect, which the MoveWindow below applies; a failed load still
    // leaves a default rectangle.
    LoadLayout(m_layoutPath);
    MoveWindow(m_windowRect);
    Redraw();
    m_pollTimer.start();
}

void CMainToolBar::ReadButtons(const CXmlNodeWrapper& parent, const QString& imageFolder, bool custom)
{
    for (int i = 0; i < parent.NumNodes(); ++i) {
        const CXmlNodeWrapper node = parent.GetNode(i);
        // A button row needs attributes 0 to 9 (tip, id, x, y, width, height and four pictures);
        // shorter rows are skipped.
        if (node.NumAttributes() < 10)
            continue;
        const int x = ParseIntText(node.GetAttribVal(2));
        const int y = ParseIntText(node.GetAttribVal(3));
        // Attributes 4 and 5 are width and height: x 10 with width 30 gives left 10 and right 40.
        const RectLTRB rect(x, y, x + ParseIntText(node.GetAttribVal(4)), y + ParseIntText(node.GetAttribVal(5)));
        const QString images[4] = {IconPath(imageFolder, node.GetAttribVal(6)),
                                   IconPath(imageFolder, node.GetAttribVal(7)),
                                   IconPath(imageFolder, node.GetAttribVal(8)),
                                   IconPath(imageFolder, node.GetAttribVal(9))};
        const QString tip = node.GetAttribVal(0);
        const int id = ParseIntText(node.GetAttribVal(1));
        if (custom)
            AddCustomButton(this, tip, id, rect, images[0], images[1], images[2], images[3]);
        else
            AddButton(this, tip, id, rect, images[0], images[1], images[2], images[3]);
    }
}

void CMainToolBar::SaveLayoutCopy(CXmlDocumentWrapper& doc)
{
    const QString path = UserLayoutPath();
    // The user data folder may not exist yet; a failed write only warns, and the bar keeps
    // working.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!doc.Save(path))
        qWarning("The toolbar layout could not be written to %s", qPrintable(path));
}

int CMainToolBar::LoadLayout(const QString& path)
{
    CXmlDocumentWrapper doc;
    if (!doc.Load(path)) {
        qWarning("The toolbar layout %s could not be read", qPrintable(path));
        // An existing rectangle is kept; only a bar without one gets the default 375 by 88 at the
        // origin.
        if (m_windowRect.IsRectEmpty())
            m_windowRect = RectLTRB(0, 0, kDefaultBarWidth, kDefaultBarHeight);
        return 0;
    }
    const CXmlNodeWrapper bar = FirstElement(doc.AsNode());
    const QString imageFolder = QFileInfo(path).absolutePath() + QStringLiteral("/Icon/");
    const int x = ParseIntText(bar.GetAttribVal(0));
    const int y = ParseIntText(bar.GetAttribVal(1));
    SetBackgroundImage(IconPath(imageFolder, bar.GetAttribVal(2)));
    int result = 1;
    if (m_background.isNull()) {
        // Without its skin the bar still gets a usable size and its buttons.
        qWarning("The toolbar background %s could not be loaded", qPrintable(bar.GetAttribVal(2)));
        m_windowRect = RectLTRB(x, y, x + kDefaultBarWidth, y + kDefaultBarHeight);
        // 0 reports the missing background even though the buttons are still read below.
        result = 0;
    } else {
        m_windowRect = RectLTRB(x, y, x + m_background.width(), y + m_background.height());
    }
    RemoveAllButtons();
    ReadButtons(bar, imageFolder, false);
    // A layout with button rows takes its width from BarWidth for the custom buttons now held,
    // replacing the background's width.
    if (bar.NumNodes() > 0)
        Relayout();
    // Every successful load writes the document back to the user copy.
    SaveLayoutCopy(doc);
    return result;
}

int CMainToolBar::OpenGroup(const QString& layoutPath, int groupId)
{
    // The custom row is cleared before loading, so a failed load leaves the bar without custom
    // buttons.
    RemoveCustomButtons();
    CXmlDocumentWrapper doc;
    if (!doc.Load(layoutPath))
        return 0;
    const CXmlNodeWrapper bar = FirstElement(doc.AsNode());
    const QString imageFolder = QFileInfo(layoutPath).absolutePath() + QStringLiteral("/Icon/");
    for (int i = 0; i < bar.NumNodes(); ++i) {
        const CXmlNodeWrapper node = bar.GetNode(i);
        // The first child whose attribute 1 equals the group id holds that group's buttons; its
        // own children are read as custom buttons.
        if (node.NumAttributes() > 1 && ParseIntText(node.GetAttribVal(1)) == groupId) {
            ReadButtons(node, imageFolder, true);
            break;
        }
    }
    // Runs even when no group matched, so the width follows whatever custom buttons remain.
    Relayout();
    SaveLayoutCopy(doc);
    return 1;
}

void CMainToolBar::Relayout()
{
    const int W = BarWidth(int(m_custom.size()));
    m_windowRect.right = m_windowRect.left + W;
    MoveWindow(m_windowRect);
    auto moveTo = [this](int id, int x) {
        const RectLTRB r = GetButtonRect(id);
        SetButtonRect(id, x, r.top, x + r.Width(), r.bottom);
    };
    // These four buttons are pinned 82 and 47 pixels in from the right edge, keeping their tops
    // and widths.
    moveTo(135, W - 82);
    moveTo(132, W - 82);
    moveTo(136, W - 47);
    moveTo(133, W - 47);
}

void CMainToolBar::OnButtonClick(int id)
{
    // A group button swaps the custom row first and then still reaches the target like any other
    // button.
    if (IsGroupId(id)) {
        OpenGroup(m_layoutPath, id);
        Redraw();
    }
    if (m_target)
        QCoreApplication::postEvent(m_target, new FunctionButtonEvent(id));
}

void CMainToolBar::OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect)
{
    const QString text = FunctionTip(id, tip);
    if (m_tip)
        m_tip->Show(rect, x, y, text, 10, 20);
}

void CMainToolBar::Paint(QPainter& painter)
{
    // State 1 draws the buttons through the base class; any other state shows only the logo at
    // (20, 20).
    if (m_state == 1) {
        CVirToolBar::Paint(painter);
        return;
    }
    if (!m_logo.isNull())
        painter.drawImage(QPoint(20, 20), m_logo);
}

void CMainToolBar::ToggleAutoHide()
{
    if (m_state == 1) {
        m_state = 0;
        SetAutoHide(0);
        // In Qt, changing a window flag hides a shown widget, so visibility is read first and
        // restored afterwards.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (shown)
            show();
    } else {
        m_state = 1;
        SetAutoHide(1);
    }
    Redraw();
}

void CMainToolBar::OnPollTimer()
{
    // In board state the tick is ignored: the bar docks but never slides away.
    if (m_state == 1)
        return;
    // The bar slides only while the probe reports true, and it is raised above other windows
    // first.
    const auto& probe = SlideShowProbe();
    if (!probe || !probe())
        return;
    raise();
    CMyDialogEx::OnWatchTick();
}

void CMainToolBar::OnWatchTick()
{
    if (m_state == 1)
        return;
    CMyDialogEx::OnWatchTick();
}

void CMainToolBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Taking activation means the later deactivation reaches OnKillFocus through event() and
    // resets the press state.
    if (!isActiveWindow())
        activateWindow();
    const QPoint global = e->globalPosition().toPoint();
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    // In state 1, move mode drags the window, a press on a button is kept for a possible drag-out,
    // and a press elsewhere drags the window. In the other state every press drags, and its point
    // is kept to tell a click from a move.
    if (m_state == 1) {
        if (m_moveMode) {
            BeginWindowDrag(global);
        } else if (OnLButtonDown(x, y)) {
            m_buttonPressed = 1;
        } else {
            m_buttonPressed = 0;
            BeginWindowDrag(global);
        }
    } else {
        m_pressPoint = global;
        BeginWindowDrag(global);
    }
}

void CMainToolBar::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint global = e->globalPosition().toPoint();
    if (IsDraggingWindow()) {
        DragWindowTo(global);
        return;
    }
    // During a drag-out the drag host follows the cursor in screen coordinates.
    if (m_draggingOut) {
        if (m_dragHost)
            m_dragHost->DragTo(global);
        return;
    }
    if (m_state == 1 && !m_moveMode) {
        const int taken = CVirToolBar::OnMouseMove(int(e->position().x()), int(e->position().y()));
        // When the base does not take the move while a button press is held, the button leaves the
        // bar as a drag; clearing m_buttonPressed starts it only once.
        if (!taken && m_buttonPressed && m_pressed) {
            DragButtonOut();
            m_buttonPressed = 0;
        }
    }
}

void CMainToolBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint global = e->globalPosition().toPoint();
    m_buttonPressed = 0;
    if (m_draggingOut) {
        m_draggingOut = false;
        if (m_dragHost) {
            // Released outside the bar, the button is dropped on the drag host; released over the
            // bar, the drag just ends.
            if (!GetWindowRect().PtInRect({global.x(), global.y()}))
                m_dragHost->DropAt(global);
            else
                m_dragHost->EndDrag();
        }
        m_pressed = 0;
        m_pressedButtonId = 0;
        return;
    }
    if (IsDraggingWindow()) {
        EndOfWindowDrag(global);
        return;
    }
    if (m_state == 1 && !m_moveMode)
        OnLButtonUp(int(e->position().x()), int(e->position().y()));
}

void CMainToolBar::EndOfWindowDrag(QPoint globalCursor)
{
    EndWindowDrag();
    m_pressed = 0;
    m_pressedButtonId = 0;
    m_buttonPressed = 0;
    m_moveMode = 0;
    if (m_state == 0) {
        const QPoint d = globalCursor - m_pressPoint;
        // Under 20 pixels of travel counts as a click: a press at (100, 50) released at (110, 60)
        // moved about 14.1, so it toggles.
        if (std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y()) < 20.0)
            OnButtonClick(kBoardDesktopToggle);
    }
}

void CMainToolBar::DragButtonOut()
{
    const CVirButton* button = FindButton(GetPressedButtonId());
    // Without a normal picture or a drag host the press stays an ordinary one.
    if (!button || button->GetNormalImage().isNull() || !m_dragHost)
        return;
    const QImage& normal = button->GetNormalImage();
    // The drag picture is the normal background scaled to the button's size, with the button's
    // normal picture drawn over it.
    QImage image = CreateArgbBitmap(normal.width(), normal.height());
    {
        QPainter painter(&image);
        if (!m_normalBk.isNull())
            painter.drawImage(QRect(0, 0, normal.width(), normal.height()), m_normalBk);
        painter.drawImage(QPoint(0, 0), normal);
    }
    m_draggingOut = true;
    m_dragHost->BeginDrag(6, image, button->GetId());
}

void CMainToolBar::keyPressEvent(QKeyEvent* e)
{
    // The main window's key handling sees every key of its windows before they do (the
    // letter chords included); here Enter and Esc only must not reach the default handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)
        return;
    CMyDialogEx::keyPressEvent(e);
}

void CMainToolBar::OnKillFocus()
{
    m_buttonPressed = 0;
    if (m_tip)
        m_tip->Hide();
    // Losing activation also hides the tip and ends move mode.
    m_moveMode = 0;
}

bool CMainToolBar::event(QEvent* e)
{
    // Deactivation is routed to OnKillFocus before the base class handles the event.
    if (e->type() == QEvent::WindowDeactivate)
        OnKillFocus();
    return CMyDialogEx::event(e);
}
