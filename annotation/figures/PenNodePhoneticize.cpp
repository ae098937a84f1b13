/*
 * Turns a text object into one shown as a picture that the owner renders once, at the construction
 * from text, with the bounds taken from the picture's size. When there is no owner or the picture
 * is empty, the node keeps no picture, and Draw falls back to the plain text. A copy gets its own
 * picture through CopyOf. Save appends the picture to the text record, and Load reads it back only
 * if the text part succeeded.
 */
#include "PenNodePhoneticize.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingAdapter.h"
#include "PenNodeType.h"

namespace {
constexpr int kDefaultSize = 40;
}

PenNode_Phoneticize::PenNode_Phoneticize()
{
    SetTypeTag(PenNodeType::Phoneticize);
}

PenNode_Phoneticize::PenNode_Phoneticize(const PenNode_Text& text) : PenNode_Text(text)
{
    SetTypeTag(PenNodeType::Phoneticize);
    // Without an owner nothing can be rendered, and the node draws as plain text.
    if (!owner_)
        return;
    // The same colour value is passed for both colour arguments.
    owner_->RenderPhoneticText(image_, text_, int(color_.GetValue()), int(color_.GetValue()), RenderSize());
    if (image_ && !image_->isNull()) {
        bounds_.Width = image_->width();
        bounds_.Height = image_->height();
    } else {
        // An empty picture is dropped so that Draw takes the text path instead.
        image_.reset();
    }
}

PenNode_Phoneticize::PenNode_Phoneticize(const PenNode_Phoneticize& other)
    : PenNode_Text(other), image_(CopyOf(other.image_))
{
}

PenNode_Phoneticize::~PenNode_Phoneticize() = default;

std::unique_ptr<PenNode> PenNode_Phoneticize::Clone() const
{
    return std::make_unique<PenNode_Phoneticize>(*this);
}

int PenNode_Phoneticize::RenderSize() const
{
    // An empty text would give a font of no size.
    if (!font_ || text_.isEmpty())
        return kDefaultSize;
    const int height = MeasureText(text_.left(1), *font_, RectLTRB()).height();
    return height > 0 ? height : kDefaultSize;
}

// Left empty so that the bounds taken from the picture are not recomputed from the text.
void PenNode_Phoneticize::RecalcBounds() {}

void PenNode_Phoneticize::Draw(QPainter& dc)
{
    // A hidden node, an empty text or a missing font draws nothing, even when a picture exists.
    if (text_.isEmpty() || state_ == StateHidden || !font_)
        return;
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        dc.setTransform(matrix_->toQTransform(), true);
        if (image_) {
            drawing::DrawImage(dc, QRectF(bounds_.X, bounds_.Y, bounds_.Width, bounds_.Height), *image_);
            return;
        }
        DrawPlainText(dc);
    });
}

void PenNode_Phoneticize::Save(DataStream& ds)
{
    PenNode_Text::Save(ds);
    ds.WriteImage(image_.get());
}

void PenNode_Phoneticize::Load(DataStream& ds)
{
    PenNode_Text::Load(ds);
    // Cleared first, so a failed text read leaves no stale picture behind.
    image_.reset();
    if (ds.Failed())
        return;
    ds.ReadImage(image_);
}
