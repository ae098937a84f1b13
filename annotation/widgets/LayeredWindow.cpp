#include "LayeredWindow.h"

#include <QBitmap>
#include <QPainter>
#include <QRegion>

LayeredWindow::LayeredWindow(QWidget* parent, Qt::WindowFlags kind)
    : QWidget(parent, kind | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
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
        const QImage& frame = m_frame;
        // Index 1 is black, the bitmap's "inside".
        QImage bits(frame.size(), QImage::Format_Mono);
        bits.setColorCount(2);
        bits.setColor(0, qRgb(255, 255, 255));
        bits.setColor(1, qRgb(0, 0, 0));
        bits.fill(0);
        bool any = false;
        for (int y = 0; y < frame.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                if (qAlpha(line[x]) != 0) {
                    bits.setPixel(x, y, 1);
                    any = true;
                }
            }
        }
        if (any)
            setMask(QBitmap::fromImage(bits));
        else
            setMask(QRegion(-1, -1, 1, 1));   // nothing drawn: nothing shown, nothing taken
    }
    update();
}

void LayeredWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    if (!m_frame.isNull())
        painter.drawImage(0, 0, m_frame);
}
