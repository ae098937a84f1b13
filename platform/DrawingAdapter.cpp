#include "DrawingAdapter.h"

#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>

namespace drawing {

namespace {

constexpr float kMaxWidth = 4096.0f;

float SaneWidth(float w)
{
    if (!std::isfinite(w) || w <= 0.0f)
        return 1.0f;
    return w > kMaxWidth ? kMaxWidth : w;
}

QBrush PenBrush(const PenSpec& pen)
{
    if (pen.texture && !pen.texture->isNull())
        return QBrush(*pen.texture);
    return QBrush(pen.color.toQColor());
}

// The library's miter join bevels a corner whose miter (inside to outside corner) is
// longer than the limit times the width: that is Qt's SVG miter, not Qt's clipped miter.
Qt::PenJoinStyle QtJoin(Qt::PenJoinStyle join)
{
    return join == Qt::MiterJoin ? Qt::SvgMiterJoin : join;
}

bool IsQtCap(CapKind k)
{
    return k == CapKind::Flat || k == CapKind::NoAnchor || k == CapKind::Round || k == CapKind::Square;
}

Qt::PenCapStyle QtCapFor(const PenSpec& pen)
{
    // Qt has one cap for both ends: use it only when both ends agree, the rest is drawn
    // as shapes of our own at the ends.
    auto same = [&](CapKind k) { return pen.startCap.kind == k && pen.endCap.kind == k; };
    if (same(CapKind::Round))
        return Qt::RoundCap;
    if (same(CapKind::Square))
        return Qt::SquareCap;
    if (pen.dash != DashStyle::Solid && pen.roundDashCap)
        return Qt::RoundCap;
    return Qt::FlatCap;
}

QVector<qreal> PatternFor(const PenSpec& pen, Qt::PenCapStyle cap)
{
    QVector<qreal> pattern = DashPattern(pen.dash);
    if (pattern.isEmpty() || cap == Qt::FlatCap)
        return pattern;
    // Qt lengthens every dash by a cap at both ends; shorten the dashes by one width and
    // widen the gaps by as much, so the period and the visible dash stay as specified.
    for (int i = 0; i < pattern.size(); ++i) {
        if (i % 2 == 0)
            pattern[i] = std::max<qreal>(pattern[i] - 1.0, 0.01);
        else
            pattern[i] += 1.0;
    }
    return pattern;
}

struct End {
    QPointF at;
    QPointF dir;   // unit vector pointing out of the line
    bool valid = false;
};

QPointF Unit(QPointF v)
{
    double len = std::hypot(v.x(), v.y());
    if (len <= 1e-9)
        return {};
    return v / len;
}

// The two ends of every sub-path with their outward directions.
std::vector<std::pair<End, End>> SubpathEnds(const QPainterPath& path)
{
    std::vector<std::pair<End, End>> out;
    const int n = path.elementCount();
    int i = 0;
    while (i < n) {
        int start = i;
        int end = i + 1;
        while (end < n && !path.elementAt(end).isMoveTo())
            ++end;
        // Elements start..end-1 form one sub-path.
        std::pair<End, End> e;
        QPointF p0 = path.elementAt(start);
        for (int k = start + 1; k < end; ++k) {
            QPointF q = path.elementAt(k);
            if (q != p0) {
                e.first = {p0, Unit(p0 - q), true};
                break;
            }
        }
        QPointF pn = path.elementAt(end - 1);
        for (int k = end - 2; k >= start; --k) {
            QPointF q = path.elementAt(k);
            if (q != pn) {
                e.second = {pn, Unit(pn - q), true};
                break;
            }
        }
        if (e.first.valid && e.second.valid)
            out.push_back(e);
        i = end;
    }
    return out;
}

void DrawCap(QPainter& painter, const End& end, const Cap& cap, float w, const QBrush& brush)
{
    if (!end.valid || cap.kind == CapKind::Flat || cap.kind == CapKind::NoAnchor)
        return;
    const QPointF d = end.dir;
    const QPointF n(-d.y(), d.x());
    const QPointF p = end.at;
    // Anchor caps are about twice the pen width across, never smaller than a few pixels.
    const double a = std::max(1.5 * w, 3.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    switch (cap.kind) {
    case CapKind::Round: {
        double r = w / 2.0;
        painter.drawEllipse(p, r, r);
        break;
    }
    case CapKind::Square: {
        double h = w / 2.0;
        QPolygonF q{p + n * h, p + n * h + d * h, p - n * h + d * h, p - n * h};
        painter.drawPolygon(q);
        break;
    }
    case CapKind::RoundAnchor:
        painter.drawEllipse(p, a, a);
        break;
    case CapKind::DiamondAnchor: {
        QPolygonF q{p + d * a, p + n * a, p - d * a, p - n * a};
        painter.drawPolygon(q);
        break;
    }
    case CapKind::ArrowAnchor: {
        QPolygonF q{p + d * a, p - d * a + n * a, p - d * a - n * a};
        painter.drawPolygon(q);
        break;
    }
    case CapKind::CustomArrow: {
        const double h = cap.arrowHeight * w;
        const double half = cap.arrowWidth * w / 2.0;
        QPointF base = p - d * h;
        QPolygonF q{p, base + n * half, base - n * half};
        if (cap.filled) {
            painter.drawPolygon(q);
        } else {
            QPen side(brush, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(side);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(QPolygonF{q[1], q[0], q[2]});
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

void AddCurve(QPainterPath& path, const QPointF* pts, int count, double tension)
{
    if (count < 2)
        return;
    const double f = kSplineFactor * tension;
    if (path.elementCount() == 0)
        path.moveTo(pts[0]);
    else
        path.lineTo(pts[0]);
    for (int i = 0; i + 1 < count; ++i) {
        const QPointF& p = pts[i];
        const QPointF& q = pts[i + 1];
        QPointF c1 = i == 0 ? p + f * (q - p) : p + f * (q - pts[i - 1]);
        QPointF c2 = i + 2 >= count ? q + f * (p - q) : q - f * (pts[i + 2] - p);
        path.cubicTo(c1, c2, q);
    }
}

void AddCurve(QPainterPath& path, const std::vector<QPointF>& points, double tension)
{
    AddCurve(path, points.data(), int(points.size()), tension);
}

QVector<qreal> DashPattern(DashStyle style)
{
    switch (style) {
    case DashStyle::Dash: return {3, 1};
    case DashStyle::Dot: return {1, 1};
    case DashStyle::DashDot: return {3, 1, 1, 1};
    case DashStyle::DashDotDot: return {3, 1, 1, 1, 1, 1};
    case DashStyle::Solid: break;
    }
    return {};
}

void DrawPath(QPainter& painter, const QPainterPath& path, const PenSpec& pen)
{
    if (path.isEmpty() || (pen.color.GetA() == 0 && !pen.texture))
        return;
    const float w = SaneWidth(pen.width);
    const QBrush brush = PenBrush(pen);
    const Qt::PenCapStyle qtCap = QtCapFor(pen);
    const QVector<qreal> pattern = PatternFor(pen, qtCap);
    const bool transformed = pen.transform && !pen.transform->IsIdentity() && pen.transform->IsInvertible();

    painter.save();
    if (!transformed && !pen.texture) {
        QPen qpen(brush, w, Qt::SolidLine, qtCap, QtJoin(pen.join));
        qpen.setMiterLimit(pen.miterLimit);
        if (!pattern.isEmpty())
            qpen.setDashPattern(pattern);
        painter.setPen(qpen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    } else {
        // The nib lives in its own space: stroke the path there and carry the outline back.
        QPainterPathStroker stroker;
        stroker.setWidth(w);
        stroker.setCapStyle(qtCap);
        stroker.setJoinStyle(QtJoin(pen.join));
        stroker.setMiterLimit(pen.miterLimit);
        if (!pattern.isEmpty())
            stroker.setDashPattern(pattern);
        QPainterPath outline;
        if (transformed) {
            QTransform t = pen.transform->toQTransform();
            QTransform inv = t.inverted();
            outline = t.map(stroker.createStroke(inv.map(path)));
        } else {
            outline = stroker.createStroke(path);
        }
        painter.fillPath(outline, brush);
    }
    const bool ownStart = !IsQtCap(pen.startCap.kind) || (pen.startCap.kind != pen.endCap.kind && pen.startCap.kind == CapKind::Round);
    const bool ownEnd = !IsQtCap(pen.endCap.kind) || (pen.startCap.kind != pen.endCap.kind && pen.endCap.kind == CapKind::Round);
    if (ownStart || ownEnd) {
        for (const auto& [s, e] : SubpathEnds(path)) {
            if (ownStart)
                DrawCap(painter, s, pen.startCap, w, brush);
            if (ownEnd)
                DrawCap(painter, e, pen.endCap, w, brush);
        }
    }
    painter.restore();
}

void DrawLine(QPainter& painter, QPointF a, QPointF b, const PenSpec& pen)
{
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    DrawPath(painter, p, pen);
}

void SetHighQuality(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

} // namespace drawing
