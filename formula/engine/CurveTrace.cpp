#include "CurveTrace.h"

#include <algorithm>
#include <cmath>

namespace {

enum class Place { Failed, Below, Inside, Above };

struct Cutter {
    const std::vector<CurveSample>& samples;
    double yMin, yMax;

    Place PlaceOf(size_t i) const
    {
        const std::optional<double>& y = samples[i].y;
        if (!y || !std::isfinite(*y))
            return Place::Failed;
        if (*y < yMin)
            return Place::Below;
        if (*y > yMax)
            return Place::Above;
        return Place::Inside;
    }

    bool Computed(size_t i) const { return i < samples.size() && PlaceOf(i) != Place::Failed; }
    double Y(size_t i) const { return *samples[i].y; }

    // Between the computed samples a and a + 1: a step against the way the curve goes on
    // both sides of it, and longer than those steps together, is a jump from one side of
    // a pole to the other, not a turn of the curve.
    bool PoleBetween(size_t a) const
    {
        const double step = Y(a + 1) - Y(a);
        double around = 0;
        bool known = false;
        for (size_t from : {a - 1, a + 1}) {
            if (from >= samples.size() || !Computed(from) || !Computed(from + 1))
                continue;
            const double next = Y(from + 1) - Y(from);
            if (!(next * step < 0))
                return false;
            around += std::fabs(next);
            known = true;
        }
        return known && std::fabs(step) > around;
    }

    // Samples a and a + 1 are inside and one line joins them.
    bool Joined(size_t a) const
    {
        return a + 1 < samples.size() && PlaceOf(a) == Place::Inside && PlaceOf(a + 1) == Place::Inside &&
               !PoleBetween(a);
    }

    // The edge point between the inside sample a and its outside neighbour b, when the
    // function plainly crosses there: other, a's neighbour on the far side, is computed,
    // not across a pole from a, and a lies beyond it toward b's edge (or other lies beyond
    // that edge too).
    std::optional<CurvePoint> EdgeCrossing(size_t a, size_t b) const
    {
        const Place out = PlaceOf(b);
        if (out != Place::Below && out != Place::Above)
            return std::nullopt;
        const size_t other = b < a ? a + 1 : a - 1;
        if (!Computed(other))
            return std::nullopt;
        const Place beyond = PlaceOf(other);
        if (beyond == Place::Inside && !Joined(std::min(a, other)))
            return std::nullopt;
        const double ya = Y(a), yo = Y(other);
        if (beyond != out && !(out == Place::Above ? ya > yo : ya < yo))
            return std::nullopt;
        const double edge = out == Place::Above ? yMax : yMin;
        const double t = (edge - ya) / (Y(b) - ya);
        return CurvePoint{samples[a].x + t * (samples[b].x - samples[a].x), edge};
    }
};

void addPoint(CurvePiece& piece, const CurvePoint& p)
{
    if (piece.empty() || !(piece.back() == p))
        piece.push_back(p);
}

} // namespace

std::vector<CurvePiece> CutCurve(const std::vector<CurveSample>& samples, double yMin, double yMax)
{
    std::vector<CurvePiece> pieces;
    const Cutter cut{samples, yMin, yMax};
    const size_t n = samples.size();
    for (size_t first = 0; first < n;) {
        if (cut.PlaceOf(first) != Place::Inside) {
            ++first;
            continue;
        }
        size_t last = first;
        while (cut.Joined(last))
            ++last;
        CurvePiece piece;
        if (first > 0)
            if (const auto p = cut.EdgeCrossing(first, first - 1))
                addPoint(piece, *p);
        for (size_t i = first; i <= last; ++i)
            addPoint(piece, {samples[i].x, samples[i].y.value()});
        if (last + 1 < n)
            if (const auto p = cut.EdgeCrossing(last, last + 1))
                addPoint(piece, *p);
        if (piece.size() >= 2)
            pieces.push_back(std::move(piece));
        first = last + 1;
    }
    return pieces;
}
