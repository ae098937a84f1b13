#pragma once
// Physics apparatus drawn anew from the rectangle on every draw: rheostat, micrometer,
// vernier caliper, spring balance (each with a movable part on handle 104), light source,
// light ray and the two lenses.

#include "PenNodeFixFigure.h"

class PenNode_PhysicalFigure : public PenNode_FixFigure {
public:
    enum Kind { Rheostat = 0, Micrometer = 1, Caliper = 2, SpringBalance = 3, LightSource = 4, LightRay = 5,
                ConcaveLens = 6, ConvexLens = 7 };

    PenNode_PhysicalFigure();
    PenNode_PhysicalFigure(const PenNode_PhysicalFigure& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void DrawSelection(QPainter& dc) override;
    int HitTestHandle(int x, int y) override;
    void DragHandle(int x0, int y0, int x1, int y1) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void BuildPath(PathBuilder& path) override;
    void SetFigureRect(int left, int top, int right, int bottom) override;

    PointI GetAdjustPoint(int index) const { return index == 0 ? adjust1_ : adjust2_; }
    void SetAdjustPoint(int index, PointI p) { (index == 0 ? adjust1_ : adjust2_) = p; }
    RectLTRB GetHandleRect(int code, int size);

private:
    void KeepPointsInside();
    // The handle points (adjust points 1 and 2) after the matrix, as the last build left them.
    void HandlePoints(QPoint& first, QPoint& second);

    void BuildRheostat(PathBuilder& p, int l, int t, int r, int b);
    void BuildMicrometer(PathBuilder& p, int l, int t, int& r, int b);
    void BuildCaliper(PathBuilder& p, int l, int t, int& r, int b);
    void BuildBalance(PathBuilder& p, int l, int t, int r, int& b);

    PointI adjust1_;
    PointI adjust2_;
};
