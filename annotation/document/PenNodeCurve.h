#pragma once
// Freehand strokes: the plain pen and its brush kinds. Besides the full drawing, a stroke
// being drawn renders only its newest segment into a small image for the live path.

#include "PenNode.h"

#include "DrawingAdapter.h"

// The stroke family's line style: dash kind 0 invisible, 1 solid, 2 dash, 3 dot, 4 and 5
// dash-dot, 6 dash-dot-dot; cap kinds 0 to 6 (arrows and anchors).
drawing::PenSpec ApplyLineStyle(Color color, float width, int dashKind, int capKind);

class PenNode_Curve : public PenNode {
public:
    PenNode_Curve();
    PenNode_Curve(const PenNode_Curve& o);

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void SetProperty(int id, const std::vector<void*>& args) override;
    // For the plain pen, the laser and the brush, which store nothing more.
    bool ComparesRecord() const override;
    bool SameRecord(const PenNode& other) const override;

    // Renders the newest segment into a new image placed at GetLastSegmentBounds, at the
    // given device pixel ratio; leaves out untouched for a hidden stroke or one with fewer
    // than two points.
    virtual void RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio = 1.0);
    virtual void GetLastSegmentBounds(RectLTRB& out) const;

    void SetDashKind(int k) { dashKind_ = k; }
    int GetDashKind() const { return dashKind_; }
    void SetCapKind(int k) { capKind_ = k; }
    int GetCapKind() const { return capKind_; }
    void SetContactId(int id) { contactId_ = id; }
    int GetContactId() const { return contactId_; }

protected:
    // Draws the runs (maximal sequences of points with flag 1) as splines of tension 0.6.
    void DrawRuns(QPainter& dc, const drawing::PenSpec& pen) const;
    // A new transparent image of the segment rectangle at that pixel ratio with its painter
    // translated so that page coordinates can be used; false, leaving out alone, for a hidden stroke,
    // one under two points or an empty rectangle.
    bool BeginSegment(std::unique_ptr<QImage>& out, QPainter& painter, qreal ratio) const;
    void SaveStyle(DataStream& ds) const;
    void LoadStyle(DataStream& ds);
    QPointF PointF(size_t i) const { return QPointF(points_[i].x, points_[i].y); }

    // Stored and copied, so SameRecord compares them too.
    int dashKind_ = 1;
    int capKind_ = 0;
    int contactId_ = 0;   // input contact feeding the stroke; neither copied nor stored
};

class PenNode_Laser : public PenNode_Curve {
public:
    PenNode_Laser();
    PenNode_Laser(const PenNode_Laser&) = default;
    std::unique_ptr<PenNode> Clone() const override;
};

// Flat nib: a pen seven times taller than wide.
class PenNode_Brush : public PenNode_Curve {
public:
    PenNode_Brush();
    PenNode_Brush(const PenNode_Brush&) = default;
    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void SetProperty(int id, const std::vector<void*>& args) override;
    void RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio = 1.0) override;

protected:
    drawing::PenSpec NibPen(bool roundEnds) const;
};

class PenNode_Semitransparent : public PenNode_Brush {
public:
    PenNode_Semitransparent();
    PenNode_Semitransparent(const PenNode_Semitransparent&) = default;
    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void SetProperty(int id, const std::vector<void*>& args) override;
    void SetAlpha(uint8_t alpha) override;
    void RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio = 1.0) override;
    int GetAlphaField() const { return alpha_; }
    // Gives the colour the alpha of the field, as drawing does.
    void ApplyAlphaField();

private:
    int alpha_ = 100;   // only the low byte is used
};

// Stamps an image along the stroke.
class PenNode_Object : public PenNode_Curve {
public:
    PenNode_Object();
    PenNode_Object(const PenNode_Object& o);
    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void SetProperty(int id, const std::vector<void*>& args) override;
    void SetAlpha(uint8_t alpha) override;
    void RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio = 1.0) override;
    void GetLastSegmentBounds(RectLTRB& out) const override;
    const QImage* GetImage() const { return image_.get(); }
    // Stamp rectangles (page coordinates) in drawing order.
    std::vector<QRect> StampRects() const;

private:
    std::unique_ptr<QImage> image_;
};

// Ink brush whose width follows the speed of the pen.
class PenNode_Writingbrush : public PenNode_Curve {
public:
    PenNode_Writingbrush();
    PenNode_Writingbrush(const PenNode_Writingbrush&) = default;
    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void SetProperty(int id, const std::vector<void*>& args) override;
    void RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio = 1.0) override;

    struct Segment {
        QPointF from;
        QPointF to;
        float width;
        int endIndex;
    };
    // The width simulation from point `first` on: every line it would draw.
    std::vector<Segment> Simulate(const std::vector<QPointF>& pts, int first) const;
};

class PenNode_Texture : public PenNode_Curve {
public:
    PenNode_Texture();
    PenNode_Texture(const PenNode_Texture& o);
    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void SetProperty(int id, const std::vector<void*>& args) override;
    void SetAlpha(uint8_t alpha) override;
    void RenderLastSegment(std::unique_ptr<QImage>& out, qreal ratio = 1.0) override;
    const QImage* GetImage() const { return image_.get(); }

private:
    drawing::PenSpec TexturePen() const;
    std::unique_ptr<QImage> image_;
};
