// Cutting a sampled function into the pieces of its graph inside a y range: breaks at
// failed samples, at the range and across poles, and ends carried on to the range's edge;
// with the function at hand, the searches between the samples and their bounds.

#include "CurveTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

void PrintTo(const CurvePoint& p, std::ostream* os)
{
    *os << '(' << p.x << ", " << p.y << ')';
}

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();   // stands for "not computed"

// Samples at x = 0, 1, 2, ... with the given values; kNone for a failed one.
std::vector<CurveSample> At(std::initializer_list<double> values)
{
    std::vector<CurveSample> out;
    double x = 0;
    for (double v : values) {
        out.push_back({x, std::isnan(v) ? std::nullopt : std::optional<double>(v)});
        x += 1;
    }
    return out;
}

} // namespace

TEST(CutCurve, PiecesBreakAtGapsAndEndAtTheEdgesTheyCross)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::vector<CurveSample> samples;
        std::vector<CurvePiece> pieces;   // range -10..10
    } cases[] = {
        {"all inside: one piece", At({1, 2, 3}), {{{0, 1}, {1, 2}, {2, 3}}}},
        {"a failed sample breaks the line", At({1, 2, kNone, 4, 5}), {{{0, 1}, {1, 2}}, {{3, 4}, {4, 5}}}},
        {"a value that is not finite breaks it", At({1, 2, inf, 4, 5, -inf, 7, 8}),
         {{{0, 1}, {1, 2}}, {{3, 4}, {4, 5}}, {{6, 7}, {7, 8}}}},
        {"leaving above and entering again: each end at the top edge", At({2, 6, 14, 14, 6, 2}),
         {{{0, 2}, {1, 6}, {1.5, 10}}, {{3.5, 10}, {4, 6}, {5, 2}}}},
        {"dipping below: each end at the bottom edge", At({-2, -6, -14, -14, -6, -2}),
         {{{0, -2}, {1, -6}, {1.5, -10}}, {{3.5, -10}, {4, -6}, {5, -2}}}},
        {"the sample before the crossing sets the way", At({6, 8, 14}), {{{0, 6}, {1, 8}, {4.0 / 3.0, 10}}}},
        {"no edge piece beside a failed sample", At({8, 14, kNone, 8, 14}), {}},
        {"no edge piece at either end of the samples", At({14, 8}), {}},
        {"a single sample between two beyond the same edge: a tent", At({14, 6, 14}),
         {{{0.5, 10}, {1, 6}, {1.5, 10}}}},
        {"rising through the whole range between two samples", At({-20, 0, 20}), {{{0.5, -10}, {1, 0}, {1.5, 10}}}},
        // 1/x sampled with the pole between two samples far outside on either side.
        {"a pole between samples outside: the branches end at their edges", At({-4, -8, -100, 100, 8, 4}),
         {{{0, -4}, {1, -8}, {1 + 2.0 / 92.0, -10}}, {{4 - 2.0 / 92.0, 10}, {4, 8}, {5, 4}}}},
        // The sample next to the pole is inside, the one beyond it far out on the other side.
        {"a jump across a pole to the far side gets no edge piece", At({-2, -4, -8, 100, 8, 4}),
         {{{0, -2}, {1, -4}, {2, -8}}, {{4 - 2.0 / 92.0, 10}, {4, 8}, {5, 4}}}},
        {"a pole between two samples inside breaks the line", At({-2, -4, -8, 8, 4, 2}),
         {{{0, -2}, {1, -4}, {2, -8}}, {{3, 8}, {4, 4}, {5, 2}}}},
        {"a turn of the curve does not", At({-8, -4, 4, 8, 4}), {{{0, -8}, {1, -4}, {2, 4}, {3, 8}, {4, 4}}}},
        {"nor do samples that zigzag by similar steps", At({0, 6, 0, 6, 0}),
         {{{0, 0}, {1, 6}, {2, 0}, {3, 6}, {4, 0}}}},
        {"a value on the edge is inside", At({10, -10}), {{{0, 10}, {1, -10}}}},
        {"nothing inside", At({-20, 20, kNone, 30}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CutCurve(c.samples, -10, 10), c.pieces);
    }
}

namespace {

using Function = std::function<std::optional<double>(double)>;

double Degrees(double x)
{
    return x * M_PI / 180;
}

std::optional<double> Tan(double x)
{
    return std::tan(Degrees(x));
}

// The pieces of f from min to max, one sample every 3 pixels of a plot 726 pixels wide.
std::vector<CurvePiece> Traced(const Function& f, double min, double max, double yMin, double yMax,
                               int* calls = nullptr)
{
    return TraceCurve<double>(min, max, (max - min) * 3 / 726, 243, yMin, yMax, [&](double x) {
        if (calls)
            ++*calls;
        return f(x);
    });
}

} // namespace

