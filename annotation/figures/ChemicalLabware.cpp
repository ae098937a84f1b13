// Kinds 16 to 36: spoons, the iron stand and its clamp, flames, the dish and crucible,
// the burette and jet, the gas generator, tubes and the coil bar, in single precision.
#include "ChemicalPathParts.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

using namespace chem;

// No page holds more of a repeated part than this; a stored size beyond it draws quickly.
constexpr int kMaxRepeats = 4000;
constexpr int kUnset = INT_MIN;

// Widths that kinds 21 and 26 remember between builds, shared by all figures of the kind.
std::atomic<int> rememberedFlame{kUnset};
std::atomic<int> rememberedGenerator{kUnset};

void SquareRule(ChemicalBuild& c, std::atomic<int>& remembered)
{
    const int W = c.r - c.l, H = c.b - c.t;
    int last = remembered.load();
    // With nothing remembered, last equals W, so a first build keeps the height and sets the width
    // to it: 40 wide by 60 tall becomes 60 by 60.
    if (last == kUnset)
        last = W;
    if (W != last)
        c.b = c.t + W;
    else
        c.r = c.l + H;
    remembered.store(c.r - c.l);
}

// Starts a new figure, so the next segment does not join the last point drawn.
void Open(PathBuilder& p)
{
    p.StartFigure();
}

// Adds the arc as a figure of its own. The figures started before and after it keep it from
// joining the preceding segment or whatever is drawn next.
void Arc(PathBuilder& p, double x, double y, double w, double h, double start, double sweep)
{
    p.StartFigure();
    p.AddArc(QRectF(x, y, w, h), start, sweep);
    p.StartFigure();
}

// Two Beziers meeting at both ends form the closed rim of the bowl. A third curve sits inside it,
// and a separate stroke leaves from the rim's right end point.
void DeflagratingSpoon(ChemicalBuild& c)
{
    // liquid is cleared before drawing in most kinds here. IronStand, Crucible, Burette,
    // BeadValveJet, GasGenerator and the three tube kinds leave it as it was.
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    Open(p);
    Bezier(p, f.at(0.05f, 0.9f), f.at(0.25f, 1.05f), f.at(0.75f, 1.05f), f.at(0.95f, 0.9f));
    Bezier(p, f.at(0.95f, 0.9f), f.at(0.75f, 0.85f), f.at(0.25f, 0.85f), f.at(0.05f, 0.9f));
    // The inner curve gets a figure of its own, so it is not joined to the rim's closing point.
    Open(p);
    Bezier(p, f.at(0.1f, 0.9f), f.at(0.3f, 0.975f), f.at(0.7f, 0.975f), f.at(0.9f, 0.9f));
    Open(p);
    Stroke(p, f.at(0.95f, 0.9f), f.at(0.95f, 0.05f));
}

// The four Beziers chain end to start, and CloseFigure seals them into one outline. The two curves
// after it stay open, each in its own figure.
void Spatula(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    Open(p);
    Bezier(p, f.at(0.4f, 0.5f), f.at(0.55f, 0.3f), f.at(0.7f, 0.1f), f.at(0.85f, 0.05f));
    Bezier(p, f.at(0.85f, 0.05f), f.at(1.05f, 0.0f), f.at(0.6f, 0.4f), f.at(0.45f, 0.5f));
    Bezier(p, f.at(0.45f, 0.5f), f.at(0.4f, 0.9f), f.at(0.1f, 0.9f), f.at(0.05f, 0.7f));
    Bezier(p, f.at(0.05f, 0.7f), f.at(0.02f, 0.55f), f.at(0.25f, 0.45f), f.at(0.4f, 0.5f));
    p.CloseFigure();
    Open(p);
    Bezier(p, f.at(0.35f, 0.58f), f.at(0.33f, 0.78f), f.at(0.15f, 0.8f), f.at(0.1f, 0.7f));
    Open(p);
    Bezier(p, f.at(0.3f, 0.6f), f.at(0.28f, 0.72f), f.at(0.18f, 0.74f), f.at(0.14f, 0.68f));
    Open(p);
}

