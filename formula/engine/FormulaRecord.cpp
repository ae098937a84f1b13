/*
 * Holds one formula: its root row, the rect from its last layout, an optional result row, the
 * computed value and optional value strings. SetVariableValues builds the result row from a copy
 * of the root with the given values substituted and places it under the formula. Calculate
 * evaluates that row into value_. DrawWithValues then draws the formula, the result row and the "=
 * value" rows that LayoutValueRows builds. Save and Write store the record in a fixed field order,
 * which Load reads back. Whether value strings are kept is taken from a process-wide default when
 * a record is constructed.
 */
#include "FormulaRecord.h"

#include "DataStream.h"
#include "MathEval.h"
#include "MathText.h"
#include "NumberText.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// The default is copied into each record when it is constructed, so changing it later leaves
// existing records as they are.
bool g_keepValueStrings = false;

// A null row gives null. The downcast relies on the clone of a row being a row.
std::unique_ptr<CRowNode> cloneRow(const CRowNode* row)
{
    if (!row)
        return nullptr;
    std::unique_ptr<CMathNode> copy = row->Clone();
    return std::unique_ptr<CRowNode>(static_cast<CRowNode*>(copy.release()));
}

std::unique_ptr<CMathNode> leaf(int kind, const QString& text)
{
    std::unique_ptr<CMathNode> n = CreateMathNode(kind);
    n->SetText(text);
    return n;
}

// Reads a row record that must be a plain row.
std::unique_ptr<CRowNode> readRow(DataStream& stream)
{
    auto row = std::make_unique<CRowNode>();
    // A read that succeeds but yields another node kind is refused like a failed read.
    if (!row->Read(stream) || row->GetKind() != kMathRow)
        return nullptr;
    return row;
}

// The float a record carries for a value; past the float range an infinity, which is
// written as zero.
float carriedValue(double v)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    // For example, 1e40 becomes +infinity rather than being cast out of range.
    if (v > kLargest)
        return std::numeric_limits<float>::infinity();
    if (v < -kLargest)
        return -std::numeric_limits<float>::infinity();
    return float(v);
}

// Lays the row out with its top-left at (x, y), whatever part of it rises above its first
// line (a fraction's numerator, a raised exponent).
RectLTRB layoutAt(CRowNode& row, int x, int y)
{
    const RectLTRB r = row.Layout({x, y, x, y});
    // For example, if the layout for y = 100 puts a numerator's top at 92, the row is moved down 8
    // pixels.
    if (r.top == y)
        return r;
    row.Offset(0, y - r.top);
    return row.GetRect();
}

} // namespace

FormulaRecord::FormulaRecord() : keepValueStrings_(g_keepValueStrings) {}
FormulaRecord::~FormulaRecord() = default;

void FormulaRecord::SetKeepValueStringsDefault(bool keep)
{
    g_keepValueStrings = keep;
}

bool FormulaRecord::KeepValueStringsDefault()
{
    return g_keepValueStrings;
}

void FormulaRecord::CopyFrom(const FormulaRecord& other)
{
    // Copying onto itself does nothing. Otherwise both rows are deep-cloned, so the copy shares no
    // nodes with other.
    if (&other == this)
        return;
    root_ = cloneRow(other.root_.get());
    rect_ = other.rect_;
    result_ = cloneRow(other.result_.get());
    value_ = other.value_;
    valueStrings_ = other.valueStrings_;
    keepValueStrings_ = other.keepValueStrings_;
}

std::unique_ptr<FormulaRecord> FormulaRecord::Clone() const
{
    auto copy = std::make_unique<FormulaRecord>();
    copy->CopyFrom(*this);
    return copy;
}

