#include "CurveTrace.h"

#include <algorithm>
#include <cmath>

namespace {

enum class Place { Failed, Below, Inside, Above };

// What may hide between two neighbouring samples inside the range.
enum class Suspect { None, Pole, Turn };

struct Point {
    double x = 0, y = 0;
    Place place = Place::Failed;
    // About the stretch from this point to the next one:
    bool tight = false;    // a search closed in on it
    bool broken = false;   // both inside, yet not one line: a jump across a pole
};

class Cutter {
public:
    Cutter(double yMin, double yMax, const CurveFunction& function)
        : yMin_(yMin), yMax_(yMax), near_((yMax - yMin) / 100), function_(function)
    {
    }

    Point Make(const CurveSample& s) const
    {
        Point p{s.x};
        if (s.y && std::isfinite(*s.y)) {
            p.y = *s.y;
            p.place = p.y < yMin_ ? Place::Below : p.y > yMax_ ? Place::Above : Place::Inside;
        }
        return p;
    }

    void Take(const std::vector<CurveSample>& samples)
    {
        std::vector<Point> sampled;
        sampled.reserve(samples.size());
        for (const CurveSample& s : samples)
            sampled.push_back(Make(s));
        if (!function_) {
            points_ = std::move(sampled);
            for (size_t a = 0; a + 1 < points_.size(); ++a)
                points_[a].broken = Inside(points_[a]) && Inside(points_[a + 1]) && PoleBetween(points_, a);
            return;
        }
        // Suspects are told by the samples alone, before anything is put between them.
        std::vector<Suspect> suspects(sampled.size(), Suspect::None);
        for (size_t a = 0; a + 1 < sampled.size(); ++a)
            if (Inside(sampled[a]) && Inside(sampled[a + 1])) {
                if (PoleBetween(sampled, a))
                    suspects[a] = Suspect::Pole;
                else if (TurnBetween(sampled, a))
                    suspects[a] = Suspect::Turn;
            }
        std::vector<std::optional<Point>> dips(sampled.size());
        for (size_t i = 1; i + 1 < sampled.size(); ++i)
            dips[i] = FindDip(sampled[i - 1], sampled[i], sampled[i + 1]);
        // The samples and the points found in dips, in order, each with what may hide
        // before the next (a dip's sample lies outside, so no suspect spans a dip).
        std::vector<Point> stops;
        std::vector<Suspect> ahead;
        for (size_t i = 0; i < sampled.size(); ++i) {
            if (dips[i] && dips[i]->x < sampled[i].x) {
                stops.push_back(*dips[i]);
                ahead.push_back(Suspect::None);
            }
            stops.push_back(sampled[i]);
            ahead.push_back(suspects[i]);
            if (dips[i] && dips[i]->x > sampled[i].x) {
                stops.push_back(*dips[i]);
                ahead.push_back(Suspect::None);
            }
        }
        for (size_t k = 0; k < stops.size(); ++k) {
            if (k > 0) {
                int gapBudget = kCurveGapBudget;
                Resolve(points_.back(), stops[k], ahead[k - 1], kCurveSearchSteps, gapBudget);
            }
            points_.push_back(stops[k]);
        }
    }

    std::vector<CurvePiece> Cut() const
    {
        std::vector<CurvePiece> pieces;
        const size_t n = points_.size();
        for (size_t first = 0; first < n;) {
            if (!Inside(points_[first])) {
                ++first;
                continue;
            }
            size_t last = first;
            while (Joined(last))
                ++last;
            CurvePiece piece;
            if (first > 0)
                if (const auto p = EdgeCrossing(first, first - 1))
                    add(piece, *p);
            for (size_t i = first; i <= last; ++i)
                add(piece, {points_[i].x, points_[i].y});
            if (last + 1 < n)
                if (const auto p = EdgeCrossing(last, last + 1))
                    add(piece, *p);
            if (piece.size() >= 2)
                pieces.push_back(std::move(piece));
            first = last + 1;
        }
        return pieces;
    }

private:
    static bool Inside(const Point& p) { return p.place == Place::Inside; }
    static bool Computed(const Point& p) { return p.place != Place::Failed; }

    static void add(CurvePiece& piece, const CurvePoint& p)
    {
        if (piece.empty() || !(piece.back() == p))
            piece.push_back(p);
    }

    // Between the computed points a and a + 1: a step against the way the curve goes on
    // both sides of it, and longer than those steps together, is a jump from one side of
    // a pole to the other, not a turn of the curve.
    static bool PoleBetween(const std::vector<Point>& p, size_t a)
    {
        const double step = p[a + 1].y - p[a].y;
        double around = 0;
        bool known = false;
        for (size_t from : {a - 1, a + 1}) {
            if (from >= p.size() || from + 1 >= p.size() || !Computed(p[from]) || !Computed(p[from + 1]))
                continue;
            const double next = p[from + 1].y - p[from].y;
            if (!(next * step < 0))
                return false;
            around += std::fabs(next);
            known = true;
        }
        return known && std::fabs(step) > around;
    }

    // The curve rises into a and falls after a + 1, or the other way round: a peak or a
    // trough between them, which may leave the range (the pole of 1/x^2 between two
    // samples at the same height).
    static bool TurnBetween(const std::vector<Point>& p, size_t a)
    {
        if (a == 0 || a + 2 >= p.size() || !Computed(p[a - 1]) || !Computed(p[a + 2]))
            return false;
        return (p[a].y - p[a - 1].y) * (p[a + 2].y - p[a + 1].y) < 0;
    }

