/*
 * Docks and auto-hides edge windows. AdjustDock, run during a window drag, snaps the dragged
 * rectangle to the screen edge the cursor is near and records that edge. SlideStep moves a docked
 * rectangle a tenth of its size per call toward hidden or shown. CMyDialogEx drives them with two
 * timers: hovering a docked window starts the 200 ms watch and slides the window out, and the
 * watch slides it back once the cursor leaves. The static s_clickActivated, shared by all
 * instances, is set when activation comes with a button held and is consumed by the next
 * deactivation.
 */
#include "MyDialogEx.h"

#include "Clock.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>

bool CMyDialogEx::s_clickActivated = false;

// Edge codes: 1 left, 2 top, 3 right, 4 bottom, 0 none. Top and bottom are tested first, so a
// cursor in a corner docks to one of them. Returns true only when the cursor is away from every
// edge.
bool AdjustDock(RectLTRB& r, QPoint cursor, QSize screen, int currentHeight, DockState& st)
{
    const int w = r.Width();
    const int h = r.Height();
    const int SW = screen.width();
    const int SH = screen.height();
    // The x position is left alone, so the window can slide along the top edge; part of it hangs
    // above the screen.
    if (cursor.y() <= kDockStrip) {
        r.top = -kDockTopOverhang;
        r.bottom = h - kDockTopOverhang;
        st.edge = 2;
    } else if (cursor.y() >= SH - kDockStrip - kDockBottomMargin) {
        r.top = SH - kDockBottomMargin - h;
        r.bottom = SH - kDockBottomMargin;
        st.edge = 4;
    } else if (cursor.x() < kDockStrip) {
        // The height is saved only when first entering a side, so moving along the sides keeps the
        // height from before side docking.
        if (!st.sideDocked)
            st.savedHeight = currentHeight;
        r.left = 0;
        r.right = w;
        st.sideDocked = 1;
        st.edge = 1;
    } else if (cursor.x() >= SW - kDockStrip) {
        if (!st.sideDocked)
            st.savedHeight = currentHeight;
        r.left = SW - w;
        r.right = SW;
        st.sideDocked = 1;
        st.edge = 3;
    } else {
        if (st.sideDocked) {
            // Leaving the sides restores the saved height; top and bottom docking never set
            // sideDocked, so they leave the height alone.
            r.bottom = r.top + st.savedHeight;
            st.sideDocked = 0;
        }
        st.edge = 0;
        return true;
    }
    return false;
}

// Returns true once the step has reached its end, or at once for edge 0. Example: left edge, w =
// 300, hiding: right goes 300, 270, 240, … until it reaches kDockStrip, where it is clamped so a
// strip stays on screen.
bool SlideStep(RectLTRB& r, int edge, bool hide, QSize screen)
{
    const int w = r.Width();
    const int h = r.Height();
    const int SW = screen.width();
    const int SH = screen.height();
    bool done = false;
    switch (edge) {
    case 1:
        if (hide) {
            r.right -= w / 10;
            if (r.right <= kDockStrip) { r.right = kDockStrip; done = true; }
        } else {
            r.right += w / 10;
            if (r.right >= w) { r.right = w; done = true; }
        }
        r.left = r.right - w;
        break;
    case 2:
        if (hide) {
            r.bottom -= h / 10;
            if (r.bottom <= kDockStrip) { r.bottom = kDockStrip; done = true; }
            r.top = r.bottom - h;
        } else {
            r.top += h / 10;
            // Showing at the top ends at the same overhang AdjustDock placed it at.
            if (r.top >= -kDockTopOverhang) { r.top = -kDockTopOverhang; done = true; }
            r.bottom = r.top + h;
        }
        break;
    case 3:
        if (hide) {
            r.left += w / 10;
            if (r.left >= SW - kDockStrip) { r.left = SW - kDockStrip; done = true; }
        } else {
            r.left -= w / 10;
            if (r.left <= SW - w) { r.left = SW - w; done = true; }
        }
        r.right = r.left + w;
        break;
    case 4:
        if (hide) {
            r.top += h / 10;
            if (r.top >= SH - kDockStrip) { r.top = SH - kDockStrip; done = true; }
        } else {
            r.top -= h / 10;
            if (r.top <= SH - h) { r.top = SH - h; done = true; }
        }
        r.bottom = r.top + h;
        break;
    default:
        return true;
    }
    return done;
}

