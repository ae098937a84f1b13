/*
 * A text object anchored at its first point. The text, font and anchor are set by properties 10 to
 * 12. RecalcBounds measures the text in the font and pads it by 5 around the anchor, and
 * DrawPlainText undoes that pad so the text starts at the anchor. The font and then the string
 * follow the base fields in the record.
 */
#include "PenNodeText.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DataStream.h"
#include "DrawingAdapter.h"
#include "IntRange.h"
#include "PenNodeType.h"

#include <algorithm>
#include <climits>

// A new object gets a 12-point regular Tahoma font, so it can be measured and drawn before id 11
// is set.
PenNode_Text::PenNode_Text()
    : font_(std::make_unique<FontSpec>(FontSpec{QStringLiteral("Tahoma"), 12.0f, FontSpec::Regular, FontSpec::UnitPoint}))
{
    SetTypeTag(PenNodeType::Text);
}

PenNode_Text::PenNode_Text(const PenNode_Text& o)
    : PenNode(o), font_(CopyOf(o.font_)), text_(o.text_)
{
}

PenNode_Text::~PenNode_Text() = default;

std::unique_ptr<PenNode> PenNode_Text::Clone() const
{
    return std::make_unique<PenNode_Text>(*this);
}

void PenNode_Text::RecalcBounds()
{
    if (points_.empty())
        return;
    // Without a font the size is zero, which leaves a 10 by 10 box around the anchor.
    const QSize size = font_ ? MeasureText(text_, *font_, RectLTRB()) : QSize(0, 0);
    const PointNode& p = points_[0];
    bounds_ = PadRect(p.x, p.y, size.width(), size.height(), 5);
}

void PenNode_Text::SetProperty(int id, const std::vector<void*>& args)
{
    PenNode::SetProperty(id, args);
    if (args.size() != 1 || !args[0])
        return;
    if (id == 10) {
        text_ = *static_cast<const QString*>(args[0]);
    } else if (id == 11) {
        font_ = std::make_unique<FontSpec>(*static_cast<const FontSpec*>(args[0]));
    } else if (id == 12) {
        const PointI p = *static_cast<const PointI*>(args[0]);
        // The anchor replaces every point, so the text has exactly one point after id 12.
        points_.clear();
        points_.emplace_back(p.x, p.y, 1, int(Tick()));
    }
}

void PenNode_Text::Draw(QPainter& dc)
{
    if (text_.isEmpty() || state_ == StateHidden || !font_)
        return;
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        dc.setTransform(matrix_->toQTransform(), true);
        DrawPlainText(dc);
    });
}

void PenNode_Text::DrawPlainText(QPainter& dc) const
{
    dc.setFont(font_->toQFont());
    dc.setPen(color_.toQColor());
    QString t = text_;
    // Carriage returns are removed so that a CR-LF pair breaks the line only once.
    t.remove(QLatin1Char('\r'));
    const QPointF origin(double(bounds_.X) + 5, double(bounds_.Y) + 5);
    // The very large box keeps long text from wrapping or being clipped by the layout.
    drawing::DrawText(dc, QRectF(origin, QSizeF(1e6, 1e6)), Qt::AlignLeft | Qt::AlignTop, t);
}

void PenNode_Text::Save(DataStream& ds)
{
    PenNode::Save(ds);
    ds.WriteFont(font_.get());
    ds.WriteString(text_);
}

void PenNode_Text::Load(DataStream& ds)
{
    PenNode::Load(ds);
    ds.ReadFont(font_);
    ds.ReadString(text_);
}
