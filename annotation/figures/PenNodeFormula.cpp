/*
 * Wraps a FormulaRecord as a page object. Every record it holds is a copy set to keep value
 * strings, and it is drawn through the object's matrix in the object's colour, showing the values
 * and the result when the mode is 1. The record is replaced by copying, by Load when a read is
 * whole, and by SetRecord; changes that alter the picture call Touch.
 */
#include "PenNodeFormula.h"

#include "DataStream.h"
#include "FormulaRecord.h"
#include "FormulaRecordHolder.h"
#include "MathText.h"
#include "PenNodeType.h"
#include "RecordLimits.h"

namespace {

// The annotation program shows the given values under a formula.
std::unique_ptr<FormulaRecord> keptCopy(const FormulaRecord& record)
{
    std::unique_ptr<FormulaRecord> copy = record.Clone();
    copy->SetKeepValueStrings(true);
    return copy;
}

} // namespace

PenNode_Formula::PenNode_Formula() : record_(std::make_unique<FormulaRecord>())
{
    SetTypeTag(PenNodeType::Formula);
    // The default record keeps value strings like every copied one, so all records behave the same
    // in mode 1.
    record_->SetKeepValueStrings(true);
}

PenNode_Formula::PenNode_Formula(const FormulaRecord& record) : record_(keptCopy(record))
{
    SetTypeTag(PenNodeType::Formula);
}

PenNode_Formula::PenNode_Formula(const PenNode_Formula& other)
    : PenNode(other), record_(keptCopy(*other.record_)), mode_(other.mode_)
{
}

PenNode_Formula::~PenNode_Formula() = default;

std::unique_ptr<PenNode> PenNode_Formula::Clone() const
{
    return std::make_unique<PenNode_Formula>(*this);
}

int PenNode_Formula::IsEqual(const PenNode* other) const
{
    const auto* formula = dynamic_cast<const PenNode_Formula*>(other);
    // Only the draw mode and the base fields are compared; the records are not.
    if (!formula || formula->mode_ != mode_)
        return 0;
    return PenNode::IsEqual(other);
}

void PenNode_Formula::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        dc.setTransform(matrix_->toQTransform(), true);
        // Set on this thread just before drawing, so every formula shows its own colour.
        SetMathTextColor(color_);
        if (mode_ == 1)
            record_->DrawWithValues(dc);
        else
            record_->Draw(dc);
    });
}

void PenNode_Formula::RecalcBounds() {}

void PenNode_Formula::Save(DataStream& ds)
{
    PenNode::Save(ds);
    // The mode is written before the record; Load reads them in that order.
    ds.WriteInt(mode_);
    record_->Save(ds);
}

void PenNode_Formula::Load(DataStream& ds)
{
    PenNode::Load(ds);
    ds.ReadInt(mode_);
    // A failed mode read keeps the current record.
    if (ds.Failed())
        return;
    auto record = std::make_unique<FormulaRecord>();
    record->SetKeepValueStrings(true);
    // A record that does not read whole stops the document's read like a short one.
    if (!record->Load(ds)) {
        record::Fail(ds);
        return;
    }
    record_ = std::move(record);
    // The loaded colour is passed on to the math text as well.
    SetColor(color_);
}

void PenNode_Formula::SetAlpha(uint8_t alpha)
{
    PenNode::SetAlpha(alpha);
    // An alpha change also changes the colour the math text is drawn in.
    SetMathTextColor(color_);
}

void PenNode_Formula::SetColor(Color c)
{
    PenNode::SetColor(c);
    SetMathTextColor(color_);
}

void PenNode_Formula::CollectVariables(QStringList& names) const
{
    record_->CollectVariables(names);
}

void PenNode_Formula::SetVariableValues(const QStringList& values)
{
    Touch();
    record_->SetVariableValues(values);
}

bool PenNode_Formula::Calculate()
{
    // The result shows with the values.
    Touch();
    // The record computes the result itself; the return value reports whether it succeeded.
    return record_->Calculate();
}

void PenNode_Formula::SetRecord(const IFormulaRecord& record)
{
    // Only a FormulaRecordHolder is taken; any other IFormulaRecord leaves the object as it was,
    // with no Touch.
    if (const auto* holder = dynamic_cast<const FormulaRecordHolder*>(&record)) {
        record_ = keptCopy(holder->Record());
        Touch();
    }
}
