/*
 * Builds the outline path of one of the eight Kind apparatus from the figure's inner rectangle on
 * each BuildPath, then writes bounds_ back from that rectangle, which some builders widen or
 * lengthen. The rheostat, micrometer, caliper and spring balance read adjust1_, the movable part's
 * point, and pin or clamp some of its coordinates during the build, so a handle drag is only
 * partly kept. SetFigureRect and EdgeMoved place that point relative to bounds_, DragPart moves
 * it, and BuildInputs lists what a rebuild depends on, including which scale marks the current
 * view shows. A point at (0,0) counts as unset: it gets no handle and EdgeMoved leaves it alone.
 */
#include "PenNodePhysicalFigure.h"

#include "DataStream.h"
#include "IntRange.h"
#include "PenNodeType.h"
#include "SubjectFigureParts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace subject;

namespace {

// No screen shows more ticks than this; a stored size beyond it still draws quickly.
constexpr int kMaxTicks = 4000;

// Opens its own figure, so the segment is not joined to the open subpath; Line, by contrast,
// extends the current figure.
void Stroke(PathBuilder& p, int x1, int y1, int x2, int y2)
{
    p.StartFigure();
    p.AddLine(QPointF(x1, y1), QPointF(x2, y2));
    p.CloseFigure();
}

void Line(PathBuilder& p, double x1, double y1, double x2, double y2)
{
    p.AddLine(QPointF(x1, y1), QPointF(x2, y2));
}

void Label(PathBuilder& p, int value, int left, int top, int right, int bottom, double em, bool centred)
{
    AddLabel(p, QString::number(value), QRectF(left, top, right - left, bottom - top), em, centred);
}

// A stored point far off the page is drawn where it lies without overflowing.
int Bounded(int v)
{
    return std::clamp(v, -4 * kMaxCoordinate, 4 * kMaxCoordinate);
}

// A scale: marks 0 to last at x0 + i * step, drawn with their labels between top and bottom.
struct Marks {
    int64_t x0 = 0;
    int64_t step = 1;
    // A negative last means the scale has no marks, and loops over first..last then run zero
    // times.
    int last = -1;
    // The vertical band the marks and their labels fill; ShownMarks skips the whole scale when the
    // view misses this band.
    int top = 0, bottom = 0;
};

// Room a mark takes on either side of its place: its label and the label's glyphs.
constexpr double kMarkRoom = 30.0;

// The marks of a scale that reach what the view shows: a scale far wider than the screen
// costs what its visible part does. All of them without a view, and where the view cannot
// be taken back to the figure.
std::pair<int, int> ShownMarks(const Marks& scale, const DashView* view)
{
    // Without marks or a view the full range comes back; with last negative the caller's loop is
    // empty.
    if (scale.last < 0 || !view)
        return {0, scale.last};
    bool invertible = false;
    // The view area is in device coordinates; the inverse brings it into figure coordinates, where
    // the marks are laid out.
    const QTransform back = view->toDevice.inverted(&invertible);
    if (!invertible)
        return {0, scale.last};
    const QRectF keep = back.mapRect(view->area).adjusted(-kMarkRoom, -kMarkRoom, kMarkRoom, kMarkRoom);
    // A huge or degenerate matrix can give infinities or NaN here; falling back to every mark,
    // which kMaxTicks bounds, keeps those values from being cast to int.
    if (!std::isfinite(keep.left()) || !std::isfinite(keep.right()) || !std::isfinite(keep.top()) ||
        !std::isfinite(keep.bottom()))
        return {0, scale.last};
    if (keep.bottom() < scale.top || keep.top() > scale.bottom)
        return {0, -1};
    const double step = double(scale.step);
    // Indices whose mark lies inside keep: with x0 = 105, step = 2 and keep from 150 to 160, from
    // = ceil(22.5) = 23 and to = floor(27.5) = 27, so marks 23 to 27 are drawn.
    const double from = std::ceil((keep.left() - double(scale.x0)) / step);
    const double to = std::floor((keep.right() - double(scale.x0)) / step);
    // Clamping in double before the int cast keeps a far-off view from overflowing; a view wholly
    // left or right of the scale gives first > last and so the empty range.
    const int first = int(std::clamp(from, 0.0, double(scale.last) + 1.0));
    const int last = int(std::clamp(to, -1.0, double(scale.last)));
    return first <= last ? std::pair{first, last} : std::pair{0, -1};
}

// The caliper's rectangle after it is widened to hold the vernier, its vernier width and
// its main scale.
struct CaliperLayout {
    // r is the right edge after widening; vw the vernier width, s the jaw and vernier thickness,
    // y2 the main-scale line, u the main-scale unit as a float.
    int r = 0;
    int vw = 0, s = 0, y2 = 0;
    float u = 0.0f;
    Marks scale;
};

CaliperLayout LayCaliper(int l, int t, int r, int b)
{
    CaliperLayout c;
    const int H = b - t;
    // Widened, never narrowed, to at least 2H + 20. Example: l = 0, t = 0, r = 300, b = 60 gives H
    // = 60, r stays 300, vw = 90, s = 12, u ≈ 9.47 and y2 = 42.
    c.r = r - l < 2 * H + 20 ? l + 2 * H + 20 : r;
    const int W = c.r - l;
    c.vw = (3 * H) / 2;
    c.s = H / 5;
    c.u = float(c.vw) / 9.5f;
    c.y2 = b - (3 * c.s) / 2;
    c.scale.x0 = l + 5;
    // Marks are placed at the whole-pixel step (9 in the example), while their count uses the
    // float unit: trunc(290 / 9.47) = 30, so last = 30, capped at kMaxTicks.
    c.scale.step = std::max(1, int(c.u));
    c.scale.last = std::min(TruncToInt(double(float(W - 10) / c.u)), kMaxTicks);
    // The band reaches 36 px above the vernier's top for the labels drawn there.
    c.scale.top = c.y2 - c.s / 2 - 36;
    c.scale.bottom = c.y2;
    return c;
}

// The micrometer's sleeve scale: a mark every 2 pixels, a label every tenth.
struct MicrometerLayout {
    int r = 0;
    Marks scale;
};

MicrometerLayout LayMicrometer(int l, int t, int r, int b)
{
    MicrometerLayout m;
    const int H = b - t;
    // Widened to at least H + 10. Example: l = 0, t = 0, r = 200, b = 50 gives H = 50, cy = 25,
    // marks from x0 = 15 every 2 px, and last = min(147 / 2, kMaxTicks) - 1 = 72.
    m.r = r - l < H + 10 ? l + H + 10 : r;
    const int W = m.r - l, cy = (t + b) / 2;
    // This x0 must match the x that BuildMicrometer computes for mark i, l + H/5 + 5 + 2i; the two
    // change together.
    m.scale.x0 = int64_t(l) + H / 5 + 5;
    m.scale.step = 2;
    m.scale.last = std::min((W - H - 3) / 2, kMaxTicks) - 1;
    // The band runs from the labels 36 px above the centre line down to the lower ticks 8 px below
    // it.
    m.scale.top = cy - 36;
    m.scale.bottom = cy + 8;
    return m;
}

} // namespace

