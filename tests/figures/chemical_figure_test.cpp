// Chemistry apparatus: size and level rules over the kinds, the remembered widths of the
// layered flame and gas generator, liquid flags, handles, records and the liquid's pixels
// (below the level only, level on the screen when turned).

#include "SubjectFigureTesting.h"

#include "PenNodeChemicalFigure.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"
#include "PenNodeType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using namespace subjecttest;

namespace {

// Each test starts with figure kinds registered and remembered chemical widths cleared, and clears
// them again on teardown, so one test's remembered square width never sizes a figure in the next.
struct Chemistry : ::testing::Test {
    void SetUp() override
    {
        RegisterFigureKinds();
        ResetRememberedChemicalWidths();
    }
    void TearDown() override { ResetRememberedChemicalWidths(); }

    // The rectangle is given as left, top, right, bottom; sizes and level rules are applied only
    // when the path is built, so a fresh figure keeps the rectangle it was given.
    static std::unique_ptr<PenNode_ChemicalFigure> Make(int kind, int l, int t, int r, int b)
    {
        auto f = std::make_unique<PenNode_ChemicalFigure>();
        f->SetKind(kind);
        f->SetColor(Color(0, 0, 0));
        f->SetFigureRect(l, t, r, b);
        return f;
    }
    // Tests call this mostly for its side effects: building settles the bounds and the level
    // point, and the returned builder lets a test inspect the path or check that it is empty.
    static PathBuilder Build(PenNode_ChemicalFigure& f)
    {
        PathBuilder p;
        f.BuildPath(p);
        return p;
    }
    static void Drag(PenNode_ChemicalFigure& f, int code, int dx, int dy)
    {
        // The handle is chosen first, then dragged from (500, 500) to 500 plus each offset,
        // computed in 64 bits so that offsets near the int limits cannot overflow.
        f.OnHandleClick(code);
        // Far drags stop at the end of the int range.
        auto to = [](int d) { return int(std::clamp<int64_t>(int64_t(500) + d, INT_MIN, INT_MAX)); };
        f.DragHandle(500, 500, to(dx), to(dy));
    }
    static QSize Size(const PenNode& f) { return QSize(f.GetBounds().Width, f.GetBounds().Height); }
};

// The 50 x 50 rectangle is raised to the 70 x 70 minimum, and the level point becomes its centre:
// x = (40 + 110) / 2 = 75, y = (60 + 130) / 2 = 95.
TEST_F(Chemistry, FactoryDefaultsAndTheSmallestFigure)
{
    auto node = CreatePenNode(PenNodeType::ChemicalFigure);
    auto* f = dynamic_cast<PenNode_ChemicalFigure*>(node.get());
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->GetPenWidth(), 1.0f);
    EXPECT_EQ(f->GetLiquidFlag(), 1);
    EXPECT_FALSE(f->HasLevelAnchor());
    f->SetFigureRect(40, 60, 90, 110);
    EXPECT_EQ(Size(*f), QSize(70, 70));
    EXPECT_EQ(f->GetLevelPoint().x, 75);
    EXPECT_EQ(f->GetLevelPoint().y, 95);
}

// Every drawn size adds 10 to the inner size. For W = 200: kind 2 gives 150 + 2 * 10 + 10 = 180,
// kind 3 gives 150 + 2 * 20 + 10 = 200. Kind 4 from an inner height of 100 gives 125 + 10 = 135,
// and from 290 gives 362 + 10 = 372. Kind 29 gives 3 * 100 + 10 = 310 and 3 * 290 + 10 = 880.
TEST_F(Chemistry, SizeRulesOverTheKinds)
{
    // A wide, low drag (inner 200 x 100) and a tall one (inner 100 x 290).
    std::map<int, QSize> wide, tall;
    // Kinds not overridden below keep the dragged size unchanged.
    for (int k = 0; k < 37; ++k) {
        wide[k] = QSize(210, 110);
        tall[k] = QSize(110, 300);
    }
    wide[2] = QSize(210, 180);   // 3W / 4 + 2 (W / 20)
    wide[3] = QSize(210, 200);   // 3W / 4 + 2 (W / 10)
    wide[4] = QSize(135, 110);   // always 5/4 of the height
    tall[4] = QSize(372, 300);
    for (int k : {7, 8, 9, 10, 12, 14, 15})
        wide[k] = QSize(210, 210);   // never lower than wide
    wide[29] = QSize(310, 110);       // always three times as high
    tall[29] = QSize(880, 300);
    for (int k = 0; k < 37; ++k) {
        if (k == 21 || k == 26)
            continue;   // the square rule has its own test
        SCOPED_TRACE(k);
        auto a = Make(k, 0, 0, 210, 110);
        Build(*a);
        EXPECT_EQ(Size(*a), wide[k]);
        // A second build must give the same size, so each rule settles after a single build.
        Build(*a);
        EXPECT_EQ(Size(*a), wide[k]);
        auto b = Make(k, 0, 0, 110, 300);
        Build(*b);
        EXPECT_EQ(Size(*b), tall[k]);
    }
}

