/*
 * Checks PathBuilder through what it exposes: the QPainterPath from path(), the last point, figure
 * counts and closed flags, and fill hit tests through IsVisible. Arc angles are measured clockwise
 * on the screen from 3 o'clock. A line, an arc or a connected path continues the open figure
 * through a joining straight line, while ellipses, polygons and rectangles stand as closed figures
 * of their own. Reverse and AddPath are combined into the ring-shaped bands of sectors and hubs,
 * and AddString is checked for placing glyph outlines inside a layout box.
 */
#include "PathBuilder.h"

#include <gtest/gtest.h>

#include <QFont>
#include <cmath>
#include <limits>

namespace {

// Reads element 0, the MoveTo that opens the first figure; callers pass only paths that have at
// least one element.
QPointF firstPoint(const QPainterPath& p)
{
    const auto e = p.elementAt(0);
    return {e.x, e.y};
}

// Checks each axis on its own so a failure names x or y; the default 1e-6 suits straight lines,
// and the arc tests loosen it to 1e-4.
void expectNear(QPointF actual, QPointF expected, double tol = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tol) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), tol) << "y";
}

// Counts MoveTo elements, one for each figure in the built path, which shows whether pieces were
// joined or started anew; each comparison adds 0 or 1.
int moveCount(const QPainterPath& p)
{
    int n = 0;
    for (int i = 0; i < p.elementCount(); ++i)
        n += p.elementAt(i).type == QPainterPath::MoveToElement;
    return n;
}

} // namespace

// Clockwise angles with 0 at 3 o'clock, on a circle of radius 100 around (100, 100).
TEST(PathBuilderArc, EndPointsFollowClockwiseScreenAngles)
{
    // Gives a start angle and a sweep in degrees, with the expected first point and last point of
    // the arc.
    struct Case {
        double start, sweep;
        QPointF from, to;
    };
    // On the 200 square the centre is (100,100) and the radius 100, so angle a lands at
    // (100+100cos a, 100+100sin a) with y growing downward: 0 gives (200,100) and 90 gives
    // (100,200). A start of 450 lands where 90 does, and a sweep of 720 is cut to 360, so both
    // ends sit at 30 degrees.
    const Case cases[] = {
        {0, 90, {200, 100}, {100, 200}},     // 90 is straight down on the screen
        {90, 90, {100, 200}, {0, 100}},
        {180, 90, {0, 100}, {100, 0}},
        {270, 90, {100, 0}, {200, 100}},
        {0, -90, {200, 100}, {100, 0}},      // negative sweeps turn counter-clockwise
        {450, 90, {100, 200}, {0, 100}},     // angles beyond 360 are used as they are
        {-90, 180, {100, 0}, {100, 200}},
        {30, 720, {100 + 100 * std::cos(M_PI / 6), 100 + 100 * std::sin(M_PI / 6)},
         {100 + 100 * std::cos(M_PI / 6), 100 + 100 * std::sin(M_PI / 6)}},   // clamped to one turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " sweep " << c.sweep);
        PathBuilder b;
        // ASSERT ends the case before firstPoint can read element 0 of a path that was left empty.
        ASSERT_TRUE(b.AddArc(QRectF(0, 0, 200, 200), c.start, c.sweep));
        const QPainterPath p = b.path();
        expectNear(firstPoint(p), c.from, 1e-4);
        expectNear(b.GetLastPoint(), c.to, 1e-4);
    }
}

// Starting at 30 degrees, a full turn must still reach all four extremes, so each edge of the
// bounds lies within 0.05 of the 200 square.
TEST(PathBuilderArc, FullTurnCoversTheWholeCircle)
{
    PathBuilder b;
    b.AddArc(QRectF(0, 0, 200, 200), 30, 720);
    const QRectF bounds = b.path().boundingRect();
    EXPECT_NEAR(bounds.left(), 0, 0.05);
    EXPECT_NEAR(bounds.right(), 200, 0.05);
    EXPECT_NEAR(bounds.top(), 0, 0.05);
    EXPECT_NEAR(bounds.bottom(), 200, 0.05);
}

