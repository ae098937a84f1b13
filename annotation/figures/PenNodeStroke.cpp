/*
 * Wraps one owned stroke-order record in a page object that draws it as an image over a red-dashed
 * writing grid. ResetStepping starts playback, and each NextStroke advances shownStroke_, which
 * Draw passes to the record's DrawUpTo; once stepping ends, Draw shows every stroke. SetBounds
 * keeps the glyph's aspect ratio.
 */
#include "PenNodeStroke.h"

#include "DataStream.h"
#include "DrawingAdapter.h"
#include "IntRange.h"
#include "PenNodeType.h"
#include "RecordLimits.h"

PenNode_Stroke::PenNode_Stroke() : record_(std::make_unique<CStrokeOrder>())
{
    SetTypeTag(PenNodeType::Stroke);
}

PenNode_Stroke::PenNode_Stroke(const CStrokeOrder& record) : record_(record.CloneRecord())
{
    SetTypeTag(PenNodeType::Stroke);
}

// A deep copy: the record is cloned and the playback state carried over.
PenNode_Stroke::PenNode_Stroke(const PenNode_Stroke& other)
    : PenNode(other), record_(other.record_->CloneRecord()), stepping_(other.stepping_),
      shownStroke_(other.shownStroke_)
{
}

PenNode_Stroke::~PenNode_Stroke() = default;

std::unique_ptr<PenNode> PenNode_Stroke::Clone() const
{
    return std::make_unique<PenNode_Stroke>(*this);
}

void PenNode_Stroke::SetCharacter(const IStrokeOrder& record)
{
    if (const auto* stroke = dynamic_cast<const CStrokeOrder*>(&record)) {
        record_ = stroke->CloneRecord();
        Touch();
    }
}

void PenNode_Stroke::ResetStepping()
{
    stepping_ = 1;
    // -1, so that the first NextStroke shows stroke 0.
    shownStroke_ = -1;
    Touch();
}

int PenNode_Stroke::NextStroke()
{
    if (!stepping_)
        return -1;
    ++shownStroke_;
    // The count itself is still returned: with 3 strokes, calls after a reset give 0, 1, 2, 3 and
    // then -1.
    if (shownStroke_ >= record_->CountStrokes())
        stepping_ = 0;
    Touch();
    return shownStroke_;
}

void PenNode_Stroke::RecalcBounds() {}

void PenNode_Stroke::SetBounds(const RectLTRB& rect)
{
    const QSize glyph = record_->GetSize();
    const int64_t width = int64_t(rect.right) - rect.left;
    // A zero-width glyph gives a square. Example: width 200 and a 100×150 glyph give height 300.
    const int64_t height = glyph.width() > 0 ? width * glyph.height() / glyph.width() : width;
    PenNode::SetBounds(RectLTRB(rect.left, rect.top, ClampToInt(rect.left + width), ClampToInt(rect.top + height)));
}

void PenNode_Stroke::DrawGrid(QPainter& dc) const
{
    // Stored bounds may reach millions of pixels past the page: the grid is filled and
    // dashed only where it shows.
    const QRectF b(bounds_.X, bounds_.Y, bounds_.Width, bounds_.Height);
    QPainterPath cell;
    cell.addRect(b);
    drawing::FillPath(dc, cell, QColor(Qt::white));
    const QPen pen(QColor(255, 0, 0), 1.0, Qt::DashLine);
    const QPointF c = b.center();
    QPainterPath across, down, frame;
    down.moveTo(c.x(), b.top());
    down.lineTo(c.x(), b.bottom());
    across.moveTo(b.left(), c.y());
    across.lineTo(b.right(), c.y());
    frame.addRect(b);
    for (const QPainterPath* line : {&down, &across, &frame})
        drawing::StrokePath(dc, *line, pen);
}

void PenNode_Stroke::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    DrawWithSelection(dc, SelectionLayer::OnTop, [&] {
        // The selection on top goes around the transformed bounds, without the matrix.
        dc.save();
        dc.setTransform(matrix_->toQTransform(), true);
        std::unique_ptr<QImage> image;
        // The grid ends up under the image in both branches.
        if (stepping_) {
            DrawGrid(dc);
            image = record_->DrawUpTo(shownStroke_);
        } else {
            image = record_->DrawAll();
            DrawGrid(dc);
        }
        if (image)
            drawing::DrawImage(dc, QRectF(bounds_.X, bounds_.Y, bounds_.Width, bounds_.Height), *image);
        dc.restore();
    });
}

void PenNode_Stroke::Save(DataStream& ds)
{
    PenNode::Save(ds);
    record_->Save(ds);
}

void PenNode_Stroke::Load(DataStream& ds)
{
    PenNode::Load(ds);
    if (ds.Failed())
        return;
    // Read into a fresh record so that a failed read leaves the current one in place; a loaded
    // object is never stepping.
    auto record = std::make_unique<CStrokeOrder>();
    if (!record->Load(ds)) {
        record::Fail(ds);
        return;
    }
    record_ = std::move(record);
    stepping_ = 0;
    shownStroke_ = 0;
}
