// Drawing of the practice window. Partial redraws are drawn on a scratch image and copied
// into the window image, so the spinning wheel and the hover highlight never flicker.

#include "PartiloRunDlg.h"

#include "PartiloPaint.h"
#include "PathBuilder.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

using namespace partilo;

namespace {

const Color kWhite(0xFFFFFFFFu);
// Colours are 0xAARRGGBB; teal's low alpha lets it tint whatever lies beneath it, which the button
// drawing relies on by painting it over white.
const Color kTeal(0x64005050u);
const Color kInkText(0xC8141414u);

QRect qrect(const RectLTRB& r)
{
    return r.toQRect();
}

} // namespace

// Draws into a scratch image that reaches from the window origin to the given width and height, so
// the callback can use window coordinates unchanged. Only the listed areas are copied into canvas_
// and marked for repaint; the rest of the canvas is untouched.
void CPartiloRunDlg::RedrawThrough(int width, int height, const std::function<void(QPainter&)>& draw,
                                   std::initializer_list<QRect> areas)
{
    QImage scratch(width, height, QImage::Format_ARGB32_Premultiplied);
    // The white underlay matches the full paint's background, so translucent parts of a partial
    // redraw blend the same way as on first paint.
    scratch.fill(Qt::white);
    {
        QPainter sp(&scratch);
        draw(sp);
    }
    QPainter cp(&canvas_);
    // Source mode replaces canvas pixels outright instead of blending, so a copied area keeps no
    // trace of what was there, such as an old hover highlight.
    cp.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& a : areas) {
        cp.drawImage(a.topLeft(), scratch, a);
        update(a);
    }
}

void CPartiloRunDlg::FullPaint()
{
    painted_ = true;
    canvas_.fill(Qt::white);
    // Every full paint makes a new random wheel, so the sectors change each time.
    wheel_.Generate();
    {
        QPainter p(&canvas_);
        PaintWheel(p);
        wheel_.DrawPanel(p, kPanelBox);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen line(kTeal.toQColor(), 1.5);
        line.setCapStyle(Qt::FlatCap);
        p.setPen(line);
        // Teal separator across the window at y 340, 8 pixels in from each side.
        p.drawLine(QPointF(8, 340), QPointF(kClientWidth - 8, 340));
        p.setRenderHint(QPainter::Antialiasing, false);
        DrawButtons(p);
    }
    update();
}

void CPartiloRunDlg::PaintWheel(QPainter& p)
{
    // The plate goes first because it records the pointer point that the panel's colour pick later
    // tests.
    wheel_.DrawPlate(p, kWheelBox, float(pointer_.x()), float(pointer_.y()));
    wheel_.DrawWheel(p, kWheelBox, float(pointer_.x()), float(pointer_.y()));
}

void CPartiloRunDlg::RedrawWheel()
{
    RedrawThrough(kWheelBox.right, kWheelBox.bottom, [this](QPainter& p) { PaintWheel(p); }, {qrect(kWheelBox)});
}

void CPartiloRunDlg::RedrawSpinStep()
{
    // Each call advances every sector by 10 degrees as it draws, so one call is one frame of the
    // spin.
    RedrawThrough(
        kWheelBox.right, kWheelBox.bottom,
        [this](QPainter& p) { wheel_.DrawSpinStep(p, kWheelBox, float(pointer_.x()), float(pointer_.y())); },
        {qrect(kWheelBox)});
}

void CPartiloRunDlg::RedrawPanel()
{
    RedrawThrough(kPanelBox.right, kPanelBox.bottom, [this](QPainter& p) { wheel_.DrawPanelArea(p, kPanelBox); },
                  {qrect(kPanelBox)});
}