    // How far beyond the edge on side a point lies (below 0 when it is short of it).
    double Beyond(const Point& p, Place side) const { return side == Place::Above ? p.y - yMax_ : yMin_ - p.y; }

    bool Spend(int& gapBudget)
    {
        if (gapBudget <= 0 || budget_ <= 0)
            return false;
        --gapBudget;
        --budget_;
        return true;
    }

    // Three computed samples beyond the same edge, the middle one nearest to it: the curve
    // may dip into the range around it. The nearest point to that edge found around the
    // middle one (its peak or trough, narrowed down), when it is not beyond the edge.
    std::optional<Point> FindDip(Point l, Point c, Point r)
    {
        const Place side = c.place;
        if ((side != Place::Above && side != Place::Below) || l.place != side || r.place != side)
            return std::nullopt;
        if (!(Beyond(c, side) < Beyond(l, side) && Beyond(c, side) <= Beyond(r, side)))
            return std::nullopt;
        int gapBudget = kCurveGapBudget;
        for (int step = 0; step < kCurveSearchSteps && budget_ > kCurveSearchBudget / 2 && Spend(gapBudget); ++step) {
            // The wider side of the nearest point is halved.
            const bool right = r.x - c.x > c.x - l.x;
            const Point p = Make(function_(right ? c.x + (r.x - c.x) / 2 : l.x + (c.x - l.x) / 2));
            if (!(p.x > l.x && p.x < r.x) || p.x == c.x || p.place == Place::Failed)
                break;
            if (Beyond(p, side) < Beyond(c, side)) {
                (right ? l : r) = c;
                c = p;
            } else {
                (right ? r : l) = p;
            }
        }
        if (c.place == side)
            return std::nullopt;
        return c;
    }

    // Whether the stretch from a to b needs a look between them.
    static bool Worth(const Point& a, const Point& b, Suspect suspect)
    {
        if (Inside(a) && Inside(b))
            return suspect != Suspect::None;
        if (Inside(a) || Inside(b))
            return true;   // where the function leaves the range or stops being computed
        if (!Computed(a) && !Computed(b))
            return false;
        if (!Computed(a) || !Computed(b))
            return true;   // it may begin inside the range before going out
        return a.place != b.place;   // through the range, or across a pole
    }

    // Puts the points found between a (the last point put in) and b after a, by halving
    // the stretch while it is worth a look; marks the stretch left before b.
    void Resolve(const Point a, const Point b, Suspect suspect, int steps, int& gapBudget)
    {
        if (!Worth(a, b, suspect))
            return;
        const bool jump = Inside(a) && Inside(b) && suspect == Suspect::Pole;
        if (steps == 0) {
            points_.back().tight = true;
            points_.back().broken = jump;
            return;
        }
        if (!Spend(gapBudget)) {
            points_.back().broken = jump;
            return;
        }
        const Point m = Make(function_(a.x + (b.x - a.x) / 2));
        if (!(m.x > a.x && m.x < b.x)) {
            points_.back().tight = true;
            points_.back().broken = jump;
            return;
        }
        Suspect left = Suspect::None, right = Suspect::None;
        if (jump && Inside(m))
            (std::fabs(m.y - a.y) > std::fabs(b.y - m.y) ? left : right) = Suspect::Pole;
        Resolve(a, m, left, steps - 1, gapBudget);
        points_.push_back(m);
        Resolve(m, b, right, steps - 1, gapBudget);
    }

    // Points a and a + 1 are inside and one line joins them.
    bool Joined(size_t a) const
    {
        return a + 1 < points_.size() && Inside(points_[a]) && Inside(points_[a + 1]) && !points_[a].broken;
    }

    // The edge point between the inside point a and its outside neighbour b. Where a
    // search closed in on the crossing, when a lies next to that edge; else, and
    // otherwise, when the function plainly crosses there: other, a's neighbour on the far
    // side, is computed, joined to a, and a lies beyond it toward b's edge (or other lies
    // beyond that edge too).
    std::optional<CurvePoint> EdgeCrossing(size_t a, size_t b) const
    {
        const Point& pa = points_[a];
        const Point& pb = points_[b];
        if (pb.place != Place::Below && pb.place != Place::Above)
            return std::nullopt;
        const double edge = pb.place == Place::Above ? yMax_ : yMin_;
        const bool closedIn = points_[std::min(a, b)].tight && std::fabs(pa.y - edge) <= near_;
        if (!closedIn && !Heading(a, b))
            return std::nullopt;
        const double t = std::clamp((edge - pa.y) / (pb.y - pa.y), 0.0, 1.0);
        return CurvePoint{pa.x + t * (pb.x - pa.x), edge};
    }

    bool Heading(size_t a, size_t b) const
    {
        const size_t other = b < a ? a + 1 : a - 1;
        if (other >= points_.size() || !Computed(points_[other]))
            return false;
        const Point& pa = points_[a];
        const Point& po = points_[other];
        if (Inside(po) && !Joined(std::min(a, other)))
            return false;
        const Place out = points_[b].place;
        return po.place == out || (out == Place::Above ? pa.y > po.y : pa.y < po.y);
    }

    double yMin_, yMax_;
    double near_;   // a crossing closed in on ends this close to its edge
    const CurveFunction& function_;
    int budget_ = kCurveSearchBudget;
    std::vector<Point> points_;
};

} // namespace

std::vector<CurvePiece> CutCurve(const std::vector<CurveSample>& samples, double yMin, double yMax,
                                 const CurveFunction& function)
{
    Cutter cutter(yMin, yMax, function);
    cutter.Take(samples);
    return cutter.Cut();
}
