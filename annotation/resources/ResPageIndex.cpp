/*
 * Keeps the panel's page strip in step with the document. It holds a list of page pointers rebuilt
 * from the document, one cached thumbnail per page, and press, move and release handlers that
 * select, delete and swap pages and copy selected objects from one page to another. Load runs
 * before each paint and each hit test, so indexes follow the document's current order. A thumbnail
 * is redrawn only when its page signature or the cell size changes, and changes are reported
 * through Notify.
 */
#include "ResCategories.h"

#include "Clock.h"
#include "FileNode.h"
#include "PageLayers.h"
#include "PageNode.h"

namespace {

uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// Folds what the thumbnail shows into one number: id and kind, background color, zoom in
// thousandths, pan in sixteenths, a background picture's cache key, the object count and each
// object's signature. A pan of 2.3 gives 36, so a shift under 1/16 leaves the signature unchanged.
uint64_t PageSignature(PageNode& page, uint64_t picturesCame)
{
    uint64_t h = 0x84222325CBF29CE4ull;
    // Pictures decoded after the page was drawn (on a worker), of its objects or its
    // background, came since.
    h = Mix(h, picturesCame);
    h = Mix(h, uint64_t(uint32_t(page.GetPageId())) << 32 | uint32_t(page.GetKind()));
    h = Mix(h, page.GetBackgroundColor().argb);
    h = Mix(h, uint64_t(page.GetZoom() * 1000.0f) << 32 ^ uint64_t(int64_t(page.GetPanX() * 16.0f)));
    h = Mix(h, uint64_t(int64_t(page.GetPanY() * 16.0f)));
    // A background picture set anew has a key of its own.
    if (const auto* photo = dynamic_cast<const PageNode_Image*>(&page); photo && photo->GetImage())
        h = Mix(h, uint64_t(photo->GetImage()->cacheKey()));
    h = Mix(h, page.Objects().size());
    for (const auto& object : page.Objects())
        if (object)
            h = Mix(h, pagelayers::Signature(*object));
    return h;
}

} // namespace

// Pages for which GetPage returns null are left out. Thumbnails keyed by a page that is no longer
// listed are erased.
void CPageIndex::Load()
{
    // Paging and selection stay: only the list follows the document.
    m_pages.clear();
    if (!m_document)
        return;
    for (int i = 0; i < m_document->GetPageCount(); ++i)
        if (PageNode* page = m_document->GetPage(i))
            m_pages.push_back(page);
    // Pictures of pages that are gone are dropped.
    for (auto it = m_thumbs.begin(); it != m_thumbs.end();) {
        if (std::find(m_pages.begin(), m_pages.end(), it.key()) == m_pages.end())
            it = m_thumbs.erase(it);
        else
            ++it;
    }
}

void CPageIndex::DrawItems(QPainter& dc)
{
    Load();
    CBaseRes::DrawItems(dc);
}

// The cached picture is reused only while it exists, its signature matches and its size equals the
// cell, so resizing the strip redraws every thumbnail. The page is painted at screen size and
// scaled down: a 1920×1080 screen into a 160×90 cell scales by 1/12 on both axes. With no screen
// size, the thumbnail stays plain white.
const QImage& CPageIndex::Thumbnail(PageNode* page)
{
    Thumb& thumb = m_thumbs[page];
    const uint64_t signature = PageSignature(*page, m_document ? m_document->PicturesCame() : 0);
    const QSize want(m_cellWidth, m_cellHeight);
    if (!thumb.picture.isNull() && thumb.signature == signature && thumb.picture.size() == want)
        return thumb.picture;
    const QSize screen = ScreenSize();
    QImage picture(want, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    if (screen.width() > 0 && screen.height() > 0) {
        QPainter g(&picture);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setRenderHint(QPainter::SmoothPixmapTransform, true);
        g.scale(double(want.width()) / screen.width(), double(want.height()) / screen.height());
        if (page->GetKind() == PageKind_Transparent) {
            // A transparent page shows its strokes on white.
            std::unique_ptr<PageNode> clone = page->Clone();
            clone->SetBackgroundColor(Color(255, 255, 255, 255));
            clone->Draw(g);
        } else {
            page->Draw(g);
        }
    }
    thumb.picture = std::move(picture);
    thumb.signature = signature;
    ++m_drawn;
    return thumb.picture;
}

void CPageIndex::DrawItem(QPainter& dc, int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const RectLTRB cell = GetItemRect(index);
    dc.drawImage(QRect(cell.left, cell.top, cell.Width(), cell.Height()), Thumbnail(m_pages[size_t(index)]));
    DrawFrame(dc, index);
}

void CPageIndex::RemoveRecord(int index)
{
    m_pages.erase(m_pages.begin() + index);
}

void CPageIndex::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount() || !m_document)
        return;
    // The thumbnail is dropped while the page pointer is still valid, before the document deletes
    // that page.
    m_thumbs.remove(m_pages[size_t(index)]);
    m_document->DeletePage(index);
    Load();
}