void CPartiloRunDlg::DrawButtons(QPainter& p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // One strip covers the four operation buttons, taken as four widths of the add box from its
    // left edge.
    const QRect strip(kAddBox.left, kAddBox.top, 4 * kAddBox.Width(), kAddBox.Height());
    for (const QRect& a : {strip, qrect(kClearBox), qrect(kCloseBox)}) {
        // White first and translucent teal over it, so each button shows the same tint whatever
        // the canvas held there before.
        FillRect(p, a, kWhite);
        FillRect(p, a, kTeal);
    }
    const QFont symbols = Font(kTimes, 25, true);
    DrawString(p, QStringLiteral("×"), symbols, kCloseBox.toQRectF(), Qt::AlignHCenter | Qt::AlignVCenter, kWhite);
    const struct {
        RectLTRB box;
        const char16_t* symbol;
    } buttons[] = {{kAddBox, u"+"}, {kSubtractBox, u"-"}, {kMultiplyBox, u"×"}, {kDivideBox, u"÷"}};
    for (const auto& b : buttons)
        DrawString(p, QString::fromUtf16(b.symbol), symbols, QRectF(b.box.left, b.box.top - 6, 0, 0), {}, kWhite);
    DrawString(p, QStringLiteral("Clear"), Font(kTimes, 15, false), QRectF(kClearBox.left, kClearBox.top, 0, 0), {},
               kWhite);
    p.restore();
}

void CPartiloRunDlg::RedrawButtons()
{
    const QRect strip(kAddBox.left, kAddBox.top, 4 * kAddBox.Width(), kAddBox.Height());
    // The scratch image reaches 30 pixels past the clear box's right edge; only the button strip,
    // close box and clear box are copied back.
    RedrawThrough(kClearBox.right + 30, kClearBox.bottom, [this](QPainter& p) { DrawButtons(p); },
                  {strip, qrect(kCloseBox), qrect(kClearBox)});
}

void CPartiloRunDlg::DrawCard(const CFraction& fraction, const RectLTRB& box)
{
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    const int W = box.Width(), H = box.Height();
    QPainter p(&canvas_);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Clears one pixel beyond the box on each side, the same margin later passed to update, so the
    // outline stroke is covered too.
    FillRect(p, QRectF(L - 1, T - 1, W + 2, H + 2), kWhite);

    // An outer rounded rectangle with 5-pixel corners and an inner one inset by 5 form the teal
    // band; the inner area is then filled with the wheel's last picked colour.
    PathBuilder band;
    band.AddArc(QRectF(L, T, 5, 5), 180, 90);
    band.AddArc(QRectF(R - 5, T, 5, 5), 270, 90);
    band.AddArc(QRectF(R - 5, B - 5, 5, 5), 0, 90);
    band.AddArc(QRectF(L, B - 5, 5, 5), 90, 90);
    band.CloseFigure();
    PathBuilder inner;
    inner.AddArc(QRectF(L + 5, T + 5, 5, 5), 180, 90);
    inner.AddArc(QRectF(R - 10, T + 5, 5, 5), 270, 90);
    inner.AddArc(QRectF(R - 10, B - 10, 5, 5), 0, 90);
    inner.AddArc(QRectF(L + 5, B - 10, 5, 5), 90, 90);
    inner.CloseFigure();
    band.AddPath(inner, false);

    const QPainterPath bandPath = band.path();
    QPen outline(Color(0x96141414u).toQColor(), 1.0);
    outline.setJoinStyle(Qt::MiterJoin);
    p.strokePath(bandPath, outline);
    p.fillPath(bandPath, kTeal.toQColor());
    p.fillPath(inner.path(), wheel_.SelectedColour().toQColor());
    FillEllipse(p, QRectF(L + W / 5, T + W / 5, 3 * W / 5, 3 * W / 5), Color(0x32FFFFFFu));
    // Shows the fraction or a '?' depending on the wheel's revealed flag, with mark size 70 and
    // text size 25.
    wheel_.DrawFractionOrMark(p, fraction, 70, 25, box);
    p.end();
    update(QRect(L - 1, T - 1, W + 2, H + 2));
}

