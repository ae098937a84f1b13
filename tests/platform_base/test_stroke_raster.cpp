#include "StrokeRaster.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The cardinal spline of a pen stroke through the points.
QPainterPath Spline(const std::vector<QPointF>& p, double tension)
{
    QPainterPath path(p[0]);
    path.reserve(3 * int(p.size()));
    const double f = tension / 3.0;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const QPointF c1 = i == 0 ? p[i] + f * (p[i + 1] - p[i]) : p[i] + f * (p[i + 1] - p[i - 1]);
        const QPointF c2 = i + 2 >= p.size() ? p[i + 1] + f * (p[i] - p[i + 1]) : p[i + 1] - f * (p[i + 2] - p[i]);
        path.cubicTo(c1, c2, p[i + 1]);
    }
    return path;
}

// A cardinal-spline zigzag, as a pen stroke draws it.
QPainterPath Zigzag(double x0, double y0, int points, double step, int amplitude)
{
    std::vector<QPointF> p;
    for (int i = 0; i < points; ++i)
        p.emplace_back(x0 + step * i, y0 + (i * 13) % amplitude);
    return Spline(p, 0.5);
}

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo(*it);
    return path;
}

QImage White(int w = 260, int h = 140, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage img(w, h, format);
    img.fill(Qt::white);
    return img;
}

// How much darker than white a pixel is, 0 to 765.
int Ink(QRgb p)
{
    return 765 - qRed(p) - qGreen(p) - qBlue(p);
}

struct Stroke {
    const char* name;
    QPainterPath path;
    double width;
    bool roundCaps;
    QColor color;
    QTransform transform;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 10.0;
};

void WithQt(QImage& img, const Stroke& s)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(s.transform);
    QPen pen(s.color, s.width, Qt::SolidLine, s.roundCaps ? Qt::RoundCap : Qt::FlatCap, s.join);
    pen.setMiterLimit(s.miterLimit);
    p.setPen(pen);
    p.drawPath(s.path);
}

bool Ours(QImage& img, const Stroke& s, const std::function<void(QPainter&)>& setUp = {})
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(s.transform);
    if (setUp)
        setUp(p);
    if (s.join == Qt::RoundJoin)
        return drawing::FillRoundJoinStroke(p, s.path, s.color, s.width, s.roundCaps);
    return drawing::FillSolidStroke(p, s.path, s.color, s.width, s.roundCaps ? Qt::RoundCap : Qt::FlatCap, s.join,
                                    s.miterLimit);
}

// Two straight pieces meeting at `corner`: the first comes in from the left, the second
// leaves downwards at `degrees` from the first's way back (180 goes on straight, 0 turns
// right back).
QPainterPath Angle(QPointF corner, double degrees, double in, double out)
{
    const double a = degrees * M_PI / 180.0;
    QPainterPath path(corner - QPointF(in, 0));
    path.lineTo(corner);
    path.lineTo(corner + QPointF(-std::cos(a), std::sin(a)) * out);
    return path;
}

std::vector<Stroke> Strokes()
{
    return {
        {"thin zigzag, flat ends", Zigzag(20, 20, 30, 7, 40), 2, false, Qt::black, {}},
        {"thin zigzag, round ends", Zigzag(20, 20, 30, 7, 40), 2, true, Qt::black, {}},
        {"wide red zigzag", Zigzag(20, 20, 30, 7, 40), 8, false, QColor(200, 0, 0), {}},
        {"wide translucent curve", Zigzag(20, 20, 20, 10, 60), 20, true, QColor(0, 0, 255, 128), {}},
        {"slanted line, flat ends", Polygon({{10.3, 10.7}, {230.2, 90.1}}), 6, false, Qt::black, {}},
        {"slanted line, round ends", Polygon({{10.3, 10.7}, {230.2, 90.1}}), 6, true, Qt::black, {}},
        {"sharp corners", Polygon({{20, 100}, {120, 20}, {220, 100}, {30, 90}}), 10, false, Qt::black, {}},
        {"closed triangle", Polygon({{40, 40}, {200, 40}, {200, 100}, {40, 40}}), 12, false, Qt::black, {}},
        {"zoomed and moved", Zigzag(10, 10, 15, 7, 30), 3, false, Qt::darkGreen, QTransform::fromTranslate(5, 3).scale(1.5, 1.5)},
    };
}

