// Screen-sized pictures made ahead by a worker and handed out by NewPicture.

#include "PixelRatio.h"

#include <QColor>
#include <gtest/gtest.h>

#include <set>

namespace {

bool Usable(QImage& picture, QSize size, QImage::Format format)
{
    if (picture.isNull() || picture.size() != size || picture.format() != format)
        return false;
    if (picture.bytesPerLine() != size.width() * 4)
        return false;
    picture.fill(QColor(10, 20, 30));
    picture.setPixelColor(size.width() - 1, size.height() - 1, QColor(200, 100, 50));
    return picture.pixelColor(0, 0) == QColor(10, 20, 30) &&
           picture.pixelColor(size.width() - 1, size.height() - 1) == QColor(200, 100, 50);
}

TEST(PreparedPictures, HandedOutBySizeUntilNoneIsLeft)
{
    // Only sizes that go to large pages are made ahead: a small one is ignored.
    pixels::PreparePictures(QSize(64, 64), 2);
    const QSize size(1000, 700);
    pixels::PreparePictures(size, 2);
    // A second request while some are left changes nothing.
    pixels::PreparePictures(QSize(1200, 800), 5);

    // Another size, or a format of another depth, takes none of them.
    QImage other = pixels::NewPicture(QSize(1200, 800), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(Usable(other, QSize(1200, 800), QImage::Format_ARGB32_Premultiplied));
    QImage grey = pixels::NewPicture(size, QImage::Format_Grayscale8);
    EXPECT_FALSE(grey.isNull());

    std::set<const uchar*> seen;
    QImage first = pixels::NewPicture(size, QImage::Format_ARGB32_Premultiplied);
    QImage second = pixels::NewPicture(size, QImage::Format_RGB32);
    QImage third = pixels::NewPicture(size, QImage::Format_ARGB32_Premultiplied);
    for (QImage* picture : {&first, &second, &third}) {
        EXPECT_TRUE(Usable(*picture, size, picture == &second ? QImage::Format_RGB32
                                                               : QImage::Format_ARGB32_Premultiplied));
        seen.insert(picture->constBits());
    }
    // Three pictures, each its own memory, whether made ahead or not.
    EXPECT_EQ(seen.size(), 3u);
    // Freed and made again, from the worker's pictures or not, they still work.
    first = QImage();
    second = QImage();
    QImage again = pixels::NewPicture(size, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(Usable(again, size, QImage::Format_ARGB32_Premultiplied));
    // Once all were taken a new request is made ahead again.
    pixels::PreparePictures(QSize(900, 900), 1);
    QImage later = pixels::NewPicture(QSize(900, 900), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(Usable(later, QSize(900, 900), QImage::Format_ARGB32_Premultiplied));
}

TEST(PreparedPictures, ThoseNobodyTookAreReleased)
{
    const QSize size(1100, 640);
    pixels::PreparePictures(size, 3);
    QImage taken = pixels::NewPicture(size, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(Usable(taken, size, QImage::Format_ARGB32_Premultiplied));
    pixels::ReleasePreparedPictures();
    pixels::ReleasePreparedPictures();
    // The one taken lives on; new pictures of that size are made as usual.
    EXPECT_TRUE(Usable(taken, size, QImage::Format_ARGB32_Premultiplied));
    QImage fresh = pixels::NewPicture(size, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(Usable(fresh, size, QImage::Format_ARGB32_Premultiplied));
    EXPECT_NE(fresh.constBits(), taken.constBits());
    // A request after a release is made ahead again.
    pixels::PreparePictures(size, 1);
    QImage again = pixels::NewPicture(size, QImage::Format_RGB32);
    EXPECT_TRUE(Usable(again, size, QImage::Format_RGB32));
}

} // namespace
