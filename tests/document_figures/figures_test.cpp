// Lines, polygon figures, fixed figures and arcs: built geometry, handle tables (which
// handle a point hits, what a drag does) and measurement labels.

#include "FigureSupport.h"

#include "Clock.h"
#include "PenNodeArcAndAngle.h"
#include "PenNodeLine.h"
#include "PenNodeTriFigure.h"
#include "VertexHandles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace figtest;

namespace {

// Copies the node's points into plain integer pairs so a whole point list can be compared with one
// EXPECT_EQ and printed on failure.
std::vector<PointI> PointsOf(const PenNode& n)
{
    std::vector<PointI> out;
    for (const auto& p : n.GetPoints())
        out.emplace_back(p.x, p.y);
    return out;
}

// Adds each point with the arguments 1 and 0, then recalculates the bounds, so the returned line
// already has the bounds that later assertions compare against.
std::unique_ptr<PenNode_Line> LineFrom(std::initializer_list<PointI> moves)
{
    auto n = std::make_unique<PenNode_Line>();
    for (PointI p : moves)
        n->AddPointXY(p.x, p.y, 1, 0);
    n->RecalcBounds();
    return n;
}

// Sets property 13 to the kind before setting the rectangle, which is the order under which the
// cases below expect the rectangle to produce that kind's vertices.
std::unique_ptr<PenNode_TriFigure> Polygon(int kind, RectLTRB r)
{
    auto n = std::make_unique<PenNode_TriFigure>();
    SetInt(*n, 13, kind);
    SetRect(*n, r.left, r.top, r.right, r.bottom);
    return n;
}

} // namespace

// A line keeps only its first and newest points, so four moves leave (100, 100) and (300, 100).
// The bounds are those points widened by 10 on every side: x is 100 − 10 = 90, width 200 + 20 =
// 220 and height 0 + 20 = 20. Both labels sit at the midpoint (200, 100) and read the length 200.
TEST(Lines, KeepTheFirstAndTheNewestPointAndMeasureTheirLength)
{
    auto n = LineFrom({{100, 100}, {150, 130}, {220, 90}, {300, 100}});
    EXPECT_EQ(PointsOf(*n), (std::vector<PointI>{{100, 100}, {300, 100}}));
    EXPECT_EQ(n->GetBounds(), RectXYWH(90, 90, 220, 20));
    const auto labels = n->Labels();
    // There are exactly two labels, and the loop requires both to carry the same place and the
    // same value.
    ASSERT_EQ(labels.size(), 2u);
    for (const auto& l : labels) {
        EXPECT_EQ(l.at, QPointF(200, 100));
        EXPECT_EQ(vertex::LabelText(l.value), "200.0");
    }
    // Only the dash kind is a property of a line; the rectangle is not.
    SetRect(*n, 0, 0, 5, 5);
    SetInt(*n, 16, 4);
    EXPECT_EQ(n->GetBounds(), RectXYWH(90, 90, 220, 20));
    EXPECT_EQ(n->GetDashKind(), 4);
}

