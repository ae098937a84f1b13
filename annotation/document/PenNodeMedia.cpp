/*
 * A rectangle that stands for a file whose path it keeps. FramePath draws a frame inset 5 from the
 * bounds, with the file name near its top. The selection adds three small round handles and an
 * icon at frame point 4, where a play handle sits; clicking it passes the path and the transformed
 * bounds to the owner. Dragging only moves or scales. The file follows the base fields in the
 * record, and PenNode_File shares all of this, differing only in its type tag.
 */
#include "PenNodeMedia.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingAdapter.h"
#include "Folders.h"
#include "IntRange.h"
#include "PathBuilder.h"
#include "PenNodeType.h"
#include "VertexHandles.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Side of the menu, scale and link handles drawn by DrawSelection.
constexpr int kSmallHandle = 16;
// Side of the icon drawn over frame point 4.
constexpr int kIconSize = 50;

} // namespace

PenNode_Media::PenNode_Media()
{
    SetTypeTag(PenNodeType::Media);
}

PenNode_Media::PenNode_Media(const PenNode_Media& o) : PenNode(o), path_(o.path_) {}

std::unique_ptr<PenNode> PenNode_Media::Clone() const
{
    return std::make_unique<PenNode_Media>(*this);
}

void PenNode_Media::RecalcBounds() {}

// Transparency is ignored: the frame's colour is fixed.
void PenNode_Media::SetAlpha(uint8_t alpha)
{
    (void)alpha;
}

void PenNode_Media::SetProperty(int id, const std::vector<void*>& args)
{
    PenNode::SetProperty(id, args);
    if (id == 17 && args.size() == 1 && args[0])
        path_ = *static_cast<const QString*>(args[0]);
}

QPainterPath PenNode_Media::FramePath() const
{
    const double fx = double(bounds_.X) + 5, fy = double(bounds_.Y) + 5;
    const double fw = double(bounds_.Width) - 10, fh = double(bounds_.Height) - 10;
    PathBuilder path;
    // A path with no plain file name gives no text, only the frame.
    const QString name = PlainFileName(path_);
    if (!name.isEmpty()) {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(12);
        // The text box sits a further 5 inside the frame, so bounds 100 wide give a frame 90 wide
        // and a text box 80 wide.
        path.AddString(name, font, QRectF(fx + 5, fy + 5, fw - 10, fh - 10), Qt::AlignHCenter | Qt::AlignTop);
    }
    path.AddRectangle(QRectF(fx, fy, fw, fh));
    return matrix_->toQTransform().map(path.path());
}

void PenNode_Media::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    DrawWithSelection(dc, SelectionLayer::OnTop, [&] {
        drawing::PenSpec pen;
        // The frame's colour and 1-pixel width are fixed, so the object's own colour and pen width
        // do not apply.
        pen.color = Color(255, 0, 0, 255);
        pen.width = 1.0f;
        drawing::DrawPath(dc, FramePath(), pen);
    });
}

void PenNode_Media::DrawSelection(QPainter& dc)
{
    // save and restore keep the high-quality setting from reaching later drawing.
    dc.save();
    drawing::SetHighQuality(dc);
    DrawDashedFrame(dc);

    RectLTRB menu, scale, link;
    GetMenuHandleRect(menu, kSmallHandle);
    GetScaleHandleRect(scale, kSmallHandle);
    GetLinkHandleRect(link, kSmallHandle);
    for (const RectLTRB& r : {menu, scale, link})
        vertex::DrawRoundHandle(dc, r);
    DrawMenuMark(dc, menu);

    QPointF c;
    GetFramePoint(c, 4);
    // The icon is read from the module folder on each call; if it is missing or unreadable, only
    // the icon is skipped.
    const std::unique_ptr<QImage> icon = LoadImageFromFile(GetModuleFolder() + QStringLiteral("/UI/Icon/Animation.png"));
    if (icon && !icon->isNull())
        dc.drawImage(vertex::HandleSquare(c, kIconSize).toQRectF(), *icon);
    dc.restore();
}

int PenNode_Media::HitTestHandle(int x, int y)
{
    if (state_ == StateHidden)
        return HandleNone;
    QPointF c;
    GetFramePoint(c, 4);
    // Checked before the base handles, so the play square wins wherever it overlaps one of them.
    if (vertex::HandleSquare(c, kPlayHandleSize).PtInRect(PointI(x, y)))
        return kPlayHandle;
    return PenNode::HitTestHandle(x, y);
}

void PenNode_Media::OnHandleClick(int code)
{
    if (code == kPlayHandle && owner_) {
        RectXYWH b;
        GetTransformedBounds(b);
        // Right and bottom are summed in 64 bits and clamped, so huge bounds cannot wrap.
        owner_->OpenMedia(path_, b.X, b.Y, ClampToInt(int64_t(b.X) + b.Width), ClampToInt(int64_t(b.Y) + b.Height));
    }
    // The base handling still runs after the play handle.
    PenNode::OnHandleClick(code);
}

void PenNode_Media::DragHandle(int x1, int y1, int x2, int y2)
{
    // Any other handle is ignored, so the object is never turned by dragging.
    if (handleCode_ == HandleBody || handleCode_ == HandleScale)
        PenNode::DragHandle(x1, y1, x2, y2);
}

void PenNode_Media::Save(DataStream& ds)
{
    PenNode::Save(ds);
    ds.WriteFile(path_);
}

void PenNode_Media::Load(DataStream& ds)
{
    PenNode::Load(ds);
    QString extracted;
    // The path that ReadFile hands back replaces the stored one.
    ds.ReadFile(extracted);
    path_ = extracted;
}

PenNode_File::PenNode_File()
{
    SetTypeTag(PenNodeType::File);
}

std::unique_ptr<PenNode> PenNode_File::Clone() const
{
    return std::make_unique<PenNode_File>(*this);
}
