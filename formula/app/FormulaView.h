#pragma once
// The box that holds and shows one formula: a white panel with a black frame, the formula
// in it (with its computed value when asked) and a frame around the node last clicked.

#include "types.h"

#include <QString>

#include <memory>

class CMathNode;
class FormulaRecord;
class IMathEvent;
class QPainter;

class CFormulaView {
public:
    // Makes the level fonts at base size 16.
    explicit CFormulaView(IMathEvent* owner);
    ~CFormulaView();
    CFormulaView(const CFormulaView&) = delete;
    CFormulaView& operator=(const CFormulaView&) = delete;

    void Draw(QPainter& painter) const;
    // A new formula from Formavia text: laid out, then the owner redraws.
    void SetMathML(const QString& text);
    // A new formula from typed linear text; a refused text gives an empty formula and
    // keeps the reason in LinearError().
    void SetLinearText(const QString& text);
    // Places the formula 10 pixels right of and below the view's top-left corner.
    void Layout();

    FormulaRecord* GetRecord() const { return record_.get(); }
    // Takes a record as the view's formula (not laid out; the highlighted node is cleared).
    void SetRecord(std::unique_ptr<FormulaRecord> record);
    // A record with a root.
    bool HasFormula() const;

    CMathNode* GetHighlighted() const { return highlighted_; }
    void SetHighlighted(CMathNode* node) { highlighted_ = node; }
    bool GetValuesShown() const { return valuesShown_ != 0; }
    void SetValuesShown(bool shown) { valuesShown_ = shown ? 1 : 0; }
    const RectLTRB& GetRect() const { return rect_; }
    void SetRect(const RectLTRB& rect) { rect_ = rect; }
    Color GetBackground() const { return background_; }
    // Why the last typed text gave no formula; empty when it gave one.
    const QString& LinearError() const { return linearError_; }
    // Why the last calculation gave no value, shown under the formula; empty after a
    // successful one or a new formula.
    const QString& CalculationError() const { return calculationError_; }
    void SetCalculationError(const QString& text) { calculationError_ = text; }

private:
    std::unique_ptr<FormulaRecord> record_;
    CMathNode* highlighted_ = nullptr;
    IMathEvent* owner_ = nullptr;
    RectLTRB rect_;
    Color background_{0xFFFFFFFFu};
    int valuesShown_ = 0;
    QString linearError_;
    QString calculationError_;
};
