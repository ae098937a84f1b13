#pragma once
// Ready-made figures of the maths lesson, rebuilt from the rectangle on every draw: plane
// and spatial coordinate axes, whose origin and unit mark have handles of their own, and
// a one-period wave in two orientations.

#include "PenNodeFixFigure.h"

class PenNode_MathsFigure : public PenNode_FixFigure {
public:
    enum Kind { PlaneAxes = 0, SpatialAxes = 1, WaveUp = 2, WaveDown = 3 };
    enum Handle { OriginHandle = 104, UnitHandle = 105 };

    PenNode_MathsFigure();
    PenNode_MathsFigure(const PenNode_MathsFigure& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void DrawSelection(QPainter& dc) override;
    // Edge handles 100 to 103, then the origin and the unit mark, then the common handles.
    int HitTestHandle(int x, int y) override;
    void DragHandle(int x1, int y1, int x2, int y2) override;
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
        origin_ = origin;
        unit_ = unit;
    }
    // The handle square of an edge (100 to 103), the origin (104) or the unit mark (105);
    // empty for a handle the figure does not have.
    RectLTRB GetHandleRect(int code, int size) const;

private:
    bool IsAxes() const { return kind_ == PlaneAxes || kind_ == SpatialAxes; }
    // After an edge drag: a coordinate that left the bounds goes to their centre.
    void KeepPointsInside();
    void BuildAxes(PathBuilder& path, int64_t L, int64_t T, int64_t R, int64_t B);

    PointI origin_;
    PointI unit_;
    // The axes built their handle line at least once (the wave kinds have none).
    bool hasHandleLine_ = false;
};
