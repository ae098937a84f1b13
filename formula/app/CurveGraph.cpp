/*
 * Builds and draws the curve dialog's graph. BuildGeometry does the work: it checks both axes with
 * checkAxis, maps the zero, min and max values into AxisBox through MapX and MapY to place the
 * axes, arrows and tick labels, and then samples the formula through EvaluateAt (one variable) or
 * evaluates it once (no variable). Draw and BuildCurve rebuild the geometry on every call and turn
 * it into one path with addGeometry; Draw shows the refusal message instead when there is one. The
 * axis fields are public and read at each build, so a change shows at the next draw.
 */
#include "CurveGraph.h"

#include "DrawingAdapter.h"

#include "CurveSettings.h"
#include "CurveTrace.h"
#include "FormulaRecord.h"
#include "MathEval.h"
#include "MathNode.h"
#include "MathText.h"
#include "NumberText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Pixels far outside any screen, yet safe to convert and to draw.
constexpr float kPixelLimit = 1.0e6f;

// NaN cannot be ordered by clamp, so it maps to 0; larger values are clamped so the int conversion
// cannot overflow, e.g. 3e9 from a tiny range becomes 1000000.
int toPixel(float v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -kPixelLimit, kPixelLimit));
}

std::unique_ptr<CRowNode> cloneRow(const CRowNode& row)
{
    // The static_cast relies on the clone of a row being a row itself.
    std::unique_ptr<CMathNode> copy = row.Clone();
    return std::unique_ptr<CRowNode>(static_cast<CRowNode*>(copy.release()));
}

// Why an axis cannot be drawn, or empty.
QString checkAxis(QChar axis, float min, float max, float step, float zero)
{
    const QString a(axis);
    const struct {
        const char* name;
        float value;
    } values[] = {{"Min", min}, {"Max", max}, {"Step", step}, {"Zero", zero}};
    // Infinity and NaN are both caught here and reported by field name, e.g. "XMin is too large.".
    for (const auto& v : values)
        if (!std::isfinite(v.value))
            return QStringLiteral("%1%2 is too large.").arg(a, QLatin1String(v.name));
    // Written negated, so zero and negative steps are refused.
    if (!(step > 0))
        return QStringLiteral("%1Step must be greater than 0.").arg(a);
    // Equal or inverted bounds are refused; the same 0.000001 floor keeps MapX and MapY from
    // dividing by zero.
    if (!(max - min >= 0.000001f))
        return QStringLiteral("%1Max must be greater than %1Min.").arg(a);
    // The running tick value must grow at every step over the whole range, and the axis
    // must stay readable.
    const float widest = std::max(std::fabs(min), std::fabs(max));
    // The first test catches a step lost to float rounding, e.g. max 1e8 with step 1: 1e8 + 1
    // rounds back to 1e8 and BuildGeometry's tick loop would not advance. The second counts ticks:
    // range 0..10 with step 0.1 gives 101 and passes, step 0.001 gives 10001 and is refused.
    if (widest + step <= widest || double(max - min) / double(step) + 1.0 > kMaxCurveTicks)
        return QStringLiteral("%1Step is too small for this range: an axis has at most %2 ticks.")
            .arg(a)
            .arg(kMaxCurveTicks);
    return {};
}

// The first function name in the expression that the evaluator does not know ("ln").
QString unknownFunction(const CMathNode& node)
{
    const QString& text = node.GetText();
    // A multi-letter operator that starts with a letter and that GetCalOperatorCode gives 0 for
    // counts as an unknown function; one-character operators such as "+" fail the size test.
    if (node.GetKind() == kMathOperator && text.size() > 1 && text.front().isLetter() && GetCalOperatorCode(text) == 0)
        return text;
    // Depth first through the rows, so the first unknown name in child order is returned.
    if (const auto* row = dynamic_cast<const CRowNode*>(&node))
        for (const auto& child : row->Children())
            if (const QString name = unknownFunction(*child); !name.isEmpty())
                return name;
    return {};
}

