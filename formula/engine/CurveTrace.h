#pragma once
// The graph of a function y = f(x) sampled along x, cut into the pieces that lie inside a
// y range, for every plot of a typed function (the formula program's curve and the
// board's function curve).
//
// A piece ends at a sample that could not be computed, where the function leaves the
// range, and at a jump across a pole between two samples inside it (a step against the
// way the curve goes on both sides, longer than those steps together), so no line ever
// bridges a gap or a pole.
//
// With the function at hand, every gap between two neighbouring samples (one inside and
// one not, two beyond opposite edges, one computed and one not, or two inside with a
// suspected pole or a turn of the curve between them) is searched by bisection, and three
// samples beyond one edge, the middle one nearest to it, are searched for a dip into the
// range. So each piece runs on to where the function really leaves the range or stops
// being computable, a curve that passes through the range between two samples gets its
// piece, and a pole shows as the place where the function leaves toward one edge and comes
// back from the other: its branches run to their edges, never joined. Each search takes at
// most kCurveSearchSteps halvings and a gap at most kCurveGapBudget evaluations, the whole
// curve at most kCurveSearchBudget, so drawing always ends.
//
// A piece is carried on to the range's edge (the crossing interpolated linearly between
// the points beside it, exactly on the edge) where a search closed in on the crossing and
// the point inside lies within a hundredth of the range from that edge (farther, it jumped
// there), or where the point inside keeps heading that way: the step from its other
// neighbour moves toward the same edge, or that neighbour lies beyond the same edge. So
// without a search (no function, or its evaluations spent) a jump to the far side gets no
// edge piece, and neither does a crossing next to a failed sample or at either end of the
// samples.

#include <cstdint>
#include <functional>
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

// The function as the plot computes it: the sample at x, with x first rounded to the
// plot's own number type (the sample says which x was computed).
using CurveFunction = std::function<CurveSample(double x)>;

// Halvings of one search between two points.
constexpr int kCurveSearchSteps = 30;
// Evaluations spent on the searches of one gap between two samples, and on all of a curve.
constexpr int kCurveGapBudget = 4 * kCurveSearchSteps;
constexpr int kCurveSearchBudget = 1500;

// The pieces of the sampled graph inside yMin..yMax (both included), in sample order, each
// of at least two points. A value that is not finite counts as not computed. With a
// function, the gaps between the samples are searched as described above.
std::vector<CurvePiece> CutCurve(const std::vector<CurveSample>& samples, double yMin, double yMax,
                                 const CurveFunction& function = {});

// Samples evaluate (x -> std::optional<double>) at x = min, min + step, ... while x is
// below max, with x running in T (float or double) as the plot computes it, at most cap
// samples and none once the step no longer moves x; and at max itself, once the steps
// have passed it (within the cap), so the curve runs on to the end of its range. Then
// cuts them as CutCurve does, searching the gaps (the last one, up to max, too) with
// evaluate at x in T.
template <typename T, typename Evaluate>
std::vector<CurvePiece> TraceCurve(T min, T max, T step, int64_t cap, double yMin, double yMax, Evaluate&& evaluate)
{
    std::vector<T> xs;
    if (step > T(0)) {
        T x = min;
        bool moved = true;
        for (int64_t n = 0; x < max && n < cap; ++n) {
            xs.push_back(x);
            const T next = x + step;
            if (!(next > x)) {
                moved = false;
                break;
            }
            x = next;
        }
        if (moved && !(x < max) && !xs.empty() && xs.back() < max) {
            // Within the cap: max takes the place of the last step, a step from it.
            if (int64_t(xs.size()) >= cap && xs.size() > 1)
                xs.pop_back();
            xs.push_back(max);
        }
    }
    std::vector<CurveSample> samples;
    samples.reserve(xs.size());
    for (const T at : xs)
        samples.push_back({double(at), evaluate(at)});
    const CurveFunction function = [&evaluate](double x) {
        const T at = T(x);
        return CurveSample{double(at), evaluate(at)};
    };
    return CutCurve(samples, yMin, yMax, function);
}
