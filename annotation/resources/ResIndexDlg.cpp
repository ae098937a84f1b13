/*
 * Provides the panel window and the two classify popups that open above its tab arrows.
 * CResIndexDlg is itself the CResIndex: it passes mouse events to the panel logic and sends drags,
 * drops, errors and tool launches to the host callbacks in ResPanelHost. While an item is being
 * dragged, moves go to the host and the release either drops the item or cancels the drag,
 * depending on where it lands. Choosing an entry in the first popup either sets the category's
 * path or opens a sub popup to its right; the sub popup sends its choices back through the first
 * popup, which joins them to the folder chosen there.
 */
#include "ResIndexDlg.h"

#include "BaseHelpers.h"
#include "DrawingHelpers.h"
#include "Folders.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// The tags tell OnItem which popup an item id came from, because both popups number their items
// from 10.
constexpr int kClassifyTag = 1003;
constexpr int kSubClassifyTag = 1004;

QString IconPath(const char* name)
{
    return ProgramFolder() + QStringLiteral("/UI/Icon/") + QString::fromLatin1(name);
}

// Drops the last extension: "Birds.v2" gives "Birds", a name with no dot is kept, and ".hidden"
// gives an empty title.
QString Title(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// Lays the items out in rows from y0 and sizes the window, keeping its top-left corner.
void LayoutRows(CMenuDlg& menu, const MenuItemList& items, const QFont& font, int extraWidth, int extraHeight,
                int y0, RectLTRB& windowRect)
{
    // The width comes from the widest text and the row height from the first item plus 4, or 20 px
    // with no items. A 100 px widest text with extraWidth 60 gives 160 px; five 18 px rows with
    // extraHeight 50 give 140 px.
    int maxWidth = 0;
    for (const auto& item : items)
        maxWidth = std::max(maxWidth, MeasureText(item->text, font, RectLTRB(0, 0, 4000, 400)).width());
    const int rowHeight =
        items.empty() ? 20 : MeasureText(items.front()->text, font, RectLTRB(0, 0, 4000, 400)).height() + 4;
    const int width = maxWidth + extraWidth;
    const int height = int(items.size()) * rowHeight + extraHeight;
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->rect = RectLTRB(6, y0 + int(i) * rowHeight, width - 6, y0 + (int(i) + 1) * rowHeight);
    // Only right and bottom change, so the popup keeps its top-left corner.
    windowRect = menu.GetWindowRect();
    windowRect.right = windowRect.left + width;
    windowRect.bottom = windowRect.top + height;
    menu.MoveWindow(windowRect);
    menu.Render();
}

// A window manager would stack the popups by their owners, below windows kept on top, and
// move the focus on every click: the sub popup's click took it from the first popup, which
// then closed both before the click was reported. Unmanaged, they lie above everything,
// and the first popup holds the focus until the user goes elsewhere.
void KeepFromWindowManager(QWidget* popup)
{
    popup->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
}

} // namespace

QCursor ResDragCursor()
{
    // The picture is built once, on first call, and shared by every later cursor.
    static const QPixmap picture = [] {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter g(&pixmap);
        g.setRenderHint(QPainter::Antialiasing);
        // The sheet being carried, behind the arrow's tail.
        g.setPen(QPen(QColor(40, 60, 100), 1.5));
        g.setBrush(QColor(255, 255, 255, 235));
        g.drawRect(QRectF(12.5, 14.5, 15, 12));
        g.setPen(QPen(QColor(70, 110, 170), 1.5));
        g.drawLine(QPointF(15, 19), QPointF(25, 19));
        g.drawLine(QPointF(15, 22.5), QPointF(22, 22.5));
        // The arrow, its tip at the hot spot.
        const QPolygonF arrow({QPointF(1, 1), QPointF(1, 17), QPointF(5, 13), QPointF(8, 20), QPointF(10.5, 19),
                               QPointF(7.5, 12), QPointF(13, 12)});
        g.setPen(QPen(Qt::white, 1.5));
        g.setBrush(Qt::black);
        g.drawPolygon(arrow);
        return pixmap;
    }();
    // The hot spot at (1,1) matches the arrow's tip.
    return QCursor(picture, 1, 1);
}