PenNode_PhysicalFigure::PenNode_PhysicalFigure()
    : PenNode_SubjectFigure(PenNodeType::PhysicalFigure, Rheostat, 70, true)
{
}

PenNode_PhysicalFigure::PenNode_PhysicalFigure(const PenNode_PhysicalFigure& o)
    : PenNode_SubjectFigure(o), adjust1_(o.adjust1_), adjust2_(o.adjust2_)
{
}

std::unique_ptr<PenNode> PenNode_PhysicalFigure::Clone() const
{
    return std::make_unique<PenNode_PhysicalFigure>(*this);
}

void PenNode_PhysicalFigure::SetFigureRect(int left, int top, int right, int bottom)
{
    PenNode_SubjectFigure::SetFigureRect(left, top, right, bottom);
    // Read back from bounds_ after the base call, in int64 so edge sums don't overflow before
    // ClampToInt. Example, rheostat with L = 100, W = 200, T = 50, H = 90: adjust1_ = (200, 80).
    const int64_t L = bounds_.X, T = bounds_.Y, W = bounds_.Width, H = bounds_.Height;
    switch (kind_) {
    case Rheostat: adjust1_ = PointI(ClampToInt((L + (L + W)) / 2), ClampToInt(T + H / 3)); break;
    case Micrometer: adjust1_ = PointI(ClampToInt(L + H / 3), ClampToInt((T + (T + H)) / 2)); break;
    case Caliper: adjust1_ = PointI(ClampToInt(L + W / 4), ClampToInt(T + H / 12)); break;
    case SpringBalance: adjust1_ = PointI(ClampToInt(L + W / 2), ClampToInt(T + H / 4)); break;
    // Other kinds keep adjust1_ as it was; adjust2_ is never placed here.
    default: break;
    }
}

