// The main window at a device pixel ratio of 2: window coordinates, the screen size and
// the page's places stay logical, the pictures hold device pixels.

#include "MainWindowFixture.h"
#include "PageNode.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cstdlib>

namespace {

// Every test of this program runs at twice the pixels; set before the application starts.
const bool kScaled = [] {
    setenv("QT_SCALE_FACTOR", "2", 1);
    return true;
}();

bool IsRed(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// Bounds of the pixels in area that differ from the area's top-left pixel.
QRect InkBounds(const QImage& image, const QRect& area)
{
    const QRgb paper = image.pixel(area.topLeft());
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != paper)
                ink = ink.united(QRect(x, y, 1, 1));
    return ink;
}

class HiDpiTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kScaled);
        MainWindowTest::SetUp();
    }
};

TEST_F(HiDpiTest, BuffersHoldDevicePixelsOfTheLogicalWindow)
{
    CTessaroDlg& w = Start();
    ASSERT_EQ(w.devicePixelRatioF(), 2.0);
    EXPECT_EQ(w.size(), QSize(800, 600));
    EXPECT_EQ(w.FrontImage().size(), QSize(1600, 1200));
    EXPECT_EQ(w.FrontImage().devicePixelRatio(), 2.0);
    EXPECT_EQ(w.GetBackBuffer().size(), QSize(1600, 1200));
    EXPECT_EQ(w.GetBackBuffer().devicePixelRatio(), 2.0);
}

TEST_F(HiDpiTest, AStrokeAtLogicalPointsLandsAtDoubledDevicePixels)
{
    CTessaroDlg& w = Start();
    Stroke({{100, 100}, {150, 100}, {200, 100}, {250, 100}, {300, 100}});
    ASSERT_EQ(ObjectCount(), 1u);
    const QImage& front = w.FrontImage();
    for (int x : {220, 300, 400, 500, 580})
        EXPECT_TRUE(IsRed(front, x, 200)) << x;
    // Nothing at the logical places read as device ones, nothing beyond the stroke's end.
    EXPECT_FALSE(IsRed(front, 150, 100));
    EXPECT_FALSE(IsRed(front, 640, 200));
    // Sharp: the stroke is several device pixels thick, with solid red at its middle.
    int thick = 0;
    for (int y = 180; y < 220; ++y)
        thick += IsRed(front, 400, y) ? 1 : 0;
    EXPECT_GE(thick, 2);
}

TEST_F(HiDpiTest, SegmentsWhileDrawingAreAtDeviceResolution)
{
    CTessaroDlg& w = Start();
    w.OnLButtonDown(100, 100);
    tick += 10;
    w.OnMouseMove(150, 100);
    tick += 10;
    w.OnMouseMove(200, 100);
    EXPECT_TRUE(IsRed(w.FrontImage(), 300, 200));
    EXPECT_FALSE(IsRed(w.FrontImage(), 150, 100));
    w.OnLButtonUp(200, 100);
}

TEST_F(HiDpiTest, PageNumberSitsWhereItDoesAtRatioOneScaled)
{
    CTessaroDlg& w = Start();
    const QRect where = FileNode::PageNumberRect(800);
    // The same page composed at a ratio of 1.
    QImage plain(800, 600, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    w.ComposePage(plain);
    {
        QPainter p(&plain);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.fillRect(plain.rect(), Qt::white);
    }
    const QRect logical = InkBounds(plain, where.adjusted(-20, 0, 0, 0));
    ASSERT_FALSE(logical.isEmpty());
    const QRect device = InkBounds(w.FrontImage(), QRect(where.topLeft() * 2, where.size() * 2).adjusted(-40, 0, 0, 0));
    ASSERT_FALSE(device.isEmpty());
    EXPECT_NEAR(device.left(), 2 * logical.left(), 4);
    EXPECT_NEAR(device.right(), 2 * logical.right() + 1, 4);
    EXPECT_NEAR(device.top(), 2 * logical.top(), 4);
    EXPECT_NEAR(device.bottom(), 2 * logical.bottom() + 1, 4);
}

TEST_F(HiDpiTest, TheWindowFillsTheScreenInLogicalPixels)
{
    SetScreenSizeForTests(QSize());
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSize logical = screen->geometry().size();
    EXPECT_EQ(ScreenSize(), logical);
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.geometry(), screen->geometry());
    EXPECT_EQ(w.FrontImage().size(), logical * 2);
    // Zooming keeps the middle of the screen the user sees in place.
    PageNode* page = w.GetCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetZoomCenter(), QPointF(logical.width() / 2.0, logical.height() / 2.0));
}

TEST_F(HiDpiTest, TheSmallestStrokeStepIsAFractionOfTheLogicalWidth)
{
    SetScreenSizeForTests(QSize());
    const int width = ScreenSize().width();
    CTessaroDlg& w = Start();
    // Steps just over width / 300 logical pixels are kept; half of that is dropped.
    const int step = width / 300 + 1;
    w.OnLButtonDown(50, 50);
    for (int i = 1; i <= 4; ++i) {
        tick += 10;
        w.OnMouseMove(50 + i * step, 50);
    }
    w.OnLButtonUp(50 + 4 * step, 50);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_GE(w.GetCurrentPage()->Objects()[0]->GetPointCount(), 5);
}

} // namespace