// The geometry as one path: axes and ticks, labels, curve, each line a figure of its own.
void addGeometry(const CurveGeometry& g, QPainterPath& path)
{
    // A refused geometry adds nothing to the path.
    if (!g.refused.isEmpty())
        return;
    QPainterPath axes;
    // Each line is a subpath of its own and is closed, so no stroke is joined to the next one.
    for (const QLine& l : g.lines) {
        axes.moveTo(l.p1());
        axes.lineTo(l.p2());
        axes.closeSubpath();
    }
    QPainterPath labels;
    for (const CurveLabel& l : g.labels)
        AddLabelPath(l.text, float(l.size), l.centred, l.rect, labels);
    QPainterPath curve;
    // Each pair of neighbouring points becomes its own two-point figure, not one polyline.
    for (const std::vector<QPoint>& piece : g.curve)
        for (size_t i = 0; i + 1 < piece.size(); ++i) {
            curve.moveTo(piece[i]);
            curve.lineTo(piece[i + 1]);
            curve.closeSubpath();
        }
    // Added in the order CurveGeometry documents: axes and ticks, labels, curve.
    path.addPath(axes);
    path.addPath(labels);
    path.addPath(curve);
}

} // namespace

QSize MeasureLabelText(const QString& text, float size)
{
    QString measured = text;
    // A trailing blank is measured as an underscore, so it gets that width.
    if (measured.endsWith(QLatin1Char(' ')))
        measured[measured.size() - 1] = QLatin1Char('_');
    const QFont font = CurveTextFont(size);
    const MathTextSize m = MeasureMathText(measured, &font);
    return QSize(m.width, m.height);
}

QRect LabelLayoutBox(const QString& text, float size, const RectLTRB& rect)
{
    const QSize m = MeasureLabelText(text, size);
    // The text is centred only when lower than the rectangle: a 13-pixel tick label rectangle and
    // an 11-pixel text give top = rect.top + 2 + 1; otherwise it sits 2 pixels below the top.
    int top = rect.top + 2;
    if (m.height() < rect.Height())
        top = rect.top + 2 + (rect.Height() - m.height()) / 2;
    return QRect(rect.left, top, rect.Width(), m.height());
}

void AddLabelPath(const QString& text, float size, bool centred, const RectLTRB& rect, QPainterPath& path)
{
    const QRect box = LabelLayoutBox(text, size, rect);
    // The box comes from CurveTextFont's measure, while the glyphs use this font; the pixel size
    // is the rounded size, at least 1.
    QFont glyphs(QStringLiteral("Times New Roman"));
    glyphs.setStyleHint(QFont::Serif);
    glyphs.setPixelSize(std::max(1, int(std::lround(size))));
    const QFontMetricsF fm(glyphs);
    double x = box.left();
    if (centred)
        x += (box.width() - fm.horizontalAdvance(text)) / 2.0;
    QPainterPath label;
    // The baseline is the box top plus the ascent, so the glyphs hang from the box's top.
    label.addText(QPointF(x, box.top() + fm.ascent()), glyphs, text);
    path.addPath(label);
}

CCurveGraph::CCurveGraph(IMathEvent* owner, const RectLTRB& rect) : owner_(owner), rect_(rect) {}

CCurveGraph::~CCurveGraph() = default;

void CCurveGraph::SetFormula(std::unique_ptr<FormulaRecord> formula)
{
    // Takes ownership, dropping any earlier formula.
    formula_ = std::move(formula);
}

RectLTRB CCurveGraph::AxisBox() const
{
    // Margins of 30 pixels left, top and right, and 35 at the bottom.
    return RectLTRB(rect_.left + 30, rect_.top + 30, rect_.right - 30, rect_.bottom - 35);
}

int CCurveGraph::MapX(float x) const
{
    const RectLTRB box = AxisBox();
    // A degenerate range maps everything to the left edge instead of dividing by zero.
    if (!(XMax - XMin >= 0.000001f))
        return box.left;
    // Linear map from XMin..XMax onto the box: box 30..530 with range 0..10 puts x = 5 at 500 / 10
    // * 5 + 30 = 280.
    return toPixel(float(box.right - box.left) / (XMax - XMin) * (x - XMin) + float(box.left));
}

