#pragma once
// One formula as the programs hold and exchange it: the root row, the rectangle it was
// laid out in, the last computed value and, once values were given, the result row (the
// formula with the values in place). The annotation program also keeps the given values
// as "name:value" strings; the formula program does not (see SetKeepValueStrings).

#include "MathNode.h"

#include <QStringList>

#include <memory>

class DataStream;
class QPainter;

class FormulaRecord {
public:
    FormulaRecord();
    ~FormulaRecord();
    FormulaRecord(const FormulaRecord&) = delete;
    FormulaRecord& operator=(const FormulaRecord&) = delete;

    // Whether records made from now on keep the given values and draw a line for each.
    // The annotation program turns it on at start; the formula program leaves it off.
    static void SetKeepValueStringsDefault(bool keep);
    static bool KeepValueStringsDefault();
    void SetKeepValueStrings(bool keep) { keepValueStrings_ = keep; }
    bool KeepValueStrings() const { return keepValueStrings_; }

    void CopyFrom(const FormulaRecord& other);
    std::unique_ptr<FormulaRecord> Clone() const;

    // Places the root with its top-left at (x, y); stores and returns its rectangle.
    RectLTRB Layout(int x, int y, int right);
    void Draw(QPainter& painter) const;
    // The formula, the given values, the result row and a row "= value" under it.
    void DrawWithValues(QPainter& painter) const;
    // The rows DrawWithValues adds under the formula, laid out: one "name = value" line per
    // kept value string, then "= value". Empty without a result row.
    std::vector<std::unique_ptr<CRowNode>> LayoutValueRows() const;

    // The variables of what the formula computes (after its last top-level "=").
    void CollectVariables(QStringList& names) const;
    // Builds the result row below the formula from "name:value" strings.
    void SetVariableValues(const QStringList& values);
    // Computes the result row. On failure the value stays as it was and the result row is
    // dropped, so a formula that cannot be computed is not shown with a result.
    bool Calculate();

    // The hand-over form: nothing at all without a root.
    void Write(DataStream& stream) const;
    // The stored form: the hand-over form (an empty row standing in for a missing root so
    // the record always reads back), then the value strings.
    void Save(DataStream& stream) const;
    // Reads a stored record or a hand-over payload. On a truncated or impossible record it
    // returns false and the record is left as it was.
    bool Load(DataStream& stream);

    CRowNode* GetRoot() const { return root_.get(); }
    void SetRoot(std::unique_ptr<CRowNode> root) { root_ = std::move(root); }
    CRowNode* GetResult() const { return result_.get(); }
    const RectLTRB& GetRect() const { return rect_; }
    float GetValue() const { return value_; }
    void SetValue(float value) { value_ = value; }
    const QStringList& GetValueStrings() const { return valueStrings_; }
    bool HasResult() const { return result_ != nullptr; }
    // True without a root or with a root that holds nothing to show.
    bool IsEmpty() const;

private:
    std::unique_ptr<CRowNode> root_;
    RectLTRB rect_;
    std::unique_ptr<CRowNode> result_;
    float value_ = 0;
    QStringList valueStrings_;
    bool keepValueStrings_;
};
