#pragma once
// Ready-made figures of the maths lesson, rebuilt from the rectangle on every draw: plane
// and spatial coordinate axes, whose origin and unit mark have handles of their own, and
// a one-period wave in two orientations.

#include "MathsFigureBase.h"

class PenNode_MathsFigure : public PenNode_MathsBase {
public:
    enum Kind { PlaneAxes = 0, SpatialAxes = 1, WaveUp = 2, WaveDown = 3 };
    enum Handle { OriginHandle = 104, UnitHandle = 105 };

    PenNode_MathsFigure();
    PenNode_MathsFigure(const PenNode_MathsFigure& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void BuildPath(PathBuilder& path) override;
    // At least 70 x 70; the axes start with the origin in the centre and a unit of 40.
    void SetFigureRect(int left, int top, int right, int bottom) override;

    // The origin and the unit mark in untransformed page coordinates; (0, 0) is not set.
    PointI GetOrigin() const { return origin_; }
    PointI GetUnitMark() const { return unit_; }
    void SetAdjustPoints(PointI origin, PointI unit)
    {
        Touch();
        origin_ = origin;
        unit_ = unit;
    }
    // The handle square of an edge (100 to 103), the origin (104) or the unit mark (105);
    // empty for a handle the figure does not have.
    RectLTRB GetHandleRect(int code, int size) const;

protected:
    // The origin and the unit mark, once the axes have built their handle line.
    int HitPartHandle(int x, int y) override;
    std::vector<RectLTRB> ShownPartHandles() const override;
    // After an edge drag: a coordinate that left the bounds goes to their centre.
    void EdgeMoved() override;
    // The origin or the unit mark, each axis on its own, strictly inside the working rectangle.
    void DragPart(int code, int64_t dx, int64_t dy) override;

private:
    bool IsAxes() const { return kind_ == PlaneAxes || kind_ == SpatialAxes; }
    void BuildAxes(PathBuilder& path, int64_t L, int64_t T, int64_t R, int64_t B);

    PointI origin_;
    PointI unit_;
    // The axes built their handle line at least once (the wave kinds have none).
    bool hasHandleLine_ = false;
};
