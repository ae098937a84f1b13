// Strokes drawn on small images: pixels under the path are set and others are not;
// brush kinds, caps, dashes, alpha, the ink brush's speed rule, stamps, and the live
// segment matching the whole stroke.

#include "DrawingAdapter.h"
#include "PenNodeCurve.h"
#include "StrokeRaster.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

// The canvas is white ARGB32, so Inked can treat any non-white pixel as ink.
QImage Canvas(int w = 100, int h = 100)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

// The painter is destroyed on return, which ends painting before the caller reads the image.
void DrawOn(QImage& img, PenNode& n)
{
    QPainter p(&img);
    n.Draw(p);
}

// Any non-white pixel counts, however faint its antialiasing.
bool Inked(const QImage& img, int x, int y)
{
    return img.pixel(x, y) != qRgb(255, 255, 255);
}

// Ticks start at 1000 and grow by tickStep per point, and every point gets flag 1. A tickStep of 0
// gives every point the same tick, which InkBrushEdgeCases relies on.
std::unique_ptr<PenNode> Stroke(int tag, std::vector<PointI> pts, float width = 4.0f, int tickStep = 10)
{
    auto n = CreatePenNode(tag);
    n->SetPenWidth(width);
    int tick = 1000;
    for (PointI p : pts) {
        n->AddPointXY(p.x, p.y, 1, tick);
        tick += tickStep;
    }
    n->RecalcBounds();
    return n;
}

