/*
 * Provides test helpers. One picks a tick that makes CPieWheel::Generate give the wanted sector
 * count. Another maps a drawn pixel to its nearest kSectorColours entry. A third places a point on
 * a circle, and the last checks that a rectangle of an image is all one colour.
 */
#include "partilo_test_util.h"

#include "PieWheel.h"

#include <cmath>

namespace partilo_test {

uint32_t TickForSectorCount(int n)
{
    // Tries ticks 0 to 99999 with a fresh wheel and a fixed tick source each time; 0 is returned
    // when none matches, the same as a match at tick 0.
    for (uint32_t tick = 0; tick < 100000; ++tick) {
        CPieWheel w;
        w.SetTickSource([tick] { return tick; });
        w.Generate();
        if (w.SectorCount() == n)
            return tick;
    }
    return 0;
}

Color NearestSectorColour(QColor c)
{
    Color best = kSectorColours[0];
    double bestDistance = 1e18;
    for (const Color& s : kSectorColours) {
        const double dr = c.red() - s.GetR(), dg = c.green() - s.GetG(), db = c.blue() - s.GetB();
        // Squared RGB distance; only a strictly smaller distance replaces best, so ties keep the
        // earlier table entry.
        const double d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

QPointF AtAngle(QPointF centre, double degrees, double radius)
{
    const double rad = degrees * M_PI / 180.0;
    // Screen y grows downward, so increasing degrees turn clockwise.
    return {centre.x() + radius * std::cos(rad), centre.y() + radius * std::sin(rad)};
}

bool AllPixels(const QImage& image, const QRect& area, QRgb colour)
{
    // QRect's right and bottom are inclusive, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

} // namespace partilo_test
