#pragma once
// The fraction practice window: the colour wheel with its panel, the operation buttons and
// three cards (first operand, second operand, result). Everything is drawn into one
// backing image; the window only presents it, so repaints never change the exercise.

#include "Fraction.h"
#include "PieWheel.h"
#include "types.h"

#include <QDialog>
#include <QImage>
#include <QPainterPath>
#include <QTimer>

#include <cstdint>
#include <functional>

class CPartiloRunDlg : public QDialog {
    Q_OBJECT
public:
    // Layout in client pixels; a point is inside a box when left <= x < right, top <= y < bottom.
    static constexpr RectLTRB kWheelBox{20, 20, 300, 300};
    static constexpr RectLTRB kPanelBox{380, 50, 570, 300};
    static constexpr RectLTRB kAddBox{80, 340, 110, 360};
    static constexpr RectLTRB kSubtractBox{110, 340, 140, 360};
    static constexpr RectLTRB kMultiplyBox{140, 340, 170, 360};
    static constexpr RectLTRB kDivideBox{170, 340, 200, 360};
    static constexpr RectLTRB kClearBox{530, 340, 570, 360};
    static constexpr RectLTRB kFirstBox{20, 365, 100, 445};
    static constexpr RectLTRB kOperationBox{100, 365, 180, 445};
    static constexpr RectLTRB kSecondBox{180, 365, 260, 445};
    static constexpr RectLTRB kResultBox{490, 365, 570, 445};
    static constexpr RectLTRB kCloseBox{550, 8, 584, 26};
    // The drawing needs at least 585 x 446; the eight-pixel frame band runs just outside
    // the close box and the cards.
    static constexpr int kClientWidth = 592;
    static constexpr int kClientHeight = 454;

    static constexpr int32_t kNoOperation = -1;
    static constexpr int kSpinTimerMs = 10;
    static constexpr int kAboutCommand = 16;

    explicit CPartiloRunDlg(QWidget* parent = nullptr);
    ~CPartiloRunDlg() override;

    // Starts an exercise on a blank window: a new random wheel, the panel and the buttons.
    // Runs when the window is first shown; later repaints only present the image.
    void FullPaint();

    // Input, callable directly (tests) as well as from the window's events.
    void HandleClick(QPoint point);
    void OnMouseMove(QPoint point);
    void OnTimer();
    void OnSysCommand(int command);

    // Active shapes.
    static QPainterPath SpinButtonShape();
    static QPainterPath SetButtonShape();
    static QPainterPath AddCircleShape();
    static RectLTRB RevealArea();
    static RectLTRB AddLabelBox();
    void UpdateHoverShape(QPoint point);

    // Drawing operations; each draws into the window image and schedules a repaint.
    void RedrawWheel();
    void RedrawSpinStep();
    void RedrawPanel();
    void RedrawButtons();
    void DrawCard(const CFraction& fraction, const RectLTRB& box);
    void ShowOperation(const QString& symbol);
    void ShowRevealPrompt();
    void ClearSlots();
    void ComputeResult();
    void DrawHover();

    // State, for tests.
    const QImage& Canvas() const { return canvas_; }
    CPieWheel& Wheel() { return wheel_; }
    const CFraction& FirstOperand() const { return first_; }
    const CFraction& SecondOperand() const { return second_; }
    const CFraction& Result() const { return result_; }
    int32_t Operation() const { return operation_; }
    int32_t Step() const { return step_; }
    int32_t ButtonHeld() const { return buttonHeld_; }
    bool Spinning() const { return spinTimer_.isActive(); }
    int64_t SpinStart() const { return spinStart_; }
    const QPainterPath& HoverShape() const { return hover_; }
    QPointF PointerPoint() const { return pointer_; }

    // Calendar time in whole seconds (tests fix it).
    void SetSecondsClock(std::function<int64_t()> clock) { seconds_ = std::move(clock); }

    // Draws the window frame band (eight pixels along the edges) for a window of w x h.
    static void PaintFrame(QPainter& p, int w, int h);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PaintWheel(QPainter& p);
    void DrawButtons(QPainter& p);
    void AddToSequence();
    // Runs draw on a scratch image of right x bottom pixels and copies the areas to the window.
    void RedrawThrough(int width, int height, const std::function<void(QPainter&)>& draw,
                       std::initializer_list<QRect> areas);
    int64_t Now() const;

    QImage canvas_;
    QImage frameLayer_;
    bool painted_ = false;

    int32_t operation_ = kNoOperation;
    int32_t step_ = 1;
    int32_t buttonHeld_ = 0;
    QPointF pointer_;
    QPoint click_;
    QPoint previous_;
    QPoint current_;
    QPoint dragOffset_;
    int64_t spinStart_ = 0;
    CPieWheel wheel_;
    QPainterPath hover_;
    CFraction first_;
    CFraction second_;
    CFraction result_;
    // What the card row shows: a result is only given for the operands and the operation
    // a pupil can see there (Clear blanks them but keeps the stored values).
    bool firstShown_ = false;
    bool secondShown_ = false;
    bool operationShown_ = false;

    QTimer spinTimer_;
    std::function<int64_t()> seconds_;
};
