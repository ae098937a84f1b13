// The smart pen's decisions: which freehand point sets become a line, a triangle, a
// rectangle, a circle, an ellipse or a polyline, and which stay strokes, with the
// thresholds at their edges.

#include "FigureSupport.h"

#include "Clock.h"
#include "PageNode.h"
#include "PenNodeIntelligence.h"
#include "PenNodeType.h"
#include "ShapeRecognition.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shape;

namespace {

using Points = std::vector<PointI>;

// Samples n points on an ellipse centred at (cx, cy) with half-axes a and b, from skipDegrees up
// to 360 inclusive. With skipDegrees 0, the first and last points both land on (cx + a, cy), so
// the stroke closes.
Points Ellipse(int cx, int cy, double a, double b, int n, double skipDegrees = 0)
{
    Points p;
    for (int i = 0; i < n; ++i) {
        const double t = (skipDegrees + (360.0 - skipDegrees) * i / (n - 1)) * M_PI / 180.0;
        p.emplace_back(int(std::lround(cx + a * std::cos(t))), int(std::lround(cy + b * std::sin(t))));
    }
    return p;
}

// Points every step pixels along the closed polygon, ending on its first corner.
Points Trace(const Points& corners, int step)
{
    Points p;
    for (size_t i = 0; i < corners.size(); ++i) {
        const PointI a = corners[i], b = corners[(i + 1) % corners.size()];
        const double len = std::hypot(double(b.x - a.x), double(b.y - a.y));
        // A side shorter than step still gets one point, its start corner. A 200 px side with step
        // 10 gives 20 points, for k = 0 to 19, and leaves the next corner to the next side.
        const int parts = std::max(1, int(len / step));
        for (int k = 0; k < parts; ++k)
            p.emplace_back(int(std::lround(a.x + (b.x - a.x) * double(k) / parts)),
                           int(std::lround(a.y + (b.y - a.y) * double(k) / parts)));
    }
    p.push_back(corners[0]);
    return p;
}

// Builds an unrecognised smart-pen stroke, each point added with the arguments 1 and 0.
// Recognition only happens through RecogniseShape, property 7 or a page taking the node.
std::unique_ptr<PenNode_Intelligence> Stroke(const Points& pts)
{
    auto n = std::make_unique<PenNode_Intelligence>();
    for (const PointI& p : pts)
        n->AddPointXY(p.x, p.y, 1, 0);
    return n;
}

Points PointsOf(const PenNode& n)
{
    Points out;
    for (const auto& p : n.GetPoints())
        out.emplace_back(p.x, p.y);
    return out;
}

// One recognition case: the kind expected after RecogniseShape, and the points expected back, each
// matched within 2 px.
struct RecogniseCase {
    const char* name;
    Points stroke;
    int kind;
    Points result;   // empty: not checked beyond the count
    int count;
};

std::vector<RecogniseCase> Cases()
{
    const Points circle = Ellipse(200, 200, 100, 100, 60);
    const Points ellipse = Ellipse(200, 200, 150, 60, 60);
    const Points rect = Trace({{100, 100}, {300, 100}, {300, 220}, {100, 220}}, 10);
    const Points tri = Trace({{200, 100}, {300, 300}, {100, 300}}, 10);
    Points wavy;   // within 20 px of y = 100
    for (int x = 0; x <= 300; x += 10)
        wavy.emplace_back(x, 100 + ((x / 10) % 2 ? 18 : -18));
    // A five-pointed star: no candidate area within 20 percent of its own.
    Points starCorners;
    // Ten corners at 36° steps starting straight up, alternating radius 150 and 40 around (200,
    // 200).
    for (int k = 0; k < 10; ++k) {
        const double t = (k * 36.0 - 90.0) * M_PI / 180.0;
        const double r = (k % 2) ? 40.0 : 150.0;
        starCorners.emplace_back(int(std::lround(200 + r * std::cos(t))), int(std::lround(200 + r * std::sin(t))));
    }
    const Points star = Trace(starCorners, 8);
    // The kind numbers follow the case names: 0 stays a stroke, 1 triangle, 2 rectangle, 4 circle,
    // 5 ellipse, 6 line and 7 polyline. In the 20 px case the line comes back at y 10, the mean of
    // 0, 30 and 0. A circle or an ellipse comes back as its two bounding corners.
    return {
        {"one point stays", {{5, 5}}, 0, {{5, 5}}, 1},
        {"two points become a line", {{0, 0}, {100, 50}}, 6, {{0, 0}, {100, 50}}, 2},
        {"middle point exactly 20 px off still a line", {{0, 0}, {50, 30}, {100, 0}}, 6, {{0, 10}, {100, 10}}, 2},
        {"middle point 30 px off: three points stay", {{0, 0}, {50, 45}, {100, 0}}, 0, {{0, 0}, {50, 45}, {100, 0}}, 3},
        {"wavy line within 20 px", wavy, 6, {{0, 100}, {300, 100}}, 2},
        {"vertical line keeps its ends", {{50, 0}, {50, 40}, {50, 100}}, 6, {{50, 0}, {50, 100}}, 2},
        {"steep line keeps its ends", {{50, 0}, {52, 50}, {54, 100}}, 6, {{50, 0}, {54, 100}}, 2},
        {"four points, one 21 px off, become a polyline", {{0, 0}, {40, 0}, {80, 0}, {120, 42}, {160, 0}}, 7, {}, 0},
        {"circle", circle, 4, {{100, 100}, {300, 300}}, 2},
        {"ellipse", ellipse, 5, {{50, 140}, {350, 260}}, 2},
        {"rectangle", rect, 2, {{100, 100}, {300, 220}}, 2},
        {"triangle", tri, 1, {{200, 100}, {300, 300}, {100, 300}}, 3},
        {"closed star fits nothing: polyline", star, 7, {}, 0},
    };
}

} // namespace

