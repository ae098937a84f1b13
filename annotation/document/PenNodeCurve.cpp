/*
 * Freehand strokes and their variants: each keeps recorded points with a pen-down flag and a tick,
 * and turns them into a full drawing (Draw, inside DrawStroke) and into a small image of the
 * newest stretch while drawing (RenderLastSegment). BeginSegment sizes that image from
 * GetLastSegmentBounds and leaves a painter open on it for the caller. PenNode_Curve draws smooth
 * runs styled by ApplyLineStyle; brushes use a nib pen, the writing brush varies its width with
 * speed, and object and texture strokes use an image. Curve kinds save the base fields, then dash
 * and cap, then what a subclass adds.
 */
#include "PenNodeCurve.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DataStream.h"
#include "IntRange.h"
#include "PenNodeType.h"
#include "StrokeRaster.h"

#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

namespace {

constexpr double kStrokeTension = 0.6;

// Null unless exactly one argument was passed; the pointer is then cast without checking its type.
template <typename T>
const T* SingleArg(const std::vector<void*>& args)
{
    return args.size() == 1 ? static_cast<const T*>(args[0]) : nullptr;
}

} // namespace

drawing::PenSpec ApplyLineStyle(Color color, float width, int dashKind, int capKind)
{
    using drawing::CapKind;
    using drawing::DashStyle;
    drawing::PenSpec pen;
    pen.color = color;
    pen.width = width;
    pen.SetLineCap(CapKind::Round, CapKind::Round);
    pen.roundDashCap = true;
    pen.join = Qt::RoundJoin;
    // Dash 0 swaps the colour for Color(0u); 4 and 5 both give dash-dot; unknown values keep the
    // pen's default dash.
    switch (dashKind) {
    case 0: pen.color = Color(0u); break;
    case 1: pen.dash = DashStyle::Solid; break;
    case 2: pen.dash = DashStyle::Dash; break;
    case 3: pen.dash = DashStyle::Dot; break;
    case 4:
    case 5: pen.dash = DashStyle::DashDot; break;
    case 6: pen.dash = DashStyle::DashDotDot; break;
    default: break;
    }
    drawing::Cap arrow;
    arrow.kind = CapKind::CustomArrow;
    arrow.arrowWidth = 6.0f;
    arrow.arrowHeight = 6.0f;
    drawing::Cap filledArrow = arrow;
    filledArrow.filled = true;
    drawing::Cap none;
    none.kind = CapKind::NoAnchor;
    // Caps 0 to 4 pick plain or filled 6 by 6 arrows at one or both ends; 5 and 6 replace both
    // caps with anchors; other values keep the round caps set above.
    switch (capKind) {
    case 0: pen.startCap = none; pen.endCap = none; break;
    case 1: pen.startCap = none; pen.endCap = arrow; break;
    case 2: pen.startCap = arrow; pen.endCap = arrow; break;
    case 3: pen.startCap = none; pen.endCap = filledArrow; break;
    case 4: pen.startCap = filledArrow; pen.endCap = filledArrow; break;
    case 5: pen.SetLineCap(CapKind::DiamondAnchor, CapKind::ArrowAnchor); break;
    case 6: pen.SetLineCap(CapKind::RoundAnchor, CapKind::ArrowAnchor); break;
    default: break;
    }
    return pen;
}

// ---- PenNode_Curve ----

PenNode_Curve::PenNode_Curve()
{
    SetTypeTag(PenNodeType::Curve);
}

PenNode_Curve::PenNode_Curve(const PenNode_Curve& o) : PenNode(o), dashKind_(o.dashKind_), capKind_(o.capKind_) {}

std::unique_ptr<PenNode> PenNode_Curve::Clone() const
{
    return std::make_unique<PenNode_Curve>(*this);
}