// A pixel counts when red is above 0 and green is below 128. White never passes, and neither does
// pure black.
int InkedInColumn(const QImage& img, int x)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += qRed(img.pixel(x, y)) > 0 && qGreen(img.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

// A pixel counts when green is below 128, whatever its hue, so light antialiased edges are left
// out.
int InkedInRow(const QImage& img, int y)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += qGreen(img.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

} // namespace

// The line runs along y = 50 from 10 to 90. The probes check a point on the line, a point 30 below
// it and the far corner.
TEST(StrokeDrawing, EveryKindCoversItsPathAndNothingElse)
{
    const std::vector<PointI> line = {{10, 50}, {30, 50}, {50, 50}, {70, 50}, {90, 50}};
    for (int tag : {0, 1, 2, 3, 5, 31}) {
        SCOPED_TRACE(tag);
        QImage img = Canvas();
        auto n = Stroke(tag, line);
        DrawOn(img, *n);
        EXPECT_TRUE(Inked(img, 45, 50));
        EXPECT_FALSE(Inked(img, 45, 80));
        EXPECT_FALSE(Inked(img, 5, 5));
    }
}

// Drawing a one-point stroke, that stroke again while selected, and a hidden two-point stroke must
// all leave the canvas identical to a fresh one.
TEST(StrokeDrawing, TooFewPointsHiddenOrErasedDrawNothing)
{
    QImage img = Canvas();
    auto one = Stroke(1, {{50, 50}});
    DrawOn(img, *one);
    one->SetState(StateSelected);   // not even the selection
    DrawOn(img, *one);
    auto hidden = Stroke(1, {{10, 50}, {90, 50}});
    hidden->SetState(StateHidden);
    DrawOn(img, *hidden);
    EXPECT_EQ(img, Canvas());

    std::unique_ptr<QImage> seg;
    static_cast<PenNode_Curve*>(one.get())->RenderLastSegment(seg);
    // With a single point there is no last segment, so no image is produced.
    EXPECT_FALSE(seg);
}

TEST(StrokeDrawing, AnErasedMiddlePointSplitsTheStroke)
{
    auto n = Stroke(1, {{10, 50}, {25, 50}, {50, 50}, {75, 50}, {90, 50}});
    // Flag 0 erases the point at (50, 50). The two ends still draw, but the width-4 line leaves a
    // gap at its centre.
    n->Points()[2].flag = 0;
    QImage img = Canvas();
    DrawOn(img, *n);
    EXPECT_TRUE(Inked(img, 15, 50));
    EXPECT_TRUE(Inked(img, 85, 50));
    EXPECT_FALSE(Inked(img, 50, 50));
}

TEST(StrokeDrawing, DashKindsChangeTheInkAlongTheLine)
{
    struct Case {
        int dash;
        int minInked;
        int maxInked;
    } cases[] = {{0, 0, 0}, {1, 78, 100}, {2, 45, 75}, {3, 25, 60}, {4, 35, 70}, {6, 35, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dash);
        auto n = Stroke(1, {{10, 50}, {90, 50}}, 3.0f);
        static_cast<PenNode_Curve*>(n.get())->SetDashKind(c.dash);
        QImage img = Canvas();
        DrawOn(img, *n);
        const int inked = InkedInRow(img, 50);
        EXPECT_GE(inked, c.minInked);
        EXPECT_LE(inked, c.maxInked);
    }
    // Kinds 4 and 5 look the same.
    QImage a = Canvas(), b = Canvas();
    auto n4 = Stroke(1, {{10, 50}, {90, 50}}, 3.0f);
    static_cast<PenNode_Curve*>(n4.get())->SetDashKind(4);
    // The clone differs only in its dash kind, so the images are compared pixel for pixel.
    auto n5 = n4->Clone();
    static_cast<PenNode_Curve*>(n5.get())->SetDashKind(5);
    DrawOn(a, *n4);
    DrawOn(b, *n5);
    EXPECT_EQ(a, b);
}

TEST(StrokeDrawing, CapKindsAddArrowsAndAnchorsAtTheRightEnds)
{
    struct Case {
        int cap;
        PointI probe;
        bool inked;
    } cases[] = {
        {0, {82, 53}, false}, {1, {85, 53}, true},  {3, {82, 53}, true},  {4, {18, 53}, true},
        {0, {18, 53}, false}, {1, {18, 53}, false}, {5, {92, 50}, true},  {5, {9, 52}, true},
        {0, {92, 50}, false}, {6, {8, 50}, true},   {0, {8, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << " at " << c.probe.x << "," << c.probe.y);
        auto n = Stroke(1, {{10, 50}, {90, 50}}, 2.0f);
        static_cast<PenNode_Curve*>(n.get())->SetCapKind(c.cap);
        QImage img = Canvas();
        DrawOn(img, *n);
        EXPECT_EQ(Inked(img, c.probe.x, c.probe.y), c.inked);
    }
}

TEST(StrokeDrawing, TheHighlighterBlendsWithItsAlpha)
{
    struct Case {
        int alpha;
        int expectedAlpha;
    } cases[] = {{100, 100}, {300, 44}, {255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        auto n = Stroke(3, {{10, 50}, {90, 50}}, 2.0f);
        int alpha = c.alpha;
        n->SetProperty(4, {&alpha});
        QImage img = Canvas();
        DrawOn(img, *n);
        EXPECT_EQ(n->GetColor().GetA(), c.expectedAlpha);
        const QRgb px = img.pixel(50, 50);
        EXPECT_EQ(qRed(px), 255);
        // The red ink (red 255, as checked above) blended at alpha a over white leaves green at
        // about 255 − a, with 6 allowed for rounding.
        EXPECT_NEAR(qGreen(px), 255 - c.expectedAlpha, 6);
    }
}

TEST(StrokeDrawing, TheFlatNibIsSevenTimesTallerThanWide)
{
    auto flat = Stroke(2, {{10, 50}, {90, 50}}, 2.0f);
    QImage h = Canvas();
    DrawOn(h, *flat);
    auto upright = Stroke(2, {{50, 10}, {50, 90}}, 2.0f);
    QImage v = Canvas();
    DrawOn(v, *upright);
    // With width 2, the horizontal stroke inks about 14 pixels in a column and the vertical one
    // about 2 in a row. The nib is therefore 2 wide and 14 tall whatever the direction.
    EXPECT_NEAR(InkedInColumn(h, 50), 14, 2);
    EXPECT_NEAR(InkedInRow(v, 50), 2, 1);
}

// A shading scribble back and forth across the page, in every pen that strokes a polyline and
// on painters the stroke rasteriser does not draw on itself: each goes through the rasteriser,
// whose cost is bounded, never to QPainter's outline and fill, which takes it minutes.
TEST(StrokeDrawing, ALongScribbleOfEveryPenIsDrawnByTheStrokeRasteriser)
{
    std::vector<PointI> zigzag;
    for (int i = 0; i < 1000; ++i)
        zigzag.push_back({i % 2 ? 1919 : 0, int((i * (i % 2 ? 53 : 37)) % 1080)});
    struct Case {
        const char* name;
        int tag;
        int dash;
        std::function<void(QPainter&)> setUp;
    };
    const auto smooth = [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); };
    const std::vector<Case> cases = {
        {"pen", PenNodeType::Curve, 1, smooth},
        {"dashed pen", PenNodeType::Curve, 2, smooth},
        {"brush", PenNodeType::Brush, 1, smooth},
        {"highlighter", PenNodeType::Semitransparent, 1, smooth},
        {"laser", PenNodeType::Laser, 1, smooth},
        {"straight pieces", 0, 1, smooth},
        {"half opaque painter", PenNodeType::Curve, 1, [](QPainter& p) { p.setOpacity(0.5); }},
        {"turned painter", PenNodeType::Curve, 1, [&](QPainter& p) { smooth(p); p.rotate(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Stroke(c.tag, zigzag, 30.0f);
        n->SetColor(Color(255, 0, 0, 255));
        n->SetProperty(1, {const_cast<int*>(&c.dash)});
        QImage img = Canvas(1920, 1080);
        // A thread of its own: the rasteriser's record of its last stroke starts empty.
        size_t corners = 0;
        std::thread([&] {
            QPainter p(&img);
            c.setUp(p);
            n->Draw(p);
            corners = drawing::LastStrokeCost().corners;
        }).join();
        EXPECT_GT(corners, 0u);
        // This only checks loosely that something was drawn: either the centre or a point near the
        // top left must carry ink.
        EXPECT_TRUE(Inked(img, 960, 540) || Inked(img, 100, 100));
    }
}

// The ink brush draws a stroke as one short stroke a point: a long scribble of them shares the
// budget of one long stroke, the rest hatched.
TEST(StrokeDrawing, ALongInkBrushScribbleCostsWhatOneLongStrokeMay)
{
    std::vector<PointI> zigzag;
    for (int i = 0; i < 30000; ++i)
        zigzag.push_back({i % 2 ? 1919 : 0, int((int64_t(i) * (i % 2 ? 53 : 37)) % 1080)});
    auto n = Stroke(PenNodeType::Writingbrush, zigzag, 3.0f);
    QImage img = Canvas(1920, 1080);
    double looks = 0.0;
    std::thread([&] {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        n->Draw(p);
        looks = drawing::LastStrokeCost().threadWork;
    }).join();
    EXPECT_GT(looks, 0.0);
    // The recorded work must be positive and at most 2^28 units, plus a margin of 10^6.
    EXPECT_LE(looks, double(1 << 28) + 1e6);
    // Back and forth across the whole page, ink or hatch.
    int inked = 0;
    for (int y = 0; y < img.height(); y += 8)
        for (int x = 0; x < img.width(); x += 8)
            inked += Inked(img, x, y) ? 1 : 0;
    // Sampling every eighth pixel gives 240 × 135 = 32400 samples, and more than 8100 of them must
    // be inked.
    EXPECT_GT(inked, (img.width() / 8) * (img.height() / 8) / 4);
}

TEST(StrokeDrawing, TheInkBrushThinsWhenThePenSpeedsUp)
{
    // Each step covers more ground in the same 10 ms.
    std::vector<PointI> pts;
    int x = 5;
    // The gaps grow 1, 2, …, 11, giving x = 5, 6, 8, 11, 15, 20, 26, 33, 41, 50, 60, 71, each 10
    // ms apart.
    for (int i = 1; i <= 12; ++i) {
        pts.push_back({x, 50});
        x += i;
    }
    auto n = Stroke(5, pts, 5.0f, 10);
    auto* ink = static_cast<PenNode_Writingbrush*>(n.get());
    std::vector<QPointF> f;
    for (PointI p : pts)
        f.push_back(p.toQPointF());
    auto segs = ink->Simulate(f, 2);
    ASSERT_GE(segs.size(), 5u);
    // The widths must never grow from one segment to the next, must end narrower than they began,
    // and must stay at least 2.
    EXPECT_GT(segs.front().width, segs.back().width);
    for (size_t i = 1; i < segs.size(); ++i)
        EXPECT_LE(segs[i].width, segs[i - 1].width);
    EXPECT_GE(segs.back().width, 2.0f);

    QImage img = Canvas();
    DrawOn(img, *n);
    // The column at x 9 lies in the slow start, and the one at x 52 lies in the fast end. The slow
    // start must carry more ink.
    EXPECT_GT(InkedInColumn(img, pts[2].x + 1), InkedInColumn(img, pts[9].x + 2));
}

TEST(StrokeDrawing, InkBrushEdgeCases)
{
    std::vector<QPointF> f = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    auto three = Stroke(5, {{0, 0}, {10, 0}, {20, 0}});
    // Three points give no segments. Four give one, running from the first point to the third.
    EXPECT_TRUE(static_cast<PenNode_Writingbrush*>(three.get())->Simulate({f[0], f[1], f[2]}, 2).empty());
    auto four = Stroke(5, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    auto segs = static_cast<PenNode_Writingbrush*>(four.get())->Simulate(f, 2);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0].from, QPointF(0, 0));
    EXPECT_EQ(segs[0].to, QPointF(20, 0));
    // A point with the same tick as the previous one is skipped.
    auto same = Stroke(5, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, 5.0f, 0);
    std::vector<QPointF> g = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
    // A tickStep of 0 gives all five points tick 1000, so every point after the first is skipped
    // and nothing is left to draw.
    EXPECT_TRUE(static_cast<PenNode_Writingbrush*>(same.get())->Simulate(g, 2).empty());
}

TEST(StrokeDrawing, StampsAreSpacedByTheirDiagonal)
{
    auto n = CreatePenNode(4);
    QImage stamp(200, 20, QImage::Format_ARGB32);
    stamp.fill(Qt::blue);
    n->SetProperty(5, {&stamp});
    for (int x = 0; x <= 300; ++x)
        n->AddPointXY(x, 100, 1, 0);
    const auto rects = static_cast<PenNode_Object*>(n.get())->StampRects();
    // Points 0, 53, 106, 159, 212 and 265 get stamps, six within 0–300. 53 is the 53.85 diagonal
    // of the 50×20 drawn size, rounded down. Each rect is centred on its point: left 53i − 25 and
    // top 100 − 10.
    ASSERT_EQ(rects.size(), 6u);
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].size(), QSize(50, 20));
        EXPECT_EQ(rects[i].left(), int(i) * 53 - 25) << i;
        EXPECT_EQ(rects[i].top(), 90) << i;
    }
    // Erased points still advance the spacing but leave no stamp.
    n->Points()[53].flag = 0;
    EXPECT_EQ(static_cast<PenNode_Object*>(n.get())->StampRects().size(), 5u);
    // Without an image nothing is drawn.
    auto bare = Stroke(4, {{10, 50}, {90, 50}});
    QImage img = Canvas();
    DrawOn(img, *bare);
    EXPECT_EQ(img, Canvas());
}

TEST(StrokeDrawing, TextureStrokesPaintTheTexture)
{
    QImage tex(4, 4, QImage::Format_ARGB32);
    tex.fill(qRgb(0, 200, 0));
    auto n = Stroke(6, {{10, 50}, {50, 50}, {90, 50}}, 6.0f);
    QImage none = Canvas();
    DrawOn(none, *n);
    // A texture stroke with no texture set draws nothing at all.
    EXPECT_EQ(none, Canvas());
    n->SetProperty(6, {&tex});
    QImage img = Canvas();
    DrawOn(img, *n);
    // The pixel at the line's centre must be exactly the texture colour, and a point 40 below must
    // stay clean.
    EXPECT_EQ(qGreen(img.pixel(50, 50)), 200);
    EXPECT_EQ(qRed(img.pixel(50, 50)), 0);
    EXPECT_FALSE(Inked(img, 50, 90));
}

TEST(StrokeDrawing, ASelectedStrokeShowsItsFrame)
{
    auto n = Stroke(1, {{30, 40}, {70, 60}}, 2.0f);
    n->SetState(StateSelected);
    QImage img = Canvas(120, 120);
    DrawOn(img, *n);
    // The dashed frame runs along the bounds' left edge (x = 25).
    int red = 0;
    // The frame is expected 5 left of the leftmost point (x 30). The count only takes reddish
    // pixels along the frame's height.
    for (int y = 36; y < 64; ++y) {
        const QRgb px = img.pixel(25, y);
        red += qRed(px) > 200 && qGreen(px) < 200 && qBlue(px) < 200 ? 1 : 0;
    }
    EXPECT_GT(red, 5);
}

TEST(LiveSegments, DrawingSegmentBySegmentMatchesTheWholeStroke)
{
    for (int tag : {1, 2, 3}) {
        SCOPED_TRACE(tag);
        std::vector<PointI> pts;
        for (int i = 0; i < 24; ++i)
            pts.push_back({10 + i * 8, 100 + int(std::lround(40 * std::sin(i * 0.4)))});
        auto whole = Stroke(tag, pts, 3.0f);
        QImage a = Canvas(220, 200);
        DrawOn(a, *whole);

        QImage b = Canvas(220, 200);
        auto live = CreatePenNode(tag);
        live->SetPenWidth(3.0f);
        auto* curve = static_cast<PenNode_Curve*>(live.get());
        for (PointI p : pts) {
            live->AddPointXY(p.x, p.y, 1, 0);
            std::unique_ptr<QImage> seg;
            curve->RenderLastSegment(seg);
            // No image is produced until the stroke has enough points, as the one-point case above
            // shows.
            if (!seg)
                continue;
            RectLTRB r;
            curve->GetLastSegmentBounds(r);
            // Each segment image must be exactly the size of its bounds, so that drawing it at the
            // bounds' top left lines it up with the whole stroke.
            EXPECT_EQ(seg->size(), QSize(r.Width(), r.Height()));
            QPainter painter(&b);
            painter.drawImage(r.left, r.top, *seg);
        }
        // Strongly inked pixels of each drawing are inked in the other.
        int strong = 0, missing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const bool inA = qGreen(a.pixel(x, y)) < 100, inB = qGreen(b.pixel(x, y)) < 100;
                const bool anyA = Inked(a, x, y), anyB = Inked(b, x, y);
                if (inA) {
                    ++strong;
                    missing += anyB ? 0 : 1;
                }
                if (inB) {
                    ++strong;
                    missing += anyA ? 0 : 1;
                }
            }
        ASSERT_GT(strong, 200);
        // A pixel counts as strong when its green is below 100, counted from both images. Missing
        // pixels are strong pixels with no ink at all in the other image, and they must be under
        // 2%.
        EXPECT_LT(missing, strong / 50);
    }
}

