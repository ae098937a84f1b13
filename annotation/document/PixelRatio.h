// Window coordinates are logical pixels; pictures shown on the window hold device pixels
// (logical size times the window's pixel ratio) so nothing is drawn blurred.
#pragma once

#include <QImage>
#include <QRect>

#include <cmath>

namespace pixels {

// Device pixels covering a logical size, rounded up.
inline QSize DeviceSize(QSize logical, qreal ratio)
{
    return QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
}

// An uncleared picture of that many device pixels. A screen-sized one lies in memory the
// system may map in large pages: its first drawing then costs a few page faults instead
// of thousands, which is most of the time before the first frame.
QImage NewPicture(QSize device, QImage::Format format);

// Has a worker make count pictures of that many device pixels ahead and map every page of
// them, which NewPicture of that size then hands out (whatever their format of 32 bits)
// until none is left: the start-up's screen-sized buffers cost the program nothing of its
// own time to map. Only pictures NewPicture would put in large pages are made; a second
// call while some are left does nothing.
void PreparePictures(QSize device, int count);
// Frees the pictures made ahead that nobody took (once the start-up is over).
void ReleasePreparedPictures();

// A cleared picture of the given logical size at the given ratio.
inline QImage CreatePicture(QSize logical, qreal ratio, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    if (logical.isEmpty() || !(ratio > 0.0))
        return QImage();
    QImage picture = NewPicture(DeviceSize(logical, ratio), format);
    if (picture.isNull())
        return picture;
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    return picture;
}

// The logical size a picture from CreatePicture was made for.
inline QSize LogicalSize(const QImage& picture)
{
    const qreal ratio = picture.devicePixelRatio();
    if (ratio == 1.0)
        return picture.size();
    return QSize(int(std::floor(picture.width() / ratio + 1e-6)), int(std::floor(picture.height() / ratio + 1e-6)));
}

inline QRect LogicalRect(const QImage& picture)
{
    return QRect(QPoint(0, 0), LogicalSize(picture));
}

// The device pixels covering a logical rectangle, rounded outwards.
inline QRect DeviceRect(const QRect& logical, qreal ratio)
{
    if (ratio == 1.0 || logical.isEmpty())
        return logical;
    const int l = int(std::floor(logical.left() * ratio)), t = int(std::floor(logical.top() * ratio));
    const int r = int(std::ceil((logical.left() + logical.width()) * ratio));
    const int b = int(std::ceil((logical.top() + logical.height()) * ratio));
    return QRect(l, t, r - l, b - t);
}

// The part of a picture under a logical rectangle, keeping the picture's ratio.
inline QImage CopyLogical(const QImage& picture, const QRect& logical)
{
    QImage part = picture.copy(DeviceRect(logical, picture.devicePixelRatio()));
    part.setDevicePixelRatio(picture.devicePixelRatio());
    return part;
}

} // namespace pixels