TEST_F(Chemistry, SpiritLampRightEdgeHasNoLastingEffect)
{
    // Kind 4's width is 5/4 of its inner height, so 135 x 110 is already settled.
    auto f = Make(4, 0, 0, 135, 110);
    Build(*f);
    // Dragging the right edge by 100 widens the bounds to 235 at once, but the next build derives
    // the width from the height again and returns it to 135.
    Drag(*f, 102, 100, 0);
    EXPECT_EQ(f->GetBounds().Width, 235);
    Build(*f);
    EXPECT_EQ(f->GetBounds().Width, 135);
    Drag(*f, 100, 20, 0);   // the left edge shifts the lamp
    Build(*f);
    EXPECT_EQ(f->GetBounds().X, 20);
    EXPECT_EQ(f->GetBounds().Width, 135);
}

// Kind 4 centres x on its narrowed inner span, (5 + 130) / 2 = 67. Kinds 5 and 6 use (5 + 20 +
// 205) / 2 = 115. Kind 0 keeps the stored x of 1. Every kind keeps the stored y of 50.
TEST_F(Chemistry, LevelRulesPlaceTheHandle)
{
    struct Case {
        int kind;
        int lx;
    };
    // Inner rectangle 5..205 x 5..105 (the lamp narrows to 5..130).
    const Case cases[] = {{4, (5 + 130) / 2}, {5, (5 + 20 + 205) / 2}, {6, (5 + 20 + 205) / 2}, {0, 105}};
    for (const Case& c : cases) {
        auto f = Make(c.kind, 0, 0, 210, 110);
        f->SetLevelPoint(PointI(1, 50));
        Build(*f);
        EXPECT_EQ(f->GetLevelPoint().x, c.kind == 0 ? 1 : c.lx) << c.kind;
        EXPECT_EQ(f->GetLevelPoint().y, 50) << c.kind;
    }
}

TEST_F(Chemistry, SquareRuleRemembersTheLastWidthPerKind)
{
    for (int kind : {21, 26}) {
        SCOPED_TRACE(kind);
        // Clearing before each kind makes the first build take its width from its height, here
        // 110.
        ResetRememberedChemicalWidths();
        auto f = Make(kind, 0, 0, 210, 110);
        Build(*f);
        EXPECT_EQ(Size(*f), QSize(110, 110));   // the first takes its width from its height
        // Right edge +100 makes the width 210, and the height follows to 210. The bottom edge +100
        // then makes the height 310, and the width follows to 310.
        Drag(*f, 102, 100, 0);                 // wider: the height follows
        Build(*f);
        EXPECT_EQ(Size(*f), QSize(210, 210));
        Drag(*f, 103, 0, 100);                 // higher: the width follows
        Build(*f);
        EXPECT_EQ(Size(*f), QSize(310, 310));
        // A second, smaller one follows its own width; the first, built next, then does too.
        auto g = Make(kind, 400, 0, 510, 400);
        // The second figure, 110 x 400, is squared to 110 x 110. Afterwards the first figure,
        // dragged down 50 and rebuilt, is still 310 square.
        Build(*g);
        EXPECT_EQ(Size(*g), QSize(110, 110));
        Drag(*f, 103, 0, 50);
        Build(*f);
        EXPECT_EQ(Size(*f), QSize(310, 310));
    }
}

// Kind 26 at 210 x 210 has inner rows 5..205. The stored y is kept only between the middle, 105,
// and 195, ten above the inner bottom. Stored 20 and -100000 become 105, 204 becomes 195, and 150
// stays. Every case forces x to the centre, 105.
TEST_F(Chemistry, GasGeneratorLevelStaysInTheLowerHalf)
{
    struct Case {
        int stored, built;
    };
    // Square inner rectangle 5..205.
    const Case cases[] = {{20, 105}, {104, 105}, {150, 150}, {195, 195}, {204, 195}, {-100000, 105}};
    for (const Case& c : cases) {
        auto f = Make(26, 0, 0, 210, 210);
        f->SetLevelPoint(PointI(7, c.stored));
        Build(*f);
        EXPECT_EQ(f->GetLevelPoint().y, c.built) << c.stored;
        EXPECT_EQ(f->GetLevelPoint().x, 105);
    }
}