QList<ResFolderEntry> ResSubfolders(const QString& folder)
{
    QList<ResFolderEntry> out;
    for (const QString& name : SortedEntries(folder, {}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        ResFolderEntry e;
        e.name = name;
        e.title = Title(name);
        // Only one level down is checked, which is all that decides whether the popup entry opens
        // a sub popup.
        e.hasSubfolders = !SortedEntries(JoinPath(folder, name), {}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
        out.append(e);
    }
    return out;
}

QStringList ResFilesWithExtension(const QString& folder, const QString& extension)
{
    QStringList out;
    // The match is case-sensitive, and a name that is just the suffix is skipped: "Birds.txt"
    // gives "Birds", while "Birds.TXT" and ".txt" are left out.
    const QString suffix = QLatin1Char('.') + extension;
    for (const QString& name : SortedEntries(folder, {}, QDir::Files))
        if (name.endsWith(suffix) && name.size() > suffix.size())
            out.append(name.left(name.size() - suffix.size()));
    return out;
}

// ---- panel window ----

CResIndexDlg::CResIndexDlg(QWidget* parent, FileNode* document, ResPanelHost host)
    : LayeredWindow(parent, Qt::Tool), m_host(std::move(host))
{
    setWindowTitle(QStringLiteral("ResIndex"));
    setFocusPolicy(Qt::StrongFocus);
    // Attach also moves the window to the panel's rectangle.
    Attach(this, document);
}

CResIndexDlg::~CResIndexDlg() = default;

void CResIndexDlg::Present(const QImage& picture)
{
    LayeredWindow::Present(picture);
}

void CResIndexDlg::showEvent(QShowEvent* e)
{
    LayeredWindow::showEvent(e);
    // PaintWorker reads the window's geometry only while it is visible, so showing needs a fresh
    // paint.
    Refresh();
}

void CResIndexDlg::OnItemDragged(int kind, const QImage* image, const QVariant& data)
{
    if (!m_host.beginDrag)
        return;
    m_host.beginDrag(kind, image, data);
    // Without an isDragging callback the drag is taken as started.
    m_itemDrag = !m_host.isDragging || m_host.isDragging();
    // The pointer stays with the panel until the release: its cursor is the drag's.
    if (m_itemDrag)
        RefreshCursor();
}

void CResIndexDlg::DropSelectionAt(PageNode* page, QPoint global)
{
    // The drop point is set only for the length of DropSelection, so code reached during that call
    // can read where the drop landed.
    m_hasDropPoint = true;
    m_dropPoint = PointI(global.x(), global.y());
    DropSelection(page);
    m_hasDropPoint = false;
}

void CResIndexDlg::RefreshCursor()
{
    setCursor(ResDragCursor());
}

void CResIndexDlg::ReportError(const QString& text)
{
    if (m_host.showError)
        m_host.showError(text);
}

bool CResIndexDlg::LaunchProgram(const QString& program, QString* error)
{
    if (m_host.launchTool)
        return m_host.launchTool(program, error);
    // The host's launcher is preferred; without one the base class's launcher is used.
    return CResIndex::LaunchProgram(program, error);
}

void CResIndexDlg::OnCategoryButton(int x, int y, int type)
{
    (void)y;
    // Only the image, text, custom and discipline tabs have arrows.
    if (type < Res_Image || type > Res_VirtualClass)
        return;
    const RectLTRB window = GetWindowRect();
    // The panel-relative x becomes a screen position, with the popup's bottom on the panel's top
    // edge.
    ShowClassifyPopup(window.left + x, window.top, type);
}

void CResIndexDlg::ShowClassifyPopup(int x, int y, int type)
{
    // The popup is made once and refilled each time it opens.
    if (!m_classifyPopup)
        m_classifyPopup = new CResClassifyDlg(this);
    m_classifyPopup->Fill(type);
    RectLTRB r = m_classifyPopup->GetWindowRect();
    const int w = r.Width();
    const int h = r.Height();
    // Centred on x, with its bottom edge at y.
    r = RectLTRB(x - w / 2, y - h, x - w / 2 + w, y);
    m_classifyPopup->MoveWindow(r);
    m_classifyPopup->Render();
    m_classifyPopup->show();
    m_classifyPopup->raise();
    m_classifyPopup->activateWindow();
}

void CResIndexDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    OnLButtonDown(int(e->position().x()), int(e->position().y()));
}

void CResIndexDlg::mouseMoveEvent(QMouseEvent* e)
{
    // During an item drag the panel's own hit-testing is skipped.
    if (m_itemDrag) {
        // Qt keeps the pointer on the panel while the button is held: the drag's picture
        // follows it on the main window.
        if (m_host.dragTo)
            m_host.dragTo(e->globalPosition().toPoint());
        return;
    }
    if (e->buttons() & Qt::LeftButton)
        OnMouseMove(int(e->position().x()), int(e->position().y()));
}

void CResIndexDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint global = e->globalPosition().toPoint();
    if (m_itemDrag) {
        m_itemDrag = false;
        // The strip's press ends; a release over the panel drops nothing.
        OnLButtonUp(int(e->position().x()), int(e->position().y()));
        // A release over the panel cancels the drag; one elsewhere drops the item at that screen
        // point.
        if (GetWindowRect().PtInRect(PointI(global.x(), global.y()))) {
            if (m_host.cancelDrag)
                m_host.cancelDrag();
        } else if (m_host.drop) {
            m_host.drop(global);
        }
        unsetCursor();
        return;
    }
    OnLButtonUp(int(e->position().x()), int(e->position().y()));
    unsetCursor();
}

