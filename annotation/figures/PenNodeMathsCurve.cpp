/*
 * Draws a function curve y = f(X) as one path. BuildPath checks the expression and maps the
 * settings' ranges onto the bounds, inset 30 pixels (35 at the bottom). It adds arrowed axes,
 * ticks and labels as glyph outlines, then a level line for a constant or the traced pieces for a
 * function of X. CanCompute repeats the check and the trace to tell whether the function has a
 * value anywhere. Save and Load write the expression and eight floats in one order.
 */
#include "PenNodeMathsCurve.h"

#include "CurveTrace.h"
#include "DataStream.h"
#include "Express.h"
#include "IntRange.h"
#include "PathBuilder.h"
#include "PenNodeType.h"
#include "MathsFigureParts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLabelSize = 10.0f;
constexpr float kCaptionSize = 11.0f;

struct Plot {
    int64_t left, top, right, bottom;
    double xMin, xMax, yMin, yMax;

    // Truncated toward zero and brought into the int range, so no value can overflow.
    double MapX(double x) const
    {
        // A range narrower than 1e-6 puts every x on the left edge rather than dividing by almost
        // zero.
        if (xMax - xMin < 1e-6)
            return double(left);
        // For example, xMin -5, xMax 5, left 30 and right 330 map x 0 to 5 × 30 + 30 = 180.
        return double(TruncToInt((x - xMin) * (double(right - left) / (xMax - xMin)) + double(left)));
    }
    double MapY(double y) const
    {
        if (yMax - yMin < 1e-6)
            return double(bottom);
        // Values grow upwards, so y is taken away from the bottom row; a degenerate range puts
        // every y on the bottom.
        return double(TruncToInt(double(bottom) - (y - yMin) * (double(bottom - top) / (yMax - yMin))));
    }
};

QString tickLabel(double v, double step)
{
    // A step with a fraction gives labels with one decimal, such as 1.5 for step 0.5. A whole step
    // gives truncated whole numbers, such as 4 for step 2.
    if (std::fabs(step - std::trunc(step)) > 1e-6)
        return QString::number(v, 'f', 1);
    return QString::number(TruncToInt(v));
}

// Calls add for min, min + step, ... up to max; nothing for a step that is not positive
// or no longer moves the value, and no more than the cap.
template <typename Fn>
void forEachTick(double min, double max, double step, Fn&& add)
{
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(min))
        return;
    double v = min;
    for (int n = 0; v <= max && n < PenNode_MathsCurve::kMaxTicks; ++n) {
        add(v);
        const double next = v + step;
        // Once the step is too small to change v at its size, the loop stops instead of repeating
        // the same tick.
        if (!(next > v))
            break;
        v = next;
    }
}

// The curve's pieces in a plot width pixels wide, one sample every three pixels; computed,
// when given, is set once the expression is computed anywhere.
std::vector<CurvePiece> trace(const CurveSettings& s, const CExpress& express, int64_t width, bool* computed)
{
    const QString x = QStringLiteral("X");
    // The x distance between samples 3 pixels apart; for example a range of 10 over 300 pixels
    // gives 0.1. A width of zero or less gives step 0.
    const double step = width > 0 ? (double(s.xMax) - double(s.xMin)) * 3.0 / double(width) : 0.0;
    // The sample count is capped both at one per pixel plus one and at kMaxSamples.
    const int64_t cap = std::min<int64_t>(width + 1, PenNode_MathsCurve::kMaxSamples);
    // A failed evaluation gives no value at that x. Any success marks the expression as computed.
    auto at = [&](double v) -> std::optional<double> {
        double y = 0;
        if (!express.EvaluateAt(y, s.expression, x, v))
            return std::nullopt;
        if (computed)
            *computed = true;
        return y;
    };
    return TraceCurve<double>(s.xMin, s.xMax, std::isfinite(step) ? step : 0.0, cap, s.yMin, s.yMax, at);
}

} // namespace