void PenNode_PhysicalFigure::EdgeMoved(int)
{
    const int64_t L = bounds_.X, T = bounds_.Y, R = L + bounds_.Width, B = T + bounds_.Height;
    for (PointI* p : {&adjust1_, &adjust2_}) {
        // (0,0) stands for an unused point, which DrawPartHandles also skips.
        if (p->x == 0 && p->y == 0)
            continue;
        // Each axis is checked on its own: a point outside only horizontally keeps its y.
        if (p->x > R || p->x < L)
            p->x = ClampToInt((L + R) / 2);
        if (p->y > B || p->y < T)
            p->y = ClampToInt((T + B) / 2);
    }
}

void PenNode_PhysicalFigure::BuildRheostat(PathBuilder& p, int l, int t, int r, int b)
{
    const int W = r - l, H = b - t;
    // The slider's height is reset on every build, so only x comes from a drag of the handle.
    adjust1_.y = t + H / 3;
    // a is the zigzag's half-height and e its baseline. pad is what is left of the span between
    // the terminals (W - 12) after whole 10-px teeth; half of it goes at each end as straight
    // wire.
    const int a = H / 6, pad = (W - 12) % 10, e = b - a;
    p.AddEllipse(QRectF(l, e - 3, 6, 6));
    p.StartFigure();
    Line(p, l + 6, e, l + 6 + pad / 2, e);
    bool down = true;
    int teeth = 0;
    // Each 10-px tooth runs from the baseline to a tip, alternately below and above it; kMaxTicks
    // caps the count for very wide rectangles.
    for (int x = l + 6 + pad / 2; x <= r - 6 - pad / 2 - 10 && teeth < kMaxTicks; x += 10, ++teeth) {
        const int tip = down ? e + a : e - a;
        Line(p, x, e, x + 5, tip);
        Line(p, x + 5, tip, x + 10, e);
        down = !down;
    }
    Line(p, r - 6 - pad / 2, e, r - 6, e);
    p.AddEllipse(QRectF(r - 6, e - 3, 6, 6));
    p.CloseFigure();
    // The top rail, 12 px below t, with its own two terminals, as a separate figure.
    p.AddEllipse(QRectF(l, t + 9, 6, 6));
    p.StartFigure();
    Line(p, l + 6, t + 12, r - 6, t + 12);
    p.AddEllipse(QRectF(r - 6, t + 9, 6, 6));
    p.CloseFigure();
    // The slider hangs from the rail to H/3 above the bottom and ends in a two-stroke arrowhead.
    const int x = Bounded(adjust1_.x), y2 = b - H / 3;
    Stroke(p, x, t + 12, x, y2);
    Stroke(p, x - 8, y2 - 8, x, y2);
    Stroke(p, x + 8, y2 - 8, x, y2);
}