namespace {

// Counts the tree's nodes into count; false once a text is too long or the count passes
// the limit (the walk stops there).
bool CountWithinLimits(const CMathNode& node, int& count)
{
    // The count rises before the check, so the walk fails on node number kMaxHandOverNodes + 1 or
    // on the first text that is too long.
    if (++count > kMaxHandOverNodes || node.GetText().size() > kMaxHandOverTextLength)
        return false;
    if (const CRowNode* row = node.AsRow())
        for (const auto& child : row->Children())
            if (!CountWithinLimits(*child, count))
                return false;
    return true;
}

} // namespace

bool FormulaRecord::WithinHandOverLimits() const
{
    int count = 0;
    // One counter runs through both trees, so the node limit covers root and result together. A
    // missing tree counts as within the limits.
    return (!root_ || CountWithinLimits(*root_, count)) && (!result_ || CountWithinLimits(*result_, count));
}

bool FormulaRecord::IsEmpty() const
{
    return !root_ || root_->ChildCount() == 0;
}

RectLTRB FormulaRecord::Layout(int x, int y, int right)
{
    // Without a root, rect_ is left unchanged and the caller gets a one-line rect.
    const int h = MathAHeight();
    const RectLTRB r{x, y, right, y + h};
    if (!root_)
        return r;
    rect_ = root_->Layout(r);
    return rect_;
}

void FormulaRecord::Draw(QPainter& painter) const
{
    if (root_)
        root_->DrawTo(painter);
}

std::vector<std::unique_ptr<CRowNode>> FormulaRecord::LayoutValueRows() const
{
    std::vector<std::unique_ptr<CRowNode>> rows;
    // No rows until SetVariableValues has made a result row.
    if (!root_ || !result_)
        return rows;
    auto makeRow = [&rows](std::vector<std::unique_ptr<CMathNode>> nodes, int x, int y) {
        auto row = std::make_unique<CRowNode>();
        for (auto& n : nodes)
            row->AddChild(std::move(n));
        row->Layout({x, y, x, y});
        rows.push_back(std::move(row));
    };
    QStringList variables;
    CollectVariables(variables);
    const int h = MathAHeight();
    RectLTRB p = root_->GetRect();
    // Rows begin half a line to the right of the formula and just below it, each further row one
    // line lower.
    p.OffsetRect(h / 2, root_->GetRect().Height());
    // With variables, the "= value" row goes under the result row. Without them it sits directly
    // under the formula, and the result row is not drawn.
    if (!variables.isEmpty()) {
        if (keepValueStrings_) {
            for (const QString& entry : valueStrings_) {
                // Each entry is split at its first colon: "x:2" shows as x = 2, with the value
                // re-read through CalTextValue and then formatted. An entry with no colon is all
                // name with an empty value.
                const qsizetype colon = entry.indexOf(QLatin1Char(':'));
                const QString name = colon < 0 ? entry : entry.left(colon);
                const QString value = colon < 0 ? QString() : entry.mid(colon + 1);
                std::vector<std::unique_ptr<CMathNode>> nodes;
                nodes.push_back(leaf(kMathIdentifier, name));
                nodes.push_back(leaf(kMathOperator, QStringLiteral("=")));
                nodes.push_back(leaf(kMathNumber, FormatMathNumber(CalTextValue(value))));
                makeRow(std::move(nodes), p.left, p.top);
                p.OffsetRect(0, h);
            }
        }
        p = result_->GetRect();
        p.OffsetRect(h / 2, result_->GetRect().Height());
    }
    std::vector<std::unique_ptr<CMathNode>> nodes;
    nodes.push_back(leaf(kMathOperator, QStringLiteral("=")));
    nodes.push_back(leaf(kMathNumber, FormatMathNumber(value_)));
    makeRow(std::move(nodes), p.left, p.top);
    return rows;
}

void FormulaRecord::DrawWithValues(QPainter& painter) const
{
    if (!root_)
        return;
    root_->DrawTo(painter);
    if (!result_)
        return;
    QStringList variables;
    CollectVariables(variables);
    // This matches LayoutValueRows, which places the value row under the result row only when
    // variables exist.
    if (!variables.isEmpty())
        result_->DrawTo(painter);
    for (const auto& row : LayoutValueRows())
        row->DrawTo(painter);
}

