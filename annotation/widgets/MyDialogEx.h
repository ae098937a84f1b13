#pragma once
// Tool window that docks at a screen edge while it is dragged and, with auto-hide on,
// slides out of the screen leaving a 20-pixel strip, and back in under the pointer.

#include "LayeredWindow.h"

#include <QPoint>
#include <QTimer>

#include <functional>

// Docking as a pure function of the window and screen rectangles.
struct DockState {
    int edge = 0;          // 0 none, 1 left, 2 top, 3 right, 4 bottom
    int sideDocked = 0;    // docked at the left or right edge
    int savedHeight = 0;   // height when it docked at a side
};

enum { kDockBottomMargin = 40, kDockTopOverhang = 20, kDockStrip = 20 };

// Adjusts the proposed rectangle of a window dragged with the cursor at `cursor`.
// currentHeight is the window's height before the move (saved on docking at a side).
// Returns true when the window left every edge (the watch then stops).
bool AdjustDock(RectLTRB& proposed, QPoint cursor, QSize screen, int currentHeight, DockState& state);
// One slide step towards hidden (hide true) or shown; true when the target is reached.
bool SlideStep(RectLTRB& window, int edge, bool hide, QSize screen);

class CMyDialogEx : public LayeredWindow {
    Q_OBJECT
public:
    explicit CMyDialogEx(QWidget* parent = nullptr);

    void SetAutoHide(int on) { m_autoHide = on; }
    int GetAutoHide() const { return m_autoHide; }
    int GetEdge() const { return m_dock.edge; }
    int IsWatching() const { return m_watching; }
    bool IsSliding() const { return m_slideTimer.isActive(); }
    const DockState& GetDockState() const { return m_dock; }

    // The window drag of our own (the system move gives no rectangles to adjust).
    void BeginWindowDrag(QPoint globalCursor);
    void DragWindowTo(QPoint globalCursor);
    void EndWindowDrag();
    bool IsDraggingWindow() const { return m_dragging; }

    // Pointer over a docked window: start watching and slide in.
    void OnHoverDocked();
    // Timer handlers, callable by tests.
    virtual void OnWatchTick();
    void OnSlideTick();

    void SetCursorSource(std::function<QPoint()> source) { m_cursor = std::move(source); }
    QPoint CursorPos() const { return m_cursor(); }

protected:
    virtual void OnClickDeactivate() {}
    bool event(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;

    QTimer m_watchTimer;   // 200 ms
    QTimer m_slideTimer;   // 5 ms

private:
    int m_autoHide = 0;
    int m_watching = 0;
    DockState m_dock;
    int m_slideDone = 0;
    int m_slideHide = 0;
    bool m_dragging = false;
    QPoint m_dragStartCursor;
    QPoint m_dragStartPos;
    std::function<QPoint()> m_cursor;
    static bool s_clickActivated;
};
