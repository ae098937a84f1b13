#pragma once
// The smart pen: drawn like the plain pen while the pen moves; when the page takes the
// finished stroke it is recognised once and its points become the few defining points of
// the simplest figure it resembles.

#include "PenNodeCurve.h"

class PenNode_Intelligence : public PenNode_Curve {
public:
    // How the points are drawn.
    enum ShapeKind {
        ShapeNone = 0,        // the stroke as drawn (open polyline)
        ShapeTriangle = 1,    // three corners
        ShapeRectangle = 2,   // top-left, bottom-right
        ShapePolygon = 3,     // closed polygon (never recognised, only stored)
        ShapeCircle = 4,      // top-left, bottom-right of its square
        ShapeEllipse = 5,     // top-left, bottom-right of its box
        ShapeLine = 6,        // two end points
        ShapePolyline = 7,    // corner points, open
    };

    PenNode_Intelligence();
    PenNode_Intelligence(const PenNode_Intelligence& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Id 7 recognises the shape; every other id is ignored.
    void SetProperty(int id, const std::vector<void*>& args) override;

    // Replaces the points by the defining points of the recognised figure; a stroke that
    // was recognised before (shape kind not 0) is left alone.
    void RecogniseShape();

    int GetShapeKind() const { return shapeKind_; }
    void SetShapeKind(int kind) { shapeKind_ = kind; }

    // The outline of the shape in page coordinates (after the matrix); empty when nothing
    // is drawn.
    QPainterPath ShapePath() const;

private:
    int shapeKind_ = ShapeNone;
};
