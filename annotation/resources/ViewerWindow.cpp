/*
 * Turns left-button input into button presses, window drags and grip resizes. A press goes to the
 * button bar first, and only when no button takes it does the press start a resize inside m_grip,
 * or a move anywhere else. Each move event then applies the cursor delta since the last event,
 * through ResizeBy or move. A release or a deactivation ends both.
 */
#include "ViewerWindow.h"

#include <QMouseEvent>
#include <QPainter>

CViewerWindow::CViewerWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {}

void CViewerWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    // A press taken by a button never starts a drag.
    if (OnLButtonDown(p.x(), p.y()))
        return;
    m_lastCursor = e->globalPosition().toPoint();
    if (m_grip.PtInRect(PointI(p.x(), p.y())))
        m_resizing = true;
    else
        m_moving = true;
}

void CViewerWindow::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    OnMouseMove(p.x(), p.y());
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint global = e->globalPosition().toPoint();
    const QPoint d = global - m_lastCursor;
    if (m_resizing && IsPressed()) {
        ResizeBy(d);
        // The anchor moves with each step, so d is per event and not a total from the press.
        m_lastCursor = global;
    } else if (m_moving) {
        move(pos() + d);
        m_lastCursor = global;
    }
}

void CViewerWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint p = e->position().toPoint();
    OnLButtonUp(p.x(), p.y());
    m_resizing = false;
    m_moving = false;
}

bool CViewerWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        m_pressed = 0;
        m_resizing = false;
        m_moving = false;
    }
    return QWidget::event(e);
}

void DrawViewerGrip(QPainter& painter, const RectLTRB& grip)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0, 0, 255), 1));
    // Lines are drawn every 4 pixels from the right edge to the bottom edge; a 40-pixel grip gives
    // i = 2, 6, ..., 34, nine lines.
    for (int i = 2; i < grip.Width() - 4; i += 4)
        painter.drawLine(QPoint(grip.right, grip.top + i), QPoint(grip.left + i, grip.bottom));
    painter.restore();
}
