/*
 * Collects drawing figures (lines, Béziers, arcs, shapes, text) as a list of Qt sub-paths, each
 * flagged closed or not, and joins them into one QPainterPath on demand. Lines, Béziers and arcs
 * continue the last figure while open_ is set, adding a connecting line when a piece starts
 * elsewhere. Rectangles, ellipses, pies, polygons and text always become a figure of their own and
 * clear open_. StartFigure and CloseFigure clear it too, so the next piece starts a new figure.
 * path() copies every figure into one path with the fill rule from fillMode_. Input with a
 * non-finite coordinate is ignored and leaves the builder unchanged.
 */
#include "PathBuilder.h"

#include "ProgramFonts.h"

#include <QFontMetricsF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Width and height must be strictly positive, so a mirrored rectangle is refused here, while
// AddRectangle refuses only a zero size.
bool usableRect(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height())
        && r.width() > 0 && r.height() > 0;
}

// Copies the elements of src onto dst, sub-path by sub-path, without Qt adding or
// dropping anything.
void copyElements(QPainterPath& dst, const QPainterPath& src)
{
    const int n = src.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = src.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            dst.moveTo(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            dst.lineTo(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            // A curve is one CurveTo followed by two CurveToData elements; a curve cut short at
            // the end of src is dropped, and i still skips past its data elements.
            if (i + 2 < n) {
                const QPainterPath::Element c2 = src.elementAt(i + 1);
                const QPainterPath::Element end = src.elementAt(i + 2);
                dst.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
            }
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

// Appends one sub-path to fig: a line to its start when fig ends elsewhere, then its pieces.
void appendElements(QPainterPath& fig, const QPainterPath& piece)
{
    const int n = piece.elementCount();
    if (n == 0)
        return;
    const QPainterPath::Element first = piece.elementAt(0);
    // The piece's leading move becomes a line, so the piece joins fig's current sub-path instead
    // of opening a new one.
    if (fig.currentPosition() != QPointF(first.x, first.y))
        fig.lineTo(first.x, first.y);
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element e = piece.elementAt(i);
        if (e.type == QPainterPath::LineToElement) {
            // Points equal to the current position are skipped, so joined pieces do not repeat
            // vertices.
            if (fig.currentPosition() != QPointF(e.x, e.y))
                fig.lineTo(e.x, e.y);
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            const QPainterPath::Element c2 = piece.elementAt(i + 1);
            const QPainterPath::Element end = piece.elementAt(i + 2);
            fig.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
            i += 2;
        } else if (e.type == QPainterPath::MoveToElement) {
            break;   // one sub-path only
        }
    }
}

// The arc as one sub-path of Bézier pieces of at most a quarter turn each, with exact end
// points on the ellipse.
QPainterPath arcPiece(const QRectF& rect, double startAngle, double sweepAngle)
{
    // A sweep beyond a full turn either way draws one full turn.
    const double sweep = std::clamp(sweepAngle, -360.0, 360.0);
    // Angles are measured towards the point on the ellipse, not along its parameter; converting
    // both ends makes at(t0) and at(t1) land on the rays at startAngle and startAngle + sweep.
    const double t0 = PathBuilder::ParametricAngle(rect, startAngle) * kPi / 180.0;
    const double t1 = PathBuilder::ParametricAngle(rect, startAngle + sweep) * kPi / 180.0;
    const QPointF c = rect.center();
    const double a = rect.width() / 2.0;
    const double b = rect.height() / 2.0;
    auto at = [&](double t) { return QPointF(c.x() + a * std::cos(t), c.y() + b * std::sin(t)); };
    auto slope = [&](double t) { return QPointF(-a * std::sin(t), b * std::cos(t)); };

    QPainterPath piece;
    piece.moveTo(at(t0));
    // Example: a 200° sweep on a circle spans 3.49 rad, which is 2.22 quarter turns, so 3 parts
    // are used. The 1e-9 keeps an exact 90° at one part despite rounding. A zero sweep still gives
    // one part.
    const int parts = std::max(1, int(std::ceil(std::abs(t1 - t0) / (kPi / 2) - 1e-9)));
    const double step = (t1 - t0) / parts;
    // For a quarter-turn step, k = 4/3·tan(π/8) ≈ 0.5523, the control distance along the tangent
    // that makes a cubic follow the arc closely.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    for (int i = 0; i < parts; ++i) {
        const double u0 = t0 + step * i;
        // The last part ends exactly at t1, so rounding in step * i does not move the arc's end
        // point.
        const double u1 = i + 1 == parts ? t1 : u0 + step;
        piece.cubicTo(at(u0) + k * slope(u0), at(u1) - k * slope(u1), at(u1));
    }
    return piece;
}

} // namespace