TEST_F(Chemistry, LiquidFlagsAndAnchorsPerKind)
{
    const std::set<int> liquids = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 24, 25, 26};
    const std::set<int> untouched = {23, 31, 32, 33};
    for (int k = 0; k < 37; ++k) {
        auto f = Make(k, 0, 0, 210, 210);
        // Every kind starts with the flag set; only drawing clears it.
        EXPECT_EQ(f->GetLiquidFlag(), 1);
        Render(*f, QSize(320, 320));
        // The iron stand keeps its flag for the rod handle; its liquid is never drawn.
        const bool liquid = liquids.count(k) || untouched.count(k) || k == 18;
        EXPECT_EQ(f->GetLiquidFlag(), liquid ? 1 : 0) << k;
        EXPECT_EQ(f->HasLevelAnchor(), liquids.count(k) || k == 18) << k;
        // The flag is saved: a reloaded figure keeps it before any draw.
        auto back = Reload(Record(*f));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(static_cast<PenNode_ChemicalFigure*>(back.get())->GetLiquidFlag(), f->GetLiquidFlag()) << k;
    }
    // Kind 99 is outside the kinds, so its built path is empty.
    auto odd = Make(99, 0, 0, 210, 210);
    EXPECT_TRUE(Build(*odd).IsEmpty());
}

// Kind 0 at 200 x 200 starts with its level at 100. A drag is accepted only while the new level
// stays at least 11 pixels inside. +89 gives 189, but +90 would give 190, ten from the bottom, so
// the level stays 100. -89 gives 11, and -90 is refused the same way. The drag's dx of 7 never
// moves x.
TEST_F(Chemistry, LevelDragKeepsElevenPixelsFromTheEdges)
{
    struct Case {
        int dy;
        int level;
    };
    const Case cases[] = {{89, 189}, {90, 100}, {-89, 11}, {-90, 100}, {30, 130}};
    for (const Case& c : cases) {
        auto f = Make(0, 0, 0, 200, 200);
        Drag(*f, 104, 7, c.dy);
        EXPECT_EQ(f->GetLevelPoint().y, c.level) << c.dy;
        EXPECT_EQ(f->GetLevelPoint().x, 100);
    }
}

TEST_F(Chemistry, EdgeDragsPastTheLevelRecentreIt)
{
    auto f = Make(0, 0, 0, 200, 200);
    Drag(*f, 101, 0, 130);   // would leave 70: ignored
    EXPECT_EQ(f->GetBounds().Y, 0);
    // The top moves to 120, which leaves the old level of 100 outside the figure. The level is
    // recentred to (200 + 120) / 2 = 160.
    Drag(*f, 101, 0, 120);
    EXPECT_EQ(f->GetLevelPoint().y, (200 + 120) / 2);
    auto g = Make(0, 0, 0, 200, 200);
    // The bottom moves up to 80, and the level is recentred to (0 + 80) / 2 = 40.
    Drag(*g, 103, 0, -120);
    EXPECT_EQ(g->GetLevelPoint().y, 40);
    Drag(*g, 103, 0, 20);   // the level is inside: stays
    EXPECT_EQ(g->GetLevelPoint().y, 40);
    // The left edge moves to 40, and the level's x is recentred to (40 + 200) / 2 = 120.
    Drag(*g, 100, 40, 0);
    EXPECT_EQ(g->GetLevelPoint().x, (40 + 200) / 2);
    Drag(*g, 102, -95, 0);   // would leave 65: ignored
    EXPECT_EQ(g->GetBounds().Width, 160);
}