int CCurveGraph::MapY(float y) const
{
    const RectLTRB box = AxisBox();
    if (!(YMax - YMin >= 0.000001f))
        return box.bottom;
    // Inverted because screen y grows downwards: YMin lands on the bottom, YMax on the top.
    return toPixel(float(box.bottom) - float(box.bottom - box.top) / (YMax - YMin) * (y - YMin));
}

QString CCurveGraph::CheckRanges() const
{
    // X is checked first, so only one message is ever returned.
    QString why = checkAxis(QLatin1Char('X'), XMin, XMax, XStep, XZero);
    if (why.isEmpty())
        why = checkAxis(QLatin1Char('Y'), YMin, YMax, YStep, YZero);
    return why;
}

bool CCurveGraph::EvaluateAt(const QString& name, float x, double& value) const
{
    if (!formula_ || !formula_->GetRoot())
        return false;
    // Works on a fresh clone each call, so the substitution never changes the stored formula.
    std::unique_ptr<CRowNode> expression = formula_->GetRoot()->CloneExpression();
    // The value is passed as "name:value" text, the same form CCalculateDlg returns.
    expression->SubstituteValues({name + QLatin1Char(':') + FormatFloatText(x)});
    double v = 0;
    // An infinite or NaN result counts as not computable; value is left untouched on failure.
    if (!expression->Evaluate(v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

CurveGeometry CCurveGraph::BuildGeometry() const
{
    CurveGeometry g;
    g.refused = CheckRanges();
    // A refusal returns with no lines or labels at all.
    if (!g.refused.isEmpty())
        return g;
    // The axes cross at the pixels of XZero and YZero; a zero outside the range still maps and is
    // clamped by toPixel.
    const int x0 = MapX(XZero), y0 = MapY(YZero);
    const int xL = MapX(XMin), xH = MapX(XMax);
    const int yL = MapY(YMin), yH = MapY(YMax);

    // The x axis runs 20 pixels past XMax; the next two strokes form its arrowhead, 5 pixels back
    // on each side.
    g.lines.emplace_back(xL, y0, xH + 20, y0);
    g.lines.emplace_back(xH + 20, y0, xH + 15, y0 - 5);
    g.lines.emplace_back(xH + 20, y0, xH + 15, y0 + 5);
    g.labels.push_back({QStringLiteral("X"), 10, true, RectLTRB(xH + 10, y0, xH + 30, y0 + 20)});

    // With y growing downwards, the y axis starts 10 pixels below YMin and ends 20 pixels above
    // YMax.
    g.lines.emplace_back(x0, yL + 10, x0, yH - 20);
    g.lines.emplace_back(x0, yH - 20, x0 - 5, yH - 15);
    g.lines.emplace_back(x0, yH - 20, x0 + 5, yH - 15);
    g.labels.push_back({QStringLiteral("Y"), 10, true, RectLTRB(x0 - 35, yH - 30, x0, yH - 10)});

    // The checks above keep both loops within kMaxCurveTicks; the count guards them anyway.
    int count = 0;
    // The tick value is summed step by step, so rounding can leave out a last tick that would fall
    // exactly on XMax.
    for (float x = XMin; x <= XMax && count <= kMaxCurveTicks; x += XStep, ++count) {
        const int px = MapX(x);
        g.lines.emplace_back(px, y0, px, y0 - 5);
        g.labels.push_back({FormatMathNumber(x, kMathFloatDigits), 10, true, RectLTRB(px - 20, y0 + 2, px + 20, y0 + 15)});
    }
    count = 0;
    for (float y = YMin; y <= YMax && count <= kMaxCurveTicks; y += YStep, ++count) {
        const int py = MapY(y);
        g.lines.emplace_back(x0, py, x0 + 5, py);
        g.labels.push_back({FormatMathNumber(y, kMathFloatDigits), 10, true, RectLTRB(x0 - 35, py - 10, x0, py + 10)});
    }

    // Without a formula the axes are shown alone, with no message.
    if (!formula_ || !formula_->GetRoot())
        return g;
    std::unique_ptr<CRowNode> expression = formula_->GetRoot()->CloneExpression();
    QStringList names;
    expression->CollectVariables(names);
    // A curve that cannot be computed anywhere says so instead of showing empty axes.
    auto cannot = [&](const QString& why) {
        CurveGeometry none;
        const QString unknown = unknownFunction(*expression);
        none.refused = unknown.isEmpty()
                           ? why
                           : QStringLiteral("The curve cannot be computed: %1 is not one of sin, cos, tan and ctg.")
                                 .arg(unknown);
        return none;
    };
    // Only a single variable is plotted; two or more give axes with no curve and no message.
    if (names.size() == 1) {
        const RectLTRB box = AxisBox();
        const int width = box.right - box.left;
        if (width <= 0)
            return g;
        // One sample every 3 pixels: width 480 and range 0..10 give dx = 30 / 480 = 0.0625 and
        // maxSamples 162.
        const float dx = (XMax - XMin) * 3 / float(width);
        const int maxSamples = width / 3 + 2;
        bool computed = false;
        const std::vector<CurvePiece> pieces =
            TraceCurve<float>(XMin, XMax, dx, maxSamples + 1, YMin, YMax, [&](float x) -> std::optional<double> {
                double v = 0;
                if (!EvaluateAt(names.front(), x, v))
                    return std::nullopt;
                computed = true;
                return v;
            });
        // Refused only when no sample at all was computed; a partly computable curve is drawn in
        // pieces.
        if (!computed)
            return cannot(
                QStringLiteral("The curve cannot be computed for any %1 from XMin to XMax.").arg(names.front()));
        for (const CurvePiece& piece : pieces) {
            std::vector<QPoint> drawn;
            for (const CurvePoint& p : piece) {
                const QPoint at(MapX(float(p.x)), MapY(float(p.y)));
                // Samples that land on the same pixel are collapsed, and pieces left with fewer
                // than two points are dropped.
                if (drawn.empty() || drawn.back() != at)
                    drawn.push_back(at);
            }
            if (drawn.size() >= 2)
                g.curve.push_back(std::move(drawn));
        }
    } else if (names.isEmpty()) {
        double v = 0;
        // A constant is evaluated once, on a copy of the expression.
        std::unique_ptr<CRowNode> copy = cloneRow(*expression);
        if (!copy->Evaluate(v) || !std::isfinite(v))
            return cannot(QStringLiteral("The formula cannot be calculated."));
        // A value outside the y range has no place in the box.
        if (v >= YMin && v <= YMax)
            g.curve.push_back({QPoint(xL, MapY(float(v))), QPoint(xH, MapY(float(v)))});
    }
    return g;
}

void CCurveGraph::BuildCurve(QPainterPath& path) const
{
    // Rebuilds the geometry; a refused build leaves path unchanged.
    addGeometry(BuildGeometry(), path);
}

void CCurveGraph::Draw(QPainter& painter) const
{
    painter.save();
    // Frame and fill are drawn without antialiasing; it is switched on only for the path.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect r(rect_.left, rect_.top, rect_.Width(), rect_.Height());
    painter.fillRect(r, Qt::white);
    painter.setPen(QPen(QColor(Qt::black), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    const CurveGeometry g = BuildGeometry();
    if (!g.refused.isEmpty()) {
        const QFont font = CurveTextFont(12);
        // The message is laid out over the whole graph rectangle instead of the axes.
        DrawMathText(painter, g.refused, Color(0xFF000000u), true, rect_.left, rect_.top, rect_.right, rect_.bottom,
                     &font);
        painter.restore();
        return;
    }
    QPainterPath path;
    addGeometry(g, path);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const drawing::ThinLineAlignment aligned(painter, 1.0);
    painter.drawPath(path);
    // Matches the save at the top on both exits.
    painter.restore();
}