TEST(DrawingAdapter, CardinalSplineControlPointsFollowTheTension)
{
    const QPointF pts[] = {{0, 0}, {100, 0}, {100, 100}};
    QPainterPath path;
    drawing::AddCurve(path, pts, 3, 0.6);
    ASSERT_EQ(path.elementCount(), 7);   // move, then two cubic segments of three elements
    // Here f = 0.18. A control point beside an inner point moves along the line from its neighbour
    // before to its neighbour after, and an end point moves toward its only neighbour. For
    // example, element 2 is (100, 0) − 0.18 × (100, 100) = (82, −18), and element 5 is (100, 82).
    const double f = 0.3 * 0.6;
    struct Expect {
        int index;
        QPointF at;
    } expected[] = {
        {1, QPointF(0, 0) + f * (QPointF(100, 0) - QPointF(0, 0))},
        {2, QPointF(100, 0) - f * (QPointF(100, 100) - QPointF(0, 0))},
        {3, {100, 0}},
        {4, QPointF(100, 0) + f * (QPointF(100, 100) - QPointF(0, 0))},
        {5, QPointF(100, 100) + f * (QPointF(100, 0) - QPointF(100, 100))},
        {6, {100, 100}},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.index);
        EXPECT_NEAR(path.elementAt(e.index).x, e.at.x(), 1e-9);
        EXPECT_NEAR(path.elementAt(e.index).y, e.at.y(), 1e-9);
    }
    QPainterPath one;
    drawing::AddCurve(one, pts, 1, 0.6);
    // With a single point, no curve is added.
    EXPECT_TRUE(one.isEmpty());
}