void PenNode_Curve::DrawRuns(QPainter& dc, const drawing::PenSpec& pen) const
{
    std::vector<QPointF> pts = TransformedPointsF();
    std::vector<QPointF> run;
    run.reserve(pts.size());
    // Draws the run so far if it has at least two points; a lone pen-down point is dropped.
    auto flush = [&] {
        if (run.size() >= 2) {
            QPainterPath path;
            drawing::AddCurve(path, run, kStrokeTension);
            drawing::DrawPath(dc, path, pen);
        }
        run.clear();
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        // Flag 1 is pen-down; any other flag ends the run, so flags 1,1,0,1 draw the first two
        // points and drop the last.
        if (points_[i].flag == 1)
            run.push_back(pts[i]);
        else
            flush();
    }
    flush();
}

void PenNode_Curve::Draw(QPainter& dc)
{
    DrawStroke(dc, [&] { DrawRuns(dc, ApplyLineStyle(color_, penWidth_, dashKind_, capKind_)); });
}

bool PenNode_Curve::ComparesRecord() const
{
    // Exact types only: Curve, Laser and Brush compare records; any other type, derived or not,
    // does not.
    const std::type_info& kind = typeid(*this);
    return kind == typeid(PenNode_Curve) || kind == typeid(PenNode_Laser) || kind == typeid(PenNode_Brush);
}

bool PenNode_Curve::SameRecord(const PenNode& other) const
{
    const auto* o = dynamic_cast<const PenNode_Curve*>(&other);
    // The other node must be a curve too; then the base fields, dash and cap must all match.
    return o && PenNode::SameRecord(other) && dashKind_ == o->dashKind_ && capKind_ == o->capKind_;
}

void PenNode_Curve::SaveStyle(DataStream& ds) const
{
    ds.WriteInt(dashKind_);
    ds.WriteInt(capKind_);
}

void PenNode_Curve::LoadStyle(DataStream& ds)
{
    ds.ReadInt(dashKind_);
    ds.ReadInt(capKind_);
}

void PenNode_Curve::Save(DataStream& ds)
{
    PenNode::Save(ds);
    SaveStyle(ds);
}

void PenNode_Curve::Load(DataStream& ds)
{
    PenNode::Load(ds);
    LoadStyle(ds);
}

void PenNode_Curve::SetProperty(int id, const std::vector<void*>& args)
{
    PenNode::SetProperty(id, args);
    // The base always sees the id; then only a single int argument sets 1 (dash) or 2 (cap).
    const int* v = SingleArg<int>(args);
    if (!v)
        return;
    if (id == 1)
        dashKind_ = *v;
    else if (id == 2)
        capKind_ = *v;
}

void PenNode_Curve::GetLastSegmentBounds(RectLTRB& out) const
{
    out = RectLTRB();
    const size_t n = points_.size();
    if (n == 0)
        return;
    // At most the newest four points, in stored coordinates, padded by five pen widths: width 2
    // and x from 100 to 120 give 90 to 130.
    const size_t first = n < 4 ? 0 : n - 4;
    int minX = points_[first].x, minY = points_[first].y, maxX = minX, maxY = minY;
    for (size_t i = first; i < n; ++i) {
        minX = std::min(minX, points_[i].x);
        minY = std::min(minY, points_[i].y);
        maxX = std::max(maxX, points_[i].x);
        maxY = std::max(maxY, points_[i].y);
    }
    const double m = 5.0 * penWidth_;
    out = RectLTRB(TruncToInt(minX - m), TruncToInt(minY - m), TruncToInt(maxX + m), TruncToInt(maxY + m));
}

bool PenNode_Curve::BeginSegment(std::unique_ptr<QImage>& out, QPainter& painter, qreal ratio) const
{
    if (state_ == StateHidden || points_.size() < 2)
        return false;
    RectLTRB r;
    GetLastSegmentBounds(r);
    // Refuse empty and absurd rectangles (a stored width of 1e9 must not allocate).
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    constexpr int64_t kMaxPixels = 16ll * 1024 * 1024;
    // ratio must be above 0 and at most 8; a NaN fails the first test.
    if (w <= 0 || h <= 0 || w > kMaxPixels || h > kMaxPixels || w * h > kMaxPixels || !(ratio > 0.0) || ratio > 8.0)
        return false;
    // Physical size is logical size times ratio, rounded up: 40 logical pixels at 1.5 give 60.
    out = std::make_unique<QImage>(int(std::ceil(double(w) * ratio)), int(std::ceil(double(h) * ratio)),
                                   QImage::Format_ARGB32_Premultiplied);
    out->setDevicePixelRatio(ratio);
    out->fill(Qt::transparent);
    // The painter stays active for the caller and ends when the caller's QPainter is destroyed.
    painter.begin(out.get());
    painter.translate(-r.left, -r.top);
    drawing::SetHighQuality(painter);
    return true;
}

