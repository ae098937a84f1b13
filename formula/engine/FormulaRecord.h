#pragma once
// One formula as the programs hold and exchange it: the root row, the rectangle it was
// laid out in, the last computed value and, once values were given, the result row (the
// formula with the values in place). The annotation program also keeps the given values
// as "name:value" strings; the formula program does not (see SetKeepValueStrings).

#include "MathMLImport.h"
#include "MathNode.h"

#include <QStringList>

#include <memory>

class DataStream;
class QPainter;

// The largest formula the formula program makes: its markup import reads at most
// kMaxMathMLLength characters, and the shortest element that makes a node ("<:mi/>") has 6.
// A hand-over carries the formula and its result row, each no larger; a node record takes
// at most 36 bytes besides its text's 2 bytes a character. Larger hand-overs are refused.
inline constexpr int kMaxHandOverTreeNodes = kMaxMathMLLength / 6;
inline constexpr int kMaxHandOverNodes = 2 * kMaxHandOverTreeNodes;
inline constexpr int kMaxHandOverTextLength = kMaxMathMLLength;   // one node's text
inline constexpr int kMaxHandOverBytes = 2 * (kMaxHandOverTreeNodes * 36 + 2 * kMaxMathMLLength) + 64;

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
    // Whether the formula and its result row stay within what the formula program makes:
    // kMaxHandOverNodes nodes, none with a text over kMaxHandOverTextLength.
    bool WithinHandOverLimits() const;
    // Reads a stored record or a hand-over payload. On a truncated or impossible record it
    // returns false and the record is left as it was. A stored value that its result row
    // computes to (as a float) is taken in full from the row.
    bool Load(DataStream& stream);

    CRowNode* GetRoot() const { return root_.get(); }
    void SetRoot(std::unique_ptr<CRowNode> root) { root_ = std::move(root); }
    CRowNode* GetResult() const { return result_.get(); }
    const RectLTRB& GetRect() const { return rect_; }
    // The computed value in full; records and hand-overs carry it as a float.
    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }
    const QStringList& GetValueStrings() const { return valueStrings_; }
    bool HasResult() const { return result_ != nullptr; }
    // True without a root or with a root that holds nothing to show.
    bool IsEmpty() const;

private:
    std::unique_ptr<CRowNode> root_;
    RectLTRB rect_;
    std::unique_ptr<CRowNode> result_;
    double value_ = 0;
    QStringList valueStrings_;
    bool keepValueStrings_;
};
