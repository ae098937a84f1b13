/*
 * Runs the ball-and-paddle game. Clicking GO flips running_ and calls StartOrStop, which starts a
 * QTimer. Its first timeout comes after 530 ms, then every 30 ms, and each one calls Step. Step
 * moves the ball, bounces it off the sides, the top or the paddle with points scored, and ends the
 * run through Stop when the ball passes the paddle or the figure is deselected. Stop and every
 * rectangle change put the ball, paddle and button back at positions derived from the bounds. The
 * three points are saved; Load always leaves the game stopped.
 */
#include "PenNodePhyMovement.h"

#include "DataStream.h"
#include "IntRange.h"
#include "PenNodeType.h"
#include "SubjectFigureParts.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace subject;

PenNode_PhyMovement::PenNode_PhyMovement() : PenNode_SubjectFigure(PenNodeType::PhyMovement, 0, 100, false) {}

PenNode_PhyMovement::PenNode_PhyMovement(const PenNode_PhyMovement& o)
    : PenNode_SubjectFigure(o),
      ball_(o.ball_),
      paddle_(o.paddle_),
      button_(o.button_),
      score_(o.score_),
      running_(o.running_)
{
}

PenNode_PhyMovement::~PenNode_PhyMovement() = default;

std::unique_ptr<PenNode> PenNode_PhyMovement::Clone() const
{
    return std::make_unique<PenNode_PhyMovement>(*this);
}

void PenNode_PhyMovement::SetFigureRect(int left, int top, int right, int bottom)
{
    PenNode_SubjectFigure::SetFigureRect(left, top, right, bottom);
    ResetPositions();
}

void PenNode_PhyMovement::ResetPositions()
{
    // Pictures of the page drawn before are not reused: the game looks different now.
    Touch();
    const int64_t X = bounds_.X, Y = bounds_.Y, W = bounds_.Width, H = bounds_.Height;
    // Ball at top centre 32 pixels down, paddle 74 pixels above the bottom, button 32 pixels in
    // from the bottom-right corner. For X = 0, Y = 0, W = 400 and H = 300, these give (200, 32),
    // (200, 226) and (368, 268).
    ball_ = PointI(ClampToInt((X + (X + W)) / 2), ClampToInt(Y + 32));
    paddle_ = PointI(ClampToInt((X + (X + W)) / 2), ClampToInt(Y + H - 74));
    button_ = PointI(ClampToInt(X + W - 32), ClampToInt(Y + H - 32));
}

bool PenNode_PhyMovement::IsTimerActive() const
{
    return timer_ && timer_->isActive();
}

void PenNode_PhyMovement::StopTimer()
{
    if (timer_)
        timer_->stop();
}

void PenNode_PhyMovement::Stop()
{
    // running_ is cleared before the timer stops, so a timeout still queued sees a stopped game in
    // OnTimer.
    running_ = 0;
    StopTimer();
    ResetPositions();
    if (owner_)
        owner_->SetMotionRunning(0);
}

void PenNode_PhyMovement::StartOrStop()
{
    // Callers set running_ first; a cleared flag makes this a full stop.
    if (!running_) {
        Stop();
        return;
    }
    Touch();
    score_ = 0;
    // Each run starts at 200 and 600 pixels per second with the score at zero.
    velocityX_ = 200.0f;
    velocityY_ = 600.0f;
    if (owner_)
        owner_->SetMotionRunning(1);
    // One timer per game: a restart within a step's wait reuses it.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { OnTimer(); });
    }
    // The first timeout comes after 530 ms, and OnTimer then drops the interval to 30 ms.
    timer_->start(kStartDelayMs + kStepMs);
}

void PenNode_PhyMovement::OnTimer()
{
    if (!running_) {
        StopTimer();
        return;
    }
    if (timer_->interval() != kStepMs)
        timer_->setInterval(kStepMs);
    Step(kStepMs);
}

