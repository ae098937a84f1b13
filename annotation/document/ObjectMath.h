#pragma once
// The few plane-geometry rules the object base needs for handles and gestures: angles
// in degrees clockwise on screen with pi taken as 3.14159, and 10000 as the slope of a
// vertical line.

#include "types.h"

#include <QPointF>

#include <cmath>

namespace objmath {

constexpr double kPi = 3.14159;
constexpr float kVerticalSlope = 10000.0f;

inline float AngleDegF(QPointF p, QPointF q)
{
    const double dx = q.x() - p.x(), dy = q.y() - p.y();
    const float t = float(std::atan2(dy, dx) * 180.0 / kPi);
    return dy >= 0 ? t : t + 360.0f;
}

inline float AngleDeg(PointI p, PointI q)
{
    return AngleDegF(p.toQPointF(), q.toQPointF());
}

// Turn at v from a to c; a small turn across the rightward axis stays small.
inline float AngleAtVertexF(QPointF a, QPointF v, QPointF c)
{
    float r = AngleDegF(v, c) - AngleDegF(v, a);
    const bool bothRight = a.x() - v.x() > 0 && c.x() - v.x() > 0;
    if (a.y() - v.y() < 0 && c.y() - v.y() >= 0 && bothRight)
        r += 360.0f;
    if (a.y() - v.y() >= 0 && c.y() - v.y() < 0 && bothRight)
        r -= 360.0f;
    return r;
}

inline float DistanceF(QPointF p, QPointF q)
{
    const float dx = float(q.x() - p.x()), dy = float(q.y() - p.y());
    return std::sqrt(dx * dx + dy * dy);
}

inline double Distance2(PointI p, PointI q)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

inline float SlopeF(QPointF p, QPointF q)
{
    if (p.x() == q.x())
        return kVerticalSlope;
    return float((p.y() - q.y()) / (p.x() - q.x()));
}

} // namespace objmath
