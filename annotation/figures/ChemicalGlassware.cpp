// Kinds 0 to 15: the glassware vessels, the condenser and the glass rod. Kinds 0 to 6
// compute in integers, the others in single precision.
#include "ChemicalPathParts.h"

#include <algorithm>

namespace chem {

// Joins consecutive points with lines in a new figure. With close the last point is joined back to
// the first; otherwise a new figure is started so that whatever is added next is not joined to
// this one. A single point adds no line. prev points into the initializer list, which lives for
// the whole call.
void Polyline(PathBuilder& p, std::initializer_list<QPointF> points, bool close)
{
    p.StartFigure();
    const QPointF* prev = nullptr;
    for (const QPointF& pt : points) {
        if (prev)
            p.AddLine(*prev, pt);
        prev = &pt;
    }
    if (close)
        p.CloseFigure();
    else
        p.StartFigure();
}

void NotLowerThanWide(ChemicalBuild& c)
{
    const float l = float(c.l), t = float(c.t), r = float(c.r), b = float(c.b);
    // Raises the height to at least the width, compared in float and truncated back: l 0, r 100, t
    // 0, b 60 gives b 100; a frame already taller is left as it is.
    if (b - t < r - l)
        c.b = int(t + (r - l));
}

} // namespace chem

namespace {

using namespace chem;

void Beaker(ChemicalBuild& c)
{
    c.PlaceAnchor();
    PathBuilder& p = c.path;
    // P is a tenth of the width by integer division: width 200 gives P 20, and a width under 10
    // gives P 0, so every offset vanishes and the outline falls onto the frame's edges.
    const int l = c.l, t = c.t, r = c.r, b = c.b, P = (r - l) / 10;
    // The outline starts at the top-left corner, slants in to the left wall, goes down and round
    // the bottom corners, up the right wall, out to the spout tip at (r, t + P/2) and back along
    // the rim.
    p.StartFigure();
    Line(p, l, t, l + P, t + P);
    Line(p, l + P, t + P, l + P, b - P);
    Bezier(p, QPointF(l + P, b - P), QPointF(l + P, b - P / 2), QPointF(l + P + P / 2, b), QPointF(l + 2 * P, b));
    Line(p, l + 2 * P, b, r - 2 * P, b);
    Bezier(p, QPointF(r - 2 * P, b), QPointF(r - 2 * P + P / 2, b), QPointF(r - P, b - P / 2), QPointF(r - P, b - P));
    Line(p, r - P, b - P, r - P, t + P);
    Line(p, r - P, t + P, r, t + P / 2);
    Line(p, r, t + P / 2, r - P, t);
    Line(p, r - P, t, l, t);
    p.CloseFigure();
    // The lines after the closed outline are highlights inside it, all placed by multiples of P.
    Stroke(p, l + 3 * P, b - P / 2, r - 3 * P, b - P / 2);
    Stroke(p, l + 3 * P / 2, t + P, l + 3 * P / 2, b - P);
    Stroke(p, l + 2 * P, t + 2 * P, l + 2 * P, (t + b) / 2);
    Stroke(p, r - 3 * P / 2, t + P, r - 3 * P / 2, b - P);
    Stroke(p, l + 2 * P, t + P / 2, r - 2 * P, t + P / 2);
}

void ConicalFlask(ChemicalBuild& c)
{
    c.PlaceAnchor();
    PathBuilder& p = c.path;
    const int l = c.l, t = c.t, r = c.r, b = c.b, W = r - l;
    // k rounds the base corners and h insets the inner lines; the neck is 50 pixels long whatever
    // the size. W 300 gives k 20, h 10, a neck from t + 20 to t + 70 with walls at l + 120 and l +
    // 180, and a lip from l + 100 to l + 200.
    const int k = W / 15, h = W / 30, neckTop = t + k, neckEnd = t + k + 50;
    const int nl = l + (2 * W) / 5, nr = l + (3 * W) / 5;
    p.StartFigure();
    Line(p, l + W / 3, t, nl, neckTop);
    Line(p, nl, neckTop, nl, neckEnd);
    Line(p, nl, neckEnd, l, b - k);
    Bezier(p, QPointF(l, b - k), QPointF(l, b - k / 2), QPointF(l + k / 2, b), QPointF(l + k, b));
    Line(p, l + k, b, r - k, b);
    Bezier(p, QPointF(r - k, b), QPointF(r - k / 2, b), QPointF(r, b - k / 2), QPointF(r, b - k));
    Line(p, r, b - k, nr, neckEnd);
    Line(p, nr, neckEnd, nr, neckTop);
    Line(p, nr, neckTop, l + (2 * W) / 3, t);
    p.CloseFigure();
    Stroke(p, l + (13 * W) / 30, neckTop, l + (13 * W) / 30, neckEnd);
    Stroke(p, l + (17 * W) / 30, neckTop, l + (17 * W) / 30, neckEnd);
    Stroke(p, l + (13 * W) / 30, neckEnd, l + h, b - k);
    Stroke(p, l + (17 * W) / 30, neckEnd, r - h, b - k);
    Stroke(p, l + k, b - h, l + (14 * W) / 15, b - h);
    Stroke(p, l + (7 * W) / 15, t + h, l + (8 * W) / 15, t + h);
}

void FlatBottomFlask(ChemicalBuild& c)
{
    int W = c.r - c.l;
    // The frame is first made tall enough for the bulb, three quarters of the width plus two
    // twentieths: W 200 needs 150 + 20 = 170, so a frame 120 high gets b = t + 170. This comes
    // before PlaceAnchor, and W is taken again from the frame afterwards.
    if (c.b - c.t < (3 * W) / 4 + 2 * (W / 20))
        c.b = c.t + (3 * W) / 4 + 2 * (W / 20);
    c.PlaceAnchor();
    PathBuilder& p = c.path;
    const int l = c.l, t = c.t, r = c.r, b = c.b;
    W = r - l;
    const int lipL = l + (7 * W) / 20, lipR = l + (13 * W) / 20, nl = l + (2 * W) / 5, nr = l + (3 * W) / 5;
    // neckEnd and shoulder are measured up from the bottom while the lip stays at t, so any extra
    // height lengthens the neck: with W 200 the neck ends 150 above b and the shoulder starts 140
    // above it.
    const int neckEnd = b - (3 * W) / 4, shoulder = b - (7 * W) / 10;
    p.StartFigure();
    Line(p, lipL, t, nl, t + W / 20);
    Line(p, nl, t + W / 20, nl, neckEnd);
    Bezier(p, QPointF(nl, neckEnd), QPointF(nl, neckEnd + W / 40), QPointF(lipL, shoulder - W / 40), QPointF(lipL, shoulder));
    Bezier(p, QPointF(lipL, shoulder), QPointF(l, b - (13 * W) / 20), QPointF(l, b - W / 20), QPointF(lipL, b));
    Line(p, lipL, b, lipR, b);
    Bezier(p, QPointF(lipR, b), QPointF(r, b - W / 20), QPointF(r, b - (13 * W) / 20), QPointF(lipR, shoulder));
    Bezier(p, QPointF(lipR, shoulder), QPointF(lipR, shoulder - W / 40), QPointF(nr, neckEnd + W / 40), QPointF(nr, neckEnd));
    Line(p, nr, neckEnd, nr, t + W / 20);
    Line(p, nr, t + W / 20, lipR, t);
    p.CloseFigure();
    Stroke(p, nl, b - W / 20, nr, b - W / 20);
    Stroke(p, l + (17 * W) / 40, t + W / 10, l + (17 * W) / 40, neckEnd);
    Stroke(p, l + (9 * W) / 20, t + W / 40, l + (11 * W) / 20, t + W / 40);
}

void Funnel(ChemicalBuild& c)
{
    // The minimum height is the cone (3W/4) plus two tenths of the width: W 140 gives 105 + 28 =
    // 133. The same values are taken again as a and m from the frame after PlaceAnchor.
    const int W0 = c.r - c.l, a0 = W0 / 10, m0 = (3 * W0) / 4;
    if (c.b - c.t < m0 + 2 * a0)
        c.b = c.t + m0 + 2 * a0;
    c.PlaceAnchor();
    PathBuilder& p = c.path;
    const int l = c.l, t = c.t, r = c.r, b = c.b, W = r - l;
    // s is a seventh of the width and the stem runs from g = l + 3s to g + s: W 140 gives l + 60
    // to l + 80; a width that is not a multiple of 7 puts it slightly left of centre (W 100: l +
    // 42 to l + 56, centre l + 50).
    const int a = W / 10, m = (3 * W) / 4, s = W / 7, g = l + 3 * s;
    p.StartFigure();
    Line(p, l, t, g, t + m);
    Line(p, g, t + m, g, b);
    // The stem's tip is cut at a slant: its left side reaches b, its right side stops a higher.
    Line(p, g, b, g + s, b - a);
    Line(p, g + s, b - a, g + s, t + m);
    Line(p, g + s, t + m, r, t);
    Line(p, r, t, l, t);
    p.CloseFigure();
    Stroke(p, l + 2 * a, t + W / 20, (l + r) / 2, t + W / 20);
    Stroke(p, g + W / 20, t + m + a, g + W / 20, b - a);
}

void SpiritLamp(ChemicalBuild& c)
{
    // The width is forced to five quarters of the height (H 80 gives r = l + 100), and the level's
    // x is centred on that new width.
    c.r = c.l + (5 * (c.b - c.t)) / 4;
    c.level.x = (c.l + c.r) / 2;
    c.PlaceAnchor();
    PathBuilder& p = c.path;
    const int l = c.l, t = c.t, r = c.r, b = c.b, W = r - l, H = b - t;
    // With W 100 and H 80: shoulders at l + 33 and r - 33 on y = t + 26, the neck 6 narrower on
    // each side at y = t + 5, and the body's bottom 5 above b, where the foot begins.
    const int sl = l + W / 3, sr = r - W / 3, sy = t + H / 3, nl = sl + W / 15, nr = sr - W / 15, ny = t + H / 15;
    const int bottom = b - W / 20, cx = (l + r) / 2;
    p.StartFigure();
    Line(p, nl, ny, sl, sy);
    Bezier(p, QPointF(sl, sy), QPointF(l, sy + H / 15), QPointF(l, sy + (2 * H) / 15), QPointF(l + W / 4, bottom));
    Line(p, l + W / 4, bottom, r - W / 4, bottom);
    Bezier(p, QPointF(r - W / 4, bottom), QPointF(r, sy + (2 * H) / 15), QPointF(r, sy + H / 15), QPointF(sr, sy));
    Line(p, sr, sy, nr, ny);
    p.CloseFigure();
    // Cap over the neck.
    p.StartFigure();
    // The cap reaches 2 pixels beyond each side of the neck.
    Bezier(p, QPointF(nl - 2, ny), QPointF(nl, t), QPointF(nr, t), QPointF(nr + 2, ny));
    p.CloseFigure();
    Stroke(p, sl, sy, sr, sy);
    // Foot with rounded ends.
    p.StartFigure();
    Line(p, l + W / 4 - W / 20, bottom, r - W / 4 + W / 20, bottom);
    Bezier(p, QPointF(r - W / 4 + W / 20, bottom), QPointF(r - W / 4 + W / 20, b), QPointF(r - W / 4 + W / 40, b),
           QPointF(r - W / 4, b));
    Line(p, r - W / 4, b, l + W / 4, b);
    Bezier(p, QPointF(l + W / 4, b), QPointF(l + W / 4 - W / 40, b), QPointF(l + W / 4 - W / 20, b),
           QPointF(l + W / 4 - W / 20, bottom));
    p.CloseFigure();
    // Wick holder and the wick tube below it.
    const int hy = ny + H / 6;
    Polyline(p, {QPointF(cx - W / 20, ny), QPointF(cx + W / 20, ny), QPointF(cx + W / 30, hy), QPointF(cx - W / 30, hy)}, true);
    p.StartFigure();
    // The wick is an open curve ending 3 pixels above the body's bottom.
    Bezier(p, QPointF(cx, hy), QPointF(cx - W / 15, (hy + bottom) / 2), QPointF(cx + W / 15, (hy + bottom) / 2),
           QPointF(cx, bottom - 3));
    // The new figure keeps the open wick from being joined to anything added later.
    p.StartFigure();
}

void GraduatedCylinder(ChemicalBuild& c)
{
    const int W0 = c.r - c.l;
    // The level's x is midway between the tube's left wall at l + W/10 and r.
    c.level.x = (c.l + W0 / 10 + c.r) / 2;
    c.PlaceAnchor();
    PathBuilder& p = c.path;
    const int l = c.l, t = c.t, r = c.r, b = c.b, a = (r - l) / 10;
    p.StartFigure();
    Line(p, l, t, l + a, t + a);
    Line(p, l + a, t + a, l + a, b - a);
    Line(p, l + a, b - a, r, b - a);
    Line(p, r, b - a, r, t);
    p.CloseFigure();
    const int x0 = l + a + 2;
    // Three passes from the bottom up: every 5 pixels a mark 5 long, every 25 pixels one 10 long,
    // every 50 pixels one 15 long, so a longer mark lands on the shorter ones at the same height.
    for (const auto& [step, len] : {std::pair{5, 5}, std::pair{25, 10}, std::pair{50, 15}}) {
        // Marks are 5 pixels apart; a page never holds more than this many.
        int marks = 0;
        // Marks stop before t + a, so a frame no higher than 2a gets none.
        for (int y = b - a; y > t + a && marks < 4000; y -= step, ++marks)
            Stroke(p, x0, y, x0 + len, y);
    }
    p.StartFigure();
    // The foot is a closed figure under the tube that bulges a/2 beyond the wall at l + a and
    // beyond r.
    Bezier(p, QPointF(l + a, b - a), QPointF(l + a / 2, b - a), QPointF(l + a / 2, b), QPointF(l + a, b));
    Line(p, l + a, b, r, b);
    Bezier(p, QPointF(r, b), QPointF(r + a / 2, b), QPointF(r + a / 2, b - a), QPointF(r, b - a));
    p.CloseFigure();
}

void TestTube(ChemicalBuild& c)
{
    const int W0 = c.r - c.l;
    c.level.x = (c.l + W0 / 10 + c.r) / 2;
    c.PlaceAnchor();
    PathBuilder& p = c.path;
    const int l = c.l, t = c.t, r = c.r, b = c.b, H = b - t, a = (r - l) / 10;
    p.StartFigure();
    Line(p, l, t, l + a, t + a);
    Line(p, l + a, t + a, l + a, b - 3 * a);
    // Both control points sit on b, so the round bottom only gets to within 3a/4 of b: halfway
    // along, y = (b - 3a)/4 + 3b/4 = b - 3a/4.
    Bezier(p, QPointF(l + a, b - 3 * a), QPointF(l + a, b), QPointF(r - a, b), QPointF(r - a, b - 3 * a));
    Line(p, r - a, b - 3 * a, r - a, t + a);
    Line(p, r - a, t + a, r, t);
    p.CloseFigure();
    Stroke(p, l + 3 * a, t + a / 2, r - 3 * a, t + a / 2);
    // The highlight runs down the right wall and stops H/5 above the bottom.
    Stroke(p, r - (5 * a) / 4, t + 2 * a, r - (5 * a) / 4, b - H / 5);
}

void ThistleFunnel(ChemicalBuild& c)
{
    // The height is raised before the anchor is placed and the float frame is taken, the same
    // order every builder below that calls NotLowerThanWide keeps.
    NotLowerThanWide(c);
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    p.StartFigure();
    Line(p, f.at(0.45f, 1.0f), f.aw(0.45f, 0.9f));
    Bezier(p, f.aw(0.45f, 0.9f), QPointF(f.l, f.yw(0.9f)), QPointF(f.l, f.yw(0.4f)), f.aw(0.25f, 0.3f));
    Line(p, f.aw(0.25f, 0.3f), f.aw(0.25f, 7.0f / 30.0f));
    Line(p, f.aw(0.25f, 7.0f / 30.0f), f.aw(0.75f, 7.0f / 30.0f));
    Line(p, f.aw(0.75f, 7.0f / 30.0f), f.aw(0.75f, 0.3f));
    Bezier(p, f.aw(0.75f, 0.3f), QPointF(f.r, f.yw(0.4f)), QPointF(f.r, f.yw(0.9f)), f.aw(0.55f, 0.9f));
    // The stem stops 10 pixels above the frame's bottom whatever the size.
    Line(p, f.aw(0.55f, 0.9f), QPointF(f.x(0.55f), f.b - 10.0f));
    p.CloseFigure();
    // The same open curve is added twice, each time between StartFigure calls, so it is joined
    // neither to the outline nor to what follows.
    for (int twice = 0; twice < 2; ++twice) {
        p.StartFigure();
        Bezier(p, f.aw(0.62f, 0.45f), f.aw(0.75f, 0.5f), f.aw(0.78f, 0.65f), f.aw(0.7f, 0.78f));
        p.StartFigure();
    }
}

void DistillationFlask(ChemicalBuild& c)
{
    NotLowerThanWide(c);
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // The bulb takes the lowest W/2 of the frame, so extra height goes into the neck. The side arm
    // leaves x(0.55) at arm and reaches 40 pixels to the right whatever the width, dropping W/40
    // and W/20 thick: W 200 gives 5 and 10.
    const float neck = f.b - f.W / 2.0f, lip = f.y(1.0f / 20.0f), arm = f.y(0.2f);
    p.StartFigure();
    Line(p, QPointF(f.x(0.45f), neck), QPointF(f.x(0.45f), lip + 10.0f));
    Line(p, QPointF(f.x(0.45f), lip + 10.0f), QPointF(f.x(0.4f), lip));
    Line(p, QPointF(f.x(0.4f), lip), QPointF(f.x(0.6f), lip));
    Line(p, QPointF(f.x(0.6f), lip), QPointF(f.x(0.55f), lip + 10.0f));
    Line(p, QPointF(f.x(0.55f), lip + 10.0f), QPointF(f.x(0.55f), arm));
    Line(p, QPointF(f.x(0.55f), arm), QPointF(f.x(0.55f) + 40.0f, arm + f.W / 40.0f));
    Line(p, QPointF(f.x(0.55f) + 40.0f, arm + f.W / 40.0f), QPointF(f.x(0.55f) + 40.0f, arm + f.W / 40.0f + f.W / 20.0f));
    Line(p, QPointF(f.x(0.55f) + 40.0f, arm + f.W / 40.0f + f.W / 20.0f), QPointF(f.x(0.55f), arm + f.W / 20.0f));
    Line(p, QPointF(f.x(0.55f), arm + f.W / 20.0f), QPointF(f.x(0.55f), neck));
    // The bulb is two Beziers meeting at the bottom centre, from the right neck wall round to the
    // left one.
    Bezier(p, QPointF(f.x(0.55f), neck), QPointF(f.x(33.0f / 40.0f), f.b - 9.0f * f.W / 20.0f), QPointF(f.x(33.0f / 40.0f), f.b),
           QPointF(f.x(0.5f), f.b));
    Bezier(p, QPointF(f.x(0.5f), f.b), QPointF(f.x(7.0f / 40.0f), f.b), QPointF(f.x(7.0f / 40.0f), f.b - 9.0f * f.W / 20.0f),
           QPointF(f.x(0.45f), neck));
    p.CloseFigure();
    const float hy = f.b - f.W / 40.0f;
    for (int twice = 0; twice < 2; ++twice) {
        p.StartFigure();
        Bezier(p, QPointF(f.x(0.7f), f.b - f.W / 6.0f), QPointF(f.x(0.68f), hy), QPointF(f.x(0.6f), hy), QPointF(f.x(0.5f), hy));
        Bezier(p, QPointF(f.x(0.5f), hy), QPointF(f.x(0.4f), hy), QPointF(f.x(0.32f), hy), QPointF(f.x(0.3f), f.b - f.W / 6.0f));
        p.StartFigure();
    }
    // A highlight down the neck that stops W/20 above where the bulb starts, and a short line
    // across it 5 pixels below the lip.
    Stroke(p, QPointF(f.x(19.0f / 40.0f), lip + 10.0f), QPointF(f.x(19.0f / 40.0f), neck - f.W / 20.0f));
    Stroke(p, QPointF(f.x(19.0f / 40.0f), lip + 5.0f), QPointF(f.x(21.0f / 40.0f), lip + 5.0f));
}

void SeparatoryFunnel(ChemicalBuild& c)
{
    NotLowerThanWide(c);
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // Bulb and mouth.
    p.StartFigure();
    // The bulb runs from the neck's left wall at 19/40 up round to the mouth and back down to its
    // right wall at 21/40, the same two x fractions the neck's strokes use below.
    Bezier(p, f.aw(19.0f / 40.0f, 0.75f), f.aw(0.2f, 27.0f / 40.0f), f.aw(7.0f / 40.0f, 0.3f), f.aw(0.4f, 27.0f / 80.0f));
    Line(p, f.aw(0.4f, 27.0f / 80.0f), f.aw(0.4f, 21.0f / 80.0f));
    Line(p, f.aw(0.4f, 21.0f / 80.0f), f.aw(0.625f, 21.0f / 80.0f));
    Line(p, f.aw(0.625f, 21.0f / 80.0f), f.aw(0.6f, 27.0f / 80.0f));
    Bezier(p, f.aw(0.6f, 27.0f / 80.0f), f.aw(33.0f / 40.0f, 0.3f), f.aw(0.8f, 27.0f / 40.0f), f.aw(21.0f / 40.0f, 0.75f));
    p.CloseFigure();
    // Stopper: body, head and its loop.
    Polyline(p, {f.aw(17.0f / 40.0f, 21.0f / 80.0f), f.aw(17.0f / 40.0f, 3.0f / 16.0f), f.aw(23.0f / 40.0f, 3.0f / 16.0f),
                 f.aw(23.0f / 40.0f, 21.0f / 80.0f)}, true);
    p.StartFigure();
    Bezier(p, f.aw(17.0f / 40.0f, 3.0f / 16.0f), f.aw(17.0f / 40.0f, 3.0f / 80.0f), f.aw(23.0f / 40.0f, 3.0f / 80.0f),
           f.aw(23.0f / 40.0f, 3.0f / 16.0f));
    p.CloseFigure();
    // A loop W/20 wide and W/40 tall above the stopper's head.
    p.AddEllipse(QRectF(f.x(0.5f) - f.W / 40.0f, f.yw(3.0f / 80.0f) - f.W / 40.0f, f.W / 20.0f, f.W / 40.0f));
    // The neck down to the stopcock.
    Stroke(p, f.aw(19.0f / 40.0f, 0.75f), f.aw(19.0f / 40.0f, 63.0f / 80.0f));
    Stroke(p, f.aw(21.0f / 40.0f, 0.75f), f.aw(21.0f / 40.0f, 63.0f / 80.0f));
    // The stopcock's body, its two side pieces, the handle and its round end are all added twice.
    for (int twice = 0; twice < 2; ++twice) {
        p.AddRectangle(QRectF(f.aw(0.4f, 63.0f / 80.0f), f.aw(0.6f, 69.0f / 80.0f)));
        p.AddRectangle(QRectF(f.x(0.4f) - f.W / 20.0f, f.yw(65.0f / 80.0f), f.W / 20.0f, f.W / 40.0f));
        p.AddRectangle(QRectF(f.x(0.6f), f.yw(65.0f / 80.0f), f.W / 40.0f, f.W / 40.0f));
        p.AddRectangle(QRectF(f.x(0.6f) + f.W / 40.0f, f.yw(131.0f / 160.0f), f.W / 40.0f, f.W / 160.0f));
        p.StartFigure();
        p.AddArc(QRectF(f.x(0.625f) - f.W / 40.0f, f.yw(63.0f / 80.0f), f.W / 20.0f, f.W * 6.0f / 80.0f), 270.0, 180.0);
        p.CloseFigure();
    }
    // Stem, its tip cut at a slant.
    Polyline(p, {f.aw(19.0f / 40.0f, 69.0f / 80.0f), QPointF(f.x(19.0f / 40.0f), f.b),
                 QPointF(f.x(21.0f / 40.0f), f.b - f.H / 20.0f), f.aw(21.0f / 40.0f, 69.0f / 80.0f)}, true);
    // An open highlight curve on the bulb's left side, added twice.
    for (int twice = 0; twice < 2; ++twice) {
        p.StartFigure();
        Bezier(p, f.aw(0.32f, 0.4f), f.aw(0.27f, 0.47f), f.aw(0.28f, 0.56f), f.aw(0.34f, 0.62f));
        p.StartFigure();
    }
}

void VolumetricFlask(ChemicalBuild& c)
{
    NotLowerThanWide(c);
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    p.StartFigure();
    // The neck runs from 0.1 down to 0.5 of the frame and the round body bottoms out at 0.95; no
    // point here sits at a fixed pixel offset, so the flask stretches with the frame.
    Line(p, f.at(0.45f, 0.1f), f.at(0.45f, 0.5f));
    Bezier(p, f.at(0.45f, 0.5f), f.at(0.1f, 0.7f), f.at(0.0f, 0.95f), f.at(0.5f, 0.95f));
    Bezier(p, f.at(0.5f, 0.95f), f.at(1.0f, 0.95f), f.at(0.9f, 0.7f), f.at(0.55f, 0.5f));
    Line(p, f.at(0.55f, 0.5f), f.at(0.55f, 0.1f));
    p.CloseFigure();
    // Stopper and its knob.
    p.StartFigure();
    Bezier(p, f.at(0.43f, 0.1f), f.at(0.45f, 0.1f + 1.0f / 160.0f), f.at(0.55f, 0.1f + 1.0f / 160.0f), f.at(0.57f, 0.1f));
    Bezier(p, f.at(0.57f, 0.1f), f.at(0.55f, 7.0f / 80.0f), f.at(0.45f, 7.0f / 80.0f), f.at(0.43f, 0.1f));
    p.CloseFigure();
    // The knob's diameter is 6/80 of the height, centred on x(0.5).
    const float knob = f.H * 6.0f / 80.0f;
    p.AddEllipse(QRectF(f.x(0.5f) - knob / 2.0f, f.y(1.0f / 80.0f), knob, knob));
    Stroke(p, f.at(37.0f / 80.0f, 0.1f), f.at(19.0f / 40.0f, 0.15f));
    Stroke(p, f.at(43.0f / 80.0f, 0.1f), f.at(21.0f / 40.0f, 0.15f));
    Stroke(p, f.at(19.0f / 40.0f, 0.2f), f.at(19.0f / 40.0f, 0.4f));
    // Two open highlight curves, one on each side of the body, the pair added twice.
    for (int twice = 0; twice < 2; ++twice) {
        p.StartFigure();
        Bezier(p, f.at(0.3f, 0.68f), f.at(0.2f, 0.74f), f.at(0.18f, 0.84f), f.at(0.25f, 0.9f));
        p.StartFigure();
        Bezier(p, f.at(0.7f, 0.68f), f.at(0.8f, 0.74f), f.at(0.82f, 0.84f), f.at(0.75f, 0.9f));
        p.StartFigure();
    }
}

void CondenserShape(ChemicalBuild& c)
{
    // No liquid, and unlike the vessels above no PlaceAnchor: the frame is used as given.
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    Polyline(p, {f.at(0.3f, 0.4f), f.at(0.95f, 0.4f), f.at(1.0f, 0.6f), f.at(0.3f, 0.6f)}, true);
    Polyline(p, {f.at(0.3f, 0.4f), f.at(0.15f, 0.2f), f.at(0.15f, 0.8f), f.at(0.3f, 0.6f)}, true);
    Polyline(p, {f.at(0.15f, 0.15f), f.at(0.1f, 0.15f), f.at(0.1f, 0.85f), f.at(0.15f, 0.85f)}, true);
    Polyline(p, {f.at(0.1f, 0.1f), f.at(7.0f / 80.0f, 0.1f), f.at(7.0f / 80.0f, 0.9f), f.at(0.1f, 0.9f)}, true);
    p.AddRectangle(QRectF(f.l + f.W / 80.0f, f.y(0.15f), f.W * 3.0f / 40.0f, f.H * 0.7f));
    // The jacket, an upper and a lower half with rounded ends, built apart.
    PathBuilder jacket;
    const float jl = f.x(13.0f / 40.0f), jr = f.x(33.0f / 40.0f), e = f.W / 20.0f;
    // The upper half spans y(0.4) up to y(0.15) and the lower half y(0.6) down to y(0.85); each
    // closes along its inner line and rounds its two outer corners over e = W/20.
    for (const auto& [edge, inner] : {std::pair{f.y(0.15f), f.y(0.4f)}, std::pair{f.y(0.85f), f.y(0.6f)}}) {
        jacket.StartFigure();
        Line(jacket, QPointF(jl, inner), QPointF(jl, (edge + inner) / 2.0f));
        Bezier(jacket, QPointF(jl, (edge + inner) / 2.0f), QPointF(jl, edge), QPointF(jl, edge), QPointF(jl + e, edge));
        Line(jacket, QPointF(jl + e, edge), QPointF(jr - e, edge));
        Bezier(jacket, QPointF(jr - e, edge), QPointF(jr, edge), QPointF(jr, edge), QPointF(jr, (edge + inner) / 2.0f));
        Line(jacket, QPointF(jr, (edge + inner) / 2.0f), QPointF(jr, inner));
        jacket.CloseFigure();
    }
    p.AddPath(jacket, false);
    // Hose nozzles: one on top, one below.
    p.StartFigure();
    // The two hose nozzles are open curves; the final StartFigure keeps the lower one from being
    // joined to later additions.
    Bezier(p, f.at(0.38f, 0.15f), f.at(0.38f, 0.05f), f.at(0.4f, 0.0f), f.at(0.46f, 0.0f));
    Bezier(p, f.at(0.46f, 0.05f), f.at(0.43f, 0.05f), f.at(0.42f, 0.1f), f.at(0.42f, 0.15f));
    p.StartFigure();
    Bezier(p, f.at(0.73f, 0.85f), f.at(0.73f, 0.95f), f.at(0.75f, 1.0f), f.at(0.81f, 1.0f));
    Bezier(p, f.at(0.81f, 0.95f), f.at(0.78f, 0.95f), f.at(0.77f, 0.9f), f.at(0.77f, 0.85f));
    p.StartFigure();
}

void BulbDropper(ChemicalBuild& c)
{
    NotLowerThanWide(c);
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    p.StartFigure();
    Line(p, f.aw(17.0f / 40.0f, 29.0f / 40.0f), f.aw(17.0f / 40.0f, 23.0f / 40.0f));
    Bezier(p, f.aw(17.0f / 40.0f, 23.0f / 40.0f), f.aw(0.1f, 23.0f / 40.0f), f.aw(0.1f, 3.0f / 40.0f), f.aw(0.5f, 3.0f / 40.0f));
    Bezier(p, f.aw(0.5f, 3.0f / 40.0f), f.aw(0.9f, 3.0f / 40.0f), f.aw(0.9f, 23.0f / 40.0f), f.aw(23.0f / 40.0f, 23.0f / 40.0f));
    Line(p, f.aw(23.0f / 40.0f, 23.0f / 40.0f), f.aw(23.0f / 40.0f, 29.0f / 40.0f));
    p.CloseFigure();
    PathBuilder tube;
    // The tube narrows to a tip 10 pixels above the bottom, with bends at 40 and 25 pixels above
    // it whatever the height; it is built in its own PathBuilder and added after the bulb.
    Polyline(tube, {f.aw(17.0f / 40.0f, 29.0f / 40.0f), QPointF(f.x(17.0f / 40.0f), f.b - 40.0f),
                    QPointF(f.x(0.46f), f.b - 25.0f), QPointF(f.x(39.0f / 80.0f), f.b - 10.0f),
                    QPointF(f.x(41.0f / 80.0f), f.b - 10.0f), QPointF(f.x(0.54f), f.b - 25.0f),
                    QPointF(f.x(23.0f / 40.0f), f.b - 40.0f), f.aw(23.0f / 40.0f, 29.0f / 40.0f)}, true);
    p.AddPath(tube, false);
}

void GlassRod(ChemicalBuild& c)
{
    c.liquid = 0;
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // A rod from the top-left corner to the bottom-right: a sets its thickness and e where its
    // rounded ends start, each end a Bezier with both controls on the corner. W 80 gives a 6 and e
    // 10.
    const float a = f.W * 3.0f / 40.0f, e = f.W / 8.0f;
    p.StartFigure();
    Bezier(p, QPointF(f.l + a, f.t + e), QPointF(f.l, f.t), QPointF(f.l, f.t), QPointF(f.l + e, f.t + a));
    Line(p, QPointF(f.l + e, f.t + a), QPointF(f.r - a, f.b - e));
    Bezier(p, QPointF(f.r - a, f.b - e), QPointF(f.r, f.b), QPointF(f.r, f.b), QPointF(f.r - e, f.b - a));
    p.CloseFigure();
    // A highlight along the rod, W/10 in from each end in height.
    Stroke(p, QPointF(f.x(13.0f / 160.0f), f.t + f.W / 10.0f), QPointF(f.x(7.0f / 8.0f), f.b - f.W / 10.0f));
}

void CappedDropper(ChemicalBuild& c)
{
    NotLowerThanWide(c);
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // The cap, three Beziers closed into one figure, is added twice.
    for (int twice = 0; twice < 2; ++twice) {
        p.StartFigure();
        Bezier(p, f.at(0.4f, 0.25f), f.at(0.45f, 0.18f), f.at(0.45f, 0.1f), f.at(0.4f, 1.0f / 40.0f));
        Bezier(p, f.at(0.4f, 1.0f / 40.0f), f.at(0.4f, -1.0f / 40.0f), f.at(0.6f, -1.0f / 40.0f), f.at(0.6f, 1.0f / 40.0f));
        Bezier(p, f.at(0.6f, 1.0f / 40.0f), f.at(0.55f, 0.1f), f.at(0.55f, 0.18f), f.at(0.6f, 0.25f));
        p.CloseFigure();
    }
    p.StartFigure();
    Line(p, f.at(0.6f, 0.25f), f.at(0.4f, 0.25f));
    Line(p, f.at(0.4f, 0.25f), f.at(0.4f, 17.0f / 60.0f));
    Bezier(p, f.at(0.4f, 17.0f / 60.0f), f.at(0.45f, 0.3f), f.at(0.55f, 0.3f), f.at(0.6f, 17.0f / 60.0f));
    p.CloseFigure();
    p.StartFigure();
    // The body below the neck: straight sides from 0.35 to 0.5, then a taper to a tip 2/40 of the
    // width wide at 39/40.
    Bezier(p, f.at(0.42f, 0.29f), f.at(0.35f, 0.3f), f.at(13.0f / 40.0f, 0.32f), f.at(13.0f / 40.0f, 0.35f));
    Line(p, f.at(13.0f / 40.0f, 0.35f), f.at(13.0f / 40.0f, 0.5f));
    Line(p, f.at(13.0f / 40.0f, 0.5f), f.at(17.0f / 40.0f, 0.55f));
    Line(p, f.at(17.0f / 40.0f, 0.55f), f.at(19.0f / 40.0f, 39.0f / 40.0f));
    Line(p, f.at(19.0f / 40.0f, 39.0f / 40.0f), f.at(21.0f / 40.0f, 39.0f / 40.0f));
    Line(p, f.at(21.0f / 40.0f, 39.0f / 40.0f), f.at(23.0f / 40.0f, 0.55f));
    Line(p, f.at(23.0f / 40.0f, 0.55f), f.at(27.0f / 40.0f, 0.5f));
    Line(p, f.at(27.0f / 40.0f, 0.5f), f.at(27.0f / 40.0f, 0.35f));
    Bezier(p, f.at(27.0f / 40.0f, 0.35f), f.at(27.0f / 40.0f, 0.32f), f.at(0.65f, 0.3f), f.at(0.58f, 0.29f));
    p.CloseFigure();
    for (int twice = 0; twice < 2; ++twice) {
        p.StartFigure();
        Bezier(p, f.at(13.0f / 40.0f, 0.38f), f.at(0.45f, 0.4f), f.at(0.55f, 0.4f), f.at(27.0f / 40.0f, 0.38f));
        p.StartFigure();
    }
    // Two short highlight lines on the body's right side.
    Stroke(p, f.at(0.63f, 0.41f), f.at(0.63f, 0.47f));
    Stroke(p, f.at(0.66f, 0.42f), f.at(0.66f, 0.46f));
}

void ReagentBottle(ChemicalBuild& c)
{
    NotLowerThanWide(c);
    c.PlaceAnchor();
    FloatFrame f(c);
    PathBuilder& p = c.path;
    // The stopper is a rectangle 7/20 of the width from x(13/40), H/20 tall, on the frame's top.
    p.AddRectangle(QRectF(f.x(13.0f / 40.0f), f.t, f.W * 7.0f / 20.0f, f.H / 20.0f));
    const float rx = f.W / 10.0f, ry = f.H / 10.0f;
    p.StartFigure();
    Line(p, f.at(7.0f / 20.0f, 0.05f), f.at(7.0f / 20.0f, 0.25f));
    Bezier(p, f.at(7.0f / 20.0f, 0.25f), f.at(0.15f, 0.28f), f.at(0.15f, 0.32f), f.at(0.15f, 0.4f));
    Line(p, f.at(0.15f, 0.4f), QPointF(f.x(0.15f), f.b - ry / 2.0f));
    // The bottom corners are arcs in boxes W/10 wide and H/10 tall, with the flat bottom between
    // x(0.2) and x(0.8).
    p.AddArc(QRectF(f.x(0.15f), f.b - ry, rx, ry), 180.0, -90.0);
    Line(p, QPointF(f.x(0.2f), f.b), QPointF(f.x(0.8f), f.b));
    p.AddArc(QRectF(f.x(0.75f), f.b - ry, rx, ry), 90.0, -90.0);
    Line(p, QPointF(f.x(0.85f), f.b - ry / 2.0f), f.at(0.85f, 0.4f));
    Bezier(p, f.at(0.85f, 0.4f), f.at(0.85f, 0.32f), f.at(0.85f, 0.28f), f.at(13.0f / 20.0f, 0.25f));
    Line(p, f.at(13.0f / 20.0f, 0.25f), f.at(13.0f / 20.0f, 0.05f));
    p.CloseFigure();
    Stroke(p, f.at(0.375f, 0.07f), f.at(0.375f, 0.24f));
    for (int twice = 0; twice < 2; ++twice) {
        p.StartFigure();
        Bezier(p, f.at(0.36f, 0.28f), f.at(0.22f, 0.3f), f.at(7.0f / 40.0f, 0.33f), f.at(7.0f / 40.0f, 0.4f));
        p.StartFigure();
    }
    // Highlights down the left wall, along the bottom and down the right wall.
    Stroke(p, f.at(7.0f / 40.0f, 0.45f), f.at(7.0f / 40.0f, 0.93f));
    Stroke(p, f.at(9.0f / 40.0f, 39.0f / 40.0f), f.at(0.75f, 39.0f / 40.0f));
    Stroke(p, f.at(33.0f / 40.0f, 0.45f), f.at(33.0f / 40.0f, 0.93f));
    Stroke(p, f.at(0.8f, 0.5f), f.at(0.8f, 0.75f));
}

} // namespace

bool BuildGlassware(int kind, ChemicalBuild& c)
{
    using Builder = void (*)(ChemicalBuild&);
    // The position in this table is the kind number, 0 to 15; reordering it changes which shape
    // each stored kind builds.
    static constexpr Builder builders[] = {Beaker, ConicalFlask, FlatBottomFlask, Funnel, SpiritLamp,
                                           GraduatedCylinder, TestTube, ThistleFunnel, DistillationFlask,
                                           SeparatoryFunnel, VolumetricFlask, CondenserShape, BulbDropper, GlassRod,
                                           CappedDropper, ReagentBottle};
    // Any kind outside the table returns false without touching c.
    if (kind < 0 || kind >= int(std::size(builders)))
        return false;
    builders[kind](c);
    return true;
}
