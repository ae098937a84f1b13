/*
 * Runs the resource panel: lays out a band across the bottom of the screen, creates each category
 * the first time it is asked for, turns presses into hit codes and actions, and paints the whole
 * band into one image. Each pointer event goes to the current category's strip first; the panel
 * only hit-tests when the strip does not take the event. Refresh only marks a repaint as pending
 * and starts a zero-interval single-shot timer, so several requests in one event-loop turn lead to
 * a single PaintWorker call, whose picture goes to Present.
 */
#include "ResIndex.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DrawingHelpers.h"
#include "Folders.h"
#include "Language.h"

#include <QWidget>

namespace {

// key is the text id passed to GetLanguageText, with label as the fallback; arrow marks tabs
// carrying a classify button.
struct TabInfo {
    int key;
    const char* label;
    const char* icon;
    bool arrow;
};

// Indexed by category type, not screen order: entry 4 is custom and entry 5 discipline, while
// kResTabOrder draws 5 before 4.
const TabInfo kTabs[7] = {
    {140, "Page Index", "ResPage.png", false},
    {141, "Net Resource", "ResNet.png", false},
    {142, "Image Resource", "ResImage.png", true},
    {143, "Text Resource", "ResText.png", true},
    {145, "Custom Resource", "ResCustom.png", true},
    {144, "Discipline Resource", "ResVirClass.png", true},
    {146, "Custom Tools", "ResTools.png", false},
};

// An unreadable or missing file gives a null image, which every drawing step tests for before use.
QImage LoadIcon(const QString& name)
{
    std::unique_ptr<QImage> image = LoadImageFromFile(ProgramFolder() + QStringLiteral("/UI/Icon/") + name);
    return image ? *image : QImage();
}

// Hit codes: tab body and arrow per type.
constexpr int kTabCode[7] = {1, 2, 3, 5, 7, 9, 11};
// Zero marks tabs without an arrow. Across the panel the codes run 1 to 15: 12 is the previous
// page, 14 the next page, 15 close, and 13 is unused.
constexpr int kArrowCode[7] = {0, 0, 4, 6, 8, 10, 0};

} // namespace

CResIndex::CResIndex()
{
    // Images load before Layout because the band height comes from the background picture.
    LoadImages();
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(0);
    // A single-shot timer with zero interval fires once control returns to the event loop, after
    // the events already queued.
    QObject::connect(&m_repaintTimer, &QTimer::timeout, [this] { FlushRefresh(); });
    Layout();
}

CResIndex::~CResIndex() = default;

void CResIndex::LoadImages()
{
    m_background = LoadIcon(QStringLiteral("ResIndexDlg.png"));
    m_selectedLabel = LoadIcon(QStringLiteral("SelectedResLabel.png"));
    m_normalLabel = LoadIcon(QStringLiteral("NormalResLabel.png"));
    m_classify = LoadIcon(QStringLiteral("ResClassify.png"));
    m_last = LoadIcon(QStringLiteral("ResLast.png"));
    m_next = LoadIcon(QStringLiteral("ResNext.png"));
    for (int t = 0; t < 7; ++t)
        m_icons[size_t(t)] = LoadIcon(QString::fromLatin1(kTabs[t].icon));
}

// Only categories that already exist get the owner here; later ones get it in GetResource.
void CResIndex::Attach(QWidget* window, FileNode* document)
{
    m_window = window;
    m_document = document;
    for (auto& category : m_categories)
        if (category)
            category->SetOwner(this, document);
    if (m_window)
        m_window->setGeometry(m_panelRect.left, m_panelRect.top, m_panelRect.Width(), m_panelRect.Height());
}

// Every rectangle except m_panelRect is in panel coordinates. The panel spans the screen's width,
// is as tall as the background picture or kBandHeight, and sits on the screen's bottom edge.
void CResIndex::Layout()
{
    const QSize screen = ScreenSize();
    const int W = screen.width();
    const int H = screen.height();
    const int bgH = m_background.isNull() ? kBandHeight : m_background.height();
    m_panelRect = RectLTRB(0, H - bgH, W, H);
    const int w = m_panelRect.Width();
    const int h = m_panelRect.Height();
    m_stripRect = RectLTRB(25, 35, w - 25, h);
    m_closeRect = RectLTRB(w - 44, 0, w - 14, 30);
    m_prevPageRect = RectLTRB(7, 40, 23, 132);
    m_nextPageRect = RectLTRB(w - 23, 40, w - 8, 132);
    // Each tab is its label's width plus 27 px, or 54 px with an arrow, plus 2, capped at a
    // seventh of the usable width. On a 1920 px screen the cap is 1880 / 7 = 268; an 80 px label
    // with an arrow gives a tab from x = 20 to 156, its arrow from 129 to 156, and the next tab
    // starts at 158.
    const int maxTabWidth = (w - 40) / 7;
    const QFont font = CreateTimesFont(m_labelFontSize);
    int x = 20;
    for (int type : kResTabOrder) {
        const TabInfo& info = kTabs[type];
        m_labels[size_t(type)] = GetLanguageText(info.key, QString::fromLatin1(info.label));
        const int labelWidth = MeasureText(m_labels[size_t(type)], font, RectLTRB(0, 0, 4000, 200)).width();
        const int extra = info.arrow ? 54 : 27;
        RectLTRB tab;
        if (maxTabWidth >= labelWidth + extra)
            tab = RectLTRB(x, 8, x + labelWidth + extra + 2, 35);
        else
            tab = RectLTRB(x, 8, x + maxTabWidth, 35);
        m_tabs[size_t(type)] = tab;
        m_arrows[size_t(type)] = info.arrow ? RectLTRB(tab.right - 27, 8, tab.right, 35) : RectLTRB();
        x = tab.right + 2;
    }
    // Existing categories take the new strip; categories created later get it in GetResource.
    for (auto& category : m_categories)
        if (category)
            category->SetRect(m_stripRect);
}