void IronStand(ChemicalBuild& c)
{
    // level.y is set to the middle of c.t and c.b before PlaceAnchor is called. The upper shapes
    // then sit at fixed 10 and 14 pixel offsets around level.x, while the lower ones scale with
    // the bounds.
    c.level.y = (c.t + c.b) / 2;
    c.PlaceAnchor();
    PathBuilder& p = c.path;
    const int Hi = c.b - c.t;
    const float l = float(c.l), t = float(c.t), r = float(c.r), b = float(c.b);
    // u and v are twentieths of the two spans; bounds 200 wide and 100 tall give u = 10 and v = 5.
    const float W = r - l, H = b - t, u = W / 20.0f, v = H / 20.0f;
    const float lx = float(c.level.x), ly = float(c.level.y);
    // h8 and h24 use integer division, so they are whole pixels, while f8 and f764 keep fractions:
    // with Hi = 100, h8 is 12 but f8 is 12.5.
    const float h8 = float(Hi / 8), h24 = float(Hi / 24), f8 = H / 8.0f, f764 = 7.0f * H / 64.0f;
    Open(p);
    Line(p, lx - 10.0f, t + v, lx + 10.0f, t + v);
    Line(p, lx + 10.0f, ly, lx + 10.0f, b - h8 - 3.0f);
    Line(p, lx + 10.0f, b - h8 - 3.0f, lx - 10.0f, b - h8 - 3.0f);
    p.CloseFigure();
    Open(p);
    Line(p, lx - 14.0f, b - h8 - 3.0f, lx + 14.0f, b - f8 - 3.0f);
    Line(p, lx + 14.0f, b - h8, lx - 14.0f, b - h8);
    p.CloseFigure();
    Open(p);
    // CloseFigure joins these two lines into a plate whose upper edge is set 1.5 u in from each
    // side and whose lower edge is set 1 u in.
    Line(p, l + 1.5f * u, b - f8, r - 1.5f * u, b - f8);
    Line(p, r - u, b - f764, l + u, b - f764);
    p.CloseFigure();
    Open(p);
    Line(p, l + u / 2.0f, b - f764, l + u / 2.0f, b);
    Line(p, l + 3.5f * u, b, l + 4.0f * u, b - h24);
    Line(p, r - 4.0f * u, b - h24, r - 3.5f * u, b);
    Line(p, r - u / 2.0f, b, r - u / 2.0f, b - float((7 * Hi) / 64));
    p.CloseFigure();
}

void RingClamp(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // An open eight-point outline, two nested ellipses, six arcs and a four-point bracket. Arc
    // isolates each arc, so none is joined to the ellipses or to another arc.
    Polyline(p, {f.at(11.0f / 40.0f, 0.35f), f.at(0.65f, 0.35f), f.at(0.65f, 0.1f), f.at(0.95f, 0.1f), f.at(0.95f, 0.9f),
                 f.at(0.65f, 0.9f), f.at(0.65f, 0.65f), f.at(11.0f / 40.0f, 0.65f)}, false);
    p.AddEllipse(QRectF(f.x(0.1f), f.y(13.0f / 40.0f), f.W / 5.0f, f.H * 7.0f / 20.0f));
    p.AddEllipse(QRectF(f.x(9.0f / 80.0f), f.y(7.0f / 20.0f), f.W * 7.0f / 40.0f, f.H * 3.0f / 10.0f));
    // The four quarter arcs share one size, aw by ah. The two at y(0.1) sweep 180 to 360 degrees,
    // and the two at y(0.5) sweep 0 to 180, giving the top half of one oval and the bottom half of
    // another.
    const float aw = f.W * 3.0f / 20.0f, ah = f.H * 2.0f / 5.0f, ax = f.x(0.125f);
    Arc(p, ax, f.y(0.1f), aw, ah, 180.0, 90.0);
    Arc(p, ax, f.y(0.1f), aw, ah, 270.0, 90.0);
    Arc(p, ax, f.y(0.5f), aw, ah, 0.0, 90.0);
    Arc(p, ax, f.y(0.5f), aw, ah, 90.0, 90.0);
    Arc(p, f.x(7.0f / 40.0f), f.y(0.1f), f.W / 20.0f, f.H / 10.0f, 180.0, 180.0);
    Arc(p, f.x(7.0f / 40.0f), f.y(0.8f), f.W / 20.0f, f.H / 10.0f, 0.0, 180.0);
    Polyline(p, {f.at(0.125f, 0.35f), f.at(0.025f, 0.35f), f.at(0.025f, 0.65f), f.at(0.125f, 0.65f)}, false);
}

void TwinLoopBox(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // A rectangle with a stroke across it comes first. Then an outline rises over two Bezier humps
    // and is closed back to its start. Last is a closed inner curve linking the humps' inner
    // sides.
    p.AddRectangle(QRectF(f.x(0.05f), f.y(0.65f), f.W * 0.9f, f.H * 0.3f));
    Stroke(p, f.at(0.15f, 0.9f), f.at(0.85f, 0.9f));
    Open(p);
    Line(p, f.at(0.05f, 0.55f), f.at(0.05f, 0.25f));
    Line(p, f.at(0.05f, 0.25f), f.at(0.25f, 0.25f));
    Bezier(p, f.at(0.25f, 0.25f), f.at(0.25f, 0.0f), f.at(0.4f, 0.0f), f.at(0.4f, 0.25f));
    Line(p, f.at(0.4f, 0.25f), f.at(0.6f, 0.25f));
    Bezier(p, f.at(0.6f, 0.25f), f.at(0.6f, 0.0f), f.at(0.75f, 0.0f), f.at(0.75f, 0.25f));
    Line(p, f.at(0.75f, 0.25f), f.at(0.95f, 0.25f));
    Line(p, f.at(0.95f, 0.25f), f.at(0.95f, 0.55f));
    p.CloseFigure();
    Open(p);
    Bezier(p, f.at(0.15f, 0.375f), f.at(0.3f, 0.3f), f.at(0.35f, 0.225f), f.at(0.4f, 0.225f));
    Line(p, f.at(0.4f, 0.225f), f.at(0.6f, 0.225f));
    Bezier(p, f.at(0.6f, 0.225f), f.at(0.65f, 0.225f), f.at(0.7f, 0.3f), f.at(0.85f, 0.375f));
    p.CloseFigure();
}