TEST(DrawingAdapter, DashPatternsAreMeasuredInPenWidths)
{
    using drawing::DashStyle;
    // Solid has an empty pattern. The other styles give dash and gap lengths in pen widths, the
    // way QPen dash patterns are measured.
    EXPECT_TRUE(drawing::DashPattern(DashStyle::Solid).isEmpty());
    EXPECT_EQ(drawing::DashPattern(DashStyle::Dash), (QVector<qreal>{3, 1}));
    EXPECT_EQ(drawing::DashPattern(DashStyle::Dot), (QVector<qreal>{1, 1}));
    EXPECT_EQ(drawing::DashPattern(DashStyle::DashDot), (QVector<qreal>{3, 1, 1, 1}));
    EXPECT_EQ(drawing::DashPattern(DashStyle::DashDotDot), (QVector<qreal>{3, 1, 1, 1, 1, 1}));
}

TEST(DrawingAdapter, SharpCornersKeepTheirMiterUpToTenWidths)
{
    // A corner of about 14 degrees: its miter is some 8 widths long, within the limit of 10.
    auto n = Stroke(0, {{10, 50}, {90, 50}, {10, 30}}, 6.0f);
    QImage img = Canvas(130, 100);
    DrawOn(img, *n);
    EXPECT_TRUE(Inked(img, 108, 52));
    EXPECT_FALSE(Inked(img, 125, 52));
    // A corner of about 7 degrees (a miter of 16 widths) is bevelled at the corner.
    auto sharp = Stroke(0, {{10, 50}, {90, 50}, {10, 40}}, 6.0f);
    QImage img2 = Canvas(130, 100);
    DrawOn(img2, *sharp);
    int right = 0;
    for (int y = 0; y < img2.height(); ++y)
        for (int x = 0; x < img2.width(); ++x)
            if (Inked(img2, x, y))
                right = std::max(right, x);
    EXPECT_GE(right, 89);
    EXPECT_LE(right, 93);
}