// Mitered and bevelled: Qt's SVG miter, which bevels a corner whose tip lies further than the
// limit's half-widths away.
std::vector<Stroke> MiterStrokes()
{
    const QTransform none;
    const Qt::PenJoinStyle miter = Qt::SvgMiterJoin;
    QPainterPath curveIntoCorner(QPointF(20, 110));
    curveIntoCorner.cubicTo(QPointF(60, 20), QPointF(100, 20), QPointF(130, 100));
    curveIntoCorner.lineTo(QPointF(240, 30));
    QPainterPath square(QPointF(60, 30));
    square.lineTo(200, 30);
    square.lineTo(200, 110);
    square.lineTo(60, 110);
    square.closeSubpath();
    QPainterPath twoLines = Polygon({{20, 30}, {120, 60}, {40, 100}});
    twoLines.addPath(Polygon({{150, 110}, {240, 20}, {240, 120}}));
    // As the long-stroke page: steps across with a jump back up where the height wraps.
    std::vector<QPointF> saw;
    for (int i = 0; i < 14; ++i)
        saw.emplace_back(10 + 17 * i, 10 + (i * 23) % 120);
    QPainterPath sawtooth(saw[0]);
    for (size_t i = 1; i < saw.size(); ++i)
        sawtooth.lineTo(saw[i]);
    return {
        {"right angle", Angle({130, 40}, 90, 100, 90), 10, false, Qt::black, none, miter},
        {"obtuse", Angle({130, 40}, 135, 100, 90), 10, false, Qt::black, none, miter},
        {"sharp", Angle({200, 20}, 30, 150, 150), 8, false, Qt::black, none, miter},
        {"just inside the limit", Angle({220, 20}, 12, 190, 190), 6, false, Qt::black, none, miter},
        {"just past the limit", Angle({220, 20}, 11, 190, 190), 6, false, Qt::black, none, miter},
        {"just inside a limit of two", Angle({200, 30}, 62, 160, 100), 12, false, Qt::black, none, miter, 2.0},
        {"just past a limit of two", Angle({200, 30}, 58, 160, 100), 12, false, Qt::black, none, miter, 2.0},
        {"reversal", Polygon({{20, 70}, {200, 70}, {80, 70}}), 10, false, Qt::black, none, miter},
        {"nearly a reversal", Angle({200, 70}, 1, 180, 120), 10, false, Qt::black, none, miter},
        {"straight run", Polygon({{20, 70}, {80, 70}, {140, 70}, {240, 70}}), 9, false, Qt::black, none, miter},
        {"almost straight", Polygon({{20, 60}, {130, 70}, {240, 60}}), 9, false, Qt::black, none, miter},
        {"zero-length pieces", Polygon({{20, 20}, {120, 20}, {120, 20}, {120, 120}, {120, 120}, {230, 60}}), 8, false,
         Qt::black, none, miter},
        {"wide pen", Polygon({{20, 120}, {80, 30}, {140, 120}, {200, 30}, {240, 100}}), 24, false,
         QColor(200, 0, 0), none, miter},
        {"bevel joins", Polygon({{20, 120}, {80, 30}, {140, 120}, {200, 30}, {240, 100}}), 14, false, Qt::black,
         none, Qt::BevelJoin},
        {"closed square", square, 10, false, Qt::black, none, miter},
        {"round ends", Polygon({{30, 110}, {130, 30}, {230, 110}}), 12, true, Qt::black, none, miter},
        {"translucent", Polygon({{20, 120}, {80, 20}, {140, 120}, {200, 20}}), 10, false, QColor(0, 0, 255, 128),
         none, miter},
        {"two subpaths", twoLines, 7, false, Qt::black, none, miter},
        {"curve into a corner", curveIntoCorner, 6, false, Qt::black, none, miter},
        {"sawtooth", sawtooth, 2, false, Qt::black, none, miter},
        {"zoomed", Polygon({{10, 80}, {60, 10}, {110, 80}, {160, 40}}), 3, false, Qt::darkGreen,
         QTransform::fromTranslate(5, 3).scale(1.5, 1.5), miter},
    };
}

std::vector<Stroke> AllStrokes()
{
    std::vector<Stroke> all = Strokes();
    for (Stroke& s : MiterStrokes())
        all.push_back(std::move(s));
    return all;
}

