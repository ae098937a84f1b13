// Window style switches report a change only when the style really changes, before and
// after the window is shown.

#include "WindowStyles.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

TEST(WindowStyles, ClickThroughSwitchesOnceBeforeAndAfterShowing)
{
    QWidget w;
    EXPECT_FALSE(SetTransparentStyle(&w, false));
    EXPECT_TRUE(SetTransparentStyle(&w, true));
    EXPECT_FALSE(SetTransparentStyle(&w, true));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowTransparentForInput));

    w.show();
    ASSERT_NE(w.windowHandle(), nullptr);
    EXPECT_TRUE(w.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(SetTransparentStyle(&w, false));
    EXPECT_FALSE(w.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    // A shown window stays shown.
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(SetTransparentStyle(nullptr, true));
}

TEST(WindowStyles, LayeredStyleFollowsTheRequest)
{
    QWidget w;
    EXPECT_FALSE(SetLayeredStyle(&w, false));
    EXPECT_TRUE(SetLayeredStyle(&w, true));
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(SetLayeredStyle(&w, true));
    EXPECT_TRUE(SetLayeredStyle(&w, false));
    EXPECT_FALSE(SetLayeredStyle(nullptr, true));
}

// A window the desktop blends shows and takes every drawn pixel; an opaque one only those
// more than half drawn, each in its own colour, so no edge darkens against black.
TEST(WindowStyles, AnOpaqueWindowShowsTheMostlyDrawnPixelsInTheirOwnColours)
{
    const int alphas[] = {0, 1, 127, 128, 254, 255};
    QImage picture(6, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 6; ++x)
        picture.setPixel(x, 0, qRgba(200, 100, 50, alphas[x]));
    for (const bool blends : {true, false}) {
        const QImage shown = ShownPixels(picture, blends).toImage().convertToFormat(QImage::Format_Mono);
        ASSERT_EQ(shown.size(), picture.size());
        for (int x = 0; x < 6; ++x) {
            const bool expected = blends ? alphas[x] > 0 : alphas[x] >= 128;
            // The bitmap's "inside" is its colour 1.
            EXPECT_EQ(QColor(shown.pixel(x, 0)) == Qt::black, expected) << "alpha " << alphas[x] << " blends " << blends;
        }
    }
    QImage empty(4, 4, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    EXPECT_TRUE(ShownPixels(empty, true).isNull());

    const QImage colours = OpaqueColours(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(colours.format(), QImage::Format_RGB32);
    // Within the rounding of premultiplied pixels.
    for (const int x : {3, 4, 5}) {
        const QRgb c = colours.pixel(x, 0);
        EXPECT_NEAR(qRed(c), 200, 2) << "alpha " << alphas[x];
        EXPECT_NEAR(qGreen(c), 100, 2) << "alpha " << alphas[x];
        EXPECT_NEAR(qBlue(c), 50, 2) << "alpha " << alphas[x];
    }
}

TEST(WindowStyles, OffAnXServerEveryWindowBlends)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "on X it depends on the compositing manager";
    QWidget w;
    EXPECT_TRUE(MakeSeeThrough(&w));
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
}
