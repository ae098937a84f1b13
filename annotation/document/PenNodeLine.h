#pragma once
// A straight line from where the pen went down to where it is now, with the dash and cap
// styles of the plain pen, a handle on each end and its length shown while selected.

#include "PenNode.h"
#include "VertexHandles.h"

class PenNode_Line : public PenNode {
public:
    PenNode_Line();
    PenNode_Line(const PenNode_Line& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void RecalcBounds() override;
    void DrawSelection(QPainter& dc) override;
    int HitTestHandle(int x, int y) override;
    void DragHandle(int x1, int y1, int x2, int y2) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Id 16 sets the dash kind; every other id is ignored.
    void SetProperty(int id, const std::vector<void*>& args) override;
    // The first point, then the newest one: a third point replaces the second.
    void AddPoint(PointI p, uint8_t flag, int tick) override;
    void AddPointXY(int x, int y, uint8_t flag, int tick) override;

    void SetDashKind(int k) { dashKind_ = k; }
    int GetDashKind() const { return dashKind_; }
    void SetCapKind(int k) { capKind_ = k; }
    int GetCapKind() const { return capKind_; }

    // Labels shown while selected: the length of side i at its midpoint (page coordinates).
    using Label = vertex::Label;
    std::vector<Label> Labels() const;

private:
    int dashKind_ = 1;
    int capKind_ = 0;
};