TEST(StrokeRaster, LooksLikeQtsOwnStroke)
{
    for (const Stroke& s : AllStrokes()) {
        SCOPED_TRACE(s.name);
        QImage qt = White(), ours = White();
        WithQt(qt, s);
        ASSERT_TRUE(Ours(ours, s));
        int64_t inkQt = 0, inkOurs = 0;
        int strongQt = 0, strongOurs = 0, missed = 0, extra = 0, worst = 0, farOff = 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const int a = Ink(qt.pixel(x, y)), b = Ink(ours.pixel(x, y));
                inkQt += a;
                inkOurs += b;
                // Antialiasing differs by a part of a pixel's ink; a join of the wrong shape
                // leaves whole pixels inked on one side only.
                worst = std::max(worst, std::abs(a - b));
                farOff += std::abs(a - b) > 255 ? 1 : 0;
                // The body of the stroke is the same pixels; they differ only in the edge ramp.
                if (a > 600) {
                    ++strongQt;
                    missed += b < 150 ? 1 : 0;
                }
                if (b > 600) {
                    ++strongOurs;
                    extra += a < 150 ? 1 : 0;
                }
            }
        ASSERT_GT(inkQt, 0);
        EXPECT_NEAR(double(inkOurs) / double(inkQt), 1.0, 0.03);
        EXPECT_LE(missed, strongQt / 200);
        EXPECT_LE(extra, strongOurs / 200);
        EXPECT_LE(worst, 400);
        EXPECT_LE(farOff, 6);
    }
}

// Pages are drawn in bands at once: a pixel must not depend on the band it falls in.
TEST(StrokeRaster, BandsGiveThePixelsOfOneWholeDrawing)
{
    for (const Stroke& s : AllStrokes()) {
        SCOPED_TRACE(s.name);
        QImage whole = White();
        ASSERT_TRUE(Ours(whole, s));
        QImage banded = White();
        for (int top = 0; top < banded.height(); top += 17)
            ASSERT_TRUE(Ours(banded, s, [&](QPainter& p) {
                p.resetTransform();
                p.setClipRect(QRect(0, top, banded.width(), 17));
                p.setTransform(s.transform);
            }));
        EXPECT_EQ(banded, whole);
    }
}

