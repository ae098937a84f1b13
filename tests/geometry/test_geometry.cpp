/*
 * Unit tests for the free geometry helpers and for BitmapEx, each fixing exact outputs with worked
 * cases. The angle helpers are checked in integer (PointI) and float (QPointF) forms against the
 * same table, so both forms must agree. The line helpers return a slope k and an intercept b, and
 * a vertical slope comes back as 10000. BitmapEx wraps a caller's QImage; its tests check colour
 * byte order, clamping of coordinates and that the wrapped image keeps its format.
 */
#include "Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Geometry, AnglesAreClockwiseDegrees)
{
    // Angles are measured from the positive x axis with y growing downward, so (0,1) is 90 degrees
    // and (1,-1) is 315; no expected value is negative.
    struct Case { PointI q; float deg; } cases[] = {
        {{1, 0}, 0.0f}, {{0, 1}, 90.0f}, {{-1, 0}, 180.0f}, {{0, -1}, 270.0f}, {{1, 1}, 45.0f}, {{1, -1}, 315.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q.x << "," << c.q.y);
        EXPECT_NEAR(AngleDeg(PointI(0, 0), c.q), c.deg, 0.01);
        // The float form gets its first point at (2,3), so only the offset between the two points
        // may matter.
        EXPECT_NEAR(AngleDegF(QPointF(2, 3), QPointF(2 + c.q.x, 3 + c.q.y)), c.deg, 0.01);
    }
}

TEST(Geometry, AngleAtVertexStaysSmallAcrossTheRightwardAxis)
{
    // AngleAtVertex gives a signed angle from arm a to arm c at v. For a=(10,-1) and c=(10,1) the
    // raw difference is 5.71 - 354.29 = -348.58, and adding 360 gives 11.42; the reverse gives
    // -11.42. With c=(-10,1) the difference 174.29 - 354.29 = -180 is kept as it is.
    struct Case { PointI a, c; float deg; } cases[] = {
        {{10, -1}, {10, 1}, 11.42f},    // from above to below across the axis
        {{10, 1}, {10, -1}, -11.42f},   // and back
        {{1, 0}, {0, 1}, 90.0f},
        {{0, 1}, {1, 0}, -90.0f},
        {{10, -1}, {-10, 1}, -180.0f},   // c not right of v: no correction
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.c.x << "," << c.c.y);
        EXPECT_NEAR(AngleAtVertex(c.a, PointI(0, 0), c.c), c.deg, 0.02);
        EXPECT_NEAR(AngleAtVertexF(c.a.toQPointF(), QPointF(0, 0), c.c.toQPointF()), c.deg, 0.02);
    }
}

TEST(Geometry, SlopesDistancesAndLines)
{
    // Two points with equal x give slope exactly 10000 in both forms, so the check is exact rather
    // than within a tolerance.
    EXPECT_EQ(SlopeF(QPointF(3, 1), QPointF(3, 9)), 10000.0f);
    EXPECT_EQ(SlopeInt(PointI(3, 1), PointI(3, 9)), 10000.0f);
    // Slopes are dy/dx: (0,0) to (2,4) is 2, and (0,0) to (-2,1) is -0.5.
    EXPECT_FLOAT_EQ(SlopeInt(PointI(0, 0), PointI(2, 4)), 2.0f);
    EXPECT_FLOAT_EQ(SlopeF(QPointF(0, 0), QPointF(-2, 1)), -0.5f);

    EXPECT_FLOAT_EQ(Distance(PointI(0, 0), PointI(3, 4)), 5.0f);
    // Distance2 must also give the plain Euclidean length, 5 for a 3-4 offset.
    EXPECT_FLOAT_EQ(Distance2(PointI(0, 0), PointI(-3, -4)), 5.0f);
    EXPECT_FLOAT_EQ(DistanceF(QPointF(1, 1), QPointF(4, 5)), 5.0f);

    // Signed distance to y = kx + b: (0,1) against y=0 gives -1 and (0,-2) gives 2, so points with
    // larger y come out negative. DistanceToLine is the unsigned size, and (0,0) against y=x+2
    // gives 2/sqrt(2).
    EXPECT_FLOAT_EQ(SignedDistanceToLine(PointI(0, 1), 0, 0), -1.0f);
    EXPECT_FLOAT_EQ(SignedDistanceToLineF(QPointF(0, -2), 0, 0), 2.0f);
    EXPECT_FLOAT_EQ(DistanceToLine(PointI(0, 1), 0, 0), 1.0f);
    EXPECT_NEAR(DistanceToLine(PointI(0, 0), 1, 2), std::sqrt(2.0), 1e-5);

    float k, b;
    // The midpoint is (5,0) and the bisector is vertical, so k=10000 and b = 0 - 10000*5 = -50000.
    PerpendicularBisector(PointI(0, 0), PointI(10, 0), k, b);   // horizontal segment: vertical bisector
    EXPECT_EQ(k, 10000.0f);
    EXPECT_EQ(b, -50000.0f);
    // A vertical segment has slope 10000, so its perpendicular is -1/10000 through the midpoint
    // (0,5), giving b=5.
    PerpendicularBisector(PointI(0, 0), PointI(0, 10), k, b);
    EXPECT_FLOAT_EQ(k, -0.0001f);
    EXPECT_FLOAT_EQ(b, 5.0f);
    // Slope 1 gives a perpendicular of -1 through (5,5), so b = 5 + 5 = 10.
    PerpendicularBisector(PointI(0, 0), PointI(10, 10), k, b);
    EXPECT_FLOAT_EQ(k, -1.0f);
    EXPECT_FLOAT_EQ(b, 10.0f);

    EXPECT_EQ(MinInt(3, -2), -2);
    EXPECT_EQ(MaxInt(3, -2), 3);
    EXPECT_EQ(MinFloat(1.5f, 2.5f), 1.5f);
    EXPECT_EQ(MaxDouble(1.5, 2.5), 2.5);
}

