#pragma once
// The formula engine's record behind the document's formula contract, so the document can
// insert a handed-over formula without knowing the engine.

#include "DocumentServices.h"
#include "FormulaRecord.h"

#include <memory>

class FormulaRecordHolder : public IFormulaRecord {
public:
    FormulaRecordHolder();
    explicit FormulaRecordHolder(const FormulaRecord& record);

    void Load(DataStream& ds) override;
    // Reads a hand-over payload or a stored record; false (record unchanged) when it does
    // not read whole.
    bool LoadRecord(DataStream& ds);
    RectLTRB Layout(const RectLTRB& rect) override;
    std::unique_ptr<IFormulaRecord> Clone() const override;

    FormulaRecord& Record() { return *record_; }
    const FormulaRecord& Record() const { return *record_; }

private:
    std::unique_ptr<FormulaRecord> record_;
};