// A stroke crossing a page as wide as a screen and taller than one pass of the rasteriser,
// touching few of the tiles of its bounding box: it looks as Qt's, and bands of uneven heights
// give the pixels of one drawing.
TEST(StrokeRaster, ALongStrokeAcrossManyTilesLooksTheSameInBands)
{
    std::vector<QPointF> p;
    for (int i = 0; i < 100; ++i)
        p.emplace_back(3 + 19.3 * i, 40 + (i * 137) % 2500);
    QPainterPath path(p[0]);
    for (size_t i = 1; i < p.size(); ++i)
        path.lineTo(p[i]);
    const Stroke s{"long", path, 3, false, Qt::black, {}, Qt::SvgMiterJoin, 10.0};
    QImage qt = White(1940, 2600, QImage::Format_RGB32), ours = qt;
    WithQt(qt, s);
    ASSERT_TRUE(Ours(ours, s));
    int64_t inkQt = 0, inkOurs = 0;
    int farOff = 0;
    for (int y = 0; y < qt.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(qt.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
        for (int x = 0; x < qt.width(); ++x) {
            inkQt += Ink(a[x]);
            inkOurs += Ink(b[x]);
            farOff += std::abs(Ink(a[x]) - Ink(b[x])) > 255 ? 1 : 0;
        }
    }
    ASSERT_GT(inkQt, 0);
    EXPECT_NEAR(double(inkOurs) / double(inkQt), 1.0, 0.03);
    EXPECT_LE(farOff, 20);
    QImage banded = White(1940, 2600, QImage::Format_RGB32);
    for (int top = 0, step = 37; top < banded.height(); top += step, step = step * 3 % 701 + 50)
        ASSERT_TRUE(Ours(banded, s, [&](QPainter& painter) {
            painter.setClipRect(QRect(0, top, banded.width(), step));
        }));
    EXPECT_EQ(banded, ours);
}

// Columns a few pixels wide, at the image's edges too, as bands side by side would cut them:
// the pixels of one whole drawing, whatever share of a row each piece and join covers there.
TEST(StrokeRaster, NarrowColumnsGiveThePixelsOfOneWholeDrawing)
{
    for (const Stroke& s : AllStrokes()) {
        SCOPED_TRACE(s.name);
        QImage whole = White();
        ASSERT_TRUE(Ours(whole, s));
        for (int width = 1; width <= 9; ++width) {
            SCOPED_TRACE(width);
            QImage columns = White();
            for (int left = -width / 2; left < columns.width(); left += width)
                ASSERT_TRUE(Ours(columns, s, [&](QPainter& p) {
                    p.resetTransform();
                    p.setClipRect(QRect(left, 0, width, columns.height()));
                    p.setTransform(s.transform);
                }));
            EXPECT_EQ(columns, whole);
        }
    }
}

// Under a clip of several rectangles: inside it the pixels of the unclipped stroke, outside
// it none.
TEST(StrokeRaster, KeepsToAClipOfSeveralRectangles)
{
    for (const Stroke& s : AllStrokes()) {
        SCOPED_TRACE(s.name);
        QImage straight = White();
        ASSERT_TRUE(Ours(straight, s));
        const QRegion clip = QRegion(0, 0, 130, 140) + QRegion(150, 30, 110, 60);
        QImage clipped = White();
        ASSERT_TRUE(Ours(clipped, s, [&](QPainter& p) {
            p.resetTransform();
            p.setClipRegion(clip);
            p.setTransform(s.transform);
        }));
        for (int y = 0; y < straight.height(); ++y)
            for (int x = 0; x < straight.width(); ++x) {
                const QRgb expected = clip.contains(QPoint(x, y)) ? straight.pixel(x, y) : qRgb(255, 255, 255);
                ASSERT_EQ(clipped.pixel(x, y), expected) << x << "," << y;
            }
    }
}

// Page painters ask for smooth scaling of pictures: the stroke's pixels do not change with
// it, over any ground, and the painter keeps the hint for what it draws next.
TEST(StrokeRaster, SmoothScalingOfPicturesChangesNothing)
{
    QImage ground = White(260, 140, QImage::Format_ARGB32);
    for (int y = 0; y < ground.height(); ++y)
        for (int x = 0; x < ground.width(); ++x)
            ground.setPixel(x, y, qRgba((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255, (x + 3 * y) & 255));
    ground = ground.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const Stroke& s : Strokes()) {
        SCOPED_TRACE(s.name);
        QImage plain = ground, smooth = ground;
        ASSERT_TRUE(Ours(plain, s));
        bool kept = false;
        {
            QPainter p(&smooth);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setTransform(s.transform);
            ASSERT_TRUE(drawing::FillRoundJoinStroke(p, s.path, s.color, s.width, s.roundCaps));
            kept = p.testRenderHint(QPainter::SmoothPixmapTransform);
        }
        EXPECT_TRUE(kept);
        EXPECT_EQ(smooth, plain);
        EXPECT_NE(plain, ground);
    }
}

// What it leaves to QPainter: it draws nothing and says so.
// Pens over one pixel wide and under one and a half are drawn here only while ThinPens lives
// (PDF pages drawn small); they keep the ink of Qt's stroke and its pixels but for the edges.
TEST(StrokeRaster, ThinPensAreDrawnHereOnlyWhenAskedForAndKeepTheirInk)
{
    const std::vector<Stroke> thin = {
        {"zigzag, round ends", Zigzag(20, 20, 30, 7, 40), 1.07, true, Qt::black, {}},
        {"zigzag, flat ends", Zigzag(20, 20, 30, 7, 40), 1.25, false, QColor(0, 0x80, 0), {}},
        {"slanted line", Polygon({{10.3, 10.7}, {230.2, 90.1}}), 1.07, true, Qt::black, {}},
        {"level line", Polygon({{10, 30.5}, {230, 30.5}}), 1.4, false, QColor(0x33, 0x33, 0xCC), {}},
        {"zoomed out", Zigzag(20, 20, 30, 14, 80), 2, true, Qt::red, QTransform::fromScale(0.536, 0.536)},
    };
    for (const Stroke& s : thin) {
        SCOPED_TRACE(s.name);
        QImage declined = White();
        EXPECT_FALSE(Ours(declined, s));
        EXPECT_EQ(declined, White());
        QImage qt = White(), ours = White();
        WithQt(qt, s);
        {
            const drawing::ThinPens pens;
            EXPECT_TRUE(drawing::ThinPens::Active());
            ASSERT_TRUE(Ours(ours, s));
        }
        EXPECT_FALSE(drawing::ThinPens::Active());
        EXPECT_FALSE(Ours(declined, s));
        int64_t inkQt = 0, inkOurs = 0;
        int worst = 0, missed = 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const int a = Ink(qt.pixel(x, y)), b = Ink(ours.pixel(x, y));
                inkQt += a;
                inkOurs += b;
                worst = std::max(worst, std::abs(a - b));
                missed += a > 300 && b == 0 ? 1 : 0;
            }
        ASSERT_GT(inkQt, 0);
        EXPECT_NEAR(double(inkOurs) / double(inkQt), 1.0, 0.03);
        EXPECT_EQ(missed, 0);
        EXPECT_LE(worst, 400);
    }
    // Up to a pixel, QPainter's own thin-line drawing takes them still.
    const drawing::ThinPens pens;
    for (double width : {0.9, 1.0}) {
        QImage hairline = White();
        EXPECT_FALSE(Ours(hairline, {"hairline", Zigzag(20, 20, 30, 7, 40), width, true, Qt::black, {}}));
    }
}

