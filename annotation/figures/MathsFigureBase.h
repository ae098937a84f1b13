#pragma once
// The base of the maths figure and the function curve: an outline rebuilt from the
// rectangle on every draw, at least 70 pixels across, with the edge handles 100 to 103 and
// the selection look they share; a figure adds handles of its own from 104 on.

#include "PenNodeFixFigure.h"

#include <vector>

class PenNode_MathsBase : public PenNode_FixFigure {
public:
    void Draw(QPainter& dc) override;
    // The dashed frame and the menu; unlocked also rotate, scale, link, edges and the
    // figure's own handles.
    void DrawSelection(QPainter& dc) override;
    // Edge handles, then the figure's own, then the common handles.
    int HitTestHandle(int x, int y) override;
    // An edge drag that would leave the figure 70 pixels or less across is ignored whole.
    void DragHandle(int x1, int y1, int x2, int y2) override;
    // At least 70 x 70.
    void SetFigureRect(int left, int top, int right, int bottom) override;
    // Rebuilt on every draw from what changes its signature or counts as a change.
    bool KeptInPagePicture() const override { return true; }

protected:
    PenNode_MathsBase(int typeTag, int kind);
    PenNode_MathsBase(const PenNode_MathsBase& o) = default;

    virtual float OutlineWidth() const { return penWidth_; }
    // The figure's own handle at (x, y), else 0.
    virtual int HitPartHandle(int, int) { return 0; }
    // The squares of the figure's own handles that the selection shows.
    virtual std::vector<RectLTRB> ShownPartHandles() const { return {}; }
    // After an edge drag moved the bounds.
    virtual void EdgeMoved() {}
    // A drag of one of the figure's own handles by (dx, dy).
    virtual void DragPart(int, int64_t, int64_t) {}
};