void CResIndexDlg::keyPressEvent(QKeyEvent* e)
{
    // Enter and Esc never close the panel. Shift + letter chords reach the main window
    // through its key filter, which sees the keys of all its windows.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        // Accepting stops the key from reaching the base class.
        e->accept();
        return;
    }
    LayeredWindow::keyPressEvent(e);
}

// ---- classification popup ----

CResClassifyDlg::CResClassifyDlg(CResIndexDlg* panel) : CMenuDlg(panel), m_panel(panel)
{
    setWindowTitle(QStringLiteral("ResClassify"));
    KeepFromWindowManager(this);
    SetBackgroundImage(IconPath("ResClassifyDlg.png"));
    SetFrameColor(Color(0, 0, 0, 0));
    SetFontSize(11.0f);
    SetMenuTag(kClassifyTag);
    // The skin stretches between 15 px sides and 40 px ends.
    m_skinSideSplit = 15;
    m_skinEndSplit = 40;
    const QString lib = ResLibFolder();
    m_imageRoot = JoinPath(lib, QStringLiteral("PicRes"));
    m_textRoot = JoinPath(lib, QStringLiteral("TextRes"));
    m_disciplineRoot = JoinPath(lib, QStringLiteral("VirtualClassRes"));
    m_customRoot = JoinPath(lib, QStringLiteral("CustomRes"));
}

void CResClassifyDlg::Fill(int type)
{
    RemoveAllItems();
    m_realNames.clear();
    m_type = type;
    // Ids start at 10; m_realNames maps each id to the folder or file name, because the text shown
    // may have lost its extension.
    int id = 10;
    auto add = [this, &id](const QString& text, const QString& name, int submenu) {
        m_realNames.insert(id, name);
        AddItem(id++, text, submenu, 0, 1);
    };
    switch (type) {
    case Res_Image:
        m_currentRoot = m_imageRoot;
        for (const ResFolderEntry& e : ResSubfolders(m_currentRoot))
            add(e.title, e.name, e.hasSubfolders ? 1 : 0);
        break;
    case Res_Text:
        m_currentRoot = m_textRoot;
        for (const ResFolderEntry& e : ResSubfolders(m_currentRoot))
            add(e.title, e.name, 1);
        for (const QString& name : ResFilesWithExtension(m_currentRoot, QStringLiteral("txt")))
            add(name, name, 0);
        break;
    case Res_Custom:
        m_currentRoot = m_customRoot;
        for (const ResFolderEntry& e : ResSubfolders(m_currentRoot))
            add(e.title, e.name, 0);
        break;
    case Res_VirtualClass:
        m_currentRoot = m_disciplineRoot;
        // The discipline category lists .dat files without their extension.
        for (const QString& name : ResFilesWithExtension(m_currentRoot, QStringLiteral("dat")))
            add(name, name, 0);
        break;
    default:
        m_currentRoot.clear();
        break;
    }
    Layout();
}

void CResClassifyDlg::Layout()
{
    LayoutRows(*this, m_items, Font(), 60, 50, 24, m_windowRect);
}

QString CResClassifyDlg::ItemPath(const QString& root, const QString& text) const
{
    return JoinPath(root, text);
}

