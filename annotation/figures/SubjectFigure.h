#pragma once
// The base of the physics apparatus, the motion game and the chemistry apparatus: a figure
// built anew from its rectangle on every draw, with edge handles 100 to 103 that keep a
// least side, handles of its own from 104 on, and an outline stroked in the figure's pen.

#include "PenNodeFixFigure.h"

#include "SubjectFigureParts.h"

#include <QPainterPath>

#include <vector>

class PenNode_SubjectFigure : public PenNode_FixFigure {
public:
    void Draw(QPainter& dc) override;
    // The frame, then the handles the figure shows; nothing but the frame when locked.
    void DrawSelection(QPainter& dc) override;
    int HitTestHandle(int x, int y) override;
    // Edges move unless the figure would get narrower or lower than its least side; the
    // figure's own handles move its parts. The whole drag is ignored where it would.
    void DragHandle(int x0, int y0, int x1, int y1) override;
    // The rectangle, grown to the least side.
    void SetFigureRect(int left, int top, int right, int bottom) override;
    void Load(DataStream& ds) override;
    // Built from kind, bounds and the figure's own points, each change of which counts as a
    // change of the object.
    bool KeptInPagePicture() const override { return true; }

    // The square (or box) of a handle code on the screen; empty where the figure has none.
    RectLTRB GetHandleRect(int code, int size = kHandleSize);

protected:
    // shiftedTop: the top handle sits a quarter of its size above the edge, as the
    // apparatus draws it; the game centres it on the edge.
    PenNode_SubjectFigure(int typeTag, int kind, int leastSide, bool shiftedTop);
    // A copy builds its own path.
    PenNode_SubjectFigure(const PenNode_SubjectFigure& o);

    // The last handle code hit testing tries (from 100 up).
    virtual int LastHandle() const = 0;
    // Handles from 104 on.
    virtual RectLTRB PartHandleRect(int code, int size) = 0;
    // After an edge moved (the bounds hold the new rectangle).
    virtual void EdgeMoved(int code) = 0;
    // A drag of a handle from 104 on by (dx, dy).
    virtual void DragPart(int code, int64_t dx, int64_t dy) = 0;
    // What the figure draws over its stroked outline (already transformed).
    virtual void DrawInside(QPainter&, const QPainterPath&) {}
    // Handles from 104 on that the selection shows.
    virtual void DrawPartHandles(QPainter&) {}
    // Besides kind and bounds, what the build reads or writes; false where a build may
    // come out differently from the same values (a width remembered across figures).
    virtual bool BuildInputs(std::vector<int64_t>& out) const = 0;

    void DrawEdgeHandles(QPainter& dc);
    // A point of the figure after the matrix, truncated as the handles place it.
    QPoint OnScreen(PointI p) const;

private:
    // The outline after the matrix: the last one drawn while kind, bounds, inputs and
    // matrix are those it was built from and the build left them as it found them, else
    // built anew. Drawing a page again then costs no building.
    QPainterPath TransformedPath();

    struct Built {
        bool valid = false;
        int kind = 0;
        RectXYWH bounds;
        std::vector<int64_t> inputs;
        Matrix matrix;
        QPainterPath path;
    };

    int leastSide_;
    bool shiftedTop_;
    Built built_;
};
