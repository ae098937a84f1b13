#pragma once
// The graph of the curve dialog: axes with arrows, ticks and numbers, and the curve of a
// formula in one variable, built as one path of separate figures.
//
// Ranges and steps are checked before anything is built: a step that is not above 0, an
// empty or inverted range, or a step so small that an axis would get more than
// kMaxCurveTicks ticks is refused with a message shown in the graph instead, so drawing
// always ends and stays readable. A formula that cannot be computed at any sample of the
// x range (or, without a variable, at all) is said the same way instead of empty axes,
// naming a function the evaluator does not know ("ln").
//
// The curve runs on to the box's edges where the function crosses them, also between two
// samples; a value outside the y range, a constant's included, draws nothing.

#include "types.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class FormulaRecord;
class IMathEvent;
class QPainter;
class QPainterPath;

constexpr int kMaxCurveTicks = 1000;

struct CurveLabel {
    QString text;
    int size = 10;
    bool centred = true;
    RectLTRB rect;
};

// What BuildCurve adds to its path, in order: axis and tick lines, labels, curve.
struct CurveGeometry {
    std::vector<QLine> lines;           // axes, arrow strokes, ticks
    std::vector<CurveLabel> labels;     // "X", "Y", then the tick numbers
    // The curve's pieces inside the y range, each a line through its points; a piece ends
    // where the function leaves the range, cannot be computed or jumps across a pole.
    std::vector<std::vector<QPoint>> curve;
    QString refused;                    // why nothing was built or plotted; empty when built
};

// Size of a label text in "Times New Roman" at size points (a trailing blank counts as "_").
QSize MeasureLabelText(const QString& text, float size);
// The text's layout box in rect: as wide as rect, as high as the text, 2 pixels below the
// top or centred when the text is lower than the rectangle.
QRect LabelLayoutBox(const QString& text, float size, const RectLTRB& rect);
// Adds the text as glyph outlines of "Times New Roman" at em size `size` pixels.
void AddLabelPath(const QString& text, float size, bool centred, const RectLTRB& rect, QPainterPath& path);

class CCurveGraph {
public:
    CCurveGraph(IMathEvent* owner, const RectLTRB& rect);
    ~CCurveGraph();
    CCurveGraph(const CCurveGraph&) = delete;
    CCurveGraph& operator=(const CCurveGraph&) = delete;

    void SetFormula(std::unique_ptr<FormulaRecord> formula);
    const FormulaRecord* GetFormula() const { return formula_.get(); }

    void Draw(QPainter& painter) const;
    void BuildCurve(QPainterPath& path) const;
    CurveGeometry BuildGeometry() const;
    // Empty when the ranges and steps can be plotted, else the message shown instead.
    QString CheckRanges() const;

    int MapX(float x) const;
    int MapY(float y) const;
    // The formula's value with its one variable at x; false when it cannot be computed.
    bool EvaluateAt(const QString& name, float x, double& value) const;
    // l, t, r, b of the box the axes are mapped into.
    RectLTRB AxisBox() const;
    const RectLTRB& GetRect() const { return rect_; }
    void SetRect(const RectLTRB& rect) { rect_ = rect; }

    float XMax = 1, XMin = 0, XStep = 1, XZero = 0;
    float YMax = 1, YMin = 0, YStep = 1, YZero = 0;

private:
    IMathEvent* owner_;
    std::unique_ptr<FormulaRecord> formula_;
    RectLTRB rect_;
};
