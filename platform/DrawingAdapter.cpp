#include "DrawingAdapter.h"

#include "BaseHelpers.h"
#include "ProgramFonts.h"

#include "StrokeRaster.h"

#include <QFontMetricsF>
#include <QPainterPathStroker>
#include <QStringList>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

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


// ---- paths far larger than what the painter shows ---------------------------------------
//
// Stored geometry may put a figure a billion pixels wide on a page. Qt strokes, dashes and
// fills the whole of it, at a cost growing with its size. Such a path is cut down first to
// what can show: curves are flattened finely only where they come near the visible area
// (a curve whose control points all lie outside it is replaced by its chord, which changes
// nothing inside the area), and what lies outside is left out. Dashes keep their phase, so
// the visible part looks as it would have.

// Paths within this many visible sizes of the visible area are drawn as they are.
constexpr double kSlackFactor = 4.0;
// Deepest halving of a curve; far below a pixel for any coordinate a record can hold.
constexpr int kMaxSplitDepth = 48;
constexpr double kFlatness = 0.1;

std::optional<QRectF> PaintedArea(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (!device || device->width() <= 0 || device->height() <= 0)
        return std::nullopt;
    bool invertible = false;
    const QTransform inverse = painter.combinedTransform().inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    // The transform ends in device pixels; an image counts its size in them already, a widget
    // in logical pixels. Taking both as logical keeps the whole device, whichever it is.
    const double ratio = std::max(1.0, device->devicePixelRatioF());
    return inverse.mapRect(QRectF(0, 0, device->width() * ratio, device->height() * ratio));
}

// A transform that flattens the page onto a line or a point leaves nothing with a width or
// an area on the device (Qt would still work through the whole of what it is given).
bool FlattensAll(const QPainter& painter)
{
    return !painter.combinedTransform().isInvertible();
}

// The area to keep of a path drawn with margin around each point, or nullopt when the path
// lies close enough to the visible area to be drawn whole.
std::optional<QRectF> AreaToKeep(const QPainter& painter, const QPainterPath& path, double margin)
{
    const std::optional<QRectF> visible = PaintedArea(painter);
    if (!visible)
        return std::nullopt;
    // Each way on its own: under a view that nearly flattens the page, the visible area is
    // vast one way and a page wide the other.
    const double slackX = kSlackFactor * visible->width() + margin;
    const double slackY = kSlackFactor * visible->height() + margin;
    const QRectF bounds = path.controlPointRect();
    if (visible->adjusted(-slackX, -slackY, slackX, slackY).contains(bounds))
        return std::nullopt;
    return visible->adjusted(-margin, -margin, margin, margin);
}

bool IsFlat(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const QPointF ad = d - a;
    const double len = std::hypot(ad.x(), ad.y());
    if (len < 1e-9)
        return std::hypot(b.x() - a.x(), b.y() - a.y()) <= kFlatness && std::hypot(c.x() - a.x(), c.y() - a.y()) <= kFlatness;
    auto off = [&](QPointF p) { return std::abs(ad.x() * (p.y() - a.y()) - ad.y() * (p.x() - a.x())) / len; };
    return off(b) <= kFlatness && off(c) <= kFlatness;
}

// Points one path may be flattened into near the area; past them, curves go on as chords.
constexpr int kMaxFlatPoints = 50000;

void FlattenCubic(QPointF a, QPointF b, QPointF c, QPointF d, const QRectF& area, int depth, QPolygonF& out,
                  int& budget)
{
    const double left = std::min({a.x(), b.x(), c.x(), d.x()}), right = std::max({a.x(), b.x(), c.x(), d.x()});
    const double top = std::min({a.y(), b.y(), c.y(), d.y()}), bottom = std::max({a.y(), b.y(), c.y(), d.y()});
    const bool near = right >= area.left() && left <= area.right() && bottom >= area.top() && top <= area.bottom();
    if (!near || depth >= kMaxSplitDepth || budget <= 0 || IsFlat(a, b, c, d)) {
        out << d;
        --budget;
        return;
    }
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2, cd = (c + d) / 2;
    const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2, mid = (abc + bcd) / 2;
    FlattenCubic(a, ab, abc, mid, area, depth + 1, out, budget);
    FlattenCubic(mid, bcd, cd, d, area, depth + 1, out, budget);
}

