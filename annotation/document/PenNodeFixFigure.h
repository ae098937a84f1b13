#pragma once
// Figures whose outline is built from the bounds and a kind number rather than drawn by
// hand: ellipse, circle, rounded rectangle, cube, cone and cylinder. Also the base of the
// arcs and angles and of the subject figures, which override BuildPath (and may override
// SetFigureRect and SetKind) and keep everything else: fields, record, fills and drawing.

#include "PenNode.h"

#include "BaseHelpers.h"
#include "PathBuilder.h"

#include <QImage>
#include <QRectF>

#include <optional>

class PenNode_FixFigure : public PenNode {
public:
    enum Kind { Ellipse = 0, Circle = 1, RoundRect = 2, Cube = 3, Cone = 4, Cylinder = 5 };

    PenNode_FixFigure();
    PenNode_FixFigure(const PenNode_FixFigure& o);
    ~PenNode_FixFigure() override;

    std::unique_ptr<PenNode> Clone() const override;
    // Outline, solid fill, tiled image fill, then the selection on top.
    void Draw(QPainter& dc) override;
    // The bounds are the geometry; points are not used.
    void RecalcBounds() override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Id 13: SetKind; id 15: SetFigureRect (each with exactly one element).
    void SetProperty(int id, const std::vector<void*>& args) override;
    void SetAlpha(uint8_t alpha) override;
    // A thin figure fills its box across (see InsetBounds): its body reaches as far past the
    // box as an ordinary figure's box reaches past its outline, so that it is hit where it
    // shows. Otherwise the base's.
    int HitTest(int x, int y) override;
    int HitTestHandle(int x, int y) override;

    // Clears the path and adds the outline in untransformed coordinates. Building may
    // change the bounds (a circle squares them).
    virtual void BuildPath(PathBuilder& path);
    // bounds = (left, top, right - left, bottom - top).
    virtual void SetFigureRect(int left, int top, int right, int bottom);
    virtual void SetKind(int kind);

    int GetKind() const { return kind_; }
    // Keeps a clone and drops the previous image; a null image is ignored.
    void SetFillImage(const QImage* image);
    // Stores the colour and drops the fill image.
    void SetFillColor(Color c);
    Color GetFillColor() const { return fillColor_; }
    const QImage* GetFillImage() const { return fillImage_.get(); }

    // The outline after the matrix, as drawn (builds the path, so it may square the bounds).
    QPainterPath OutlinePath();
    // Makes the changes building the outline makes on the figure (a circle squares its
    // bounds) without building what cannot show: no dashed pieces at all. Costs what a
    // page-sized figure does, whatever the stored bounds.
    void SettleBounds();

protected:
    // Where an outline is built, in untransformed coordinates.
    struct OutlineBox {
        int64_t left, top, right, bottom;
        int64_t Width() const { return right - left; }
        int64_t Height() const { return bottom - top; }
    };
    // The bounds less 5 on each side, except across a box too thin to give up 10 and keep
    // LeastRoom: there the figure fills the box, so that a thin box still shows it. None for
    // a box of no width or height.
    std::optional<OutlineBox> InsetBounds() const;
    // For figures drawn in a square: the bounds become the square of their longer side
    // (written only when that changes), then as InsetBounds.
    std::optional<OutlineBox> SquaredInsetBounds();
    // The least the outline needs within the margins, in pixels across.
    virtual int LeastRoom() const { return 1; }
    // Whether (x, y) lies beside a thin box, within the margin its outline does not keep.
    bool InThinMargin(int x, int y) const;

    // Strokes and fills a built path (already transformed) the way every fixed figure does.
    void DrawOutlineAndFills(QPainter& dc, const QPainterPath& path);
    // While Draw builds the outline: how the figure shows on the device; dashed pieces that
    // cannot show are not built. Null otherwise. Kept per thread, not per object: the bands
    // of a page draw one figure on several threads at once.
    const DashView* BuildView() const;
    // How the figure shows on the painter's device, with room for its pen; none when the
    // painter tells no area.
    std::optional<DashView> ViewOn(const QPainter& dc) const;
    // What BuildView answers on this thread until set again.
    void SetBuildView(std::optional<DashView> view);

    int kind_ = Ellipse;
    Color fillColor_{0u};
    std::unique_ptr<QImage> fillImage_;
};

// Adds a rectangle's ellipse with its upper half dashed (dashes and gaps of half a step)
// and its lower half solid, every piece a closed figure of its own. Steps below 2 are
// taken as 2, and the number of pieces is bounded, so drawing always ends. With a view,
// only the pieces within the horizontal extent of what shows are added, at the places they
// have on the whole, at least two device pixels apart.
void AddDashedEllipse(PathBuilder& path, const QRectF& rect, int step, const DashView* view = nullptr);
// Adds every sub-path of a Qt path as a closed figure of its own.
void AddClosedFigures(PathBuilder& path, const QPainterPath& figures);
