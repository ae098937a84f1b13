/*
 * Each blank area must hold no pixel short of pure white, and each inked point needs a pixel of
 * grey below 160 in the 5 x 5 square centred on it; areas are clipped to the picture.
 */
#include "curveink.h"

#include <QRect>

#include <gtest/gtest.h>

namespace testsupport {

void ExpectCurveInk(const QImage& image, const CurveInkCase& c, const std::function<QPoint(double, double)>& map)
{
    auto drawn = [&](const QRect& area, int darkerThan) {
        int n = 0;
        const QRect a = area.intersected(image.rect());
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x)
                n += qGray(image.pixel(x, y)) < darkerThan;
        return n;
    };
    // QRect takes top left, then bottom right, so the corner at y1 goes first.
    for (const CurveInkArea& a : c.blank)
        EXPECT_EQ(drawn(QRect(map(a.x0, a.y1), map(a.x1, a.y0)), 255), 0)
            << "ink in " << a.x0 << ".." << a.x1 << " x " << a.y0 << ".." << a.y1;
    for (const auto& [x, y] : c.inked) {
        const QPoint p = map(x, y);
        EXPECT_GT(drawn(QRect(p.x() - 2, p.y() - 2, 5, 5), 160), 0) << "no ink at " << x << ", " << y;
    }
}

} // namespace testsupport