CMyDialogEx::CMyDialogEx(QWidget* parent) : LayeredWindow(parent, Qt::Tool)
{
    m_watchTimer.setInterval(200);
    m_slideTimer.setInterval(5);
    connect(&m_watchTimer, &QTimer::timeout, this, &CMyDialogEx::OnWatchTick);
    connect(&m_slideTimer, &QTimer::timeout, this, &CMyDialogEx::OnSlideTick);
    // The cursor source is a replaceable function; it defaults to the global cursor position.
    m_cursor = [] { return QCursor::pos(); };
}

void CMyDialogEx::BeginWindowDrag(QPoint globalCursor)
{
    m_dragging = true;
    m_dragStartCursor = globalCursor;
    m_dragStartPos = pos();
}

void CMyDialogEx::DragWindowTo(QPoint globalCursor)
{
    if (!m_dragging)
        return;
    // New position is the start position plus the cursor's travel, so the grab point stays under
    // the cursor.
    const QPoint topLeft = m_dragStartPos + (globalCursor - m_dragStartCursor);
    RectLTRB r(topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height());
    // Undocking while watching stops the watch, so no hide slide starts on a free window.
    if (AdjustDock(r, globalCursor, ScreenSize(), height(), m_dock) && m_watching) {
        m_watchTimer.stop();
        m_watching = 0;
    }
    MoveWindow(r);
}

void CMyDialogEx::EndWindowDrag()
{
    m_dragging = false;
}

void CMyDialogEx::OnHoverDocked()
{
    // Only a docked window that is not already watching reacts, so repeated mouse moves do not
    // restart the slide.
    if (m_dock.edge == 0 || m_watching)
        return;
    m_watchTimer.start();
    m_watching = 1;
    // Slides toward shown.
    m_slideHide = 0;
    m_slideDone = 0;
    m_slideTimer.start();
}

void CMyDialogEx::OnWatchTick()
{
    // With auto-hide off the watch keeps running but never hides.
    if (!m_autoHide)
        return;
    RectLTRB r = GetWindowRect();
    // A cursor within kDockStrip of the window still counts as inside.
    r.InflateRect(kDockStrip, kDockStrip);
    const QPoint c = m_cursor();
    if (!r.PtInRect({c.x(), c.y()})) {
        m_watchTimer.stop();
        m_watching = 0;
        m_slideHide = 1;
        m_slideDone = 0;
        m_slideTimer.start();
    }
}

void CMyDialogEx::OnSlideTick()
{
    // The done flag is read on the next tick, so the final clamped step is applied before the
    // timer stops.
    if (m_slideDone) {
        m_slideTimer.stop();
        return;
    }
    // While undocked or with auto-hide off, the timer keeps ticking without moving anything.
    if (m_dock.edge == 0 || !m_autoHide)
        return;
    RectLTRB r = GetWindowRect();
    m_slideDone = SlideStep(r, m_dock.edge, m_slideHide != 0, ScreenSize()) ? 1 : 0;
    MoveWindow(r);
    if (!isVisible())
        show();
}

void CMyDialogEx::enterEvent(QEnterEvent* e)
{
    LayeredWindow::enterEvent(e);
    OnHoverDocked();
}

bool CMyDialogEx::event(QEvent* e)
{
    // The base handles the event first, and its result is returned unchanged.
    const bool result = LayeredWindow::event(e);
    if (e->type() == QEvent::MouseMove)
        OnHoverDocked();
    // A button held at activation means a click activated the window.
    if (e->type() == QEvent::WindowActivate && QGuiApplication::mouseButtons() != Qt::NoButton)
        s_clickActivated = true;
    if (e->type() == QEvent::WindowDeactivate && s_clickActivated) {
        // The flag is cleared before the call, so OnClickDeactivate runs once per click
        // activation.
        s_clickActivated = false;
        OnClickDeactivate();
    }
    return result;
}