void LayeredFlame(ChemicalBuild& c)
{
    c.liquid = 0;
    // SquareRule has to run before FloatFrame is built, so the frame sees the squared bounds.
    SquareRule(c, rememberedFlame);
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // side sets how far each open outer outline sits in from the edges; the second, at 0.2, nests
    // inside the first.
    for (const float side : {0.05f, 0.2f}) {
        Open(p);
        Bezier(p, f.aw(1.0f - side, 0.1f), f.aw(1.0f - side - 0.1f, 0.4f), f.aw(0.75f, 0.8f), f.aw(0.5f, 0.95f));
        Bezier(p, f.aw(0.5f, 0.95f), f.aw(0.25f, 0.8f), f.aw(side + 0.1f, 0.4f), f.aw(side, 0.1f));
        Open(p);
    }
    for (const float top : {0.35f, 0.6f, 0.8f}) {
        // Each closed tongue narrows as its top rises: top 0.35 gives w = 0.3, 0.6 gives 0.175 and
        // 0.8 gives 0.075. Every tongue starts and ends at (0.5, 0.95).
        const float w = (0.95f - top) * 0.5f;
        Open(p);
        Bezier(p, f.aw(0.5f, 0.95f), f.aw(0.5f - w, 0.9f), f.aw(0.5f - w * 0.6f, top + 0.1f), f.aw(0.5f, top));
        Bezier(p, f.aw(0.5f, top), f.aw(0.5f + w * 0.6f, top + 0.1f), f.aw(0.5f + w, 0.9f), f.aw(0.5f, 0.95f));
        p.CloseFigure();
    }
}

void EvaporatingDish(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // One closed figure traces the short lines at the left and the rim loop. A separate open curve
    // from the rim's left end at (0.075, 0.4) to its right end at (0.85, 0.4) forms the bowl.
    Open(p);
    Line(p, f.at(0.25f, 0.6f), f.at(0.3f, 0.7f));
    Line(p, f.at(0.3f, 0.7f), f.at(0.35f, 0.6f));
    Bezier(p, f.at(0.35f, 0.6f), f.at(0.7f, 0.62f), f.at(0.85f, 0.35f), f.at(0.6f, 0.25f));
    Bezier(p, f.at(0.6f, 0.25f), f.at(0.3f, 0.2f), f.at(0.1f, 0.45f), f.at(0.25f, 0.6f));
    Line(p, f.at(0.25f, 0.6f), f.at(0.2f, 0.625f));
    Bezier(p, f.at(0.2f, 0.625f), f.at(0.05f, 0.55f), f.at(0.05f, 0.45f), f.at(0.075f, 0.4f));
    Bezier(p, f.at(0.075f, 0.4f), f.at(0.15f, 0.15f), f.at(0.8f, 0.1f), f.at(0.85f, 0.4f));
    Bezier(p, f.at(0.85f, 0.4f), f.at(0.87f, 0.55f), f.at(0.6f, 0.65f), f.at(0.38f, 0.63f));
    Line(p, f.at(0.38f, 0.63f), f.at(0.3f, 0.725f));
    p.CloseFigure();
    Open(p);
    Bezier(p, f.at(0.075f, 0.4f), f.at(0.2f, 0.95f), f.at(0.7f, 0.95f), f.at(0.85f, 0.4f));
    Open(p);
}

void Crucible(ChemicalBuild& c)
{
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // The first two Beziers form the rim as a loop back to (0.15, 0.25). The third starts there
    // and swings round to the rim's right end, making the body. liquid is left unchanged here.
    Open(p);
    Bezier(p, f.at(0.15f, 0.25f), f.at(0.2f, 0.05f), f.at(0.8f, 0.1f), f.at(0.85f, 0.25f));
    Bezier(p, f.at(0.85f, 0.25f), f.at(0.8f, 0.45f), f.at(0.2f, 0.45f), f.at(0.15f, 0.25f));
    Bezier(p, f.at(0.15f, 0.25f), f.at(0.2f, 0.95f), f.at(0.8f, 0.95f), f.at(0.85f, 0.25f));
    Open(p);
}

