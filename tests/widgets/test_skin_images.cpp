// Pictures decoded ahead on a worker are the pictures a plain load gives, and a load that asks
// for one before the worker has it waits for it rather than missing it.

#include "BaseHelpers.h"
#include "SkinImage.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

namespace {

QString WritePicture(const QTemporaryDir& dir, const char* name, QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    QPainter(&picture).fillRect(QRect(QPoint(0, 0), size / 2), Qt::darkGreen);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

QImage Plain(const QString& path)
{
    const std::unique_ptr<QImage> image = LoadImageFromFile(path);
    return image ? image->convertToFormat(QImage::Format_ARGB32) : QImage();
}

} // namespace

TEST(SkinImages, PicturesDecodedAheadAreThoseAPlainLoadGives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = WritePicture(dir, "first.png", QSize(40, 20), QColor(200, 30, 60, 128));
    const QString second = WritePicture(dir, "second.png", QSize(7, 3), Qt::blue);
    const QString other = WritePicture(dir, "other.png", QSize(9, 9), Qt::yellow);
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QString missing = dir.filePath(QStringLiteral("missing.png"));

    // The worker names its pictures only once let go: a load asked for meanwhile waits.
    std::promise<void> letGo;
    std::shared_future<void> named = letGo.get_future().share();
    PreloadSkinImages([named, first, second, broken, missing] {
        named.wait();
        return QStringList{first, second, broken, missing, QString()};
    });
    std::future<QImage> early = std::async(std::launch::async, [&] { return LoadSkinImage(first); });
    letGo.set_value();
    EXPECT_EQ(early.get().convertToFormat(QImage::Format_ARGB32), Plain(first));

    EXPECT_EQ(LoadSkinImage(second).convertToFormat(QImage::Format_ARGB32), Plain(second));
    // Taken twice, as windows that share a skin do.
    EXPECT_EQ(LoadSkinImage(first).convertToFormat(QImage::Format_ARGB32), Plain(first));
    EXPECT_TRUE(LoadSkinImage(broken).isNull());
    EXPECT_TRUE(LoadSkinImage(missing).isNull());
    EXPECT_TRUE(LoadSkinImage(QString()).isNull());
    // A picture the worker was not given loads as before.
    EXPECT_EQ(LoadSkinImage(other).convertToFormat(QImage::Format_ARGB32), Plain(other));
}
