/*
 * Implements the base drawable object: identities, copying and comparison, drawing of the stroke
 * and its selection decorations, handle and area hit tests, the turning of drags and two-finger
 * gestures into matrix changes or owner callbacks, and stream save and load. All geometry starts
 * from the frame, which is the stored bounds mapped through the matrix. Corners 0 to 3 of the
 * frame and its centre, index 4, place every handle. A pointer interaction runs in order:
 * HitTestHandle finds a handle code, OnHandleClick stores it, and DragHandle later reads it.
 * Changes to points, colour, bounds and properties bump the revision through Touch.
 */
#include "PenNode.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DataStream.h"
#include "DrawingAdapter.h"
#include "Folders.h"
#include "Geometry.h"
#include "IntRange.h"
#include "RecordLimits.h"
#include "VertexHandles.h"

#include <QFileInfo>
#include <QPolygonF>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <typeinfo>

// The single body behind the argument-free default callbacks of IPenEventHandler.
void EmptyHandler() {}

namespace {

// The last identity handed out. The flag stays false until the first call, so the first tick is
// taken as it is.
int32_t g_lastObjectId = 0;
bool g_haveObjectId = false;

// Turns NaN or infinity into 0 and saturates beyond the int range. Otherwise it rounds half away
// from zero, so 2.5 gives 3 and -2.5 gives -3.
int RoundToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return int(std::lround(v));
}

} // namespace

int32_t NewObjectId()
{
    // Pages of a file are read on several threads at once.
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    // The difference is read as signed, so a tick that wraps from INT32_MAX to INT32_MIN still
    // counts as later. With a last id of 100 and a tick of 100, the difference is 0 and the id
    // becomes 101.
    int32_t now = int32_t(Tick());
    // Wrap-safe "not later than the last one".
    if (g_haveObjectId && int32_t(uint32_t(now) - uint32_t(g_lastObjectId)) <= 0)
        now = int32_t(uint32_t(g_lastObjectId) + 1u);
    g_lastObjectId = now;
    g_haveObjectId = true;
    return now;
}

// Each point is stamped with the tick at which it was made.
PointNode::PointNode() : tick(int32_t(Tick())) {}

PointNode::PointNode(int px, int py) : x(px), y(py), tick(int32_t(Tick())) {}