TEST(DrawingAdapter, BadWidthsDrawAHairline)
{
    // Zero, negative, NaN and huge widths must all still leave ink on the line's centre.
    for (float w : {0.0f, -3.0f, std::nanf(""), 1e30f}) {
        SCOPED_TRACE(w);
        auto n = Stroke(1, {{10, 50}, {90, 50}}, w);
        QImage img = Canvas();
        DrawOn(img, *n);
        EXPECT_TRUE(Inked(img, 50, 50));
    }
}

// A line one device pixel wide at a whole coordinate lands on the one column (or row) that
// coordinate names, at full strength; other widths and views are drawn as before.
TEST(DrawingAdapter, ThinLinesLandOnOneColumn)
{
    // The line is drawn through the adapter's DrawLine, through StrokePath with a QPen, or by
    // plain QPainter under ThinLineAlignment. Expected columns must be pure black and every other
    // column pure white, so no half-covered column passes.
    enum class Way { Adapter, Stroker, Painter };
    struct Case {
        const char* name;
        Way way;
        double width;          // 0: cosmetic
        QTransform view;
        bool smooth;
        std::vector<int> dark;  // columns fully inked, none half
    } cases[] = {
        {"adapter, 1 wide", Way::Adapter, 1.0, {}, true, {20}},
        {"plain pen, 1 wide", Way::Stroker, 1.0, {}, true, {20}},
        {"on the painter, 1 wide", Way::Painter, 1.0, {}, true, {20}},
        {"cosmetic", Way::Painter, 0.0, {}, true, {20}},
        {"3 wide", Way::Painter, 3.0, {}, true, {19, 20, 21}},
        {"2 wide stays between", Way::Painter, 2.0, {}, true, {19, 20}},
        {"0.5 wide at zoom 2", Way::Painter, 0.5, QTransform::fromScale(2, 2), true, {40}},
        {"zoom 2 and moved", Way::Adapter, 0.5, QTransform::fromTranslate(3, 0).scale(2, 2), true, {43}},
        {"turned", Way::Painter, 1.0, QTransform().translate(30, 0).rotate(30), true, {}},
        {"unsmoothed", Way::Painter, 1.0, {}, false, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img(80, 80, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, c.smooth);
            p.setTransform(c.view);
            const QPointF a(20, 5), b(20, 35);
            if (c.way == Way::Adapter) {
                drawing::PenSpec pen;
                pen.width = float(c.width);
                drawing::DrawLine(p, a, b, pen);
            } else {
                QPen pen(Qt::black, c.width);
                if (c.way == Way::Stroker) {
                    QPainterPath path(a);
                    path.lineTo(b);
                    drawing::StrokePath(p, path, pen);
                } else {
                    p.setPen(pen);
                    // The alignment guard lives until the end of this block, so it covers the
                    // drawLine.
                    const drawing::ThinLineAlignment aligned(p);
                    p.drawLine(a, b);
                }
            }
        }
        // An empty list marks the turned view, which is compared against the same line drawn
        // without any alignment.
        if (c.dark.empty()) {
            // Turned views are not moved: the line lies where it would without alignment.
            QImage plain(80, 80, QImage::Format_ARGB32);
            plain.fill(Qt::white);
            QPainter p(&plain);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.view);
            p.setPen(QPen(Qt::black, c.width));
            p.drawLine(QPointF(20, 5), QPointF(20, 35));
            p.end();
            EXPECT_EQ(img, plain);
            continue;
        }
        // The sampled row is y 20 in user units, which lands at 40 under a scale of 2. In the
        // "moved" case, x 20 lands at 3 + 2 × 20 = 43.
        const int row = c.view.isScaling() ? 40 : 20;
        for (int x = 0; x < img.width(); ++x) {
            const bool dark = std::find(c.dark.begin(), c.dark.end(), x) != c.dark.end();
            EXPECT_EQ(img.pixel(x, row), dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << "column " << x;
        }
    }
}

