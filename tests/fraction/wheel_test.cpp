#include "PartiloPaint.h"
#include "PieWheel.h"
#include "partilo_test_util.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <set>

using namespace partilo_test;

namespace {

const RectLTRB kWheelBox{20, 20, 300, 300};
const RectLTRB kPanelBox{380, 50, 570, 300};
const QPointF kCentre(160, 160);
const QPointF kPointer(209, 160);

QImage blank()
{
    QImage img(600, 460, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

struct WheelFixture : ::testing::Test {
    CPieWheel wheel;
    QImage image = blank();

    void generate(int sectors)
    {
        const uint32_t tick = TickForSectorCount(sectors);
        wheel.SetTickSource([tick] { return tick; });
        wheel.Generate();
        ASSERT_EQ(wheel.SectorCount(), sectors);
    }
    void drawWheel()
    {
        QPainter p(&image);
        wheel.DrawPlate(p, kWheelBox, float(kPointer.x()), float(kPointer.y()));
        wheel.DrawWheel(p, kWheelBox, float(kPointer.x()), float(kPointer.y()));
    }
    void spin(int steps)
    {
        QPainter p(&image);
        for (int i = 0; i < steps; ++i)
            wheel.DrawSpinStep(p, kWheelBox, float(kPointer.x()), float(kPointer.y()));
    }
    void drawPanel()
    {
        QPainter p(&image);
        wheel.DrawPanelArea(p, kPanelBox);
    }
    void colourAll(Color c)
    {
        for (auto& s : wheel.Sectors())
            s->colour = c;
    }
};

} // namespace

TEST(PieWheelGenerate, StartsEmptyWithBlackSelection)
{
    CPieWheel wheel;
    EXPECT_EQ(wheel.SectorCount(), 0);
    EXPECT_TRUE(wheel.Sectors().empty());
    EXPECT_EQ(wheel.SelectedColour(), Color(0xFF000000u));
    EXPECT_EQ(wheel.Revealed(), 0);
}

// Over many ticks every count from 2 to 16 and every colour occurs; the angles follow the
// count, and the same tick always gives the same wheel.
TEST(PieWheelGenerate, SectorsFollowTheCountAndTheColourTable)
{
    std::set<int> counts;
    std::set<uint32_t> colours;
    for (uint32_t tick = 0; tick < 2000; tick += 7) {
        CPieWheel wheel;
        wheel.SetTickSource([tick] { return tick; });
        wheel.Generate();
        const int n = wheel.SectorCount();
        ASSERT_GE(n, 2);
        ASSERT_LE(n, 16);
        ASSERT_EQ(int(wheel.Sectors().size()), n);
        counts.insert(n);
        for (int i = 0; i < n; ++i) {
            const CPie& s = *wheel.Sectors()[size_t(i)];
            EXPECT_FLOAT_EQ(s.sweepAngle, float(360.0 / n));
            EXPECT_FLOAT_EQ(s.startAngle, float(i * 360.0 / n + 15.0));
            colours.insert(s.colour.argb);
        }
        CPieWheel again;
        again.SetTickSource([tick] { return tick; });
        again.Generate();
        ASSERT_EQ(again.SectorCount(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(again.Sectors()[size_t(i)]->colour, wheel.Sectors()[size_t(i)]->colour);
    }
    EXPECT_EQ(counts.size(), 15u);
    std::set<uint32_t> table;
    for (const Color& c : kSectorColours)
        table.insert(c.argb);
    EXPECT_EQ(colours, table);
}

TEST_F(WheelFixture, EdgeSectorCounts)
{
    generate(2);
    EXPECT_FLOAT_EQ(wheel.Sectors()[0]->sweepAngle, 180.0f);
    generate(16);
    EXPECT_FLOAT_EQ(wheel.Sectors()[0]->startAngle, 15.0f);
    EXPECT_FLOAT_EQ(wheel.Sectors()[0]->startAngle + wheel.Sectors()[0]->sweepAngle, 37.5f);
}

TEST_F(WheelFixture, SpinStepsTurnEverySectorByTenWithoutWrapping)
{
    generate(5);
    std::vector<float> before;
    for (const auto& s : wheel.Sectors())
        before.push_back(s->startAngle);
    spin(40);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ(wheel.Sectors()[i]->startAngle, before[i] + 400.0f);
    EXPECT_GT(wheel.Sectors().back()->startAngle, 360.0f);
}

// The pick follows the sector under the pointer, step by step.
TEST_F(WheelFixture, PickFollowsTheSectorUnderThePointer)
{
    generate(7);
    for (size_t i = 0; i < wheel.Sectors().size(); ++i)
        wheel.Sectors()[i]->colour = kSectorColours[i];   // all different
    drawWheel();
    for (int step = 0; step <= 40; ++step) {
        SCOPED_TRACE(step);
        if (step > 0)
            spin(1);
        if (DistanceFromBorder(wheel, 0.0) < 0.5)
            continue;   // on a border either side or neither may hold the point
        wheel.PickColour();
        const int expected = SectorAt(wheel, 0.0);
        ASSERT_GE(expected, 0);
        EXPECT_EQ(wheel.SelectedColour(), wheel.Sectors()[size_t(expected)]->colour);
    }
}

TEST_F(WheelFixture, OverlappingWedgesLetTheLaterSectorWin)
{
    generate(2);
    wheel.Sectors()[0]->colour = Color(0xFF0000FFu);
    wheel.Sectors()[1]->colour = Color(0xFFFF0000u);
    wheel.Sectors()[0]->startAngle = -30;
    wheel.Sectors()[0]->sweepAngle = 60;
    wheel.Sectors()[1]->startAngle = -20;
    wheel.Sectors()[1]->sweepAngle = 60;
    drawWheel();
    wheel.PickColour();
    EXPECT_EQ(wheel.SelectedColour(), Color(0xFFFF0000u));
}

TEST_F(WheelFixture, NoWedgeUnderThePointerKeepsTheColour)
{
    generate(3);
    // Wedges not drawn yet: nothing holds the point.
    wheel.PickColour();
    EXPECT_EQ(wheel.SelectedColour(), Color(0xFF000000u));
    // A pointer outside the wheel.
    QPainter p(&image);
    wheel.DrawPlate(p, kWheelBox, 10, 10);
    wheel.DrawWheel(p, kWheelBox, 10, 10);
    p.end();
    wheel.PickColour();
    EXPECT_EQ(wheel.SelectedColour(), Color(0xFF000000u));
}

// The panel counts the selected colour, unreduced.
TEST_F(WheelFixture, PanelFractionIsTheRawCount)
{
    struct Case {
        int sectors;
        int sameAsPointer;   // sectors in the colour under the pointer
        int32_t num, den;
    };
    const Case cases[] = {
        {8, 4, 4, 8},
        {6, 6, 6, 6},
        {16, 1, 1, 16},
        {2, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sameAsPointer << " of " << c.sectors);
        generate(c.sectors);
        colourAll(Color(0xFF0000FFu));
        // The last sector holds the pointer before any spin (it spans 360).
        auto& sectors = wheel.Sectors();
        for (int i = 0; i < c.sameAsPointer; ++i)
            sectors[sectors.size() - 1 - size_t(i)]->colour = Color(0xFFFFA500u);
        image = blank();
        drawWheel();
        drawPanel();
        EXPECT_EQ(wheel.SelectedColour(), Color(0xFFFFA500u));
        EXPECT_EQ(wheel.Fraction().Numerator(), c.num);
        EXPECT_EQ(wheel.Fraction().Denominator(), c.den);
    }
}

TEST_F(WheelFixture, PanelCountsZeroWhenTheColourIsAbsent)
{
    generate(5);
    drawPanel();   // nothing picked yet: black is on no sector
    EXPECT_EQ(wheel.Fraction().Numerator(), 0);
    EXPECT_EQ(wheel.Fraction().Denominator(), 5);

    colourAll(Color(0xFF008000u));
    drawWheel();
    drawPanel();
    EXPECT_EQ(wheel.Fraction().Numerator(), 5);
    // A new wheel without that colour, not yet drawn: the old colour stays and counts 0.
    generate(4);
    colourAll(Color(0xFFFF0000u));
    drawPanel();
    EXPECT_EQ(wheel.SelectedColour(), Color(0xFF008000u));
    EXPECT_EQ(wheel.Fraction().Numerator(), 0);
    EXPECT_EQ(wheel.Fraction().Denominator(), 4);
}

// Drawn sectors carry their colours, the rim and the hub are drawn, and the panel's card
// shows the selected colour.
TEST_F(WheelFixture, DrawnGeometry)
{
    generate(6);
    for (size_t i = 0; i < wheel.Sectors().size(); ++i)
        wheel.Sectors()[i]->colour = kSectorColours[i];
    drawWheel();
    for (const auto& s : wheel.Sectors()) {
        const double mid = s->startAngle + s->sweepAngle / 2;
        double norm = std::fmod(mid, 360.0);
        if (norm > 150 && norm < 300)
            continue;   // under the shine
        const QPointF at = AtAngle(kCentre, mid, 115);
        EXPECT_EQ(NearestSectorColour(image.pixelColor(at.toPoint())), s->colour) << "sector at " << mid;
    }
    // The rim ring between radius 126 and 140 is dark teal towards the inside.
    const QColor rim = image.pixelColor(160, 160 + 128);
    EXPECT_LT(rim.red(), 80);
    EXPECT_GT(rim.green(), rim.red());
    // The needle is drawn right of the hub, up to the pointer.
    EXPECT_LT(image.pixelColor(200, 160).lightness(), 60);
    // The plate's white ends at the box corner.
    EXPECT_EQ(image.pixel(22, 22), qRgb(255, 255, 255));

    drawPanel();
    EXPECT_EQ(image.pixel(540, 220), wheel.SelectedColour().argb);
    EXPECT_EQ(image.pixel(379, 49), qRgb(255, 255, 255));
}

TEST_F(WheelFixture, RevealedPanelShowsTheFractionHiddenShowsTheMark)
{
    generate(4);
    colourAll(Color(0xFFFFFF00u));
    drawWheel();
    drawPanel();
    const QImage hidden = image.copy(408, 78, 134, 133);
    wheel.SetRevealed(1);
    drawPanel();
    const QImage shown = image.copy(408, 78, 134, 133);
    EXPECT_NE(hidden, shown);
    // The fraction's bar crosses the middle of the reveal area: dark over yellow.
    EXPECT_LT(image.pixelColor(475, 144).lightness(), 100);
    EXPECT_GT(hidden.pixelColor(475 - 408, 144 - 78).lightness(), 100);
}

TEST(FractionPath, NumeralsOverATwoPixelBar)
{
    const RectLTRB box(408, 78, 542, 211);   // W 134, H 133
    PathBuilder path;
    AddFractionPath(CFraction(3, 4), 50, box, path);
    ASSERT_EQ(path.FigureCount(), 3);
    const QPainterPath all = path.path();
    // The bar: x from L + W/6 to R - W/6, y from T + H/2 - 1 to T + H/2 + 1.
    EXPECT_TRUE(all.contains(QPointF(431, 144)));
    EXPECT_TRUE(all.contains(QPointF(519, 144)));
    EXPECT_FALSE(all.contains(QPointF(429, 144)));
    EXPECT_FALSE(all.contains(QPointF(521, 144)));
    EXPECT_FALSE(all.contains(QPointF(475, 142.5)));
    EXPECT_FALSE(all.contains(QPointF(475, 145.5)));

    QPainterPath upper;
    upper.addRect(QRectF(box.left, box.top, box.Width(), 142 - box.top));
    QPainterPath lower;
    lower.addRect(QRectF(box.left, 146, box.Width(), box.bottom - 146));
    const QRectF num = all.intersected(upper).boundingRect();
    const QRectF den = all.intersected(lower).boundingRect();
    EXPECT_NEAR(num.center().x(), 475, 3);
    EXPECT_NEAR(den.center().x(), 475, 3);
    EXPECT_GT(num.height(), 20);
    EXPECT_GT(den.height(), 20);
    EXPECT_GE(num.top(), box.top);
    EXPECT_LE(den.bottom(), box.bottom);

    // A minus sign widens the numeral; nothing is reduced.
    PathBuilder negative;
    AddFractionPath(CFraction(-3, 4), 50, box, negative);
    EXPECT_GT(negative.path().intersected(upper).boundingRect().width(), num.width() + 5);
    PathBuilder raw;
    AddFractionPath(CFraction(4, 8), 50, box, raw);
    EXPECT_NE(raw.path().intersected(upper).boundingRect(), num);
}

// A gradient's texture takes about as many texels as the device shows, whatever the view:
// plain and halved views keep one texel per shown pixel, while a view that nearly flattens a
// large path (whose shown part is a sliver with vast bounds) gets no more than the budget.
// A view that flattens the path fills nothing.
TEST(PathGradientTexture, TexelsStayNearWhatTheDeviceShows)
{
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    const struct {
        const char* name;
        QTransform view;
        QRect area;
        QSizeF scale;
    } cases[] = {
        {"plain", QTransform(), QRect(-2, -2, 68, 68), QSizeF(1, 1)},
        {"halved", QTransform::fromScale(0.5, 0.5), QRect(-4, -4, 136, 136), QSizeF(0.5, 0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPainter p(&canvas);
        p.setTransform(c.view);
        EXPECT_EQ(partilo::GradientTexelScale(p, c.area), c.scale);
    }
    QPainter p(&canvas);
    p.setTransform(QTransform(1, 1, 1, 1.001, 0, 0));
    const QRect vast(0, 0, 4000, 4000);
    const QSizeF k = partilo::GradientTexelScale(p, vast);
    EXPECT_LE(vast.width() * k.width() * vast.height() * k.height(), 4.0 * 64 * 64 + 1);
    p.end();

    canvas.fill(Qt::white);
    const QImage before = canvas;
    QPainter flat(&canvas);
    flat.setTransform(QTransform(1, 1, 1, 1, 0, 0));
    QPainterPath path;
    path.addRect(0, 0, 4000, 4000);
    partilo::PathGradient g;
    g.centre = QPointF(2000, 2000);
    g.centreColour = Color(255, 255, 0, 0);
    g.surround = Color(255, 0, 0, 255);
    partilo::FillPathGradient(flat, path, g);
    flat.end();
    EXPECT_EQ(canvas, before);
}
