/*
 * Recognizes what a hand-drawn stroke of integer points looks like: a triangle, rectangle, circle
 * or ellipse, a straight line, or a polyline with fewer corners. FindPolygonCorners compares the
 * area the stroke sweeps around its centroid (StrokeArea) with the area of each candidate shape,
 * and ChooseCorners picks the closest one. IsClosedStroke and PolylineSelfIntersects test whether
 * a stroke encloses anything at all. FitLine and SimplifyPolyline are separate ways to turn a
 * stroke into fewer points, and both report false when they give no result.
 */
#include "ShapeRecognition.h"

#include "Geometry.h"
#include "IntRange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace shape {

namespace {

// Squared distance; double, since the square of a stored coordinate span passes int64.
double Dist2(PointI a, PointI b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

} // namespace

// The error of each candidate is its relative area difference; a stroke of area 100 against a
// triangle of 90 gives eT = 0.1. On equal errors the triangle wins first, then the rectangle, then
// the circle.
CornerCode ChooseCorners(const CandidateAreas& a)
{
    // A stroke that encloses nothing has no shape (the errors would be infinite or NaN).
    if (!(a.stroke > 0.0) || !std::isfinite(a.stroke))
        return NoCorners;
    const double eT = std::fabs(a.triangle / a.stroke - 1.0);
    const double eR = std::fabs(a.rectangle / a.stroke - 1.0);
    const double eC = std::fabs(a.circle / a.stroke - 1.0);
    const double eE = std::fabs(a.ellipse / a.stroke - 1.0);
    for (double e : {eT, eR, eC, eE})
        if (!std::isfinite(e))
            return NoCorners;
    const double m = std::min({eT, eR, eC, eE});
    if (m > kMaxAreaError)
        return NoCorners;
    if (eT == m)
        return TriangleCorners;
    if (eR == m)
        return RectangleCorners;
    if (eC == m)
        return CircleCorners;
    // Only the ellipse is left as the smallest error here, so eR >= eE. The rectangle still wins
    // when its error lies within kRectangleMargin of the ellipse's.
    return eR - eE < kRectangleMargin ? RectangleCorners : EllipseCorners;
}

// Each segment is tested against every later segment except the one right after it, which always
// shares a point with it. Fewer than four points never intersect, and the work grows with the
// square of the point count.
bool PolylineSelfIntersects(const std::vector<PointI>& p)
{
    const int n = int(p.size());
    for (int i = 0; i <= n - 4; ++i) {
        for (int j = n - 1; j >= i + 3; --j) {
            int x = 0, y = 0;
            if (SegmentsIntersect(float(p[i].x), float(p[i].y), float(p[i + 1].x), float(p[i + 1].y), float(p[j].x),
                                  float(p[j].y), float(p[j - 1].x), float(p[j - 1].y), x, y))
                return true;
        }
    }
    return false;
}

bool IsClosedStroke(const std::vector<PointI>& p)
{
    const int n = int(p.size());
    // In a long stroke, any of the first five points lying within kClosingGap of any of the last
    // four counts as closed, even when the stroke never crosses itself.
    if (n > kLongStroke) {
        for (int i = 0; i < 5; ++i)
            for (int j = n - 1; j >= n - 4; --j)
                if (Distance(p[i], p[j]) <= kClosingGap)
                    return true;
    }
    return PolylineSelfIntersects(p);
}

// Sums the triangles from c to each segment, taking the farther end as the base and the distance
// of the nearer end from that base's line as the height. Overlapping laps add up, because no
// triangle is subtracted.
float StrokeArea(const std::vector<PointI>& p, PointI c)
{
    float area = 0.0f;
    float slope = 1000.0f;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const float d1 = Distance(c, p[i]);
        const float d2 = Distance(c, p[i + 1]);
        const PointI far = d2 < d1 ? p[i] : p[i + 1];
        const PointI other = d2 < d1 ? p[i + 1] : p[i];
        // When the farther point is straight above or below c, the previous slope, at first 1000,
        // stands in for a vertical line.
        if (far.x != c.x)
            slope = float((double(far.y) - c.y) / (double(far.x) - c.x));
        const float intercept = float(c.y) - slope * float(c.x);
        const float height = DistanceToLine(other, slope, intercept);
        area += std::max(d1, d2) * height / 2.0f;
    }
    return area;
}