// A clip to a rectangle far larger than the device keeps only what shows, under plain,
// turned, sheared and nearly flattening transforms; one near the device clips as Qt does.
// Both draw the same pixels as the whole rectangle, but for rounding on turned edges far
// from the origin. A transform that flattens everything onto a line shows nothing either way.
TEST(DrawingAdapter, ClipToRectKeepsOnlyTheShownPartAndDrawsTheSame)
{
    const struct {
        const char* name;
        QTransform transform;
    } cases[] = {
        {"plain", QTransform()},
        {"sheared", QTransform(1, 0, 1, 1, 0, 0)},
        {"turned", QTransform().rotate(30)},
        {"halved", QTransform::fromScale(0.5, 0.5)},
        {"nearly flat", QTransform(1, 1, 1, 1.001, 0, 0)},
        {"flat", QTransform(1, 1, 1, 1, 0, 0)},
    };
    const struct {
        QRectF rect;
        bool huge;
    } rects[] = {
        {QRectF(9, 9, 30, 20), false},
        {QRectF(-40, 9, 150, 90), false},
        {QRectF(9, 9, 302, 4.0e4), true},
        {QRectF(-4.0e4, -3, 8.0e4, 40), true},
    };
    for (const auto& c : cases) {
        for (const auto& r : rects) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(r.rect.height()));
            QRectF kept;
            // The bounded pass clips with ClipToRect and the other with Qt's own clip. Both must
            // leave the world transform unchanged, and `kept` records the bounded clip's box in
            // device space.
            auto paint = [&](bool bounded) {
                QImage img = Canvas(64, 64);
                QPainter p(&img);
                p.setTransform(c.transform);
                if (bounded)
                    drawing::ClipToRect(p, r.rect);
                else
                    p.setClipRect(r.rect, Qt::IntersectClip);
                EXPECT_EQ(p.worldTransform(), c.transform);
                if (bounded && p.combinedTransform().isInvertible())
                    kept = p.combinedTransform().map(p.clipPath()).boundingRect();
                p.setRenderHint(QPainter::Antialiasing, true);
                // The fill covers far more than any rect, so the pixels show exactly what the clip
                // lets through.
                p.fillRect(QRectF(-1.0e6, -1.0e6, 2.0e6, 2.0e6), Qt::black);
                return img;
            };
            const QImage bounded = paint(true), whole = paint(false);
            if (!c.transform.isInvertible()) {
                EXPECT_EQ(bounded, Canvas(64, 64));
                EXPECT_EQ(whole, Canvas(64, 64));
                continue;
            }
            // Small rects must match pixel for pixel. Huge ones must keep a device box within ±500
            // and differ by at most 2 grey levels.
            if (!r.huge) {
                EXPECT_EQ(bounded, whole);
                continue;
            }
            EXPECT_TRUE(QRectF(-500, -500, 1000, 1000).contains(kept)) << kept.width() << " x " << kept.height();
            int worst = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    worst = std::max(worst, std::abs(qGray(bounded.pixel(x, y)) - qGray(whole.pixel(x, y))));
            EXPECT_LE(worst, 2);
        }
    }
}