// Unlike Layout, this also moves the window and schedules a repaint.
void CResIndex::Relayout()
{
    Layout();
    if (m_window)
        m_window->setGeometry(m_panelRect.left, m_panelRect.top, m_panelRect.Width(), m_panelRect.Height());
    Refresh();
}

// Returns null outside 0 to 6; type 6 and any other in-range value fall to the default branch and
// make the tools category. The owner and strip are set before Load so that loading sees them.
// Callers that dereference GetResource(m_currentType) depend on m_currentType staying within 0 to
// 6, which every assignment shown here keeps.
CBaseRes* CResIndex::GetResource(int type)
{
    if (type < 0 || type > 6)
        return nullptr;
    std::unique_ptr<CBaseRes>& slot = m_categories[size_t(type)];
    if (!slot) {
        switch (type) {
        case Res_PageIndex: slot = std::make_unique<CPageIndex>(); break;
        case Res_Net: slot = std::make_unique<CNetRes>(); break;
        case Res_Image: slot = std::make_unique<CImageRes>(); break;
        case Res_Text: slot = std::make_unique<CTextRes>(); break;
        case Res_Custom: slot = std::make_unique<CCustomRes>(); break;
        case Res_VirtualClass: slot = std::make_unique<CVirtualClass>(); break;
        default: slot = std::make_unique<CAuxiliaryTools>(); break;
        }
        slot->SetOwner(this, m_document);
        slot->SetRect(m_stripRect);
        slot->Load();
    }
    return slot.get();
}

// The path goes to the current category only.
void CResIndex::SetCategoryPath(const QString& path)
{
    if (CBaseRes* category = GetResource(m_currentType))
        category->SetPath(path);
    Refresh();
}

// Only the custom, discipline and page index categories take a dropped selection; the others
// ignore it.
void CResIndex::DropSelection(PageNode* page)
{
    switch (m_currentType) {
    case Res_Custom: static_cast<CCustomRes*>(GetResource(Res_Custom))->AddSelection(page); break;
    case Res_VirtualClass: static_cast<CVirtualClass*>(GetResource(Res_VirtualClass))->AddSelection(page); break;
    case Res_PageIndex: static_cast<CPageIndex*>(GetResource(Res_PageIndex))->DropSelection(page); break;
    default: break;
    }
}

// Page index and web tabs are tested first. For the four tabs with arrows the arrow is tested
// before its tab because the arrow lies inside the tab's rectangle; a point inside both therefore
// reports the arrow's code. A point on nothing gives 0.
int CResIndex::HitTest(int x, int y) const
{
    const PointI p(x, y);
    if (m_tabs[0].PtInRect(p))
        return 1;
    if (m_tabs[1].PtInRect(p))
        return 2;
    // Arrow before its tab, in the order image, text, custom, discipline.
    for (int type : {2, 3, 4, 5}) {
        if (m_arrows[size_t(type)].PtInRect(p))
            return kArrowCode[type];
        if (m_tabs[size_t(type)].PtInRect(p))
            return kTabCode[type];
    }
    if (m_tabs[6].PtInRect(p))
        return 11;
    if (m_prevPageRect.PtInRect(p))
        return 12;
    if (m_nextPageRect.PtInRect(p))
        return 14;
    if (m_closeRect.PtInRect(p))
        return 15;
    return 0;
}

void CResIndex::PressAction(int code)
{
    // Creating the category on selection means it is loaded before it is first drawn.
    auto select = [this](int type) {
        m_currentType = type;
        GetResource(type);
        Refresh();
    };
    // After selecting, the classify button is reported at the middle of the arrow's top edge, in
    // panel coordinates.
    auto arrow = [this, &select](int type) {
        select(type);
        const RectLTRB& a = m_arrows[size_t(type)];
        OnCategoryButton((a.left + a.right) / 2, a.top, type);
    };
    switch (code) {
    case 1:
        // The page index reloads on every press of its tab; the other categories load only when
        // they are created.
        m_currentType = Res_PageIndex;
        GetResource(Res_PageIndex)->Load();
        Refresh();
        break;
    case 2: select(Res_Net); break;
    case 3: select(Res_Image); break;
    case 4: arrow(Res_Image); break;
    case 5: select(Res_Text); break;
    case 6: arrow(Res_Text); break;
    case 7: select(Res_Custom); break;
    case 8: arrow(Res_Custom); break;
    case 9: select(Res_VirtualClass); break;
    case 10: arrow(Res_VirtualClass); break;
    case 11: select(Res_Tools); break;
    case 12:
        GetResource(m_currentType)->PrevPage();
        Refresh();
        break;
    case 14:
        GetResource(m_currentType)->NextPage();
        Refresh();
        break;
    // Close only repaints on the press; the panel hides on the release in OnLButtonUp.
    case 15: Refresh(); break;
    default: break;
    }
}