PenNode_MathsCurve::PenNode_MathsCurve() : PenNode_MathsBase(PenNodeType::MathsCurve, 0) {}

PenNode_MathsCurve::PenNode_MathsCurve(const PenNode_MathsCurve& o) : PenNode_MathsBase(o), settings_(o.settings_)
{
}

std::unique_ptr<PenNode> PenNode_MathsCurve::Clone() const
{
    return std::make_unique<PenNode_MathsCurve>(*this);
}

void PenNode_MathsCurve::SetFigureRect(int left, int top, int right, int bottom)
{
    PenNode_MathsBase::SetFigureRect(left, top, right, bottom);
    // Touch after the base call, so the curve is rebuilt for the new size.
    Touch();
}

void PenNode_MathsCurve::SetExpression(const QString& expression, float xMin, float xMax, float xStep, float xZero,
                                       float yMin, float yMax, float yStep, float yZero)
{
    SetSettings(CurveSettings{expression, xMin, xMax, xStep, xZero, yMin, yMax, yStep, yZero});
}

void PenNode_MathsCurve::GetExpression(QString& expression, float& xMin, float& xMax, float& xStep, float& xZero,
                                       float& yMin, float& yMax, float& yStep, float& yZero) const
{
    const CurveSettings& s = settings_;
    expression = s.expression;
    xMin = s.xMin, xMax = s.xMax, xStep = s.xStep, xZero = s.xZero;
    yMin = s.yMin, yMax = s.yMax, yStep = s.yStep, yZero = s.yZero;
}

void PenNode_MathsCurve::SetSettings(const CurveSettings& s)
{
    settings_ = s;
    Touch();
}

