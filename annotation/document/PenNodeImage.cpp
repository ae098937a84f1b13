/*
 * Holds one picture and keeps its bounds as the fitted picture plus kMargin on every side.
 * SetProperty loads or copies the picture, SetBounds fits it into a requested rectangle, and Draw
 * maps the bounds through the matrix and paints the picture inside the margin. The picture follows
 * the base fields in the record and is read back in the same order.
 */
#include "PenNodeImage.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingAdapter.h"
#include "IntRange.h"
#include "PenNodeType.h"

PenNode_Image::PenNode_Image()
{
    SetTypeTag(PenNodeType::Image);
}

PenNode_Image::PenNode_Image(const PenNode_Image& o)
    : PenNode(o), image_(CopyOf(o.image_))
{
}

std::unique_ptr<PenNode> PenNode_Image::Clone() const
{
    return std::make_unique<PenNode_Image>(*this);
}

void PenNode_Image::RecalcBounds() {}

void PenNode_Image::SetProperty(int id, const std::vector<void*>& args)
{
    // The base ids are handled first; ids 8 and 9 act only with exactly one argument, and id 8
    // also needs it to be non-null.
    PenNode::SetProperty(id, args);
    if (args.size() != 1)
        return;
    if (id == 8 && args[0]) {
        image_ = LoadPictureFromFile(*static_cast<const QString*>(args[0]));
    } else if (id == 9) {
        const auto* image = static_cast<const QImage*>(args[0]);
        image_ = CopyOf(image);
    }
}

void PenNode_Image::SetBounds(const RectLTRB& rect)
{
    // Without a usable picture there is no shape to fit, so the old bounds stay.
    if (!image_ || image_->isNull())
        return;
    // The picture is drawn inside a margin: the picture, not its frame, keeps its shape.
    const RectLTRB inside(ClampToInt(int64_t(rect.left) + kMargin), ClampToInt(int64_t(rect.top) + kMargin),
                          ClampToInt(int64_t(rect.right) - kMargin), ClampToInt(int64_t(rect.bottom) - kMargin));
    // The inside rectangle moves each edge by kMargin in 64 bits and clamps back to int, so a
    // rectangle near the int limits cannot wrap; e.g. (0, 0, 210, 110) leaves (5, 5, 205, 105).
    const RectXYWH picture = FitImageRect(image_->size(), inside);
    if (picture.IsEmptyArea())
        return;
    // Padding the fitted picture again by kMargin makes the bounds hug the picture, so they can
    // come out smaller than the requested rectangle in one direction.
    bounds_ = PadRect(picture.X, picture.Y, picture.Width, picture.Height, kMargin);
}

void PenNode_Image::SetAlpha(uint8_t alpha)
{
    if (image_)
        SetImageAlpha(*image_, alpha);
}

void PenNode_Image::Draw(QPainter& dc)
{
    if (!image_ || image_->isNull() || state_ == StateHidden)
        return;
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        dc.setTransform(matrix_->toQTransform(), true);
        // The target is the bounds less kMargin on each side, i.e. the rectangle SetBounds fitted,
        // drawn in the object's own coordinates after the matrix.
        const QRectF target(double(bounds_.X) + kMargin, double(bounds_.Y) + kMargin,
                            double(bounds_.Width) - 2 * kMargin, double(bounds_.Height) - 2 * kMargin);
        // Only the part that shows: stored bounds may be millions of pixels across.
        drawing::DrawImage(dc, target, *image_);
    });
}

void PenNode_Image::Save(DataStream& ds)
{
    PenNode::Save(ds);
    ds.WriteImage(image_.get());
}

void PenNode_Image::Load(DataStream& ds)
{
    PenNode::Load(ds);
    ds.ReadImage(image_);
}
