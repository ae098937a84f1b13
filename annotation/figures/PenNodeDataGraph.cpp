/*
 * Draws a data chart from its owned DataTable. Draw rejects far-off bounds, insets the rectangle
 * by 5, applies the object's matrix and picks DrawBars, flat or shaded, or DrawPie by the chart
 * type. Bars are scaled to a five-step axis from AxisFor, and the pie shares 360 degrees among the
 * positive values. Lines and fills go through the drawing adapter, and gradient fills go through a
 * lock. The table is cloned on copy, compared in IsEqual, and saved behind a presence flag.
 */
#include "PenNodeDataGraph.h"

#include "DataStream.h"
#include "DrawingAdapter.h"
#include "DrawingHelpers.h"
#include "IntRange.h"
#include "PartiloPaint.h"
#include "PathUtils.h"
#include "PenNodeType.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const Color kOutline(255, 30, 30, 30);
const Color kWhite(255, 255, 255, 255);

float Finite(float v)
{
    // A NaN or infinite value counts as zero, so a damaged value draws and scales as 0.
    return std::isfinite(v) ? v : 0.0f;
}

RectLTRB Ltrb(double l, double t, double r, double b)
{
    // Each side is truncated on its own, so the rectangle can be up to one pixel off in each
    // direction.
    return RectLTRB(TruncToInt(l), TruncToInt(t), TruncToInt(r), TruncToInt(b));
}

// A damaged record's chart may be millions of pixels across, and turned: Qt would rasterise
// its lines and faces whole. The chart's lines and fills go through the drawing adapter,
// which keeps only the part that shows.
void FillPolygon(QPainter& g, const QPolygonF& poly, const QBrush& brush)
{
    QPainterPath path;
    path.addPolygon(poly);
    // The polygon is closed so the fill runs back to its first point.
    path.closeSubpath();
    drawing::FillPath(g, path, brush);
}

void StrokeRect(QPainter& g, const QRectF& r, const QPen& pen)
{
    QPainterPath path;
    path.addRect(r);
    drawing::StrokePath(g, path, pen);
}