TEST(StrokeRaster, DeclinesWhatItDoesNotHandle)
{
    const QPainterPath path = Zigzag(20, 20, 10, 7, 40);
    struct Case {
        const char* name;
        std::function<void(QPainter&)> setUp;
        double width;
        QPainterPath path;
    };
    QPainterPath far(QPointF(10, 10));
    far.lineTo(1e9, 20);
    const std::vector<Case> cases = {
        {"no antialiasing", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, false); }, 2, path},
        {"rotated", [](QPainter& p) { p.rotate(10); }, 2, path},
        {"stretched one way", [](QPainter& p) { p.scale(2, 1); }, 2, path},
        {"half opaque painter", [](QPainter& p) { p.setOpacity(0.5); }, 2, path},
        {"other composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, 2, path},
        {"hairline", {}, 1, path},
        {"very wide", {}, 100, path},
        {"far away", {}, 2, far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = White();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (c.setUp)
            c.setUp(p);
        EXPECT_FALSE(drawing::FillRoundJoinStroke(p, c.path, Qt::black, c.width, false));
        p.end();
        EXPECT_EQ(img, White());
    }
    // Joins and caps it does not draw, and limits no pen asks for.
    struct Style {
        const char* name;
        Qt::PenCapStyle cap;
        Qt::PenJoinStyle join;
        double miterLimit;
        double width;
        QPainterPath path;
    };
    const std::vector<Style> styles = {
        {"clipped miter", Qt::FlatCap, Qt::MiterJoin, 10, 4, path},
        {"square caps", Qt::SquareCap, Qt::SvgMiterJoin, 10, 4, path},
        {"miter limit not a number", Qt::FlatCap, Qt::SvgMiterJoin, std::nan(""), 4, path},
        {"negative miter limit", Qt::FlatCap, Qt::SvgMiterJoin, -1, 4, path},
        {"huge miter limit", Qt::FlatCap, Qt::SvgMiterJoin, 1e9, 4, path},
    };
    for (const Style& c : styles) {
        SCOPED_TRACE(c.name);
        QImage img = White();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        EXPECT_FALSE(drawing::FillSolidStroke(p, c.path, Qt::black, c.width, c.cap, c.join, c.miterLimit));
        p.end();
        EXPECT_EQ(img, White());
    }
    // A recording is replayed elsewhere: it keeps the vector stroke.
    QPicture picture;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(drawing::FillRoundJoinStroke(p, path, Qt::black, 2, false));
}

// A scribble back and forth across a screen-sized page, as a file may hold one: points
// alternate between the left and right edges, joined by the pen's spline.
QPainterPath PageZigzag(int points)
{
    std::vector<QPointF> p;
    p.reserve(size_t(points));
    for (int i = 0; i < points; ++i)
        p.emplace_back(i % 2 ? 1919 : 0, double((int64_t(i) * (i % 2 ? 53 : 37)) % 1080));
    return Spline(p, 0.6);
}