// Kind 18 at 400 x 300 starts with its level at the centre, (200, 150). The rod's x follows a drag
// only while it stays inside the band 400 / 8 < x < 400 - 44 = 356. Otherwise the drag moves the
// level's y instead, and the next build resets that y to the middle.
TEST_F(Chemistry, IronStandRodMovesInsideItsBand)
{
    auto f = Make(18, 0, 0, 400, 300);
    Build(*f);
    EXPECT_EQ(f->GetLevelPoint(), PointI(200, 150));
    Drag(*f, 104, 100, 30);   // 300 < 400 - 44: the rod moves, the level does not
    EXPECT_EQ(f->GetLevelPoint(), PointI(300, 150));
    Drag(*f, 104, 60, 30);    // 360 is past the band: the level's y moves instead
    EXPECT_EQ(f->GetLevelPoint(), PointI(300, 180));
    Build(*f);                // and the next build puts it back in the middle
    EXPECT_EQ(f->GetLevelPoint(), PointI(300, 150));
    Drag(*f, 104, -250, 0);   // 50 is not right of 400 / 8
    EXPECT_EQ(f->GetLevelPoint().x, 300);
}

// The row sampled is a tenth of the size above the level. Pixels 10 to either side of the rod's x
// must be dark, checking x - 1 too for anti-aliasing, while the centre and 14 to the left stay
// light. The rod's outline therefore sits at the same pixel offsets at 120, 300 and 600.
TEST_F(Chemistry, IronStandRodKeepsItsPixelWidth)
{
    for (int size : {120, 300, 600}) {
        auto f = Make(18, 0, 0, size, size);
        const QImage img = Render(*f, QSize(size + 20, size + 20));
        const int lx = f->GetLevelPoint().x, y = f->GetLevelPoint().y - size / 10;
        auto dark = [&](int x) { return qGray(img.pixel(x, y)) < 200 || qGray(img.pixel(x - 1, y)) < 200; };
        EXPECT_TRUE(dark(lx - 10)) << size;
        EXPECT_TRUE(dark(lx + 10)) << size;
        EXPECT_FALSE(dark(lx)) << size;
        EXPECT_FALSE(dark(lx - 14)) << size;
    }
}

TEST_F(Chemistry, HandleSquaresInTestOrder)
{
    auto f = Make(0, 100, 100, 300, 300);
    // The level handle, 104, exists only once a build has created the anchor.
    EXPECT_NE(f->HitTestHandle(200, 200), 104);   // no anchor before the first build
    Build(*f);
    EXPECT_EQ(f->HitTestHandle(200, 200), 104);
    EXPECT_EQ(f->HitTestHandle(100, 190), 100);   // left and top edges of a square count
    EXPECT_EQ(f->HitTestHandle(200, 95), 101);    // shifted down: y 95 to 115
    EXPECT_NE(f->HitTestHandle(200, 115), 101);   // the bottom edge does not
    // The right handle's square reaches x = 309 at this size; x = 310 lies outside it.
    EXPECT_EQ(f->HitTestHandle(309, 200), 102);
    EXPECT_NE(f->HitTestHandle(310, 200), 102);
    // With the level at 295, the bottom edge handle and the level handle overlap. The point (200,
    // 300) then answers with 103.
    f->SetLevelPoint(PointI(200, 295));
    Build(*f);
    EXPECT_EQ(f->HitTestHandle(200, 300), 103);   // the edge before the level
    auto tube = Make(31, 100, 100, 300, 300);
    Render(*tube);
    EXPECT_FALSE(tube->HasLevelAnchor());
}

// With a = 10 and an inner height of 280, one short mark every five pixels gives 280 / 5 = 56.
// Each mark is counted as a move to x = 17 followed by a horizontal line to x = 22.
TEST_F(Chemistry, CylinderMarksEveryFivePixels)
{
    // a = 10, tube inner height 280.
    auto f = Make(5, 0, 0, 110, 310);
    const QPainterPath path = Build(*f).path();
    int shortMarks = 0;
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
        const auto a = path.elementAt(i), b = path.elementAt(i + 1);
        shortMarks += a.isMoveTo() && b.isLineTo() && a.x == 17 && b.x == 22 && a.y == b.y;
    }
    EXPECT_EQ(shortMarks, 56);
}

TEST_F(Chemistry, LiquidBelowTheLevelOnlyAndLevelWhenTurned)
{
    auto f = Make(0, 100, 100, 300, 300);
    // The level sits at the centre, so turning about (200, 200) keeps it in place. Liquid must
    // fill screen rows below 200 and leave row 200 and everything above it empty.
    f->SetLevelPoint(PointI(200, 200));
    for (int turn : {0, 180, 90}) {
        SCOPED_TRACE(turn);
        if (turn)
            f->RotateAt(float(turn == 180 ? 180 : -90), QPointF(200, 200));
        const QImage img = Render(*f);
        EXPECT_TRUE(IsLiquid(img.pixel(200, 250)));
        EXPECT_TRUE(IsLiquid(img.pixel(200, 201)));
        EXPECT_FALSE(IsLiquid(img.pixel(200, 200)));
        EXPECT_FALSE(IsLiquid(img.pixel(200, 150)));
        EXPECT_FALSE(IsLiquid(img.pixel(230, 180)));
        // The thin inner walls add no area: the liquid reaches the outer wall.
        const int wall = turn == 180 ? 300 - 28 : 128;
        EXPECT_TRUE(IsLiquid(img.pixel(turn == 90 ? 200 : wall, 240)));
        if (turn == 180)
            f->RotateAt(180.0f, QPointF(200, 200));
    }
}

