/*
 * Owns one formula-engine record, always created or cloned with value strings kept, and forwards
 * loading, layout and cloning to it.
 */
#include "FormulaRecordHolder.h"

#include "DataStream.h"

FormulaRecordHolder::FormulaRecordHolder() : record_(std::make_unique<FormulaRecord>())
{
    record_->SetKeepValueStrings(true);
}

FormulaRecordHolder::FormulaRecordHolder(const FormulaRecord& record) : record_(record.Clone())
{
    record_->SetKeepValueStrings(true);
}

void FormulaRecordHolder::Load(DataStream& ds)
{
    // The load result is dropped here; LoadRecord hands it to callers that need it.
    LoadRecord(ds);
}

bool FormulaRecordHolder::LoadRecord(DataStream& ds)
{
    return record_->Load(ds);
}

RectLTRB FormulaRecordHolder::Layout(const RectLTRB& rect)
{
    // A record without a root has nothing to lay out, so the rectangle comes back unchanged.
    if (!record_->GetRoot())
        return rect;
    return record_->Layout(rect.left, rect.top, rect.right);
}

std::unique_ptr<IFormulaRecord> FormulaRecordHolder::Clone() const
{
    return std::make_unique<FormulaRecordHolder>(*record_);
}
