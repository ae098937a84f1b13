#pragma once
// The ball-and-paddle motion game: a box with a ball, a paddle, a "GO" button and the
// score. A run steps on the UI thread every 30 ms after a short wait, so the pointer, the
// toolbars and the menus keep working between steps.

#include "SubjectFigure.h"

#include <memory>

class QTimer;

class PenNode_PhyMovement : public PenNode_SubjectFigure {
public:
    static constexpr int kStepMs = 30;
    static constexpr int kStartDelayMs = 500;

    PenNode_PhyMovement();
    // Carries the running flag but no timer: a copy steps only after its button is pressed.
    PenNode_PhyMovement(const PenNode_PhyMovement& o);
    ~PenNode_PhyMovement() override;

    std::unique_ptr<PenNode> Clone() const override;
    // The game's own frame with the menu and link handles, and the edge handles.
    void DrawSelection(QPainter& dc) override;
    void OnHandleClick(int code) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void BuildPath(PathBuilder& path) override;
    void SetFigureRect(int left, int top, int right, int bottom) override;
    // Not while a run moves the ball every step.
    bool KeptInPagePicture() const override { return !running_ && !IsTimerActive(); }

    void ResetPositions();
    // Starts a run when the running flag is set, else stops it.
    void StartOrStop();
    // One motion step of ms milliseconds.
    void Step(int ms);

    bool IsRunning() const { return running_ != 0; }
    // Whether a timer is counting towards the next step (for checks).
    bool IsTimerActive() const;
    int GetScore() const { return score_; }
    PointI GetBall() const { return ball_; }
    PointI GetPaddle() const { return paddle_; }
    PointI GetButton() const { return button_; }
    QPointF GetVelocity() const { return QPointF(velocityX_, velocityY_); }
    // Places the ball or paddle and sets the speeds (pixels per second) for a chosen step.
    void SetBall(PointI p)
    {
        Touch();
        ball_ = p;
    }
    void SetPaddle(PointI p)
    {
        Touch();
        paddle_ = p;
    }
    void SetVelocity(float vx, float vy)
    {
        velocityX_ = vx;
        velocityY_ = vy;
    }

protected:
    // Ball (104), paddle (105) and "GO" (106).
    int LastHandle() const override { return subject::HandleGo; }
    RectLTRB PartHandleRect(int code, int size) override;
    // A new rectangle puts ball, paddle and button back at their start.
    void EdgeMoved(int) override { ResetPositions(); }
    // The paddle moves sideways inside the box.
    void DragPart(int code, int64_t dx, int64_t dy) override;
    bool BuildInputs(std::vector<int64_t>& out) const override
    {
        out = {ball_.x, ball_.y, paddle_.x, paddle_.y, button_.x, button_.y, score_};
        return true;
    }

private:
    void OnTimer();
    void StopTimer();
    void Stop();

    float velocityX_ = 200.0f;
    float velocityY_ = 600.0f;
    float stepX_ = 0.0f;
    float stepY_ = 0.0f;
    PointI ball_;
    PointI paddle_;
    PointI button_;
    int32_t score_ = 0;
    int32_t running_ = 0;
    std::unique_ptr<QTimer> timer_;
};
