// The curve graph and plotter: mapping, axes, ticks, labels, the curve, refused ranges,
// and the routing of clicks.

#include "CurvePlotter.h"
#include "curveink.h"
#include "formavia_test_util.h"

#include "FormulaRecord.h"
#include "MathText.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace formavia_test;

namespace {

// The graph of the curve dialog: plotter (1, 1, 787, 641), graph (l, t + 100, r, b - 20).
const RectLTRB kGraph(1, 101, 787, 621);
// Its axis box (l + 30, t + 30, r - 30, b - 35).
constexpr int kL = 31, kT = 131, kR = 757, kB = 586;

struct CurveGraphTest : ::testing::Test {
    CountingOwner owner;
    CCurveGraph graph{&owner, kGraph};
    void plot(const char* linear) { graph.SetFormula(RecordFromLinear(QString::fromLatin1(linear))); }
    void ranges(float xmin, float xmax, float xstep, float ymin, float ymax, float ystep)
    {
        graph.XMin = xmin, graph.XMax = xmax, graph.XStep = xstep;
        graph.YMin = ymin, graph.YMax = ymax, graph.YStep = ystep;
    }
};

QStringList labelTexts(const CurveGeometry& g)
{
    QStringList out;
    for (const auto& l : g.labels)
        out << l.text;
    return out;
}

} // namespace

TEST_F(CurveGraphTest, StartsWithUnitRanges)
{
    EXPECT_FLOAT_EQ(graph.XMin, 0);
    EXPECT_FLOAT_EQ(graph.XMax, 1);
    EXPECT_FLOAT_EQ(graph.XStep, 1);
    EXPECT_FLOAT_EQ(graph.XZero, 0);
    EXPECT_FLOAT_EQ(graph.YMin, 0);
    EXPECT_FLOAT_EQ(graph.YMax, 1);
    EXPECT_FLOAT_EQ(graph.YStep, 1);
    EXPECT_FLOAT_EQ(graph.YZero, 0);
    const RectLTRB box = graph.AxisBox();
    EXPECT_EQ(box.left, kL);
    EXPECT_EQ(box.top, kT);
    EXPECT_EQ(box.right, kR);
    EXPECT_EQ(box.bottom, kB);
}

TEST_F(CurveGraphTest, MapsValuesToPixelsBySinglePrecisionTruncation)
{
    const struct {
        float min, max, value;
        int x, y;
    } cases[] = {
        {0, 1, 0, kL, kB},
        {0, 1, 1, kR, kT},
        {0, 1, 0.5f, 394, 358},                 // 31 + 363, 586 - 227.5 truncated
        {-1, 1, 0, 394, 358},
        {0, 10, 3, 248, 449},                   // 31 + 217.8, 586 - 136.5
        {0, 1, 2, kL + 2 * (kR - kL), kB - 2 * (kB - kT)},
        {1, 1, 5, kL, kB},                      // empty range: the edge
        {2, 1, 5, kL, kB},                      // inverted range: the edge
        {0, 0.0000005f, 1, kL, kB},             // below 0.000001
    };
    for (const auto& c : cases) {
        graph.XMin = c.min, graph.XMax = c.max, graph.YMin = c.min, graph.YMax = c.max;
        EXPECT_EQ(graph.MapX(c.value), c.x) << c.min << ".." << c.max << " at " << c.value;
        EXPECT_EQ(graph.MapY(c.value), c.y) << c.min << ".." << c.max << " at " << c.value;
    }
}

TEST_F(CurveGraphTest, FarValuesStayConvertible)
{
    for (float v : {1e30f, -1e30f, INFINITY, -INFINITY, NAN}) {
        const int x = graph.MapX(v), y = graph.MapY(v);
        EXPECT_LE(std::abs(x), 1000000) << v;
        EXPECT_LE(std::abs(y), 1000000) << v;
    }
}

