#pragma once
// Solid strokes drawn by computing each pixel's cover from its distance to the flattened
// centre line and to the joins' outer edges. The common ink stroke is thin and long: QPainter's
// outline-and-fill path spends most of a page draw on such strokes, this costs a small
// fraction of it. A pixel's value depends on the stroke alone, never on the clip, so a page
// drawn in bands gives the same pixels as one drawn whole.

#include <QColor>
#include <Qt>

#include <cstddef>

class QPaintDevice;
class QPainter;
class QPainterPath;
class QRectF;

namespace drawing {

// Draws the stroke of `path` `width` wide in `color` with flat or round caps and round,
// bevel or SVG miter joins (Qt's Qt::SvgMiterJoin: a miter whose tip lies further than
// `miterLimit` half-widths from its corner is bevelled), as QPainter draws that pen within
// antialiasing, and returns true; or returns false without drawing where the painter or the
// stroke is outside what this handles (no antialiasing, a vector device, a rotating or
// shearing transform, opacity, another composition mode, other caps or joins, non-finite or
// huge coordinates), and for very wide or very thin pens while their stroke is small.
// Whatever its length, a stroke costs here a bounded time and memory: only what comes near
// the device is flattened, and past a budget of corners and pixels the rest of the stroke is
// shown as a hatch over where it runs.
bool FillSolidStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width,
                     Qt::PenCapStyle cap, Qt::PenJoinStyle join, double miterLimit);

// What the last stroke drawn here on this thread cost: corners held and pixels looked at
// (with those of the strokes sharing its budget), whether it ran past the budget, the bytes
// the thread keeps for strokes, and the pixels all strokes drawn on the thread looked at.
struct StrokeCost {
    size_t corners = 0;
    double work = 0.0;
    bool cut = false;
    size_t scratchBytes = 0;
    double threadWork = 0.0;
};
StrokeCost LastStrokeCost();

// Whether QPainter's outline and fill of the stroke of `path` `width` wide costs little: few
// corners and pixels near the device. A long self-crossing one takes it minutes and gigabytes.
bool StrokeFitsQPainter(const QPainter& painter, const QPainterPath& path, double width);

// Draws a stroke QPainter does not fit, as FillSolidStroke on any painter: where that declines
// the painter (opacity, composition, a turn, a recording), through a picture of the pixels
// that show. Caps other than round are flat, joins other than the SVG miter and bevel round.
void FillLargeStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width,
                     Qt::PenCapStyle cap, Qt::PenJoinStyle join, double miterLimit);

// While one lives, the strokes drawn here on this thread on the painter's device share one
// budget: a stroke drawn as many short pieces (the ink brush) costs at most what one long
// stroke may. What is past it is hatched once, when this ends.
class SharedStrokeBudget {
public:
    explicit SharedStrokeBudget(QPainter& painter);
    ~SharedStrokeBudget();
    SharedStrokeBudget(const SharedStrokeBudget&) = delete;
    SharedStrokeBudget& operator=(const SharedStrokeBudget&) = delete;
    // Whether the budget is spent: later pieces are only noted with LeaveOut.
    bool Spent() const;
    // Notes a piece left out, within `bounds` in the painter's coordinates.
    void LeaveOut(const QRectF& bounds, const QColor& color);

private:
    QPainter& painter_;
    const QPaintDevice* outer_;
    double outerWork_;
};

// The same with round joins, and round or flat caps.
bool FillRoundJoinStroke(QPainter& painter, const QPainterPath& path, const QColor& color, double width, bool roundCaps);

// While one lives, strokes drawn here on this thread may leave device rows outside
// [top, bottom) undrawn: the caller keeps only those rows (a band of a page drawn in bands).
class KeptRows {
public:
    KeptRows(int top, int bottom);
    ~KeptRows();
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;

private:
    int top_, bottom_;
};

// While one lives, pens over one pixel wide, not only from one and a half, are drawn here on
// this thread. A page drawn small, as for a PDF, has most of its pens that thin, and QPainter
// outlines and fills each. From one pixel up the cover's ramp keeps a stroke's ink to its
// width; what changes against QPainter is only how the edge pixels share it.
class ThinPens {
public:
    ThinPens();
    ~ThinPens();
    ThinPens(const ThinPens&) = delete;
    ThinPens& operator=(const ThinPens&) = delete;
    // Whether one lives on this thread (bands of a page take it over).
    static bool Active();

private:
    double minWidth_;
};

} // namespace drawing