void Burette(ChemicalBuild& c)
{
    // PlaceAnchor runs before the frame is taken. Below it, u and v are twentieths of the frame,
    // and cx, cy is its centre.
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    const float u = f.W / 20.0f, v = f.H / 20.0f, cx = (f.l + f.r) / 2.0f, cy = (f.t + f.b) / 2.0f;
    // ys lies 57/15 of v below the centre: with f.H = 300, v is 15 and ys is cy + 57. The pieces
    // around it then use fixed pixel sizes of 6, 7, 14 and 15.
    const float ys = cy + 57.0f * v / 15.0f;
    Polyline(p, {QPointF(cx - 2.5f * u, f.t + v / 2.0f), QPointF(cx - 2.0f * u, f.t + v), QPointF(cx - 2.0f * u, cy - v),
                 QPointF(cx - u, ys - 6.0f), QPointF(cx + u, ys - 6.0f), QPointF(cx + 2.0f * u, cy - v),
                 QPointF(cx + 2.0f * u, f.t + v), QPointF(cx + 2.5f * u, f.t + v / 2.0f)}, true);
    Polyline(p, {QPointF(cx - 2.0f * u, ys - 6.0f), QPointF(cx + 2.0f * u, ys - 6.0f), QPointF(cx + 2.0f * u, ys + 14.0f),
                 QPointF(cx - 2.0f * u, ys + 14.0f)}, true);
    for (int twice = 0; twice < 2; ++twice) {
        p.AddRectangle(QRectF(cx - 2.0f * u - u / 4.0f, ys, u / 4.0f, 7.0f));
        p.AddEllipse(QRectF(cx + 2.0f * u, ys - 3.5f, 15.0f, 15.0f));
    }
    // The open tip runs from 11 pixels below ys and narrows from one u either side of cx to half a
    // u at f.b.
    Polyline(p, {QPointF(cx - u, ys + 11.0f), QPointF(cx - u / 2.0f, f.b), QPointF(cx + u / 2.0f, f.b),
                 QPointF(cx + u, ys + 11.0f)}, false);
    // Graduations start 10/3 v above the centre and step 5 pixels upward while y stays below t + 3
    // v. Every fifth mark is 20 pixels long and the rest are 10. With H = 300, y runs from cy - 50
    // to t + 50, which gives 11 marks, the long ones at i = 0, 5 and 10.
    const float x = cx - 2.0f * u;
    int i = 0;
    for (float y = cy - 10.0f * v / 3.0f; y > f.t + 3.0f * v && i < kMaxRepeats; y -= 5.0f, ++i)
        Stroke(p, x, y, x + (i % 5 == 0 ? 20.0f : 10.0f), y);
}

void BeadValveJet(ChemicalBuild& c)
{
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // Only the horizontal positions scale with the bounds. The vertical ones are fixed pixel
    // offsets above yj, which sits 11/15 of H below f.t, so the closed body is 78 pixels tall
    // whatever the height.
    const float yj = f.t + 11.0f * f.H / 15.0f;
    const float a = f.x(0.45f), e = f.x(0.55f), pa = f.x(19.0f / 40.0f), pe = f.x(21.0f / 40.0f);
    Open(p);
    Line(p, a, yj - 78.0f, a, yj - 38.0f);
    Line(p, a, yj - 38.0f, pa, yj - 30.0f);
    Bezier(p, QPointF(pa, yj - 30.0f), QPointF(f.x(0.43f), yj - 26.0f), QPointF(f.x(0.43f), yj - 14.0f), QPointF(pa, yj - 10.0f));
    Line(p, pa, yj - 10.0f, a, yj - 2.0f);
    Bezier(p, QPointF(a, yj - 2.0f), QPointF(f.x(0.48f), yj), QPointF(f.x(0.52f), yj), QPointF(e, yj - 2.0f));
    Line(p, e, yj - 2.0f, pe, yj - 10.0f);
    Bezier(p, QPointF(pe, yj - 10.0f), QPointF(f.x(0.57f), yj - 14.0f), QPointF(f.x(0.57f), yj - 26.0f), QPointF(pe, yj - 30.0f));
    Line(p, pe, yj - 30.0f, e, yj - 38.0f);
    Line(p, e, yj - 38.0f, e, yj - 78.0f);
    p.CloseFigure();
    // The open tip narrows from pa and pe at yj to two points on f.b.
    Polyline(p, {QPointF(pa, yj), QPointF(f.x(39.0f / 80.0f), f.b), QPointF(f.x(41.0f / 80.0f), f.b), QPointF(pe, yj)}, false);
}