void CPartiloRunDlg::ShowOperation(const QString& symbol)
{
    {
        QPainter p(&canvas_);
        p.setRenderHint(QPainter::Antialiasing, true);
        FillRect(p, kOperationBox.toQRectF(), kWhite);
        DrawString(p, symbol, Font(kTimes, 50, true), kOperationBox.toQRectF(), Qt::AlignHCenter | Qt::AlignVCenter,
                   kInkText);
    }
    update(qrect(kOperationBox));
    operationShown_ = true;
    // The result card is drawn with revealed forced to 0, so it shows a '?'; the flag is then set
    // to 1 for later drawing.
    wheel_.SetRevealed(0);
    DrawCard(result_, kResultBox);
    wheel_.SetRevealed(1);
}

void CPartiloRunDlg::ShowRevealPrompt()
{
    const RectLTRB& b = kPanelBox;
    const int W = b.Width();
    {
        QPainter p(&canvas_);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Example for a panel 200 wide: the ellipse sits 30 in and 133 down, and measures 140 by
        // 70.
        FillEllipse(p, QRectF(b.left + 3 * W / 20, b.top + 2 * W / 3, 7 * W / 10, 7 * W / 20), Color(0x64FFFFFFu));
        DrawString(p, QStringLiteral("Please Hit '?' Fist!"), Font(kTimes, 15, true),
                   QRectF(b.left + 3.0 * W / 20, b.top + 2.0 * W / 3, 7.0 * W / 10, 7.0 * W / 20),
                   Qt::AlignHCenter | Qt::AlignVCenter, Color(0xC8FFFFFFu));
    }
    update(qrect(kPanelBox));
}

void CPartiloRunDlg::ClearSlots()
{
    // Covers from the first slot's left edge to the result slot's right edge at the first slot's
    // height, plus one pixel all round.
    const QRect area(kFirstBox.left - 1, kFirstBox.top - 1, kResultBox.right - kFirstBox.left + 2,
                     kFirstBox.bottom - kFirstBox.top + 2);
    {
        QPainter p(&canvas_);
        FillRect(p, area, kWhite);
    }
    update(area);
    // Back to step 1 with every slot flag cleared.
    step_ = 1;
    firstShown_ = secondShown_ = operationShown_ = false;
}

void CPartiloRunDlg::DrawHover()
{
    // Redrawing the three areas from scratch images erases the previous highlight before the new
    // one is painted.
    RedrawWheel();
    RedrawPanel();
    RedrawButtons();
    if (hover_.isEmpty())
        return;
    {
        QPainter p(&canvas_);
        // A red tint when the current point is over the close box, otherwise a white gloss.
        const Color c = kCloseBox.PtInRect(PointI(current_)) ? Color(0x64FF0000u) : Color(0x50FFFFFFu);
        p.fillPath(hover_, c.toQColor());
    }
    update(hover_.boundingRect().toAlignedRect());
}

void CPartiloRunDlg::PaintFrame(QPainter& p, int w, int h)
{
    PathBuilder band;
    // The outer rectangle outline and an inner one 8 pixels in make an 8-pixel border band, filled
    // with a gradient centred at (w/2, w/2).
    const QPointF pts[] = {{0.0, double(h)}, {0, 0}, {double(w), 0}};
    band.AddLines(pts, 3);
    band.AddLine(QPointF(w, h), QPointF(0, h));
    band.AddLine(QPointF(8, h - 8), QPointF(8, 8));
    band.AddLine(QPointF(8, 8), QPointF(w - 8, 8));
    band.AddLine(QPointF(w - 8, h - 8), QPointF(8, h - 8));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    FillPathGradient(p, band.path(),
                     PathGradient{QPointF(w / 2, w / 2), Color(0xFF006464u), 0.9, 0.9, Color(0x64FFFFFFu)});
    p.restore();
}

void CPartiloRunDlg::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The canvas replaces the dirty area first; the frame layer is then blended over it, so its
    // transparent parts let the canvas show through.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(event->rect(), canvas_, event->rect());
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(event->rect(), frameLayer_, event->rect());
}