void FormulaRecord::CollectVariables(QStringList& names) const
{
    if (!root_)
        return;
    root_->CloneExpression()->CollectVariables(names);
}

void FormulaRecord::SetVariableValues(const QStringList& values)
{
    if (!root_)
        return;
    // Without keepValueStrings_, valueStrings_ keeps whatever it held before.
    if (keepValueStrings_)
        valueStrings_ = values;
    result_ = cloneRow(root_.get());
    result_->SubstituteValues(values);
    result_->PrepareResult();
    const int h = MathAHeight();
    // Starts at rect_'s top-left corner from the last Layout. With height 40, two kept strings and
    // a line of 20, dy = 44 + 40 = 84, leaving room for the name = value rows.
    const RectLTRB r = layoutAt(*result_, rect_.left, rect_.top);
    int dy = int(r.Height() * 1.1);
    if (keepValueStrings_)
        dy += int(valueStrings_.size()) * h;
    result_->Offset(h / 2, dy);
}

bool FormulaRecord::Calculate()
{
    if (!result_)
        return false;
    double v = 0;
    // On failure the result row is dropped, so no value rows are drawn and Write records no
    // result. value_ keeps its earlier number.
    if (!result_->CloneExpression()->Evaluate(v)) {
        result_.reset();
        return false;
    }
    value_ = v;
    return true;
}

void FormulaRecord::Write(DataStream& stream) const
{
    // Without a root nothing at all is written. Save covers that case by writing an empty row in
    // its place.
    if (!root_)
        return;
    root_->Write(stream);
    stream.WriteRect(rect_);
    // Field order: root row, rect, value, result flag, then the optional result row. Load reads
    // them in this same order.
    stream.WriteFloat(carriedValue(value_));
    stream.WriteInt(result_ ? 1 : 0);
    if (result_)
        result_->Write(stream);
}

void FormulaRecord::Save(DataStream& stream) const
{
    if (root_) {
        Write(stream);
    } else {
        // An empty plain row, so that Load's readRow still accepts this record.
        CRowNode().Write(stream);
        stream.WriteRect(rect_);
        stream.WriteFloat(carriedValue(value_));
        stream.WriteInt(0);
    }
    // Value strings always follow. Load reads them only when four bytes remain, so records written
    // without them still load.
    stream.WriteStringArray(valueStrings_);
}

bool FormulaRecord::Load(DataStream& stream)
{
    std::unique_ptr<CRowNode> root = readRow(stream);
    if (!root)
        return false;
    RectLTRB rect;
    float value = 0;
    int32_t hasResult = 0;
    stream.ReadRect(rect).ReadFloat(value).ReadInt(hasResult);
    // The chained reads are checked once here. Any failure returns before a member is touched, so
    // a failed Load leaves the record as it was.
    if (stream.Failed())
        return false;
    std::unique_ptr<CRowNode> result;
    // Only a flag of exactly 1 means a result row follows.
    if (hasResult == 1) {
        result = readRow(stream);
        if (!result)
            return false;
    }
    QStringList strings;
    if (stream.CanRead(4)) {
        stream.ReadStringArray(strings);
        if (stream.Failed())
            return false;
    }
    // The record carries the value as the text of a float: rounded, and 0 for a value past
    // the float range. Where the result row computes to a value written as the same text,
    // the value shows as computed (123456790, not 123456792; 1e40 and 3.33333333333333e-7,
    // not 0), and written again it gives the same bytes.
    double full = value;
    if (result) {
        double computed = 0;
        if (result->CloneExpression()->Evaluate(computed)
            && FormatFloatText(carriedValue(computed)) == FormatFloatText(value))
            full = computed;
    }
    // A loaded record replaces what the record held.
    root_ = std::move(root);
    rect_ = rect;
    value_ = full;
    result_ = std::move(result);
    valueStrings_ = strings;
    return true;
}
