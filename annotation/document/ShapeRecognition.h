#pragma once
// Building blocks of the smart pen: pure geometry on a stroke's integer points with fixed
// pixel thresholds, deciding which simple figure a finished stroke resembles.

#include "types.h"

#include <vector>

namespace shape {

// A point farther than this from a fitted line breaks the line (pixels).
inline constexpr float kLineTolerance = 20.0f;
// Strokes longer than this many points count as closed when an end returns this close.
inline constexpr int kLongStroke = 30;
inline constexpr float kClosingGap = 25.0f;
// The best area error must not exceed this for a figure to be taken.
inline constexpr double kMaxAreaError = 0.2;
// An ellipse whose error beats the rectangle's by less than this is taken as a rectangle.
inline constexpr double kRectangleMargin = 0.04;
// Pi of the area formulas.
inline constexpr double kAreaPi = 3.1415;

// Result codes of FindPolygonCorners.
enum CornerCode { NoCorners = 0, TriangleCorners = 1, RectangleCorners = 2, CircleCorners = 3, EllipseCorners = 4 };

// The candidate areas against the stroke's own area.
struct CandidateAreas {
    double triangle = 0;
    double rectangle = 0;
    double circle = 0;
    double ellipse = 0;
    double stroke = 0;
};

// Which candidate fits: the smallest of |candidate / stroke - 1| in the order triangle,
// rectangle, circle, ellipse when it is at most kMaxAreaError; an ellipse only narrowly
// better than the rectangle becomes the rectangle. NoCorners for a stroke that encloses
// nothing or errors that are not numbers.
CornerCode ChooseCorners(const CandidateAreas& a);

// True when some segment of the polyline crosses a later, non-adjacent one.
bool PolylineSelfIntersects(const std::vector<PointI>& p);
// Long strokes whose ends meet, or strokes that cross themselves.
bool IsClosedStroke(const std::vector<PointI>& p);
// Area enclosed by the stroke, as a fan of triangles from centre c.
float StrokeArea(const std::vector<PointI>& p, PointI c);
// Code and defining points of the figure a closed stroke resembles (see CornerCode):
// triangle corners; top-left and bottom-right of a rectangle, of a circle's square or of
// an ellipse's box. No points with NoCorners.
CornerCode FindPolygonCorners(const std::vector<PointI>& p, std::vector<PointI>& out);
// Least-squares line; on success the projections of the first and last point. Fails with
// fewer than two points or when a point lies farther than kLineTolerance from the line.
bool FitLine(const std::vector<PointI>& p, std::vector<PointI>& out);
// Corner points of an open polyline (duplicates kept); fails with fewer than four points.
bool SimplifyPolyline(const std::vector<PointI>& p, std::vector<PointI>& out);

} // namespace shape