bool CResIndex::OnLButtonDown(int x, int y)
{
    // When the strip takes the press, the panel records nothing and reports the press as not its
    // own.
    if (GetResource(m_currentType)->OnLButtonDown(x, y))
        return false;
    m_pressed = true;
    m_pressPoint = m_lastPoint = PointI(x, y);
    m_pressedCode = HitTest(x, y);
    PressAction(m_pressedCode);
    return true;
}

bool CResIndex::OnMouseMove(int x, int y)
{
    // Moves only count as the panel's while a panel press is held.
    if (GetResource(m_currentType)->OnMouseMove(x, y) || !m_pressed)
        return false;
    m_lastPoint = PointI(x, y);
    return true;
}

bool CResIndex::OnLButtonUp(int x, int y)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // The strip always sees the release, even for a press that began on the tab row.
    const bool stripTook = GetResource(m_currentType)->OnLButtonUp(x, y);
    // A press of a tab row or button acts on its release wherever that lands.
    if (stripTook && !wasPressed)
        return false;
    const int code = m_pressedCode;
    // The page button images show only while their code is pressed, so releasing must repaint
    // them.
    if (code == 12 || code == 14)
        Refresh();
    else if (code == 15)
        HidePanel();
    // The code is cleared before painting so the pressed look goes away.
    if (code != 0) {
        m_pressedCode = 0;
        Refresh();
    }
    return !stripTook;
}

void CResIndex::HidePanel()
{
    if (m_window)
        m_window->hide();
}

void CResIndex::Refresh()
{
    m_repaintPending = true;
    if (!m_repaintTimer.isActive())
        m_repaintTimer.start();
}

// Stopping the timer first lets a direct call, before the window shows, take the place of the
// queued one.
void CResIndex::FlushRefresh()
{
    m_repaintTimer.stop();
    if (!m_repaintPending)
        return;
    m_repaintPending = false;
    PaintWorker();
}

void CResIndex::PaintWorker()
{
    // While the window is visible its real geometry wins over the rectangle Layout computed.
    if (m_window && m_window->isVisible()) {
        const QRect g = m_window->geometry();
        m_panelRect = RectLTRB(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    }
    const int w = m_panelRect.Width();
    const int h = m_panelRect.Height();
    QImage picture = CreateArgbBitmap(std::max(w, 1), std::max(h, 1));
    picture.fill(Qt::transparent);
    {
        QPainter g(&picture);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (!m_background.isNull())
            DrawImageNineGrid(g, m_background, RectLTRB(0, 0, w, h), 40, 0, w - 40, h);
        else
            g.fillRect(QRect(0, 0, w, h), QColor(232, 236, 242));
        const QFont font = CreateTimesFont(m_labelFontSize);
        for (int type : kResTabOrder) {
            const RectLTRB& tab = m_tabs[size_t(type)];
            const QImage& skin = type == m_currentType ? m_selectedLabel : m_normalLabel;
            if (!skin.isNull())
                DrawImageNineGrid(g, skin, tab, 5, 0, tab.Width() - 5, tab.Height());
            const int labelHeight = MeasureText(m_labels[size_t(type)], font, RectLTRB(0, 0, 4000, 200)).height();
            // t centres the label vertically; the icon sits 8 px in from the tab's left edge and
            // the text starts one tab height from that edge.
            const int t = (tab.Height() - labelHeight) / 2;
            if (!m_icons[size_t(type)].isNull())
                g.drawImage(QRect(tab.left + 8, tab.top + t, 16, 16), m_icons[size_t(type)]);
            DrawTextInRectEx(g, Color(255, 0, 0, 0), m_labels[size_t(type)], font,
                             RectLTRB(tab.left + tab.Height(), tab.top + t, tab.right, tab.bottom - t), false);
            const RectLTRB& arrow = m_arrows[size_t(type)];
            if (!arrow.IsRectEmpty() && !m_classify.isNull())
                g.drawImage(QRect(arrow.left, arrow.top + 2, 27, 27), m_classify);
        }
        if (m_pressedCode == 12 && !m_last.isNull())
            g.drawImage(m_prevPageRect.toQRect(), m_last);
        if (m_pressedCode == 14 && !m_next.isNull())
            g.drawImage(m_nextPageRect.toQRect(), m_next);
        // The category's items are drawn last, over the band.
        GetResource(m_currentType)->DrawItems(g);
    }
    m_picture = std::move(picture);
    ++m_paints;
    Present(m_picture);
}