TEST_F(CurveGraphTest, DefaultsGiveTicksAtZeroAndOneCrossingBottomLeft)
{
    const CurveGeometry g = graph.BuildGeometry();
    ASSERT_TRUE(g.refused.isEmpty());
    const std::vector<QLine> lines = {
        QLine(kL, kB, kR + 20, kB), QLine(kR + 20, kB, kR + 15, kB - 5), QLine(kR + 20, kB, kR + 15, kB + 5),
        QLine(kL, kB + 10, kL, kT - 20), QLine(kL, kT - 20, kL - 5, kT - 15), QLine(kL, kT - 20, kL + 5, kT - 15),
        QLine(kL, kB, kL, kB - 5), QLine(kR, kB, kR, kB - 5),       // x ticks
        QLine(kL, kB, kL + 5, kB), QLine(kL, kT, kL + 5, kT),       // y ticks
    };
    EXPECT_EQ(g.lines, lines);
    EXPECT_EQ(labelTexts(g), (QStringList{"X", "Y", "0", "1", "0", "1"}));
    const RectLTRB x = g.labels[0].rect, y = g.labels[1].rect, one = g.labels[3].rect, yOne = g.labels[5].rect;
    EXPECT_EQ(QRect(x.left, x.top, x.Width(), x.Height()), QRect(kR + 10, kB, 20, 20));
    EXPECT_EQ(QRect(y.left, y.top, y.Width(), y.Height()), QRect(kL - 35, kT - 30, 35, 20));
    EXPECT_EQ(QRect(one.left, one.top, one.Width(), one.Height()), QRect(kR - 20, kB + 2, 40, 13));
    EXPECT_EQ(QRect(yOne.left, yOne.top, yOne.Width(), yOne.Height()), QRect(kL - 35, kT - 10, 35, 20));
    for (const auto& l : g.labels) {
        EXPECT_EQ(l.size, 10);
        EXPECT_TRUE(l.centred);
    }
    EXPECT_TRUE(g.curve.empty());   // no formula
}

TEST_F(CurveGraphTest, TicksFollowTheStepsAndZeros)
{
    ranges(-2, 2, 1, -1, 3, 0.5f);
    graph.XZero = 1;
    graph.YZero = -1;
    const CurveGeometry g = graph.BuildGeometry();
    ASSERT_TRUE(g.refused.isEmpty());
    EXPECT_EQ(labelTexts(g), (QStringList{"X", "Y", "-2", "-1", "0", "1", "2", "-1", "-0.5", "0", "0.5", "1", "1.5",
                                          "2", "2.5", "3"}));
    // The y axis stands at XZero, the x axis at YZero.
    EXPECT_EQ(g.lines[0], QLine(kL, graph.MapY(-1), kR + 20, graph.MapY(-1)));
    EXPECT_EQ(g.lines[3].x1(), graph.MapX(1));
}

TEST_F(CurveGraphTest, StraightLineRunsAlongTheDiagonal)
{
    plot("y=x");
    const CurveGeometry g = graph.BuildGeometry();
    ASSERT_EQ(g.curve.size(), 1u);
    const std::vector<QPoint>& line = g.curve.front();
    ASSERT_GT(line.size(), 200u);
    EXPECT_EQ(line.front(), QPoint(kL, kB));
    for (const QPoint& p : line) {
        const double expected = kB - double(p.x() - kL) * (kB - kT) / (kR - kL);
        EXPECT_NEAR(p.y(), expected, 2.0) << p.x();   // both ends truncated
    }
    // The last sample is at XMax itself.
    EXPECT_EQ(line.back(), QPoint(kR, kT));
    // About one sample every 3 pixels, and XMax.
    EXPECT_LE(int(line.size()), (kR - kL) / 3 + 2);
    for (size_t i = 1; i < line.size(); ++i)
        EXPECT_LE(line[i].x() - line[i - 1].x(), 4);
}