// With a = 2 and b = 1, 45° gives atan2(1.414, 0.707) = 63.43°. For 405° the remainder adds back
// the whole turn and gives 423.43°, so a full-turn sweep stays a full turn.
double PathBuilder::ParametricAngle(const QRectF& rect, double clockwiseDegrees)
{
    const double a = rect.width() / 2.0;
    const double b = rect.height() / 2.0;
    const double rad = clockwiseDegrees * kPi / 180.0;
    const double param = std::atan2(a * std::sin(rad), b * std::cos(rad)) * 180.0 / kPi;
    // The parameter stays within the angle's quadrant, so the difference is below 90.
    return clockwiseDegrees + std::remainder(param - clockwiseDegrees, 360.0);
}

QPainterPath& PathBuilder::continueAt(QPointF start)
{
    // Each new figure begins with a move to start; later pieces extend the same QPainterPath.
    if (!open_ || figures_.empty()) {
        figures_.push_back(Figure{});
        figures_.back().path.moveTo(start);
        open_ = true;
        return figures_.back().path;
    }
    QPainterPath& fig = figures_.back().path;
    if (fig.currentPosition() != start)
        fig.lineTo(start);
    return fig;
}

void PathBuilder::appendSubpath(const QPainterPath& piece)
{
    if (piece.elementCount() == 0)
        return;
    const QPainterPath::Element first = piece.elementAt(0);
    // continueAt already ends the figure at the piece's first point, so appendElements adds no
    // extra line before copying the rest.
    appendElements(continueAt(QPointF(first.x, first.y)), piece);
}

void PathBuilder::addClosed(QPainterPath figure)
{
    if (figure.isEmpty())
        return;
    // A closed figure is stored whole; clearing open_ makes the next open piece start a figure
    // after it.
    figures_.push_back(Figure{std::move(figure), true});
    open_ = false;
}

void PathBuilder::AddLine(QPointF a, QPointF b)
{
    if (!finite(a) || !finite(b))
        return;
    QPainterPath& fig = continueAt(a);
    fig.lineTo(b);
}

void PathBuilder::AddLines(const QPointF* points, int count)
{
    if (!points || count < 2)
        return;
    for (int i = 0; i < count; ++i)
        if (!finite(points[i]))
            return;
    QPainterPath& fig = continueAt(points[0]);
    for (int i = 1; i < count; ++i)
        fig.lineTo(points[i]);
}

void PathBuilder::AddBezier(QPointF start, QPointF c1, QPointF c2, QPointF end)
{
    if (!finite(start) || !finite(c1) || !finite(c2) || !finite(end))
        return;
    QPainterPath& fig = continueAt(start);
    fig.cubicTo(c1, c2, end);
}

bool PathBuilder::AddArc(const QRectF& rect, double startAngle, double sweepAngle)
{
    if (!usableRect(rect) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return false;
    appendSubpath(arcPiece(rect, startAngle, sweepAngle));
    return true;
}

void PathBuilder::AddRectangle(const QRectF& rect)
{
    // Negative sizes pass and only change the direction in which the corners are visited.
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()) || rect.width() == 0 || rect.height() == 0)
        return;
    QPainterPath fig;
    fig.moveTo(rect.topLeft());
    fig.lineTo(rect.topRight());
    fig.lineTo(rect.bottomRight());
    fig.lineTo(rect.bottomLeft());
    fig.closeSubpath();
    addClosed(std::move(fig));
}

bool PathBuilder::AddEllipse(const QRectF& rect)
{
    if (!usableRect(rect))
        return false;
    // The ellipse starts at angle 0, its rightmost point, and runs one full turn in four Bézier
    // pieces.
    QPainterPath fig = arcPiece(rect, 0.0, 360.0);
    fig.closeSubpath();
    addClosed(std::move(fig));
    return true;
}

bool PathBuilder::AddPie(const QRectF& rect, double startAngle, double sweepAngle)
{
    if (!usableRect(rect) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle))
        return false;
    QPainterPath wedge;
    wedge.moveTo(rect.center());
    // appendElements turns the arc's start into a line from the centre, and closeSubpath draws the
    // second radius back to it.
    appendElements(wedge, arcPiece(rect, startAngle, sweepAngle));
    wedge.closeSubpath();
    addClosed(std::move(wedge));
    return true;
}