struct Polyline {
    QPolygonF points;
    bool closed = false;
};

// Every sub-path near the area as a polyline, fine only near the area; sub-paths whose
// control points all lie on one side of it add nothing there and are left out.
std::vector<Polyline> FlattenNear(const QPainterPath& path, const QRectF& area)
{
    std::vector<Polyline> out;
    int budget = kMaxFlatPoints;
    const int n = path.elementCount();
    for (int first = 0, end = 0; first < n; first = end) {
        double left = path.elementAt(first).x, right = left, top = path.elementAt(first).y, bottom = top;
        for (end = first + 1; end < n && !path.elementAt(end).isMoveTo(); ++end) {
            const QPainterPath::Element e = path.elementAt(end);
            left = std::min(left, e.x);
            right = std::max(right, e.x);
            top = std::min(top, e.y);
            bottom = std::max(bottom, e.y);
        }
        if (right < area.left() || left > area.right() || bottom < area.top() || top > area.bottom())
            continue;
        out.push_back({});
        QPolygonF& points = out.back().points;
        points << QPointF(path.elementAt(first).x, path.elementAt(first).y);
        for (int i = first + 1; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isLineTo()) {
                points << QPointF(e.x, e.y);
            } else if (e.isCurveTo() && i + 2 < end) {
                const QPointF start = points.last();
                FlattenCubic(start, QPointF(e.x, e.y), path.elementAt(i + 1), path.elementAt(i + 2), area, 0, points,
                             budget);
                i += 2;
            }
        }
    }
    for (Polyline& p : out)
        p.closed = p.points.size() > 2 && p.points.first() == p.points.last();
    return out;
}


// A piece of a stroke inside the area, with its distance from its sub-path's start.
struct Run {
    QPainterPath path;
    double startLength = 0.0;
};

std::vector<Run> RunsInside(const QPainterPath& path, const QRectF& area)
{
    std::vector<Run> runs;
    for (const Polyline& line : FlattenNear(path, area)) {
        const QPolygonF& pts = line.points;
        if (pts.size() < 2)
            continue;
        if (area.contains(pts.boundingRect())) {
            Run whole;
            whole.path.addPolygon(pts);
            if (line.closed)
                whole.path.closeSubpath();
            runs.push_back(std::move(whole));
            continue;
        }
        double length = 0.0;
        bool open = false; // the last run goes on at the current point
        for (int i = 0; i + 1 < pts.size(); ++i) {
            const QPointF a = pts[i], b = pts[i + 1];
            const double segment = std::hypot(b.x() - a.x(), b.y() - a.y());
            double t0, t1;
            if (ClipSegment(a, b, area, t0, t1)) {
                const QPointF from = a + t0 * (b - a), to = a + t1 * (b - a);
                if (!open || t0 > 0.0) {
                    runs.push_back({});
                    runs.back().startLength = length + t0 * segment;
                    runs.back().path.moveTo(from);
                }
                runs.back().path.lineTo(to);
                open = t1 >= 1.0;
            } else {
                open = false;
            }
            length += segment;
        }
    }
    return runs;
}

// The runs inside the area as one path.
QPainterPath RunsPath(const QPainterPath& path, const QRectF& area)
{
    QPainterPath kept;
    for (const Run& run : RunsInside(path, area))
        kept.addPath(run.path);
    return kept;
}