// y=sin(x)/2 is half the sine, not the sine of half x: at most 0.5, at x = 90; and
// y=cos -x/2 is half the cosine of -x, at most 0.5, at x = 0, not the cosine of -x/2.
TEST_F(CurveGraphTest, AFunctionDividedIsPlottedAsItsValueDivided)
{
    const struct {
        const char* formula;
        double at[6];   // Python's values at 0, 30, 90, 180, 270 and 360
        float top, bottom;
    } cases[] = {
        // math.sin(math.radians(x)) / 2
        {"y=sin(x)/2", {0.0, 0.24999999999999997, 0.5, 0.0, -0.5, 0.0}, 90, 270},
        // math.cos(math.radians(-x)) / 2
        {"y=cos -x/2", {0.5, 0.43301270189221935, 3.061616997868383e-17, -0.5, -9.184850993605148e-17, 0.5}, 0, 180},
        {"y=cos-x/2", {0.5, 0.43301270189221935, 3.061616997868383e-17, -0.5, -9.184850993605148e-17, 0.5}, 0, 180},
    };
    const float xs[] = {0, 30, 90, 180, 270, 360};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        plot(c.formula);
        ranges(0, 360, 90, -1, 1, 0.5);
        for (int i = 0; i < 6; ++i) {
            double y = 9;
            ASSERT_TRUE(graph.EvaluateAt(QStringLiteral("x"), xs[i], y)) << xs[i];
            EXPECT_NEAR(y, c.at[i], 1e-12) << xs[i];
        }
        const CurveGeometry g = graph.BuildGeometry();
        ASSERT_EQ(g.curve.size(), 1u);
        const auto top = std::min_element(g.curve.front().begin(), g.curve.front().end(),
                                          [](const QPoint& a, const QPoint& b) { return a.y() < b.y(); });
        const auto bottom = std::max_element(g.curve.front().begin(), g.curve.front().end(),
                                             [](const QPoint& a, const QPoint& b) { return a.y() < b.y(); });
        // The crests are flat to a pixel for some degrees either side.
        EXPECT_NEAR(top->y(), graph.MapY(0.5f), 1);
        EXPECT_NEAR(top->x(), graph.MapX(c.top), 20);
        EXPECT_NEAR(bottom->y(), graph.MapY(-0.5f), 1);
        EXPECT_NEAR(bottom->x(), graph.MapX(c.bottom), 20);
    }
}

// The line goes on to the box's top edge, where the value passes YMax, and no further.
TEST_F(CurveGraphTest, TheCurveEndsAtTheEdgeWhereItLeavesTheRange)
{
    plot("y=3x");
    const CurveGeometry g = graph.BuildGeometry();
    ASSERT_EQ(g.curve.size(), 1u);
    EXPECT_EQ(g.curve.front().back().y(), kT);
    EXPECT_NEAR(g.curve.front().back().x(), graph.MapX(1.0f / 3), 1);
    for (const QPoint& p : g.curve.front())
        EXPECT_GE(p.y(), kT);
}

// Each branch of 1/x ends at the box's edge; nothing joins them across the pole.
TEST_F(CurveGraphTest, APoleSplitsTheCurveIntoItsBranches)
{
    plot("y=1/x");
    ranges(-1, 1, 1, -5, 5, 1);
    const CurveGeometry g = graph.BuildGeometry();
    ASSERT_EQ(g.curve.size(), 2u);
    const std::vector<QPoint>& left = g.curve[0];
    const std::vector<QPoint>& right = g.curve[1];
    for (const QPoint& p : left)
        EXPECT_LT(p.x(), graph.MapX(0));
    for (const QPoint& p : right)
        EXPECT_GT(p.x(), graph.MapX(0));
    EXPECT_EQ(left.back(), QPoint(graph.MapX(-0.2f), graph.MapY(-5)));
    EXPECT_EQ(right.front(), QPoint(graph.MapX(0.2f), graph.MapY(5)));
    for (const auto& piece : g.curve)
        for (const QPoint& p : piece) {
            EXPECT_GE(p.y(), graph.MapY(5));
            EXPECT_LE(p.y(), graph.MapY(-5));
        }
}

