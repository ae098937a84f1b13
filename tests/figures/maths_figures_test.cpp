// Maths figures and function curves: byte-exact records, documents, the geometry of axes,
// ticks and waves, handle drags, the plotted curve, and hostile stored values.

#include "../document/DocHost.h"
#include "../document_objects/RecordBuilder.h"

#include "DataStream.h"
#include "FigureKinds.h"
#include "PathBuilder.h"
#include "PenNodeFactory.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"
#include "PenNodeType.h"
#include "curveink.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

// Runs the given writer against a fresh DataStream and returns the bytes it wrote. It builds
// expected records piece by piece, so a part such as the base figure record can be captured alone.
QByteArray Bytes(const std::function<void(DataStream&)>& write)
{
    DataStream ds;
    write(ds);
    return ds.ToByteArray();
}

// Serialises a node the way a document does, through SavePenNode. The first test expects the
// result to be the type tag, then the base figure record, then the kind's own tail.
QByteArray Saved(PenNode& n)
{
    return Bytes([&](DataStream& ds) { SavePenNode(ds, &n); });
}

// A negative length reads the whole array. A smaller length hands the loader only that prefix,
// which is how truncated records are produced.
std::unique_ptr<PenNode> Loaded(const QByteArray& bytes, int length = -1)
{
    DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), length < 0 ? int(bytes.size()) : length);
    return LoadPenNode(ds);
}

