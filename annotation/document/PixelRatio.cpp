#include "PixelRatio.h"

#include <climits>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pixels {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

void FreePicture(void* memory)
{
    std::free(memory);
}

} // namespace

QImage NewPicture(QSize device, QImage::Format format)
{
    if (device.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    // Rows of whole 32-bit words, as QImage lays them out itself.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 rowBytes = ((qint64(device.width()) * depth + 31) / 32) * 4;
    const qint64 bytes = rowBytes * device.height();
    if (depth < 8 || bytes < qint64(kLargePage) || rowBytes > qint64(INT_MAX) || bytes > (qint64(1) << 31))
        return QImage(device, format);
    const size_t rounded = (size_t(bytes) + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (!memory)
        return QImage(device, format);
#if defined(MADV_HUGEPAGE)
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    QImage picture(static_cast<uchar*>(memory), device.width(), device.height(), qsizetype(rowBytes), format,
                   FreePicture, memory);
    if (picture.isNull())
        std::free(memory);
    return picture;
}

} // namespace pixels
