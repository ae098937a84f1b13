/*
 * Shows a kept picture in a frameless window whose input and visibility are masked to the
 * picture's drawn pixels. Present converts the picture to premultiplied ARGB, rebuilds the mask
 * from it and schedules a repaint. paintEvent clears the window to transparent and draws the kept
 * frame, passed through OpaqueColours when the window does not blend.
 */
#include "LayeredWindow.h"

#include "WindowStyles.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>

LayeredWindow::LayeredWindow(QWidget* parent, Qt::WindowFlags kind)
    : QWidget(parent, kind | Qt::FramelessWindowHint), m_blends(MakeSeeThrough(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

RectLTRB LayeredWindow::GetWindowRect() const
{
    const QRect g = geometry();
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void LayeredWindow::MoveWindow(const RectLTRB& rect)
{
    // Negative widths or heights are clamped to 0, so an inverted rectangle gives an empty window
    // rather than a bad geometry.
    setGeometry(rect.left, rect.top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    update();
}

QImage LayeredWindow::NewFrame() const
{
    return CreateArgbBitmap(width(), height());
}

void LayeredWindow::Present(const QImage& picture)
{
    m_frame = picture.format() == QImage::Format_ARGB32_Premultiplied
                  ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Clicks pass through where nothing is drawn, as over a layered window.
    if (!m_frame.isNull()) {
        const QBitmap shown = ShownPixels(m_frame, m_blends);
        if (!shown.isNull())
            setMask(shown);
        else
            setMask(QRegion(-1, -1, 1, 1));   // nothing drawn: nothing shown, nothing taken
    }
    update();
}

void LayeredWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode writes pixels unblended, so the transparent fill really erases the previous
    // frame instead of drawing over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (!m_frame.isNull())
        painter.drawImage(0, 0, m_blends ? m_frame : OpaqueColours(m_frame));
}