// Drawn, the curve leaves no ink where the function is not: along the edge it stays
// beyond, or across a pole; and it reaches the edge where it crosses it.
TEST_F(CurveGraphTest, NoInkWhereTheFunctionIsOutOfRangeOrAcrossAPole)
{
    const testsupport::CurveInkCase cases[] = {
        // Below YMin from x = 1 - sqrt 3 to 1 + sqrt 3: nothing along the bottom edge.
        {"y=x^2-2*x+1", -2, 4, 3, 9, {{-0.6, 2.6, 3, 3.3}}, {{-0.732, 3}, {2.732, 3}, {-1, 4}, {3, 4}}},
        // The pole of 1/x, with the samples beside it outside the range ...
        {"y=1/x", -4, 4, -4, 4, {{-0.02, 0.02, -3.8, 3.8}}, {{-0.25, -4}, {0.25, 4}, {-1, -1}, {1, 1}}},
        // ... inside it: from XMin -4.0332 the samples beside the pole are at x = -0.0166
        // and 0.0166 (about -60 and 60) ...
        {"y=1/x", -4.0332, 4, -100, 100, {{0, 0, -40, 40}}, {{-1, -1}, {1, 1}, {-0.0166, -60}, {0.0166, 60}}},
        // ... or the one left of it inside and the one right of it beyond the far edge.
        {"y=1/x", -4.0332, 4, -70, 50, {{0, 0, -40, 40}}, {{-0.0166, -60}, {0.0249, 50}}},
        // Every branch of tan runs on to the edge rows beside each pole (tan 89.427 = 100).
        {"y=tan(x)", -360, 360, -100, 100, {},
         {{-270.573, 100}, {-269.427, -100}, {-90.573, 100}, {-89.427, -100}, {89.427, 100}, {90.573, -100},
          {269.427, 100}, {270.573, -100}}},
        {"y=1/(x-1)", -4, 4, -100, 100, {}, {{0.99, -100}, {1.01, 100}}},
        // The samples beside the pole at 3630: both branches go on up to the top edge.
        {"y=1/(x^2)", -4.0332, 4, 0, 5000, {}, {{-0.01414, 5000}, {0.01414, 5000}}},
        // Through the box between two samples.
        {"y=50*x-0.2", -1, 1, -0.1, 0.1, {}, {{0.002, -0.1}, {0.004, 0}, {0.006, 0.1}}},
        // Only two samples inside, falling: the rising arm reaches the top edge too.
        {"y=(x-3)^2", -100, 100, 0, 1, {}, {{2, 1}, {3.7, 0.49}, {4, 1}}},
        // Dipping into the range between two samples, none of them inside: down to its
        // lowest point and up again.
        {"y=(x-3)^2", -100, 100, 0, 0.01, {}, {{2.9, 0.01}, {3, 0.005}, {3, 0}, {3.1, 0.01}}},
        // Both ends of the half circle meet the axis, and x^2 reaches the corner: the last
        // sample is at XMax.
        {"y=sqrt(1-x^2)", -1, 1, -1, 1, {{-1, 1, -1, -0.05}}, {{-1, 0}, {0, 1}, {1, 0}}},
        {"y=x^2", 0, 1, 0, 1, {}, {{0.5, 0.25}, {1, 1}}},
        // A constant above the range leaves the rows above the box blank (up to the
        // graph's frame) ...
        {"y=3.05", -1, 1, 1, 3, {{-1, 1, 3.001, 3.1}}, {}},
        // ... one inside it is drawn across.
        {"y=2.5", -1, 1, 1, 3, {{-1, 1, 2.6, 3.1}}, {{-1, 2.5}, {0, 2.5}, {0.99, 2.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        plot(c.expression);
        const float xmin = float(c.xMin), xmax = float(c.xMax), ymin = float(c.yMin), ymax = float(c.yMax);
        ranges(xmin, xmax, 1, ymin, ymax, ymax - ymin);
        // The axes, ticks and numbers out of the picture: only the curve is drawn in it.
        graph.XZero = xmin - (xmax - xmin);
        graph.YZero = ymax + (ymax - ymin);
        QImage image(800, 640, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            graph.Draw(p);
        }
        testsupport::ExpectCurveInk(image, c, [&](double x, double y) {
            return QPoint(graph.MapX(float(x)), graph.MapY(float(y)));
        });
    }
}

TEST_F(CurveGraphTest, ConstantDrawsOneLineAcrossTheRangeWhenItLiesInIt)
{
    plot("3");
    graph.YMax = 5;
    CurveGeometry g = graph.BuildGeometry();
    EXPECT_EQ(g.curve, (std::vector<std::vector<QPoint>>{{QPoint(kL, graph.MapY(3)), QPoint(kR, graph.MapY(3))}}));
    // Above the range: no line, the axes alone.
    graph.YMax = 1;
    g = graph.BuildGeometry();
    EXPECT_TRUE(g.refused.isEmpty());
    EXPECT_FALSE(g.lines.empty());
    EXPECT_TRUE(g.curve.empty());
}

// Each piece of the curve ends on the box's edge row where the function leaves the range,
// at the x where it does, also when that lies between two samples.
TEST_F(CurveGraphTest, PiecesEndOnTheEdgeWhereTheFunctionLeavesTheBox)
{
    const double tanEdge = std::atan(100.0) * 180 / M_PI;   // 89.43 degrees
    const struct {
        const char* expression;
        float xmin, xmax, ymin, ymax;
        std::vector<std::pair<QPointF, QPointF>> ends;   // of each piece
    } cases[] = {
        {"y=tan(x)", -360, 360, -100, 100,
         {{{-360, 0}, {-180 - tanEdge, 100}},
          {{-360 + tanEdge, -100}, {-tanEdge, 100}},
          {{-180 + tanEdge, -100}, {tanEdge, 100}},
          {{180 - tanEdge, -100}, {180 + tanEdge, 100}},
          {{360 - tanEdge, -100}, {360, 0}}}},
        {"y=1/(x-1)", -4, 4, -100, 100, {{{-4, -0.2}, {0.99, -100}}, {{1.01, 100}, {4, 0.33}}}},
        {"y=1/(x^2)", -4.0332f, 4, 0, 5000, {{{-4.0332, 0.06}, {-0.014142, 5000}}, {{0.014142, 5000}, {4, 0.06}}}},
        {"y=1/(x^2)", -4, 4, 0, 5000, {{{-4, 0.06}, {-0.014142, 5000}}, {{0.014142, 5000}, {4, 0.06}}}},
        {"y=50*x-0.2", -1, 1, -0.1, 0.1, {{{0.002, -0.1}, {0.006, 0.1}}}},
        {"y=(x-3)^2", -100, 100, 0, 1, {{{2, 1}, {4, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.expression << " on " << c.xmin << ".." << c.xmax);
        plot(c.expression);
        ranges(c.xmin, c.xmax, (c.xmax - c.xmin) / 4, c.ymin, c.ymax, (c.ymax - c.ymin) / 4);
        const CurveGeometry g = graph.BuildGeometry();
        ASSERT_TRUE(g.refused.isEmpty());
        EXPECT_EQ(g.curve.size(), c.ends.size());
        if (g.curve.size() != c.ends.size())
            continue;
        auto expectAt = [&](const QPoint& p, const QPointF& want) {
            // The range's ends are sampled themselves.
            const bool rangeEnd = float(want.x()) == c.xmin || float(want.x()) == c.xmax;
            EXPECT_NEAR(p.x(), graph.MapX(float(want.x())), rangeEnd ? 0 : 1) << want.x() << ", " << want.y();
            EXPECT_NEAR(p.y(), graph.MapY(float(want.y())), 1) << want.x() << ", " << want.y();
            // The edge rows, as the graph maps its range's ends.
            EXPECT_GE(p.y(), graph.MapY(c.ymax));
            EXPECT_LE(p.y(), graph.MapY(c.ymin));
        };
        for (size_t i = 0; i < g.curve.size(); ++i) {
            expectAt(g.curve[i].front(), c.ends[i].first);
            expectAt(g.curve[i].back(), c.ends[i].second);
        }
    }
}

// A formula the graph cannot compute at any x of the range, or at all, says so in the
// graph instead of showing empty axes, naming a function the evaluator does not know.
TEST_F(CurveGraphTest, AFormulaThatCannotBeComputedAnywhereSaysSo)
{
    const struct {
        const char* expression;
        float xmin, xmax;
        const char* says;   // null: plotted
    } cases[] = {
        {"y=ln(x)", 0, 10, "ln is not one of sin, cos, tan and ctg"},
        {"y=log(x)", 0, 10, "log is not one of sin, cos, tan and ctg"},
        {"y=2*ln(x)+1", 0, 10, "ln is not one of"},
        {"y=sqrt(x)", -5, -1, "cannot be computed for any x from XMin to XMax"},
        {"y=1/0", 0, 10, "The formula cannot be calculated."},
        {"y=sqrt(x)", -1, 1, nullptr},
        {"y=tan(x)", 0, 360, nullptr},
        // A function after an operator or a number.
        {"y=1+sin(x)", 0, 360, nullptr},
        {"y=2sin(x)", 0, 360, nullptr},
        {"y=-sin(x)", 0, 360, nullptr},
        {"y=x*-1+2", 0, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        plot(c.expression);
        ranges(c.xmin, c.xmax, 1, 0, 3, 1);
        const CurveGeometry g = graph.BuildGeometry();
        if (!c.says) {
            EXPECT_TRUE(g.refused.isEmpty()) << g.refused.toStdString();
            EXPECT_FALSE(g.curve.empty());
            continue;
        }
        EXPECT_TRUE(g.refused.contains(QString::fromLatin1(c.says))) << g.refused.toStdString();
        EXPECT_TRUE(g.lines.empty());
        // Drawn: the message, where the axes would stand nothing.
        QImage image(800, 640, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            graph.Draw(p);
        }
        const QRect inner(kGraph.left + 1, kGraph.top + 1, kGraph.Width() - 1, kGraph.Height() - 1);
        EXPECT_GT(inner.width() * inner.height() - CountPixels(image, inner, 0xFFFFFFFFu), 20);
        EXPECT_TRUE(SameRgb(image.pixel(kL + 100, kB), 0xFFFFFFFFu));
    }
}

TEST_F(CurveGraphTest, TwoVariablesDrawAxesAlone)
{
    plot("a+b");
    const CurveGeometry g = graph.BuildGeometry();
    EXPECT_TRUE(g.refused.isEmpty());
    EXPECT_FALSE(g.lines.empty());
    EXPECT_TRUE(g.curve.empty());
}

TEST_F(CurveGraphTest, UnusableRangesAreRefusedWithAMessage)
{
    const struct {
        float xmin, xmax, xstep, ymin, ymax, ystep;
        const char* mentions;
    } cases[] = {
        {0, 1, 0, 0, 1, 1, "XStep must be greater than 0"},
        {0, 1, -1, 0, 1, 1, "XStep must be greater than 0"},
        {0, 1, 1, 0, 1, 0, "YStep must be greater than 0"},
        {0, 1, 1, 0, 1, -0.5f, "YStep must be greater than 0"},
        {1, 1, 1, 0, 1, 1, "XMax must be greater than XMin"},
        {2, 1, 1, 0, 1, 1, "XMax must be greater than XMin"},
        {0, 1, 1, 3, -3, 1, "YMax must be greater than YMin"},
        {0, 1, 0.0000001f, 0, 1, 1, "XStep is too small"},
        {0, 1, 0.0009f, 0, 1, 1, "XStep is too small"},
        {0, 1000000, 1, 0, 1, 1, "XStep is too small"},
        {1e8f, 1e8f + 1000, 1, 0, 1, 1, "XStep is too small"},   // 1e8 + 1 is 1e8 in a float
        {0, 1, 1, 0, 1e30f, 1e-30f, "YStep is too small"},
        {0, INFINITY, 1, 0, 1, 1, "XMax is too large"},
    };
    plot("y=x");
    for (const auto& c : cases) {
        ranges(c.xmin, c.xmax, c.xstep, c.ymin, c.ymax, c.ystep);
        const CurveGeometry g = graph.BuildGeometry();
        EXPECT_TRUE(g.refused.contains(QString::fromLatin1(c.mentions))) << c.mentions << " / " << g.refused.toStdString();
        EXPECT_TRUE(g.lines.empty());
        EXPECT_TRUE(g.curve.empty());
        QPainterPath path;
        graph.BuildCurve(path);
        EXPECT_TRUE(path.isEmpty());
    }
}

TEST_F(CurveGraphTest, LargestAcceptedTickCountsStayBounded)
{
    const struct {
        float xmax, xstep;
        size_t ticks;
    } cases[] = {{1, 0.002f, 501}, {999, 1, 1000}, {10, 0.1f, 0}};
    for (const auto& c : cases) {
        ranges(0, c.xmax, c.xstep, 0, 1, 1);
        const CurveGeometry g = graph.BuildGeometry();
        ASSERT_TRUE(g.refused.isEmpty()) << c.xmax;
        const size_t xTicks = g.labels.size() - 2 - 2;   // "X", "Y", two y numbers
        if (c.ticks)
            EXPECT_NEAR(double(xTicks), double(c.ticks), 1.0) << c.xmax;
        EXPECT_LE(xTicks, size_t(kMaxCurveTicks + 1));
    }
}

TEST_F(CurveGraphTest, SamplingEndsWhereTheStepNoLongerMovesX)
{
    plot("y=x");
    ranges(1e7f, 1e7f + 8, 1, 1e7f, 1e7f + 8, 1);
    const CurveGeometry g = graph.BuildGeometry();
    EXPECT_TRUE(g.refused.isEmpty());
    size_t points = 0;
    for (const auto& piece : g.curve)
        points += piece.size();
    EXPECT_LE(points, size_t((kR - kL) / 3 + 2));
}

TEST_F(CurveGraphTest, RefusedRangesShowTheirMessageInsteadOfTheGraph)
{
    plot("y=x");
    QImage image(800, 640, QImage::Format_ARGB32);
    auto render = [&] {
        image.fill(0xFF808080u);
        QPainter p(&image);
        graph.Draw(p);
    };
    render();
    const QRect inner(kGraph.left + 1, kGraph.top + 1, kGraph.Width() - 1, kGraph.Height() - 1);
    const int drawn = inner.width() * inner.height() - CountPixels(image, inner, 0xFFFFFFFFu);
    EXPECT_GT(drawn, 500);
    graph.XStep = 0;
    render();
    const int message = inner.width() * inner.height() - CountPixels(image, inner, 0xFFFFFFFFu);
    EXPECT_GT(message, 20);
    EXPECT_LT(message, drawn);
    // Nothing at the axes' corner any more.
    EXPECT_TRUE(SameRgb(image.pixel(kL + 100, kB), 0xFFFFFFFFu));
}

TEST(CurveLabels, LayoutBoxIsCentredOnlyWhenTheTextIsLower)
{
    const QSize m = MeasureLabelText(QStringLiteral("12"), 10);
    ASSERT_GT(m.height(), 0);
    const QRect tall = LabelLayoutBox(QStringLiteral("12"), 10, RectLTRB(0, 100, 40, 100 + m.height() + 10));
    EXPECT_EQ(tall, QRect(0, 100 + 2 + 5, 40, m.height()));
    const QRect same = LabelLayoutBox(QStringLiteral("12"), 10, RectLTRB(0, 100, 40, 100 + m.height()));
    EXPECT_EQ(same.top(), 102);
    const QRect low = LabelLayoutBox(QStringLiteral("12"), 10, RectLTRB(0, 100, 40, 105));
    EXPECT_EQ(low.top(), 102);
    // A trailing blank counts as a character.
    EXPECT_GT(MeasureLabelText(QStringLiteral("1 "), 10).width(), MeasureLabelText(QStringLiteral("1"), 10).width());
    QPainterPath path;
    AddLabelPath(QStringLiteral("X"), 10, true, RectLTRB(100, 100, 120, 120), path);
    ASSERT_FALSE(path.isEmpty());
    const QRectF b = path.boundingRect();
    EXPECT_NEAR(b.center().x(), 110, 2.0);
    EXPECT_GT(b.top(), 100);
    EXPECT_LT(b.bottom(), 122);
}

// ---- the plotter ----------------------------------------------------------------------

namespace {

struct CurvePlotterTest : ::testing::Test {
    CountingOwner owner;
    CCurvePlotter plotter{&owner, RectLTRB(1, 1, 787, 641)};
    void SetUp() override
    {
        std::unique_ptr<FormulaRecord> r = RecordFromLinear(QStringLiteral("y=x+1"));
        plotter.Graph().SetFormula(r->Clone());
        plotter.Strip().SetRecord(std::move(r));
        plotter.Strip().Layout();
    }
};

} // namespace

TEST_F(CurvePlotterTest, PartsStackFromTopToBottom)
{
    auto q = [](const RectLTRB& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)); };
    EXPECT_EQ(q(plotter.Strip().GetRect()), q(RectLTRB(1, 1, 787, 81)));
    EXPECT_EQ(q(plotter.Graph().GetRect()), q(kGraph));
    EXPECT_EQ(q(plotter.Settings().GetRect()), q(RectLTRB(1, 451, 787, 621)));
    EXPECT_EQ(q(plotter.ButtonRect()), q(RectLTRB(1, 621, 787, 641)));
}

TEST_F(CurvePlotterTest, ClicksGoToButtonStripThenPanel)
{
    EXPECT_EQ(plotter.OnClick(0, 0), 0);
    EXPECT_EQ(plotter.OnClick(900, 300), 0);

    // "setting" toggles the panel.
    EXPECT_EQ(plotter.OnClick(394, 631), 1);
    EXPECT_TRUE(plotter.Settings().IsVisible());
    EXPECT_EQ(plotter.OnClick(394, 631), 1);
    EXPECT_FALSE(plotter.Settings().IsVisible());

    // A node of the strip is framed; empty space clears the frame.
    CMathNode* x = FindLeaf(plotter.Strip().GetRecord()->GetRoot(), QStringLiteral("x"));
    ASSERT_NE(x, nullptr);
    const PointI onX = x->GetRect().CenterPoint();
    EXPECT_EQ(plotter.OnClick(onX.x, onX.y), 1);
    EXPECT_EQ(plotter.Strip().GetHighlighted(), x);
    EXPECT_EQ(plotter.OnClick(700, 300), 1);   // the graph: consumed, nothing else
    EXPECT_EQ(plotter.Strip().GetHighlighted(), nullptr);
    EXPECT_GT(owner.redraws, 0);
}

// The settings panel, shown or hidden, leaves the whole graph in view: its x axis (along the
// bottom at YMin = YZero = 0) is drawn where the panel does not cover it.
TEST_F(CurvePlotterTest, TheShownPanelLeavesTheWholeGraphInView)
{
    for (bool shown : {false, true, false}) {
        SCOPED_TRACE(shown);
        if (plotter.Settings().IsVisible() != shown)
            plotter.OnClick(394, 631);
        ASSERT_EQ(plotter.Settings().IsVisible(), shown);
        QImage image(790, 645, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            plotter.Draw(p);
        }
        const int covered = shown ? plotter.Settings().GetRect().top : plotter.ButtonRect().top;
        EXPECT_LE(plotter.Graph().GetRect().bottom, covered);
        const RectLTRB box = plotter.Graph().AxisBox();
        const int axis = plotter.Graph().MapY(plotter.Graph().YZero);
        ASSERT_LT(axis, covered);
        int drawn = 0;
        for (int x = box.left + 5; x < box.right - 5; ++x)
            drawn += std::min(qGray(image.pixel(x, axis)), qGray(image.pixel(x, axis - 1))) < 200;
        EXPECT_GT(drawn, (box.right - box.left) / 2);
    }
}

TEST_F(CurvePlotterTest, EveryKeyReplotsWithTheEditedValue)
{
    QImage image(790, 645, QImage::Format_ARGB32);
    auto draw = [&] {
        QPainter p(&image);
        plotter.Draw(p);
    };
    draw();
    EXPECT_FLOAT_EQ(plotter.Graph().XMax, 1);
    plotter.OnClick(394, 631);
    CNumButton* xmax = plotter.Settings().Field(QStringLiteral("XMax"));
    const PointI field = xmax->GetRect().CenterPoint();
    plotter.OnClick(field.x, field.y);
    const PointI five = xmax->Keypad().KeyRect(5).CenterPoint();
    const int redraws = owner.redraws;
    plotter.OnClick(five.x, five.y);
    EXPECT_GT(owner.redraws, redraws);
    draw();
    EXPECT_FLOAT_EQ(plotter.Graph().XMax, 15);
    CNumButton* ystep = plotter.Settings().Field(QStringLiteral("YStep"));
    ystep->SetValueText(QString());
    draw();
    EXPECT_FLOAT_EQ(plotter.Graph().YStep, 0);
    EXPECT_FALSE(plotter.Graph().CheckRanges().isEmpty());
}

TEST(MathCurveDlg, OpensOnCopiesOfTheFormula)
{
    CreateMathFonts(30);
    std::unique_ptr<FormulaRecord> main = RecordFromLinear(QStringLiteral("y=x"));
    main->Layout(20, 20, 300);
    const QString before = DumpTree(main->GetRoot(), true);
    CMathCurveDlg dlg(*main);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Curve"));
    EXPECT_EQ(dlg.size(), QSize(CMathCurveDlg::kClientWidth, CMathCurveDlg::kClientHeight));
    EXPECT_FLOAT_EQ(GetMathFontSize(), 16.0f);
    CCurvePlotter* plotter = dlg.Plotter();
    ASSERT_NE(plotter, nullptr);
    FormulaRecord* strip = plotter->Strip().GetRecord();
    ASSERT_NE(strip, nullptr);
    EXPECT_NE(strip, main.get());
    EXPECT_NE(plotter->Graph().GetFormula(), strip);
    EXPECT_EQ(strip->GetRoot()->GetRect().left, 11);
    EXPECT_EQ(strip->GetRoot()->GetRect().top, 11);

    CMathNode* x = FindLeaf(strip->GetRoot(), QStringLiteral("x"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(plotter->OnClick(x->GetRect().CenterPoint().x, x->GetRect().CenterPoint().y), 1);
    EXPECT_EQ(plotter->Strip().GetHighlighted(), x);
    EXPECT_EQ(DumpTree(main->GetRoot(), true), before);

    const QImage shot = dlg.grab().toImage();
    EXPECT_TRUE(SameRgb(shot.pixel(0, 0), 0xFF000000u) || SameRgb(shot.pixel(1, 1), 0xFF000000u));
    EXPECT_GT(CountPixels(shot, QRect(kL, kT, kR - kL, kB - kT), 0xFFFFFFFFu), 1000);
}