TEST(Geometry, SegmentCrossings)
{
    // Each case packs two segments into s as x1,y1,x2,y2 then x3,y3,x4,y4, with the expected
    // crossing point when crosses is true.
    struct Case {
        const char* name;
        float s[8];
        bool crosses;
        int x, y;
    } cases[] = {
        {"diagonals", {0, 0, 10, 10, 0, 10, 10, 0}, true, 5, 5},
        {"parallel", {0, 0, 10, 10, 0, 1, 10, 11}, false, 0, 0},
        {"second vertical", {0, 0, 10, 0, 5, -5, 5, 5}, true, 5, 0},
        {"first vertical", {5, -5, 5, 5, 0, 0, 10, 0}, true, 5, 0},
        {"both vertical", {5, -5, 5, 5, 5, -5, 5, 5}, false, 0, 0},
        {"second vertical out of reach", {0, 0, 10, 0, 15, -5, 15, 5}, false, 0, 0},
        {"apart", {0, 0, 10, 10, 20, 0, 30, -10}, false, 0, 0},
        {"touching at an end point", {0, 0, 10, 0, 10, 0, 20, 5}, true, 10, 0},
        {"crossing point truncated", {0, 0, 10, 5, 0, 5, 10, 0}, true, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs are preset to -99 and compared only on a hit. Touching at an end point
        // counts as a crossing, and two overlapping vertical segments do not. The last case
        // crosses at (5,2.5) and must report (5,2), so the point is cut to whole numbers.
        int x = -99, y = -99;
        const bool r = SegmentsIntersect(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6], c.s[7], x, y);
        EXPECT_EQ(r, c.crosses);
        if (c.crosses) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

TEST(Geometry, RectangleCorners)
{
    // RectCornersOutside only tests corners, with edges inclusive. Two bars crossing in a plus
    // shape overlap yet report true. Rectangles that touch at an edge or a corner report false,
    // and a one-pixel gap reports true. Each case is checked in both argument orders.
    struct Case { const char* name; RectLTRB r, s; bool outside; } cases[] = {
        {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, true},
        {"overlapping corner", {0, 0, 10, 10}, {5, 5, 15, 15}, false},
        {"crossing without corners inside", {0, 4, 10, 6}, {4, 0, 6, 10}, true},
        {"one inside the other", {0, 0, 100, 100}, {10, 10, 20, 20}, false},
        {"sharing an edge: the right corners lie in the neighbour", {0, 0, 10, 10}, {10, 0, 20, 10}, false},
        {"diagonal neighbours", {0, 0, 10, 10}, {10, 10, 20, 20}, false},
        {"beside, one pixel apart", {0, 0, 10, 10}, {11, 0, 20, 10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RectCornersOutside(c.r, c.s), c.outside);
        EXPECT_EQ(RectCornersOutside(c.s, c.r), c.outside);
    }
    // RectToGdiRect takes width = right - left and height = bottom - top without normalising, so
    // (5,5,0,0) gives -5 for both; GdiRectToRect reverses it.
    EXPECT_EQ(RectToGdiRect(RectLTRB(1, 2, 11, 22)), RectXYWH(1, 2, 10, 20));
    EXPECT_EQ(GdiRectToRect(RectXYWH(1, 2, 10, 20)), RectLTRB(1, 2, 11, 22));
    EXPECT_EQ(RectToGdiRect(RectLTRB(5, 5, 0, 0)), RectXYWH(5, 5, -5, -5));
}

TEST(Geometry, SortIntArray)
{
    // SortIntArray sorts in place, ascending, and returns the element count, which is 0 for an
    // empty vector.
    std::vector<int> v{3, 1, 2};
    EXPECT_EQ(SortIntArray(v), 3);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    std::vector<int> empty;
    EXPECT_EQ(SortIntArray(empty), 0);
}

TEST(Geometry, Circumcircle)
{
    // Circumcenter fills c with the circle's bounding box. For this right triangle the centre is
    // (5,5) and the radius is sqrt(50) = 7.07, so the box starts at 5 - 7.07 = -2.07 and is 14.14
    // wide.
    QRectF c;
    Circumcenter(PointI(0, 0), PointI(10, 0), PointI(0, 10), c);
    EXPECT_NEAR(c.x(), -2.07, 0.01);
    EXPECT_NEAR(c.y(), -2.07, 0.01);
    EXPECT_NEAR(c.width(), 14.14, 0.01);
    EXPECT_NEAR(c.height(), 14.14, 0.01);

    Circumcenter(PointI(0, 0), PointI(5, 5), PointI(10, 10), c);   // on one line: nothing to draw
    EXPECT_TRUE(c.isNull());
}

namespace {

// Inscribed circle by the textbook formula, to compare with.
void trueIncircle(QPointF a, QPointF b, QPointF c, QPointF& centre, double& r)
{
    const double la = std::hypot(b.x() - c.x(), b.y() - c.y());
    const double lb = std::hypot(a.x() - c.x(), a.y() - c.y());
    const double lc = std::hypot(a.x() - b.x(), a.y() - b.y());
    const double p = la + lb + lc;
    // Each vertex is weighted by the length of its opposite side: la is opposite a, lb opposite b,
    // lc opposite c.
    centre = (a * la + b * lb + c * lc) / p;
    const double s = p / 2;
    // The radius is the area, from Heron's formula, divided by the semiperimeter s.
    r = std::sqrt(s * (s - la) * (s - lb) * (s - lc)) / s;
}

} // namespace

TEST(Geometry, IncircleMatchesTheTextbookCircle)
{
    struct Case { const char* name; PointI a, b, c; } cases[] = {
        {"nearly equilateral", {0, 0}, {100, 0}, {50, 87}},
        {"other orientation", {0, 0}, {50, 87}, {100, 0}},
        {"vertical side a-b at the bisected vertex", {0, 0}, {0, 100}, {100, 100}},
        {"vertical side b-c", {0, 0}, {100, 0}, {100, 100}},
        {"scalene", {10, 20}, {200, 40}, {60, 150}},
        {"tall, the bisector at b vertical", {-10, 1000}, {0, 0}, {10, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QRectF box;
        Incenter(c.a, c.b, c.c, box);
        QPointF centre;
        double r;
        trueIncircle(c.a.toQPointF(), c.b.toQPointF(), c.c.toQPointF(), centre, r);
        // Normalizing first means a box with negative width or height still yields the right
        // centre and half-width.
        const QRectF n = box.normalized();
        // A vertical bisector stands in as slope 10000, which costs up to y / 10000 pixels.
        const double tolerance = 0.15;
        // In the tall case y reaches 1000, so the error is up to 1000 / 10000 = 0.1 pixel, inside
        // the 0.15 tolerance.
        EXPECT_NEAR(n.center().x(), centre.x(), tolerance);
        EXPECT_NEAR(n.center().y(), centre.y(), tolerance);
        EXPECT_NEAR(n.width() / 2, r, tolerance);
    }
    // The box starts non-null, so the checks see what Incenter writes for collinear points: finite
    // numbers and a near-zero width.
    QRectF box(1, 1, 1, 1);
    Incenter(PointI(0, 0), PointI(5, 5), PointI(10, 10), box);
    EXPECT_TRUE(std::isfinite(box.x()) && std::isfinite(box.width()));   // degenerate: no visible circle
    EXPECT_LT(std::fabs(box.width()), 0.01);
}

TEST(Geometry, AngleBisectorOfARightAngleWithAVerticalArm)
{
    float k, b;
    // The vertex is b=(0,100), with arm a up to (0,0) and arm c right to (100,100). The bisector
    // therefore heads along (1,-1), which gives slope -1 through (0,100) and b=100.
    AngleBisector(PointI(0, 0), PointI(0, 100), PointI(100, 100), k, b);   // arms up and right
    EXPECT_NEAR(k, -1.0f, 1e-4);   // the bisector runs up-right at 45 degrees, not vertically
    EXPECT_NEAR(b, 100.0f, 1e-2);
    // A bisector parallel to the y axis comes back as slope 10000.
    AngleBisector(PointI(-10, 10), PointI(0, 0), PointI(10, 10), k, b);   // symmetric about the vertical
    EXPECT_EQ(k, 10000.0f);
}

TEST(BitmapEx, PixelsAreArgbInMemoryOrderBgra)
{
    // Format_ARGB32 keeps each pixel as a native 32-bit 0xAARRGGBB, so on a little-endian machine
    // the bytes in memory are B, G, R, A.
    QImage img(4, 5, QImage::Format_ARGB32);
    img.fill(0);
    {
        BitmapEx bmp(&img);
        bmp.SetPixelARGB(1, 2, Color(0x80, 0x11, 0x22, 0x33));
        // GetPixel returns 0x00BBGGRR: red 0x11 in the low byte, blue 0x33 in the high one, and no
        // alpha.
        EXPECT_EQ(bmp.GetPixel(1, 2), 0x332211u);   // COLORREF: R low, alpha dropped
    }
    // The raw bytes are read after the BitmapEx block has closed, so they show what remains in img
    // once the wrapper is gone.
    const uchar* p = img.constScanLine(2) + 4 * 1;
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        EXPECT_EQ(p[0], 0x33);
        EXPECT_EQ(p[1], 0x22);
        EXPECT_EQ(p[2], 0x11);
        EXPECT_EQ(p[3], 0x80);
    }
    EXPECT_EQ(img.pixel(1, 2), 0x80112233u);
}

TEST(BitmapEx, CoordinatesAreClampedIntoTheImage)
{
    QImage img(4, 5, QImage::Format_ARGB32);
    img.fill(0);
    // The pixel qRgba(1,2,3,4) sits at (0,3). GetPixel(-5,3) clamps x to 0 and returns that pixel
    // as 0x030201.
    img.setPixel(0, 3, qRgba(1, 2, 3, 4));
    BitmapEx bmp(&img);
    EXPECT_EQ(bmp.GetPixel(-5, 3), 0x030201u);
    // x=6 clamps to the last column, 3, and (-1,99) clamps to (0,4). SetPixel's 0x00CCBBAA becomes
    // red 0xAA, green 0xBB and blue 0xCC, with alpha set to 255.
    bmp.SetPixel(4 + 2, 0, 0x00CCBBAAu);
    bmp.SetPixel(-1, 99, 0x00010203u);
    // Detach hands back the same QImage pointer that the constructor was given.
    QImage* back = bmp.Detach();
    ASSERT_EQ(back, &img);
    EXPECT_EQ(img.pixel(3, 0), qRgba(0xAA, 0xBB, 0xCC, 255));
    EXPECT_EQ(img.pixel(0, 4), qRgba(0x03, 0x02, 0x01, 255));
}

TEST(BitmapEx, EmptyImageAndOtherFormats)
{
    QImage empty;
    // On a null image SetPixel writes nothing and GetPixel returns 0.
    BitmapEx none(&empty);
    none.SetPixel(0, 0, 0xFFFFFF);
    EXPECT_EQ(none.GetPixel(0, 0), 0u);

    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(Qt::black);
    {
        BitmapEx bmp(&rgb);
        bmp.SetPixel(1, 1, 0x0000FF);   // red
    }
    // Writing to a Format_RGB32 image leaves its format unchanged, and 0x0000FF lands as pure red.
    EXPECT_EQ(rgb.format(), QImage::Format_RGB32);
    EXPECT_EQ(rgb.pixel(1, 1), qRgb(255, 0, 0));
}