void PenNode_PhysicalFigure::BuildMicrometer(PathBuilder& p, int l, int t, int& r, int b)
{
    const int H = b - t;
    // r is a reference: the widened right edge goes back to BuildPath, which makes it part of the
    // new bounds_.
    r = LayMicrometer(l, t, r, b).r;
    const int d = H / 10;
    // The thimble's index line is pinned 2H/5 left of the right edge; only adjust1_.y, which sets
    // the thimble reading, comes from the handle.
    adjust1_.x = r - (2 * H) / 5;
    // x0 is where the sleeve starts after the frame block of width H/5; xe is where the thimble
    // begins.
    const int x0 = l + H / 5, cy = (t + b) / 2, xe = r - (4 * H) / 5 - 1;
    p.AddRectangle(QRectF(l, t + d, H / 5, H - 2 * d));
    p.CloseFigure();
    Stroke(p, x0, t + 2 * d, xe, t + 2 * d);
    Stroke(p, x0, cy, xe, cy);
    Stroke(p, x0, b - 2 * d, xe, b - 2 * d);
    // The layout is taken again with the widened r, so the mark range matches the marks drawn
    // below.
    const auto [first, last] = ShownMarks(LayMicrometer(l, t, r, b).scale, BuildView());
    for (int i = first; i <= last; ++i) {
        const int x = l + H / 5 + 5 + 2 * i;
        p.StartFigure();
        // Even marks go above the centre line and odd ones below; every tenth is long and labelled
        // i/2, so the labels read 0, 5, 10 and so on.
        if (i % 2 == 0) {
            if (i % 10 == 0) {
                Line(p, x, cy - 2, x, cy - 16);
                p.CloseFigure();
                Label(p, i / 2, x - 10, cy - 36, x + 15, cy - 16, 10, true);
            } else {
                Line(p, x, cy - 2, x, cy - 8);
            }
        } else {
            Line(p, x, cy + 2, x, cy + 8);
        }
        p.CloseFigure();
    }
    // The thimble's bevel flares from the sleeve's end out to full height, followed by the thimble
    // body and the smaller block beyond it.
    p.StartFigure();
    Line(p, xe, t + d, xe, b - d);
    Line(p, xe, b - d, xe + H / 5, b);
    Line(p, xe + H / 5, b, xe + H / 5, t);
    Line(p, xe + H / 5, t, xe, t + d);
    p.CloseFigure();
    p.AddRectangle(QRectF(xe + H / 5, t, (2 * H) / 5, H));
    p.AddRectangle(QRectF(xe + H / 5 + (2 * H) / 5, t + H / 3, H / 5, H / 3));
    p.CloseFigure();
    // k turns adjust1_'s height into fiftieths of H. Example: H = 50 and adjust1_.y = t + 12 give
    // u = 1 and k = 12, so the 15 marks read 12 to 26, with 15, 20 and 25 long and labelled.
    const float u = float(H) / 50.0f;
    const int k = TruncToInt(double(float(int64_t(adjust1_.y) - t) / u));
    const int xs = r - (4 * H) / 5, step = (H - 2 * d) / 15;
    int y = t + d;
    for (int j = 0; j <= 14; ++j) {
        y += step;
        int v = ClampToInt(int64_t(j) + k);
        // Values past 49 wrap once by 50, so with k = 40 the mark j = 10 reads 0.
        if (v > 49)
            v -= 50;
        p.StartFigure();
        if (v % 5 != 0) {
            Line(p, xs + 2, y, xs + 8, y);
        } else {
            Line(p, xs + 2, y, xs + 16, y);
            p.CloseFigure();
            const int lx = r - (3 * H) / 5;
            Label(p, v, lx, y - 10, lx + 20, y + 10, 10, true);
        }
        p.CloseFigure();
    }
    // The index: a vertical through the thimble and a short tick at the handle's height.
    const int ix = adjust1_.x, iy = Bounded(adjust1_.y);
    Stroke(p, ix, t, ix, b);
    Stroke(p, ix - 4, iy, ix + 4, iy);
}

