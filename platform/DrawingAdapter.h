#pragma once
// Pen drawing over QPainter with the pen model of the original drawing library: cardinal
// splines with a tension, dash patterns measured in pen widths, anchor and arrow caps,
// pen transforms (a nib shape other than a circle) and a miter limit of 10.
// Everything is drawn anti-aliased.

#include "types.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <optional>
#include <vector>

namespace drawing {

// Tension factor of the spline: control points lie at 0.3 x tension x the neighbour chord.
constexpr double kSplineFactor = 0.3;
// Miter limit of every pen unless changed.
constexpr double kDefaultMiterLimit = 10.0;

enum class DashStyle { Solid, Dash, Dot, DashDot, DashDotDot };

enum class CapKind {
    Flat,           // the library default: no cap
    Round,
    Square,
    NoAnchor,       // flat
    ArrowAnchor,    // filled arrow head centred on the end point
    DiamondAnchor,  // filled diamond centred on the end point
    RoundAnchor,    // filled disc centred on the end point
    CustomArrow,    // adjustable arrow cap (size in pen widths, open or filled)
};

struct Cap {
    CapKind kind = CapKind::Flat;
    float arrowWidth = 6.0f;    // across the line, in pen widths
    float arrowHeight = 6.0f;   // along the line, in pen widths
    bool filled = false;
};

// The pen as the original library describes it. The brush is a colour unless a texture
// image is set (tiled from the painter's origin).
struct PenSpec {
    Color color{255, 0, 0, 0};
    float width = 1.0f;
    DashStyle dash = DashStyle::Solid;
    bool roundDashCap = false;
    Cap startCap;
    Cap endCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    double miterLimit = kDefaultMiterLimit;
    // Transform of the nib in the pen's own space (e.g. a scale 1 x 7 for a flat nib).
    std::optional<Matrix> transform;
    const QImage* texture = nullptr;

    void SetLineCap(CapKind start, CapKind end) { startCap.kind = start; endCap.kind = end; }
};

// Appends an open cardinal spline through the points to the path (the figure continues
// when the path already has a current point). One point adds nothing; two give a line.
void AddCurve(QPainterPath& path, const QPointF* points, int count, double tension);
void AddCurve(QPainterPath& path, const std::vector<QPointF>& points, double tension);

// Dash pattern of a style in pen widths (empty for solid).
QVector<qreal> DashPattern(DashStyle style);

// Strokes every sub-path of the path with the pen: dashes, caps at both ends of each
// sub-path, transform and texture. Non-finite or non-positive widths draw a hairline of
// width 1 so that bad stored values never blow up the painter. A path reaching far beyond
// what the painter shows is cut down to the visible part first (dashes keeping their
// phase), so its cost follows the page, not the stored geometry.
void DrawPath(QPainter& painter, const QPainterPath& path, const PenSpec& pen);

// Fills the path with the brush, cut down to the visible part the same way.
void FillPath(QPainter& painter, const QPainterPath& path, const QBrush& brush);

// Strokes the path with a plain Qt pen, cut down to the visible part the same way.
void StrokePath(QPainter& painter, const QPainterPath& path, const QPen& pen);

// Draws the image scaled into the target as QPainter::drawImage does, only the part of the
// target that shows (a stored picture may be millions of pixels across: turned, Qt would
// fill all of it), and nothing under a transform that flattens the page.
void DrawImage(QPainter& painter, const QRectF& target, const QImage& image);

// The part of the painter's device that shows, in the painter's coordinates; none for a
// painter without a device or with a transform that cannot be inverted.
std::optional<QRectF> VisibleArea(const QPainter& painter);

// Intersects the painter's clip with the rectangle, in the painter's coordinates. A
// rectangle reaching far past what the painter shows is cut down to the shown part (with a
// margin of device pixels): under a turn or a shear the clip is a path that Qt fills again
// at each change of antialiasing, at a cost that follows the rectangle's size.
void ClipToRect(QPainter& painter, const QRectF& rect);

// A straight line with the pen (a path of one segment).
void DrawLine(QPainter& painter, QPointF a, QPointF b, const PenSpec& pen);

// The page's coordinates put pixel centres on whole numbers, as the original drawing library
// did; QPainter puts pixel edges there, so a smoothed line one device pixel wide at a whole
// coordinate would cover two pixel columns at half strength. While an alignment lives, a
// line whose width is an odd whole number of device pixels lands on the pixels its
// coordinates name: the painter is moved half a device pixel right and down. Other widths,
// unsmoothed painters and turned or sheared views are left as they are. The stroking
// functions above align by themselves; lines drawn straight on the painter (outlines of
// charts, tables, grids) are drawn inside one, and nothing but lines is.
class ThinLineAlignment {
public:
    // For the painter's current pen, or for a pen of the given width (0: one device pixel).
    explicit ThinLineAlignment(QPainter& painter);
    ThinLineAlignment(QPainter& painter, double penWidth);
    ~ThinLineAlignment();
    ThinLineAlignment(const ThinLineAlignment&) = delete;
    ThinLineAlignment& operator=(const ThinLineAlignment&) = delete;

    bool Moved() const { return saved_.has_value(); }

private:
    QPainter& painter_;
    std::optional<QTransform> saved_;
};

// How text in a font is drawn under a transform. The font engine rasterises each glyph under
// the painter's transform, and a glyph stretched past a few thousand device pixels in any
// direction (a damaged record's shear or flattening) overflows it. Small text is drawn as
// QPainter draws it; larger text is filled as the outlines of its glyphs at the font's own
// size; text past any screen, under a transform that is not finite or flattens it to
// nothing, or in a font of no size is not drawn.
enum class TextRoute { None, Glyphs, Outlines };
TextRoute RouteText(const QFont& font, const QTransform& transform);

// The em, in device pixels, up to which text goes to the font engine under its transform.
inline constexpr double kMaxGlyphPixels = 256.0;

// Every object's text meets the painter here: the painter's font, pen and transform, routed
// as above. At a baseline's start, as QPainter::drawText(QPointF, QString) draws it.
void DrawText(QPainter& painter, QPointF baseline, const QString& text);
// In a box with Qt's alignment flags, lines broken at line feeds unless Qt::TextSingleLine,
// cut to the box unless Qt::TextDontClip, as QPainter::drawText(QRectF, int, QString) draws
// it; drawn as outlines, words are not wrapped.
void DrawText(QPainter& painter, const QRectF& box, int flags, const QString& text);

// Turns on the quality settings that every object drawing uses.
void SetHighQuality(QPainter& painter);

} // namespace drawing
