#pragma once
// Arc, sector and angle: a fixed figure on the square of its bounds between a start and
// an end angle (degrees, clockwise on screen). Two handles turn the angles; a selected
// angle shows its value.

#include "PenNodeFixFigure.h"

class PenNode_ArcAndAngle : public PenNode_FixFigure {
public:
    enum Kind { Arc = 0, Sector = 1, Angle = 2 };
    enum Handle { StartHandle = 101, EndHandle = 102 };
    static constexpr int kAngleHandleSize = 20;

    PenNode_ArcAndAngle();
    PenNode_ArcAndAngle(const PenNode_ArcAndAngle& o);

    std::unique_ptr<PenNode> Clone() const override;
    void DrawSelection(QPainter& dc) override;
    int HitTestHandle(int x, int y) override;
    void DragHandle(int x1, int y1, int x2, int y2) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Id 14 (two floats) sets the start and end angle; then the fixed figure's ids.
    void SetProperty(int id, const std::vector<void*>& args) override;
    void BuildPath(PathBuilder& path) override;

    float GetStartAngle() const { return startAngle_; }
    float GetEndAngle() const { return endAngle_; }
    void SetAngles(float start, float end);
    // End minus start, brought within -360 to 360 (a non-finite angle counts as 0).
    float Sweep() const;

    // Where the handles and the vertex lie on the page (after the matrix); false for a
    // kind without handles or a box of no width or height. Squares the bounds like a draw.
    bool GetHandlePoints(QPointF& start, QPointF& end, QPointF& vertex);
    // The box of the angle's value on the page: between the arms, just outside the mark
    // around the vertex.
    QRectF AngleLabelBox(QPointF vertex) const;

protected:
    // Arms of a radius under 2 end on the vertex once truncated: a square that would leave
    // less than that within its margins is drawn in the box itself, as a thin one is.
    int LeastRoom() const override { return 4; }

private:
    struct Geometry {
        QRectF square;
        PointI centre;
        PointI startPoint;
        PointI endPoint;
    };
    // Squares the bounds; false when they have no width or height.
    bool ComputeGeometry(Geometry& g);

    float startAngle_ = 30.0f;
    float endAngle_ = 120.0f;
};