namespace {

// The box around the pixels that are not white.
QRect InkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Inked(img, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Text goes to the font engine only while its glyphs stay small under the transform, and
// a glyph stretched the most the transform does counts: a shear or a flattening keeps the
// area of a glyph but stretches it past what the engine can rasterise.
TEST(DrawingAdapter, TextIsRoutedByTheStretchOfItsGlyphs)
{
    struct Case {
        const char* name;
        QTransform transform;
        drawing::TextRoute route;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A 16-pixel glyph sheared 20 times, or scaled 500 wide and 0.002 tall, keeps a modest area
    // but is stretched far, so it goes to outlines. At 6e6 or 10,000 times, or under NaN, infinite
    // or collapsing transforms, it goes nowhere.
    const Case cases[] = {
        {"plain", QTransform(), drawing::TextRoute::Glyphs},
        {"turned", QTransform().rotate(30), drawing::TextRoute::Glyphs},
        {"zoomed out", QTransform::fromScale(0.01, 0.01), drawing::TextRoute::Glyphs},
        {"zoomed 100 times", QTransform::fromScale(100, 100), drawing::TextRoute::Outlines},
        {"sheared 20 times", QTransform(1, 0, 20, 1, 0, 0), drawing::TextRoute::Outlines},
        {"flattened: 500 wide", QTransform::fromScale(500, 0.002), drawing::TextRoute::Outlines},
        {"sheared 6e6 times", QTransform(1, 0, 6e6, 1, 0, 0), drawing::TextRoute::None},
        {"zoomed 10,000 times", QTransform::fromScale(1e4, 1e4), drawing::TextRoute::None},
        {"scaled to nothing", QTransform::fromScale(0, 0), drawing::TextRoute::None},
        {"flattened to a line", QTransform::fromScale(1, 0), drawing::TextRoute::None},
        {"not a number", QTransform(nan, 0, 0, 1, 0, 0), drawing::TextRoute::None},
        {"infinite offset", QTransform(1, 0, 0, 1, inf, 0), drawing::TextRoute::None},
        {"offset of no number", QTransform(1, 0, 0, 1, 0, nan), drawing::TextRoute::None},
    };
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    for (const Case& c : cases)
        EXPECT_EQ(drawing::RouteText(font, c.transform), c.route) << c.name;
    QFont none = font;
    none.setPixelSize(20000);
    // A 20000-pixel font is routed nowhere even without any transform.
    EXPECT_EQ(drawing::RouteText(none, QTransform()), drawing::TextRoute::None);
}

// Text drawn as outlines lands where QPainter draws it, in a box with each alignment and on
// a baseline; under the transforms the font engine overflowed on, it is drawn or left out.
TEST(DrawingAdapter, TextAsOutlinesLandsWhereThePainterDrawsIt)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(10);
    // A glyph 200 pixels high: drawn as outlines.
    const QTransform zoom = QTransform::fromScale(20, 20);
    ASSERT_EQ(drawing::RouteText(font, zoom), drawing::TextRoute::Outlines);
    const QRectF box(1, 1, 30, 20);
    const int flags[] = {int(Qt::AlignLeft | Qt::AlignTop), int(Qt::AlignCenter), int(Qt::AlignRight | Qt::AlignBottom),
                         int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine)};
    const auto drawn = [&](auto draw) {
        QImage img = Canvas(640, 440);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(zoom);
        p.setFont(font);
        p.setPen(Qt::black);
        draw(p);
        p.end();
        return InkBox(img);
    };
    for (int f : flags) {
        SCOPED_TRACE(f);
        const QRect painter = drawn([&](QPainter& p) { p.drawText(box, f, QStringLiteral("Hi\nab")); });
        const QRect outlines = drawn([&](QPainter& p) { drawing::DrawText(p, box, f, QStringLiteral("Hi\nab")); });
        ASSERT_FALSE(painter.isEmpty());
        // Each edge of the ink box must lie within 12 device pixels of QPainter's, which is 0.6
        // user units at the 20× zoom.
        for (int d : {outlines.left() - painter.left(), outlines.top() - painter.top(),
                      outlines.right() - painter.right(), outlines.bottom() - painter.bottom()})
            EXPECT_LE(std::abs(d), 12) << "painter " << painter.x() << "," << painter.y() << " " << painter.width()
                                      << "x" << painter.height() << " outlines " << outlines.x() << ","
                                      << outlines.y() << " " << outlines.width() << "x" << outlines.height();
    }
    const QRect painter = drawn([&](QPainter& p) { p.drawText(QPointF(2, 12), QStringLiteral("Hi")); });
    const QRect outlines = drawn([&](QPainter& p) { drawing::DrawText(p, QPointF(2, 12), QStringLiteral("Hi")); });
    // For text on a baseline, the two corners must each lie within 8 pixels of QPainter's,
    // measured as Manhattan distance.
    EXPECT_LE((outlines.topLeft() - painter.topLeft()).manhattanLength(), 8);
    EXPECT_LE((outlines.bottomRight() - painter.bottomRight()).manhattanLength(), 8);

    // These transforms have no pixel expectations: the rect and baseline calls just have to
    // return, whether the text is drawn or left out.
    for (const QTransform& t : {QTransform(1, 0, 2000, 1, 0, 0), QTransform(1, 0, 6e6, 1, 0, 0),
                                QTransform::fromScale(500, 0.002), QTransform(1, 0, 20, 1, -200, 0)}) {
        QImage img = Canvas(64, 48);
        QPainter p(&img);
        p.setTransform(t);
        p.setFont(font);
        p.setPen(Qt::black);
        drawing::DrawText(p, QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("HHHH"));
        drawing::DrawText(p, QPointF(0, 10), QStringLiteral("HHHH"));
    }
}