// Sutherland-Hodgman against one edge of the area; keeps winding numbers inside it.
QPolygonF ClipPolygonEdge(const QPolygonF& in, const std::function<bool(QPointF)>& inside,
                          const std::function<QPointF(QPointF, QPointF)>& cross)
{
    QPolygonF out;
    for (int i = 0; i < in.size(); ++i) {
        const QPointF cur = in[i], prev = in[(i + in.size() - 1) % in.size()];
        if (inside(cur)) {
            if (!inside(prev))
                out << cross(prev, cur);
            out << cur;
        } else if (inside(prev)) {
            out << cross(prev, cur);
        }
    }
    return out;
}

QPolygonF ClipPolygon(QPolygonF poly, const QRectF& r)
{
    auto atX = [](QPointF a, QPointF b, double x) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
    auto atY = [](QPointF a, QPointF b, double y) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
    poly = ClipPolygonEdge(poly, [&](QPointF p) { return p.x() >= r.left(); }, [&](QPointF a, QPointF b) { return atX(a, b, r.left()); });
    poly = ClipPolygonEdge(poly, [&](QPointF p) { return p.x() <= r.right(); }, [&](QPointF a, QPointF b) { return atX(a, b, r.right()); });
    poly = ClipPolygonEdge(poly, [&](QPointF p) { return p.y() >= r.top(); }, [&](QPointF a, QPointF b) { return atY(a, b, r.top()); });
    poly = ClipPolygonEdge(poly, [&](QPointF p) { return p.y() <= r.bottom(); }, [&](QPointF a, QPointF b) { return atY(a, b, r.bottom()); });
    return poly;
}

// Pen margin around a path: joins, caps and anchors of the pen reach this far.
double StrokeMargin(const PenSpec& pen, float w)
{
    double scale = 1.0;
    if (pen.transform && pen.transform->IsInvertible()) {
        const QTransform t = pen.transform->toQTransform();
        scale = std::max({1.0, std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())});
    }
    const double caps = std::max({pen.startCap.arrowHeight, pen.startCap.arrowWidth, pen.endCap.arrowHeight,
                                  pen.endCap.arrowWidth, 3.0f});
    return (w * std::max(pen.miterLimit, caps) + 4.0) * scale;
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

