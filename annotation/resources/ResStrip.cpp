/*
 * Gives the panel's item strips their shared behaviour. Each strip is a horizontal row of
 * fixed-size cells sized from the screen's aspect ratio and paged one strip-width of cells at a
 * time. The mouse handlers select a cell on press, delete the selected cell when its DeleteZone is
 * pressed, and call BeginDrag once a press leaves its cell. The default event sink reads the
 * cursor from Qt and starts programs detached. RenderIconCard builds a white cell picture with a
 * file icon above a label.
 */
#include "ResStrip.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DrawingHelpers.h"
#include "Folders.h"
#include "PathUtils.h"
#include "SafeOpener.h"

#include <QCursor>

PointI IResIndexEvent::GetCursorPos()
{
    const QPoint p = QCursor::pos();
    return PointI(p.x(), p.y());
}

bool IResIndexEvent::LaunchProgram(const QString& program, QString* error)
{
    return StartProgramDetached(program, error);
}

CBaseRes::CBaseRes()
{
    // If the icon file cannot be loaded, selected cells are drawn without a delete icon.
    if (std::unique_ptr<QImage> icon = LoadImageFromFile(ProgramFolder() + QStringLiteral("/UI/Icon/ResDel.png")))
        m_deleteIcon = *icon;
}

CBaseRes::~CBaseRes() = default;

void CBaseRes::SetPath(const QString& path)
{
    m_path = path;
    Load();
}

void CBaseRes::RestartPaging()
{
    m_firstVisible = 0;
    m_lastVisible = m_itemsPerPage - 1;
}

void CBaseRes::Load()
{
    RestartPaging();
}

void CBaseRes::SetRect(const RectLTRB& strip)
{
    m_stripRect = strip;
    // Cells are 90 high and as wide as the screen's aspect ratio gives, so a 1920×1080 screen
    // gives 160. A strip 1000 wide then fits (1000 − 10) / 165 = 6 cells.
    m_cellHeight = 90;
    const QSize screen = ScreenSize();
    const float aspect = screen.height() > 0 ? float(screen.width()) / float(screen.height()) : 1.0f;
    m_cellWidth = int(90.0f * aspect);
    m_itemsPerPage = m_cellWidth + 5 > 0 ? (strip.Width() - 10) / (m_cellWidth + 5) : 0;
    RestartPaging();
}

RectLTRB CBaseRes::GetItemRect(int index) const
{
    // Indexes past the end are clamped to the last item. Each cell starts 5 px after the previous
    // one's right edge, counted from m_firstVisible.
    if (index > GetCount() - 1)
        index = GetCount() - 1;
    const int left = m_stripRect.left + (index - m_firstVisible) * (m_cellWidth + 5) + 5;
    const int top = m_stripRect.top + 5;
    return RectLTRB(left, top, left + m_cellWidth, top + m_cellHeight);
}

int CBaseRes::HitTest(int x, int y)
{
    for (int i = m_firstVisible; i <= m_lastVisible; ++i)
        if (GetItemRect(i).PtInRect(PointI(x, y)))
            return i;
    return -1;
}

void CBaseRes::NextPage()
{
    // Advances only when items lie beyond this page. With 6 per page and 10 items, the first
    // visible item goes from 0 to 6 and then stays there.
    if (m_firstVisible + m_itemsPerPage < GetCount()) {
        m_firstVisible += m_itemsPerPage;
        m_lastVisible = m_firstVisible + m_itemsPerPage - 1;
    }
}

void CBaseRes::PrevPage()
{
    if (m_firstVisible > 0) {
        // Clamped at 0, so going back from a short first step still starts at item 0.
        m_firstVisible -= m_itemsPerPage;
        if (m_firstVisible < 0)
            m_firstVisible = 0;
        m_lastVisible = m_firstVisible + m_itemsPerPage - 1;
    }
}

void CBaseRes::DeleteItem(int index)
{
    if (index >= 0 && index < GetCount())
        RemoveRecord(index);
}

