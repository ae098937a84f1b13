/*
 * Plane helpers for integer and floating points: slopes, line distances, directions and turns in
 * degrees, perpendicular and angle bisectors, and the circles through or inside a triangle. The
 * bisectors and circles are found by meeting two lines in slope-intercept form. A vertical line
 * takes part as a line of slope kVerticalSlope, so its meeting points are close but not exact. The
 * integer and QPointF variants share the templated routines in the anonymous namespace. BitmapEx
 * converts a caller's QImage to ARGB32 when constructed, hands out clamped pointers into its rows,
 * and converts it back on release, which both Detach and the destructor call.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

double degToRad(double deg)
{
    return deg * kPi / 180.0;
}

// The bounds may come in either order, and both ends are inclusive.
bool inRange(float v, float a, float b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

int truncToInt(float v)
{
    // NaN and infinities give 0. Finite values are truncated toward zero and saturate, so 3e9
    // gives 2147483647 and -2.7 gives -2.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp<double>(std::trunc(double(v)), -2147483648.0, 2147483647.0));
}

// The point where y = k1 x + b1 meets y = k2 x + b2; false when they do not meet.
bool meet(float k1, float b1, float k2, float b2, double& x, double& y)
{
    // Equal slopes are parallel and have no single meeting point. This includes two lines that
    // both carry kVerticalSlope.
    if (k1 == k2)
        return false;
    x = (double(b2) - double(b1)) / (double(k1) - double(k2));
    y = double(b1) + double(k1) * x;
    // Nearly parallel slopes can overflow x, and such a result counts as no meeting.
    return std::isfinite(x) && std::isfinite(y);
}

template <class P>
float angleDeg(P p, P q)
{
    const double dx = double(q.x()) - double(p.x());
    const double dy = double(q.y()) - double(p.y());
    const float t = float(std::atan2(dy, dx) * 180.0 / kPi);
    // With y pointing down, atan2 gives (-180, 180], so upward directions come out negative. They
    // are moved into [180, 360): dx = 0, dy = -1 gives -90 + 360 = 270.
    return dy >= 0 ? t : t + 360.0f;
}

template <class P>
float angleAtVertex(P a, P v, P c)
{
    float r = angleDeg(v, c) - angleDeg(v, a);
    const double ax = double(a.x()) - double(v.x()), ay = double(a.y()) - double(v.y());
    const double cx = double(c.x()) - double(v.x()), cy = double(c.y()) - double(v.y());
    // Here a lies above-right of v (270..360) and c below-right (0..90), so the plain difference
    // is near -360. For example, 10 - 350 = -340, and adding 360 gives the small clockwise turn
    // 20.
    if (ay < 0 && cy >= 0 && ax > 0 && cx > 0)
        r += 360.0f;
    // In the mirror case, a at 10 and c at 350 gives 340, which is brought back to -20.
    if (ay >= 0 && cy < 0 && ax > 0 && cx > 0)
        r -= 360.0f;
    return r;
}

} // namespace

float SlopeF(QPointF p, QPointF q)
{
    if (p.x() == q.x())
        return kVerticalSlope;
    // The slope is taken as p - q over p - q, which has the same sign as q - p, so the order of
    // the points does not matter.
    return float((p.y() - q.y()) / (p.x() - q.x()));
}

float SlopeInt(PointI p, PointI q)
{
    if (p.x == q.x)
        return kVerticalSlope;
    return float((double(p.y) - q.y) / (double(p.x) - q.x));
}

void PerpendicularBisector(PointI p, PointI q, float& slope, float& intercept)
{
    const float s = p.x == q.x ? kVerticalSlope : float((double(q.y) - p.y) / (double(q.x) - p.x));
    // A horizontal segment gets a vertical bisector, and a vertical segment (s = kVerticalSlope)
    // gets slope -0.0001. For example, p(0,0) and q(2,2) give s = 1, slope -1, midpoint (1,1) and
    // intercept 2.
    slope = s == 0.0f ? kVerticalSlope : -1.0f / s;
    const double mx = (double(p.x) + q.x) / 2.0;
    const double my = (double(p.y) + q.y) / 2.0;
    intercept = float(my - double(slope) * mx);
}

float SignedDistanceToLineF(QPointF p, float k, float b)
{
    // The result is positive when the point lies above the line on screen (y below k x + b). For
    // example, k = 0, b = 5 and p = (0, 2) give 3.
    return float((double(k) * p.x() - p.y() + double(b)) / std::sqrt(double(k) * k + 1.0));
}

float SignedDistanceToLine(PointI p, float k, float b)
{
    return SignedDistanceToLineF(p.toQPointF(), k, b);
}

float DistanceToLine(PointI p, float k, float b)
{
    return std::fabs(SignedDistanceToLine(p, k, b));
}

float Distance(PointI p, PointI q)
{
    const double dx = double(q.x) - p.x;
    const double dy = double(q.y) - p.y;
    return float(std::sqrt(dx * dx + dy * dy));
}

float Distance2(PointI p, PointI q)
{
    return Distance(p, q);
}

float DistanceF(QPointF p, QPointF q)
{
    const double dx = q.x() - p.x();
    const double dy = q.y() - p.y();
    return float(std::sqrt(dx * dx + dy * dy));
}

// On ties, and when a NaN makes the comparison false, these return b.
int MinInt(int a, int b) { return a < b ? a : b; }
float MinFloat(float a, float b) { return a < b ? a : b; }
double MinDouble(double a, double b) { return a < b ? a : b; }
int MaxInt(int a, int b) { return a > b ? a : b; }
float MaxFloat(float a, float b) { return a > b ? a : b; }
double MaxDouble(double a, double b) { return a > b ? a : b; }

float AngleDeg(PointI p, PointI q)
{
    return angleDeg(p.toQPointF(), q.toQPointF());
}

float AngleDegF(QPointF p, QPointF q)
{
    return angleDeg(p, q);
}

float AngleAtVertex(PointI a, PointI v, PointI c)
{
    return angleAtVertex(a.toQPointF(), v.toQPointF(), c.toQPointF());
}

float AngleAtVertexF(QPointF a, QPointF v, QPointF c)
{
    return angleAtVertex(a, v, c);
}

void AngleBisector(PointI a, PointI v, PointI c, float& slope, float& intercept)
{
    const float t1 = AngleDeg(v, a);
    const float t2 = AngleDeg(v, c);
    // Halving the plain difference may give the bisector's opposite direction: t1 = 350 and t2 =
    // 10 give 180 instead of 0. Both directions lie on one line through v, and that line is all
    // the slope and intercept describe.
    const double t = degToRad(double(t1 + (t2 - t1) / 2.0f));
    // The bisector is vertical only when its direction is; a vertical side v-a alone does
    // not make it so. Steeper than the vertical stand-in counts as vertical, which keeps
    // the intercept within float precision.
    const double tanT = std::tan(t);
    slope = (std::fabs(std::cos(t)) < 1e-9 || std::fabs(tanT) > double(kVerticalSlope)) ? kVerticalSlope : float(tanT);
    intercept = float(double(v.y) - double(slope) * v.x);
}

void Circumcenter(PointI a, PointI b, PointI c, QRectF& circle)
{
    float k1, b1, k2, b2;
    // The centre is where the bisectors of a-b and b-c meet. For a(0,0), b(4,0), c(0,4), the first
    // bisector has slope 10000 and intercept -20000, and the second is y = x. They meet near
    // (2.0002, 2.0002), which truncates to (2,2). The radius to a is then 2.83, giving a square
    // from -0.83 with side 5.66.
    PerpendicularBisector(a, b, k1, b1);
    PerpendicularBisector(b, c, k2, b2);
    double x, y;
    // Collinear points give equal bisector slopes, so the result is an empty rectangle.
    if (!meet(k1, b1, k2, b2, x, y)) {
        circle = QRectF();
        return;
    }
    const double r = Distance2(PointI(truncToInt(float(x)), truncToInt(float(y))), a);
    circle = QRectF(x - r, y - r, 2 * r, 2 * r);
}

void Incenter(PointI a, PointI b, PointI c, QRectF& circle)
{
    float k1, b1, k2, b2;
    // The bisector at b (of b->a and b->c) and the bisector at c (of c->b and c->a) meet at the
    // incentre.
    AngleBisector(a, b, c, k1, b1);
    AngleBisector(b, c, a, k2, b2);
    double x, y;
    if (!meet(k1, b1, k2, b2, x, y)) {
        circle = QRectF();
        return;
    }
    // The radius is the signed distance from the centre to side b-c, so its sign follows which
    // side of that line the centre falls on.
    const float ks = b.x == c.x ? kVerticalSlope : float((double(c.y) - b.y) / (double(c.x) - b.x));
    const float bs = float(double(c.y) - double(c.x) * ks);
    const double r = SignedDistanceToLineF(QPointF(x, y), ks, bs);
    // A nearly vertical side can make the distance overflow, and then there is no circle.
    if (!std::isfinite(r)) {
        circle = QRectF();
        return;
    }
    circle = QRectF(x - r, y - r, 2 * r, 2 * r);
}

bool SegmentsIntersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int& x, int& y)
{
    // A vertical segment cannot be written as y = k x + b, so its crossing is found by evaluating
    // the other segment's line at its x.
    const bool firstVertical = x1 == x2;
    const bool secondVertical = x3 == x4;
    if (firstVertical && secondVertical)
        return false;
    if (firstVertical) {
        const float yy = y3 + (y4 - y3) * (x1 - x3) / (x4 - x3);
        // The crossing must lie within both y ranges, and x1 must lie within the second segment's
        // x span.
        if (inRange(yy, y1, y2) && inRange(yy, y3, y4) && inRange(x1, x3, x4)) {
            x = truncToInt(x1);
            y = truncToInt(yy);
            return true;
        }
        return false;
    }
    if (secondVertical) {
        if (!inRange(x3, x1, x2))
            return false;
        const float yy = y1 + (y2 - y1) * (x3 - x1) / (x2 - x1);
        if (inRange(yy, y1, y2) && inRange(yy, y3, y4)) {
            x = truncToInt(x3);
            y = truncToInt(yy);
            return true;
        }
        return false;
    }
    const float k1 = (y2 - y1) / (x2 - x1);
    const float k2 = (y4 - y3) / (x4 - x3);
    // Parallel segments and overlapping collinear segments report no crossing.
    if (k1 == k2)
        return false;
    const float denom = (y2 - y1) * (x4 - x3) - (x2 - x1) * (y4 - y3);
    if (denom == 0.0f)
        return false;
    // This is the x of the meeting point of the two lines, solved from both point-slope forms with
    // denom as the common factor.
    const float xx = ((x4 - x3) * (x2 - x1) * (y3 - y1) + x1 * (y2 - y1) * (x4 - x3) - x3 * (x2 - x1) * (y4 - y3)) / denom;
    if (!inRange(xx, x1, x2))
        return false;
    const float yy = y1 + (y2 - y1) * (xx - x1) / (x2 - x1);
    // Every range is checked because the lines may meet outside either segment.
    if (inRange(yy, y1, y2) && inRange(yy, y3, y4) && inRange(xx, x3, x4)) {
        x = truncToInt(xx);
        y = truncToInt(yy);
        return true;
    }
    return false;
}

bool RectCornersOutside(const RectLTRB& r, const RectLTRB& s)
{
    const PointI sc[4] = {{s.left, s.top}, {s.right, s.top}, {s.right, s.bottom}, {s.left, s.bottom}};
    const PointI rc[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    // A corner of either rectangle inside the other means they overlap. A plus-shaped overlap has
    // no such corner and still returns true.
    for (int i = 0; i < 4; ++i)
        if (r.PtInRect(sc[i]) || s.PtInRect(rc[i]))
            return false;
    return true;
}

RectXYWH RectToGdiRect(const RectLTRB& r)
{
    // Right and bottom become left + width and top + height, so (1,2,5,7) becomes (1,2,4,5) and
    // converts back.
    return RectXYWH(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RectLTRB GdiRectToRect(const RectXYWH& r)
{
    return RectLTRB(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
}

int SortIntArray(std::vector<int>& values)
{
    std::sort(values.begin(), values.end());
    return int(values.size());
}

// ---- BitmapEx ---------------------------------------------------------------------------

BitmapEx::BitmapEx(QImage* image) : image_(image)
{
    // A null or empty image leaves firstRow_ null and the size 0, so every access reads 0 and
    // writes nothing.
    if (!image_ || image_->isNull())
        return;
    originalFormat_ = image_->format();
    if (originalFormat_ != QImage::Format_ARGB32)
        image_->convertTo(QImage::Format_ARGB32);
    width_ = image_->width();
    height_ = image_->height();
    firstRow_ = image_->bits();   // detaches, so writes reach only this image
    stride_ = image_->bytesPerLine();
}

BitmapEx::~BitmapEx()
{
    release();
}

void BitmapEx::release()
{
    // Only an image the constructor converted is converted back. Format_Invalid means the
    // constructor saw no image.
    if (image_ && !image_->isNull() && originalFormat_ != QImage::Format_ARGB32 && originalFormat_ != QImage::Format_Invalid)
        image_->convertTo(originalFormat_);
    // Clearing the row pointer makes later pixel calls return null, because converting back may
    // have moved the pixel data.
    firstRow_ = nullptr;
    width_ = height_ = 0;
}

QImage* BitmapEx::Detach()
{
    // The image is restored before it is handed back. The destructor then finds image_ null and
    // leaves the image alone.
    release();
    QImage* image = image_;
    image_ = nullptr;
    return image;
}

uint32_t* BitmapEx::pixel(int x, int y) const
{
    if (!firstRow_ || width_ <= 0 || height_ <= 0)
        return nullptr;
    // Out-of-range coordinates stick to the nearest edge: x = -5 reads column 0, and x = width + 3
    // reads column width - 1.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // y is widened to qsizetype so the row offset of a large image does not overflow int. stride_
    // can exceed 4 * width because of row padding.
    return reinterpret_cast<uint32_t*>(firstRow_ + qsizetype(y) * stride_) + x;
}

uint32_t BitmapEx::GetPixel(int x, int y) const
{
    const uint32_t* p = pixel(x, y);
    return p ? Color(*p).ToCOLORREF() : 0u;
}

void BitmapEx::SetPixel(int x, int y, uint32_t colorref)
{
    if (uint32_t* p = pixel(x, y))
        *p = Color::FromCOLORREF(colorref, 255).GetValue();
}

void BitmapEx::SetPixelARGB(int x, int y, Color c)
{
    if (uint32_t* p = pixel(x, y))
        *p = c.GetValue();
}
