#pragma once
// A curtain: a rectangle filled with a tiled pattern that hides what lies under it. The
// cover eraser wipes parts of it transparent. A cover can only be moved.

#include "PenNode.h"

#include <QImage>

class PenNode_Cover : public PenNode {
public:
    PenNode_Cover();
    PenNode_Cover(const PenNode_Cover& o);
    ~PenNode_Cover() override;

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void RecalcBounds() override;
    // Only the dashed frame.
    void DrawSelection(QPainter& dc) override;
    // The body (2) inside the frame, else nothing.
    int HitTestHandle(int x, int y) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Base ids, then 6 (a QImage: a copy becomes the pattern).
    void SetProperty(int id, const std::vector<void*>& args) override;
    void SetAlpha(uint8_t alpha) override;
    void Scale(float sx, float sy) override;
    void Rotate(float degrees) override;

    // Renders the curtain: the pattern tiled over an image of the bounds' size. Nothing
    // without a pattern or for empty or absurdly large bounds.
    void BuildCoverImage();
    // Makes the curtain transparent under the page rectangle and asks for a redraw.
    // A cover whose curtain was never built is left untouched.
    void EraseRect(int left, int top, int right, int bottom);

    const QImage* GetCoverImage() const { return coverImage_.get(); }
    const QImage* GetPatternImage() const { return patternImage_.get(); }

private:
    std::unique_ptr<QImage> coverImage_;
    std::unique_ptr<QImage> patternImage_;
};