void PathBuilder::AddPolygon(const QPointF* points, int count)
{
    if (!points || count < 3)
        return;
    for (int i = 0; i < count; ++i)
        if (!finite(points[i]))
            return;
    QPainterPath fig;
    fig.moveTo(points[0]);
    for (int i = 1; i < count; ++i)
        fig.lineTo(points[i]);
    fig.closeSubpath();
    addClosed(std::move(fig));
}

// Places one line of text: example, layout top 10 and height 40 with ascent 12 and descent 4 under
// AlignVCenter gives top 22 and baseline 34. The returned point lies on the baseline, as addText
// expects.
QPointF PathBuilder::TextOrigin(const QString& text, const QFont& font, const QRectF& layout, Qt::Alignment align)
{
    const QFontMetricsF fm(font);
    const double width = fm.horizontalAdvance(text);
    const double lineHeight = fm.ascent() + fm.descent();
    double x = layout.left();
    if (align & Qt::AlignHCenter)
        x = layout.left() + (layout.width() - width) / 2.0;
    else if (align & Qt::AlignRight)
        x = layout.right() - width;
    double top = layout.top();
    if (align & Qt::AlignVCenter)
        top = layout.top() + (layout.height() - lineHeight) / 2.0;
    else if (align & Qt::AlignBottom)
        top = layout.bottom() - lineHeight;
    return QPointF(x, top + fm.ascent());
}

void PathBuilder::AddString(const QString& text, const QFont& font, const QRectF& layout, Qt::Alignment align)
{
    if (text.isEmpty() || !std::isfinite(layout.x()) || !std::isfinite(layout.y()) || !std::isfinite(layout.width())
        || !std::isfinite(layout.height()) || !TextSizeShown(TextPixels(font, QTransform())))
        return;
    QPainterPath glyphs;
    glyphs.addText(TextOrigin(text, font, layout, align), font, text);
    // All glyph outlines of the string together form a single closed figure.
    addClosed(std::move(glyphs));
}

void PathBuilder::AddPath(const PathBuilder& other, bool connect)
{
    // Appending to figures_ while reading it by index would read the figures just added, so a
    // self-append reads a copy.
    if (&other == this) {
        const PathBuilder copy = other;
        AddPath(copy, connect);
        return;
    }
    for (size_t i = 0; i < other.figures_.size(); ++i) {
        const Figure& f = other.figures_[i];
        // With connect, only the first figure of other joins this builder's open figure; the rest
        // are added as they are.
        if (i == 0 && connect && open_ && !figures_.empty()) {
            appendSubpath(f.path);
            // A closed first figure closes the merged figure as well, so nothing further joins it.
            if (f.closed) {
                figures_.back().path.closeSubpath();
                figures_.back().closed = true;
                open_ = false;
            }
            continue;
        }
        figures_.push_back(f);
        // Whether more pieces may join follows the last figure copied.
        open_ = !f.closed;
    }
    // A path whose last figure was ended by StartFigure does not take further pieces.
    if (!other.figures_.empty() && !other.open_)
        open_ = false;
}

void PathBuilder::StartFigure()
{
    open_ = false;
}

void PathBuilder::CloseFigure()
{
    if (open_ && !figures_.empty()) {
        figures_.back().path.closeSubpath();
        figures_.back().closed = true;
    }
    open_ = false;
}

void PathBuilder::CloseAllFigures()
{
    for (Figure& f : figures_) {
        if (!f.closed) {
            f.path.closeSubpath();
            f.closed = true;
        }
    }
    open_ = false;
}

void PathBuilder::Reverse()
{
    std::reverse(figures_.begin(), figures_.end());
    for (Figure& f : figures_)
        f.path = f.path.toReversed();
    // After reversing, the last figure is the former first one; the builder stays open only if it
    // was open before and that figure is unclosed.
    open_ = !figures_.empty() && !figures_.back().closed && open_;
}

void PathBuilder::Reset()
{
    figures_.clear();
    open_ = false;
}

QPointF PathBuilder::GetLastPoint() const
{
    // With no figures the last point is (0, 0).
    if (figures_.empty())
        return {};
    return figures_.back().path.currentPosition();
}

QPainterPath PathBuilder::path() const
{
    QPainterPath out;
    // FillModeAlternate maps to odd-even filling; any other mode maps to winding.
    out.setFillRule(fillMode_ == FillModeAlternate ? Qt::OddEvenFill : Qt::WindingFill);
    for (const Figure& f : figures_)
        copyElements(out, f.path);
    return out;
}

bool PathBuilder::IsVisible(QPointF p) const
{
    if (!finite(p))
        return false;
    // The combined path is rebuilt for each test, so the cost grows with the number of elements.
    return path().contains(p);
}