void GasGenerator(ChemicalBuild& c)
{
    // SquareRule runs first, so the level clamp below works on the squared c.b.
    SquareRule(c, rememberedGenerator);
    c.level.x = (c.l + c.r) / 2;
    // level.y is held between the vertical middle and 10 pixels above c.b: with t = 0 and b = 100
    // it ends in [50, 90]. Because min runs after max, bounds under 20 tall put it at c.b - 10
    // even above the middle; for example it is 2 when b is 12.
    c.level.y = std::max(c.level.y, c.t + (c.b - c.t) / 2);
    c.level.y = std::min(c.level.y, c.b - 10);
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // Funnel with its bulb, stem and cap.
    Open(p);
    Line(p, f.aw(7.0f / 16.0f, 1.0f / 40.0f), f.aw(0.45f, 0.15f));
    Bezier(p, f.aw(0.45f, 0.15f), f.aw(0.3f, 0.2f), f.aw(0.3f, 0.35f), f.aw(0.45f, 0.4f));
    Line(p, f.aw(0.45f, 0.4f), f.aw(19.0f / 40.0f, 1.0f));
    Line(p, f.aw(19.0f / 40.0f, 1.0f), f.aw(21.0f / 40.0f, 1.0f));
    Line(p, f.aw(21.0f / 40.0f, 1.0f), f.aw(0.55f, 0.4f));
    Bezier(p, f.aw(0.55f, 0.4f), f.aw(0.7f, 0.35f), f.aw(0.7f, 0.2f), f.aw(0.55f, 0.15f));
    Line(p, f.aw(0.55f, 0.15f), f.aw(9.0f / 16.0f, 1.0f / 40.0f));
    Bezier(p, f.aw(9.0f / 16.0f, 1.0f / 40.0f), f.aw(9.0f / 16.0f, 1.0f / 80.0f), f.aw(7.0f / 16.0f, 1.0f / 80.0f),
           f.aw(7.0f / 16.0f, 1.0f / 40.0f));
    p.CloseFigure();
    // Ground joint.
    const float jl = f.x(7.0f / 16.0f), jr = f.x(9.0f / 16.0f), jt = f.yw(0.45f), jb = f.yw(7.0f / 15.0f), d = f.W / 80.0f;
    Open(p);
    Line(p, jl, jt, jr, jt);
    p.AddArc(QRectF(jr - d, jt, 2.0f * d, jb - jt), 270.0, 180.0);
    Line(p, jr, jb, jl, jb);
    p.AddArc(QRectF(jl - d, jt, 2.0f * d, jb - jt), 90.0, 180.0);
    p.CloseFigure();
    Stroke(p, QPointF(jl, jb), f.aw(0.46f, 0.5f));
    Stroke(p, QPointF(jr, jb), f.aw(0.54f, 0.5f));
    // Body: middle bulb with its side neck, waist, reservoir with its outlet.
    Open(p);
    // The body starts at the joint's lower right corner and ends at its lower left one, so it
    // hangs from the joint without being closed.
    Line(p, QPointF(jr, jb), f.aw(0.6f, 0.47f));
    Line(p, f.aw(0.6f, 0.47f), f.aw(0.73f, 0.47f));
    Line(p, f.aw(0.73f, 0.47f), f.aw(0.73f, 0.53f));
    Line(p, f.aw(0.73f, 0.53f), f.aw(0.65f, 0.5625f));
    Bezier(p, f.aw(0.65f, 0.5625f), f.aw(0.7f, 0.65f), f.aw(0.65f, 0.75f), f.aw(23.0f / 40.0f, 0.8f));
    Bezier(p, f.aw(23.0f / 40.0f, 0.8f), f.aw(0.75f, 0.85f), f.aw(0.8f, 0.95f), f.aw(0.8f, 41.0f / 40.0f));
    Line(p, f.aw(0.8f, 41.0f / 40.0f), f.aw(0.2f, 41.0f / 40.0f));
    Bezier(p, f.aw(0.2f, 41.0f / 40.0f), f.aw(0.2f, 0.98f), f.aw(0.25f, 0.94f), f.aw(13.0f / 40.0f, 11.0f / 12.0f));
    Line(p, f.aw(13.0f / 40.0f, 11.0f / 12.0f), f.aw(19.0f / 80.0f, 11.0f / 12.0f));
    Line(p, f.aw(19.0f / 80.0f, 11.0f / 12.0f), f.aw(19.0f / 80.0f, 67.0f / 80.0f));
    Line(p, f.aw(19.0f / 80.0f, 67.0f / 80.0f), f.aw(13.0f / 40.0f, 67.0f / 80.0f));
    Bezier(p, f.aw(13.0f / 40.0f, 67.0f / 80.0f), f.aw(0.35f, 0.82f), f.aw(0.4f, 0.81f), f.aw(17.0f / 40.0f, 0.8f));
    Bezier(p, f.aw(17.0f / 40.0f, 0.8f), f.aw(11.0f / 40.0f, 0.7f), f.aw(11.0f / 40.0f, 0.55f), QPointF(jl, jb));
    Open(p);
    Stroke(p, f.aw(0.7f, 0.47f), f.aw(0.7f, 0.535f));
    Stroke(p, f.aw(0.28f, 67.0f / 80.0f), f.aw(0.28f, 11.0f / 12.0f));
    Stroke(p, f.aw(37.0f / 80.0f, 0.15f), f.aw(43.0f / 80.0f, 0.15f));
    // Outlet plug.
    Open(p);
    // A full 360-degree arc in a W/20 square, so the plug stays circular. The figures opened on
    // both sides keep it apart from the neighbouring lines.
    p.AddArc(QRectF(f.x(9.0f / 40.0f), f.yw(13.0f / 16.0f), f.W / 20.0f, f.W / 20.0f), 0.0, 360.0);
    Open(p);
    // Side outlet tube.
    Polyline(p, {f.aw(0.73f, 0.48f), f.aw(33.0f / 40.0f, 0.375f), f.aw(39.0f / 40.0f, 0.375f), f.aw(39.0f / 40.0f, 33.0f / 80.0f),
                 f.aw(33.0f / 40.0f, 33.0f / 80.0f), f.aw(0.75f, 0.5f)}, true);
    // Stopcock at the tube's end, in pixels from the right edge.
    const float r = f.r, W = f.W, t = f.t;
    p.AddEllipse(QRectF(r - 30.0f, t + 11.0f * W / 40.0f, 10.0f, 10.0f));
    p.AddEllipse(QRectF(r - 27.0f, t + 17.0f * W / 60.0f, 4.0f, 4.0f));
    Stroke(p, r - 30.0f, t + 11.0f * W / 40.0f + 5.0f, r - 30.0f, t + 7.0f * W / 20.0f);
    Stroke(p, r - 20.0f, t + 11.0f * W / 40.0f + 5.0f, r - 20.0f, t + 7.0f * W / 20.0f);
    p.AddRectangle(QRectF(r - 32.0f, t + 7.0f * W / 20.0f, 4.0f, 4.0f));
    Polyline(p, {QPointF(r - 32.0f, t + 7.0f * W / 20.0f), QPointF(r - 29.0f, t + 7.0f * W / 16.0f),
                 QPointF(r - 21.0f, t + 7.0f * W / 16.0f), QPointF(r - 18.0f, t + 7.0f * W / 20.0f)}, true);
    p.AddEllipse(QRectF(r - 28.0f, t + 61.0f * W / 160.0f, 6.0f, 6.0f));
}