TEST_F(Chemistry, LevelAtTheBottomOrFarAboveTheFigure)
{
    auto f = Make(0, 100, 100, 300, 300);
    // A level four pixels above the bottom leaves no liquid at any row of the centre column.
    f->SetLevelPoint(PointI(200, 296));
    QImage img = Render(*f);
    for (int y = 100; y < 300; ++y)
        ASSERT_FALSE(IsLiquid(img.pixel(200, y))) << y;
    // A level far above the figure fills it as if the level were at the top. The stored y is only
    // limited while drawing, so reading it back gives -2000000000.
    f->SetLevelPoint(PointI(200, -2000000000));
    img = Render(*f);
    EXPECT_TRUE(IsLiquid(img.pixel(200, 130)));
    EXPECT_EQ(f->GetLevelPoint().y, -2000000000);   // the stored value stays
}

TEST_F(Chemistry, RecordsWithBothFlagsReadWriteAndCloneIdentically)
{
    for (int flag : {0, 1}) {
        // Kind 0 keeps the liquid flag, while kind 13 loses it on drawing. Together the two kinds
        // cover both flag values.
        auto f = Make(flag ? 0 : 13, 10, 20, 200, 300);
        Render(*f);
        f->SetLevelPoint(PointI(0x0102, -3));
        const QByteArray bytes = Record(*f);
        // The record ends with three little-endian int32 values: x = 0x0102, y = -3 in two's
        // complement, then the flag.
        EXPECT_EQ(testsupport::hex(bytes.right(12)),
                  testsupport::hex(testsupport::bytes({2, 1, 0, 0, 0xfd, 0xff, 0xff, 0xff, flag, 0, 0, 0})));
        auto back = Reload(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Record(*back), bytes);
        EXPECT_EQ(Record(*f->Clone()), bytes);
        // A clone copies the record but not the anchor, which only a build creates.
        EXPECT_FALSE(static_cast<PenNode_ChemicalFigure*>(f->Clone().get())->HasLevelAnchor());
        // Every strict prefix of a valid record must fail to load rather than yield a partial
        // figure.
        for (int n = 0; n < bytes.size(); ++n)
            EXPECT_EQ(Reload(bytes.left(n)), nullptr) << n;
    }
}

// All 37 chemical kinds, 8 physical figures and one movement figure are drawn, then saved into one
// stream. Each is loaded back in order and saved again. The stream must end unfailed and match the
// first save byte for byte.
TEST_F(Chemistry, EveryKindRoundTripsByteForByte)
{
    DataStream out;
    std::vector<std::unique_ptr<PenNode>> all;
    for (int k = 0; k < 37; ++k)
        all.push_back(Make(k, 10 * k, 5 * k, 10 * k + 150, 5 * k + 200));
    for (int k = 0; k < 8; ++k) {
        auto p = std::make_unique<PenNode_PhysicalFigure>();
        p->SetKind(k);
        p->SetFigureRect(20 * k, 0, 20 * k + 200, 150);
        all.push_back(std::move(p));
    }
    auto game = std::make_unique<PenNode_PhyMovement>();
    game->SetFigureRect(0, 0, 300, 300);
    all.push_back(std::move(game));
    for (auto& n : all) {
        Render(*n, QSize(100, 100));
        SavePenNode(out, n.get());
    }
    DataStream in(out.GetBuffer(), out.GetLength());
    DataStream again;
    for (size_t i = 0; i < all.size(); ++i) {
        auto n = LoadPenNode(in);
        ASSERT_NE(n, nullptr) << i;
        SavePenNode(again, n.get());
    }
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(again.ToByteArray(), out.ToByteArray());
}

