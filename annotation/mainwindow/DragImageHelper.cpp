/*
 * Drags a picture over a frozen copy of the owner window: BeginDrag stores the item and grabs the
 * window, each DragTo composes a frame and hands it to the present callback, and Drop or EndDrag
 * clears the state, Drop first passing copies of the item to the sink.
 */
#include "DragImageHelper.h"

#include "BaseHelpers.h"
#include "CaptureUtils.h"
#include "DrawingHelpers.h"

#include <QPainter>
#include <QWidget>

CDragImageHelper::CDragImageHelper(QWidget* owner, IDragEvent* sink, std::function<void(const QImage&)> present)
    : m_owner(owner), m_sink(sink), m_present(std::move(present))
{
}

CDragImageHelper::~CDragImageHelper() = default;

void CDragImageHelper::Release()
{
    m_image = QImage();
    m_hasImage = false;
    m_background = QImage();
}

QImage CDragImageHelper::BeginDrag(int kind, const QImage* image, const QVariant& data)
{
    m_dragging = true;
    m_kind = kind;
    m_data = data;
    Release();
    if (image) {
        m_image = image->copy();
        m_hasImage = true;
    }
    m_background = CaptureWindowBitmap(m_owner);
    return m_background;
}

QImage CDragImageHelper::Compose(int x, int y) const
{
    int W = m_background.width();
    int H = m_background.height();
    // The owner's current size wins over the grabbed one, so a window resized during the drag
    // still gets a full-sized frame.
    if (m_owner) {
        W = m_owner->width();
        H = m_owner->height();
    }
    QImage frame(W, H, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        return frame;
    frame.fill(Qt::transparent);
    QPainter g(&frame);
    // Source mode copies the background's alpha as it is instead of blending it over the
    // transparent fill.
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.drawImage(0, 0, m_background);
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int half = m_imageSize / 2;
    // With the default edge 100 and the pointer at (50, 60) the square runs from (0, 10) to (100,
    // 110).
    const RectLTRB square(x - half, y - half, x + half, y + half);
    // Alpha 1 keeps the square from being see-through on a translucent window.
    g.fillRect(square.toQRect(), QColor(0, 0, 0, 1));
    DrawImageFit(g, &m_image, square);
    return frame;
}

bool CDragImageHelper::DragTo(int x, int y)
{
    if (!m_dragging || !m_hasImage)
        return false;
    m_frame = Compose(x, y);
    if (m_present)
        m_present(m_frame);
    return true;
}

bool CDragImageHelper::Drop(int x, int y)
{
    if (!m_dragging || !m_hasImage)
        return false;
    // The flag drops first, so a sink that starts a new drag keeps it.
    const QImage image = m_image;
    const QVariant data = m_data;
    const int kind = m_kind;
    m_dragging = false;
    Release();
    m_frame = QImage();
    if (m_sink)
        m_sink->OnDrop(kind, &image, data, x, y);
    return true;
}

void CDragImageHelper::EndDrag()
{
    m_dragging = false;
    Release();
    m_frame = QImage();
}