void PenNode_PhysicalFigure::BuildCaliper(PathBuilder& p, int l, int t, int& r, int b)
{
    const CaliperLayout c = LayCaliper(l, t, r, b);
    r = c.r;
    const int vw = c.vw, s = c.s;
    const float u = c.u;
    // Clamped so that the vernier's left edge vx stays at or right of l + 5, the main scale's zero
    // mark, and its right edge stays near r; y is pinned to the lower jaw.
    adjust1_.x = std::max(adjust1_.x, l + vw / 10 + 5);
    adjust1_.x = std::min(adjust1_.x, r - (9 * vw) / 10);
    adjust1_.y = b - s / 2;
    // vx is the vernier's left edge, a tenth of its width left of the handle; y1 and y2 are the
    // upper line and the main-scale line.
    const int vx = adjust1_.x - vw / 10, y1 = t + s / 2, y2 = c.y2;
    p.StartFigure();
    Line(p, l, y1, vx, y1);
    p.AddRectangle(QRectF(vx, t, vw, s));
    p.CloseFigure();
    Stroke(p, vx, t + s / 4, vx + vw, t + s / 4);
    Stroke(p, vx + vw, y1, r, y1);
    Stroke(p, r, y1, r, y2);
    Stroke(p, l, y1, l, y2);
    Stroke(p, l, y2, vx, y2);
    p.AddRectangle(QRectF(vx, y2 - s / 2, vw, s));
    p.CloseFigure();
    Stroke(p, vx + vw, y2, r, y2);
    Stroke(p, vx, y2 + s / 4, vx + vw, y2 + s / 4);
    Stroke(p, vx, b - s, vx, b);
    Stroke(p, vx, b, vx + vw / 4, b);
    Stroke(p, vx + vw / 4, b, vx + vw / 3, b - s + 1);
    const auto [first, last] = ShownMarks(c.scale, BuildView());
    for (int i = first; i <= last; ++i) {
        const int x = int(c.scale.x0 + int64_t(i) * c.scale.step);
        // Inside the vernier window a main mark starts at the vernier's top edge, outside it just
        // above the scale line.
        const int y0 = (x < vx || x > vx + vw) ? y2 - 2 : y2 - s / 2;
        // Every fifth mark is long and labelled with its index.
        if (i % 5 != 0) {
            Stroke(p, x, y0, x, y2 - s / 2 - 8);
        } else {
            Stroke(p, x, y0, x, y2 - s / 2 - 16);
            Label(p, i, x - 10, y2 - s / 2 - 36, x + 10, y2 - s / 2 - 16, 9, true);
            p.CloseFigure();
        }
    }
    // Vernier marks are 0.9 main units apart, truncated to whole pixels: with u ≈ 9.47 they are 8
    // px apart against the main scale's 9. There are eleven, 0 to 10, labelled at 0, 5 and 10.
    const float u9 = u * 0.9f;
    int x = vx;
    const int y = y2 - s / 2;
    for (int j = 0; j <= 10; ++j, x += int(u9)) {
        if (j % 5 != 0) {
            Stroke(p, x, y, x, y + 8);
        } else {
            Stroke(p, x, y, x, y + 12);
            Label(p, j, x - 2, y + 10, x + 15, y + 20, 9, true);
            p.CloseFigure();
        }
    }
}