CornerCode FindPolygonCorners(const std::vector<PointI>& p, std::vector<PointI>& out)
{
    out.clear();
    const size_t n = p.size();
    if (n == 0)
        return NoCorners;

    // Diameter.
    PointI a = p[0], b = p[0];
    // Starts at zero, so when all points are equal a and b stay p[0]. The stroke area is then 0
    // and ChooseCorners returns NoCorners.
    double best = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const double d = Dist2(p[i], p[j]);
            if (d > best) {
                best = d;
                a = p[i];
                b = p[j];
            }
        }

    double sx = 0, sy = 0;
    int minX = p[0].x, minY = p[0].y, maxX = p[0].x, maxY = p[0].y;
    for (const PointI& q : p) {
        sx += q.x;
        sy += q.y;
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
    }
    const PointI c(TruncToInt(sx / double(n)), TruncToInt(sy / double(n)));

    // Farthest points on either side of the diameter (the diameter's end when a side is empty).
    const float k = SlopeInt(a, b);
    const float intercept = float(a.y) - float(a.x) * k;
    float sMax = 0.0f, sMin = 0.0f;
    PointI cPlus = a, cMinus = a;
    for (const PointI& q : p) {
        const float s = SignedDistanceToLine(q, k, intercept);
        if (s > sMax) {
            sMax = s;
            cPlus = q;
        }
        if (s < sMin) {
            sMin = s;
            cMinus = q;
        }
    }

    double meanR = 0;
    for (const PointI& q : p)
        meanR += Distance(q, c);
    meanR /= double(n);

    const double height = std::max(std::fabs(sMax), std::fabs(sMin));
    CandidateAreas areas;
    areas.stroke = StrokeArea(p, c);
    areas.triangle = double(Distance(a, b)) * height / 2.0;
    // Treats the diameter as the diagonal of an axis-aligned rectangle: ends (0,0) and (40,30)
    // give an area of 1200.
    areas.rectangle = std::fabs((double(a.x) - b.x) * (double(a.y) - b.y));
    areas.circle = kAreaPi * meanR * meanR;
    areas.ellipse = (double(maxX) - minX) * kAreaPi * (double(maxY) - minY) / 4.0;

    const CornerCode code = ChooseCorners(areas);
    switch (code) {
    case TriangleCorners:
        // The third corner is the farther of the two points on either side of the diameter.
        out = {a, b, std::fabs(sMax) == height ? cPlus : cMinus};
        break;
    case RectangleCorners:
        out = {PointI(std::min(a.x, b.x), std::min(a.y, b.y)), PointI(std::max(a.x, b.x), std::max(a.y, b.y))};
        break;
    case CircleCorners:
        out = {PointI(TruncToInt(c.x - meanR), TruncToInt(c.y - meanR)), PointI(TruncToInt(c.x + meanR), TruncToInt(c.y + meanR))};
        break;
    case EllipseCorners:
        out = {PointI(minX, minY), PointI(maxX, maxY)};
        break;
    case NoCorners:
        break;
    }
    return code;
}

bool FitLine(const std::vector<PointI>& p, std::vector<PointI>& out)
{
    out.clear();
    const size_t n = p.size();
    if (n < 2)
        return false;
    double mx = 0, my = 0, mxx = 0, mxy = 0;
    for (const PointI& q : p) {
        mx += q.x;
        my += q.y;
        mxx += double(q.x) * q.x;
        mxy += double(q.x) * q.y;
    }
    mx /= double(n);
    my /= double(n);
    mxx /= double(n);
    mxy /= double(n);
    // This is the negative variance of x, so k is covariance over variance. It is zero only when
    // every x is equal.
    const double den = mx * mx - mxx;
    const bool vertical = den == 0.0;
    const double k = vertical ? double(kVerticalSlope) : (mx * my - mxy) / den;
    const double b = my - mx * k;
    for (const PointI& q : p)
        if (DistanceToLine(q, float(k), float(b)) > kLineTolerance)
            return false;
    // Projections stay in floating point until both coordinates are known: truncating x
    // first would move y by up to the slope's worth of pixels on steep lines.
    for (const PointI& q : {p.front(), p.back()}) {
        if (vertical) {
            out.emplace_back(TruncToInt(mx), q.y);
            continue;
        }
        // This is the foot of the perpendicular from q: with k = 1, b = 0 and q = (2,0), x = 1 and
        // the point is (1,1).
        const double x = (q.x + q.y * k - k * b) / (k * k + 1.0);
        out.emplace_back(TruncToInt(x), TruncToInt(x * k + b));
    }
    return true;
}

bool SimplifyPolyline(const std::vector<PointI>& p, std::vector<PointI>& out)
{
    out.clear();
    const int n = int(p.size());
    if (n < 4)
        return false;
    out.push_back(p[0]);
    PointI anchor = p[0];
    float k = 1000.0f;
    int last = 0;
    // Each step tests the points between the last corner and s against the line from the anchor to
    // p[s]. Any point off that line makes p[s] a corner and moves the anchor to it.
    for (int s = 2; s < n; ++s) {
        if (p[s].x != anchor.x)
            k = float((double(p[s].y) - anchor.y) / (double(p[s].x) - anchor.x));
        const float b = float(anchor.y) - float(anchor.x) * k;
        // The scan goes on with this line after a corner, so a corner can be taken twice.
        for (int j = last + 1; j < s; ++j) {
            if (DistanceToLine(p[j], k, b) > kLineTolerance) {
                last = s;
                anchor = p[s];
                out.push_back(p[s]);
            }
        }
    }
    // The result always begins with the first point and ends with the last one.
    out.push_back(p[n - 1]);
    return true;
}

} // namespace shape
