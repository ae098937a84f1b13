#pragma once
// Physics apparatus drawn anew from the rectangle on every draw: rheostat, micrometer,
// vernier caliper, spring balance (each with a movable part on handle 104), light source,
// light ray and the two lenses.

#include "SubjectFigure.h"

class PenNode_PhysicalFigure : public PenNode_SubjectFigure {
public:
    enum Kind { Rheostat = 0, Micrometer = 1, Caliper = 2, SpringBalance = 3, LightSource = 4, LightRay = 5,
                ConcaveLens = 6, ConvexLens = 7 };

    PenNode_PhysicalFigure();
    PenNode_PhysicalFigure(const PenNode_PhysicalFigure& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void BuildPath(PathBuilder& path) override;
    void SetFigureRect(int left, int top, int right, int bottom) override;

    PointI GetAdjustPoint(int index) const { return index == 0 ? adjust1_ : adjust2_; }
    void SetAdjustPoint(int index, PointI p)
    {
        Touch();
        (index == 0 ? adjust1_ : adjust2_) = p;
    }

protected:
    int LastHandle() const override { return subject::HandleAdjust2; }
    // Adjust points 1 and 2 after the matrix, as the last build left them.
    RectLTRB PartHandleRect(int code, int size) override;
    // Points left outside the new rectangle go to its middle.
    void EdgeMoved(int code) override;
    void DragPart(int code, int64_t dx, int64_t dy) override;
    // The lenses are hatched.
    void DrawInside(QPainter& dc, const QPainterPath& path) override;
    void DrawPartHandles(QPainter& dc) override;
    // The adjust points, and the scale marks that show.
    bool BuildInputs(std::vector<int64_t>& out) const override;

private:

    void BuildRheostat(PathBuilder& p, int l, int t, int r, int b);
    void BuildMicrometer(PathBuilder& p, int l, int t, int& r, int b);
    void BuildCaliper(PathBuilder& p, int l, int t, int& r, int b);
    void BuildBalance(PathBuilder& p, int l, int t, int r, int& b);

    PointI adjust1_;
    PointI adjust2_;
};
