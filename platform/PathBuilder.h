#pragma once
// Paths built the way the original drawing library builds them, on top of QPainterPath.
//
// A path is a list of figures. Lines, arcs and Bézier curves continue the current figure:
// when a new piece does not start where the figure ends, a straight line joins them.
// StartFigure ends the current figure without closing it, CloseFigure closes it; either way
// the next piece begins a new figure. Ellipses, rectangles, pies, polygons and text are
// closed figures of their own.
//
// Angles are degrees with 0 at 3 o'clock, growing clockwise on the screen (y down). On an
// ellipse an angle is measured geometrically from the centre, not as the parameter of the
// ellipse, so the end points match the original library on non-circular arcs too.

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class PathBuilder {
public:
    enum FillMode { FillModeAlternate, FillModeWinding };

    explicit PathBuilder(FillMode mode = FillModeAlternate) : fillMode_(mode) {}

    // Pieces that continue the current figure. Non-finite coordinates add nothing.
    void AddLine(QPointF a, QPointF b);
    void AddLines(const QPointF* points, int count);
    void AddBezier(QPointF start, QPointF c1, QPointF c2, QPointF end);
    // Arc of the ellipse inscribed in rect. Sweeps beyond +-360 are a full turn; an empty
    // or inverted rectangle adds nothing and returns false.
    bool AddArc(const QRectF& rect, double startAngle, double sweepAngle);

    // Closed figures of their own.
    void AddRectangle(const QRectF& rect);
    bool AddEllipse(const QRectF& rect);
    bool AddPie(const QRectF& rect, double startAngle, double sweepAngle);
    void AddPolygon(const QPointF* points, int count);
    // One line of outline text laid out in the rectangle with the alignment (left, right or
    // horizontal centre; top, bottom or vertical centre). A rectangle of zero size makes
    // its top-left corner the anchor.
    void AddString(const QString& text, const QFont& font, const QRectF& layout, Qt::Alignment align = {});

    // Appends the figures of another path; with connect the first of them continues the
    // current figure when that is open.
    void AddPath(const PathBuilder& other, bool connect);

    void StartFigure();
    void CloseFigure();
    void CloseAllFigures();
    // Reverses the order of the figures and of the points within each.
    void Reverse();
    void Reset();

    bool IsEmpty() const { return figures_.empty(); }
    int FigureCount() const { return int(figures_.size()); }
    bool IsFigureClosed(int index) const { return figures_.at(size_t(index)).closed; }
    // End point of the last piece; (0, 0) for an empty path.
    QPointF GetLastPoint() const;

    FillMode GetFillMode() const { return fillMode_; }
    void SetFillMode(FillMode mode) { fillMode_ = mode; }

    // Point-in-path test under the fill mode.
    bool IsVisible(QPointF p) const;
    bool IsVisible(double x, double y) const { return IsVisible(QPointF(x, y)); }

    // The whole path for QPainter, with the fill rule of the fill mode.
    QPainterPath path() const;

    // Baseline origin of a line of text laid out as AddString lays it out; also used to
    // draw text directly with the same placement.
    static QPointF TextOrigin(const QString& text, const QFont& font, const QRectF& layout, Qt::Alignment align);

    // Parameter angle t (clockwise degrees, the point being centre + (a cos t, b sin t)) of
    // the point of the ellipse in rect that lies at the given clockwise geometric angle.
    // Continuous in the angle, so sweeps of several quadrants keep their length.
    static double ParametricAngle(const QRectF& rect, double clockwiseDegrees);

private:
    struct Figure {
        QPainterPath path;
        bool closed = false;
    };

    // The figure that takes the next piece, joined by a line from its end to start.
    QPainterPath& continueAt(QPointF start);
    // Appends the elements of one sub-path (after its move) to the open figure.
    void appendSubpath(const QPainterPath& piece);
    void addClosed(QPainterPath figure);

    std::vector<Figure> figures_;
    bool open_ = false;   // the last figure takes further pieces
    FillMode fillMode_;
};