void StrokeLines(QPainter& g, std::initializer_list<QPointF> points, const QPen& pen)
{
    QPainterPath path;
    for (const QPointF& p : points) {
        // The first point starts the path and each later one adds a line to it; an empty list
        // strokes nothing.
        if (path.elementCount() == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    drawing::StrokePath(g, path, pen);
}

void FillPathGradient(QPainter& g, const QPolygonF& poly, QPointF centre, Color centreColour, double fx, double fy,
                      Color surround)
{
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    partilo::PathGradient pg;
    pg.centre = centre;
    pg.centreColour = centreColour;
    pg.focusX = fx;
    pg.focusY = fy;
    pg.surround = surround;
    // The gradient keeps its last textures for one thread; pages draw on several.
    static std::mutex lock;
    // The lock makes callers on several threads take turns on the gradient's textures.
    const std::lock_guard<std::mutex> hold(lock);
    partilo::FillPathGradient(g, path, pg);
}

QLinearGradient Linear(QPointF from, Color a, QPointF to, Color b)
{
    QLinearGradient lg(from, to);
    // Colour a sits at `from` and colour b at `to`.
    lg.setColorAt(0.0, a.toQColor());
    lg.setColorAt(1.0, b.toQColor());
    return lg;
}

void DrawBar(QPainter& g, const QRectF& r, Color c)
{
    // The outline is stroked first, then the face is filled with a vertical gradient from the bar
    // colour at the top to white at the bottom.
    StrokeRect(g, r, QPen(kOutline.toQColor(), 1.0));
    const double mid = r.x() + r.width() / 2;
    QPainterPath face;
    face.addRect(r);
    drawing::FillPath(g, face, Linear(QPointF(mid, r.y()), c, QPointF(mid, r.y() + r.height()), kWhite));
}

void DrawShadedBar(QPainter& g, const QRectF& rect, Color c)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // d is the depth of the top and side faces, one sixth of the width; for example w 60 gives d
    // 10, and the front face sits d lower than the rectangle.
    const double d = w / 6, r = x + w, b = y + h;
    const QPolygonF front{QPointF(x, y + d), QPointF(r, y + d), QPointF(r, b + d), QPointF(x, b + d)};
    // The front face's gradient centres on its right edge (x + 6d is r), with the bar's RGB and
    // 100 as the first component, fading to the bar colour.
    FillPathGradient(g, front, QPointF(x + 6 * d, y + d), Color(100, c.GetR(), c.GetG(), c.GetB()), 1.0, 0.1, c);
    const QPolygonF top{QPointF(x, y + d), QPointF(x + d, y), QPointF(r + d, y), QPointF(r, y + d)};
    // The top face is a parallelogram rising d up and d to the right from the front's top edge.
    FillPolygon(g, top, Linear(QPointF(x + 85 * d / 26, y + 43 * d / 26), c, QPointF(r - 59 * d / 26, y - 17 * d / 26), kWhite));
    const QPolygonF side{QPointF(r, y + d), QPointF(r + d, y), QPointF(r + d, b), QPointF(r, b + d)};
    // The side face is a flat fill of the bar's RGB with 255 as the first component.
    FillPolygon(g, side, QBrush(Color(255, c.GetR(), c.GetG(), c.GetB()).toQColor()));
}

void DrawShadedBackground(QPainter& g, int X, int Y, int W, int H)
{
    // The floor is drawn in five layers: the plot face with a gradient, a 4-pixel strip on the
    // right, a floor slanting 12 pixels down-left, its 8-pixel front edge, and the floor's right
    // end.
    const int R = X + W, B = Y + H;
    const QPolygonF plot{QPointF(X, Y), QPointF(R, Y), QPointF(R, B), QPointF(X, B)};
    FillPathGradient(g, plot, QPointF(X, B + H / 2), kWhite, 0.99, 0.1, Color(255, 190, 200, 185));
    FillPolygon(g, QPolygonF{QPointF(R - 1, Y - 1), QPointF(R + 3, Y + 4), QPointF(R + 3, B), QPointF(R - 1, B)},
                QBrush(QColor(200, 210, 195)));
    FillPolygon(g, QPolygonF{QPointF(X, B), QPointF(R, B), QPointF(R - 12, B + 12), QPointF(X - 12, B + 12)},
                QBrush(QColor(200, 210, 195, 200)));
    const QPolygonF edge{QPointF(X - 12, B + 12), QPointF(X - 12, B + 20), QPointF(R - 12, B + 20),
                         QPointF(R - 12, B + 12)};
    FillPathGradient(g, edge, QPointF(X + W / 2 - 12, B + 10), kWhite, 1.0, 0.01, Color(255, 190, 210, 180));
    FillPolygon(g, QPolygonF{QPointF(R, B), QPointF(R - 12, B + 12), QPointF(R - 12, B + 20), QPointF(R, B + 8)},
                QBrush(QColor(200, 210, 195)));
}

// The pie's circle, built only where it shows: a damaged record's pie may be millions of pixels across.
void DrawPieOutline(QPainter& g, const QRectF& square, const QPen& pen)
{
    QPainterPath circle;
    circle.addEllipse(square);
    drawing::StrokePath(g, circle, pen);
}

void DrawPieSector(QPainter& g, const QRectF& square, Color c, double start, double end)
{
    const QPen pen(kOutline.toQColor(), 1.0);
    DrawPieOutline(g, square, pen);
    // Clockwise from the positive x axis: Qt counts angles the other way.
    QPainterPath path;
    path.moveTo(square.center());
    // For example, start 0 and end 90 give arcTo(square, 0, -90), a quarter turn from 3 o'clock to
    // 6 o'clock on the y-down screen.
    path.arcTo(square, -start, -(end - start));
    path.closeSubpath();
    // A pie far larger than the page is filled and outlined only where it shows.
    drawing::FillPath(g, path, c.toQColor());
    // The outline is stroked over the fill so neighbouring sectors stay separated.
    drawing::StrokePath(g, path, pen);
}

} // namespace

PenNode_DataGraph::PenNode_DataGraph()
{
    SetTypeTag(PenNodeType::DataGraph);
}

PenNode_DataGraph::PenNode_DataGraph(const PenNode_DataGraph& other)
    : PenNode(other), data_(other.data_ ? other.data_->Clone() : nullptr)
{
}

PenNode_DataGraph::~PenNode_DataGraph() = default;

std::unique_ptr<PenNode> PenNode_DataGraph::Clone() const
{
    return std::make_unique<PenNode_DataGraph>(*this);
}

int PenNode_DataGraph::IsEqual(const PenNode* other) const
{
    const auto* chart = dynamic_cast<const PenNode_DataGraph*>(other);
    if (!chart)
        return 0;
    // A chart with a table and one without differ; two without tables fall through to the common
    // fields.
    if (bool(data_) != bool(chart->data_))
        return 0;
    if (data_ && !data_->IsEqual(*chart->data_))
        return 0;
    return PenNode::IsEqual(other);
}

// The bounds stay as they are; the chart is drawn inside them.
void PenNode_DataGraph::RecalcBounds() {}

void PenNode_DataGraph::SetData(const DataTable& table)
{
    Touch();
    // Touch comes before the change, and the chart keeps its own clone of the table.
    data_ = table.Clone();
}