void PenNode_MathsCurve::BuildPath(PathBuilder& path)
{
    using mathsfig::AddLabel;
    using mathsfig::AddSegment;
    path.Reset();
    const CurveSettings& s = settings_;
    const int64_t X = bounds_.X, Y = bounds_.Y, W = bounds_.Width, H = bounds_.Height;
    const Plot P{X + 30, Y + 30, X + W - 30, Y + H - 35, s.xMin, s.xMax, s.yMin, s.yMax};

    CExpress express;
    // An expression outside the language draws nothing rather than a wrong curve.
    if (!express.CheckSyntaxWith(s.expression, QStringLiteral("X")))
        return;
    double constant = 0;
    const bool withX = s.expression.contains(u'X');
    // Without an X the expression is a constant, and a constant that fails to evaluate also draws
    // nothing.
    if (!withX && !express.Evaluate(constant, s.expression))
        return;

    PathBuilder axes, texts, curve;
    const double y0 = P.MapY(s.yZero), xr = P.MapX(s.xMax);
    // The x axis lies at yZero and runs from xMin to 20 pixels past xMax, with a 5-pixel
    // arrowhead.
    AddSegment(axes, P.MapX(s.xMin), y0, xr + 20, y0);
    AddSegment(axes, xr + 20, y0, xr + 15, y0 - 5);
    AddSegment(axes, xr + 20, y0, xr + 15, y0 + 5);
    AddLabel(texts, QStringLiteral("X"), kLabelSize, int64_t(xr) + 10, int64_t(y0), int64_t(xr) + 30, int64_t(y0) + 20);
    const double xa = P.MapX(s.xZero), yt = P.MapY(s.yMax);
    // The y axis lies at xZero and runs from 10 pixels below yMin to 20 pixels above yMax.
    AddSegment(axes, xa, P.MapY(s.yMin) + 10, xa, yt - 20);
    AddSegment(axes, xa, yt - 20, xa - 5, yt - 15);
    AddSegment(axes, xa, yt - 20, xa + 5, yt - 15);
    AddLabel(texts, QStringLiteral("Y"), kLabelSize, int64_t(xa) - 35, int64_t(yt) - 30, int64_t(xa), int64_t(yt) - 10);

    forEachTick(s.xMin, s.xMax, s.xStep, [&](double v) {
        const int64_t xv = int64_t(P.MapX(v));
        AddSegment(axes, double(xv), y0, double(xv), y0 - 5);
        AddLabel(texts, tickLabel(v, s.xStep), kLabelSize, xv - 20, int64_t(y0) + 2, xv + 20, int64_t(y0) + 15);
    });
    forEachTick(s.yMin, s.yMax, s.yStep, [&](double v) {
        const int64_t yv = int64_t(P.MapY(v));
        AddSegment(axes, xa, double(yv), xa + 5, double(yv));
        AddLabel(texts, tickLabel(v, s.yStep), kLabelSize, int64_t(xa) - 35, yv - 10, int64_t(xa), yv + 10);
    });
    // The expression itself is the caption, in the strip 20 to 5 pixels above the bottom of the
    // bounds.
    AddLabel(texts, s.expression, kCaptionSize, X + 5, Y + H - 20, X + W - 5, Y + H - 5);

    if (!withX) {
        // A value outside the y range has no place in the plot.
        if (constant >= double(s.yMin) && constant <= double(s.yMax)) {
            curve.StartFigure();
            curve.AddLine(QPointF(P.MapX(s.xMin), P.MapY(constant)), QPointF(P.MapX(s.xMax), P.MapY(constant)));
        }
    } else {
        // Samples span the plot's width, so their spacing follows the figure's size.
        for (const CurvePiece& piece : trace(s, express, P.right - P.left, nullptr)) {
            std::vector<QPointF> drawn;
            for (const CurvePoint& p : piece) {
                const QPointF at(P.MapX(p.x), P.MapY(p.y));
                // Points that map to the same pixel as the previous one are dropped. A piece with
                // fewer than two distinct points draws nothing.
                if (drawn.empty() || drawn.back() != at)
                    drawn.push_back(at);
            }
            if (drawn.size() < 2)
                continue;
            curve.StartFigure();
            for (size_t i = 0; i + 1 < drawn.size(); ++i)
                curve.AddLine(drawn[i], drawn[i + 1]);
        }
    }
    // The parts are added in this order: axes, texts, curve; false keeps each added figure
    // separate from the one before.
    path.AddPath(axes, false);
    path.AddPath(texts, false);
    path.AddPath(curve, false);
}

bool PenNode_MathsCurve::CanCompute() const
{
    const CurveSettings& s = settings_;
    CExpress express;
    if (!express.CheckSyntaxWith(s.expression, QStringLiteral("X")))
        return false;
    double constant = 0;
    if (!s.expression.contains(u'X'))
        return express.Evaluate(constant, s.expression);
    // No sample at all (XMax at or below XMin) is no failure of the function.
    const int64_t width = int64_t(bounds_.Width) - 60;
    if (width <= 0 || !(s.xMax > s.xMin))
        return true;
    bool computed = false;
    // Only the computed flag counts; the traced pieces are not used.
    trace(s, express, width, &computed);
    return computed;
}

void PenNode_MathsCurve::Save(DataStream& ds)
{
    PenNode_MathsBase::Save(ds);
    const CurveSettings& s = settings_;
    ds.WriteString(s.expression);
    // The eight floats are written in this order: xMin, xMax, xStep, xZero, yMin, yMax, yStep,
    // yZero. Load reads them back in the same order.
    for (float v : {s.xMin, s.xMax, s.xStep, s.xZero, s.yMin, s.yMax, s.yStep, s.yZero})
        ds.WriteFloat(v);
}

void PenNode_MathsCurve::Load(DataStream& ds)
{
    PenNode_MathsBase::Load(ds);
    CurveSettings& s = settings_;
    ds.ReadString(s.expression);
    for (float* v : {&s.xMin, &s.xMax, &s.xStep, &s.xZero, &s.yMin, &s.yMax, &s.yStep, &s.yZero})
        ds.ReadFloat(*v);
}
