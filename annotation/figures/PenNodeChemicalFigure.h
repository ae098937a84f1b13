#pragma once
// Chemistry apparatus drawn anew from the rectangle on every draw: 37 kinds of glassware,
// implements, tubes and flames. A vessel shows a liquid below a level that handle 104
// drags; the surface stays level on the screen however the figure is turned.

#include "SubjectFigure.h"

#include <optional>

// What a kind's builder works on: the path, the working rectangle (which its size rule
// may change), the level point, the liquid flag and the level anchor.
struct ChemicalBuild {
    PathBuilder& path;
    int l, t, r, b;
    PointI& level;
    int32_t& liquid;
    std::optional<PointI>& anchor;

    // The level anchor at the level point.
    void PlaceAnchor() { anchor = level; }
};

// Builders by kind range; false for a kind the range does not hold.
bool BuildGlassware(int kind, ChemicalBuild& c);   // kinds 0 to 15
bool BuildLabware(int kind, ChemicalBuild& c);     // kinds 16 to 36
// Forgets the widths that kinds 21 and 26 remember between builds.
void ResetRememberedChemicalWidths();

class PenNode_ChemicalFigure : public PenNode_SubjectFigure {
public:
    static constexpr int kKindCount = 37;
    enum Kind { Beaker = 0, Funnel = 3, SpiritLamp = 4, Cylinder = 5, TestTube = 6, Condenser = 11, GlassRod = 13,
                IronStand = 18, LayeredFlame = 21, Crucible = 23, GasGenerator = 26, StopperedTube = 29 };

    PenNode_ChemicalFigure();
    PenNode_ChemicalFigure(const PenNode_ChemicalFigure& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void BuildPath(PathBuilder& path) override;
    void SetFigureRect(int left, int top, int right, int bottom) override;
    // Not the layered flame and the gas generator: each takes the width another figure of
    // its kind left, so it may draw differently with nothing of its own changed.
    bool KeptInPagePicture() const override { return kind_ != LayeredFlame && kind_ != GasGenerator; }

    PointI GetLevelPoint() const { return level_; }
    void SetLevelPoint(PointI p)
    {
        Touch();
        level_ = p;
    }
    int GetLiquidFlag() const { return liquid_; }
    bool HasLevelAnchor() const { return anchor_.has_value(); }

    // The liquid's colour, whatever the figure's colour.
    static QColor LiquidColor() { return QColor(0, 200, 150, 80); }

protected:
    // The level handle, where the last build placed an anchor.
    int LastHandle() const override { return anchor_ ? subject::HandleAdjust : subject::HandleBottom; }
    RectLTRB PartHandleRect(int code, int size) override;
    // A level left outside the new rectangle goes to its middle; a side edge centres it.
    void EdgeMoved(int code) override;
    // The level moves up and down; the iron stand's rod sideways within its band.
    void DragPart(int code, int64_t dx, int64_t dy) override;
    // The liquid under the level's screen row, within the transformed path.
    void DrawInside(QPainter& dc, const QPainterPath& transformed) override;
    void DrawPartHandles(QPainter& dc) override;
    // The layered flame and the gas generator take a width another figure of theirs left.
    bool BuildInputs(std::vector<int64_t>& out) const override
    {
        out = {level_.x, level_.y, liquid_, anchor_.has_value(), anchor_ ? anchor_->x : 0, anchor_ ? anchor_->y : 0};
        return kind_ != LayeredFlame && kind_ != GasGenerator;
    }

private:

    PointI level_;
    int32_t liquid_ = 1;
    std::optional<PointI> anchor_;   // working data, neither saved nor copied
};