namespace {

uint64_t NextSerial()
{
    // Starts at 0, so the first serial is 1. The atomic increment keeps serials distinct across
    // threads.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

} // namespace

// Each object owns its own matrix and takes a creation identity from NewObjectId.
PenNode::PenNode() : matrix_(std::make_unique<Matrix>()), creationTick_(NewObjectId()), serial_(NextSerial()) {}

// A copy keeps the creation tick but gets a new serial. Its revision and gesture state start
// fresh. The matrix is deep-copied, so transforming a clone leaves the original alone.
PenNode::PenNode(const PenNode& o)
    : handleCode_(o.handleCode_),
      owner_(o.owner_),
      points_(o.points_),
      bounds_(o.bounds_),
      matrix_(std::make_unique<Matrix>(*o.matrix_)),
      state_(o.state_),
      color_(o.color_),
      lock_(o.lock_),
      type_(o.type_),
      penWidth_(o.penWidth_),
      link_(o.link_),
      creationTick_(o.creationTick_),
      figureFlags_(o.figureFlags_),
      serial_(NextSerial())
{
}

std::unique_ptr<QImage> CopyOf(const QImage* value)
{
    // The derived UndecodedPicture is tested first, because copying it as a plain QImage would
    // lose its stored bytes.
    if (const auto* undecoded = dynamic_cast<const UndecodedPicture*>(value))
        return std::make_unique<UndecodedPicture>(*undecoded);
    return value ? std::make_unique<QImage>(*value) : nullptr;
}

PenNode::~PenNode() = default;

std::unique_ptr<PenNode> PenNode::Clone() const
{
    // Goes through the copy constructor, so the clone has its own serial and matrix.
    return std::make_unique<PenNode>(*this);
}

int PenNode::IsEqual(const PenNode* o) const
{
    if (!o)
        return 0;
    // Compares the point count only, not the coordinates. Bounds and the creation tick are not
    // compared. Returns 1 or 0.
    return state_ == o->state_ && color_.GetA() == o->color_.GetA() && color_.GetR() == o->color_.GetR() &&
                   color_.GetG() == o->color_.GetG() && color_.GetB() == o->color_.GetB() && type_ == o->type_ &&
                   matrix_->IsEqual(*o->matrix_) && penWidth_ == o->penWidth_ && lock_ == o->lock_ &&
                   link_ == o->link_ && figureFlags_ == o->figureFlags_ && points_.size() == o->points_.size()
               ? 1
               : 0;
}

bool PenNode::ComparesRecord() const
{
    // Matches the exact dynamic type, so any derived kind answers false unless it overrides this.
    return typeid(*this) == typeid(PenNode);
}

bool PenNode::SameRecord(const PenNode& o) const
{
    // The matrix elements are compared with memcmp, so two values equal in arithmetic but
    // different in bits, such as 0.0 and -0.0, count as different.
    float m[6], om[6];
    matrix_->GetElements(m);
    o.matrix_->GetElements(om);
    if (bounds_.X != o.bounds_.X || bounds_.Y != o.bounds_.Y || bounds_.Width != o.bounds_.Width ||
        bounds_.Height != o.bounds_.Height || state_ != o.state_ || color_.GetValue() != o.color_.GetValue() ||
        type_ != o.type_ || lock_ != o.lock_ || creationTick_ != o.creationTick_ || figureFlags_ != o.figureFlags_ ||
        std::bit_cast<uint32_t>(penWidth_) != std::bit_cast<uint32_t>(o.penWidth_) ||
        std::memcmp(m, om, sizeof m) != 0 || link_ != o.link_ || points_.size() != o.points_.size())
        return false;
    // Equal bytes are equal points; bytes that differ may be padding alone.
    if (points_.empty() || std::memcmp(points_.data(), o.points_.data(), points_.size() * sizeof(PointNode)) == 0)
        return true;
    // Runs only when the raw bytes differed. PointNode ends in a uint8_t flag, so the bytes after
    // it may differ while the fields agree.
    for (size_t i = 0; i < points_.size(); ++i) {
        const PointNode &a = points_[i], &b = o.points_[i];
        if (a.x != b.x || a.y != b.y || a.tick != b.tick || a.flag != b.flag)
            return false;
    }
    return true;
}

std::vector<QPointF> PenNode::TransformedPointsF() const
{
    std::vector<QPointF> out;
    out.reserve(points_.size());
    for (const auto& p : points_)
        out.push_back(matrix_->Map(QPointF(p.x, p.y)));
    return out;
}

void PenNode::DrawPolyline(QPainter& dc)
{
    drawing::PenSpec pen;
    pen.color = color_;
    pen.width = penWidth_;
    DrawPolyline(dc, pen);
}

// Needs at least one point because of pts[0]. Draw reaches it only through DrawStroke, which
// requires two.
void PenNode::DrawPolyline(QPainter& dc, const drawing::PenSpec& pen)
{
    const std::vector<QPointF> pts = TransformedPointsF();
    QPainterPath path;
    path.moveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    drawing::DrawPath(dc, path, pen);
}

void PenNode::Draw(QPainter& dc)
{
    DrawStroke(dc, [&] { DrawPolyline(dc); });
}

// Leaves the bounds untouched when there are no points.
void PenNode::RecalcBounds()
{
    // Start from the first point: objects beyond the screen or at negative positions
    // get their true extent.
    if (points_.empty())
        return;
    int minX = points_[0].x, minY = points_[0].y, maxX = minX, maxY = minY;
    for (const auto& p : points_) {
        if (p.x < minX) minX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.x > maxX) maxX = p.x;
        if (p.y > maxY) maxY = p.y;
    }
    // The width and height are computed in 64 bits, so extreme coordinates cannot overflow. For
    // points (10,20) and (30,5) this gives x 10, y 5, width 20 and height 15 before the padding of
    // 5.
    bounds_ = PadRect(minX, minY, int64_t(maxX) - minX, int64_t(maxY) - minY, 5);
}

