#pragma once
// The drawable object base: timed points, bounds, matrix, colour, width, state and the
// virtual interface through which pages and the document draw, hit-test, transform, save
// and load objects of every kind. Points and bounds keep the coordinates in which the
// object was drawn; every move, scale and rotation is appended to the matrix.

#include "DrawingAdapter.h"
#include "PenEventHandler.h"
#include "types.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class DataStream;

// A timed point of an object.
struct PointNode {
    int32_t x = 0;
    int32_t y = 0;
    int32_t tick = 0;
    uint8_t flag = 1;   // 1 laid down by input; 0 erased

    PointNode();
    PointNode(int px, int py);
    PointNode(int px, int py, uint8_t f, int t) : x(px), y(py), tick(t), flag(f) {}
};

// An object's points, stored side by side.
using PointList = std::vector<PointNode>;

// Handle codes of HitTestHandle / OnHandleClick.
enum HandleCode {
    HandleNone = 0,
    HandleRotate = 1,
    HandleBody = 2,
    HandleMenu = 3,
    HandleScale = 4,
    HandleLink = 5,
};

enum NodeState { StateNormal = 0, StateSelected = 1, StateHidden = 2 };

// A copy of an optional picture, null for null; one that did not decode keeps its stored bytes.
std::unique_ptr<QImage> CopyOf(const QImage* value);

// A deep copy of an optional owned value (images, fonts), null for null.
template <typename T>
std::unique_ptr<T> CopyOf(const T* value)
{
    return value ? std::make_unique<T>(*value) : nullptr;
}
template <typename T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& value)
{
    return CopyOf(value.get());
}

// A fresh object or page identity: the current tick, or the last identity plus one when
// the tick has not moved on since (several objects made within one millisecond).
int32_t NewObjectId();

class PenNode {
public:
    PenNode();
    PenNode(const PenNode& other);
    PenNode& operator=(const PenNode&) = delete;

    virtual ~PenNode();
    virtual std::unique_ptr<PenNode> Clone() const;
    virtual int IsEqual(const PenNode* other) const;
    virtual void Draw(QPainter& dc);
    virtual void RecalcBounds();
    virtual void DrawSelection(QPainter& dc);
    virtual int HitTestHandle(int x, int y);
    virtual void OnHandleClick(int code);
    virtual void DragHandle(int x1, int y1, int x2, int y2);
    virtual void Save(DataStream& ds);
    virtual void Load(DataStream& ds);
    // Arguments are pointers: numbers and rectangles point to values, images and objects
    // are the objects themselves. A property applies only with the expected count.
    virtual void SetProperty(int id, const std::vector<void*>& args);
    virtual int HitTest(int x, int y);
    virtual int HitTestRect(const RectLTRB& rect);
    virtual void AddPoint(PointI p, uint8_t flag, int tick);
    virtual void AddPointXY(int x, int y, uint8_t flag, int tick);
    virtual void SetBounds(const RectLTRB& rect);
    virtual void SetAlpha(uint8_t alpha);
    virtual void Translate(float dx, float dy);
    virtual void Scale(float sx, float sy);
    virtual void Rotate(float degrees);
    virtual void ScaleAt(float sx, float sy, float cx, float cy);
    virtual void RotateAt(float degrees, QPointF centre);
    virtual void SetColor(Color c);
    virtual void BeginGesture(int x1, int y1, int x2, int y2);
    virtual void Gesture(int x1, int y1, int x2, int y2);
    // Whether SameRecord tells this object from a clone of it field by field; otherwise
    // undo compares their stored records. A kind answers for itself only, never for kinds
    // derived from it, which may store more.
    virtual bool ComparesRecord() const;
    // With ComparesRecord: whether other, of the same kind, holds all that this object's
    // record holds and all that IsEqual compares; floats bit for bit.
    virtual bool SameRecord(const PenNode& other) const;
    // Whether a page picture may keep the object: its look then follows only from what
    // changes its signature (identity, revision, matrix, bounds, colour, width, state, points).
    virtual bool KeptInPagePicture() const { return false; }