// Strokes of any length and pen are drawn here, never handed to QPainter's outline and fill,
// which takes minutes and gigabytes for a long self-crossing one; what they hold and look at
// stays within a budget, past which the rest shows as a hatch over where it runs.
TEST(StrokeRaster, LongStrokesAreDrawnHereWithinABudget)
{
    QPainterPath busy(QPointF(10, 10));
    for (int i = 0; i < 60000; ++i)
        busy.lineTo(10 + i % 200, 10 + (i * 7) % 100);
    QPainterPath spiky(QPointF(10, 10));
    for (int i = 1; i < 300; ++i)
        spiky.lineTo(10 + (i % 2) * 100, 10 + i * 12.3);
    struct Case {
        const char* name;
        QPainterPath path;
        double width;
        Qt::PenJoinStyle join;
        bool pastBudget;
    };
    const std::vector<Case> cases = {
        {"1,000 points across the page at 30", PageZigzag(1000), 30, Qt::RoundJoin, false},
        {"5,000 points across the page at 60", PageZigzag(5000), 60, Qt::RoundJoin, true},
        {"a million points across the page at 3", PageZigzag(1000000), 3, Qt::RoundJoin, true},
        {"60,000 corners", busy, 2, Qt::RoundJoin, false},
        {"many corners of a wide pen", Zigzag(20, 20, 12000, 0.02, 40), 60, Qt::RoundJoin, false},
        {"sharp miters of a wide pen", spiky, 60, Qt::SvgMiterJoin, false},
        {"many corners of a very wide pen", PageZigzag(300), 200, Qt::RoundJoin, true},
        {"many corners of a hairline", PageZigzag(2000), 0.5, Qt::RoundJoin, false},
    };
    // Corners and pixels looked at, with room for one piece past the line.
    constexpr size_t kCorners = size_t(1) << 20;
    constexpr double kLooks = double(1 << 28) + 1e6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = White(1920, 1080);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        EXPECT_TRUE(drawing::FillSolidStroke(p, c.path, Qt::red, c.width, Qt::FlatCap, c.join, 10));
        p.end();
        const drawing::StrokeCost cost = drawing::LastStrokeCost();
        EXPECT_EQ(cost.cut, c.pastBudget);
        EXPECT_LE(cost.corners, kCorners);
        EXPECT_LE(cost.work, kLooks);
        EXPECT_LT(cost.scratchBytes, size_t(64) << 20);
        EXPECT_NE(img, White(1920, 1080));
    }
}

// Pieces far off the device are neither cut up nor flattened finely, and a band of a page
// gives the pixels of the whole drawing, the hatch of a stroke past its budget too.
TEST(StrokeRaster, WhatLiesOffTheDeviceCostsLittleAndBandsAgree)
{
    QPainterPath out(QPointF(-3e6, 50));
    for (int i = 0; i < 2000; ++i) {
        out.lineTo(i % 2 ? 3e6 : -3e6, 50 + i % 40);
        out.cubicTo(QPointF(-3e6, -3e6), QPointF(3e6, -3e6), QPointF(i % 2 ? -3e6 : 3e6, 60));
    }
    {
        QImage img = White();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        ASSERT_TRUE(drawing::FillRoundJoinStroke(p, out, Qt::black, 4, false));
        EXPECT_FALSE(drawing::LastStrokeCost().cut);
        // Each line crossing the image is cut up only near it; the curves above are chords.
        EXPECT_LT(drawing::LastStrokeCost().corners, size_t(2000 * 60));
    }
    const QPainterPath cut = PageZigzag(20000);
    QImage whole = White(400, 300);
    {
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(0.2, 0.2);
        ASSERT_TRUE(drawing::FillRoundJoinStroke(p, cut, Qt::blue, 60, false));
        ASSERT_TRUE(drawing::LastStrokeCost().cut);
    }
    QImage banded = White(400, 300);
    for (int top = 0; top < banded.height(); top += 23) {
        QPainter p(&banded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(QRect(0, top, banded.width(), 23));
        p.scale(0.2, 0.2);
        ASSERT_TRUE(drawing::FillRoundJoinStroke(p, cut, Qt::blue, 60, false));
    }
    EXPECT_EQ(banded, whole);
}

TEST(StrokeRaster, OffTheImageAndTransparentDrawNothing)
{
    QImage img = White();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    EXPECT_TRUE(drawing::FillRoundJoinStroke(p, Zigzag(-500, -500, 10, 7, 40), Qt::black, 4, true));
    EXPECT_TRUE(drawing::FillRoundJoinStroke(p, Zigzag(20, 20, 10, 7, 40), QColor(0, 0, 0, 0), 4, true));
    p.end();
    EXPECT_EQ(img, White());
}

} // namespace