void CResClassifyDlg::OnItem(int menuTag, int itemId)
{
    if (menuTag == kClassifyTag) {
        const MenuItem* item = FindItem(itemId);
        if (!item)
            return;
        // Falls back to the item's text when the id has no stored name.
        m_lastPath = ItemPath(m_currentRoot, m_realNames.value(itemId, item->text));
        if (item->hasSubmenu) {
            const RectLTRB window = GetWindowRect();
            // The sub popup opens at the popup's right edge, level with the chosen row.
            ShowSubPopup(QPoint(window.right, window.top + item->rect.top), m_lastPath);
            SetSubMenu(m_subPopup);
        } else {
            HideSubMenu();
            hide();
            // The popups hide before the path changes, so the panel's repaint is not covered by
            // them.
            m_panel->SetCategoryPath(m_lastPath);
        }
    } else if (menuTag == kSubClassifyTag && m_subPopup) {
        const QString name = m_subPopup->RealName(itemId);
        // An empty name is ignored.
        if (name.isEmpty())
            return;
        // The path is the folder chosen in this popup joined to the sub popup's entry.
        m_panel->SetCategoryPath(JoinPath(m_lastPath, name));
    }
}

void CResClassifyDlg::ShowSubPopup(QPoint at, const QString& folder)
{
    if (!m_subPopup)
        m_subPopup = new CSubResClassify(this);
    m_subPopup->Fill(m_type, folder);
    RectLTRB r = m_subPopup->GetWindowRect();
    r = RectLTRB(at.x(), at.y(), at.x() + r.Width(), at.y() + r.Height());
    m_subPopup->MoveWindow(r);
    m_subPopup->Render();
    m_subPopup->show();
    m_subPopup->raise();
}

void CResClassifyDlg::OnKillFocus()
{
    // The popup stays while its sub popup takes the focus.
    QWidget* focus = QApplication::activeWindow();
    // Hides unless the focus went to the sub popup, which the comment above allows for.
    if (!m_subPopup || focus != m_subPopup) {
        HideSubMenu();
        hide();
    }
    CMenuDlg::OnKillFocus();
}

// ---- sub popup ----

CSubResClassify::CSubResClassify(CResClassifyDlg* parent) : CMenuDlg(parent), m_parentPopup(parent)
{
    setWindowTitle(QStringLiteral("SubClassify"));
    KeepFromWindowManager(this);
    // The first popup keeps the focus: its loss closes both.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    SetBackgroundImage(IconPath("SubMenuDlg.png"));
    SetFrameColor(Color(0, 0, 0, 0));
    SetFontSize(11.0f);
    SetMenuTag(kSubClassifyTag);
    m_skinSideSplit = 15;
    // The sub popup's skin has shorter 20 px ends.
    m_skinEndSplit = 20;
}

// Only image and text types fill the sub popup: image subfolders by title, text files by stem; any
// other type leaves it empty.
void CSubResClassify::Fill(int type, const QString& folder)
{
    RemoveAllItems();
    m_realNames.clear();
    m_folder = folder;
    int id = 10;
    if (type == Res_Image) {
        for (const ResFolderEntry& e : ResSubfolders(folder)) {
            m_realNames.insert(id, e.name);
            AddItem(id++, e.title, 0, 0, 1);
        }
    } else if (type == Res_Text) {
        for (const QString& name : ResFilesWithExtension(folder, QStringLiteral("txt"))) {
            m_realNames.insert(id, name);
            AddItem(id++, name, 0, 0, 1);
        }
    }
    Layout();
}

void CSubResClassify::Layout()
{
    LayoutRows(*this, m_items, Font(), 40, 28, 15, m_windowRect);
}

void CSubResClassify::OnItem(int menuTag, int itemId)
{
    // Choices go to the first popup, which holds the folder they are joined to.
    if (menuTag == kSubClassifyTag)
        m_parentPopup->OnItem(menuTag, itemId);
}

void CSubResClassify::OnKillFocus()
{
    // Only a focus move away from the whole pair closes them.
    QWidget* focus = QApplication::activeWindow();
    // A focus move to the first popup keeps both; a move anywhere else hides this popup and,
    // unless the focus is this popup itself, passes the loss to the first popup.
    if (focus != m_parentPopup) {
        hide();
        if (focus != this)
            m_parentPopup->OnKillFocus();
    }
    CMenuDlg::OnKillFocus();
}

void CSubResClassify::mouseReleaseEvent(QMouseEvent* e)
{
    CMenuDlg::mouseReleaseEvent(e);
    // When the base handling has hidden the sub popup after a left click, the first popup hides
    // with it.
    if (e->button() == Qt::LeftButton && !isVisible())
        m_parentPopup->hide();
}
