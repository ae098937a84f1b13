// Cutting a sampled function into the pieces of its graph inside a y range: breaks at
// failed samples, at the range and across poles, and ends carried on to the range's edge.

#include "CurveTrace.h"

#include <gtest/gtest.h>

#include <cmath>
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