bool CBaseRes::OnLButtonDown(int x, int y)
{
    if (!m_stripRect.PtInRect(PointI(x, y)))
        return false;
    m_pressed = true;
    m_dragStarted = false;
    m_pressPoint = m_lastPoint = PointI(x, y);
    m_pressedIndex = HitTest(x, y);
    if (m_pressedIndex == -1) {
        m_pressedCellRect.SetRectEmpty();
        return true;
    }
    // A second press on the selected cell deletes it when the point lies in the cell's DeleteZone,
    // leaving no selection.
    if (m_pressedIndex == m_selected) {
        m_pressedCellRect = GetItemRect(m_selected);
        if (DeleteZone(m_pressedCellRect).PtInRect(PointI(x, y))) {
            DeleteItem(m_selected);
            Notify();
            m_selected = -1;
            m_pressedIndex = -1;
        }
        return true;
    }
    m_selected = m_pressedIndex;
    m_pressedCellRect = GetItemRect(m_pressedIndex);
    Notify();
    return true;
}

bool CBaseRes::OnMouseMove(int x, int y)
{
    // The band reaches from y = 0 down to the strip's bottom, so moving up out of the strip still
    // counts as a move.
    const RectLTRB band(m_stripRect.left, 0, m_stripRect.right, m_stripRect.bottom);
    if (!m_pressed || !band.PtInRect(PointI(x, y)))
        return false;
    // A drag starts only once per press, and only when a press that began inside its cell moves
    // outside that cell.
    if (!m_dragStarted && m_pressedCellRect.PtInRect(m_pressPoint) && !m_pressedCellRect.PtInRect(PointI(x, y))) {
        m_dragStarted = true;
        BeginDrag();
    }
    m_lastPoint = PointI(x, y);
    return true;
}

bool CBaseRes::OnLButtonUp(int x, int y)
{
    // The press ends wherever the release happens; the result only tells whether the release fell
    // inside the strip.
    m_pressed = false;
    m_pressedIndex = -1;
    return m_stripRect.PtInRect(PointI(x, y));
}

void CBaseRes::DrawItems(QPainter& dc)
{
    for (int i = m_firstVisible; i <= m_lastVisible; ++i)
        DrawItem(dc, i);
}

void CBaseRes::DrawItem(QPainter& dc, int index)
{
    DrawFrame(dc, index);
}

void CBaseRes::DrawFrame(QPainter& dc, int index)
{
    if (index < 0 || index >= GetCount())
        return;
    const RectLTRB cell = GetItemRect(index);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, true);
    dc.setBrush(Qt::NoBrush);
    // A selected cell gets a blue 2 px frame and a 20 px delete icon placed 5 px in from its
    // bottom-right corner. Other cells get a black 1 px frame.
    if (index == m_selected) {
        dc.setPen(QPen(QColor(0, 0, 255), 2.0));
        dc.drawRect(QRectF(cell.left, cell.top, cell.Width(), cell.Height()));
        if (!m_deleteIcon.isNull())
            dc.drawImage(QRect(cell.right - 25, cell.bottom - 25, 20, 20), m_deleteIcon);
    } else {
        dc.setPen(QPen(QColor(0, 0, 0), 1.0));
        dc.drawRect(QRectF(cell.left, cell.top, cell.Width(), cell.Height()));
    }
    dc.restore();
}

QImage RenderIconCard(int cellWidth, int cellHeight, const QString& iconFile, const QString& label, float points,
                      int labelLeft)
{
    QImage card = CreateArgbBitmap(cellWidth, cellHeight);
    if (card.isNull())
        return card;
    card.fill(Qt::white);
    QPainter g(&card);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The icon is a square of side cellHeight − 30 (60 in a 90-high cell), centred and 5 px from
    // the top. The label fills the bottom 30 rows, starting at labelLeft.
    const int side = cellHeight - 30;
    if (std::unique_ptr<QImage> icon = GetFileIconBitmap(iconFile))
        g.drawImage(QRect((cellWidth - side) / 2, 5, side, side), *icon);
    DrawTextInRect(g, Color(255, 0, 0, 0), label, points, RectLTRB(labelLeft, cellHeight - 30, cellWidth, cellHeight),
                   true);
    return card;
}
