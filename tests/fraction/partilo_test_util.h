#pragma once
// Helpers shared by the fraction program's tests.

#include "types.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <algorithm>
#include <cstdint>

namespace partilo_test {

// A tick whose generation gives a wheel of n sectors (2..16).
uint32_t TickForSectorCount(int n);

// The sector colour nearest to a drawn pixel.
Color NearestSectorColour(QColor c);

// The point at a clockwise screen angle (degrees) and radius around a centre.
QPointF AtAngle(QPointF centre, double degrees, double radius);

// Index of the sector whose angles hold the direction, or -1 (sectors are equal and
// contiguous, so a direction on a border may belong to neither side in the drawing).
template <typename Wheel>
int SectorAt(const Wheel& wheel, double degrees)
{
    int found = -1;
    const auto& sectors = wheel.Sectors();
    for (size_t i = 0; i < sectors.size(); ++i) {
        double rel = degrees - sectors[i]->startAngle;
        while (rel < 0)
            rel += 360.0;
        while (rel >= 360.0)
            rel -= 360.0;
        if (rel < sectors[i]->sweepAngle)
            found = int(i);
    }
    return found;
}

// Distance of a direction from the nearest sector border, in degrees.
template <typename Wheel>
double DistanceFromBorder(const Wheel& wheel, double degrees)
{
    double best = 360.0;
    for (const auto& s : wheel.Sectors()) {
        double rel = degrees - s->startAngle;
        while (rel < 0)
            rel += 360.0;
        while (rel >= 360.0)
            rel -= 360.0;
        best = std::min(best, std::min(rel, 360.0 - rel));
    }
    return best;
}

// True when every pixel of the area has the colour.
bool AllPixels(const QImage& image, const QRect& area, QRgb colour);

} // namespace partilo_test