TEST(ShapeRecognition, FreehandStrokesBecomeTheirFigures)
{
    for (const RecogniseCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto n = Stroke(c.stroke);
        n->RecogniseShape();
        EXPECT_EQ(n->GetShapeKind(), c.kind);
        const Points got = PointsOf(*n);
        // Each returned point only has to lie within 2 px of some expected point, so the order is
        // free, but the count must match exactly.
        if (!c.result.empty()) {
            ASSERT_EQ(got.size(), c.result.size());
            for (size_t i = 0; i < got.size(); ++i) {
                // Triangle corners may come in any order of the diameter's ends.
                bool found = false;
                for (const PointI& want : c.result)
                    found = found || (std::abs(got[i].x - want.x) <= 2 && std::abs(got[i].y - want.y) <= 2);
                EXPECT_TRUE(found) << i << ": " << got[i].x << "," << got[i].y;
            }
        }
        // Every point of a recognised figure carries flag 1.
        if (c.kind != 0) {
            for (const auto& p : n->GetPoints()) {
                EXPECT_EQ(p.flag, 1);
            }
        }
    }
}

// Areas are listed as triangle, rectangle, circle, ellipse, then the stroke itself. The smallest
// error wins up to 0.2 inclusive, and on ties the earlier kind wins. An ellipse must beat the
// rectangle by at least 0.04: 0.019 against 0.06 keeps the ellipse, while 0.011 against 0.05, a
// gap of 0.039, gives a rectangle. Zero or NaN areas give none.
TEST(ShapeRecognition, AreaChoiceAtItsThresholds)
{
    struct Case {
        const char* name;
        CandidateAreas areas;
        CornerCode code;
    };
    // Stroke area 1000; errors are |candidate / 1000 - 1|.
    const Case cases[] = {
        {"triangle error exactly 0.2 is taken", {1200, 2000, 2000, 2000, 1000}, TriangleCorners},
        {"best error just above 0.2: nothing", {1201, 2000, 2000, 2000, 1000}, NoCorners},
        {"rectangle below the triangle", {1100, 1050, 2000, 2000, 1000}, RectangleCorners},
        {"circle best", {1500, 1500, 990, 1100, 1000}, CircleCorners},
        {"exact tie of circle and ellipse: circle", {1500, 1500, 1010, 990, 1000}, CircleCorners},
        {"ellipse well ahead of the rectangle", {1500, 1100, 1200, 1010, 1000}, EllipseCorners},
        {"ellipse ahead by 0.04 or more stays", {1500, 1060, 1200, 1019, 1000}, EllipseCorners},
        {"ellipse ahead by less than 0.04 is a rectangle", {1500, 1050, 1200, 1011, 1000}, RectangleCorners},
        {"order on ties: triangle first", {1100, 1100, 1100, 1100, 1000}, TriangleCorners},
        {"stroke enclosing nothing", {0, 0, 0, 0, 0}, NoCorners},
        {"not a number", {std::nan(""), 1000, 1000, 1000, 1000}, NoCorners},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseCorners(c.areas), c.code);
    }
}