// The cases put each vertex's hit square from vertex − 8 to vertex + 7. (107, 107) still hits the
// start at 100, while x 108 already falls to the body. (292, 92) is the first pixel of the square
// around the end at 300. Handle codes are 100 plus the vertex index.
TEST(Lines, HandleTable)
{
    struct Case {
        const char* name;
        PointI at;
        int code;
    };
    auto n = LineFrom({{100, 100}, {300, 100}});
    const Case cases[] = {
        {"start vertex", {100, 100}, 100},
        {"start square, last pixel in", {107, 107}, 100},
        {"just past the start square: body", {108, 100}, HandleBody},
        {"end vertex", {300, 100}, 101},
        {"end square, first pixel in", {292, 92}, 101},
        {"far away", {10, 10}, HandleNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(n->HitTestHandle(c.at.x, c.at.y), c.code);
    }
    // A hidden line reports no handle, even on its own vertex.
    n->SetState(StateHidden);
    EXPECT_EQ(n->HitTestHandle(100, 100), HandleNone);
}

// Each case rotates a fresh line and reads one vertex's on-screen position. It then drags that
// vertex by a screen-space delta and expects the new on-screen position to be the old one plus the
// delta. The vertex must therefore follow the pointer whatever the rotation; the 1 px tolerance
// allows for integer rounding of the turned points.
TEST(Lines, VertexDragsFollowThePointerOnTurnedObjects)
{
    struct Case {
        const char* name;
        float rotate;
        int handle;
        PointI delta;
    };
    const Case cases[] = {
        {"end by (10, 0)", 0.0f, 101, {10, 0}},
        {"start by (-7, 4)", 0.0f, 100, {-7, 4}},
        {"turned a quarter: end by (0, 10)", 90.0f, 101, {0, 10}},
        {"turned 30 degrees: start by (12, -9)", 30.0f, 100, {12, -9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = LineFrom({{100, 100}, {200, 100}});
        n->Rotate(c.rotate);
        // Handle codes start at 100 for vertex 0, so 101 is the end of a two-point line.
        const int index = c.handle - 100;
        PointI before;
        n->GetTransformedPoint(before, index);
        // OnHandleClick chooses which handle the following DragHandle moves; the drag gets the
        // pointer's previous position and its new one.
        n->OnHandleClick(c.handle);
        n->DragHandle(before.x, before.y, before.x + c.delta.x, before.y + c.delta.y);
        PointI after;
        n->GetTransformedPoint(after, index);
        EXPECT_NEAR(after.x, before.x + c.delta.x, 1);
        EXPECT_NEAR(after.y, before.y + c.delta.y, 1);
    }
    // Unturned: the end moves by the delta and the bounds grow.
    auto n = LineFrom({{100, 100}, {200, 100}});
    n->OnHandleClick(101);
    n->DragHandle(200, 100, 210, 100);
    EXPECT_EQ(PointsOf(*n)[1], PointI(210, 100));
    // The bounds follow the moved end: the right edge goes to 210 + 10 = 220, so the width from 90
    // is 130, and the height stays 20.
    EXPECT_EQ(n->GetBounds(), RectXYWH(90, 90, 130, 20));
    // A handle naming no vertex moves nothing.
    n->OnHandleClick(105);
    n->DragHandle(0, 0, 50, 50);
    EXPECT_EQ(PointsOf(*n), (std::vector<PointI>{{100, 100}, {210, 100}}));
}

// For a 100 × 60 rectangle, kinds 0 to 2 and 6 to 9 put their vertices on the rectangle and keep
// it as their bounds. Kinds 3 to 5 produce vertices within the rectangle's width and get square
// bounds of 110 × 110 instead.
TEST(PolygonFigures, VerticesOfEveryKind)
{
    struct Case {
        int kind;
        std::vector<PointI> vertices;
    };
    const Case cases[] = {
        {0, {{50, 0}, {100, 60}, {0, 60}}},
        {1, {{0, 0}, {100, 60}, {0, 60}}},
        {2, {{0, 0}, {100, 0}, {100, 60}, {0, 60}}},
        {3, {{20, 90}, {49, 0}, {79, 90}, {2, 34}, {97, 34}}},
        {4, {{49, 0}, {97, 34}, {79, 90}, {20, 90}, {2, 34}}},
        {5, {{100, 50}, {74, 93}, {24, 93}, {0, 49}, {25, 6}, {75, 6}}},
        {6, {{50, 0}, {100, 30}, {50, 60}, {0, 30}}},
        {7, {{0, 15}, {75, 15}, {75, 0}, {100, 30}, {75, 60}, {75, 45}, {0, 45}}},
        {8, {{0, 30}, {25, 0}, {25, 15}, {75, 15}, {75, 0}, {100, 30}, {75, 60}, {75, 45}, {25, 45}, {25, 60}}},
        {9, {{33, 0}, {100, 0}, {67, 60}, {0, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto n = Polygon(c.kind, RectLTRB(0, 0, 100, 60));
        EXPECT_EQ(PointsOf(*n), c.vertices);
        // Kinds 3 to 5 are the ones whose bounds become the 110 × 110 square, the larger side 100
        // plus 10; every other kind keeps the rectangle.
        const bool regular = c.kind >= 3 && c.kind <= 5;
        EXPECT_EQ(n->GetBounds(), regular ? RectXYWH(0, 0, 110, 110) : RectXYWH(0, 0, 100, 60));
    }
}

// A 200 × 100 rectangle gives kind 3 square bounds of 210 × 210 from the same corner, the larger
// side plus 10, just as 100 gives 110 above.
TEST(PolygonFigures, StarDraggedWideBecomesSquare)
{
    auto n = Polygon(3, RectLTRB(10, 20, 210, 120));
    EXPECT_EQ(n->GetBounds(), RectXYWH(10, 20, 210, 210));
    // The page's recalculation then puts 10 pixels around the vertices.
    n->RecalcBounds();
    // Only x is checked; the seeds INT32_MAX and INT32_MIN let the first vertex set both ends of
    // the range.
    int minX = INT32_MAX, maxX = INT32_MIN;
    for (const PointI& p : PointsOf(*n)) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_EQ(n->GetBounds().X, minX - 10);
    EXPECT_EQ(n->GetBounds().Width, maxX - minX + 20);
}

// Kind 12 is none of the listed kinds. Setting the rectangle afterwards moves the bounds to (100,
// 100, 200 × 100), but the four corners built for the earlier kind-2 rectangle at 0 to 40 stay as
// they were.
TEST(PolygonFigures, UnknownKindKeepsItsPoints)
{
    auto n = Polygon(2, RectLTRB(0, 0, 40, 40));
    SetInt(*n, 13, 12);
    SetRect(*n, 100, 100, 300, 200);
    EXPECT_EQ(PointsOf(*n), (std::vector<PointI>{{0, 0}, {40, 0}, {40, 40}, {0, 40}}));
    EXPECT_EQ(n->GetBounds(), RectXYWH(100, 100, 200, 100));
}

// This is a 30–40–50 right triangle with the right angle at (0, 40). The first three labels are
// the vertex angles 36.9, 53.1 and 90.0, from tangents 30/40 and 40/30. The next three sit at the
// side midpoints (15, 20), (15, 40) and (0, 20). Their values are 12.5, 7.5 and 10.0 for pixel
// lengths 50, 30 and 40.
TEST(PolygonFigures, RightTriangleLabels)
{
    auto n = Polygon(1, RectLTRB(0, 0, 30, 40));
    EXPECT_EQ(PointsOf(*n), (std::vector<PointI>{{0, 0}, {30, 40}, {0, 40}}));
    std::vector<std::pair<QPointF, QString>> got;
    for (const auto& l : n->Labels())
        got.emplace_back(l.at, vertex::LabelText(l.value));
    const std::vector<std::pair<QPointF, QString>> want{
        {{0, 0}, "36.9"},   {{30, 40}, "53.1"},  {{0, 40}, "90.0"},
        {{15, 20}, "12.5"}, {{15, 40}, "7.5"}, {{0, 20}, "10.0"},
    };
    // The comparison depends on order: angles come first in vertex order, then the sides starting
    // with the one from vertex 0 to vertex 1.
    EXPECT_EQ(got, want);
}

TEST(PolygonFigures, TriangleCirclesAlsoWithAVerticalSide)
{
    // Right triangle with a vertical and a horizontal leg of 200: inradius 200 - 100 * sqrt(2).
    auto n = Polygon(1, RectLTRB(100, 50, 300, 250));
    // With legs a = b = 200 and hypotenuse c = 200√2, the inradius (a + b − c) / 2 is about 58.6.
    // The centre lies r in from the right-angle corner (100, 250) along both legs.
    const QRectF in = n->InscribedCircle();
    const double r = 200.0 - 100.0 * std::sqrt(2.0);
    EXPECT_NEAR(in.center().x(), 100 + r, 1.5);
    EXPECT_NEAR(in.center().y(), 250 - r, 1.5);
    EXPECT_NEAR(in.width(), 2 * r, 1.5);
    // A right triangle's circumcircle has the hypotenuse as its diameter. Its centre is therefore
    // the hypotenuse midpoint (200, 150) and its width is 200√2 ≈ 282.8.
    const QRectF out = n->CircumscribedCircle();
    EXPECT_NEAR(out.center().x(), 200, 1.0);
    EXPECT_NEAR(out.center().y(), 150, 1.0);
    EXPECT_NEAR(out.width(), 2 * 100 * std::sqrt(2.0), 2.0);
    // Two points: no circles.
    PenNode_TriFigure two;
    two.AddPointXY(0, 0, 1, 0);
    two.AddPointXY(5, 5, 1, 0);
    EXPECT_TRUE(two.InscribedCircle().isEmpty());
}

// After RecalcBounds, the 100 × 60 rectangle has bounds widened by 10 on each side. (100, 0) hits
// vertex 1, (3, 57) lands inside the square of vertex 3 at (0, 60), and the centre is body.
// Dragging vertex 2 from (100, 60) to (130, 70) grows the bounds to 150 × 90: the right edge
// becomes 130 + 10 and the bottom 70 + 10.
TEST(PolygonFigures, VertexHandlesAndDrags)
{
    auto n = Polygon(2, RectLTRB(0, 0, 100, 60));
    n->RecalcBounds();
    EXPECT_EQ(n->GetBounds(), RectXYWH(-10, -10, 120, 80));
    EXPECT_EQ(n->HitTestHandle(100, 0), 101);
    EXPECT_EQ(n->HitTestHandle(3, 57), 103);
    EXPECT_EQ(n->HitTestHandle(50, 30), HandleBody);
    n->OnHandleClick(102);
    n->DragHandle(100, 60, 130, 70);
    EXPECT_EQ(PointsOf(*n)[2], PointI(130, 70));
    EXPECT_EQ(n->GetBounds(), RectXYWH(-10, -10, 150, 90));
}

// A fill whose alpha is 0 stays 0 whatever the object alpha, and an opaque fill takes the object
// alpha. An object alpha of 0 gives the fill alpha 1, not 0. The outline colour takes the object
// alpha directly, including 0. The fill's red channel is left untouched.
TEST(FillAlpha, TransparentFillsStayTransparent)
{
    struct Case {
        const char* name;
        Color fill;
        int alpha;
        int fillAlpha;
        int outlineAlpha;
    };
    const Case cases[] = {
        {"transparent fill stays", Color(0, 10, 20, 30), 128, 0, 128},
        {"opaque fill follows", Color(255, 10, 20, 30), 128, 128, 128},
        {"alpha 0 keeps the fill just visible", Color(255, 10, 20, 30), 0, 1, 0},
    };
    // The checker gets one fully transparent pixel at (0, 0). This lets the loop check that an
    // image fill keeps transparent pixels at 0 while the other pixels take the object alpha, or 1
    // when that alpha is 0.
    QImage img = Checker(4, 4);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenNode_TriFigure tri;
        PenNode_FixFigure fix;
        tri.SetFillColor(c.fill);
        fix.SetFillColor(c.fill);
        tri.SetAlpha(uint8_t(c.alpha));
        fix.SetAlpha(uint8_t(c.alpha));
        EXPECT_EQ(tri.GetFillColor().GetA(), c.fillAlpha);
        EXPECT_EQ(fix.GetFillColor().GetA(), c.fillAlpha);
        EXPECT_EQ(tri.GetColor().GetA(), c.outlineAlpha);
        EXPECT_EQ(fix.GetFillColor().GetR(), 10);
        // Setting a fill image and then the alpha again applies the alpha to the image's pixels
        // rather than to the fill colour.
        fix.SetFillImage(&img);
        fix.SetAlpha(uint8_t(c.alpha));
        EXPECT_EQ(qAlpha(fix.GetFillImage()->pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(fix.GetFillImage()->pixel(1, 1)), c.alpha == 0 ? 1 : c.alpha);
        // A colour drops the image; a null image is ignored.
        fix.SetFillColor(c.fill);
        EXPECT_EQ(fix.GetFillImage(), nullptr);
        fix.SetFillImage(nullptr);
        EXPECT_EQ(fix.GetFillImage(), nullptr);
    }
}

// Built outlines sit 5 px inside the stored rectangle on each side. A circle squares its bounds to
// the width, so both 200 × 100 and 200 × 6 become 200 × 200 with a 190 × 190 outline. A box only 9
// wide gets no horizontal inset, zero width gives an empty path, and kind 9 builds nothing. In
// every case but the circle the bounds stay as set.
TEST(FixedFigures, OutlineGeometryByKind)
{
    struct Case {
        const char* name;
        int kind;
        RectLTRB rect;
        QRectF outline;      // bounding rectangle of the built outline (empty: no outline)
        RectXYWH boundsAfter;
    };
    const Case cases[] = {
        {"ellipse inset by 5", 0, {0, 0, 200, 100}, {5, 5, 190, 90}, {0, 0, 200, 100}},
        {"circle squares its bounds", 1, {0, 0, 200, 100}, {5, 5, 190, 190}, {0, 0, 200, 200}},
        {"rounded rectangle", 2, {10, 10, 110, 60}, {15, 15, 90, 40}, {10, 10, 100, 50}},
        {"cube", 3, {0, 0, 100, 100}, {5, 5, 90, 90}, {0, 0, 100, 100}},
        {"cone", 4, {0, 0, 100, 100}, {5, 5, 90, 90}, {0, 0, 100, 100}},
        {"cylinder", 5, {0, 0, 100, 100}, {5, 5, 90, 90}, {0, 0, 100, 100}},
        {"narrower than its margins: fills the box across", 0, {0, 0, 9, 100}, {0, 5, 9, 90}, {0, 0, 9, 100}},
        {"a thin circle squares its box", 1, {0, 0, 200, 6}, {5, 5, 190, 190}, {0, 0, 200, 200}},
        {"no width: nothing", 0, {0, 0, 0, 100}, {}, {0, 0, 0, 100}},
        {"unknown kind: nothing", 9, {0, 0, 100, 100}, {}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenNode_FixFigure n;
        SetInt(n, 13, c.kind);
        SetRect(n, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        const QPainterPath path = n.OutlinePath();
        // An empty expected rectangle stands for no outline at all, so the path itself must be
        // empty, not merely small.
        if (c.outline.isEmpty()) {
            EXPECT_TRUE(path.isEmpty());
        } else {
            const QRectF b = path.boundingRect();
            EXPECT_NEAR(b.left(), c.outline.left(), 0.5);
            EXPECT_NEAR(b.top(), c.outline.top(), 0.5);
            EXPECT_NEAR(b.width(), c.outline.width(), 0.5);
            EXPECT_NEAR(b.height(), c.outline.height(), 0.5);
        }
        EXPECT_EQ(n.GetBounds(), c.boundsAfter);
    }
}

TEST(FixedFigures, CubeHiddenEdgeAndThinPens)
{
    PenNode_FixFigure cube;
    SetInt(cube, 13, 3);
    SetRect(cube, 0, 0, 100, 100);
    const QPainterPath path = cube.OutlinePath();
    // The hidden vertical edge runs at L + W / 4 = 5 + 22 from the top to B - H / 4.
    int onEdge = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        // This counts path elements lying on that vertical line between its ends. More than four
        // are required, so a single two-point segment would not pass.
        if (e.x == 27.0 && e.y >= 5.0 && e.y <= 73.0)
            ++onEdge;
    }
    EXPECT_GT(onEdge, 4);

    // Pen widths whose dash steps would be 0 still build a bounded outline.
    for (int kind : {3, 4, 5}) {
        SCOPED_TRACE(kind);
        PenNode_FixFigure thin;
        thin.SetPenWidth(0.1f);
        SetInt(thin, 13, kind);
        SetRect(thin, 0, 0, 400, 400);
        const QPainterPath p = thin.OutlinePath();
        EXPECT_FALSE(p.isEmpty());
        // The element cap checks that building the outline with a 0.1 pen ends after a bounded
        // number of steps.
        EXPECT_LT(p.elementCount(), 100000);
    }
    // Huge stored bounds are bounded too.
    PenNode_FixFigure huge;
    SetInt(huge, 13, 4);
    // Bounds of two billion on each side must still keep the outline under the same element cap.
    SetRect(huge, 0, 0, 2000000000, 2000000000);
    EXPECT_LT(huge.OutlinePath().elementCount(), 100000);
}

// 30 → 120 sweeps 90, and 350 → 10 sweeps −340 without wrapping to +20. 0 → 720 keeps a full 360,
// while 725 reduces to 5, and negative turns mirror this. A huge end reduces by fmod, an infinite
// start gives 10, and NaN gives 0. The outline is empty exactly when the sweep is 0.
TEST(Arcs, SweepIsBroughtIntoRange)
{
    struct Case {
        float start, end, sweep;
    };
    const Case cases[] = {
        {30, 120, 90},     {350, 10, -340},  {0, 360, 360},  {0, 720, 360},    {0, 725, 5},
        {0, -360, -360},   {0, -725, -5},    {0, 1e30f, std::fmod(1e30f, 360.0f)},
        {std::numeric_limits<float>::infinity(), 10, 10}, {std::nanf(""), std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.end);
        PenNode_ArcAndAngle n;
        n.SetAngles(c.start, c.end);
        EXPECT_FLOAT_EQ(n.Sweep(), c.sweep);
        EXPECT_LE(std::fabs(n.Sweep()), 360.0f);
        SetRect(n, 0, 0, 110, 110);
        EXPECT_EQ(n.OutlinePath().isEmpty(), c.sweep == 0.0f);
    }
}

TEST(Arcs, HandlesSitOnTheArcsEnds)
{
    struct Case {
        const char* name;
        int kind;
        PointI at;
        int code;
    };
    // Square 100 at (5, 5): centre (55, 55), radius 50; start 30 at (98, 79), end 120 at (31, 98).
    const Case cases[] = {
        {"arc start", 0, {98, 79}, 101},      {"arc end", 0, {31, 98}, 102},
        {"sector start", 1, {107, 88}, 101},  {"sector end", 1, {22, 89}, 102},
        {"angle start", 2, {89, 70}, 101},    {"angle end", 2, {40, 107}, 102},
        {"angle, outside both", 2, {55, 20}, HandleBody},
        {"kind without handles", 7, {98, 79}, HandleBody},
    };
    // For the same angles, kind 0 puts its handles on the arc itself, while kinds 1 and 2 answer
    // at other points. Kind 7 answers body where kind 0 has its start handle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenNode_ArcAndAngle n;
        SetInt(n, 13, c.kind);
        SetRect(n, 0, 0, 110, 110);
        EXPECT_EQ(n.HitTestHandle(c.at.x, c.at.y), c.code);
    }
}

// Kind 2 with the default angles sweeps 90. On screen, 90 points straight down from the centre
// (55, 55) to (55, 104). Dragging that end to (−45, 55), straight left of the centre, makes the
// sweep 180.
TEST(Arcs, TurningTheEndHandleGrowsTheAngle)
{
    PenNode_ArcAndAngle n;
    SetInt(n, 13, 2);
    SetRect(n, 0, 0, 110, 110);
    EXPECT_EQ(vertex::LabelText(std::fabs(n.Sweep())), "90.0");

    // End at 90 degrees lies straight below the vertex; a quarter turn further is 180.
    n.SetAngles(0.0f, 90.0f);
    QPointF s, e, v;
    ASSERT_TRUE(n.GetHandlePoints(s, e, v));
    EXPECT_EQ(e, QPointF(55, 104));
    n.OnHandleClick(102);
    n.DragHandle(55, 104, -45, 55);
    EXPECT_EQ(vertex::LabelText(std::fabs(n.Sweep())), "180.0");
    // The start handle turns the start angle.
    n.OnHandleClick(101);
    // Dragging the start handle to (55, 155), straight below the centre, sets the start angle to
    // 90, the same downward direction the end had at 90.
    n.DragHandle(int(s.x()), int(s.y()), 55, 155);
    EXPECT_NEAR(n.GetStartAngle(), 90.0f, 0.01f);

    // On a moved figure the handles move with it.
    PenNode_ArcAndAngle moved;
    SetInt(moved, 13, 0);
    SetRect(moved, 0, 0, 110, 110);
    // After translating by 100, the arc's start handle is hit at (198, 79) instead of (98, 79).
    moved.Translate(100, 0);
    EXPECT_EQ(moved.HitTestHandle(198, 79), 101);
}

// Property 14 needs two floats: a one-element list leaves the default start of 30, and a pair sets
// both the start and the end. Once the outline has been built, the 60 × 80 rectangle reads as 80 ×
// 80 bounds, the larger side.
TEST(Arcs, HandedOverAngleProperties)
{
    PenNode_ArcAndAngle n;
    float a = 45.0f, b = 135.0f;
    n.SetProperty(14, {&a});   // one element: ignored
    EXPECT_EQ(n.GetStartAngle(), 30.0f);
    n.SetProperty(14, {&a, &b});
    EXPECT_EQ(n.GetStartAngle(), 45.0f);
    EXPECT_EQ(n.GetEndAngle(), 135.0f);
    SetRect(n, 0, 0, 60, 80);
    n.OutlinePath();
    EXPECT_EQ(n.GetBounds(), RectXYWH(0, 0, 80, 80));
}

namespace {

// Samples the segment from a to b every 0.5 px, end included, and reports whether any sample lies
// inside r. That is fine enough to catch a label box crossed by an arm.
bool SegmentCrosses(const QRectF& r, QPointF a, QPointF b)
{
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    for (double d = 0; d <= length; d += 0.5)
        if (r.contains(a + (b - a) * (d / length)))
            return true;
    return false;
}

} // namespace

// An angle's value stands between its arms, clear of both, at every opening.
TEST(Arcs, TheAngleValueStandsBetweenTheArms)
{
    // The openings range from 15 to 270 degrees; 350 → 10 wraps through 0, and −90 → 0 starts
    // below zero.
    const std::pair<float, float> angles[] = {{30, 120}, {0, 90}, {0, 30}, {200, 215}, {350, 10}, {0, 180}, {0, 270},
                                              {-90, 0}};
    for (const auto& [start, end] : angles) {
        SCOPED_TRACE(std::to_string(start) + " to " + std::to_string(end));
        PenNode_ArcAndAngle n;
        SetInt(n, 13, 2);
        SetRect(n, 100, 100, 410, 410);
        n.SetAngles(start, end);
        QPointF s, e, v;
        ASSERT_TRUE(n.GetHandlePoints(s, e, v));
        // The box is computed for the vertex v returned by GetHandlePoints. The checks require it
        // to miss both arms, v to s and v to e, and not to cover v itself.
        const QRectF box = n.AngleLabelBox(v);
        EXPECT_FALSE(SegmentCrosses(box, v, s));
        EXPECT_FALSE(SegmentCrosses(box, v, e));
        EXPECT_FALSE(box.contains(v));
    }
}

// Measurement labels of polygons keep clear of the vertex and frame handles and of each other.
TEST(PolygonFigures, LabelsKeepClearOfTheHandles)
{
    struct Case {
        const char* name;
        int kind;
        RectLTRB at;
    } cases[] = {
        {"triangle", 0, RectLTRB(100, 100, 300, 260)},
        {"right triangle", 1, RectLTRB(100, 100, 220, 300)},
        {"rectangle", 2, RectLTRB(100, 100, 400, 250)},
        {"small rectangle", 2, RectLTRB(100, 100, 160, 140)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Polygon(c.kind, c.at);
        // With the figure selected, every placed box must miss each frame handle square and each
        // vertex square of kHandleSize. It must also miss every other box and keep its centre
        // within 80 px of its label's anchor.
        n->SetState(StateSelected);
        const auto labels = n->Labels();
        // PlacedLabels returns one box per label in the same order, which the index pairing below
        // relies on.
        const std::vector<QRectF> boxes = vertex::PlacedLabels(*n, labels);
        ASSERT_EQ(boxes.size(), labels.size());
        std::vector<QRectF> handles = vertex::FrameHandleSquares(*n);
        for (const QPointF& p : n->TransformedPointsF())
            handles.push_back(vertex::HandleSquare(p, vertex::kHandleSize).toQRectF());
        for (size_t i = 0; i < boxes.size(); ++i) {
            for (const QRectF& h : handles)
                EXPECT_FALSE(boxes[i].intersects(h)) << vertex::LabelText(labels[i].value).toStdString();
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j]));
            // Near its anchor still.
            EXPECT_LT(std::hypot(boxes[i].center().x() - labels[i].at.x(), boxes[i].center().y() - labels[i].at.y()), 80);
        }
    }
}