// Premultiplied ARGB keeps a transparent fill's alpha, which the alpha check reads back. 800×600
// holds every figure placed below, whose rectangles end by 620 across and 560 down.
QImage Canvas(QColor fill = Qt::white)
{
    QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Draws the node once with a painter on a new canvas. Several tests call this only for its side
// effects, drawing before hit-testing handles or after hostile drags.
QImage Drawn(PenNode& n, QColor fill = Qt::white)
{
    QImage img = Canvas(fill);
    QPainter p(&img);
    n.Draw(p);
    return img;
}

// Looks at the (2·radius+1)-square around (x, y): radius 0 checks one pixel, radius 1 a 3×3 block.
// Pixels outside the image are skipped, so probes at the edge never fail by reading out of range.
bool InkNear(const QImage& img, int x, int y, int radius = 1)
{
    for (int yy = y - radius; yy <= y + radius; ++yy)
        for (int xx = x - radius; xx <= x + radius; ++xx)
            if (img.rect().contains(xx, yy) && qGray(img.pixel(xx, yy)) < 160)
                return true;
    return false;
}

// Unions a 1×1 rectangle for each pixel darker than gray 200 inside the area clipped to the image.
// An area with no such pixel returns an empty QRect. The threshold is looser than InkNear's 160,
// so faint antialiased text still counts.
QRect Inked(const QImage& img, const QRect& area)
{
    QRect box;
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (qGray(img.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The two-point figures of a built path (axes, arrows, ticks), as lines.
std::vector<QLineF> Segments(PenNode_FixFigure& n)
{
    PathBuilder b;
    n.BuildPath(b);
    const QPainterPath path = b.path();
    std::vector<QLineF> out;
    std::vector<QPointF> figure;
    auto flush = [&] {
        // Keeps a figure of exactly two points, or of three whose last point returns to the first.
        // This covers a line whether or not it is closed back to its start.
        if (figure.size() == 2 || (figure.size() == 3 && figure[2] == figure[0]))
            out.emplace_back(figure[0], figure[1]);
        figure.clear();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement)
            flush();
        // Move and line points go in as they are. Each curve element instead adds a far-off
        // sentinel, so the figure's size or end point can no longer pass the test in flush.
        if (e.type == QPainterPath::MoveToElement || e.type == QPainterPath::LineToElement)
            figure.emplace_back(e.x, e.y);
        else
            figure.push_back(QPointF(1e12, 1e12));   // a curve: not a plain segment
    }
    // flush runs only when the next MoveTo arrives, so the last figure needs this final call.
    flush();
    return out;
}

// x of every short vertical tick below the x axis at y oy.
std::set<int> XTicks(PenNode_FixFigure& n, int oy)
{
    // The comparison is exact on doubles: a tick counts only if it is perfectly vertical and runs
    // from oy+2 to oy+10. The x is truncated to int for the set.
    std::set<int> xs;
    for (const QLineF& l : Segments(n))
        if (l.x1() == l.x2() && l.y1() == oy + 2 && l.y2() == oy + 10)
            xs.insert(int(l.x1()));
    return xs;
}

// Mirror of XTicks: horizontal ticks that run from ox+2 to ox+10 right of the y axis at x = ox;
// returns their y.
std::set<int> YTicks(PenNode_FixFigure& n, int ox)
{
    std::set<int> ys;
    for (const QLineF& l : Segments(n))
        if (l.y1() == l.y2() && l.x1() == ox + 2 && l.x2() == ox + 10)
            ys.insert(int(l.y1()));
    return ys;
}

// Sets the kind through property 13 and the rectangle through property 15. The colour and creation
// tick 5 are fixed so records written by separate runs compare byte for byte. The following tests
// expect a rectangle set this way to grow to at least 70 a side.
std::unique_ptr<PenNode_MathsFigure> Figure(int kind, int l, int t, int r, int b)
{
    auto f = std::make_unique<PenNode_MathsFigure>();
    f->SetProperty(13, {&kind});
    RectLTRB rect(l, t, r, b);
    f->SetProperty(15, {&rect});
    f->SetColor(Color(255, 0, 0, 0));
    f->SetCreationTick(5);
    return f;
}

// Unlike Figure, this sets the rectangle with the curve's own SetFigureRect and uses creation tick
// 6.
std::unique_ptr<PenNode_MathsCurve> Curve(int l, int t, int r, int b)
{
    auto c = std::make_unique<PenNode_MathsCurve>();
    c->SetFigureRect(l, t, r, b);
    c->SetColor(Color(255, 0, 0, 0));
    c->SetCreationTick(6);
    return c;
}

class MathsFigures : public ::testing::Test {
protected:
    // ASSERT inside SetUp stops the test at once if the figure kinds cannot be registered.
    void SetUp() override { ASSERT_TRUE(RegisterFigureKinds()); }
};

TEST_F(MathsFigures, RecordsAreByteExactAndReadWriteAndCloneTheSame)
{
    auto axes = Figure(PenNode_MathsFigure::PlaneAxes, 100, 100, 500, 400);
    // The second adjust point uses a negative x and INT_MAX to show that the full int range is
    // stored verbatim.
    axes->SetAdjustPoints(PointI(280, 260), PointI(-7, 2147483647));
    auto wave = Figure(PenNode_MathsFigure::WaveDown, 10, 20, 30, 40);
    auto curve = Curve(50, 60, 450, 360);
    curve->SetExpression(QStringLiteral("pow[X,2]/4-1"), -10.0f, 10.0f, 0.5f, 0.0f, -1.0f, 24.0f, 5.0f, 0.0f);

    // tag is the type written first. tail is everything expected after the base figure record.
    struct Case {
        const char* name;
        PenNode_FixFigure* node;
        int tag;
        QByteArray tail;
    };
    const Case cases[] = {
        {"axes with both adjust points", axes.get(), PenNodeType::MathsFigure,
         RecordBuilder().Point(280, 260).Point(-7, 2147483647).Bytes()},
        {"wave without adjust points", wave.get(), PenNodeType::MathsFigure, RecordBuilder().Point(0, 0).Point(0, 0).Bytes()},
        {"curve with its own expression and ranges", curve.get(), PenNodeType::MathsCurve,
         RecordBuilder()
             .Text(QStringLiteral("pow[X,2]/4-1"))
             .FloatText("-10.000000")
             .FloatText("10.000000")
             .FloatText("0.500000")
             .FloatText("0.000000")
             .FloatText("-1.000000")
             .FloatText("24.000000")
             .FloatText("5.000000")
             .FloatText("0.000000")
             .Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = RecordBuilder()
                                        .Int(c.tag)
                                        .Raw(Bytes([&](DataStream& ds) { c.node->PenNode_FixFigure::Save(ds); }))
                                        .Raw(c.tail)
                                        .Bytes();
        const QByteArray bytes = Saved(*c.node);
        EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(expected));
        auto back = Loaded(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetType(), c.tag);
        // Saving again after loading, and after cloning the loaded node, must reproduce the
        // original bytes exactly. Otherwise a field is lost or defaulted on read or clone.
        EXPECT_EQ(testsupport::hex(Saved(*back)), testsupport::hex(bytes));
        EXPECT_EQ(testsupport::hex(Saved(*back->Clone())), testsupport::hex(bytes));
        // Every shorter read fails whole.
        for (int n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(Loaded(bytes, n)) << n;
    }
    // Compares the decoded settings too, since equal bytes alone would not catch a field read into
    // the wrong member.
    auto reread = Loaded(Saved(*curve));
    EXPECT_EQ(dynamic_cast<PenNode_MathsCurve&>(*reread).Settings(), curve->Settings());
}

TEST_F(MathsFigures, FactoryMadeObjectsHaveTheirDefaults)
{
    auto f = CreatePenNode(PenNodeType::MathsFigure);
    auto c = CreatePenNode(PenNodeType::MathsCurve);
    ASSERT_TRUE(f && c);
    auto& figure = dynamic_cast<PenNode_MathsFigure&>(*f);
    // A factory-made figure has kind 0, pen width 1 and origin (0, 0). A curve has the default
    // CurveSettings, whose expression is sin[X].
    EXPECT_EQ(figure.GetKind(), 0);
    EXPECT_EQ(figure.GetPenWidth(), 1.0f);
    EXPECT_EQ(figure.GetOrigin(), PointI(0, 0));
    EXPECT_EQ(dynamic_cast<PenNode_MathsCurve&>(*c).Settings(), CurveSettings());
    EXPECT_EQ(CurveSettings().expression, QStringLiteral("sin[X]"));
}

TEST_F(MathsFigures, DocumentWithEveryKindRoundTripsByteForByte)
{
    const QString dir = testsupport::scratchDir();
    QDir().mkpath(dir + "/temp");
    // Saving may use a private temporary folder, so it is pointed at the scratch directory first.
    // The trailing slash is part of the path handed over.
    SetPrivateTempFolderForTests(dir + "/temp/");
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    // Kinds 0 to 3 are placed in columns 150 apart: kind 0 spans x 20..160 and kind 3 spans x
    // 470..610.
    for (int kind = 0; kind < 4; ++kind)
        doc.AddObjectToPage(Figure(kind, 20 + 150 * kind, 20, 160 + 150 * kind, 160));
    auto curve = Curve(20, 200, 620, 560);
    curve->SetExpression(QStringLiteral("PI*sin[X]"), 0, 720, 45, 0, -4, 4, 0.5f, 0);
    doc.AddObjectToPage(std::move(curve));
    const QString first = dir + "/first.inkd", second = dir + "/second.inkd";
    // The file is saved, loaded into a fresh document and saved again. Identical files show that
    // loading and saving lose nothing for any kind or for the curve.
    ASSERT_TRUE(doc.SaveFile(first));
    TestDoc opened;
    ASSERT_TRUE(opened.LoadFile(first));
    ASSERT_TRUE(opened.SaveFile(second));
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(testsupport::hex(a.readAll()), testsupport::hex(b.readAll()));
}

TEST_F(MathsFigures, ANewAxesFigureIsAtLeast70WithTheOriginInTheCentreAndTicksEvery40)
{
    // A 40×30 request grows to 70×70 and keeps its top-left corner. The origin (235, 235) is the
    // centre of 200..270, and the unit mark sits 40 to its right at 275.
    auto small = Figure(PenNode_MathsFigure::PlaneAxes, 200, 200, 240, 230);
    EXPECT_EQ(small->GetBounds(), RectXYWH(200, 200, 70, 70));
    EXPECT_EQ(small->GetOrigin(), PointI(235, 235));
    EXPECT_EQ(small->GetUnitMark().x, 275);

    auto axes = Figure(PenNode_MathsFigure::PlaneAxes, 100, 100, 500, 400);
    ASSERT_EQ(axes->GetOrigin(), PointI(300, 250));
    // Ticks fall at every 40 from the origin (300, 250). Along x that gives 140..460 without 300
    // itself; the edges 100 and 500 carry none. Along y it gives 130..210 and 290..370.
    EXPECT_EQ(XTicks(*axes, 250), (std::set<int>{140, 180, 220, 260, 340, 380, 420, 460}));
    EXPECT_EQ(YTicks(*axes, 300), (std::set<int>{130, 170, 210, 290, 330, 370}));
    const QImage img = Drawn(*axes);
    // Ticks cover y 252..260, so row 256 is inked at a tick's x. It is blank midway between ticks,
    // such as at x 320.
    for (int x : {340, 380, 420, 460, 260, 140})
        EXPECT_TRUE(InkNear(img, x, 256)) << x;
    for (int x : {320, 360, 400, 240})
        EXPECT_FALSE(InkNear(img, x, 256)) << x;
    // The arrows and the labels.
    EXPECT_TRUE(InkNear(img, 491, 246));
    EXPECT_FALSE(Inked(img, QRect(300, 250, 20, 20)).isEmpty());   // "0"
}

TEST_F(MathsFigures, TheUnitMarkSetsTheTickSpacingAndStaysOnTheXAxis)
{
    auto axes = Figure(PenNode_MathsFigure::PlaneAxes, 100, 100, 500, 400);
    axes->SetState(StateSelected);
    // Drawn before hit-testing, as the handle checks in these tests are.
    Drawn(*axes);
    ASSERT_EQ(axes->HitTestHandle(340, 250), PenNode_MathsFigure::UnitHandle);
    axes->OnHandleClick(PenNode_MathsFigure::UnitHandle);
    // DragHandle moves by the difference of its two points, (-30, -50). The unit mark would land
    // at x 310, only 10 from the origin, so it stops at 320. Its y stays on the x axis at 250.
    axes->DragHandle(340, 250, 310, 200);   // closer than 20 and upward
    Drawn(*axes);
    EXPECT_EQ(axes->GetUnitMark(), PointI(320, 250));
    const std::set<int> ticks = XTicks(*axes, 250);
    // With the unit mark 20 from the origin, ticks fall every 20: 280, 320 and 340 appear, but 330
    // does not.
    EXPECT_TRUE(ticks.count(320) && ticks.count(340) && ticks.count(280) && !ticks.count(330));

    ASSERT_EQ(axes->HitTestHandle(300, 250), PenNode_MathsFigure::OriginHandle);
    axes->OnHandleClick(PenNode_MathsFigure::OriginHandle);
    axes->DragHandle(300, 250, 200, 300);
    EXPECT_EQ(axes->GetOrigin(), PointI(200, 300));
    // Each axis on its own: past the left edge x stays, y moves.
    axes->DragHandle(0, 0, -150, 20);
    EXPECT_EQ(axes->GetOrigin(), PointI(200, 320));
}

TEST_F(MathsFigures, EdgeDragsAreRefusedWholeAndKeepTheAdjustPointsInside)
{
    struct Case {
        int code;
        int dx, dy;
        RectXYWH bounds;
        PointI origin;
    } cases[] = {
        {100, 50, 0, RectXYWH(150, 100, 350, 300), PointI(300, 250)},
        {100, 330, 0, RectXYWH(100, 100, 400, 300), PointI(300, 250)},   // would leave 70
        {100, 250, 0, RectXYWH(350, 100, 150, 300), PointI(425, 250)},   // origin snaps to the centre
        {101, 0, 240, RectXYWH(100, 100, 400, 300), PointI(300, 250)},   // would leave 60
        {101, 0, 200, RectXYWH(100, 300, 400, 100), PointI(300, 350)},
        {102, -150, 0, RectXYWH(100, 100, 250, 300), PointI(300, 250)},
        {102, -330, 0, RectXYWH(100, 100, 400, 300), PointI(300, 250)},
        {102, -250, 9, RectXYWH(100, 100, 150, 300), PointI(175, 250)},
        {103, 0, -230, RectXYWH(100, 100, 400, 300), PointI(300, 250)},
        {103, 0, -200, RectXYWH(100, 100, 400, 100), PointI(300, 150)},
    };
    for (const Case& c : cases) {
        // Packs the case into one trace number, e.g. code 100 with dx 50 traces as 100050.
        SCOPED_TRACE(c.code * 1000 + c.dx + c.dy);
        auto axes = Figure(PenNode_MathsFigure::PlaneAxes, 100, 100, 500, 400);
        axes->OnHandleClick(c.code);
        axes->DragHandle(0, 0, c.dx, c.dy);
        EXPECT_EQ(axes->GetBounds(), c.bounds);
        EXPECT_EQ(axes->GetOrigin(), c.origin);
    }
}

TEST_F(MathsFigures, HandleSquaresAreFoundWhereTheyAreDrawn)
{
    auto axes = Figure(PenNode_MathsFigure::PlaneAxes, 100, 100, 500, 400);
    axes->SetState(StateSelected);
    Drawn(*axes);
    struct Case {
        int x, y, code;
    } cases[] = {{95, 250, 100}, {300, 98, 101}, {300, 112, 101}, {505, 250, 102}, {300, 405, 103},
                 {300, 250, 104}, {340, 250, 105}, {300, 80, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(axes->HitTestHandle(c.x, c.y), c.code) << c.x << "," << c.y;
    auto wave = Figure(PenNode_MathsFigure::WaveUp, 100, 100, 500, 400);
    // A wave given the same adjust points as the axes still offers no origin or unit handle there.
    wave->SetAdjustPoints(PointI(300, 250), PointI(340, 250));
    wave->SetState(StateSelected);
    Drawn(*wave);
    EXPECT_NE(wave->HitTestHandle(300, 250), PenNode_MathsFigure::OriginHandle);
    EXPECT_NE(wave->HitTestHandle(340, 250), PenNode_MathsFigure::UnitHandle);
}

TEST_F(MathsFigures, SpatialAxesTickOnlyPositiveHalvesAndTheZAxisEndsAtTheNearerEdge)
{
    auto axes = Figure(PenNode_MathsFigure::SpatialAxes, 100, 100, 500, 400);
    // Spatial axes tick only right of the origin and above it, at 340..460 and 130..210.
    EXPECT_EQ(XTicks(*axes, 250), (std::set<int>{340, 380, 420, 460}));
    EXPECT_EQ(YTicks(*axes, 300), (std::set<int>{130, 170, 210}));
    bool zAxis = false;
    int zTicks = 0;
    for (const QLineF& l : Segments(*axes)) {
        // The z axis runs down-left at 45 degrees. It stops 5 short of the bottom edge, which is
        // 150 away against 200 for the left edge, so it ends at (155, 395).
        zAxis |= l.p1() == QPointF(300, 250) && l.p2() == QPointF(155, 395);
        zTicks += l.dx() == 8 && l.dy() == 8 && l.x1() < 300;
    }
    EXPECT_TRUE(zAxis);
    EXPECT_EQ(zTicks, 145 / 28);   // steps of trunc(40 / sqrt 2) until the bottom edge
}

TEST_F(MathsFigures, WavesRiseOrFallFirst)
{
    for (int kind : {PenNode_MathsFigure::WaveUp, PenNode_MathsFigure::WaveDown}) {
        SCOPED_TRACE(kind);
        auto wave = Figure(kind, 100, 100, 500, 400);
        const QImage img = Drawn(*wave);
        // Midpoints of the first and second halves: a quarter of the way from the middle
        // line to the top or the bottom of the working rectangle.
        const int high = int(0.25 * 250 + 0.75 * 105), low = int(0.25 * 250 + 0.75 * 395);
        const bool up = kind == PenNode_MathsFigure::WaveUp;
        EXPECT_EQ(InkNear(img, 200, high, 2), up);
        EXPECT_EQ(InkNear(img, 200, low, 2), !up);
        EXPECT_EQ(InkNear(img, 400, low, 2), up);
        // Both kinds start and end on the middle line, 5 inside the left and right edges.
        EXPECT_TRUE(InkNear(img, 105, 250, 2) && InkNear(img, 495, 250, 2));
    }
}

TEST_F(MathsFigures, HalfAlphaAndAQuarterTurnDrawAsTheyShould)
{
    auto axes = Figure(PenNode_MathsFigure::PlaneAxes, 100, 100, 500, 200);
    axes->SetPenWidth(4.0f);   // so the axis covers whole pixels
    const QImage full = Drawn(*axes, Qt::transparent);
    axes->SetAlpha(128);
    const QImage faded = Drawn(*axes, Qt::transparent);
    // y 150 is the middle of the 100..200 rectangle, where the x axis lies. The default colour
    // draws it fully opaque.
    EXPECT_EQ(qAlpha(full.pixel(200, 150)), 255);   // the x axis
    // Alpha 128 on a transparent canvas leaves about half coverage. One step of rounding is
    // allowed for premultiplied storage.
    EXPECT_NEAR(qAlpha(faded.pixel(200, 150)), 128, 1);

    auto turned = Figure(PenNode_MathsFigure::PlaneAxes, 100, 100, 500, 200);
    // Turned a quarter turn about its centre, the 400×100 figure should become tall and narrow.
    turned->RotateAt(90.0f, QPointF(300, 150));
    const QRect ink = Inked(Drawn(*turned), QRect(0, 0, 800, 600));
    EXPECT_GT(ink.height(), 300);
    EXPECT_LT(ink.width(), 120);
}

TEST_F(MathsFigures, HostileAdjustPointsAndBoundsDrawInBoundedTime)
{
    // Adjust points at and near the int limits, plus one just left of zero. Each pairs with its
    // own swapped coordinates as the second point.
    const PointI far[] = {{INT_MAX - 10, INT_MIN + 10}, {INT_MIN + 10, INT_MAX - 10}, {INT_MAX, INT_MAX}, {-5, 0}};
    const RectXYWH bounds[] = {RectXYWH(100, 100, 400, 300), RectXYWH(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
                               RectXYWH(-1000000000, 0, 2000000000, 2000000000), RectXYWH(0, 0, -50, -50)};
    // Kinds 0 to 4 are each combined with every rectangle and every adjust point.
    for (int kind = 0; kind < 5; ++kind)
        for (const RectXYWH& b : bounds)
            for (const PointI& o : far) {
                auto f = std::make_unique<PenNode_MathsFigure>();
                f->SetProperty(13, {&kind});
                // The right and bottom edges are summed in 64 bits so that INT_MIN + INT_MAX and
                // the like do not overflow before narrowing. The negative-size rectangle yields
                // right and bottom left of and above its start.
                const RectLTRB r(b.X, b.Y, int(int64_t(b.X) + b.Width), int(int64_t(b.Y) + b.Height));
                // Calls the base SetFigureRect directly rather than going through property 15, so
                // the hostile rectangle is passed as computed.
                f->PenNode_FixFigure::SetFigureRect(r.left, r.top, r.right, r.bottom);
                f->SetAdjustPoints(o, PointI(o.y, o.x));
                f->SetState(StateSelected);
                Drawn(*f);
                // Caps the number of plain segments built, so tick and label loops must stay
                // bounded however far apart the points are.
                EXPECT_LT(Segments(*f).size(), size_t(6 * 4096 + 64));
                for (int code : {100, 101, 102, 103, 104, 105}) {
                    f->OnHandleClick(code);
                    // Drags every handle by the largest opposite deltas an int allows. Drawing
                    // afterwards must still finish.
                    f->DragHandle(0, 0, INT_MAX, INT_MIN);
                }
                Drawn(*f);
            }
}

// ---- function curves ----

struct Plot {
    // Maps function coordinates to pixels for a curve at (100, 100, 500, 400), truncating like
    // int(). For example, X(90) = 90·340/360 + 130 = 215. With the default y range, Y(1) = int(365
    // − 3·235/4) = int(188.75) = 188.
    int left = 130, top = 130, right = 470, bottom = 365;   // the curve at (100, 100, 500, 400)
    double xMin = 0, xMax = 360, yMin = -2, yMax = 2;
    int X(double x) const { return int((x - xMin) * (double(right - left) / (xMax - xMin)) + left); }
    int Y(double y) const { return int(bottom - (y - yMin) * (double(bottom - top) / (yMax - yMin))); }
};

TEST_F(MathsFigures, TheDefaultCurvePlotsASinePeriodWithItsLabels)
{
    auto curve = Curve(100, 100, 500, 400);
    const QImage img = Drawn(*curve);
    const Plot p;
    for (double x : {30.0, 90.0, 150.0, 200.0, 270.0, 330.0})
        EXPECT_TRUE(InkNear(img, p.X(x), p.Y(std::sin(x * M_PI / 180)), 2)) << x;
    // At 90 degrees the sine is 1, so its mirror point at −1 must stay blank.
    EXPECT_FALSE(InkNear(img, p.X(90), p.Y(-1), 2));
    // A label under each x tick and beside each y tick.
    for (double v : {0.0, 90.0, 180.0, 270.0, 360.0})
        EXPECT_FALSE(Inked(img, QRect(p.X(v) - 20, p.Y(0) + 2, 40, 13)).isEmpty()) << v;
    for (double v : {-2.0, -1.0, 1.0, 2.0})
        EXPECT_FALSE(Inked(img, QRect(p.X(0) - 35, p.Y(v) - 10, 30, 20)).isEmpty()) << v;
    // The caption below the plot.
    EXPECT_FALSE(Inked(img, QRect(105, 380, 390, 15)).isEmpty());
}

TEST_F(MathsFigures, NonIntegralStepsLabelWithOneDecimal)
{
    int widths[2] = {0, 0};
    const float steps[2] = {1.0f, 0.5f};
    for (int i = 0; i < 2; ++i) {
        auto curve = Curve(100, 100, 500, 400);
        curve->SetExpression(QStringLiteral("X"), 0, 4, steps[i], 0, -1, 4, 1, 0);
        Plot p;
        p.xMax = 4, p.yMin = -1, p.yMax = 4;
        // Same curve except for the x step. The ink width of the label under x = 3 is compared
        // between the two.
        widths[i] = Inked(Drawn(*curve), QRect(p.X(3) - 20, p.Y(0) + 2, 40, 13)).width();
    }
    EXPECT_GT(widths[0], 0);
    EXPECT_GT(widths[1], widths[0] * 2);   // "3.0" against "3"
}

TEST_F(MathsFigures, CurveEdgeCases)
{
    const Plot p;
    {
        SCOPED_TRACE("an invalid expression draws nothing at all");
        auto curve = Curve(100, 100, 500, 400);
        // An unknown function leaves the path empty, with no axes or caption either.
        curve->SetExpression(QStringLiteral("sinh[X]"), 0, 360, 90, 0, -2, 2, 1, 0);
        PathBuilder b;
        curve->BuildPath(b);
        EXPECT_TRUE(b.IsEmpty());
    }
    {
        SCOPED_TRACE("a constant draws one line inside the y range, none outside it");
        auto curve = Curve(100, 100, 500, 400);
        curve->SetExpression(QStringLiteral("1.5"), 0, 360, 90, 0, -2, 2, 1, 0);
        QImage img = Drawn(*curve);
        // Radius 0 checks single pixels on the row of y = 1.5. For 3 the row Y(3) = int(365 −
        // 5·58.75) = 71 is above the plot, and nothing may be drawn there.
        EXPECT_TRUE(InkNear(img, 200, p.Y(1.5), 0) && InkNear(img, 400, p.Y(1.5), 0));
        curve->SetExpression(QStringLiteral("3"), 0, 360, 90, 0, -2, 2, 1, 0);
        img = Drawn(*curve);
        EXPECT_FALSE(InkNear(img, 200, p.Y(3), 1) || InkNear(img, 400, p.Y(3), 1));
    }
    {
        SCOPED_TRACE("tan breaks at its asymptotes");
        auto curve = Curve(100, 100, 500, 400);
        // The last argument puts the x axis at y = −2, the bottom edge, so no axis ink sits at
        // Y(0) beside the asymptote.
        curve->SetExpression(QStringLiteral("tan[X]"), 0, 360, 90, 0, -2, 2, 1, -2);
        const QImage img = Drawn(*curve);
        // Nothing joins the branch rising to the top edge before 90 degrees to the one
        // rising from the bottom edge after it.
        EXPECT_FALSE(InkNear(img, p.X(90), p.Y(0), 3));
        EXPECT_TRUE(InkNear(img, p.X(45), p.Y(1), 2) && InkNear(img, p.X(135), p.Y(-1), 2));
    }
    {
        SCOPED_TRACE("XMax equal to XMin takes no sample");
        auto curve = Curve(100, 100, 500, 400);
        curve->SetExpression(QStringLiteral("X*1"), 50, 50, 90, 0, -2, 2, 1, 0);
        PathBuilder b;
        curve->BuildPath(b);
        // A constant with a caption of as many glyphs draws the same and one line more.
        auto constant = Curve(100, 100, 500, 400);
        constant->SetExpression(QStringLiteral("1*1"), 50, 50, 90, 0, -2, 2, 1, 0);
        PathBuilder c;
        constant->BuildPath(c);
        // Both captions have three glyphs, so every figure matches except the constant's one extra
        // line.
        EXPECT_EQ(b.FigureCount() + 1, c.FigureCount());
    }
}

// The curve leaves no ink where the function is not: along the edge it stays beyond, or
// across a pole; and it reaches the edge where it crosses it.
TEST_F(MathsFigures, CurvesLeaveNoInkWhereTheFunctionIsNot)
{
    const testsupport::CurveInkCase cases[] = {
        // Below YMin from X = 1 - sqrt 3 to 1 + sqrt 3: nothing along the bottom edge.
        {"pow[X,2]-2*X+1", -2, 4, 3, 9, {{-0.6, 2.6, 3, 3.3}}, {{-0.732, 3}, {2.732, 3}, {-1, 4}, {3, 4}}},
        // The asymptotes of tan, with the samples beside them outside the range ...
        {"tan[X]", 0, 360, -2, 2, {{89, 91, -1.8, 1.8}, {269, 271, -1.8, 1.8}},
         {{63.43, 2}, {116.57, -2}, {180, 0}, {243.43, 2}}},
        // ... inside it (88.94 and 92.12 degrees) ...
        {"tan[X]", 0, 360, -100, 100, {{90, 90, -20, 40}}, {{45, 1}, {135, -1}}},
        // ... or the one before it inside and the one after it beyond the far edge.
        {"tan[X]", 0, 360, -20, 60, {{90, 90, -10, 40}}, {{88.94, 54}, {93.49, -20}}},
        {"1/X", -4, 4, -4, 4, {{-0.02, 0.02, -3.8, 3.8}}, {{-0.25, -4}, {0.25, 4}, {-1, -1}, {1, 1}}},
        // Every branch of tan runs on to the edge rows beside each pole (tan 89.427 = 100).
        {"tan[X]", -360, 360, -100, 100, {},
         {{-270.573, 100}, {-269.427, -100}, {-90.573, 100}, {-89.427, -100}, {89.427, 100}, {90.573, -100},
          {269.427, 100}, {270.573, -100}}},
        {"1/(X-1)", -4, 4, -100, 100, {}, {{0.99, -100}, {1.01, 100}}},
        // The samples beside the pole at 451 and 1810: both branches go on up to the top edge.
        {"1/(X*X)", -4, 4, 0, 5000, {}, {{-0.01414, 5000}, {0.01414, 5000}}},
        // Through the plot between the samples at -0.0118 and 0.0059.
        {"50*X-0.1", -1, 1, -0.1, 0.1, {}, {{0, -0.1}, {0.002, 0}, {0.004, 0.1}}},
        // Dipping into the range between two samples, none of them inside: down to its
        // lowest point and up again.
        {"pow[X-3,2]", -100, 100, 0, 0.01, {}, {{2.9, 0.01}, {3, 0.005}, {3, 0}, {3.1, 0.01}}},
        // Below zero as above it: both halves of a parabola, and one that lies wholly left
        // of zero.
        {"1-X*X", -1, 1, -1, 1, {{-0.7, 0.7, -1, 0.4}}, {{-0.9, 0.19}, {-0.5, 0.75}, {0, 1}, {0.5, 0.75}}},
        {"1+X*X", -5, -1, 0, 30, {{-5, -1, 0, 1.5}}, {{-4.5, 21.25}, {-3, 10}, {-1.5, 3.25}}},
        {"pow[1-X*X,0.5]", -1, 1, -1, 1, {{-1, 1, -1, -0.05}}, {{-1, 0}, {-0.6, 0.8}, {0.6, 0.8}, {1, 0}}},
        // Up to the corner at XMax.
        {"X*X", 0, 1, 0, 1, {}, {{0.5, 0.25}, {1, 1}}},
        // A constant above the range leaves the rows above the plot blank, the Y arrow's
        // included.
        {"2.2", 0, 360, -2, 2, {{0, 360, 2.05, 2.4}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        auto curve = Curve(100, 100, 500, 400);
        // The axes, ticks and numbers out of the picture: only the curve and its caption.
        const float xZero = float(c.xMin - (c.xMax - c.xMin)), yZero = float(c.yMax + (c.yMax - c.yMin));
        curve->SetExpression(QString::fromLatin1(c.expression), float(c.xMin), float(c.xMax), float(c.xMax - c.xMin),
                             xZero, float(c.yMin), float(c.yMax), float(c.yMax - c.yMin), yZero);
        Plot p;
        p.xMin = c.xMin, p.xMax = c.xMax, p.yMin = c.yMin, p.yMax = c.yMax;
        // ExpectCurveInk receives each case's boxes and points and maps them with the same pixel
        // mapping as Plot.
        testsupport::ExpectCurveInk(Drawn(*curve), c, [&](double x, double y) { return QPoint(p.X(x), p.Y(y)); });
    }
}

TEST_F(MathsFigures, StoredExpressionsKeepEAndPIAsTyped)
{
    auto curve = Curve(100, 100, 500, 400);
    curve->SetExpression(QStringLiteral("PI*sin[X]+E"), 0, 360, 90, 0, -6, 6, 1, 0);
    // Drawing twice shows that evaluating the expression does not rewrite the stored text.
    Drawn(*curve);
    Drawn(*curve);
    EXPECT_EQ(curve->Settings().expression, QStringLiteral("PI*sin[X]+E"));
    auto back = Loaded(Saved(*curve));
    EXPECT_EQ(dynamic_cast<PenNode_MathsCurve&>(*back).Settings().expression, QStringLiteral("PI*sin[X]+E"));
}

TEST_F(MathsFigures, HostileCurveSettingsDrawInBoundedTime)
{
    struct Case {
        const char* name;
        CurveSettings s;
        RectXYWH bounds;
    } cases[] = {
        {"zero steps", {"sin[X]", 0, 360, 0, 0, -2, 2, 0, 0}, RectXYWH(0, 0, 400, 300)},
        {"negative steps", {"sin[X]", 0, 360, -90, 0, -2, 2, -1, 0}, RectXYWH(0, 0, 400, 300)},
        {"a step stored as 0.000000", {"X", 0, 360, 0.0000001f, 0, -2, 2, 1e-7f, 0}, RectXYWH(0, 0, 400, 300)},
        {"a tiny step against a large start", {"X", 1e30f, 3e30f, 1.0f, 0, -2, 2, 1, 0}, RectXYWH(0, 0, 400, 300)},
        {"a plot narrower than nothing", {"X", 0, 360, 90, 0, -2, 2, 1, 0}, RectXYWH(0, 0, 50, 50)},
        {"huge bounds", {"sin[X]", -1e30f, 1e30f, 1e26f, 0, -1e30f, 1e30f, 1e26f, 0}, RectXYWH(INT_MIN, INT_MIN, INT_MAX, INT_MAX)},
        {"huge ranges", {"pow[X,9]", -3e38f, 3e38f, 1e37f, 3e38f, -3e38f, 3e38f, 1e37f, -3e38f}, RectXYWH(0, 0, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = std::make_unique<PenNode_MathsCurve>();
        // As with the figures, edges are summed in 64 bits and set through the base SetFigureRect,
        // so the bounds are passed as computed.
        curve->PenNode_FixFigure::SetFigureRect(c.bounds.X, c.bounds.Y, int(int64_t(c.bounds.X) + c.bounds.Width),
                                                int(int64_t(c.bounds.Y) + c.bounds.Height));
        curve->SetSettings(c.s);
        curve->SetState(StateSelected);
        Drawn(*curve);
        // Saved and read back, the steps stay as they are (0 for the tiny one).
        auto back = Loaded(Saved(*curve));
        ASSERT_TRUE(back);
        Drawn(*back);
    }
}

TEST_F(MathsFigures, CurveEdgeDragsKeepAtLeast70)
{
    auto curve = Curve(100, 100, 500, 400);
    curve->SetState(StateSelected);
    Drawn(*curve);
    // The right edge handle answers 5 beyond the edge. The centre is not the origin handle for a
    // curve.
    EXPECT_EQ(curve->HitTestHandle(505, 250), 102);
    EXPECT_NE(curve->HitTestHandle(300, 250), 104);
    curve->OnHandleClick(102);
    // Shrinking by 330 would leave 70, so the drag is refused. Shrinking by 320 leaves 80 and is
    // accepted.
    curve->DragHandle(500, 250, 170, 250);
    EXPECT_EQ(curve->GetBounds().Width, 400);
    curve->DragHandle(500, 250, 180, 250);
    EXPECT_EQ(curve->GetBounds().Width, 80);
    auto small = Curve(0, 0, 10, 10);
    EXPECT_EQ(small->GetBounds(), RectXYWH(0, 0, 70, 70));
}

// A function the evaluator does not know draws nothing, never the curve of what it could read.
TEST_F(MathsFigures, ACurveOfAnUnknownFunctionDrawsNothing)
{
    struct Case {
        const char* expression;
        bool drawn;
    } cases[] = {
        {"pow[X,2]-2*X+1", true},
        {"X^2-2*X+1", false},
        {"2X", false},
        {"3", true},
        {"3^2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        auto curve = Curve(100, 100, 500, 400);
        // Using ^ for a power, or an implied product such as 2X, must reject the whole expression.
        // Otherwise the curve of some readable part would be drawn.
        curve->SetSettings({QString::fromLatin1(c.expression), -4, 4, 1, 0, -2, 2, 1, 0});
        PathBuilder path;
        curve->BuildPath(path);
        EXPECT_EQ(!path.IsEmpty(), c.drawn);
    }
}

} // namespace