void PenNode_PhysicalFigure::BuildBalance(PathBuilder& p, int l, int t, int r, int& b)
{
    const int W = r - l;
    // q is the slot and pointer width, rr the gap between the rods, s the ring's height and y0 the
    // body's top. Example W = 40: q = 10, rr = 4, y0 = t + 30, and the pointer ranges from t + 40
    // to t + 110.
    const int q = W / 4, rr = W / 10, s = W / 2, cx = (l + r) / 2, y0 = t + W / 2 + W / 4;
    const float f = float(3 * W) / 20.0f;
    adjust1_.x = cx;
    // The pointer is clamped to the slot's length; its x is always the centre.
    adjust1_.y = std::max(adjust1_.y, y0 + q);
    adjust1_.y = std::min(adjust1_.y, y0 + 2 * W - q);
    // b is a reference: the bottom follows the pointer, which works out to py + 5W/2, the lowest
    // point given to the hook's curves. With W = 40 and py = t + 40, b = t + 140.
    b = t + (7 * W) / 2 + (adjust1_.y - y0 - q);
    const int py = adjust1_.y;
    p.StartFigure();
    p.AddBezier(QPointF(cx, t), QPointF(l, t), QPointF(l, t + s), QPointF(cx - rr / 2, t + s));
    Line(p, cx - rr / 2, t + s, cx + rr / 2, t + s);
    p.AddBezier(QPointF(cx + rr / 2, t + s), QPointF(r, t + s), QPointF(r, t), QPointF(cx, t));
    p.CloseFigure();
    Stroke(p, cx - rr / 2, t + s, cx - rr / 2, y0);
    Stroke(p, cx + rr / 2, t + s, cx + rr / 2, y0);
    p.AddRectangle(QRectF(l, y0, W, 2 * W));
    p.AddRectangle(QRectF(cx - q / 2, y0 + q, q, 2 * W - 2 * q));
    p.CloseFigure();
    Stroke(p, cx - q / 2, py, cx + q / 2, py);
    Stroke(p, cx - rr / 2, py, cx - rr / 2, py + 2 * W);
    Stroke(p, cx + rr / 2, py, cx + rr / 2, py + 2 * W);
    const int hy = py + 2 * W;
    p.StartFigure();
    p.AddBezier(QPointF(cx - rr / 2, hy), QPointF(cx - q, hy + s / 2), QPointF(cx - q, hy + s), QPointF(cx + q, hy + s / 2));
    p.AddBezier(QPointF(cx + q, hy + s / 2), QPointF(cx + rr - q, hy + s - rr), QPointF(cx + rr - q, hy + s / 2),
                QPointF(cx + rr / 2, hy));
    p.CloseFigure();
    const int x = cx + q / 2;
    // The scale starts at t + W, the slot's top and the pointer's highest position, so 0 lines up
    // with it; marks are int(3W/20) apart.
    int y = t + W;
    for (int i = 0; i <= 10; ++i, y += int(f)) {
        if (i % 5 != 0) {
            Stroke(p, x, y, x + 5, y);
        } else {
            Stroke(p, x, y, x + 10, y);
            Label(p, i, x + 10, y - 10, x + 25, y + 10, 9, false);
            p.CloseFigure();
        }
    }
}

void PenNode_PhysicalFigure::BuildPath(PathBuilder& p)
{
    p.Reset();
    Inner in;
    // When no inner rectangle can be formed, the path stays empty and bounds_ is left unchanged.
    if (!InnerRect(bounds_, in))
        return;
    // Left mutable: some builders widen r or lengthen b, and the result becomes the new bounds_ at
    // the end.
    int l = in.l, t = in.t, r = in.r, b = in.b;
    const int W = r - l, H = b - t;
    switch (kind_) {
    case Rheostat: BuildRheostat(p, l, t, r, b); break;
    case Micrometer: BuildMicrometer(p, l, t, r, b); break;
    case Caliper: BuildCaliper(p, l, t, r, b); break;
    case SpringBalance: BuildBalance(p, l, t, r, b); break;
    case LightSource: {
        // Squared to the larger side; 18 rays, one every 20°, run from 1.2 times the disc's radius
        // out to half the side.
        const int side = std::max(W, H);
        r = l + side;
        b = t + side;
        const int cx = (l + r) / 2, cy = (t + b) / 2, rad = side / 4, outer = side / 2;
        p.AddEllipse(QRectF(cx - rad, cy - rad, 2 * rad, 2 * rad));
        p.CloseFigure();
        const int inner = rad + rad / 5;
        for (int a = 0; a <= 340; a += 20) {
            // Degrees to radians.
            const float th = float(a) * 0.0174533f;
            const float c = std::cos(th), s = std::sin(th);
            Stroke(p, int(float(cx) + c * float(inner)), int(float(cy) + s * float(inner)),
                   int(float(cx) + c * float(outer)), int(float(cy) + s * float(outer)));
        }
        break;
    }
    case LightRay: {
        // A light ray always has height 70: a line at mid-height with an arrowhead a third of the
        // width in from each end.
        b = t + 70;
        const int y = t + 35;
        Stroke(p, l, y, r, y);
        for (int x : {l + W / 3, r - W / 3}) {
            Stroke(p, x - 8, t + 30, x, y);
            Stroke(p, x - 8, t + 40, x, y);
        }
        break;
    }
    // Both sides curve inward by a third of the width and are joined by straight top and bottom
    // edges.
    case ConcaveLens:
        p.StartFigure();
        p.AddBezier(QPointF(l, t), QPointF(l + W / 3, t + H / 3), QPointF(l + W / 3, b - H / 3), QPointF(l, b));
        Line(p, l, b, r, b);
        p.AddBezier(QPointF(r, b), QPointF(r - W / 3, b - H / 3), QPointF(r - W / 3, t + H / 3), QPointF(r, t));
        Line(p, r, t, l, t);
        p.CloseFigure();
        break;
    // Two curves bulging outward between the top and bottom midpoints, with no straight edges.
    case ConvexLens:
        p.StartFigure();
        p.AddBezier(QPointF(l + W / 2, t), QPointF(l, t + H / 3), QPointF(l, b - H / 3), QPointF(l + W / 2, b));
        p.AddBezier(QPointF(r - W / 2, b), QPointF(r, b - H / 3), QPointF(r, t + H / 3), QPointF(r - W / 2, t));
        p.CloseFigure();
        break;
    default:
        break;
    }
    // Taken from the possibly grown inner rectangle, so the frame follows the apparatus's size.
    bounds_ = OuterBounds(Inner{l, t, r, b});
}