const DataTable& PenNode_DataGraph::GetData() const
{
    static const DataTable empty;
    // A chart without data returns one shared empty table.
    return data_ ? *data_ : empty;
}

void PenNode_DataGraph::Save(DataStream& ds)
{
    PenNode::Save(ds);
    // The flag is written as 1 or 0, and the table follows only with flag 1.
    ds.WriteInt(data_ ? 1 : 0);
    if (data_)
        data_->Save(ds);
}

void PenNode_DataGraph::Load(DataStream& ds)
{
    PenNode::Load(ds);
    int32_t has = 0;
    ds.ReadInt(has);
    // The old table is dropped first, so a flag other than 1 or a failed read leaves the chart
    // without data.
    data_.reset();
    if (has != 1 || ds.Failed())
        return;
    auto table = std::make_unique<DataTable>();
    table->Load(ds);
    // A table whose read fails is discarded rather than kept half-read.
    if (!ds.Failed())
        data_ = std::move(table);
}

PenNode_DataGraph::Axis PenNode_DataGraph::AxisFor(float mx)
{
    Axis axis;
    if (mx > 1.0f) {
        // The step leaves room above the largest value. For example, mx 30 gives ceil(35 / 5) = 7
        // and labels 0, 7, … 35, so the top label is at least mx + mx/6.
        axis.unit = std::ceil((mx + mx / 6) / 5);
        for (int i = 0; i < 6; ++i)
            axis.labels[i] = QString::number(double(axis.unit) * i, 'f', 0);
    } else {
        // Any largest value up to 1, including zero and negatives, gets fixed steps of 0.2 and
        // labels 0 to 1.
        axis.unit = 0.2f;
        for (int i = 0; i < 6; ++i)
            axis.labels[i] = FloatToText(float(i) * 0.2f);
    }
    return axis;
}

void PenNode_DataGraph::Draw(QPainter& dc)
{
    if (state_ == StateHidden || !data_)
        return;
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        // Bounds no screen shows (a damaged record) leave only the selection.
        constexpr int kFar = 1 << 24;
        const RectXYWH& b = bounds_;
        // A negative size or a coordinate beyond 2^24 draws nothing of the chart.
        if (std::abs(b.X) > kFar || std::abs(b.Y) > kFar || b.Width < 0 || b.Height < 0 || b.Width > kFar ||
            b.Height > kFar)
            return;
        // The chart sits 5 pixels inside the bounds on every side.
        const int x = bounds_.X + 5, y = bounds_.Y + 5, w = bounds_.Width - 10, h = bounds_.Height - 10;
        const int right = x + w, bottom = y + h;
        // Passing true combines the object's matrix with the painter's current transform instead
        // of replacing it.
        dc.setTransform(matrix_->toQTransform(), true);
        dc.setRenderHint(QPainter::Antialiasing, true);
        // Bars leave 40 pixels on the left for the axis labels, and 20 above and below for the
        // title and captions. A chart type other than the three draws only the selection.
        if (data_->chartType == DataTable::Histogram2D || data_->chartType == DataTable::Histogram3D)
            DrawBars(dc, QRect(x + 40, y + 20, right - (x + 40), bottom - 20 - (y + 20)),
                     data_->chartType == DataTable::Histogram3D);
        else if (data_->chartType == DataTable::PieChart)
            DrawPie(dc, QRect(x, y + 20, right - x, bottom - (y + 20)));
    });
}

