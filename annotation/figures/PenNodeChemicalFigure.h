#pragma once
// Chemistry apparatus drawn anew from the rectangle on every draw: 37 kinds of glassware,
// implements, tubes and flames. A vessel shows a liquid below a level that handle 104
// drags; the surface stays level on the screen however the figure is turned.

#include "PenNodeFixFigure.h"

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

class PenNode_ChemicalFigure : public PenNode_FixFigure {
public:
    static constexpr int kKindCount = 37;
    enum Kind { Beaker = 0, Funnel = 3, SpiritLamp = 4, Cylinder = 5, TestTube = 6, Condenser = 11, GlassRod = 13,
                IronStand = 18, LayeredFlame = 21, Crucible = 23, GasGenerator = 26, StopperedTube = 29 };

    PenNode_ChemicalFigure();
    PenNode_ChemicalFigure(const PenNode_ChemicalFigure& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void DrawSelection(QPainter& dc) override;
    int HitTestHandle(int x, int y) override;
    void DragHandle(int x0, int y0, int x1, int y1) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void BuildPath(PathBuilder& path) override;
    void SetFigureRect(int left, int top, int right, int bottom) override;

    PointI GetLevelPoint() const { return level_; }
    void SetLevelPoint(PointI p) { level_ = p; }
    int GetLiquidFlag() const { return liquid_; }
    bool HasLevelAnchor() const { return anchor_.has_value(); }
    RectLTRB GetHandleRect(int code, int size);

    // The liquid's colour, whatever the figure's colour.
    static QColor LiquidColor() { return QColor(0, 200, 150, 80); }

private:
    // The liquid under the level's screen row, within the transformed path.
    void DrawLiquid(QPainter& dc, const QPainterPath& transformed);
    QPoint AnchorOnScreen() const;

    PointI level_;
    int32_t liquid_ = 1;
    std::optional<PointI> anchor_;   // working data, neither saved nor copied
};