void PenNode_Curve::RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio)
{
    const size_t n = points_.size();
    QPainter p;
    if (!BeginSegment(out, p, ratio))
        return;
    QPainterPath path;
    // Three or more points: the newest three, newest first; exactly two: both of them.
    if (n >= 3) {
        const QPointF pts[3] = {PointF(n - 1), PointF(n - 2), PointF(n - 3)};
        drawing::AddCurve(path, pts, 3, kStrokeTension);
    } else {
        const QPointF pts[2] = {PointF(0), PointF(1)};
        drawing::AddCurve(path, pts, 2, kStrokeTension);
    }
    drawing::DrawPath(p, path, ApplyLineStyle(color_, penWidth_, dashKind_, capKind_));
}

// ---- PenNode_Laser ----

PenNode_Laser::PenNode_Laser()
{
    SetTypeTag(PenNodeType::Laser);
}

std::unique_ptr<PenNode> PenNode_Laser::Clone() const
{
    return std::make_unique<PenNode_Laser>(*this);
}

// ---- PenNode_Brush ----

PenNode_Brush::PenNode_Brush()
{
    SetTypeTag(PenNodeType::Brush);
}

std::unique_ptr<PenNode> PenNode_Brush::Clone() const
{
    return std::make_unique<PenNode_Brush>(*this);
}

drawing::PenSpec PenNode_Brush::NibPen(bool roundEnds) const
{
    drawing::PenSpec pen;
    pen.color = color_;
    pen.width = penWidth_;
    pen.transform = Matrix(1, 0, 0, 7, 0, 0);
    // Round ends only for the live segment; the full drawing keeps the pen's default ends.
    if (roundEnds) {
        pen.SetLineCap(drawing::CapKind::Round, drawing::CapKind::Round);
        pen.join = Qt::RoundJoin;
    }
    return pen;
}

void PenNode_Brush::Draw(QPainter& dc)
{
    DrawStroke(dc, [&] { DrawRuns(dc, NibPen(false)); });
}

// Every property id is ignored, base ids included.
void PenNode_Brush::SetProperty(int, const std::vector<void*>&) {}

void PenNode_Brush::RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio)
{
    const size_t n = points_.size();
    QPainter p;
    if (!BeginSegment(out, p, ratio))
        return;
    // BeginSegment has ensured at least two points, so n - 2 is valid.
    drawing::DrawLine(p, PointF(n - 2), PointF(n - 1), NibPen(true));
}

// ---- PenNode_Semitransparent ----

PenNode_Semitransparent::PenNode_Semitransparent()
{
    SetTypeTag(PenNodeType::Semitransparent);
}

std::unique_ptr<PenNode> PenNode_Semitransparent::Clone() const
{
    return std::make_unique<PenNode_Semitransparent>(*this);
}

void PenNode_Semitransparent::ApplyAlphaField()
{
    // Only the low byte of alpha_ is used: 0x180 gives alpha 0x80, with the colour's red, green
    // and blue kept.
    SetColor(Color(alpha_ & 0xFF, color_.GetR(), color_.GetG(), color_.GetB()));
}

void PenNode_Semitransparent::Draw(QPainter& dc)
{
    // Writes only when the field changed since the last drawing; a page drawn in bands
    // settles it on the UI thread first, so the bands only read.
    if (color_.GetA() != (alpha_ & 0xFF))
        ApplyAlphaField();
    PenNode_Brush::Draw(dc);
}

void PenNode_Semitransparent::RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio)
{
    // Applied every time, without the comparison Draw makes.
    ApplyAlphaField();
    PenNode_Brush::RenderLastSegment(out, ratio);
}