// Differs from the base handler in three ways: the list is reloaded first; picking a new page
// makes the document go to it; and deleting through the DeleteZone moves the selection one place
// back instead of clearing it.
bool CPageIndex::OnLButtonDown(int x, int y)
{
    if (!m_stripRect.PtInRect(PointI(x, y)))
        return false;
    Load();
    m_pressed = true;
    m_dragStarted = false;
    m_pressPoint = m_lastPoint = PointI(x, y);
    m_pressedIndex = HitTest(x, y);
    m_pressedCellRect.SetRectEmpty();
    if (m_pressedIndex >= 0 && m_pressedIndex != m_selected) {
        m_selected = m_pressedIndex;
        m_pressedCellRect = GetItemRect(m_pressedIndex);
        Notify();
        if (m_document)
            m_document->GotoPage(m_pressedIndex);
    } else if (m_pressedIndex >= 0) {
        m_pressedCellRect = GetItemRect(m_selected);
        if (DeleteZone(m_pressedCellRect).PtInRect(PointI(x, y))) {
            DeleteItem(m_selected);
            Notify();
            m_selected -= 1;
            m_pressedIndex = -1;
        }
    }
    return true;
}

bool CPageIndex::OnMouseMove(int x, int y)
{
    const bool taken = CBaseRes::OnMouseMove(x, y);
    // Only a press that began on a page while a page is selected counts as a page drag, and for
    // that drag the sink updates the cursor.
    if (taken && m_pressed && m_selected >= 0 && m_pressedIndex >= 0 && m_sink)
        m_sink->RefreshCursor();
    return taken;
}

bool CPageIndex::OnLButtonUp(int x, int y)
{
    // Read before the base handler runs, because it clears m_pressed and m_pressedIndex.
    const bool pressedPage = m_pressed && m_pressedIndex >= 0;
    const bool inside = CBaseRes::OnLButtonUp(x, y);
    if (!inside)
        return false;
    Load();
    m_pressedIndex = HitTest(x, y);
    // On release over another page, the two pages trade places. For example, with page 1 selected
    // and a release over page 4, pages 1 and 4 are swapped and page 4 becomes selected.
    if (pressedPage && m_pressedIndex >= 0 && m_selected >= 0 && m_pressedIndex != m_selected) {
        MovePage(m_selected, m_pressedIndex);
        m_selected = m_pressedIndex;
        Notify();
    }
    return true;
}

void CPageIndex::MovePage(int from, int to)
{
    if (!m_document)
        return;
    const int count = m_document->GetPageCount();
    if (from >= 0 && from < count && to >= 0 && to < count && from != to) {
        m_document->SwapPages(from, to);
        Load();
    }
    m_document->GotoPage(to);
}

void CPageIndex::DropSelection(PageNode* source)
{
    if (!m_sink || !source)
        return;
    const RectLTRB origin = m_sink->GetOrigin();
    const PointI cursor = m_sink->GetCursorPos();
    Load();
    // The sink's cursor is in screen coordinates, and subtracting the panel origin gives strip
    // coordinates for HitTest. A drop on no page, or on the source page itself, changes nothing.
    const int hit = HitTest(cursor.x - origin.left, cursor.y - origin.top);
    if (hit < 0 || m_pages[size_t(hit)] == source)
        return;
    PageNode* target = m_pages[size_t(hit)];
    for (const auto& object : source->Objects()) {
        if (!object || object->GetState() != StateSelected)
            continue;
        // Each selected object is cloned and added in the normal state, so the target gets
        // unselected copies and the source objects stay as they were.
        std::unique_ptr<PenNode> clone = object->Clone();
        clone->SetState(StateNormal);
        target->AddObject(std::move(clone));
    }
    if (m_document)
        m_document->SetModified(1);
    Notify();
}