// With the function at hand, each piece runs on to where the function really leaves the
// range or stops being computed, whichever samples fall near it; a curve that passes
// through the range between two samples gets its piece; branches beside a pole reach their
// edges and are never joined.
TEST(TraceCurve, PiecesReachTheEdgesWhereTheFunctionCrossesThem)
{
    const double tanEdge = std::atan(100.0) * 180 / M_PI;   // 89.43 degrees
    const struct {
        const char* what;
        Function f;
        double min, max, yMin, yMax;
        std::vector<std::pair<CurvePoint, CurvePoint>> ends;   // first and last point of each piece
    } cases[] = {
        {"tan: every branch from the bottom edge to the top edge", Tan, -360, 360, -100, 100,
         {{{-360, 0}, {-270 - (90 - tanEdge), 100}},
          {{-270 + (90 - tanEdge), -100}, {-90 - (90 - tanEdge), 100}},
          {{-90 + (90 - tanEdge), -100}, {tanEdge, 100}},
          {{180 - tanEdge, -100}, {270 - (90 - tanEdge), 100}},
          {{270 + (90 - tanEdge), -100}, {360, 0}}}},
        {"the right branch of 1/(x-1) starts at the top edge", [](double x) -> std::optional<double> {
             if (x == 1)
                 return std::nullopt;
             return 1 / (x - 1);
         },
         -4, 4, -100, 100, {{{-4, -0.2}, {0.99, -100}}, {{1.01, 100}, {4, 1 / 3.0}}}},
        {"1/x^2 with the samples beside its pole inside: two branches up to the top edge",
         [](double x) { return 1 / (x * x); }, -4.0332, 4, 0, 5000,
         {{{-4.0332, 1 / (4.0332 * 4.0332)}, {-std::sqrt(1 / 5000.0), 5000}},
          {{std::sqrt(1 / 5000.0), 5000}, {4, 1 / 16.0}}}},
        {"a steep line through the range between two samples", [](double x) { return 50 * x - 0.2; }, -1, 1, -0.1,
         0.1, {{{0.002, -0.1}, {0.006, 0.1}}}},
        {"a parabola rising out of a narrow range keeps its rising arm", [](double x) { return (x - 3) * (x - 3); },
         -100, 100, 0, 1, {{{2, 1}, {4, 1}}}},
        {"a parabola dipping into the range between two samples", [](double x) { return (x - 3) * (x - 3); },
         -100, 100, 0, 0.01, {{{2.9, 0.01}, {3.1, 0.01}}}},
        {"a function that ends inside the range ends where it does",
         [](double x) -> std::optional<double> {
             if (4 - x * x < 0)
                 return std::nullopt;
             return std::sqrt(4 - x * x);
         },
         -4, 4, -1, 3, {{{-2, 0}, {2, 0}}}},
        {"a jump into the range starts its piece where it lands, with no line up from the edge",
         [](double x) { return x < 0 ? -1.0 : 1.0; }, -1, 1, -0.5, 2, {{{0, 1}, {1, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CurvePiece> pieces = Traced(c.f, c.min, c.max, c.yMin, c.yMax);
        EXPECT_EQ(pieces.size(), c.ends.size());
        if (pieces.size() != c.ends.size())
            continue;
        // An end at the x range's end lies there exactly: the last sample is taken at max.
        const double dy = (c.yMax - c.yMin) * 1e-3;
        auto dx = [&](double x) { return (x == c.max ? 0.0 : 1e-5) * (c.max - c.min); };
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            const CurvePoint first = c.ends[i].first, last = c.ends[i].second;
            EXPECT_NEAR(pieces[i].front().x, first.x, dx(first.x));
            EXPECT_NEAR(pieces[i].front().y, first.y, dy);
            EXPECT_NEAR(pieces[i].back().x, last.x, dx(last.x));
            EXPECT_NEAR(pieces[i].back().y, last.y, dy);
            for (const CurvePoint& p : pieces[i]) {
                EXPECT_GE(p.y, c.yMin);
                EXPECT_LE(p.y, c.yMax);
            }
        }
    }
}

// The curve is sampled at XMax itself, in float as in double, whatever the step leaves
// between the last step and XMax: it ends where its range does, or is searched up to it.
TEST(TraceCurve, TheLastSampleIsAtTheEndOfTheRange)
{
    auto halfCircle = [](double x) -> std::optional<double> {
        if (1 - x * x < 0)
            return std::nullopt;
        return std::sqrt(1 - x * x);
    };
    const struct {
        const char* what;
        Function f;
        double min, max, yMin, yMax;
        int width;   // of the plot: one sample every 3 pixels
        CurvePoint last;
    } cases[] = {
        {"the half circle ends on the axis at its right end", halfCircle, -1, 1, -1, 1, 340, {1, 0}},
        {"x^2 reaches the corner", [](double x) { return x * x; }, 0, 1, 0, 1, 340, {1, 1}},
        {"a step that does not divide the range", [](double x) { return 2 * x; }, 0, 10, 0, 20, 727, {10, 20}},
        {"a line leaving the range just before XMax goes on to the edge", [](double x) { return x; }, 0, 1, 0,
         0.9999, 300, {0.9999, 0.9999}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t cap = c.width / 3 + 3;
        const std::vector<CurvePiece> inDouble =
            TraceCurve<double>(c.min, c.max, (c.max - c.min) * 3 / c.width, cap, c.yMin, c.yMax, c.f);
        const std::vector<CurvePiece> inFloat = TraceCurve<float>(
            float(c.min), float(c.max), float(c.max - c.min) * 3 / float(c.width), cap, c.yMin, c.yMax,
            [&](float x) { return c.f(double(x)); });
        for (const auto* pieces : {&inDouble, &inFloat}) {
            ASSERT_FALSE(pieces->empty());
            const CurvePoint end = pieces->back().back();
            EXPECT_NEAR(end.x, c.last.x, 1e-6);
            EXPECT_NEAR(end.y, c.last.y, 1e-6);
        }
    }
    // Sampled at XMax within the cap, and not at all for an empty range.
    int calls = 0;
    auto count = [&](double x) -> std::optional<double> {
        ++calls;
        return x;
    };
    TraceCurve<double>(0, 1, 0.3, 4, -1, 2, count);
    EXPECT_EQ(calls, 4);   // 0, 0.3, 0.6 and 1; none between them to search
    calls = 0;
    EXPECT_TRUE(TraceCurve<double>(5, 5, 0.3, 4, -1, 2, count).empty());
    EXPECT_EQ(calls, 0);
}

// However the function behaves, the searches between the samples stop after a fixed number
// of evaluations, and what they find stays inside the range.
TEST(TraceCurve, SearchesBetweenSamplesAreBounded)
{
    const struct {
        const char* what;
        Function f;
        double min, max, yMin, yMax;
    } cases[] = {
        {"a value that jumps from far below to far above and fails in between at every x",
         [](double x) -> std::optional<double> {
             const auto bits = int64_t(std::fabs(x) * 1e9) % 3;
             if (bits == 2)
                 return std::nullopt;
             return bits ? 1e9 : -1e9;
         },
         -1, 1, -1, 1},
        {"sin(1/x) in a narrow range", [](double x) { return std::sin(1 / x); }, -1, 1, 0.999, 1},
        {"tan of a tiny angle step: poles everywhere", [](double x) { return std::tan(x * 1000); }, -100, 100, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        const std::vector<CurvePiece> pieces = Traced(c.f, c.min, c.max, c.yMin, c.yMax, &calls);
        EXPECT_LE(calls, 243 + kCurveSearchBudget);
        for (const CurvePiece& piece : pieces)
            for (const CurvePoint& p : piece) {
                EXPECT_GE(p.y, c.yMin);
                EXPECT_LE(p.y, c.yMax);
            }
    }
}

// y = tan x in degrees across its pole at 90, sampled exactly there: no piece joins the
// two branches, whether the pole fails (the formula program) or gives the huge finite value
// tan(pi/2) does in floating point (the board's evaluator).
TEST(TraceCurve, TheTangentsPoleIsNotDrawn)
{
    for (const bool poleFails : {true, false}) {
        SCOPED_TRACE(poleFails);
        auto tangent = [poleFails](double x) -> std::optional<double> {
            if (poleFails && std::fmod(x - 90, 180) == 0)
                return std::nullopt;
            return std::tan(x * M_PI / 180);
        };
        for (const double yMax : {5.0, 1e6}) {
            const std::vector<CurvePiece> pieces = TraceCurve<double>(0, 180, 1, 1000, -yMax, yMax, tangent);
            ASSERT_EQ(pieces.size(), 2u) << yMax;
            EXPECT_LT(pieces[0].back().x, 90);
            EXPECT_EQ(pieces[0].back().y, yMax);
            EXPECT_GT(pieces[1].front().x, 90);
            EXPECT_EQ(pieces[1].front().y, -yMax);
        }
    }
}
