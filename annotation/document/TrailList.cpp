/*
 * Collects the motion path's points, each stamped with the current tick, and draws them as one
 * open line over a copy of the back buffer.
 */
#include "TrailList.h"

#include "Clock.h"
#include "DrawingAdapter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

void CTrailList::AddPoint(int x, int y)
{
    points_.emplace_back(x, y, uint8_t(1), int32_t(Tick()));
}

void CTrailList::CopyTo(PointList& list) const
{
    list.insert(list.end(), points_.begin(), points_.end());
}

QImage CTrailList::ComposeTrail(const QImage& backBuffer) const
{
    // Drawn on a copy, so the back buffer stays as it was.
    QImage picture = backBuffer.copy();
    if (picture.isNull())
        return picture;
    QPolygonF line;
    for (const auto& p : points_)
        line << QPointF(p.x, p.y);
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath trail;
    trail.addPolygon(line);
    drawing::StrokePath(g, trail, QPen(color_.toQColor(), double(penWidth_), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return picture;
}
