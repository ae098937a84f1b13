/*
 * Shows a self-drawn balloon for a point inside a hot rectangle of an owner window, and hides it
 * again. Show turns the owner's client coordinates into screen ones, measures the text and lets
 * PlaceTip choose a corner and window rectangle; Render then paints the outline from BalloonPath.
 * While the tip is shown, an application-wide event filter and a repeating two-second timer both
 * compare the pointer with m_hotRect, which is in screen coordinates. Either one calls Hide, which
 * removes the filter and stops the timer. Create should come before Show; without an owner the
 * origin is taken as (0, 0).
 */
#include "TitleTip.h"

#include "BaseHelpers.h"
#include "Clock.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

CTitleTip::CTitleTip()
    : LayeredWindow(nullptr, Qt::ToolTip | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
{
    // With input passing through and no activation on show, the tip never takes focus from the
    // window under it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_font = CreateTimesFont(13.0f);
    // The timer repeats, checking every two seconds until Hide stops it.
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &CTitleTip::OnCheckTimer);
    m_cursor = [] { return QCursor::pos(); };
}

CTitleTip::~CTitleTip()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

bool CTitleTip::Create(QWidget* owner)
{
    m_owner = owner;
    return true;
}

RectLTRB CTitleTip::PlaceTip(int X, int Y, int tw, int th, int pointerLength, int screenWidth, int* position)
{
    // By default the tip sits above and to the right: the window is tw + 20 wide and th +
    // pointerLength + 20 high, with its bottom edge on Y. For example, X 100, Y 50, tw 80, th 20
    // and pointer 20 give a top of -10, so on a 1920-wide screen the tip becomes BelowRight at
    // (90, 50, 190, 110).
    RectLTRB r(X - 10, Y - th - pointerLength - 20, X + tw + 10, Y);
    int pos = AboveRight;
    const bool offTop = r.top < 0;
    const bool offRight = r.right > screenWidth;
    if (offTop && offRight) {
        pos = BelowLeft;
        r = RectLTRB(X - tw - 10, Y, X + 10, Y + th + pointerLength + 20);
    } else if (offTop) {
        pos = BelowRight;
        r = RectLTRB(X - 10, Y, X + tw + 10, Y + th + pointerLength + 20);
    } else if (offRight) {
        pos = AboveLeft;
        r = RectLTRB(X - tw - 10, Y - th - pointerLength - 20, X + 10, Y);
    }
    if (position)
        *position = pos;
    return r;
}

QPainterPath CTitleTip::BalloonPath(int w, int h, int position, int pointerWidth, int pointerLength)
{
    // Built for a tip at the bottom left, then mirrored for the other positions.
    const double L = 2, T = 2, R = w - 2, B = h - 2;
    const double bb = B - pointerLength;   // the box's edge on the pointer's side
    const double tipX = L + 10;
    QPainterPath p;
    p.moveTo(tipX, B);
    p.lineTo(tipX + pointerWidth, bb);
    // Along the bottom edge to the left, then round the box clockwise.
    p.lineTo(L + 10, bb);
    p.cubicTo(L + 5, bb, L, bb - 5, L, bb - 10);
    p.lineTo(L, T + 10);
    p.cubicTo(L, T + 5, L + 5, T, L + 10, T);
    p.lineTo(R - 10, T);
    p.cubicTo(R - 5, T, R, T + 5, R, T + 10);
    p.lineTo(R, bb - 10);
    p.cubicTo(R, bb - 5, R - 5, bb, R - 10, bb);
    p.lineTo(tipX + pointerWidth + 5, bb);
    p.closeSubpath();

    QTransform mirror;
    // Mirroring maps x to w - x for the left positions and y to h - y for the below ones, moving
    // the pointer to the right end or to the top edge. For example, with w 100 the pointer tip
    // moves from x 12 to 88.
    const bool flipX = position == AboveLeft || position == BelowLeft;
    const bool flipY = position == BelowRight || position == BelowLeft;
    mirror.translate(flipX ? w : 0, flipY ? h : 0);
    mirror.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    return mirror.map(p);
}

void CTitleTip::Show(const RectLTRB& hotRect, int x, int y, const QString& text, int pointerWidth,
                     int pointerLength)
{
    // A tip that is already showing stays where it is; a new position needs Hide first.
    if (hotRect.IsRectEmpty() || isVisible() || !hotRect.PtInRect({x, y}))
        return;
    m_pointerWidth = pointerWidth;
    m_pointerLength = pointerLength;
    // Text of two characters or fewer gets a space on each side, widening a very short balloon.
    m_text = text.size() <= 2 ? QStringLiteral(" ") + text + QStringLiteral(" ") : text;
    const QPoint origin = m_owner ? m_owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    m_hotRect = hotRect;
    // The hot rectangle is stored in screen coordinates before the focus check, so the timer and
    // the filter can compare it with global positions.
    m_hotRect.OffsetRect(origin.x(), origin.y());
    if (!QGuiApplication::focusWindow())
        return;
    const QSize screen = ScreenSize();
    const QSize measured = MeasureText(m_text, m_font, RectLTRB(0, 0, screen.width() / 2, screen.height() / 2));
    const int tw = int(measured.width());
    const int th = int(measured.height());
    const RectLTRB r = PlaceTip(x + origin.x(), y + origin.y(), tw, th, pointerLength, screen.width(), &m_position);
    MoveWindow(r);
    show();
    raise();
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    // Render sizes its bitmap from width() and height(), so it comes after MoveWindow.
    Render();
    m_timer.start();
}

void CTitleTip::Hide()
{
    m_timer.stop();
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    hide();
}

void CTitleTip::OnCheckTimer()
{
    const QPoint c = m_cursor();
    if (!m_hotRect.PtInRect({c.x(), c.y()}))
        Hide();
}

bool CTitleTip::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // Only mouse moves delivered to widgets are compared, and the cast to QMouseEvent happens
        // only after this check.
        if (watched->isWidgetType()) {
            const QPointF g = static_cast<QMouseEvent*>(event)->globalPosition();
            if (!m_hotRect.PtInRect({int(g.x()), int(g.y())}))
                Hide();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        Hide();
        break;
    default:
        break;
    }
    return false;
}

void CTitleTip::Render()
{
    const int w = width();
    const int h = height();
    QImage frame = CreateArgbBitmap(w, h);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath path = BalloonPath(w, h, m_position, m_pointerWidth, m_pointerLength);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawPath(path);
    RectLTRB box(2, 2, w - 2, h - 2);
    // The text box leaves out the pointer's strip. With w 120, h 60 and the pointer below the box,
    // (2, 2, 118, 58) becomes (2, 2, 118, 38), then (7, 7, 113, 33) after the 5-pixel inset.
    if (m_position == AboveRight || m_position == AboveLeft)
        box.bottom -= m_pointerLength;
    else
        box.top += m_pointerLength;
    box.DeflateRect(5, 5);
    DrawTextInRectEx(painter, Color(255, 0, 0, 0), m_text, m_font, box, true);
    painter.end();
    Present(frame);
}