void PenNode_PhyMovement::Step(int ms)
{
    if (state_ != StateSelected) {
        // A deselected game goes back to its start; the ball does not move on from there.
        Stop();
        if (owner_)
            owner_->Redraw();
        return;
    }
    // For a 30 ms step, t = 0.03: x moves 200 × 0.03 + 5 × 0.03² / 2 ≈ 6.002 pixels and y about
    // 18. Each speed then grows away from zero, x by 0.3 and y by 0.15 per step.
    const float t = float(ms) / 1000.0f;
    stepX_ = velocityX_ * t + 5.0f * t * t / 2.0f;
    stepY_ = velocityY_ * t + 5.0f * t * t / 2.0f;
    velocityX_ += velocityX_ > 0 ? 10.0f * t : -10.0f * t;
    velocityY_ += velocityY_ > 0 ? 5.0f * t : -5.0f * t;
    Touch();
    // TruncToInt drops the fraction, so the ball moves 6 and 18 whole pixels on the first step.
    ball_.x = ClampToInt(int64_t(ball_.x) + TruncToInt(stepX_));
    ball_.y = ClampToInt(int64_t(ball_.y) + TruncToInt(stepY_));
    const int64_t X = bounds_.X, Y = bounds_.Y, W = bounds_.Width;
    const int64_t bx = ball_.x, by = ball_.y, px = paddle_.x, py = paddle_.y;
    // A ball bounces off what it flies towards: one that has turned but is still within
    // reach of a side or the paddle flies on, and scores once per bounce.
    if (bx + 16 > X + W && velocityX_ > 0) {
        velocityX_ = -std::fabs(velocityX_);
        score_ += 100;
    } else if (bx - 16 < X && velocityX_ < 0) {
        velocityX_ = std::fabs(velocityX_);
        score_ += 100;
    } else if (by - 32 < Y && velocityY_ < 0) {
        velocityY_ = std::fabs(velocityY_);
        score_ += 100;
    } else if (by + 32 > py && px - 32 < bx && bx < px + 32 && velocityY_ > 0) {
        velocityY_ = -std::fabs(velocityY_);
        score_ += 200;
    } else if (by > py) {
        Stop();
    }
    if (owner_)
        owner_->Redraw();
}

void PenNode_PhyMovement::BuildPath(PathBuilder& p)
{
    p.Reset();
    Inner in;
    // Draws nothing when InnerRect rejects the bounds.
    if (!InnerRect(bounds_, in))
        return;
    p.AddRectangle(QRectF(in.l, in.t, in.r - in.l, in.b - in.t));
    p.AddEllipse(QRectF(double(ball_.x) - 16, double(ball_.y) - 16, 32, 32));
    p.AddRectangle(QRectF(double(paddle_.x) - 32, double(paddle_.y) - 10, 64, 20));
    const QRectF button(double(button_.x) - 16, double(button_.y) - 16, 32, 32);
    p.AddRectangle(button);
    AddLabel(p, QStringLiteral("GO"), button, 11, true);
    AddLabel(p, QStringLiteral("Score : %1").arg(score_), QRectF(in.r - 80, in.t + 5, 80, 25), 10, true);
}

RectLTRB PenNode_PhyMovement::PartHandleRect(int code, int)
{
    switch (code) {
    // The size argument is ignored; each part gets a box of its own drawn size at its mapped
    // screen position.
    case HandleAdjust: return HandleSquare(OnScreen(ball_), 32);
    case HandleAdjust2: return HandleBox(OnScreen(paddle_), 64, 32);
    case HandleGo: return HandleSquare(OnScreen(button_), 32);
    default: return RectLTRB();
    }
}

void PenNode_PhyMovement::DrawSelection(QPainter& dc)
{
    dc.save();
    drawing::SetHighQuality(dc);
    DrawDashedFrame(dc, drawing::kDefaultMiterLimit);
    RectLTRB menu;
    GetMenuHandleRect(menu, kHandleSize);
    DrawHandle(dc, menu);
    DrawMenuMark(dc, menu);
    // A locked game shows only the frame and the menu handle. The link and edge handles appear
    // only when it is unlocked.
    if (!lock_) {
        RectLTRB link;
        GetLinkHandleRect(link, kHandleSize);
        DrawHandle(dc, link);
        DrawEdgeHandles(dc);
    }
    dc.restore();
}

void PenNode_PhyMovement::OnHandleClick(int code)
{
    if (code == HandleGo) {
        // Only GO toggles the run; every code, GO included, then goes on to the base handler.
        running_ = running_ ? 0 : 1;
        StartOrStop();
    }
    PenNode_SubjectFigure::OnHandleClick(code);
}

void PenNode_PhyMovement::DragPart(int code, int64_t dx, int64_t)
{
    const int64_t nx = paddle_.x + dx;
    // Only the paddle moves, sideways only, and strictly inside the bounds themselves rather than
    // the inner box. dy and ball drags are ignored.
    if (code == HandleAdjust2 && nx > bounds_.X && nx < int64_t(bounds_.X) + bounds_.Width)
        paddle_.x = int(nx);
}

void PenNode_PhyMovement::Save(DataStream& ds)
{
    PenNode_SubjectFigure::Save(ds);
    ds.WritePoint(ball_);
    ds.WritePoint(paddle_);
    ds.WritePoint(button_);
}

void PenNode_PhyMovement::Load(DataStream& ds)
{
    PenNode_SubjectFigure::Load(ds);
    ds.ReadPoint(ball_);
    ds.ReadPoint(paddle_);
    ds.ReadPoint(button_);
    // The record holds no score or speeds, and a loaded game never resumes a run.
    running_ = 0;
    StopTimer();
}