void Drop(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    Open(p);
    // Two Beziers run from the top point down to (0.5, 1.0) and back, and CloseFigure closes them
    // into the outline. The shorter curve inside is a separate open figure.
    Bezier(p, f.at(0.5f, 0.0f), f.at(0.0f, 0.75f), f.at(0.0f, 1.0f), f.at(0.5f, 1.0f));
    Bezier(p, f.at(0.5f, 1.0f), f.at(1.0f, 1.0f), f.at(1.0f, 0.75f), f.at(0.5f, 0.0f));
    p.CloseFigure();
    Open(p);
    Bezier(p, f.at(0.25f, 0.65f), f.at(0.25f, 0.8f), f.at(0.35f, 0.88f), f.at(0.5f, 0.9f));
    Open(p);
}

void VeinedBlock(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // The rectangle is taken straight from c rather than the frame.
    p.AddRectangle(QRectF(c.l, c.t, c.r - c.l, c.b - c.t));
    // vein wraps one Bezier in a figure of its own. The middle vein is two joined Beziers, so it
    // is drawn outside the lambda.
    auto vein = [&](QPointF a, QPointF c1, QPointF c2, QPointF e) {
        Open(p);
        Bezier(p, a, c1, c2, e);
        Open(p);
    };
    vein(f.at(0.0f, 0.6f), f.at(0.1f, 0.7f), f.at(0.2f, 0.85f), f.at(0.25f, 1.0f));
    vein(f.at(0.0f, 0.5f), f.at(0.2f, 0.6f), f.at(0.4f, 0.8f), f.at(0.5f, 1.0f));
    vein(f.at(0.0f, 0.35f), f.at(0.1f, 0.3f), f.at(0.25f, 0.15f), f.at(0.3f, 0.0f));
    vein(f.at(0.0f, 0.2f), f.at(0.05f, 0.15f), f.at(0.08f, 0.08f), f.at(0.1f, 0.0f));
    Open(p);
    Bezier(p, f.at(0.65f, 0.0f), f.at(0.55f, 0.3f), f.at(0.65f, 0.6f), f.at(0.6f, 0.85f));
    Bezier(p, f.at(0.6f, 0.85f), f.at(0.75f, 0.7f), f.at(0.85f, 0.55f), f.at(1.0f, 0.5f));
    Open(p);
    vein(f.at(0.75f, 0.0f), f.at(0.8f, 0.1f), f.at(0.9f, 0.2f), f.at(1.0f, 0.25f));
    vein(f.at(0.9f, 0.0f), f.at(0.93f, 0.05f), f.at(0.96f, 0.08f), f.at(1.0f, 0.1f));
}

void StopperedTube(ChemicalBuild& c)
{
    c.liquid = 0;
    // The width is forced to three times the height before the frame is built: bounds 20 tall
    // become 60 wide whatever c.r was.
    c.r = c.l + 3 * (c.b - c.t);
    FloatFrame f(c);
    PathBuilder& p = c.path;
    p.AddRectangle(QRectF(f.x(0.15f), f.y(0.05f), f.W * 0.7f, f.H * 0.9f));
    Stroke(p, f.at(0.3f, 0.05f), f.at(0.3f, 0.95f));
    Stroke(p, f.at(0.7f, 0.05f), f.at(0.7f, 0.95f));
    Polyline(p, {f.at(9.0f / 40.0f, 0.05f), f.at(0.2f, 0.0f), f.at(0.2f, 1.0f), f.at(9.0f / 40.0f, 0.95f)}, false);
    Polyline(p, {f.at(31.0f / 40.0f, 0.05f), f.at(0.8f, 0.0f), f.at(0.8f, 1.0f), f.at(31.0f / 40.0f, 0.95f)}, false);
    // Each pair gives a band's two ends. The lines at 0.45 and 0.55, closed by CloseFigure, make
    // four thin bands in all.
    for (const auto& [a, e] : {std::pair{0.0f, 0.15f}, std::pair{0.3f, 17.0f / 40.0f}, std::pair{0.85f, 1.0f},
                               std::pair{23.0f / 40.0f, 0.7f}}) {
        Open(p);
        Line(p, f.at(a, 0.45f), f.at(e, 0.45f));
        Line(p, f.at(e, 0.55f), f.at(a, 0.55f));
        p.CloseFigure();
    }
}