namespace {

// Beyond this many dashes a path is stroked solid: no screen shows the gaps, and a pen carried
// by a matrix that shrinks the stroke would be dashed along the whole unshrunk length.
constexpr double kMaxDashes = 100000.0;

bool TooManyDashes(const QPainterPath& path, const QVector<qreal>& pattern, double w)
{
    double period = 0.0;
    for (qreal part : pattern)
        period += part;
    period *= w;
    return !(period > 0.0) || !(path.length() / period <= kMaxDashes);
}

// Strokes the path (caps of our own aside), its dashes starting dashOffset pen widths into
// the pattern.
void StrokeOutline(QPainter& painter, const QPainterPath& path, const PenSpec& pen, qreal dashOffset)
{
    const float w = SaneWidth(pen.width);
    const QBrush brush = PenBrush(pen);
    const Qt::PenCapStyle qtCap = QtCapFor(pen);
    QVector<qreal> pattern = PatternFor(pen, qtCap);
    const bool transformed = pen.transform && !pen.transform->IsIdentity() && pen.transform->IsInvertible();
    if (!pattern.isEmpty()) {
        const QPainterPath stroked = transformed ? pen.transform->toQTransform().inverted().map(path) : path;
        if (TooManyDashes(stroked, pattern, w))
            pattern.clear();
    }
    // Most ink and lines: solid, round or flat at the ends.
    if (!transformed && !pen.texture && pattern.isEmpty() && brush.style() == Qt::SolidPattern &&
        FillSolidStroke(painter, path, brush.color(), w, qtCap, QtJoin(pen.join), pen.miterLimit))
        return;
    // QPainter takes minutes and gigabytes to outline and fill a long scribble, dashed or with
    // a nib of its own shape: such a stroke is drawn by the rasteriser, solid, with a round nib
    // of the nib's area.
    const double nib = transformed ? std::sqrt(std::abs(pen.transform->toQTransform().determinant())) : 1.0;
    if (!StrokeFitsQPainter(painter, path, w * nib)) {
        const QColor ink = brush.style() == Qt::SolidPattern ? brush.color() : pen.color.toQColor();
        FillLargeStroke(painter, path, ink, w * nib, qtCap, QtJoin(pen.join), pen.miterLimit);
        return;
    }
    if (!transformed && !pen.texture) {
        QPen qpen(brush, w, Qt::SolidLine, qtCap, QtJoin(pen.join));
        qpen.setMiterLimit(pen.miterLimit);
        if (!pattern.isEmpty()) {
            qpen.setDashPattern(pattern);
            qpen.setDashOffset(dashOffset);
        }
        painter.setPen(qpen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        return;
    }
    // The nib lives in its own space: stroke the path there and carry the outline back.
    QPainterPathStroker stroker;
    stroker.setWidth(w);
    stroker.setCapStyle(qtCap);
    stroker.setJoinStyle(QtJoin(pen.join));
    stroker.setMiterLimit(pen.miterLimit);
    if (!pattern.isEmpty()) {
        stroker.setDashPattern(pattern);
        stroker.setDashOffset(dashOffset);
    }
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

} // namespace

void DrawPath(QPainter& painter, const QPainterPath& path, const PenSpec& pen)
{
    if (path.isEmpty() || (pen.color.GetA() == 0 && !pen.texture) || FlattensAll(painter))
        return;
    const float w = SaneWidth(pen.width);
    const double margin = StrokeMargin(pen, w);
    const std::optional<QRectF> area = AreaToKeep(painter, path, margin);

    painter.save();
    const ThinLineAlignment aligned(painter, pen.transform && !pen.transform->IsIdentity() ? -1.0 : w);
    if (!area) {
        StrokeOutline(painter, path, pen, 0.0);
    } else if (DashPattern(pen.dash).isEmpty()) {
        StrokeOutline(painter, RunsPath(path, *area), pen, 0.0);
    } else {
        // Each piece starts its dashes where the whole outline would have them.
        for (const Run& run : RunsInside(path, *area))
            StrokeOutline(painter, run.path, pen, run.startLength / w);
    }
    const bool ownStart = !IsQtCap(pen.startCap.kind) || (pen.startCap.kind != pen.endCap.kind && pen.startCap.kind == CapKind::Round);
    const bool ownEnd = !IsQtCap(pen.endCap.kind) || (pen.startCap.kind != pen.endCap.kind && pen.endCap.kind == CapKind::Round);
    if (ownStart || ownEnd) {
        const QBrush brush = PenBrush(pen);
        for (const auto& [s, e] : SubpathEnds(path)) {
            if (ownStart && (!area || area->contains(s.at)))
                DrawCap(painter, s, pen.startCap, w, brush);
            if (ownEnd && (!area || area->contains(e.at)))
                DrawCap(painter, e, pen.endCap, w, brush);
        }
    }
    painter.restore();
}

void FillPath(QPainter& painter, const QPainterPath& path, const QBrush& brush)
{
    if (FlattensAll(painter))
        return;
    const std::optional<QRectF> area = AreaToKeep(painter, path, 2.0);
    if (!area) {
        painter.fillPath(path, brush);
        return;
    }
    QPainterPath kept;
    kept.setFillRule(path.fillRule());
    for (const Polyline& line : FlattenNear(path, *area)) {
        // A closed line there and back again (a dash drawn as a figure) has no inside.
        if (line.points.size() < 3 || (line.closed && line.points.size() < 4))
            continue;
        const QPolygonF clipped = ClipPolygon(line.points, *area);
        if (clipped.size() >= 3) {
            kept.addPolygon(clipped);
            kept.closeSubpath();
        }
    }
    painter.fillPath(kept, brush);
}

void StrokePath(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    if (path.isEmpty() || pen.style() == Qt::NoPen || (!pen.isCosmetic() && FlattensAll(painter)))
        return;
    const double w = pen.widthF() > 0.0 && std::isfinite(pen.widthF()) ? pen.widthF() : 1.0;
    const std::optional<QRectF> area = AreaToKeep(painter, path, w * std::max(pen.miterLimit(), 3.0) + 4.0);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const ThinLineAlignment aligned(painter, pen.isCosmetic() ? 0.0 : w);
    const QPainterPath kept = area ? RunsPath(path, *area) : path;
    if (!pen.isCosmetic() && pen.brush().style() == Qt::SolidPattern && !StrokeFitsQPainter(painter, kept, w)) {
        // As DrawPath does for a long scribble.
        FillLargeStroke(painter, kept, pen.color(), w, pen.capStyle(), pen.joinStyle(), pen.miterLimit());
    } else if (!area || pen.style() == Qt::SolidLine) {
        painter.setPen(pen);
        painter.drawPath(kept);
    } else {
        for (const Run& run : RunsInside(path, *area)) {
            QPen piece(pen);
            piece.setDashOffset(pen.dashOffset() + run.startLength / w);
            painter.setPen(piece);
            painter.drawPath(run.path);
        }
    }
    painter.restore();
}

void DrawImage(QPainter& painter, const QRectF& target, const QImage& image)
{
    if (image.isNull() || !(target.width() > 0.0) || !(target.height() > 0.0) || FlattensAll(painter))
        return;
    QPainterPath outline;
    outline.addRect(target);
    const std::optional<QRectF> area = AreaToKeep(painter, outline, 2.0);
    if (!area) {
        painter.drawImage(target, image);
        return;
    }
    const QRectF shown = target & *area;
    if (shown.isEmpty())
        return;
    const double sx = image.width() / target.width(), sy = image.height() / target.height();
    painter.drawImage(shown, image,
                      QRectF((shown.x() - target.x()) * sx, (shown.y() - target.y()) * sy, shown.width() * sx,
                             shown.height() * sy));
}

std::optional<QRectF> VisibleArea(const QPainter& painter)
{
    return PaintedArea(painter);
}

namespace {

// The part of a convex polygon inside an upright rectangle (Sutherland and Hodgman).
QPolygonF CutToRect(const QPolygonF& polygon, const QRectF& rect)
{
    QPolygonF in = polygon;
    if (!in.isEmpty() && in.first() == in.last())
        in.removeLast();
    const auto cut = [&](auto inside, auto cross) {
        QPolygonF out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF a = in[i], b = in[(i + 1) % in.size()];
            if (inside(a))
                out << a;
            if (inside(a) != inside(b))
                out << cross(a, b);
        }
        in = out;
    };
    const auto atX = [](double x) {
        return [x](QPointF a, QPointF b) { return QPointF(x, a.y() + (b.y() - a.y()) * ((x - a.x()) / (b.x() - a.x()))); };
    };
    const auto atY = [](double y) {
        return [y](QPointF a, QPointF b) { return QPointF(a.x() + (b.x() - a.x()) * ((y - a.y()) / (b.y() - a.y())), y); };
    };
    cut([&](QPointF p) { return p.x() >= rect.left(); }, atX(rect.left()));
    cut([&](QPointF p) { return p.x() <= rect.right(); }, atX(rect.right()));
    cut([&](QPointF p) { return p.y() >= rect.top(); }, atY(rect.top()));
    cut([&](QPointF p) { return p.y() <= rect.bottom(); }, atY(rect.bottom()));
    return in;
}

} // namespace

void ClipToRect(QPainter& painter, const QRectF& rect)
{
    const QPaintDevice* device = painter.device();
    const QTransform transform = painter.combinedTransform();
    if (!device || device->width() <= 0 || device->height() <= 0 || transform.type() == QTransform::TxProject) {
        painter.setClipRect(rect, Qt::IntersectClip);
        return;
    }
    constexpr double kMargin = 4.0;
    const double ratio = std::max(1.0, device->devicePixelRatioF());
    const QRectF shown(-kMargin, -kMargin, device->width() * ratio + 2 * kMargin, device->height() * ratio + 2 * kMargin);
    const QPolygonF corners = transform.map(QPolygonF(rect.normalized()));
    const QRectF reach = corners.boundingRect();
    const bool finite = std::all_of(corners.begin(), corners.end(),
                                    [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
    const double slack = kSlackFactor * std::max(shown.width(), shown.height());
    if (finite && transform.isInvertible() && shown.adjusted(-slack, -slack, slack, slack).contains(reach)) {
        painter.setClipRect(rect, Qt::IntersectClip);
        return;
    }
    // Far-reaching, or flattened by a transform that cannot be inverted (whose clip Qt fills
    // along its whole length though it has no area): cut in device pixels to what shows.
    QPainterPath kept;
    if (finite)
        kept.addPolygon(CutToRect(corners, shown));
    kept.closeSubpath();
    const QTransform world = painter.worldTransform();
    const bool view = painter.viewTransformEnabled();
    painter.setViewTransformEnabled(false);
    painter.setWorldTransform(QTransform());
    painter.setClipPath(kept, Qt::IntersectClip);
    painter.setWorldTransform(world);
    painter.setViewTransformEnabled(view);
}

void DrawLine(QPainter& painter, QPointF a, QPointF b, const PenSpec& pen)
{
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    DrawPath(painter, p, pen);
}

ThinLineAlignment::ThinLineAlignment(QPainter& painter)
    : ThinLineAlignment(painter, painter.pen().isCosmetic() ? 0.0 : painter.pen().widthF())
{
}

ThinLineAlignment::ThinLineAlignment(QPainter& painter, double penWidth) : painter_(painter)
{
    // A negative width stands for a nib of its own shape, which has no width to align.
    if (!painter.isActive() || !painter.testRenderHint(QPainter::Antialiasing) || !(penWidth >= 0.0) ||
        !std::isfinite(penWidth))
        return;
    const QTransform device = painter.deviceTransform();
    const QTransform world = painter.worldTransform();
    // Straight or quarter-turned views with one scale in both directions keep lines on rows
    // and columns; any other view has no column for them to land on.
    const bool straight = std::abs(device.m12()) < 1e-9 && std::abs(device.m21()) < 1e-9;
    const bool quarter = std::abs(device.m11()) < 1e-9 && std::abs(device.m22()) < 1e-9;
    if (!(straight || quarter) || device.type() == QTransform::TxProject)
        return;
    const double scale = std::sqrt(std::abs(device.determinant()));
    const double a = straight ? std::abs(device.m11()) : std::abs(device.m12());
    const double b = straight ? std::abs(device.m22()) : std::abs(device.m21());
    if (!(scale > 0.0) || std::abs(a - b) > 1e-6 * scale)
        return;
    const double width = penWidth > 0.0 ? penWidth * scale : 1.0;
    const double whole = std::round(width);
    if (std::abs(width - whole) > 0.02 || std::fmod(whole, 2.0) != 1.0)
        return;
    // device = world * view; the half pixel goes after the view, carried back into the world.
    bool invertible = false;
    const QTransform view = world.inverted(&invertible) * device;
    if (!invertible)
        return;
    const QTransform viewInverse = view.inverted(&invertible);
    if (!invertible)
        return;
    saved_ = world;
    painter.setWorldTransform(device * QTransform::fromTranslate(0.5, 0.5) * viewInverse);
}

ThinLineAlignment::~ThinLineAlignment()
{
    if (saved_)
        painter_.setWorldTransform(*saved_);
}

TextRoute RouteText(const QFont& font, const QTransform& transform)
{
    const double parts[] = {transform.m11(), transform.m12(), transform.m13(), transform.m21(), transform.m22(),
                            transform.m23(), transform.m31(), transform.m32(), transform.m33()};
    if (!std::all_of(std::begin(parts), std::end(parts), [](double v) { return std::isfinite(v); }))
        return TextRoute::None;
    // The em stretched the most the transform does in any direction: a shear or a flattening
    // with a determinant of one still stretches the glyphs the font engine rasterises.
    const double pixels = TextPixels(font, transform);
    if (!TextSizeShown(pixels) || !transform.isInvertible())
        return TextRoute::None;
    return pixels <= kMaxGlyphPixels ? TextRoute::Glyphs : TextRoute::Outlines;
}

namespace {

struct TextLine {
    QPointF baseline;
    QString text;
};

// The lines' glyph outlines at the font's own size, filled with the pen's brush under the
// painter's transform; lines that cannot show are left out, the rest cut to what shows.
void FillOutlines(QPainter& painter, const std::vector<TextLine>& lines)
{
    const QFont font = painter.font();
    const QFontMetricsF fm(font);
    const std::optional<QRectF> visible = PaintedArea(painter);
    const qreal em = fm.height();
    QPainterPath glyphs;
    glyphs.setFillRule(Qt::WindingFill);
    for (const TextLine& line : lines) {
        if (line.text.isEmpty())
            continue;
        const QRectF reach(line.baseline.x() - em, line.baseline.y() - fm.ascent() - em,
                           fm.horizontalAdvance(line.text) + 2 * em, fm.height() + 2 * em);
        if (visible && !visible->intersects(reach))
            continue;
        glyphs.addText(line.baseline, font, line.text);
    }
    if (glyphs.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, !(font.styleStrategy() & QFont::NoAntialias));
    FillPath(painter, glyphs, painter.pen().brush());
    painter.restore();
}

// How the painter's text goes, none for text that draws nothing.
TextRoute RouteOf(const QPainter& painter, const QString& text)
{
    if (text.isEmpty() || painter.pen().style() == Qt::NoPen)
        return TextRoute::None;
    return RouteText(painter.font(), painter.combinedTransform());
}

} // namespace

void DrawText(QPainter& painter, QPointF baseline, const QString& text)
{
    const TextRoute route = RouteOf(painter, text);
    if (route == TextRoute::Glyphs)
        painter.drawText(baseline, text);
    else if (route == TextRoute::Outlines)
        FillOutlines(painter, {{baseline, text}});
}

void DrawText(QPainter& painter, const QRectF& box, int flags, const QString& text)
{
    const TextRoute route = RouteOf(painter, text);
    if (route == TextRoute::Glyphs)
        painter.drawText(box, flags, text);
    if (route != TextRoute::Outlines)
        return;
    QString t = text;
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    if (flags & Qt::TextSingleLine)
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStringList parts = t.split(QLatin1Char('\n'));
    const QFontMetricsF fm(painter.font());
    const qreal height = fm.height() + (parts.size() - 1) * fm.lineSpacing();
    qreal top = box.top();
    if (flags & Qt::AlignBottom)
        top = box.bottom() - height;
    else if (flags & Qt::AlignVCenter)
        top = box.top() + (box.height() - height) / 2;
    std::vector<TextLine> lines;
    lines.reserve(size_t(parts.size()));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qreal width = fm.horizontalAdvance(parts[i]);
        qreal x = box.left();
        if (flags & Qt::AlignRight)
            x = box.right() - width;
        else if (flags & Qt::AlignHCenter)
            x = box.left() + (box.width() - width) / 2;
        lines.push_back({QPointF(x, top + fm.ascent() + qreal(i) * fm.lineSpacing()), parts[i]});
    }
    painter.save();
    if (!(flags & Qt::TextDontClip))
        ClipToRect(painter, box);
    FillOutlines(painter, lines);
    painter.restore();
}

void SetHighQuality(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

} // namespace drawing
