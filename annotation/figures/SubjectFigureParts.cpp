/*
 * Helpers shared by the subject figures. InnerRect and OuterBounds convert between a figure's
 * bounds and the rectangle its builder works in, 5 in from each side. EdgeMidpoint and the box
 * helpers place handles in integers, with every sum done in 64 bits and clamped to int.
 */
#include "SubjectFigureParts.h"

#include "IntRange.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace subject {

bool InnerRect(const RectXYWH& bounds, Inner& out)
{
    const int64_t x = bounds.X, y = bounds.Y, w = bounds.Width, h = bounds.Height;
    // Bounds (0, 0, 100, 60) give Inner {5, 5, 95, 55}; a width of 10 is rejected because the
    // inset would leave nothing.
    if (std::llabs(x) > kMaxCoordinate || std::llabs(y) > kMaxCoordinate || w > kMaxCoordinate ||
        h > kMaxCoordinate || w <= 10 || h <= 10)
        return false;
    out = Inner{int(x + 5), int(y + 5), int(x + w - 5), int(y + h - 5)};
    return true;
}

RectXYWH OuterBounds(const Inner& in)
{
    // Inner {5, 5, 95, 55} gives back (0, 0, 100, 60).
    return RectXYWH(in.l - 5, in.t - 5, (in.r - in.l) + 10, (in.b - in.t) + 10);
}

QPoint Truncated(QPointF p)
{
    return QPoint(TruncToInt(p.x()), TruncToInt(p.y()));
}

QPoint EdgeMidpoint(const PenNode& node, int edge)
{
    // Frame point pairs per edge: left joins points 0 and 3, top 0 and 1, right 1 and 2, bottom 3
    // and 2. edge & 3 keeps any code in range.
    static const int ends[4][2] = {{0, 3}, {0, 1}, {1, 2}, {3, 2}};
    QPointF a, b;
    node.GetFramePoint(a, ends[edge & 3][0]);
    node.GetFramePoint(b, ends[edge & 3][1]);
    const QPoint p = Truncated(a), q = Truncated(b);
    return QPoint(ClampToInt((int64_t(p.x()) + q.x()) / 2), ClampToInt((int64_t(p.y()) + q.y()) / 2));
}

namespace {

// A box around c, its sides clamped to int: stored figures may lie at the ends of the range.
RectLTRB BoxAround(QPoint c, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return RectLTRB(ClampToInt(c.x() + left), ClampToInt(c.y() + top), ClampToInt(c.x() + right),
                    ClampToInt(c.y() + bottom));
}

} // namespace

RectLTRB HandleSquare(QPoint c, int s)
{
    // Halves are truncated: s = 7 spans -3 to 3 around c.
    return BoxAround(c, -s / 2, -s / 2, s / 2, s / 2);
}

RectLTRB HandleBox(QPoint c, int w, int h)
{
    return BoxAround(c, -w / 2, -h / 2, w / 2, h / 2);
}

void DrawHandle(QPainter& dc, const RectLTRB& square)
{
    dc.setPen(QPen(QColor(0, 0, 255), 1.0));
    dc.setBrush(QColor(255, 255, 255));
    dc.drawEllipse(square.toQRectF());
}

void AddLabel(PathBuilder& path, const QString& text, const QRectF& rect, double em, bool centred)
{
    // The program's font table gives this family the Liberation Serif face.
    QFont font(QStringLiteral("Times New Roman"));
    // Rounded, at least 1 pixel: an em of 0.3 still gives a 1-pixel font.
    font.setPixelSize(std::max(1, int(std::lround(em))));
    font.setStyleStrategy(QFont::PreferOutline);
    path.AddString(text, font, rect, Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignLeft));
}

} // namespace subject
