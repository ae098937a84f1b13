#pragma once
// The button pictures of the function bars: one drawing of its own for every function, in
// one style: dark blue outlines two units wide with round ends, flat light fills and a few
// accent colours, on a 32-unit grid whose drawings span at least 24 units.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

namespace uigen {

// The picture of a function at size x size pixels; a null image for an id without one.
QImage FunctionPicture(int id, int size);

namespace pic {

inline const QColor kInk(40, 64, 110);
inline const QColor kPaper(255, 255, 255);
inline const QColor kLight(208, 224, 248);
inline const QColor kBlue(64, 128, 224);
inline const QColor kRed(222, 52, 52);
inline const QColor kGreen(46, 160, 80);
inline const QColor kYellow(250, 204, 44);
inline const QColor kOrange(240, 140, 36);
inline const QColor kGrey(172, 182, 198);
inline const QColor kPink(240, 146, 168);
inline const QColor kPurple(140, 80, 190);
inline const QColor kBrown(150, 96, 50);

// Each group of pictures draws what it knows into g (already scaled to the 32-unit grid)
// and answers whether the id was one of its own.
bool DrawBarPicture(QPainter& g, int id);
bool DrawPenPicture(QPainter& g, int id);
bool DrawFigurePicture(QPainter& g, int id);
bool DrawInsertPicture(QPainter& g, int id);
bool DrawToolPicture(QPainter& g, int id);
bool DrawPlayerPicture(QPainter& g, int id);

inline QPen Ink(double width = 2.0, QColor colour = kInk)
{
    QPen p(colour, width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

inline QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    bool first = true;
    for (QPointF pt : points) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    p.closeSubpath();
    return p;
}

// A filled shape with the ink outline.
inline void Shape(QPainter& g, const QPainterPath& path, QColor fill, double width = 2.0)
{
    g.setPen(Ink(width));
    g.setBrush(fill);
    g.drawPath(path);
}

inline void Line(QPainter& g, QPointF a, QPointF b, double width = 2.0, QColor colour = kInk)
{
    g.setPen(Ink(width, colour));
    g.drawLine(a, b);
}

// A sheet of paper with its top-right corner folded over.
void Page(QPainter& g, const QRectF& r, QColor fill, Qt::PenStyle style = Qt::SolidLine);
// A round badge with a white mark: '+', 'x', '-' or none (0).
void Badge(QPainter& g, QPointF centre, double radius, QColor fill, char mark);
// A pen whose nib touches `tip` and whose body runs `length` units at `angle` degrees
// (0 to the right, counter-clockwise on screen).
void Pen(QPainter& g, QPointF tip, double angle, double length, double width, QColor body, QColor nib);
// A flat-screen monitor: the screen rectangle, its foot below.
void Monitor(QPainter& g, const QRectF& screen, QColor fill);
// A magnifying glass: the lens around centre, the handle to the bottom right.
void Magnifier(QPainter& g, QPointF centre, double radius, QColor lens);
// Five-pointed star around centre.
QPainterPath Star(QPointF centre, double outer, double inner);
// A regular polygon; the first vertex at startDegrees (clockwise from the right, screen y down).
QPainterPath RegularPolygon(QPointF centre, double radius, int sides, double startDegrees);
// A solid arrow head at `to`, pointing away from `from`.
void ArrowHead(QPainter& g, QPointF from, QPointF to, double size, QColor fill = kInk);

} // namespace pic
} // namespace uigen
