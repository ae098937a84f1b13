#pragma once
// A stroke-order object: one character on a writing grid that can play its strokes one
// by one (one step per timer tick of the main window).

#include "DocumentServices.h"
#include "PenNode.h"
#include "StrokeOrder.h"

#include <memory>

class PenNode_Stroke : public PenNode, public IStrokeObject {
public:
    PenNode_Stroke();
    explicit PenNode_Stroke(const CStrokeOrder& record);
    PenNode_Stroke(const PenNode_Stroke& other);
    ~PenNode_Stroke() override;

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void RecalcBounds() override;
    // Keeps the glyph's proportions: the height follows the width.
    void SetBounds(const RectLTRB& rect) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Not while its strokes play one by one.
    bool KeptInPagePicture() const override { return stepping_ == 0; }

    IStrokeOrder* GetCharacter() override { return record_.get(); }
    // Holds a copy; a record of another kind is ignored.
    void SetCharacter(const IStrokeOrder& record) override;
    void ResetStepping() override;
    // -1 when not stepping; else the next step, and stepping ends when it reaches the count.
    int NextStroke() override;

    const CStrokeOrder& Record() const { return *record_; }
    bool IsStepping() const { return stepping_ != 0; }
    int GetShownStroke() const { return shownStroke_; }

private:
    void DrawGrid(QPainter& dc) const;

    std::unique_ptr<CStrokeOrder> record_;
    int32_t stepping_ = 0;
    int32_t shownStroke_ = 0;
};
