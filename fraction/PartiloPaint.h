#pragma once
// Small drawing helpers of the fraction program: its fonts, solid fills, text placed the
// way the original library places it, and gradient brushes that run from a centre point
// out to a path's outline.

#include "types.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace partilo {

// A font of the families below, which the program fonts map to installed faces
// (ProgramFonts.h).
QFont Font(const QString& family, int pixelSize, bool bold);

extern const QString kTimes;       // "Times New Roman"
extern const QString kMarkFamily;  // "仿宋_GB2312"

void FillRect(QPainter& p, const QRectF& r, Color c);
void FillEllipse(QPainter& p, const QRectF& r, Color c);

// Text filled in the colour, one line, aligned in the layout rectangle as PathBuilder::AddString.
void DrawString(QPainter& p, const QString& text, const QFont& font, const QRectF& layout, Qt::Alignment align,
                Color c);

// A gradient from the centre colour at the centre point to the surround colour on the
// path's outline: every outline point gets the surround colour, and the outline shrunk
// towards the centre by the focus scale bounds an area of the centre colour.
struct PathGradient {
    QPointF centre;
    Color centreColour;
    double focusX = 0.0;
    double focusY = 0.0;
    Color surround;
};

// For any path that is star-shaped around the centre (every ray from the centre leaves it
// once), computed per pixel.
void FillPathGradient(QPainter& p, const QPainterPath& path, const PathGradient& g);

// Texels per unit, across and down, of the texture such a gradient over area takes under
// the painter's view.
QSizeF GradientTexelScale(const QPainter& p, const QRect& area);

// The same when the outline is known to be the circle around circleCentre: a focal radial
// gradient, exact and cheap, for the wheel's many circular parts.
void FillPathGradientCircle(QPainter& p, const QPainterPath& path, const PathGradient& g, QPointF circleCentre,
                            double radius);

// Colour at scale s (distance from the centre over the distance of the outline) of a gradient.
Color GradientColourAt(const PathGradient& g, double s);

} // namespace partilo