void BentAdapter(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // pair draws a to b and d to e, and CloseFigure joins e back to a, so each call gives one
    // four-sided outline.
    auto pair = [&](QPointF a, QPointF b, QPointF d, QPointF e) {
        Open(p);
        Line(p, a, b);
        Line(p, d, e);
        p.CloseFigure();
    };
    pair(f.at(0.0f, 0.1f), f.at(0.1f, 0.1f), f.at(0.1f, 0.5f), f.at(0.0f, 0.5f));
    pair(f.at(0.1f, 0.05f), f.at(0.125f, 0.1f), f.at(0.125f, 0.5f), f.at(0.1f, 0.55f));
    pair(f.at(0.125f, 0.1f), f.at(0.2f, 0.1f), f.at(0.2f, 0.5f), f.at(0.125f, 0.5f));
    Open(p);
    // The two Beziers share one figure, so the second is linked to the first one's end.
    Bezier(p, f.at(0.2f, 0.1f), f.at(0.75f, 0.1f), f.at(0.9f, 0.1f), f.at(39.0f / 40.0f, 0.8f));
    Bezier(p, f.at(0.95f, 0.85f), f.at(0.7f, 0.3f), f.at(0.85f, 0.5f), f.at(0.2f, 0.5f));
    Open(p);
}

// The walls of a right-angle bend from x0 rightwards, 4 pixels apart.
void RightAngleWalls(PathBuilder& p, float x0, float t, float r, float b)
{
    // The outer wall runs at t + 3 and bends through a 10-pixel arc down to r - 10. The inner wall
    // runs at t + 7 and bends through an 8-pixel arc down to r - 14.
    Open(p);
    Line(p, x0, t + 3.0f, r - 20.0f, t + 3.0f);
    p.AddArc(QRectF(r - 20.0f, t + 3.0f, 10.0f, 10.0f), 270.0, 90.0);
    Line(p, r - 10.0f, t + 8.0f, r - 10.0f, b);
    Open(p);
    Line(p, x0, t + 7.0f, r - 22.0f, t + 7.0f);
    p.AddArc(QRectF(r - 22.0f, t + 7.0f, 8.0f, 8.0f), 270.0, 90.0);
    Line(p, r - 14.0f, t + 12.0f, r - 14.0f, b);
    // Joins the inner and outer walls at b, closing the bend's lower end.
    Line(p, r - 14.0f, b, r - 10.0f, b);
    Open(p);
}

void RightAngleTube(ChemicalBuild& c)
{
    FloatFrame f(c);
    // A 20 by 10 pixel block sits at the frame's corner, and the walls start at its right edge, so
    // the two meet.
    c.path.AddRectangle(QRectF(f.l, f.t, 20.0f, 10.0f));
    RightAngleWalls(c.path, f.l + 20.0f, f.t, f.r, f.b);
}

void InvertedUTube(ChemicalBuild& c)
{
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // The left leg mirrors RightAngleWalls with arcs starting at 180 degrees. It runs up from f.b
    // and across to 10 pixels short of mid. There a 20 by 10 block centred on mid joins it to a
    // right-angle bend over the right half.
    const float mid = f.l + f.W / 2.0f;
    Open(p);
    Line(p, f.l + 4.0f, f.b, f.l, f.b);
    Line(p, f.l, f.b, f.l, f.t + 8.0f);
    p.AddArc(QRectF(f.l, f.t + 3.0f, 10.0f, 10.0f), 180.0, 90.0);
    Line(p, f.l + 5.0f, f.t + 3.0f, mid - 10.0f, f.t + 3.0f);
    Open(p);
    Line(p, f.l + 4.0f, f.b, f.l + 4.0f, f.t + 11.0f);
    p.AddArc(QRectF(f.l + 4.0f, f.t + 7.0f, 8.0f, 8.0f), 180.0, 90.0);
    Line(p, f.l + 8.0f, f.t + 7.0f, mid - 10.0f, f.t + 7.0f);
    Open(p);
    p.AddRectangle(QRectF(mid - 10.0f, f.t, 20.0f, 10.0f));
    RightAngleWalls(p, mid + 10.0f, f.t, f.r, f.b);
}

void StraightTube(ChemicalBuild& c)
{
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // A 20-pixel-wide block 0.4 of the height tall comes first. A closed tube then runs from its
    // right edge to f.r, half as tall (0.4 to 0.6) and centred on the same line.
    p.AddRectangle(QRectF(f.l, f.y(0.3f), 20.0f, f.H * 0.4f));
    Polyline(p, {QPointF(f.l + 20.0f, f.y(0.4f)), QPointF(f.r, f.y(0.4f)), QPointF(f.r, f.y(0.6f)),
                 QPointF(f.l + 20.0f, f.y(0.6f))}, true);
}

void CandleFlame(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    Open(p);
    // Three loops each leave (0.5, 1.0) and return to it, reaching up to 0.85, 0.6 and 0.1. They
    // nest inside each other within one open figure.
    Bezier(p, f.at(0.5f, 1.0f), f.at(0.4f, 0.95f), f.at(0.4f, 0.88f), f.at(0.5f, 0.85f));
    Bezier(p, f.at(0.5f, 0.85f), f.at(0.6f, 0.88f), f.at(0.6f, 0.95f), f.at(0.5f, 1.0f));
    Bezier(p, f.at(0.5f, 1.0f), f.at(0.25f, 0.9f), f.at(0.25f, 0.75f), f.at(0.5f, 0.6f));
    Bezier(p, f.at(0.5f, 0.6f), f.at(0.75f, 0.75f), f.at(0.75f, 0.9f), f.at(0.5f, 1.0f));
    Bezier(p, f.at(0.5f, 1.0f), f.at(-0.15f, 0.95f), f.at(0.25f, 0.35f), f.at(0.5f, 0.1f));
    Bezier(p, f.at(0.5f, 0.1f), f.at(0.75f, 0.35f), f.at(1.15f, 0.95f), f.at(0.5f, 1.0f));
    Open(p);
}