    void SetOwner(IPenEventHandler* handler, int flag) { owner_ = flag ? handler : nullptr; }
    IPenEventHandler* GetOwner() const { return owner_; }
    void SetPenWidth(float w) { penWidth_ = w; }
    float GetPenWidth() const { return penWidth_; }
    void ClearHandleState() { handleCode_ = 0; }
    int GetHandleState() const { return handleCode_; }
    int GetType() const { return type_; }
    void SetState(int s) { state_ = s; }
    int GetState() const { return state_; }
    void SetLink(const QString& path) { link_ = path; }
    const QString& GetLink() const { return link_; }
    void SetLock(int lock) { lock_ = lock; }
    int GetLock() const { return lock_; }
    Color GetColor() const { return color_; }
    int32_t GetCreationTick() const { return creationTick_; }
    void SetCreationTick(int32_t t) { creationTick_ = t; }
    int GetFigureFlags() const { return figureFlags_; }
    void SetFigureFlags(int f) { figureFlags_ = f; }
    const RectXYWH& GetBounds() const { return bounds_; }
    const Matrix& GetMatrix() const { return *matrix_; }
    const PointList& GetPoints() const { return points_; }
    // Whoever may change the points counts as a change of the object.
    PointList& Points()
    {
        Touch();
        return points_;
    }
    int GetPointCount() const { return int(points_.size()); }
    void ClearPoints()
    {
        Touch();
        points_.clear();
    }
    // An identity no other object, copy or not, has had during this run.
    uint64_t GetSerial() const { return serial_; }
    // Counts the changes made through the base operations (points, colour, properties,
    // bounds); page pictures drawn before a change are not reused after it.
    uint32_t GetRevision() const { return revision_; }
    void Touch() { ++revision_; }

    // The last point, (0, 0) without points.
    PointI GetLastPoint() const;
    // Colour with every channel a pseudo-random value 0 to 254 (laser strokes).
    void SetRandomColor();

    void GetTransformedPoint(PointI& out, int index) const;
    void GetTransformedBounds(RectXYWH& out) const;
    void GetFramePoint(QPointF& out, int index) const;
    void GetMenuHandleRect(RectLTRB& out, int size) const;
    void GetScaleHandleRect(RectLTRB& out, int size) const;
    void GetLinkHandleRect(RectLTRB& out, int size) const;
    void GetRotateHandleRect(RectLTRB& out, int distance, int size) const;

    // Handle sizes and the rotate handle's distance used by hit tests and drawing.
    static constexpr int kHandleSize = 20;
    static constexpr int kRotateDistance = 20;

    // Points after the matrix.
    std::vector<QPointF> TransformedPointsF() const;

protected:
    // Bounds carried through the matrix as a closed figure.
    QPolygonF TransformedFrame() const;
    // The red dashed outline of the transformed bounds that every selection starts with;
    // leaves the painter with that pen and no brush. Covers and media keep Qt's default
    // miter limit, the other objects that of the drawing pens.
    void DrawDashedFrame(QPainter& dc, double miterLimit = 2.0) const;
    // The black triangle that marks the menu handle, inside its square.
    static void DrawMenuMark(QPainter& dc, const RectLTRB& menu);
    // The points joined by straight lines, after the matrix, with a plain pen or the given one.
    void DrawPolyline(QPainter& dc);
    void DrawPolyline(QPainter& dc, const drawing::PenSpec& pen);
    // Runs draw on a saved, smoothed painter with the selection (when selected) drawn
    // beneath or on top of the object, and restores the painter.
    enum class SelectionLayer { Beneath, OnTop };
    template <typename DrawFn>
    void DrawWithSelection(QPainter& dc, SelectionLayer layer, DrawFn&& draw)
    {
        dc.save();
        drawing::SetHighQuality(dc);
        if (layer == SelectionLayer::Beneath && state_ == StateSelected)
            DrawSelection(dc);
        draw();
        if (layer == SelectionLayer::OnTop && state_ == StateSelected)
            DrawSelection(dc);
        dc.restore();
    }
    // How every object drawn from its points paints: nothing while hidden or with fewer
    // than two points, else the stroke above its selection.
    template <typename DrawFn>
    void DrawStroke(QPainter& dc, DrawFn&& drawStroke)
    {
        if (state_ == StateHidden || points_.size() < 2)
            return;
        DrawWithSelection(dc, SelectionLayer::Beneath, drawStroke);
    }
    void SetTypeTag(int tag) { type_ = tag; }
    // Objects that stay upright draw and answer no rotate handle.
    virtual bool HasRotateHandle() const { return true; }

    int handleCode_ = 0;
    IPenEventHandler* owner_ = nullptr;
    PointList points_;
    RectXYWH bounds_;
    std::unique_ptr<Matrix> matrix_;
    int state_ = StateNormal;
    Color color_{255, 255, 0, 0};
    int lock_ = 0;
    int type_ = 0;
    float penWidth_ = 2.0f;
    QString link_;
    int32_t creationTick_ = 0;
    int figureFlags_ = 0;
    uint64_t serial_ = 0;
    uint32_t revision_ = 0;

    // Two-finger gesture state (not copied).
    int lastFinger_[4] = {0, 0, 0, 0};
    int startFinger_[4] = {0, 0, 0, 0};
    float lastFingerAngle_ = 0.0f;
    QPointF lastGestureCentre_{0, 0};
};