void PenNode_Semitransparent::Save(DataStream& ds)
{
    PenNode_Brush::Save(ds);
    // Alpha is written after the brush's fields; Load reads it last.
    ds.WriteInt(alpha_);
}

void PenNode_Semitransparent::Load(DataStream& ds)
{
    PenNode_Brush::Load(ds);
    ds.ReadInt(alpha_);
}

// Only id 4 with one int is taken; the brush's and the base's ids are not passed on.
void PenNode_Semitransparent::SetProperty(int id, const std::vector<void*>& args)
{
    const int* v = SingleArg<int>(args);
    if (id == 4 && v) {
        alpha_ = *v;
        Touch();
    }
}

void PenNode_Semitransparent::SetAlpha(uint8_t alpha)
{
    alpha_ = alpha;
    // Shown from the next drawing on: pictures drawn before do not hold.
    Touch();
}

// ---- PenNode_Object ----

PenNode_Object::PenNode_Object()
{
    SetTypeTag(PenNodeType::Object);
    penWidth_ = 1.0f;
}

PenNode_Object::PenNode_Object(const PenNode_Object& o)
    : PenNode_Curve(o), image_(CopyOf(o.image_))
{
}

std::unique_ptr<PenNode> PenNode_Object::Clone() const
{
    return std::make_unique<PenNode_Object>(*this);
}

std::vector<QRect> PenNode_Object::StampRects() const
{
    std::vector<QRect> out;
    if (!image_ || image_->isNull())
        return out;
    // Stamps are at most 50 by 50 and spaced by their diagonal, truncated: a 100 by 100 image
    // gives 50 by 50 stamps 70 apart.
    const int w = std::min(image_->width(), 50);
    const int h = std::min(image_->height(), 50);
    const float spacing = float(int(std::sqrt(float(w * w + h * h))));
    // Distance is first measured from (0,0), then from the last point that reached the spacing,
    // pen-down or not.
    PointI last(0, 0);
    for (int i = 0; i < int(points_.size()); ++i) {
        PointI p;
        GetTransformedPoint(p, i);
        const double dx = double(p.x) - last.x, dy = double(p.y) - last.y;
        if (std::sqrt(dx * dx + dy * dy) >= spacing) {
            last = p;
            // Only pen-down points get a stamp; the upper clamp leaves room for x + w and y + h.
            if (points_[size_t(i)].flag == 1)
                out.emplace_back(int(std::clamp<int64_t>(int64_t(p.x) - w / 2, INT32_MIN, INT32_MAX - 100)),
                                 int(std::clamp<int64_t>(int64_t(p.y) - h / 2, INT32_MIN, INT32_MAX - 100)), w, h);
        }
    }
    return out;
}

void PenNode_Object::Draw(QPainter& dc)
{
    if (!image_)
        return;
    DrawStroke(dc, [&] {
        for (const QRect& r : StampRects())
            dc.drawImage(r, *image_);
    });
}

void PenNode_Object::RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio)
{
    if (!image_)
        return;
    QPainter p;
    if (!BeginSegment(out, p, ratio))
        return;
    // Every stamp is redrawn; the segment image keeps only what falls inside it.
    for (const QRect& r : StampRects())
        p.drawImage(r, *image_);
}

void PenNode_Object::GetLastSegmentBounds(RectLTRB& out) const
{
    PenNode_Curve::GetLastSegmentBounds(out);
    if (!image_ || points_.empty())
        return;
    // Widened by half a stamp on each side, since stamps are centred on their points.
    const int dx = std::min(image_->width(), 50) / 2, dy = std::min(image_->height(), 50) / 2;
    out = RectLTRB(ClampToInt(int64_t(out.left) - dx), ClampToInt(int64_t(out.top) - dy),
                   ClampToInt(int64_t(out.right) + dx), ClampToInt(int64_t(out.bottom) + dy));
}

void PenNode_Object::Save(DataStream& ds)
{
    PenNode_Curve::Save(ds);
    ds.WriteImage(image_.get());
}

void PenNode_Object::Load(DataStream& ds)
{
    PenNode_Curve::Load(ds);
    ds.ReadImage(image_);
}

