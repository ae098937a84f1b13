/*
 * Implements the practice window's hit shapes, input and exercise flow. The shapes are derived
 * from the wheel and panel boxes on every call, so clicks and hover agree on them. A left press
 * records the drag offset and goes through HandleClick, which tests each active area in turn. The
 * first add fills the first card and each later add replaces the second. A result is computed only
 * once both operands and an operation are flagged as shown. The spin timer redraws a wheel step on
 * each tick until the seconds clock has moved more than one second past the spin start.
 */
#include "PartiloRunDlg.h"

#include "AboutDlg.h"
#include "PartiloPaint.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

bool inside(const QPainterPath& shape, QPoint p)
{
    return shape.contains(QPointF(p));
}

QPainterPath ellipseIn(int l, int t, int r, int b)
{
    QPainterPath e;
    e.addEllipse(QRectF(l, t, r - l, b - t));
    return e;
}

QPainterPath boxShape(const RectLTRB& r)
{
    QPainterPath p;
    p.addRect(r.toQRectF());
    return p;
}

} // namespace

CPartiloRunDlg::CPartiloRunDlg(QWidget* parent)
    : QDialog(parent), canvas_(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied)
{
    // With no system frame, the frame band is painted by PaintFrame and the window is moved by
    // dragging it in mouseMoveEvent.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kClientWidth, kClientHeight);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    move(0, 0);
    canvas_.fill(Qt::white);

    // The pointer sits right of the hub, from the wheel box's width: (209, 160).
    const RectLTRB& w = kWheelBox;
    pointer_ = QPointF(w.right - 13.0 * w.Width() / 40.0, w.top + w.Width() / 2.0);
    step_ = 1;
    buttonHeld_ = 0;

    spinTimer_.setInterval(kSpinTimerMs);
    connect(&spinTimer_, &QTimer::timeout, this, &CPartiloRunDlg::OnTimer);

    // The frame band is painted once, into its own transparent layer that covers the whole client
    // area.
    frameLayer_ = QImage(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied);
    frameLayer_.fill(Qt::transparent);
    QPainter fp(&frameLayer_);
    PaintFrame(fp, kClientWidth, kClientHeight);
}

CPartiloRunDlg::~CPartiloRunDlg() = default;

int64_t CPartiloRunDlg::Now() const
{
    return seconds_ ? seconds_() : QDateTime::currentSecsSinceEpoch();
}

// ---- shapes ----

QPainterPath CPartiloRunDlg::SpinButtonShape()
{
    const RectLTRB& w = kWheelBox;
    const int W = w.Width();
    // With the wheel box 280 wide, 2W/5 is 112, giving a 56-pixel circle from (132, 132) to (188,
    // 188) around the wheel's centre.
    return ellipseIn(w.left + 2 * W / 5, w.top + 2 * W / 5, w.right - 2 * W / 5, w.bottom - 2 * W / 5);
}

QPainterPath CPartiloRunDlg::SetButtonShape()
{
    const RectLTRB& w = kWheelBox;
    const int W = w.Width();
    // W/6 truncates to 46, giving a circle from (254, 254) to (300, 300) in the wheel box's lower
    // right corner.
    return ellipseIn(w.right - W / 6, w.bottom - W / 6, w.right, w.bottom);
}

QPainterPath CPartiloRunDlg::AddCircleShape()
{
    const RectLTRB& p = kPanelBox;
    const int W = p.Width();
    // The panel is 190 wide: x = 380 + 38 = 418, y = 50 + 185 = 235 (7410/40 truncated), and the
    // circle is 23 pixels across.
    const int x = p.left + W / 5, y = p.top + 39 * W / 40;
    return ellipseIn(x, y, x + W / 8, y + W / 8);
}

RectLTRB CPartiloRunDlg::RevealArea()
{
    const RectLTRB& p = kPanelBox;
    const int W = p.Width();
    // For the 190-wide panel this is {408, 78, 542, 211}; 570/20 and 3230/20 both truncate.
    return {p.left + 3 * W / 20, p.top + 3 * W / 20, p.right - 3 * W / 20, p.top + 17 * W / 20};
}

RectLTRB CPartiloRunDlg::AddLabelBox()
{
    const RectLTRB& p = kPanelBox;
    const int W = p.Width();
    // The top uses the panel width, not its height: 50 + 190 = 240. The bottom is 300 + (-570/20),
    // which truncates toward zero to 300 - 28 = 272. So the box is {465, 240, 532, 272}.
    return {p.left + 9 * W / 20, p.top + W, p.right - W / 5, p.bottom + (p.left - p.right) * 3 / 20};
}

void CPartiloRunDlg::UpdateHoverShape(QPoint point)
{
    hover_ = QPainterPath();
    // Round shapes are tested before boxes and the first hit wins; a point over none leaves hover_
    // as the empty path.
    for (const QPainterPath& s : {SpinButtonShape(), SetButtonShape(), AddCircleShape()}) {
        if (inside(s, point)) {
            hover_ = s;
            return;
        }
    }
    for (const RectLTRB& r : {kSubtractBox, kAddBox, kMultiplyBox, kDivideBox, kClearBox, kCloseBox}) {
        if (r.PtInRect(PointI(point))) {
            hover_ = boxShape(r);
            return;
        }
    }
}

