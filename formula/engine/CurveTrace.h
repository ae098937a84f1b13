#pragma once
// The graph of a function y = f(x) sampled along x, cut into the pieces that lie inside a
// y range, for every plot of a typed function (the formula program's curve and the
// board's function curve).
//
// A piece ends at a sample that could not be computed, where the function leaves the
// range, and at a jump across a pole between two samples inside it (a step against the
// way the curve goes on both sides, longer than those steps together), so no line ever
// bridges a gap or a pole. Where the function leaves or enters the range between two
// computed samples, the piece is carried on to the range's edge (the crossing interpolated
// linearly), but only when the sample inside keeps heading that way: the step from its
// other neighbour must move toward the same edge, or that neighbour must lie beyond the
// same edge. A jump to the far side, as across the pole of 1/x, gets no edge piece, and
// neither does a crossing next to a failed sample or at either end of the samples.

#include <cstdint>
#include <optional>
#include <vector>

struct CurvePoint {
    double x = 0, y = 0;
    bool operator==(const CurvePoint&) const = default;
};
using CurvePiece = std::vector<CurvePoint>;

struct CurveSample {
    double x = 0;
    std::optional<double> y;   // none: the function could not be computed at x
};

// The pieces of the sampled graph inside yMin..yMax (both included), in sample order, each
// of at least two points. A value that is not finite counts as not computed.
std::vector<CurvePiece> CutCurve(const std::vector<CurveSample>& samples, double yMin, double yMax);

// Samples evaluate (x -> std::optional<double>) at x = min, min + step, ... while x is
// below max, with x running in T (float or double) as the plot computes it, at most cap
// samples and none once the step no longer moves x; then cuts them as CutCurve does.
template <typename T, typename Evaluate>
std::vector<CurvePiece> TraceCurve(T min, T max, T step, int64_t cap, double yMin, double yMax, Evaluate&& evaluate)
{
    std::vector<CurveSample> samples;
    if (step > T(0)) {
        T x = min;
        for (int64_t n = 0; x < max && n < cap; ++n) {
            samples.push_back({double(x), evaluate(x)});
            const T next = x + step;
            if (!(next > x))
                break;
            x = next;
        }
    }
    return CutCurve(samples, yMin, yMax);
}
