#pragma once
// The curve dialog: a formula strip on top, the graph, the settings panel over the lower
// part of the graph, and a "setting" button along the bottom edge that shows and hides
// the panel. Everything is drawn by the plotter; there are no child widgets.

#include "CurveGraph.h"
#include "CurveSettings.h"
#include "FormulaView.h"
#include "MathEvent.h"
#include "types.h"

#include <QDialog>

#include <memory>

class FormulaRecord;
class QPainter;

class CCurvePlotter {
public:
    CCurvePlotter(IMathEvent* owner, const RectLTRB& rect);

    void Draw(QPainter& painter);
    // 1 when the click was inside the plotter (and so consumed), else 0.
    int OnClick(int x, int y);
    // Takes the graph's eight values from the fields of the same labels.
    void ApplySettings();

    CFormulaView& Strip() { return strip_; }
    CCurveGraph& Graph() { return graph_; }
    CCurveSettings& Settings() { return settings_; }
    const RectLTRB& GetRect() const { return rect_; }
    const RectLTRB& ButtonRect() const { return button_; }

private:
    // The graph takes the room above the settings panel while the panel shows, so the panel
    // never hides its lower part and x axis.
    void PlaceGraph();

    RectLTRB rect_;
    RectLTRB button_;
    IMathEvent* owner_;
    CFormulaView strip_;
    CCurveSettings settings_;
    CCurveGraph graph_;
};

class CMathCurveDlg : public QDialog, public IMathEvent {
    Q_OBJECT
public:
    // Keeps a copy of the formula; the plotter is built when the dialog is created.
    CMathCurveDlg(const FormulaRecord& formula, QWidget* parent = nullptr);
    ~CMathCurveDlg() override;

    void OnRedraw() override;
    CCurvePlotter* Plotter() const { return plotter_.get(); }

    // Client size: 525 x 395 dialog units of an 8-point dialog font.
    static constexpr int kClientWidth = 788;
    static constexpr int kClientHeight = 642;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Digits, ".", "-" and the backspace typed while a field's keypad is open edit that field.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();

    std::unique_ptr<CCurvePlotter> plotter_;
    std::unique_ptr<FormulaRecord> formula_;
};