// ---- input ----

void CPartiloRunDlg::HandleClick(QPoint point)
{
    const PointI pt(point);
    // The areas are tested one after another with no else, so a point inside two of them triggers
    // both actions.
    if (inside(SpinButtonShape(), point)) {
        wheel_.SetRevealed(0);
        spinStart_ = Now();
        spinTimer_.start();   // a click during a spin restarts it
    }
    if (inside(SetButtonShape(), point)) {
        wheel_.SetRevealed(0);
        wheel_.Generate();
        RedrawSpinStep();
        RedrawPanel();
    }
    if (RevealArea().PtInRect(pt)) {
        wheel_.SetRevealed(1);
        RedrawPanel();
    }
    if (inside(AddCircleShape(), point) || AddLabelBox().PtInRect(pt))
        AddToSequence();
    if (kClearBox.PtInRect(pt))
        ClearSlots();
    struct OperationButton {
        RectLTRB box;
        int32_t operation;
        const char16_t* symbol;
    };
    // These codes must match the switch in ComputeResult: 0 adds, 1 subtracts, 2 multiplies, 3
    // divides.
    static const OperationButton operations[] = {
        {kAddBox, 0, u"+"},
        {kSubtractBox, 1, u"-"},
        {kMultiplyBox, 2, u"×"},
        {kDivideBox, 3, u"÷"},
    };
    for (const OperationButton& b : operations) {
        if (b.box.PtInRect(pt)) {
            operation_ = b.operation;
            ShowOperation(QString::fromUtf16(b.symbol));
        }
    }
    if (kCloseBox.PtInRect(pt)) {
        accept();
        return;
    }
    if (kResultBox.PtInRect(pt))
        ComputeResult();
}

void CPartiloRunDlg::AddToSequence()
{
    if (!wheel_.Revealed()) {
        ShowRevealPrompt();
        return;
    }
    if (step_ == 1) {
        first_ = wheel_.Fraction();
        firstShown_ = true;
        DrawCard(first_, kFirstBox);
        // The result card goes back to the mark until the result is asked for again.
        wheel_.SetRevealed(0);
        DrawCard(result_, kResultBox);
        step_ = 2;
        // The entry check required the wheel to be revealed, so setting it back to 1 lets the next
        // add go straight to the second card.
        wheel_.SetRevealed(1);
        return;
    }
    second_ = wheel_.Fraction();
    secondShown_ = true;
    DrawCard(second_, kSecondBox);
    // A result of the replaced operand would no longer belong to the cards.
    wheel_.SetRevealed(0);
    DrawCard(result_, kResultBox);
    wheel_.SetRevealed(1);
}

void CPartiloRunDlg::ComputeResult()
{
    // An operand not on the cards (never added, or cleared) would give a sum of nothing.
    if (!firstShown_ || !secondShown_ || !operationShown_)
        return;
    switch (operation_) {
    case 0: result_ = first_.Add(second_); break;
    case 1: result_ = first_.Subtract(second_); break;
    case 2: result_ = first_.Multiply(second_); break;
    case 3: result_ = first_.Divide(second_); break;
    default: return;
    }
    DrawCard(result_, kResultBox);
}

void CPartiloRunDlg::OnTimer()
{
    RedrawSpinStep();
    RedrawPanel();
    // The clock counts whole seconds. A spin started at 10.9 s (second 10) stops at the first tick
    // in second 12, so a spin lasts between one and two seconds, with a redraw every 10 ms.
    if (Now() > spinStart_ + 1)
        spinTimer_.stop();
}

void CPartiloRunDlg::OnMouseMove(QPoint point)
{
    previous_ = current_;
    current_ = point;
    UpdateHoverShape(previous_);
    const QPainterPath before = hover_;
    UpdateHoverShape(current_);
    // DrawHover runs only when the pointer has left the shape it was over. While the previous
    // point was over no shape, before is empty and contains nothing, so each such move redraws.
    if (!before.contains(QPointF(current_)))
        DrawHover();
}

void CPartiloRunDlg::OnSysCommand(int command)
{
    // The low four bits are masked off, so any command from 16 to 31 opens the about box.
    if ((command & 0xFFF0) == kAboutCommand) {
        CAboutDlg about(this);
        about.exec();
    }
}

void CPartiloRunDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!painted_)
        FullPaint();
}

void CPartiloRunDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    click_ = event->position().toPoint();
    buttonHeld_ = 1;
    // This is the press point relative to the window origin, in screen coordinates. With the
    // window at (100, 50) and a press at (300, 200) it is (200, 150), and a move to (310, 205)
    // places the window at (110, 55).
    dragOffset_ = event->globalPosition().toPoint() - pos();
    HandleClick(click_);
}

void CPartiloRunDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        buttonHeld_ = 0;
    QDialog::mouseReleaseEvent(event);
}

void CPartiloRunDlg::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
    // The window moves with the pointer from wherever it was grabbed.
    if (buttonHeld_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
}

void CPartiloRunDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The window has no caption; its menu, with the about item, opens on a right click.
void CPartiloRunDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* about = menu.addAction(QStringLiteral("关于 Partilo(&A)..."));
    if (menu.exec(event->globalPos()) == about)
        OnSysCommand(kAboutCommand);
}