void PenNode_Object::SetProperty(int id, const std::vector<void*>& args)
{
    const QImage* img = SingleArg<QImage>(args);
    // Only id 5; the image is stored as an ARGB32 copy and no base id is handled.
    if (id == 5 && img)
        image_ = std::make_unique<QImage>(img->convertToFormat(QImage::Format_ARGB32));
}

void PenNode_Object::SetAlpha(uint8_t alpha)
{
    // Alpha is applied to the image through SetImageAlpha; color_ is not changed.
    if (image_)
        SetImageAlpha(image_.get(), alpha);
}

// ---- PenNode_Writingbrush ----

PenNode_Writingbrush::PenNode_Writingbrush()
{
    SetTypeTag(PenNodeType::Writingbrush);
    penWidth_ = 5.0f;
}

std::unique_ptr<PenNode> PenNode_Writingbrush::Clone() const
{
    return std::make_unique<PenNode_Writingbrush>(*this);
}

void PenNode_Writingbrush::SetProperty(int, const std::vector<void*>&) {}

std::vector<PenNode_Writingbrush::Segment> PenNode_Writingbrush::Simulate(const std::vector<QPointF>& pts,
                                                                          int first) const
{
    std::vector<Segment> out;
    const int n = int(pts.size());
    if (n == 0)
        return out;
    const float w = penWidth_;
    // The nib starts wide and narrows as the stroke speeds up: width 5 starts at 12 and can fall
    // to 2.
    float current = 2.0f * w + 2.0f;
    int64_t lastSpeed = 10;
    QPointF prev = pts[0];
    uint32_t prevTick = uint32_t(points_[0].tick);
    // The live segment runs to the newest point; the full drawing stops one short of it.
    const int last = first == 1 ? n - 1 : n - 2;
    for (int j = first; j <= last; ++j) {
        const uint32_t tick = uint32_t(points_[size_t(j)].tick);
        // Unsigned, so a tick counter that wrapped still gives the right small difference.
        const uint32_t dt = tick - prevTick;
        // Points with the same tick as the previous one are skipped entirely, prev included.
        if (dt == 0)
            continue;
        const double dx = pts[size_t(j)].x() - prev.x(), dy = pts[size_t(j)].y() - prev.y();
        const uint32_t d = uint32_t(TruncToInt(std::sqrt(dx * dx + dy * dy)));
        // The speed is an unsigned division; speeds are compared as signed differences so
        // that slowing down does not wrap around into "faster".
        const int64_t speed = int64_t(uint32_t(d * 100u) / dt);
        // A rise of more than 3 narrows by 1 (by 2 for widths over 10) down to the floor for the
        // pen's width class.
        if (speed - lastSpeed > 3) {
            if (w <= 3.0f)
                current = std::max(current - 1.0f, 1.0f);
            else if (w <= 10.0f)
                current = std::max(current - 1.0f, 2.0f);
            else
                current = std::max(current - 2.0f, w / 3.0f);
            lastSpeed = speed;
        }
        // A drop of more than 3 widens towards w + 2, w + 4 or w plus half of w, but not within
        // the last three points.
        if (lastSpeed - speed > 3 && n - j > 3) {
            if (w <= 3.0f)
                current = std::min(current + 1.0f, w + 2.0f);
            else if (w <= 10.0f)
                current = std::min(current + 1.0f, w + 4.0f);
            else
                current = std::min(current + 2.0f, w + float(TruncToInt(w / 2.0f)));
            lastSpeed = speed;
        }
        // A segment is kept only when its end point is pen-down; prev moves on regardless.
        if (points_[size_t(j)].flag == 1)
            out.push_back({prev, pts[size_t(j)], current, j});
        prev = pts[size_t(j)];
        prevTick = tick;
    }
    return out;
}

namespace {

// Each segment is its own round-capped line, so widths change from one segment to the next without
// gaps at the joins.
void DrawInkSegment(QPainter& dc, const PenNode_Writingbrush::Segment& s, Color color)
{
    drawing::PenSpec pen;
    pen.color = color;
    pen.width = s.width;
    pen.SetLineCap(drawing::CapKind::Round, drawing::CapKind::Round);
    pen.join = Qt::RoundJoin;
    drawing::DrawLine(dc, s.from, s.to, pen);
}

} // namespace