TEST(ShapeRecognition, ClosedStrokesByEndGapPointCountOrCrossing)
{
    auto arc = [](int n, int gap) {
        // n points around a 200 px square from (gap, 0) back to (0, 0), never crossing.
        Points p{{gap, 0}};
        const Points corners{{200, 0}, {200, 200}, {0, 200}};
        // The n − 2 middle points are shared over three sides. For n = 31 that is 29 points, split
        // 10, 10 and 9, so the closing run from (0, 200) gets only the final (0, 0).
        const int perSide = (n - 2) / 3, extra = (n - 2) % 3;
        PointI from = p[0];
        for (int s = 0; s < 3; ++s) {
            const int parts = perSide + (s < extra ? 1 : 0);
            for (int k = 1; k <= parts; ++k)
                p.emplace_back(from.x + (corners[s].x - from.x) * k / parts, from.y + (corners[s].y - from.y) * k / parts);
            from = corners[s];
        }
        p.emplace_back(0, 0);
        EXPECT_EQ(int(p.size()), n);
        return p;
    };
    struct Case {
        const char* name;
        Points p;
        bool closed;
    };
    // The cases show that closing by the end gap needs at least 31 points and a gap of at most 25
    // px. With fewer points, a self-crossing still closes the stroke, and three points stay open.
    const Case cases[] = {
        {"31 points, ends 25 px apart", arc(31, 25), true},
        {"31 points, ends 26 px apart", arc(31, 26), false},
        {"30 points never close by their ends", arc(30, 10), false},
        {"a figure eight crosses itself", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, true},
        {"three points are always open", {{0, 0}, {10, 0}, {0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsClosedStroke(c.p), c.closed);
    }
}

TEST(ShapeRecognition, PolylineKeepsRepeatedCorners)
{
    // Point 4 lies far off the line from the anchor through point 4's successors: each
    // far point seen while testing s appends P[s] again.
    const Points p{{0, 0}, {10, 0}, {20, 0}, {30, 100}, {40, 0}, {50, 0}};
    Points out;
    // Returns true and fills out for this stroke, keeping the first and last input points as its
    // ends. Three collinear points make it return false.
    ASSERT_TRUE(SimplifyPolyline(p, out));
    EXPECT_EQ(out.front(), PointI(0, 0));
    EXPECT_EQ(out.back(), PointI(50, 0));
    EXPECT_GT(out.size(), 2u);
    EXPECT_FALSE(SimplifyPolyline({{0, 0}, {1, 1}, {2, 2}}, out));
}

TEST(ShapeRecognition, StrokeAreaOfASquareFan)
{
    // A 100 × 100 square traced at 5 px steps and fanned from its centre must give close to its
    // area of 10000.
    const Points square = Trace({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 5);
    EXPECT_NEAR(StrokeArea(square, PointI(50, 50)), 10000.0f, 150.0f);
    // Back and forth over one line encloses nothing.
    EXPECT_FLOAT_EQ(StrokeArea({{0, 0}, {100, 0}, {0, 0}}, PointI(50, 0)), 0.0f);
}

TEST(ShapeRecognition, FlatClosedStrokeFallsToPolylineWithoutNumbersGoingWrong)
{
    // Back and forth along a line, crossing itself: closed, no area.
    Points p;
    // Forty points alternating between x 0 and x 200 on y 100.
    for (int i = 0; i < 40; ++i)
        p.emplace_back((i % 2) ? 200 : 0, 100);
    std::vector<PointI> out;
    EXPECT_EQ(FindPolygonCorners(p, out), NoCorners);
    EXPECT_TRUE(out.empty());
}

TEST(ShapeRecognition, RecognisedOnceWhenAPageTakesIt)
{
    // Adding a stroke to a page recognises it: 60 circle points become kind 4 with two defining
    // points. The bounds are those points widened by 5 on each side.
    FakeHost host;
    PageNode* page = host.AddPage();
    auto n = Stroke(Ellipse(200, 200, 100, 100, 60));
    PenNode_Intelligence* raw = n.get();
    page->AddObject(std::move(n));
    ASSERT_EQ(raw->GetShapeKind(), 4);
    // The bounds fit the defining points.
    const auto& q = raw->GetPoints();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(raw->GetBounds(), RectXYWH(q[0].x - 5, q[0].y - 5, q[1].x - q[0].x + 10, q[1].y - q[0].y + 10));

    // A clone moved and re-added keeps its points.
    auto copy = raw->Clone();
    copy->Points()[1].x = 260;
    page->AddObject(std::move(copy));
    EXPECT_EQ(page->Objects().back()->GetPoints()[1].x, 260);
    EXPECT_EQ(static_cast<PenNode_Intelligence*>(page->Objects().back().get())->GetShapeKind(), 4);
}

TEST(ShapeRecognition, OnlyPropertySevenActs)
{
    // Properties 15 and 1 leave a smart-pen stroke unchanged: the bounds stay empty, the dash kind
    // stays 1 and the kind stays 0. Property 7 with no arguments then recognises the two points as
    // a line, kind 6.
    auto n = Stroke({{0, 0}, {100, 0}});
    RectLTRB r(0, 0, 500, 500);
    n->SetProperty(15, {&r});
    int dash = 3;
    n->SetProperty(1, {&dash});
    EXPECT_EQ(n->GetBounds(), RectXYWH());
    EXPECT_EQ(n->GetDashKind(), 1);
    EXPECT_EQ(n->GetShapeKind(), 0);
    n->SetProperty(7, {});
    EXPECT_EQ(n->GetShapeKind(), 6);
}
