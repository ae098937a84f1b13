// The drawing helpers the button pictures share, and the picture of one function.

#include "uigen_pictures.h"

#include <QtMath>

#include <algorithm>

namespace uigen {

namespace pic {

void Page(QPainter& g, const QRectF& r, QColor fill, Qt::PenStyle style)
{
    // The fold is 30% of the shorter side. For an 18 by 24 page it is 5.4, so the top edge stops
    // 5.4 units short of the right and the right edge starts 5.4 units down.
    const double fold = std::min(r.width(), r.height()) * 0.3;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    QPen pen = Ink(2.0);
    pen.setStyle(style);
    g.setPen(pen);
    g.setBrush(fill);
    g.drawPath(sheet);
    // The turned corner is drawn after the sheet, so its outline lies over the cut edge of the
    // sheet.
    QPainterPath corner = Polygon({{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold},
                                   {r.right(), r.top() + fold}});
    g.setPen(Ink(1.5));
    // A light fill (lightness above 128) gets kLight for the fold. A dark fill such as a
    // blackboard gets its own colour at 160%, so the fold still stands out. A fully transparent
    // white counts as light.
    g.setBrush(fill.lightness() > 128 ? kLight : fill.lighter(160));
    g.drawPath(corner);
}

void Badge(QPainter& g, QPointF c, double r, QColor fill, char mark)
{
    g.setPen(QPen(Qt::white, 1.5));
    g.setBrush(fill);
    g.drawEllipse(c, r, r);
    // Each arm of the mark reaches half the radius from the centre; radius 7 gives 3.5 each way.
    // Any char other than '+', '-' or 'x' leaves the plain disc.
    const double a = r * 0.5;
    g.setPen(Ink(2.2, Qt::white));
    switch (mark) {
    case '+':
        g.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
        g.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
        break;
    case '-':
        g.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
        break;
    case 'x':
        g.drawLine(QPointF(c.x() - a, c.y() - a), QPointF(c.x() + a, c.y() + a));
        g.drawLine(QPointF(c.x() - a, c.y() + a), QPointF(c.x() + a, c.y() - a));
        break;
    default:
        break;
    }
}

void Pen(QPainter& g, QPointF tip, double angle, double length, double width, QColor body, QColor nib)
{
    g.save();
    g.translate(tip);
    // Qt rotates clockwise on a y-down screen, so the angle is negated to make positive angles
    // counter-clockwise. After this the local x axis runs from the nib along the body.
    g.rotate(-angle);
    // The cone is 1.3 widths long and the body rectangle spans from the cone's end to `length`, so
    // the overall length includes the cone.
    const double cone = width * 1.3;
    const double h = width / 2;
    // Body first, so that the cone's outline lies over the body's end.
    g.setPen(Ink(1.6));
    g.setBrush(body);
    g.drawRoundedRect(QRectF(cone, -h, length - cone, width), 1.2, 1.2);
    g.setBrush(nib);
    g.drawPath(Polygon({{0, 0}, {cone, -h}, {cone, h}}));
    g.setPen(Qt::NoPen);
    g.setBrush(kInk);
    g.drawEllipse(QPointF(0.6, 0), 0.9, 0.9);
    g.setPen(Ink(1.2, body.darker(140)));
    g.drawLine(QPointF(length - 4, -h + 1), QPointF(length - 4, h - 1));
    g.restore();
}

void Monitor(QPainter& g, const QRectF& screen, QColor fill)
{
    const QPointF foot(screen.center().x(), screen.bottom());
    g.setPen(Ink(2.0));
    g.setBrush(kGrey);
    g.drawPath(Polygon({{foot.x() - 2.5, foot.y()}, {foot.x() + 2.5, foot.y()}, {foot.x() + 4, foot.y() + 4},
                        {foot.x() - 4, foot.y() + 4}}));
    g.setPen(Ink(2.0));
    g.setBrush(fill);
    g.drawRoundedRect(screen, 1.5, 1.5);
}

void Magnifier(QPainter& g, QPointF c, double r, QColor lens)
{
    // d is r·cos 45°, the point on the rim toward the bottom right. The handle starts 1.5 beyond
    // it and ends r + 8 out on both axes.
    const double d = r * 0.7071;
    g.setPen(Ink(4.0, kBrown));
    g.drawLine(QPointF(c.x() + d + 1.5, c.y() + d + 1.5), QPointF(c.x() + r + 8, c.y() + r + 8));
    g.setPen(Ink(2.2));
    g.setBrush(lens);
    g.drawEllipse(c, r, r);
    g.setPen(Ink(1.5, QColor(255, 255, 255, 220)));
    g.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree. This glint runs from 100° to 170°, on the
    // lens's upper left.
    g.drawArc(QRectF(c.x() - r * 0.6, c.y() - r * 0.6, r * 1.2, r * 1.2), 100 * 16, 70 * 16);
}

namespace {

// Corners spaced evenly around c, the first at startDegrees; even corners at evenRadius,
// odd ones at oddRadius.
QPainterPath Ring(QPointF c, int corners, double startDegrees, double evenRadius, double oddRadius)
{
    QPainterPath p;
    for (int i = 0; i < corners; ++i) {
        const double a = qDegreesToRadians(startDegrees + i * 360.0 / corners);
        // Star passes 10 corners starting at -90°, so corners 0, 2, 4, 6 and 8 sit at the outer
        // radius and give five points, the first straight up.
        const double r = i % 2 ? oddRadius : evenRadius;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

} // namespace

QPainterPath Star(QPointF c, double outer, double inner)
{
    return Ring(c, 10, -90.0, outer, inner);
}

QPainterPath RegularPolygon(QPointF c, double radius, int sides, double startDegrees)
{
    // With both radii equal, the alternation in Ring has no effect and the corners form a regular
    // polygon.
    return Ring(c, sides, startDegrees, radius, radius);
}

void ArrowHead(QPainter& g, QPointF from, QPointF to, double size, QColor fill)
{
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    // For from (0,0), to (10,0) and size 4: back is (6,0), side is (0,2.4), and the base corners
    // are (6,-2.4) and (6,2.4).
    const QPointF back(to.x() - size * std::cos(a), to.y() - size * std::sin(a));
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    g.setPen(Ink(1.0, fill));
    g.setBrush(fill);
    g.drawPath(Polygon({to, back + side, back - side}));
}

} // namespace pic

QImage FunctionPicture(int id, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before any group draws into it.
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    // All groups draw on a 32-unit grid; a size of 64 scales them by 2.
    g.scale(size / 32.0, size / 32.0);
    // The || chain stops at the first group that claims the id, so if two groups ever handle the
    // same id the earlier one wins.
    const bool drawn = pic::DrawBarPicture(g, id) || pic::DrawPenPicture(g, id) || pic::DrawFigurePicture(g, id) ||
                       pic::DrawInsertPicture(g, id) || pic::DrawToolPicture(g, id) ||
                       pic::DrawPlayerPicture(g, id);
    // The painter is ended before the image is returned. An id that no group drew yields a null
    // image.
    g.end();
    return drawn ? image : QImage();
}

} // namespace uigen
