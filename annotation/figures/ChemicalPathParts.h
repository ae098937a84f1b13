#pragma once
// Drawing vocabulary of the chemistry builders: integer and single-precision frames over
// the working rectangle, strokes that are figures of their own, and the level anchor.

#include "PathBuilder.h"
#include "PenNodeChemicalFigure.h"

namespace chem {

// Kinds whose sizes come from the rectangle in single precision.
struct FloatFrame {
    PathBuilder& p;
    float l, t, r, b, W, H;

    explicit FloatFrame(ChemicalBuild& c)
        : p(c.path), l(float(c.l)), t(float(c.t)), r(float(c.r)), b(float(c.b)), W(r - l), H(b - t)
    {
    }
    // x as a fraction of W; y as a fraction of H, or of W for yw.
    QPointF at(float fx, float fy) const { return QPointF(l + fx * W, t + fy * H); }
    QPointF aw(float fx, float fyw) const { return QPointF(l + fx * W, t + fyw * W); }
    float x(float fx) const { return l + fx * W; }
    float y(float fy) const { return t + fy * H; }
    float yw(float fyw) const { return t + fyw * W; }
};

inline void Line(PathBuilder& p, QPointF a, QPointF b)
{
    p.AddLine(a, b);
}
inline void Line(PathBuilder& p, double x1, double y1, double x2, double y2)
{
    p.AddLine(QPointF(x1, y1), QPointF(x2, y2));
}
inline void Bezier(PathBuilder& p, QPointF a, QPointF c1, QPointF c2, QPointF d)
{
    p.AddBezier(a, c1, c2, d);
}
// A two-point figure: it draws but adds no area to the liquid.
inline void Stroke(PathBuilder& p, QPointF a, QPointF b)
{
    p.StartFigure();
    p.AddLine(a, b);
    p.CloseFigure();
}
inline void Stroke(PathBuilder& p, double x1, double y1, double x2, double y2)
{
    Stroke(p, QPointF(x1, y1), QPointF(x2, y2));
}
// A list of points joined as one figure, closed or left open.
void Polyline(PathBuilder& p, std::initializer_list<QPointF> points, bool close);

// The size rule of kinds that are never lower than wide.
void NotLowerThanWide(ChemicalBuild& c);

} // namespace chem
