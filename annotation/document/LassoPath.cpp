/*
 * Erases the page objects a lasso loop catches, and renders the loop over a copy of the screen
 * buffer. The loop is drawn as a list of points. An object is caught when all four corners of its
 * transformed frame lie inside the closed loop, or when the line as drawn reaches the frame.
 * Hidden and locked objects are never caught. GetBounds limits repainting to the newest stretch of
 * the line.
 */
#include "LassoPath.h"

#include "BaseHelpers.h"
#include "DrawingAdapter.h"
#include "PageNode.h"
#include "PixelRatio.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace {

QPolygonF PolygonOf(const std::vector<PointI>& points)
{
    QPolygonF poly;
    poly.reserve(qsizetype(points.size()));
    for (const PointI& p : points)
        poly << p.toQPointF();
    return poly;
}

QPolygonF TransformedCorners(const PenNode* object)
{
    // The corners are taken in the order GetFramePoint returns them for i = 0..3, and LineTouches
    // joins them into edges k to k + 1.
    QPolygonF frame;
    for (int i = 0; i < 4; ++i) {
        QPointF p;
        object->GetFramePoint(p, i);
        frame << p;
    }
    return frame;
}

// Whether the loop as drawn (its points joined in order) touches the quadrilateral: a
// fast hand leaves its points far apart, and a box the line crosses between two of them
// is crossed all the same.
bool LineTouches(const std::vector<PointI>& points, const QPolygonF& quad)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF a = points[i].toQPointF();
        if (quad.containsPoint(a, Qt::OddEvenFill))
            return true;
        if (i + 1 == points.size())
            break;
        const QLineF piece(a, points[i + 1].toQPointF());
        for (int k = 0; k < 4; ++k) {
            const QLineF edge(quad[k], quad[(k + 1) % 4]);
            if (piece.intersects(edge, nullptr) == QLineF::BoundedIntersection)
                return true;
        }
    }
    return false;
}

} // namespace

RectLTRB LassoPath::GetBounds() const
{
    int minX = GetScreenWidth(), minY = GetScreenHeight(), maxX = 0, maxY = 0;
    // Only the newest four points count, or all of them when there are fewer. The box then grows
    // by 5 on each side. With no points it stays inverted, spanning from the screen size back to
    // the origin.
    const size_t first = points_.size() > 4 ? points_.size() - 4 : 0;
    for (size_t i = first; i < points_.size(); ++i) {
        minX = std::min(minX, points_[i].x);
        minY = std::min(minY, points_[i].y);
        maxX = std::max(maxX, points_[i].x);
        maxY = std::max(maxY, points_[i].y);
    }
    RectLTRB r(minX, minY, maxX, maxY);
    r.InflateRect(5, 5);
    return r;
}

int LassoPath::EraseObjects(PageNode* page) const
{
    if (!page)
        return 0;
    QPainterPath loop;
    // Odd-even filling makes regions that a self-crossing loop wraps twice count as outside.
    loop.setFillRule(Qt::OddEvenFill);
    loop.addPolygon(PolygonOf(points_));
    loop.closeSubpath();

    ObjectList& objects = page->Objects();
    const size_t before = objects.size();
    // remove_if keeps the remaining objects in order, and erase destroys the removed ones through
    // their unique_ptr.
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const std::unique_ptr<PenNode>& obj) {
                                     if (obj->GetState() == StateHidden || obj->GetLock())
                                         return false;
                                     const QPolygonF corners = TransformedCorners(obj.get());
                                     const bool enclosed = std::all_of(corners.begin(), corners.end(),
                                                                       [&](QPointF c) { return loop.contains(c); });
                                     if (enclosed)
                                         return true;
                                     return LineTouches(points_, corners);
                                 }),
                  objects.end());
    return int(before - objects.size());
}

QImage LassoPath::ComposeLoop(const QImage& backBuffer, bool layered, QPoint& at) const
{
    QRect area = pixels::LogicalRect(backBuffer);
    // A layered buffer is copied whole. Otherwise only the part within GetBounds, clipped to the
    // buffer, is copied.
    if (!layered)
        area = GetBounds().toQRect().intersected(area);
    // at is set even when the area is empty, so the caller always gets the place the picture
    // belongs.
    at = area.topLeft();
    if (area.isEmpty())
        return QImage();
    QImage picture = pixels::CopyLogical(backBuffer, area);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Shifting by the area's corner lets the loop be drawn in buffer coordinates onto the cropped
    // copy.
    p.translate(-area.left(), -area.top());
    QPainterPath loop;
    // Unlike in EraseObjects, the subpath is not closed here, so the stroke follows the line as
    // drawn without joining its ends.
    loop.addPolygon(PolygonOf(points_));
    drawing::StrokePath(p, loop, QPen(color_.toQColor(), double(penWidth_), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return picture;
}
