#pragma once
// Closed polygon figures built from a dragged rectangle and a kind: triangles, rectangle,
// star, pentagon, hexagon, rhombus, arrows and parallelogram. Each vertex has a handle;
// while selected the figure shows its angles and a quarter of each side's length.
// Triangles can show their inscribed (figure flag bit 0) and circumscribed (bit 1) circles.

#include "PenNode.h"
#include "VertexHandles.h"

#include <QImage>

class PenNode_TriFigure : public PenNode {
public:
    enum Kind {
        IsoscelesTriangle = 0,
        RightTriangle = 1,
        Rectangle = 2,
        Star = 3,
        Pentagon = 4,
        Hexagon = 5,
        Rhombus = 6,
        ArrowRight = 7,
        DoubleArrow = 8,
        Parallelogram = 9,
    };

    PenNode_TriFigure();
    PenNode_TriFigure(const PenNode_TriFigure& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void RecalcBounds() override;
    void DrawSelection(QPainter& dc) override;
    int HitTestHandle(int x, int y) override;
    void DragHandle(int x1, int y1, int x2, int y2) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Id 13 sets the kind (the points stay); id 15 sets the bounds and builds the polygon
    // of the current kind in the rectangle. Other ids are ignored.
    void SetProperty(int id, const std::vector<void*>& args) override;
    void SetAlpha(uint8_t alpha) override;

    // Keeps a clone; a null image is ignored.
    void SetFillImage(const QImage* image);
    // Stores the colour and drops the fill image.
    void SetFillColor(Color c);
    int GetKind() const { return kind_; }
    Color GetFillColor() const { return fillColor_; }
    const QImage* GetFillImage() const { return fillImage_.get(); }

    // Sets the bounds and, for kinds 0 to 9, replaces the points by the polygon's vertices.
    void BuildPolygon(const RectLTRB& rect);

    using Label = vertex::Label;
    // Angle at each vertex, then a quarter of each side's length at its midpoint.
    std::vector<Label> Labels() const;
    // Bounding squares of the circles the figure flags ask for (empty when not drawn).
    QRectF InscribedCircle() const;
    QRectF CircumscribedCircle() const;

private:
    // The dashed inscribed and circumscribed circles the figure flags ask for.
    void DrawTriangleCircles(QPainter& dc);

    int kind_ = Rectangle;
    Color fillColor_{0u};
    std::unique_ptr<QImage> fillImage_;
};