QPolygonF PenNode::TransformedFrame() const
{
    QPolygonF poly;
    // The right and bottom edges are taken in double, so X+Width cannot overflow int. The corners
    // run top-left, top-right, bottom-right, bottom-left, and these are frame indexes 0 to 3.
    const double l = bounds_.X, t = bounds_.Y, r = double(bounds_.X) + bounds_.Width,
                 b = double(bounds_.Y) + bounds_.Height;
    poly << matrix_->Map(QPointF(l, t)) << matrix_->Map(QPointF(r, t)) << matrix_->Map(QPointF(r, b))
         << matrix_->Map(QPointF(l, b));
    return poly;
}

void PenNode::DrawDashedFrame(QPainter& dc, double miterLimit) const
{
    // A one-pixel red pen whose dash pattern comes from the drawing adapter.
    QPen dashed(QColor(255, 0, 0), 1.0, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern(drawing::DashPattern(drawing::DashStyle::Dash));
    dashed.setMiterLimit(miterLimit);
    // The frame of huge stored bounds is dashed only where it shows.
    QPainterPath frame;
    frame.addPolygon(TransformedFrame());
    frame.closeSubpath();
    drawing::StrokePath(dc, frame, dashed);
}

void PenNode::DrawMenuMark(QPainter& dc, const RectLTRB& menu)
{
    const double ml = menu.left, mt = menu.top, mr = menu.right, mb = menu.bottom;
    dc.setPen(Qt::NoPen);
    dc.setBrush(QColor(0, 0, 0));
    // A downward triangle. For a square from (0,0) to (20,20) its corners are (4,6), (16,6) and
    // (10,16).
    dc.drawPolygon(QPolygonF{QPointF(ml + 4, mt + 6), QPointF(mr - 4, mt + 6), QPointF(std::trunc((ml + mr) / 2), mb - 4)});
}

void PenNode::DrawSelection(QPainter& dc)
{
    dc.save();
    drawing::SetHighQuality(dc);
    DrawDashedFrame(dc, drawing::kDefaultMiterLimit);

    const QPen blue(QColor(0, 0, 255), 1.0);
    const QBrush white(QColor(255, 255, 255));
    RectLTRB menu;
    GetMenuHandleRect(menu, kHandleSize);
    dc.setPen(blue);
    dc.setBrush(white);
    dc.drawEllipse(menu.toQRectF());
    DrawMenuMark(dc, menu);

    // Locked objects show only the menu handle. Rotate, scale and link handles appear only when
    // unlocked.
    if (!lock_) {
        RectLTRB scale, link;
        GetScaleHandleRect(scale, kHandleSize);
        GetLinkHandleRect(link, kHandleSize);
        dc.setPen(blue);
        dc.setBrush(white);
        if (HasRotateHandle()) {
            QPointF f0, f1;
            GetFramePoint(f0, 0);
            GetFramePoint(f1, 1);
            RectLTRB rot;
            GetRotateHandleRect(rot, kRotateDistance, kHandleSize);
            // The stem joins the midpoint of the top edge, between frame points 0 and 1, to the
            // centre of the rotate handle.
            QPoint mid(TruncToInt((f0.x() + f1.x()) / 2), TruncToInt((f0.y() + f1.y()) / 2));
            dc.drawLine(QPointF(mid), QPointF(std::trunc((double(rot.left) + rot.right) / 2),
                                              std::trunc((double(rot.top) + rot.bottom) / 2)));
            dc.drawEllipse(rot.toQRectF());
        }
        dc.drawEllipse(scale.toQRectF());
        dc.drawEllipse(link.toQRectF());
        if (!link_.isEmpty()) {
            // The icon is loaded from disk on every selection draw while a link is set. It is
            // drawn only if the file loads.
            QImage icon(GetModuleFolder() + QStringLiteral("/UI/Icon/Link.png"));
            if (!icon.isNull())
                DrawImageFit(dc, &icon, link);
        }
    }
    dc.restore();
}

int PenNode::HitTestHandle(int x, int y)
{
    if (state_ == StateHidden)
        return HandleNone;
    const PointI p(x, y);
    RectLTRB r;
    // Checks run in priority order: rotate, menu, scale, link, then body. Handles that sit on
    // frame corners therefore win over the body they overlap.
    if (HasRotateHandle()) {
        GetRotateHandleRect(r, kRotateDistance, kHandleSize);
        if (r.PtInRect(p))
            return HandleRotate;
    }
    GetMenuHandleRect(r, kHandleSize);
    if (r.PtInRect(p))
        return HandleMenu;
    GetScaleHandleRect(r, kHandleSize);
    if (r.PtInRect(p))
        return HandleScale;
    GetLinkHandleRect(r, kHandleSize);
    if (r.PtInRect(p))
        return HandleLink;
    if (TransformedFrame().containsPoint(QPointF(x, y), Qt::OddEvenFill))
        return HandleBody;
    return HandleNone;
}

void PenNode::OnHandleClick(int code)
{
    // The code is stored even without an owner; DragHandle reads it on later moves.
    handleCode_ = code;
    if (!owner_)
        return;
    if (code == HandleMenu) {
        RectLTRB r;
        GetMenuHandleRect(r, kHandleSize);
        // The menu opens at the horizontal middle of the menu handle's bottom edge. The sum is
        // taken in 64 bits before halving.
        owner_->ShowNodeMenu(ClampToInt((int64_t(r.left) + r.right) / 2), r.bottom);
    } else if (code == HandleLink) {
        owner_->OpenLink(link_);
    }
}

void PenNode::DragHandle(int x1, int y1, int x2, int y2)
{
    if (!owner_)
        return;
    // The object itself never changes here. The owner receives kind 1, 2 or 4 and the values to
    // apply.
    switch (handleCode_) {
    case HandleRotate: {
        QPointF c;
        GetFramePoint(c, 4);
        // The angle at the frame centre between the previous and the current pointer position.
        float angle = AngleAtVertexF(QPointF(x1, y1), c, QPointF(x2, y2));
        owner_->OnNodeTransformed(1, 0.0f, 0.0f, 1.0f, 1.0f, angle);
        break;
    }
    case HandleBody:
        owner_->OnNodeTransformed(2, float(x2 - x1), float(y2 - y1), 1.0f, 1.0f, 0.0f);
        break;
    case HandleScale: {
        QPointF f0, f2;
        GetFramePoint(f0, 0);
        GetFramePoint(f2, 2);
        const float d = DistanceF(f0, f2);
        const float r = DistanceF(f0, QPointF(x2, y2));
        if (d == 0.0f)
            break;
        // The distance from frame corner 0 to the pointer, over the diagonal from corner 0 to
        // corner 2. A diagonal of 100 with the pointer 150 away gives 1.5.
        const float ratio = r / d;
        // A zero diagonal is skipped to avoid dividing by zero. Once the diagonal is below 50,
        // shrinking is refused, so small objects can only grow.
        if (d < 50.0f && ratio < 1.0f)
            break;
        owner_->OnNodeTransformed(4, 0.0f, 0.0f, ratio, ratio, 0.0f);
        break;
    }
    default:
        break;
    }
}

void PenNode::Save(DataStream& ds)
{
    // The field order here is the record layout that Load reads back in the same order.
    ds.WriteRectangle(bounds_);
    ds.WriteInt(state_);
    ds.WriteColor(color_);
    ds.WriteMatrix(matrix_.get());
    ds.WriteInt(type_);
    ds.WriteFloat(penWidth_);
    ds.WriteInt(lock_);
    ds.WriteInt(creationTick_);
    ds.WriteFile(link_);
    ds.WriteInt(int32_t(points_.size()));
    for (const auto& p : points_)
        ds.WriteTimedPoint(p.tick, PointI(p.x, p.y), p.flag);
}

void PenNode::Load(DataStream& ds)
{
    ds.ReadRectangle(bounds_);
    ds.ReadInt(state_);
    ds.ReadColor(color_);
    ds.ReadMatrix(matrix_);
    // ReadMatrix may leave the matrix null, so an identity replacement is made.
    if (!matrix_)   // a record without matrix keeps the object drawable
        matrix_ = std::make_unique<Matrix>();
    ds.ReadInt(type_);
    ds.ReadFloat(penWidth_);
    ds.ReadInt(lock_);
    ds.ReadInt(creationTick_);
    QString linkPath;
    ds.ReadFile(linkPath);
    link_ = linkPath;
    int32_t n = 0;
    ds.ReadInt(n);
    // When CheckCount rejects the count, the points are left as they were.
    if (!record::CheckCount(ds, n, record::kMinPointBytes))
        return;
    // Points are appended to any already held.
    points_.reserve(points_.size() + size_t(n));
    // The loop stops at the first stream failure and keeps the points read before it.
    for (int32_t i = 0; i < n && !ds.Failed(); ++i) {
        int tick = 0;
        PointI p;
        uint8_t flag = 0;
        ds.ReadIntText(tick);
        ds.ReadPoint(p);
        ds.ReadByte(flag);
        if (ds.Failed())
            break;
        points_.emplace_back(p.x, p.y, flag, tick);
    }
}

void PenNode::SetProperty(int id, const std::vector<void*>& args)
{
    // Every call bumps the revision, even for ids it ignores. Id 15 with a single non-null
    // argument is read as a RectLTRB.
    Touch();
    if (id == 15 && args.size() == 1 && args[0])
        SetBounds(*static_cast<const RectLTRB*>(args[0]));
}

int PenNode::HitTest(int x, int y)
{
    if (state_ == StateHidden)
        return 0;
    // A hit selects the object. A miss never deselects it.
    if (TransformedFrame().containsPoint(QPointF(x, y), Qt::OddEvenFill)) {
        state_ = StateSelected;
        return 1;
    }
    return 0;
}

int PenNode::HitTestRect(const RectLTRB& rect)
{
    if (state_ == StateHidden)
        return 0;
    RectXYWH b;
    GetTransformedBounds(b);
    // The corner sums are taken in 64 bits and clamped. The object is selected only when both
    // corners of its transformed box lie inside the rectangle.
    const PointI br(ClampToInt(int64_t(b.X) + b.Width), ClampToInt(int64_t(b.Y) + b.Height));
    if (rect.PtInRect(PointI(b.X, b.Y)) && rect.PtInRect(br)) {
        state_ = StateSelected;
        return 1;
    }
    return 0;
}

void PenNode::AddPoint(PointI p, uint8_t flag, int tick)
{
    AddPointXY(p.x, p.y, flag, tick);
}

void PenNode::AddPointXY(int x, int y, uint8_t flag, int tick)
{
    // A tap still leaves a visible segment.
    if (points_.size() == 1 && points_[0].x == x && points_[0].y == y && y < INT32_MAX)
        y += 1;
    Touch();
    points_.emplace_back(x, y, flag, tick);
}

void PenNode::SetBounds(const RectLTRB& r)
{
    Touch();
    // A left of 10 and a right of 40 give a width of 30. The differences are clamped to int.
    bounds_ = RectXYWH(r.left, r.top, ClampToInt(int64_t(r.right) - r.left), ClampToInt(int64_t(r.bottom) - r.top));
}

void PenNode::SetAlpha(uint8_t alpha)
{
    Touch();
    // Replaces only the alpha channel and keeps the red, green and blue.
    color_ = Color(alpha, color_.GetR(), color_.GetG(), color_.GetB());
}

void PenNode::Translate(float dx, float dy)
{
    matrix_->Translate(dx, dy);
}

void PenNode::Scale(float sx, float sy)
{
    QPointF c;
    GetFramePoint(c, 4);
    // Scales about the frame centre, index 4, so the middle of the object stays put.
    ScaleAt(sx, sy, float(c.x()), float(c.y()));
}

void PenNode::Rotate(float degrees)
{
    QPointF c;
    GetFramePoint(c, 4);
    RotateAt(degrees, c);
}

void PenNode::ScaleAt(float sx, float sy, float cx, float cy)
{
    // Moves the centre to the origin, scales there, and moves it back, so the point (cx, cy) does
    // not move.
    matrix_->Translate(-cx, -cy);
    matrix_->Scale(sx, sy);
    matrix_->Translate(cx, cy);
}

void PenNode::RotateAt(float degrees, QPointF centre)
{
    matrix_->RotateAt(degrees, centre);
}

void PenNode::SetColor(Color c)
{
    // The revision is bumped only on a real change.
    if (!(color_ == c))
        Touch();
    color_ = c;
}

void PenNode::BeginGesture(int x1, int y1, int x2, int y2)
{
    // Gesture measures every move against these values, so this must be called first.
    lastFinger_[0] = startFinger_[0] = x1;
    lastFinger_[1] = startFinger_[1] = y1;
    lastFinger_[2] = startFinger_[2] = x2;
    lastFinger_[3] = startFinger_[3] = y2;
    lastFingerAngle_ = AngleDeg(PointI(x1, y1), PointI(x2, y2));
    lastGestureCentre_ = QPointF(float(x1 + x2) / 2.0f, float(y1 + y2) / 2.0f);
}

void PenNode::Gesture(int x1, int y1, int x2, int y2)
{
    // Only selected objects follow gestures, and only while at least one finger lies inside the
    // frame.
    if (state_ != StateSelected)
        return;
    const QPolygonF frame = TransformedFrame();
    const bool in1 = frame.containsPoint(QPointF(x1, y1), Qt::OddEvenFill);
    const bool in2 = frame.containsPoint(QPointF(x2, y2), Qt::OddEvenFill);
    if (!in1 && !in2)
        return;
    if (in1 && in2) {
        const float a = AngleDeg(PointI(x1, y1), PointI(x2, y2));
        const float turn = a - lastFingerAngle_;
        const double lastDist = Distance2(PointI(lastFinger_[0], lastFinger_[1]), PointI(lastFinger_[2], lastFinger_[3]));
        const double dist = Distance2(PointI(x1, y1), PointI(x2, y2));
        // The ratio of Distance2 between the two events. 100 before and 110 now give 1.1. A zero
        // previous distance gives 1.
        const double ratio = lastDist != 0.0 ? dist / lastDist : 1.0;
        QPointF centre;
        // The pivot is a finger that has stayed within 20 pixels of its start. If neither has, the
        // fingers' midpoint is used, and that midpoint's own move drags the object.
        if (std::abs(x1 - startFinger_[0]) < 20 && std::abs(y1 - startFinger_[1]) < 20) {
            centre = QPointF(x1, y1);
        } else if (std::abs(x2 - startFinger_[2]) < 20 && std::abs(y2 - startFinger_[3]) < 20) {
            centre = QPointF(x2, y2);
        } else {
            centre = QPointF(float(x1 + x2) / 2.0f, float(y1 + y2) / 2.0f);
            const QPointF move = centre - lastGestureCentre_;
            if (std::abs(move.x()) < 20 && std::abs(move.y()) < 20)
                Translate(float(move.x()), float(move.y()));
        }
        // Steps outside 0.7 to 1.3 in scale, or 10 degrees and more in turn, are treated as jumps
        // and dropped for this event.
        if (std::abs(ratio) > 0.7 && std::abs(ratio) < 1.3)
            ScaleAt(float(ratio), float(ratio), float(centre.x()), float(centre.y()));
        if (std::abs(turn) < 10.0f)
            RotateAt(turn, centre);
        lastFingerAngle_ = a;
        lastGestureCentre_ = centre;
    } else {
        // With one finger inside, the object follows that finger's move, unless the step reaches
        // 20 pixels on either axis.
        const int dx = in1 ? x1 - lastFinger_[0] : x2 - lastFinger_[2];
        const int dy = in1 ? y1 - lastFinger_[1] : y2 - lastFinger_[3];
        if (std::abs(dx) < 20 && std::abs(dy) < 20)
            Translate(float(dx), float(dy));
    }
    // The last finger positions update after every event that reaches here, including events whose
    // steps were dropped.
    lastFinger_[0] = x1;
    lastFinger_[1] = y1;
    lastFinger_[2] = x2;
    lastFinger_[3] = y2;
}

PointI PenNode::GetLastPoint() const
{
    if (points_.empty())
        return {};
    return PointI(points_.back().x, points_.back().y);
}

void PenNode::SetRandomColor()
{
    auto* rng = QRandomGenerator::global();
    // The first Color argument is alpha, as in SetAlpha, so transparency is random too. No Touch
    // is made here.
    color_ = Color(int(rng->bounded(255u)), int(rng->bounded(255u)), int(rng->bounded(255u)), int(rng->bounded(255u)));
}

void PenNode::GetTransformedPoint(PointI& out, int index) const
{
    // An index outside the points yields (0,0).
    if (index < 0 || index >= int(points_.size())) {
        out = PointI();
        return;
    }
    QPointF p = matrix_->Map(QPointF(points_[size_t(index)].x, points_[size_t(index)].y));
    out = PointI(RoundToInt(p.x()), RoundToInt(p.y()));
}

void PenNode::GetTransformedBounds(RectXYWH& out) const
{
    // The axis-aligned box around the possibly rotated frame, rounded, with its size clamped to
    // int.
    const QRectF r = TransformedFrame().boundingRect();
    const int l = RoundToInt(r.left()), t = RoundToInt(r.top());
    out = RectXYWH(l, t, ClampToInt(int64_t(RoundToInt(r.right())) - l), ClampToInt(int64_t(RoundToInt(r.bottom())) - t));
}

void PenNode::GetFramePoint(QPointF& out, int index) const
{
    // Indexes 0 to 3 are frame corners and 4 is the midpoint of the diagonal from 0 to 2. Any
    // other index gives (0,0).
    if (index < 0 || index > 4) {
        out = QPointF(0, 0);
        return;
    }
    const QPolygonF f = TransformedFrame();
    out = index == 4 ? QPointF((f[0].x() + f[2].x()) / 2, (f[0].y() + f[2].y()) / 2) : f[index];
}

void PenNode::GetMenuHandleRect(RectLTRB& out, int size) const
{
    QPointF p;
    GetFramePoint(p, 1);
    // The menu handle is centred on frame corner 1.
    out = vertex::HandleSquare(p, size);
}

void PenNode::GetScaleHandleRect(RectLTRB& out, int size) const
{
    QPointF p;
    GetFramePoint(p, 2);
    // The scale handle is centred on frame corner 2, opposite corner 0, which DragHandle measures
    // from.
    out = vertex::HandleSquare(p, size);
}

void PenNode::GetLinkHandleRect(RectLTRB& out, int size) const
{
    QPointF p;
    GetFramePoint(p, 3);
    // The link handle is centred on frame corner 3.
    out = vertex::HandleSquare(p, size);
}

void PenNode::GetRotateHandleRect(RectLTRB& out, int distance, int size) const
{
    QPointF f0, f1, f2, c;
    GetFramePoint(f0, 0);
    GetFramePoint(f1, 1);
    GetFramePoint(f2, 2);
    GetFramePoint(c, 4);
    const QPointF m((f0.x() + f1.x()) / 2, (f0.y() + f1.y()) / 2);
    const double k = SlopeF(f1, f2);
    // v is the x step along a line of slope k that covers a true length of distance. With k = 1
    // and distance 20, v is about 14.14, and the two candidates lie 20 away on either side of the
    // top edge's midpoint.
    const double v = std::sqrt(double(distance) * distance / (k * k + 1));
    const QPointF p1(m.x() - v, m.y() - v * k);
    const QPointF p2(m.x() + v, m.y() + v * k);
    // Of the two candidates, the one farther from the centre is kept, so the handle sits outside
    // the object.
    const QPointF p = DistanceF(p2, c) < DistanceF(p1, c) ? p1 : p2;
    out = vertex::HandleSquare(p, size);
}
