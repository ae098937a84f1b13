#pragma once
// A formula on a page: the formula engine's record drawn through the object's matrix in
// the object's colour, with the given values and the result in draw mode 1.

#include "DocumentServices.h"
#include "PenNode.h"

#include <memory>

class FormulaRecord;

class PenNode_Formula : public PenNode, public IFormulaObject {
public:
    // Holds an empty record, so a formula made by the factory saves and loads.
    PenNode_Formula();
    // Keeps a copy of the record.
    explicit PenNode_Formula(const FormulaRecord& record);
    PenNode_Formula(const PenNode_Formula& other);
    ~PenNode_Formula() override;

    std::unique_ptr<PenNode> Clone() const override;
    // Equal to another formula object with the same draw mode and equal common fields,
    // whatever formulas they hold.
    int IsEqual(const PenNode* other) const override;
    void Draw(QPainter& dc) override;
    // The bounds stay as placed.
    void RecalcBounds() override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void SetAlpha(uint8_t alpha) override;
    void SetColor(Color c) override;
    // Drawn from the record, which changes only through the calls below.
    bool KeptInPagePicture() const override { return true; }

    int GetMode() const override { return mode_; }
    void SetMode(int mode) override
    {
        if (mode != mode_)
            Touch();
        mode_ = mode;
    }
    void CollectVariables(QStringList& names) const override;
    void SetVariableValues(const QStringList& values) override;
    bool Calculate() override;
    void SetRecord(const IFormulaRecord& record) override;

    const FormulaRecord& GetRecord() const { return *record_; }

private:
    std::unique_ptr<FormulaRecord> record_;
    int32_t mode_ = 0;
};