bool PenNode_PhysicalFigure::BuildInputs(std::vector<int64_t>& out) const
{
    out = {adjust1_.x, adjust1_.y, adjust2_.x, adjust2_.y};
    // What the last build showed holds only while the same marks show.
    Inner in;
    // For the two scaled kinds the visible mark range is added as well, computed exactly as the
    // builders compute it, so a scroll or zoom that shows other marks changes these inputs.
    if ((kind_ == Caliper || kind_ == Micrometer) && InnerRect(bounds_, in)) {
        const Marks scale = kind_ == Caliper ? LayCaliper(in.l, in.t, in.r, in.b).scale
                                             : LayMicrometer(in.l, in.t, in.r, in.b).scale;
        const auto [first, last] = ShownMarks(scale, BuildView());
        out.push_back(first);
        out.push_back(last);
    }
    return true;
}

RectLTRB PenNode_PhysicalFigure::PartHandleRect(int code, int size)
{
    if (code != HandleAdjust && code != HandleAdjust2)
        return RectLTRB();
    return HandleSquare(OnScreen(code == HandleAdjust ? adjust1_ : adjust2_), size);
}

void PenNode_PhysicalFigure::DrawInside(QPainter& dc, const QPainterPath& path)
{
    if (kind_ == ConcaveLens || kind_ == ConvexLens)
        dc.fillPath(path, QBrush(color_.toQColor(), Qt::BDiagPattern));
}

void PenNode_PhysicalFigure::DrawPartHandles(QPainter& dc)
{
    if (adjust1_.x != 0 || adjust1_.y != 0)
        DrawHandle(dc, GetHandleRect(HandleAdjust, kHandleSize));
    if (adjust2_.x != 0 || adjust2_.y != 0)
        DrawHandle(dc, GetHandleRect(HandleAdjust2, kHandleSize));
}

void PenNode_PhysicalFigure::DragPart(int code, int64_t dx, int64_t dy)
{
    if (code != HandleAdjust && code != HandleAdjust2)
        return;
    const int64_t X = bounds_.X, Y = bounds_.Y, W = bounds_.Width, H = bounds_.Height;
    PointI& p = code == HandleAdjust ? adjust1_ : adjust2_;
    // Summed in int64 before the range test. An axis moves only if it stays more than 5 px inside
    // bounds_, otherwise it keeps its old value. Example: X = 100, W = 200, x = 290, dx = 10 gives
    // 300, not below 295, so x stays 290.
    const int64_t nx = p.x + dx, ny = p.y + dy;
    if (nx > X + 5 && nx < X + W - 5)
        p.x = int(nx);
    if (ny > Y + 5 && ny < Y + H - 5)
        p.y = int(ny);
}

void PenNode_PhysicalFigure::Save(DataStream& ds)
{
    // The two points follow the base record in this order, and Load reads them back in the same
    // order.
    PenNode_SubjectFigure::Save(ds);
    ds.WritePoint(adjust1_);
    ds.WritePoint(adjust2_);
}

void PenNode_PhysicalFigure::Load(DataStream& ds)
{
    PenNode_SubjectFigure::Load(ds);
    ds.ReadPoint(adjust1_);
    ds.ReadPoint(adjust2_);
}