void PenNode_DataGraph::DrawBars(QPainter& g, const QRect& plot, bool shaded) const
{
    const int X = plot.x(), Y = plot.y(), W = plot.width(), H = plot.height(), R = X + W, B = Y + H;
    const Color c = color_;
    DrawTextInRect(g, c, data_->title, 12, RectLTRB(X - 40, Y - 20, R, Y), true);
    if (shaded) {
        DrawShadedBackground(g, X, Y, W, H);
    } else {
        StrokeRect(g, QRectF(X, Y, W, H), QPen(c.toQColor(), 1.0));
    }
    const float mx = Finite(data_->Max());
    const int n = int(data_->items.size());
    // The grid has six lines from B upwards, rh apart. Integer division can leave the top line
    // below Y; for example H 203 gives rh 40 and a top line at B - 200.
    const int rh = H / 5;
    const QColor grid = shaded ? QColor(190, 200, 185, 100) : QColor(c.GetR(), c.GetG(), c.GetB(), 100);
    const Axis axis = AxisFor(mx);
    for (int i = 0; i <= 5; ++i) {
        const int yi = B - i * rh;
        DrawTextInRect(g, c, axis.labels[i], 10, RectLTRB(X - 40, yi - 10, X, yi + 10), true);
        StrokeLines(g, {QPointF(X, yi), QPointF(R, yi)}, QPen(grid, 1.0));
    }
    // A chart without items shows its title and grid.
    if (n == 0)
        return;
    // The scale is pixels per unit: five steps span H. For example, H 200 and unit 7 give 200 / 35
    // ≈ 5.7.
    const double scale = double(H) / (double(axis.unit) * 5);
    // Each item gets an equal column, with its bar inset by a fifth of the column on each side;
    // for example W 300 and 4 items give 75-pixel columns and 45-pixel bars.
    const int bw = W / n;
    for (int k = 0; k < n; ++k) {
        const DataItem& item = data_->items[size_t(k)];
        const float value = Finite(item.value);
        const int xk = X + k * bw;
        // The bar top is clamped to the int range, so a huge value cannot overflow the row.
        const int top = ClampToInt(int64_t(B) - TruncToInt(scale * value));
        // A negative value's bar hangs below the base line.
        const QRectF bar = QRectF(QPointF(xk + bw / 5, std::min(top, B)), QPointF(xk + bw - bw / 5, std::max(top, B)));
        if (shaded)
            DrawShadedBar(g, bar, item.color);
        else
            DrawBar(g, bar, item.color);
        // The shaded floor takes 10 pixels, so captions move below it.
        const int nameTop = shaded ? B + 10 : B;
        DrawTextInRect(g, c, item.caption, 10, RectLTRB(xk, nameTop, xk + bw, nameTop + 20), true);
        // The value label sits in the 20 pixels above the bar's top row.
        DrawTextInRect(g, c, FloatToText(value), 10, RectLTRB(xk, top - 20, xk + bw, top), true);
    }
}

void PenNode_DataGraph::DrawPie(QPainter& g, const QRect& plot) const
{
    const int X = plot.x(), Y = plot.y(), W = plot.width(), H = plot.height(), R = X + W;
    const Color c = color_;
    const int side = std::min(W, H), offset = (std::max(W, H) - side) / 2;
    // The square is centred along the longer side and then inset by 20. For example, W 300 and H
    // 200 give side 200 and offset 50, and the pie's square starts 70 in and 20 down with side
    // 160.
    QRectF square = W >= H ? QRectF(X + offset, Y, side, side) : QRectF(X, Y + offset, side, side);
    square = QRectF(square.x() + 20, square.y() + 20, side - 40, side - 40);
    DrawTextInRect(g, c, data_->title, 12, RectLTRB(X, Y - 20, R, Y), true);
    const QPen leader(c.toQColor(), 1.0);
    StrokeRect(g, QRectF(X, Y, W, H), leader);
    // Only positive values take a share; without any the pie shows its outline.
    double total = 0.0;
    for (const DataItem& item : data_->items)
        if (Finite(item.value) > 0.0f)
            total += item.value;
    // A side of 40 or less leaves no positive diameter, so only the outline is drawn.
    if (!(total > 0.0) || side <= 40) {
        DrawPieOutline(g, square, QPen(kOutline.toQColor(), 1.0));
        return;
    }
    const double rho = (side - 40) / 2.0;
    const double cx = square.x() + rho, cy = square.y() + rho;
    double start = 0.0;
    for (const DataItem& item : data_->items) {
        const float value = Finite(item.value);
        if (value <= 0.0f)
            continue;
        // Each positive value's share of 360 degrees; for example values 1 and 3 give sweeps of 90
        // and 270.
        const double sweep = value / total * 360.0;
        DrawPieSector(g, square, item.color, start, start + sweep);
        // The label anchor is at the sector's middle angle on the rim, converted to radians. On
        // the y-down screen, cos and sin go clockwise like the sectors.
        const double theta = (sweep / 2 + start) * 3.14159 / 180;
        const double ax = cx + std::cos(theta) * rho, ay = cy + std::sin(theta) * rho;
        const QString text = item.caption + QStringLiteral(" : ") + FloatToText(value);
        if (LabelOnRight(ax, cx)) {
            // The leader runs 60 pixels out and 10 down, and the 130-pixel label box starts 20
            // pixels from the anchor on the same side.
            StrokeLines(g, {QPointF(ax, ay), QPointF(ax + 60, ay), QPointF(ax + 60, ay + 10)}, leader);
            DrawTextInRect(g, c, text, 10, Ltrb(ax + 20, ay + 10, ax + 150, ay + 30), true);
        } else {
            StrokeLines(g, {QPointF(ax, ay), QPointF(ax - 60, ay), QPointF(ax - 60, ay + 10)}, leader);
            DrawTextInRect(g, c, text, 10, Ltrb(ax - 150, ay + 10, ax - 20, ay + 30), true);
        }
        start += sweep;
    }
}
