#pragma once
// A picture scaled into its rectangle.

#include "PenNode.h"

#include <QImage>

class PenNode_Image : public PenNode {
public:
    PenNode_Image();
    PenNode_Image(const PenNode_Image& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    // The bounds are set by SetBounds only.
    void RecalcBounds() override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Base ids, then 8 (a QString path: the picture is loaded from it) and 9 (a QImage:
    // a copy is kept).
    void SetProperty(int id, const std::vector<void*>& args) override;
    // Fits the picture into the rectangle less the margin with one scale, centred (FitImageRect),
    // and takes the bounds with the margin around it; no picture or no room, no change.
    void SetBounds(const RectLTRB& rect) override;
    void SetAlpha(uint8_t alpha) override;

    const QImage* GetImage() const { return image_.get(); }

    // The picture is drawn this far inside the bounds.
    static constexpr int kMargin = 5;

private:
    std::unique_ptr<QImage> image_;
};
