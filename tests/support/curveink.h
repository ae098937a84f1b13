#pragma once
// Where a drawn function curve must leave its picture blank and where it must ink it, for
// the plots of both programs: areas and points are given in the plot's values.

#include <QImage>
#include <QPoint>

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

struct CurveInkArea {
    double x0, x1, y0, y1;
};

struct CurveInkCase {
    const char* expression;
    double xMin, xMax, yMin, yMax;
    std::vector<CurveInkArea> blank;                  // not a pixel drawn
    std::vector<std::pair<double, double>> inked;     // ink within 2 pixels
};

// Checks a picture drawn on white against the case; map gives the pixel of a value pair.
void ExpectCurveInk(const QImage& image, const CurveInkCase& c, const std::function<QPoint(double, double)>& map);

} // namespace testsupport