void StreakFan(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // Twelve separate straight strokes, with no figure closed.
    Stroke(p, f.at(0.0f, 0.0f), f.at(0.4f, 1.0f));
    Stroke(p, f.at(0.6f, 1.0f), f.at(1.0f, 0.0f));
    Stroke(p, f.at(0.5f, 0.0f), f.at(0.5f, 0.95f));
    Stroke(p, f.at(0.45f, 0.9f), f.at(0.3f, 0.55f));
    Stroke(p, f.at(0.3f, 0.45f), f.at(0.15f, 0.05f));
    Stroke(p, f.at(0.4f, 0.5f), f.at(0.3f, 0.05f));
    Stroke(p, f.at(21.0f / 40.0f, 39.0f / 40.0f), f.at(0.7f, 0.5f));
    Stroke(p, f.at(21.0f / 40.0f, 0.7f), f.at(23.0f / 40.0f, 0.45f));
    Stroke(p, f.at(23.0f / 40.0f, 0.3f), f.at(0.625f, 0.0f));
    Stroke(p, f.aw(0.65f, 0.5f), f.at(29.0f / 40.0f, 0.15f));
    Stroke(p, f.at(0.75f, 0.2f), f.at(33.0f / 40.0f, 0.0f));
    Stroke(p, f.at(0.85f, 0.2f), f.at(0.9f, 3.0f / 40.0f));
}

void RingAndCoilBar(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // These repeat RingClamp's brackets, nested ellipses and six isolated arcs, scaled by u and v.
    // top and bottom sit 3.5 v in from t and b.
    const float u = f.W / 20.0f, v = f.H / 20.0f, l = f.l, t = f.t, r = f.r, b = f.b;
    const float top = t + 3.5f * v, bottom = b - 3.5f * v;
    Polyline(p, {QPointF(l + 2.5f * u, top), QPointF(l + u / 2.0f, top), QPointF(l + u / 2.0f, bottom),
                 QPointF(l + 2.5f * u, bottom)}, false);
    Polyline(p, {QPointF(l + 5.5f * u, top), QPointF(r + u / 2.0f, top), QPointF(r + u / 2.0f, bottom),
                 QPointF(l + 5.5f * u, bottom)}, false);
    p.AddEllipse(QRectF(l + 2.0f * u, t + 13.0f * v / 4.0f, 4.0f * u, 3.5f * v));
    p.AddEllipse(QRectF(l + 9.0f * u / 4.0f, t + 3.5f * v, 3.5f * u, 3.0f * v));
    Arc(p, l + 2.5f * u, t + 1.5f * v, 3.0f * u, 4.0f * v, 180.0, 90.0);
    Arc(p, l + 2.5f * u, t + 1.5f * v, 3.0f * u, 4.0f * v, 270.0, 90.0);
    Arc(p, l + 2.5f * u, t + 4.5f * v, 3.0f * u, 4.0f * v, 0.0, 90.0);
    Arc(p, l + 2.5f * u, t + 4.5f * v, 3.0f * u, 4.0f * v, 90.0, 90.0);
    Arc(p, l + 3.5f * u, t + v, u, v, 180.0, 180.0);
    Arc(p, l + 3.5f * u, b - 2.0f * v, u, v, 0.0, 180.0);
    // Bumps start one u in from r and step 10 pixels left while x stays right of the middle. With
    // l = 0 and r = 200, x runs from 190 to 110, which gives nine half-circle bumps. kMaxRepeats
    // caps the count.
    const float middle = (l + r) / 2.0f;
    int bumps = 0;
    for (float x = r - u; x > middle && bumps < kMaxRepeats; x -= 10.0f, ++bumps)
        Arc(p, x, top - 5.0f, 10.0f, 10.0f, 180.0, 180.0);
}

} // namespace

// Both remembered widths go back to the sentinel, so the next flame and generator builds each act
// as first builds and keep their height.
void ResetRememberedChemicalWidths()
{
    rememberedFlame.store(kUnset);
    rememberedGenerator.store(kUnset);
}

// Maps kind to a builder by offset: kind 16 is index 0 and kind 36 is index 20, the last of 21
// entries. Kind 21 lands on LayeredFlame and kind 26 on GasGenerator. Any other kind returns false
// without touching c. Otherwise the builder changes c in place and true is returned.
bool BuildLabware(int kind, ChemicalBuild& c)
{
    using Builder = void (*)(ChemicalBuild&);
    static constexpr Builder builders[] = {DeflagratingSpoon, Spatula, IronStand, RingClamp, TwinLoopBox, LayeredFlame,
                                           EvaporatingDish, Crucible, Burette, BeadValveJet, GasGenerator, Drop,
                                           VeinedBlock, StopperedTube, BentAdapter, RightAngleTube, InvertedUTube,
                                           StraightTube, CandleFlame, StreakFan, RingAndCoilBar};
    const int index = kind - 16;
    if (index < 0 || index >= int(std::size(builders)))
        return false;
    builders[index](c);
    return true;
}