TEST_F(Chemistry, HostileSizesDrawInBoundedTime)
{
    const RectLTRB rects[] = {{0, 0, 0, 0}, {5, 5, 9, 9}, {0, 0, 4000000, 60}, {0, 0, 60, 4000000},
                              {-2147483647, -2147483647, 2147483647, 2147483647}, {0, 0, 3000, 3000}};
    // Kind 37 is one past the last, and the rectangles range from empty to the whole int range.
    // With the level and both drags at int extremes, each case must still finish within five
    // seconds.
    for (int k = 0; k < 38; ++k)
        for (const RectLTRB& r : rects) {
            PenNode_ChemicalFigure f;
            f.SetKind(k);
            f.SetFigureRect(0, 0, 10, 10);
            // Stored bounds are taken as they are, below the 70 minimum too.
            DataStream ds;
            f.Save(ds);
            const auto start = std::chrono::steady_clock::now();
            f.SetState(StateSelected);
            f.SetLevelPoint(PointI(2147483647, -2147483647));
            PathBuilder p;
            f.SetFigureRect(r.left, r.top, r.right, r.bottom);
            QImage img(64, 64, QImage::Format_ARGB32);
            QPainter painter(&img);
            f.Draw(painter);
            Drag(f, 104, 2147483647, -2147483647);
            Drag(f, 100, -2147483647, 0);
            f.Draw(painter);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << k;
        }
}

} // namespace

// Every figure with edge handles, turned any way: the whole drawn rotate handle answers as
// the rotate handle, and no other handle's square reaches into it.
TEST(FigureHandles, TheRotateHandleIsClearOfTheOthersHoweverTurned)
{
    // The figures cover every chemical kind, the physical kinds from Rheostat to ConvexLens, and
    // the maths kinds from PlaneAxes to WaveDown (their kind set through property 13), plus a
    // function curve. Each is placed at 350..550, drawn once, selected, and turned in 45-degree
    // steps.
    RegisterFigureKinds();
    ResetRememberedChemicalWidths();
    std::vector<std::pair<std::string, std::unique_ptr<PenNode_FixFigure>>> figures;
    for (int kind = 0; kind < PenNode_ChemicalFigure::kKindCount; ++kind) {
        auto f = std::make_unique<PenNode_ChemicalFigure>();
        f->SetKind(kind);
        figures.emplace_back("apparatus " + std::to_string(kind), std::move(f));
    }
    for (int kind = PenNode_PhysicalFigure::Rheostat; kind <= PenNode_PhysicalFigure::ConvexLens; ++kind) {
        auto f = std::make_unique<PenNode_PhysicalFigure>();
        f->SetKind(kind);
        figures.emplace_back("physics " + std::to_string(kind), std::move(f));
    }
    for (int kind = PenNode_MathsFigure::PlaneAxes; kind <= PenNode_MathsFigure::WaveDown; ++kind) {
        auto f = std::make_unique<PenNode_MathsFigure>();
        f->SetProperty(13, {&kind});
        figures.emplace_back("maths " + std::to_string(kind), std::move(f));
    }
    figures.emplace_back("function curve", std::make_unique<PenNode_MathsCurve>());
    QImage scratch(900, 900, QImage::Format_ARGB32);
    for (auto& [name, figure] : figures) {
        figure->SetFigureRect(350, 350, 550, 550);
        {
            QPainter p(&scratch);
            figure->Draw(p);   // the first build settles sizes and adjust points
        }
        figure->SetState(StateSelected);
        for (int turn = 0; turn < 360; turn += 45) {
            SCOPED_TRACE(name + " turned " + std::to_string(turn));
            if (turn > 0)
                figure->Rotate(45.0f);
            RectLTRB rot;
            figure->GetRotateHandleRect(rot, PenNode::kRotateDistance, PenNode::kHandleSize);
            // The centre is halved in double, so odd handle sizes keep the half pixel.
            const QPointF c((rot.left + rot.right) / 2.0, (rot.top + rot.bottom) / 2.0);
            int elsewhere = 0;
            // Sixteen points on a circle of radius 8 plus the centre itself (i = 16, radius 0)
            // make 17 samples. Each must hit the rotate handle, so the count of misses must be
            // zero.
            for (int i = 0; i <= 16; ++i) {
                const double a = i * 3.14159265358979 / 8.0, r = i == 16 ? 0.0 : 8.0;
                const QPoint at = (c + QPointF(std::cos(a) * r, std::sin(a) * r)).toPoint();
                elsewhere += figure->HitTestHandle(at.x(), at.y()) != HandleRotate;
            }
            EXPECT_EQ(elsewhere, 0);
        }
    }
}
