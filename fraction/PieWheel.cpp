/*
 * Generates and draws the colour wheel, its plate and hub, and the panel that shows the wheel's
 * fraction. Generate fills the sectors. DrawPlate records the pointer point, and each CPie::Draw
 * refreshes that sector's wedge. DrawPanel then tests the point against those wedges, stores the
 * picked colour and the fraction of sectors in it, and shows that fraction or a '?' depending on
 * the revealed flag. DrawSpinStep redraws the wheel with every sector advanced, so a pick made
 * after it follows the new angles. All geometry is scaled from the box width through the local Box
 * helper.
 */
#include "PieWheel.h"

#include "Clock.h"
#include "PartiloPaint.h"

#include <QLinearGradient>
#include <QPen>


using namespace partilo;

const Color kSectorColours[7] = {
    Color(0xFF800080u),   // purple
    Color(0xFFFF0000u),   // red
    Color(0xFF008000u),   // green
    Color(0xFF0000FFu),   // blue
    Color(0xFFFFA500u),   // orange
    Color(0xFFFFFF00u),   // yellow
    Color(0xFFFFC0CBu),   // pink
};

namespace {

const Color kInk(0xFF141414u);
const Color kWhite(0xFFFFFFFFu);

// Flat caps and miter joins keep strokes exactly at path ends and sharp at corners.
QPen Pen(Color c, double width)
{
    QPen pen(c.toQColor(), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void HighQuality(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

// The geometry unit f is one twentieth of the box width. For a 300-wide box f is 15, so inset(1)
// is a 270 square 15 in, and inset(7.5) is a 75 square.
struct Box {
    float L, T, R, B, W, H, f;
    explicit Box(const RectLTRB& r)
        : L(float(r.left)), T(float(r.top)), R(float(r.right)), B(float(r.bottom)), W(float(r.Width())),
          H(float(r.Height())), f(float(r.Width()) / 20.0f)
    {
    }
    // A rectangle inset by k units of f on every side.
    QRectF inset(float k) const { return QRectF(L + k * f, T + k * f, W - 2 * k * f, H - 2 * k * f); }
};

} // namespace

// ---- sectors ----

void CPie::UpdateWedge(const RectLTRB& box)
{
    // The wedge is a full pie out to the ring's outer edge, so any point from the centre to that
    // edge within the sector's angles counts as on it.
    const Box b(box);
    wedge.Reset();
    wedge.AddPie(b.inset(1), startAngle, sweepAngle);
}

void CPie::Draw(QPainter& p, const RectLTRB& box)
{
    const Box b(box);
    UpdateWedge(box);
    const QRectF outer = b.inset(1);
    // The outer arc, then the inner arc reversed and joined on, closed into the ring segment
    // between inset 1 and inset 7.5.
    PathBuilder ring;
    ring.AddArc(outer, startAngle, sweepAngle);
    PathBuilder inner;
    inner.AddArc(b.inset(7.5f), startAngle, sweepAngle);
    inner.Reverse();
    ring.AddPath(inner, true);
    ring.CloseFigure();
    const QPainterPath path = ring.path();

    p.save();
    HighQuality(p);
    p.strokePath(path, Pen(kInk, 1.5));
    const QPointF centre(box.left + box.Width() / 2, box.top + box.Width() / 2);
    FillPathGradientCircle(p, path, PathGradient{centre, Color(0x32FFFFFFu), 0.3, 0.3, colour}, outer.center(),
                           outer.width() / 2);
    p.restore();
}

// ---- the wheel ----

CPieWheel::CPieWheel() = default;

void CPieWheel::Generate()
{
    // A set tick source takes precedence over the program tick, so a fixed tick gives the same
    // wheel every time.
    random_.Seed(tick_ ? tick_() : Tick());
    // The sector count is 2 to 16: a draw of 20 gives 20 % 15 + 2 = 7 sectors of about 51.4
    // degrees each.
    const int n = random_.NextRandom() % 15 + 2;
    sectors_.clear();
    sectorCount_ = n;
    for (int i = 0; i < n; ++i) {
        auto pie = std::make_unique<CPie>();
        // Colours may repeat across sectors; a draw of 9 gives index 2.
        pie->colour = kSectorColours[random_.NextRandom() % 7];
        // Sectors start 15 degrees on and follow one another with no gap; with 4 sectors the
        // starts are 15, 105, 195 and 285.
        pie->startAngle = float(double(i) * 360.0 / n + 15.0);
        pie->sweepAngle = float(360.0 / n);
        sectors_.push_back(std::move(pie));
    }
}

void CPieWheel::DrawPlate(QPainter& p, const RectLTRB& box, float pointerX, float pointerY)
{
    const Box b(box);
    // Stores the point that PickColour tests against the wedges.
    pointer_ = QPointF(pointerX, pointerY);
    p.save();
    HighQuality(p);
    FillRect(p, QRectF(b.L - 1, b.T - 1, b.W + 1, b.H + 1), kWhite);

    PathBuilder rim;
    // Two ellipses, the box and inset 1, give the thin outer rim ring.
    rim.AddEllipse(QRectF(b.L, b.T, b.W, b.H));
    rim.AddEllipse(b.inset(1));
    const QPainterPath rimPath = rim.path();
    p.strokePath(rimPath, Pen(kInk, 1.0));
    FillPathGradientCircle(p, rimPath,
                           PathGradient{QPointF(b.L + b.W / 2, b.T + b.W / 2), Color(0xFF005050u), 0.9, 0.9,
                                        Color(0x64FFFFFFu)},
                           QRectF(b.L, b.T, b.W, b.H).center(), b.W / 2);

    // The SET button in the bottom-right corner.
    const float s = b.f * 10.0f / 3.0f;
    // A square of side f times 10/3 (50 for f of 15), flush with the box's bottom-right corner.
    const QRectF set(b.R - s, b.B - s, s, s);
    PathBuilder button;
    button.AddEllipse(set);
    FillPathGradientCircle(p, button.path(),
                           PathGradient{QPointF(b.R - 2 * b.f, b.B - 7 * b.f / 3), kWhite, 0.2, 0.1,
                                        Color(0xFF005050u)},
                           set.center(), s / 2);
    DrawString(p, QStringLiteral("SET"), Font(kTimes, 15, true), set, Qt::AlignHCenter | Qt::AlignVCenter,
               Color(0xC8141414u));
    p.restore();
}

void CPieWheel::DrawShine(QPainter& p, const RectLTRB& box)
{
    const Box b(box);
    const float L = b.L, T = b.T, f = b.f;
    PathBuilder shine;
    // Two curves meeting at (L+2f, T+9f) and (L+9f, T+2f) make a crescent of gloss in the upper
    // left.
    shine.AddBezier(QPointF(L + 2 * f, T + 9 * f), QPointF(L + f, T + 5.5f * f), QPointF(L + 5.5f * f, T + f),
                    QPointF(L + 9 * f, T + 2 * f));
    shine.AddBezier(QPointF(L + 9 * f, T + 2 * f), QPointF(L + 13 * f, T + 3 * f), QPointF(L + 3 * f, T + 13 * f),
                    QPointF(L + 2 * f, T + 9 * f));
    p.fillPath(shine.path(), Color(0x64FFFFFFu).toQColor());
}

void CPieWheel::DrawHubRim(QPainter& p, const RectLTRB& box)
{
    const Box b(box);
    PathBuilder rim;
    // The band between inset 8 and inset 7.5 makes the dark ring round the hub; for width 300 it
    // spans radius 30 to 37.5.
    rim.AddEllipse(b.inset(8));
    rim.AddEllipse(b.inset(7.5f));
    p.fillPath(rim.path(), kInk.toQColor());
}

void CPieWheel::DrawNeedle(QPainter& p, const RectLTRB& box, float pointerX, float pointerY)
{
    const Box b(box);
    PathBuilder needle;
    const QPointF tip(pointerX, pointerY);
    // The base points sit at x = R − 8f, which for a square box is the hub's right edge, half a
    // unit above and below the middle; the needle narrows from there to the pointer.
    needle.AddLine(QPointF(b.R - 8 * b.f, b.T + 9.5f * b.f), tip);
    needle.AddLine(tip, QPointF(b.R - 8 * b.f, b.T + 10.5f * b.f));
    needle.CloseFigure();
    p.fillPath(needle.path(), kInk.toQColor());
}

void CPieWheel::DrawHubDisc(QPainter& p, const RectLTRB& box)
{
    const Box b(box);
    // Drawn after the needle so the hub covers the needle's base.
    const QRectF hub = b.inset(8);
    PathBuilder disc;
    disc.AddEllipse(hub);
    FillPathGradientCircle(p, disc.path(),
                           PathGradient{QPointF(b.L + b.W / 2, b.T + 8.5f * b.f), kWhite, 0.2, 0.1,
                                        Color(0xFF00FFFFu)},
                           hub.center(), hub.width() / 2);
}

void CPieWheel::DrawHubArrow(QPainter& p, const RectLTRB& box)
{
    const Box b(box);
    const float mid = b.T + float(box.Width() / 2);
    PathBuilder arrow;
    // A 240-degree arc band between inset 8.75 and 8.5, plus a small triangle at its right end,
    // form the curved arrow on the still hub.
    arrow.AddArc(b.inset(8.75f), 0, 240);
    arrow.Reverse();
    arrow.AddArc(b.inset(8.5f), 0, 240);
    arrow.CloseFigure();
    arrow.AddLine(QPointF(b.R - 8 * b.f, mid), QPointF(b.R - 8.75f * b.f, mid - 8));
    arrow.AddLine(QPointF(b.R - 8.75f * b.f, mid - 8), QPointF(b.R - 9.25f * b.f, mid));
    arrow.CloseFigure();
    p.fillPath(arrow.path(), Color(0xC8FFFFFFu).toQColor());
}

void CPieWheel::DrawSpinArrows(QPainter& p, const RectLTRB& box)
{
    const Box b(box);
    // The horizontal centre of the box; the two arrowheads sit there at the hub's bottom and top.
    const float x = b.R - float(box.Width() / 2);
    PathBuilder down;
    // Each spin arrow joins a reversed 120-degree arc on the hub edge to one at inset 8.25 offset
    // by 10 degrees, closed into a band.
    down.AddArc(b.inset(8), 90, 120);
    down.Reverse();
    down.AddLine(QPointF(x, b.B - 8 * b.f), QPointF(x, b.B - 8.5f * b.f));
    down.AddArc(b.inset(8.25f), 100, 120);
    down.CloseFigure();
    PathBuilder up;
    up.AddArc(b.inset(8), 270, 120);
    up.Reverse();
    up.AddLine(QPointF(x, b.T + 8 * b.f), QPointF(x, b.T + 8.5f * b.f));
    up.AddArc(b.inset(8.25f), 280, 120);
    up.CloseFigure();
    p.fillPath(down.path(), Color(0xC8FFFFFFu).toQColor());
    p.fillPath(up.path(), Color(0xC8FFFFFFu).toQColor());
}

void CPieWheel::DrawWheel(QPainter& p, const RectLTRB& box, float pointerX, float pointerY)
{
    p.save();
    HighQuality(p);
    // Order matters: each later part covers the earlier ones, with the sectors first and the hub
    // arrow last.
    for (const auto& pie : sectors_)
        pie->Draw(p, box);
    DrawShine(p, box);
    DrawHubRim(p, box);
    DrawNeedle(p, box, pointerX, pointerY);
    DrawHubDisc(p, box);
    DrawHubArrow(p, box);
    p.restore();
}

void CPieWheel::DrawSpinStep(QPainter& p, const RectLTRB& box, float pointerX, float pointerY)
{
    const Box b(box);
    // Wipes the previous frame before the plate is drawn again.
    FillRect(p, QRectF(b.L - 1, b.T - 1, b.W + 1, b.H + 1), kWhite);
    DrawPlate(p, box, pointerX, pointerY);
    p.save();
    HighQuality(p);
    for (const auto& pie : sectors_) {
        // Angles grow before drawing, and Draw refreshes each wedge, so the colour pick follows
        // the spin; 36 steps turn the wheel a full 360 degrees.
        pie->startAngle += 10.0f;
        pie->Draw(p, box);
    }
    DrawShine(p, box);
    DrawHubRim(p, box);
    DrawNeedle(p, box, pointerX, pointerY);
    DrawHubDisc(p, box);
    DrawSpinArrows(p, box);
    p.restore();
}

// Uses the point from the last DrawPlate and the wedges from the last sector draw.
void CPieWheel::PickColour()
{
    // The last sector whose wedge holds the point wins; none leaves the colour as it was.
    for (const auto& pie : sectors_)
        if (pie->wedge.IsVisible(pointer_))
            selected_ = pie->colour;
}

void CPieWheel::DrawPanel(QPainter& p, const RectLTRB& panel)
{
    const int L = panel.left, T = panel.top, R = panel.right, B = panel.bottom;
    const int W = R - L;
    const int g = W / 20;
    auto rect = [](int x, int y, int w, int h) { return QRectF(x, y, w, h); };

    p.save();
    HighQuality(p);

    // Frame: the window and the outline with its hanging tab, as one even-odd path.
    PathBuilder frame;
    // First figure: the inner window, with 2g top corners and 4g bottom corners, closed along y =
    // T+W−3g.
    frame.AddArc(rect(L + g, T + W - 5 * g, 4 * g, 4 * g), 90, 90);
    frame.AddArc(rect(L + g, T + g, 2 * g, 2 * g), 180, 90);
    frame.AddArc(rect(R - 3 * g, T + g, 2 * g, 2 * g), 270, 90);
    frame.AddArc(rect(R - 5 * g, T + W - 5 * g, 4 * g, 4 * g), 0, 90);
    frame.AddLine(QPointF(R - g, T + W - 3 * g), QPointF(L + g, T + W - 3 * g));
    frame.CloseFigure();
    // Second figure: the outer outline, narrowing into a tab whose rounded bottom corners reach B
    // − 3g.
    frame.AddArc(rect(L, T + W - 4 * g, 4 * g, 4 * g), 90, 90);
    frame.AddArc(rect(L, T, 2 * g, 2 * g), 180, 90);
    frame.AddArc(rect(R - 2 * g, T, 2 * g, 2 * g), 270, 90);
    frame.AddArc(rect(R - 4 * g, T + W - 4 * g, 4 * g, 4 * g), 0, 90);
    frame.AddArc(rect(R - 6 * g, B - 7 * g, 4 * g, 4 * g), 0, 90);
    frame.AddArc(rect(L + 2 * g, B - 7 * g, 4 * g, 4 * g), 90, 90);
    frame.AddLine(QPointF(L + 2 * g, B - 5 * g), QPointF(L + 2 * g, T + W));
    frame.CloseFigure();
    const QPainterPath framePath = frame.path();
    p.strokePath(framePath, Pen(kInk, 1.0));
    FillPathGradient(p, framePath,
                     PathGradient{QPointF(L + W / 2, T + W / 2), Color(0xFF006464u), 0.9, 0.9, Color(0x64FFFFFFu)});

    // Button face of "Add to Sequence".
    PathBuilder face;
    // The face of the tab's button, from T+W−g down to B−4g and 3g in from each side.
    face.AddLine(QPointF(L + 3 * g, T + W - g), QPointF(R - 3 * g, T + W - g));
    face.AddArc(rect(R - 7 * g, B - 8 * g, 4 * g, 4 * g), 0, 90);
    face.AddArc(rect(L + 3 * g, B - 8 * g, 4 * g, 4 * g), 90, 90);
    p.fillPath(face.path(), Color(0x64FFFFFFu).toQColor());

    FillEllipse(p, rect(L + W / 5, T + 39 * W / 40, W / 8, W / 8), Color(0xC8FF0000u));
    DrawString(p, QStringLiteral("+"), Font(kTimes, 25, true), rect(L + W / 5, T + W - g, 0, 0), {}, kWhite);
    DrawString(p, QStringLiteral("Add to Sequence"), Font(kTimes, 10, false), rect(L + 9 * g, T + W, 0, 0), {},
               kWhite);

    // Colour card in the colour under the pointer.
    PathBuilder card;
    card.AddArc(rect(L + g, T + g, 2 * g, 2 * g), 180, 90);
    card.AddArc(rect(R - 3 * g, T + g, 2 * g, 2 * g), 270, 90);
    card.AddArc(rect(R - 5 * g, T + W - 5 * g, 4 * g, 4 * g), 0, 90);
    card.AddArc(rect(L + g, T + W - 5 * g, 4 * g, 4 * g), 90, 90);
    card.CloseFigure();
    // The colour is picked just before filling, so the card shows the sector now under the
    // pointer.
    PickColour();
    p.fillPath(card.path(), selected_.toQColor());

    PathBuilder gloss;
    gloss.AddArc(rect(L + 3 * g, T + 3 * g, 2 * g, 2 * g), 180, 90);
    gloss.AddArc(rect(R - 5 * g, T + 3 * g, 2 * g, 2 * g), 270, 90);
    gloss.AddArc(rect(R - 7 * g, T + W - 7 * g, 4 * g, 4 * g), 0, 90);
    gloss.AddArc(rect(L + 3 * g, T + W - 7 * g, 4 * g, 4 * g), 90, 90);
    gloss.CloseFigure();
    // A vertical gloss from about half-white at the top to clear at the bottom of the inner card.
    QLinearGradient shine(QPointF(L + W / 2, T + 3 * g), QPointF(L + W / 2, T + W - 3 * g));
    shine.setColorAt(0, Color(0x7DFFFFFFu).toQColor());
    shine.setColorAt(1, Color(0x00FFFFFFu).toQColor());
    shine.setSpread(QGradient::RepeatSpread);
    p.fillPath(gloss.path(), QBrush(shine));

    // Example: 6 sectors with 2 in the picked colour give 2 over 6. If the pointer hit no sector,
    // the colour stays as before; the starting black matches no sector colour, giving 0 over the
    // count.
    int count = 0;
    for (const auto& pie : sectors_)
        count += pie->colour == selected_;
    fraction_ = CFraction(count, sectorCount_);

    // Mark size 140 and text size 50, larger than the result card's 70 and 25.
    DrawFractionOrMark(p, fraction_, 140, 50, panel);
    p.restore();
}

void CPieWheel::DrawPanelArea(QPainter& p, const RectLTRB& panel)
{
    FillRect(p, QRectF(panel.left - 1, panel.top - 1, panel.Width() + 1, panel.Height() + 1), kWhite);
    DrawPanel(p, panel);
}

void CPieWheel::DrawFractionOrMark(QPainter& p, const CFraction& fraction, float markSize, float textSize,
                                   const RectLTRB& box)
{
    const int L = box.left, T = box.top, R = box.right;
    const int W = R - L;
    // Any non-zero revealed value shows the fraction in the box inset by 3/20 of its width on
    // three sides, down to 17/20 of the width; a width of 200 gives 30 in and a bottom at T+170.
    if (revealed_) {
        DrawFraction(p, fraction, textSize, RectLTRB(L + 3 * W / 20, T + 3 * W / 20, R - 3 * W / 20, T + 17 * W / 20));
        return;
    }
    p.save();
    HighQuality(p);
    // Otherwise a '?' in the mark font, placed 3/20 of the width in from the left and top.
    DrawString(p, QStringLiteral("?"), Font(kMarkFamily, int(markSize), true),
               QRectF(L + 3.0 * W / 20.0, T + 3.0 * W / 20.0, 0, 0), {}, Color(0xC8141414u));
    p.restore();
}

// ---- fractions as numerals over a bar ----

void AddFractionPath(const CFraction& fraction, float textSize, const RectLTRB& box, PathBuilder& path)
{
    const int L = box.left, T = box.top, R = box.right;
    const int W = box.Width(), H = box.Height();
    const QFont font = Font(kTimes, int(textSize), false);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // The numerator is centred in the top half and the denominator in the bottom half.
    path.AddString(QString::number(fraction.Numerator()), font, QRectF(L, T, W, H / 2.0), centred);
    // Two lines a pixel either side of the middle, inset W/6 at each end, closed into a 2-pixel
    // bar; for a W of 120 it runs from L+20 to R−20.
    path.AddLine(QPointF(L + W / 6, T + H / 2 - 1), QPointF(R - W / 6, T + H / 2 - 1));
    path.AddLine(QPointF(R - W / 6, T + H / 2 + 1), QPointF(L + W / 6, T + H / 2 + 1));
    path.CloseFigure();
    path.AddString(QString::number(fraction.Denominator()), font, QRectF(L, T + H / 2.0, W, H / 2.0), centred);
}

void DrawFraction(QPainter& p, const CFraction& fraction, float textSize, const RectLTRB& box)
{
    PathBuilder path;
    AddFractionPath(fraction, textSize, box, path);
    p.save();
    HighQuality(p);
    p.fillPath(path.path(), Color(0xC8141414u).toQColor());
    p.restore();
}