// On an ellipse the angle is the direction seen from the centre, not the parameter.
TEST(PathBuilderArc, EllipseAnglesAreGeometric)
{
    // On the 400x200 ellipse, 45 degrees seen from the centre meets the curve at about (289.4,
    // 189.4), not at the parametric point (341.4, 170.7).
    PathBuilder b;
    b.AddArc(QRectF(0, 0, 400, 200), 45, 90);
    const double x = std::sqrt(8000.0);   // where y = x meets x^2/200^2 + y^2/100^2 = 1
    expectNear(firstPoint(b.path()), QPointF(200 + x, 100 + x), 1e-4);
    // 135 degrees mirrors 45 across the vertical axis.
    expectNear(b.GetLastPoint(), QPointF(200 - x, 100 + x), 1e-4);
}

// A zero or negative side, a NaN coordinate or angle, or an infinite sweep each make the call
// return false. The line through a NaN point is dropped as well, so the builder stays empty and a
// NaN hit test reports outside.
TEST(PathBuilderArc, BadRectanglesAndAnglesAddNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PathBuilder b;
    EXPECT_FALSE(b.AddArc(QRectF(0, 0, 0, 10), 0, 90));
    EXPECT_FALSE(b.AddArc(QRectF(0, 0, 10, -5), 0, 90));
    EXPECT_FALSE(b.AddArc(QRectF(0, 0, 10, 10), nan, 90));
    EXPECT_FALSE(b.AddArc(QRectF(nan, 0, 10, 10), 0, 90));
    EXPECT_FALSE(b.AddPie(QRectF(0, 0, 10, 10), 0, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(b.AddEllipse(QRectF(0, 0, 0, 0)));
    b.AddLine(QPointF(nan, 0), QPointF(1, 1));
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_FALSE(b.IsVisible(nan, nan));
}

// Pieces continue the open figure, joined by a straight line.
TEST(PathBuilderFigures, PiecesJoinUntilTheFigureIsEndedOrClosed)
{
    PathBuilder b;
    b.AddLine(QPointF(0, 0), QPointF(10, 0));
    // The second line starts at (20,0) while the first ends at (10,0), so a joining LineTo is
    // inserted. That gives MoveTo(0,0), LineTo(10,0), LineTo(20,0), LineTo(20,10), and the arc,
    // which starts at (40,20) on the 40 square, is joined as element 4.
    b.AddLine(QPointF(20, 0), QPointF(20, 10));   // joined (10,0)-(20,0)
    b.AddArc(QRectF(0, 0, 40, 40), 0, 90);        // joined (20,10)-(40,20)
    EXPECT_EQ(b.FigureCount(), 1);
    const QPainterPath p = b.path();
    EXPECT_EQ(moveCount(p), 1);
    ASSERT_GE(p.elementCount(), 5);
    EXPECT_EQ(p.elementAt(2).type, QPainterPath::LineToElement);
    expectNear(QPointF(p.elementAt(2).x, p.elementAt(2).y), QPointF(20, 0));
    expectNear(QPointF(p.elementAt(4).x, p.elementAt(4).y), QPointF(40, 20));

    // StartFigure makes the next piece open with a MoveTo instead of joining, which leaves figure
    // 0 open.
    b.StartFigure();
    b.AddLine(QPointF(50, 50), QPointF(60, 50));
    EXPECT_EQ(b.FigureCount(), 2);
    EXPECT_FALSE(b.IsFigureClosed(0));

    b.CloseFigure();
    EXPECT_TRUE(b.IsFigureClosed(1));
    // This line starts exactly where the closed figure 1 ended, yet it still opens a third figure
    // because that figure was closed.
    b.AddLine(QPointF(60, 50), QPointF(70, 50));
    EXPECT_EQ(b.FigureCount(), 3);
    EXPECT_EQ(moveCount(b.path()), 3);
}

TEST(PathBuilderFigures, ShapesAreClosedFiguresOfTheirOwn)
{
    PathBuilder b;
    b.AddLine(QPointF(0, 0), QPointF(10, 0));
    b.AddEllipse(QRectF(0, 0, 10, 10));
    b.AddLine(QPointF(10, 0), QPointF(20, 0));
    const QPointF tri[] = {{0, 0}, {5, 5}, {0, 5}};
    b.AddPolygon(tri, 3);
    b.AddRectangle(QRectF(0, 0, 3, 3));
    // The indices run 0 for the first line, 1 for the ellipse, 2 for the line after it (not
    // joined, because the ellipse is closed), 3 for the polygon and 4 for the rectangle.
    ASSERT_EQ(b.FigureCount(), 5);
    EXPECT_FALSE(b.IsFigureClosed(0));
    EXPECT_TRUE(b.IsFigureClosed(1));
    EXPECT_FALSE(b.IsFigureClosed(2));
    EXPECT_TRUE(b.IsFigureClosed(3));
    EXPECT_TRUE(b.IsFigureClosed(4));
}

TEST(PathBuilderFill, AlternateModeLeavesTheRingWindingFillsTheCentre)
{
    // The centre lies inside both nested circles: the alternate rule counts two crossings and
    // leaves it empty, and the winding rule fills it.
    PathBuilder ring;
    ring.AddEllipse(QRectF(0, 0, 200, 200));
    ring.AddEllipse(QRectF(50, 50, 100, 100));
    EXPECT_FALSE(ring.IsVisible(100, 100));
    EXPECT_TRUE(ring.IsVisible(25, 100));
    EXPECT_FALSE(ring.IsVisible(205, 100));
    ring.SetFillMode(PathBuilder::FillModeWinding);
    EXPECT_TRUE(ring.IsVisible(100, 100));
}

TEST(PathBuilderFill, PieContainsOnlyItsWedge)
{
    PathBuilder pie;
    pie.AddPie(QRectF(0, 0, 200, 200), 15, 45);   // from 15 to 60 degrees, below-right
    // Places a point by screen angle and radius around (100,100). The wedge spans 15 to 60
    // degrees, so 10, 65 and -30 fall outside, and radius 105 lies past the rim.
    auto at = [](double deg, double r) {
        return QPointF(100 + r * std::cos(deg * M_PI / 180), 100 + r * std::sin(deg * M_PI / 180));
    };
    EXPECT_TRUE(pie.IsVisible(at(30, 50)));
    EXPECT_TRUE(pie.IsVisible(at(59, 95)));
    EXPECT_FALSE(pie.IsVisible(at(10, 50)));
    EXPECT_FALSE(pie.IsVisible(at(65, 50)));
    EXPECT_FALSE(pie.IsVisible(at(-30, 50)));   // the mirror image counter-clockwise
    EXPECT_FALSE(pie.IsVisible(at(30, 105)));
}

// The ring segment of a sector: outer arc, the inner arc reversed and appended, closed.
TEST(PathBuilderReverse, ReversedArcAppendedMakesABand)
{
    PathBuilder outer;
    outer.AddArc(QRectF(0, 0, 200, 200), 0, 90);
    PathBuilder inner;
    inner.AddArc(QRectF(50, 50, 100, 100), 0, 90);
    // Reversal runs the inner arc from its 90-degree end (100,150) back to its 0-degree end
    // (150,100).
    inner.Reverse();
    expectNear(firstPoint(inner.path()), QPointF(100, 150), 1e-4);
    expectNear(inner.GetLastPoint(), QPointF(150, 100), 1e-4);

    // Joined to the outer arc's end at (100,200), the reversed inner arc continues the same
    // figure. Closing draws the line from (150,100) back out to (200,100), leaving the band
    // between radii 50 and 100.
    outer.AddPath(inner, true);
    outer.CloseFigure();
    EXPECT_EQ(outer.FigureCount(), 1);
    auto at = [](double deg, double r) {
        return QPointF(100 + r * std::cos(deg * M_PI / 180), 100 + r * std::sin(deg * M_PI / 180));
    };
    EXPECT_TRUE(outer.IsVisible(at(45, 75)));
    EXPECT_FALSE(outer.IsVisible(at(45, 25)));
    EXPECT_FALSE(outer.IsVisible(at(45, 105)));
    EXPECT_FALSE(outer.IsVisible(at(120, 75)));
}

TEST(PathBuilderReverse, ReverseThenArcMakesTheHubBand)
{
    PathBuilder band;
    band.AddArc(QRectF(80, 80, 40, 40), 0, 240);
    // Here the builder reverses itself: the radius-20 arc now runs from 240 back to 0 degrees. The
    // radius-30 arc is then joined from (120,100) to (130,100), and CloseFigure links the two
    // 240-degree ends.
    band.Reverse();
    band.AddArc(QRectF(70, 70, 60, 60), 0, 240);
    band.CloseFigure();
    EXPECT_EQ(band.FigureCount(), 1);
    auto at = [](double deg, double r) {
        return QPointF(100 + r * std::cos(deg * M_PI / 180), 100 + r * std::sin(deg * M_PI / 180));
    };
    EXPECT_TRUE(band.IsVisible(at(120, 25)));
    EXPECT_FALSE(band.IsVisible(at(300, 25)));   // beyond the 240 degrees
    EXPECT_FALSE(band.IsVisible(at(120, 15)));
}

TEST(PathBuilderPath, AddPathConnectsOnlyWhenAsked)
{
    PathBuilder other;
    other.AddLine(QPointF(10, 10), QPointF(20, 10));

    PathBuilder joined;
    joined.AddLine(QPointF(0, 0), QPointF(5, 0));
    // With connect true, the added line joins the open figure, so the count stays at 1.
    joined.AddPath(other, true);
    EXPECT_EQ(joined.FigureCount(), 1);

    // A closed figure joined on closes the figure it joins.
    PathBuilder triangle;
    const QPointF tri[] = {{10, 10}, {20, 10}, {20, 20}};
    triangle.AddLines(tri, 3);
    triangle.CloseFigure();
    PathBuilder closing;
    closing.AddLine(QPointF(0, 0), QPointF(5, 0));
    closing.AddPath(triangle, true);
    EXPECT_EQ(closing.FigureCount(), 1);
    // The triangle's closed state carries over to the figure it joined, so the next line cannot
    // join and opens a second figure.
    EXPECT_TRUE(closing.IsFigureClosed(0));
    closing.AddLine(QPointF(30, 30), QPointF(40, 30));
    EXPECT_EQ(closing.FigureCount(), 2);

    PathBuilder apart;
    apart.AddLine(QPointF(0, 0), QPointF(5, 0));
    // With connect false, the added path stays a figure of its own, and the last point becomes its
    // end (20,10).
    apart.AddPath(other, false);
    EXPECT_EQ(apart.FigureCount(), 2);
    expectNear(apart.GetLastPoint(), QPointF(20, 10));
}

TEST(PathBuilderText, CentredTextSitsInTheMiddleOfItsBox)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(50);
    const QRectF box(100, 100, 200, 120);
    PathBuilder b;
    b.AddString(QStringLiteral("12"), font, box, Qt::AlignHCenter | Qt::AlignVCenter);
    // The outlines of both digits are expected to count as a single closed figure.
    ASSERT_EQ(b.FigureCount(), 1);
    EXPECT_TRUE(b.IsFigureClosed(0));
    const QRectF r = b.path().boundingRect();
    // The glyph bounds must be centred within 3 px across and 8 px down, and they must lie wholly
    // inside the 200x120 box.
    EXPECT_NEAR(r.center().x(), box.center().x(), 3.0);
    EXPECT_NEAR(r.center().y(), box.center().y(), 8.0);
    EXPECT_TRUE(box.contains(r));

    // A zero-size layout puts the text's top-left at the point.
    PathBuilder near;
    near.AddString(QStringLiteral("7"), font, QRectF(10, 20, 0, 0));
    const QRectF n = near.path().boundingRect();
    // The 7 must start at or right of x 10 and between y 20 and 70, which is the font's 50 px
    // below the point.
    EXPECT_GE(n.left(), 10);
    EXPECT_GE(n.top(), 20);
    EXPECT_LT(n.top(), 20 + 50);
}
