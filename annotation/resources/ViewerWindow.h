#pragma once
// What both viewer windows share: a frameless tool window with buttons drawn by the button
// bar, dragged by its body and resized by the grip at its lower right corner.

#include "VirToolBar.h"

#include <QPoint>
#include <QWidget>

class QPainter;

class CViewerWindow : public QWidget, public CVirToolBar {
public:
    explicit CViewerWindow(QWidget* parent);

    RectLTRB GripRect() const { return m_grip; }
    bool IsResizing() const { return m_resizing; }

    void Redraw() override { update(); }
    void OnButtonDown(int id) override { CVirToolBar::OnButtonDown(id); }

protected:
    // A grip drag by d from the window's present size.
    virtual void ResizeBy(QPoint d) = 0;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // A window left mid-drag never hears the release: the drag ends with it.
    bool event(QEvent* e) override;

    RectLTRB m_grip;

private:
    bool m_resizing = false;
    bool m_moving = false;
    QPoint m_lastCursor;
};

// The grip's blue diagonal lines.
void DrawViewerGrip(QPainter& painter, const RectLTRB& grip);