void PenNode_Writingbrush::Draw(QPainter& dc)
{
    DrawStroke(dc, [&] {
        std::vector<QPointF> pts;
        pts.reserve(points_.size());
        for (int i = 0; i < int(points_.size()); ++i) {
            PointI p;
            // Transformed to whole page pixels before the simulation.
            GetTransformedPoint(p, i);
            pts.push_back(p.toQPointF());
        }
        // A long scribble of short pieces costs what one long stroke may.
        drawing::SharedStrokeBudget budget(dc);
        for (const Segment& s : Simulate(pts, 2)) {
            if (!budget.Spent()) {
                DrawInkSegment(dc, s, color_);
                continue;
            }
            const double half = s.width / 2.0 + 1.0;
            // Once the budget is spent, each remaining segment is handed to LeaveOut as its box
            // padded by half its width plus 1, with the stroke colour, instead of being drawn.
            budget.LeaveOut(QRectF(s.from, s.to).normalized().adjusted(-half, -half, half, half), color_.toQColor());
        }
    });
}

void PenNode_Writingbrush::RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio)
{
    const int n = int(points_.size());
    QPainter p;
    if (!BeginSegment(out, p, ratio))
        return;
    std::vector<QPointF> pts;
    pts.reserve(points_.size());
    for (size_t i = 0; i < points_.size(); ++i)
        pts.push_back(PointF(i));
    // Stored coordinates, first index 1 so the newest point is included; only segments ending in
    // the last four points are drawn: with 10 points, ends 6 to 9.
    for (const Segment& s : Simulate(pts, 1)) {
        if (s.endIndex > n - 5)
            DrawInkSegment(p, s, color_);
    }
}

// ---- PenNode_Texture ----

PenNode_Texture::PenNode_Texture()
{
    SetTypeTag(PenNodeType::Texture);
    penWidth_ = 5.0f;
}

PenNode_Texture::PenNode_Texture(const PenNode_Texture& o)
    : PenNode_Curve(o), image_(CopyOf(o.image_))
{
}

std::unique_ptr<PenNode> PenNode_Texture::Clone() const
{
    return std::make_unique<PenNode_Texture>(*this);
}

drawing::PenSpec PenNode_Texture::TexturePen() const
{
    drawing::PenSpec pen;
    pen.color = color_;
    pen.width = penWidth_;
    pen.texture = image_.get();
    pen.transform = Matrix(2, 2, 2, 1, 1, 1);
    return pen;
}

void PenNode_Texture::Draw(QPainter& dc)
{
    if (!image_ || image_->isNull())
        return;
    // No image, no drawing: the texture pen needs it.
    DrawStroke(dc, [&] { DrawRuns(dc, TexturePen()); });
}

void PenNode_Texture::RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio)
{
    const size_t n = points_.size();
    if (!image_ || image_->isNull())
        return;
    QPainter p;
    if (!BeginSegment(out, p, ratio))
        return;
    drawing::DrawLine(p, PointF(n - 2), PointF(n - 1), TexturePen());
}

void PenNode_Texture::Save(DataStream& ds)
{
    PenNode_Curve::Save(ds);
    // After the curve's fields and style comes the texture image; Load mirrors this order.
    ds.WriteImage(image_.get());
}

void PenNode_Texture::Load(DataStream& ds)
{
    PenNode_Curve::Load(ds);
    ds.ReadImage(image_);
}

void PenNode_Texture::SetProperty(int id, const std::vector<void*>& args)
{
    // The curve's ids (dash, cap) apply first; then id 6 with one image replaces the texture with
    // an ARGB32 copy.
    PenNode_Curve::SetProperty(id, args);
    const QImage* img = SingleArg<QImage>(args);
    if (id == 6 && img)
        image_ = std::make_unique<QImage>(img->convertToFormat(QImage::Format_ARGB32));
}

void PenNode_Texture::SetAlpha(uint8_t alpha)
{
    if (image_)
        SetImageAlpha(image_.get(), alpha);
}
