// Rectangle eraser, cover eraser, lasso and motion path on small page fixtures.

#include "EditSupport.h"

#include "Clock.h"
#include "Erasers.h"
#include "LassoPath.h"
#include "PenNodeCombination.h"
#include "PenNodeCover.h"
#include "PenNodeTriFigure.h"
#include "TrailList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Builds the flag list of a stroke with n points where nothing is erased. A flag of 1 keeps a
// point's pen down, and the eraser turns flags it reaches to 0.
std::vector<int> Ones(int n)
{
    return std::vector<int>(size_t(n), 1);
}

// Flags of a 41-point stroke from 0 to 400 (step 10) with the given indexes erased.
std::vector<int> HorizontalFlags(std::initializer_list<int> erased)
{
    // Starts from 41 ones, one per x of 0, 10, …, 400. Example: a 30-pixel square centred at x 200
    // spans 185..215 with its right edge open, so it reaches x 190, 200 and 210, which are indexes
    // 19, 20 and 21.
    std::vector<int> f = Ones(41);
    for (int i : erased)
        f[size_t(i)] = 0;
    return f;
}

// Each member is handed to the combination one by one. RecalcBounds runs only after the last
// member, so the group's box spans all of them. The overlap test in the eraser depends on that
// box.
std::unique_ptr<PenNode> Group(std::vector<std::unique_ptr<PenNode>> members)
{
    auto g = CreatePenNode(PenNodeType::Combination);
    for (auto& m : members)
        g->SetProperty(18, {static_cast<void*>(m.get())});
    g->RecalcBounds();
    return g;
}

// A cover of the rectangle with its curtain built from a plain opaque pattern.
std::unique_ptr<PenNode> Cover(RectLTRB r)
{
    // The pattern is filled with a fully opaque colour, so every curtain pixel that has not been
    // scratched reads alpha 255, as the cover tests expect.
    auto n = CreatePenNode(PenNodeType::Cover);
    QImage pattern(8, 8, QImage::Format_ARGB32);
    pattern.fill(QColor(0, 128, 0));
    n->SetProperty(6, {static_cast<void*>(&pattern)});
    n->SetProperty(15, {static_cast<void*>(&r)});
    // BuildCoverImage has to run after both properties are set. Without it there is no curtain for
    // GetCoverImage to return or for the eraser to scratch.
    static_cast<PenNode_Cover*>(n.get())->BuildCoverImage();
    return n;
}

// Alpha of the cover's curtain at a page point (the cover is not transformed).
int CurtainAlpha(const PenNode* cover, int x, int y)
{
    // A page point becomes a pixel of the curtain by subtracting the cover's bounds origin. This
    // holds only because the cover has no matrix.
    const QImage* img = static_cast<const PenNode_Cover*>(cover)->GetCoverImage();
    const RectXYWH b = cover->GetBounds();
    return qAlpha(img->pixel(x - b.X, y - b.Y));
}

// Lasso bounds start their minimum at the screen size, so these tests pin it to 1920 x 1080.
// TearDown sets an empty size again, so later tests do not inherit it.
class ScreenSize1920 : public ::testing::Test {
protected:
    void SetUp() override { SetScreenSizeForTests(QSize(1920, 1080)); }
    void TearDown() override { SetScreenSizeForTests(QSize()); }
};

} // namespace

// ---- rectangle eraser ----

TEST(EraserRect, SquareFollowsThePointer)
{
    // CountingHandler only counts the redraw requests the eraser makes. No page is involved here.
    CountingHandler h;
    EraserRect e(&h);
    // Before any CenterOn the square has the default size of 30 and sits at the origin.
    EXPECT_EQ(e.GetRect(), RectLTRB(0, 0, 30, 30));
    e.CenterOn(100, 100);
    // Half of 30 is 15, so centring on (100, 100) gives 85..115 on both axes.
    EXPECT_EQ(e.GetRect(), RectLTRB(85, 85, 115, 115));
    e.SetSize(40);
    e.CenterOn(100, 100);
    EXPECT_EQ(e.GetRect(), RectLTRB(80, 80, 120, 120));
    // An odd size loses one pixel when centred; the size is kept between uses.
    e.SetSize(25);
    e.CenterOn(50, 50);
    // With size 25 the half is 12, giving 50 - 12 = 38 and 50 + 12 = 62. The rectangle is only 24
    // wide.
    EXPECT_EQ(e.GetRect(), RectLTRB(38, 38, 62, 62));
    e.CenterOn(0, 0);
    // Centring is not clamped to the page, so the square can reach negative coordinates.
    EXPECT_EQ(e.GetRect(), RectLTRB(-12, -12, 12, 12));
}

TEST(EraserRect, WhichPointsLoseTheirPenDownFlag)
{
    // Each case builds its own page. flags lists every object's point flags in page order. redraws
    // is the exact number of handler calls, which is 0 whenever no flag changes.
    struct Case {
        const char* name;
        std::function<void(PageFixture&)> build;
        int size;
        PointI centre;
        std::vector<std::vector<int>> flags;   // per object
        int redraws;
    } cases[] = {
        {"square edges: left and top inclusive, right and bottom exclusive",
         [](PageFixture& f) { f.Add(Through(1, {{119, 80}, {120, 100}, {80, 119}, {79, 100}, {100, 120}})); }, 40,
         {100, 100}, {{0, 1, 0, 1, 1}}, 1},
        {"horizontal stroke crossed in its middle",
         [](PageFixture& f) { f.Add(Horizontal(1, 0, 400, 100, 10)); }, 30, {200, 100},
         {HorizontalFlags({19, 20, 21})}, 1},
        {"vertical stroke crossed in its middle",
         [](PageFixture& f) { f.Add(Through(1, {{100, 0}, {100, 190}, {100, 200}, {100, 210}, {100, 400}})); }, 30,
         {100, 200}, {{1, 0, 0, 0, 1}}, 1},
        {"square beside the stroke changes nothing",
         [](PageFixture& f) { f.Add(Horizontal(1, 0, 400, 100, 10)); }, 30, {200, 300}, {Ones(41)}, 0},
        {"locked stroke is kept",
         [](PageFixture& f) { f.Add(Through(1, {{100, 100}, {110, 100}}))->SetLock(1); }, 30, {105, 100},
         {{1, 1}}, 0},
        {"hidden stroke is kept",
         [](PageFixture& f) { f.Add(Through(1, {{100, 100}, {110, 100}}))->SetState(StateHidden); }, 30,
         {105, 100}, {{1, 1}}, 0},
        {"selected stroke is erased like any other",
         [](PageFixture& f) { f.Add(Through(1, {{100, 100}, {110, 100}}))->SetState(StateSelected); }, 30,
         {105, 100}, {{0, 0}}, 1},
        {"only the strokes under the square",
         [](PageFixture& f) {
             // With size 30 at (105, 100) the square is 90..120 by 85..115. Stroke 1 lies fully
             // inside it. Stroke 2 at x 300 lies outside it. Stroke 3 has its point (100, 105)
             // inside and its point (300, 105) outside, so its flags become {0, 1}.
             f.Add(Through(1, {{100, 100}, {110, 100}}));
             f.Add(Through(2, {{300, 100}, {310, 100}}));
             f.Add(Through(3, {{100, 105}, {300, 105}}));
         },
         30, {105, 100}, {{0, 0}, {1, 1}, {0, 1}}, 1},
        {"stroke moved by its matrix is erased where it is drawn",
         [](PageFixture& f) { f.Add(Through(1, {{100, 100}, {110, 100}}))->Translate(200, 0); }, 30, {305, 100},
         {{0, 0}}, 1},
        {"stroke moved by its matrix is not erased where it was drawn",
         [](PageFixture& f) { f.Add(Through(1, {{100, 100}, {110, 100}}))->Translate(200, 0); }, 30, {105, 100},
         {{1, 1}}, 0},
        {"points already erased are not counted again",
         [](PageFixture& f) {
             // Every flag is already 0, so the eraser finds nothing to change. It must then skip
             // the redraw, which is why this case expects 0 redraws.
             PenNode* n = f.Add(Through(1, {{100, 100}, {110, 100}}));
             for (auto& p : n->Points())
                 p.flag = 0;
         },
         30, {105, 100}, {{0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case keeps one case's erased flags from leaking into the next.
        PageFixture f;
        c.build(f);
        EraserRect e(&f.handler);
        // The size is set before centring, because the first test shows the rectangle is only
        // rebuilt by CenterOn.
        e.SetSize(c.size);
        e.CenterOn(c.centre.x, c.centre.y);
        e.ErasePoints(f.page.get());
        // Erasing only clears flags and never adds or removes objects, so the count must match the
        // case's list before the flags are compared.
        ASSERT_EQ(f.Count(), int(c.flags.size()));
        for (int i = 0; i < f.Count(); ++i)
            EXPECT_EQ(Flags(f.At(i)), c.flags[size_t(i)]) << "object " << i;
        // One redraw covers a whole pass, however many points or objects lost flags.
        EXPECT_EQ(f.handler.redraws, c.redraws);
    }
}

TEST(EraserRect, OnlyPlainStrokesAreErased)
{
    struct Case {
        int tag;
        bool erased;
    } cases[] = {{PenNodeType::Base, true},       {PenNodeType::Curve, true},
                 {PenNodeType::Brush, true},      {PenNodeType::Semitransparent, true},
                 {PenNodeType::Object, true},     {PenNodeType::Writingbrush, true},
                 {PenNodeType::Texture, true},    {PenNodeType::Intelligence, false},
                 {PenNodeType::Line, false},      {PenNodeType::Text, false},
                 {PenNodeType::Laser, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The factory must know every tag listed. Otherwise the assertion stops the case before
        // the null object is used.
        auto node = CreatePenNode(c.tag);
        ASSERT_TRUE(node);
        // Points put straight on the object, so every kind carries the same two points.
        node->AddPointXY(100, 100, 1, 0);
        node->AddPointXY(110, 100, 1, 0);
        // Points are added raw, so the box is set by hand. 95..115 by 95..105 lies inside the
        // default square 90..120 by 85..115.
        node->SetBounds(RectLTRB(95, 95, 115, 105));
        PageFixture f;
        // The node is pushed straight into the page's object list, unlike the other tests.
        f.page->Objects().push_back(std::move(node));
        EraserRect e(&f.handler);
        // The size is left at its default of 30, so both points (100, 100) and (110, 100) are
        // under the square.
        e.CenterOn(105, 100);
        e.ErasePoints(f.page.get());
        EXPECT_EQ(Flags(f.At(0)), c.erased ? std::vector<int>({0, 0}) : std::vector<int>({1, 1}));
    }
}

TEST(EraserRect, GroupsAreErasedThroughTheirMembers)
{
    struct Case {
        const char* name;
        int lock;
        int state;
        std::vector<int> first, second;
    } cases[] = {
        {"members under the square", 0, StateNormal, {0, 0}, {1, 1}},
        {"locked group", 1, StateNormal, {1, 1}, {1, 1}},
        {"hidden group", 0, StateHidden, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        std::vector<std::unique_ptr<PenNode>> members;
        members.push_back(Through(1, {{100, 100}, {110, 100}}));
        members.push_back(Through(1, {{300, 100}, {310, 100}}));
        // The second member at x 300 lies outside the square, so it keeps {1, 1} even when the
        // first is erased.
        PenNode* g = f.Add(Group(std::move(members)));
        // Lock and state are set on the group only. The members stay unlocked and visible, so the
        // cases show that the group's own settings stop the eraser from reaching them.
        g->SetLock(c.lock);
        g->SetState(c.state);
        EraserRect e(&f.handler);
        e.CenterOn(105, 100);
        e.ErasePoints(f.page.get());
        auto* group = static_cast<PenNode_Combination*>(g);
        EXPECT_EQ(Flags(group->GetChild(0)), c.first);
        EXPECT_EQ(Flags(group->GetChild(1)), c.second);
    }
}

TEST(EraserRect, NullPageIsIgnored)
{
    CountingHandler h;
    EraserRect e(&h);
    // A null page gives a count of 0 and makes no redraw request.
    EXPECT_EQ(e.ErasePoints(nullptr), 0);
    EXPECT_EQ(h.redraws, 0);
}

TEST(EraserRect, OverlapLooksAtEveryBoxTheSquareMeets)
{
    // The square spans x 185..215 and y 85..115. Each case's box is given as X, Y, width and
    // height.
    const RectLTRB square(185, 85, 215, 115);
    struct Case {
        const char* name;
        RectXYWH bounds;
        bool meets;
    } cases[] = {
        {"box across the square (no corner in either)", {-5, 95, 410, 10}, true},
        {"square's corner in the box", {200, 100, 50, 50}, true},
        {"box's corner in the square", {150, 50, 40, 40}, true},
        {"box inside the square", {190, 90, 10, 10}, true},
        {"box touching the square's open right edge (a corner of the square lies in it)", {215, 85, 30, 30}, true},
        {"box one pixel right of the square", {216, 85, 30, 30}, false},
        {"box one pixel below a long box crossing", {-5, 116, 410, 10}, false},
        {"box far away", {500, 500, 10, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "box across" case spans x -5..405 and y 95..105. Neither shape has a corner inside
        // the other, yet they meet. A box at X 215 meets because the square's corner (215, 85)
        // lies in it, even though points on that edge are not erased. A box at X 216 does not
        // meet.
        EXPECT_EQ(EraserMeetsBounds(square, c.bounds), c.meets);
    }
}

TEST(EraserRect, ErasedGapsSurviveSavingThePage)
{
    PageFixture f;
    f.Add(Horizontal(1, 0, 400, 100, 10));
    EraserRect e(&f.handler);
    e.CenterOn(200, 100);
    e.ErasePoints(f.page.get());
    // RoundTrip saves the page and loads it back. The three zero flags have to come back at the
    // same indexes.
    auto loaded = RoundTrip(f.page.get(), &f.handler);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Objects().size(), 1u);
    EXPECT_EQ(Flags(loaded->Objects()[0].get()), HorizontalFlags({19, 20, 21}));
}

// ---- cover eraser ----

TEST(CoverEraser, ScratchesVisibleUnlockedCoversUnderTheSquare)
{
    struct Case {
        const char* name;
        RectLTRB cover;
        int lock;
        int state;
        PointI centre;
        // Scratched pixels read 0 and untouched ones read 255, so the value shows whether the
        // eraser reached the cover.
        int alphaUnder;   // curtain alpha at the centre afterwards
        PointI outside;   // a point of the cover beside the square: always kept
    } cases[] = {
        {"cover under the square", {50, 50, 250, 250}, 0, StateNormal, {100, 100}, 0, {200, 200}},
        {"thin cover crossed in its middle", {0, 100, 400, 120}, 0, StateNormal, {200, 110}, 0, {100, 110}},
        {"locked cover", {50, 50, 250, 250}, 1, StateNormal, {100, 100}, 255, {200, 200}},
        {"hidden cover", {50, 50, 250, 250}, 0, StateHidden, {100, 100}, 255, {200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        PenNode* cover = f.Add(Cover(c.cover));
        cover->SetLock(c.lock);
        cover->SetState(c.state);
        // Unlike the rectangle eraser, this one changes curtain pixels rather than point flags.
        CoverEraser e(&f.handler);
        e.CenterOn(c.centre.x, c.centre.y);
        e.EraseCovers(f.page.get());
        EXPECT_EQ(CurtainAlpha(cover, c.centre.x, c.centre.y), c.alphaUnder);
        // The outside point lies beyond the 30-pixel square in every case, so it must stay opaque
        // even when the centre was scratched.
        EXPECT_EQ(CurtainAlpha(cover, c.outside.x, c.outside.y), 255);
    }
}

TEST(CoverEraser, LeavesStrokesAlone)
{
    PageFixture f;
    f.Add(Through(1, {{100, 100}, {110, 100}}));
    CoverEraser e(&f.handler);
    e.CenterOn(105, 100);
    // A page with only a stroke gives a count of 0 and the stroke's flags are untouched. The null
    // page below also gives 0.
    EXPECT_EQ(e.EraseCovers(f.page.get()), 0);
    EXPECT_EQ(Flags(f.At(0)), std::vector<int>({1, 1}));
    EXPECT_EQ(e.EraseCovers(nullptr), 0);
}

TEST(CoverEraser, ScratchedCurtainSurvivesSavingThePage)
{
    PageFixture f;
    f.Add(Cover({50, 50, 250, 250}));
    CoverEraser e(&f.handler);
    e.CenterOn(100, 100);
    e.EraseCovers(f.page.get());
    auto loaded = RoundTrip(f.page.get(), &f.handler);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Objects().size(), 1u);
    const PenNode* cover = loaded->Objects()[0].get();
    // Both the hole and the untouched curtain must come back from the saved page.
    EXPECT_EQ(CurtainAlpha(cover, 100, 100), 0);
    EXPECT_EQ(CurtainAlpha(cover, 200, 200), 255);
}

TEST(CoverEraser, FramePictureCoversTheSquareAndItsMargin)
{
    QImage back(400, 300, QImage::Format_ARGB32_Premultiplied);
    back.fill(Qt::white);
    // No handler is passed, because composing the frame picture only reads the back buffer.
    CoverEraser e(nullptr);
    e.CenterOn(100, 100);   // square 85..115
    struct Case {
        bool layered;
        PointI centre;
        QRect area;
    } cases[] = {
        {false, {100, 100}, QRect(15, 15, 170, 170)},
        {false, {20, 20}, QRect(0, 0, 105, 105)},   // clipped at the window's edge
        {true, {100, 100}, QRect(0, 0, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layered);
        e.CenterOn(c.centre.x, c.centre.y);
        QPoint at;
        const QImage picture = e.ComposeFrame(back, c.layered, at);
        EXPECT_EQ(QRect(at, picture.size()), c.area);
        // The frame runs along the square's left edge; inside it the back buffer shows.
        const QPoint edge(e.GetRect().left - at.x(), c.centre.y - at.y());
        EXPECT_LT(qRed(picture.pixel(edge)), 128);
        // Eight pixels in from the frame, the white back buffer shows unchanged.
        EXPECT_EQ(picture.pixel(edge + QPoint(8, 0)), QColor(Qt::white).rgba());
    }
}

// On a back buffer at a device pixel ratio of 2 the frame's place stays logical and its
// picture holds twice the pixels each way, the frame at doubled device positions.
TEST(CoverEraser, FramePictureAtPixelRatioTwoKeepsLogicalPlaces)
{
    // An 800 x 600 buffer at ratio 2 is 400 x 300 logical, like the buffer of the test above.
    QImage back(800, 600, QImage::Format_ARGB32_Premultiplied);
    back.setDevicePixelRatio(2.0);
    back.fill(Qt::white);
    CoverEraser e(nullptr);
    e.CenterOn(100, 100);   // square 85..115
    QPoint at;
    const QImage picture = e.ComposeFrame(back, false, at);
    // The place stays logical, (15, 15) as at ratio 1, while the 170-pixel area becomes 340 device
    // pixels.
    EXPECT_EQ(at, QPoint(15, 15));
    EXPECT_EQ(picture.size(), QSize(340, 340));
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    // Logical offsets are doubled to reach device pixels. The 16-pixel step in the next line is
    // the 8 logical pixels of the ratio-1 test.
    const QPoint edge(2 * (e.GetRect().left - at.x()), 2 * (100 - at.y()));
    EXPECT_LT(qRed(picture.pixel(edge)), 128);
    EXPECT_EQ(picture.pixel(edge + QPoint(16, 0)), QColor(Qt::white).rgba());
}

// ---- lasso ----

TEST(LassoPath, RemovesWhatItEnclosesAndWhatItsPointsTouch)
{
    // Objects: A and B inside the loop drawn around (50, 50) - (400, 200); C at 600.
    const std::vector<PointI> around = {{50, 50}, {400, 50}, {400, 200}, {50, 200}, {50, 55}};
    struct Case {
        const char* name;
        std::vector<PointI> loop;
        std::function<void(PageFixture&)> tweak;
        // Each id is read from the stored first point, which the matrix does not change. A stroke
        // moved by Translate therefore keeps its id.
        std::vector<int> kept;   // stroke ids (x of the first point / 100) left on the page
    } cases[] = {
        {"loop around two strokes", around, nullptr, {6}},
        {"a loop point inside a third box removes it without touching its ink",
         {{50, 50}, {400, 50}, {620, 103}, {400, 200}, {50, 200}, {50, 55}}, nullptr, {}},
        {"a loop edge crossing a box between two points removes it",
         {{50, 50}, {700, 50}, {700, 90}, {400, 200}, {50, 200}, {50, 55}}, nullptr, {}},
        {"locked and hidden objects stay",
         around,
         [](PageFixture& f) {
             f.At(0)->SetLock(1);
             f.At(1)->SetState(StateHidden);
         },
         {1, 3, 6}},
        {"an object moved out of the loop by its matrix stays",
         around, [](PageFixture& f) { f.At(0)->Translate(0, 400); }, {1, 6}},
        {"an object moved into the loop by its matrix goes",
         around, [](PageFixture& f) { f.At(2)->Translate(-400, 0); }, {}},
        {"a tap inside a box removes that object", {{120, 120}}, nullptr, {3, 6}},
        {"no loop at all removes nothing", {}, nullptr, {1, 3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        f.Add(Through(1, {{100, 100}, {150, 150}}));
        f.Add(Through(1, {{300, 100}, {350, 150}}));
        f.Add(Through(1, {{600, 100}, {650, 150}}));
        // tweak runs after all three strokes are added, because it reaches them by index 0 to 2.
        if (c.tweak)
            c.tweak(f);
        LassoPath lasso;
        for (PointI p : c.loop)
            lasso.AddPoint(p.x, p.y);
        lasso.EraseObjects(f.page.get());
        std::vector<int> kept;
        for (const auto& o : f.page->Objects())
            kept.push_back(o->GetPoints()[0].x / 100);
        EXPECT_EQ(kept, c.kept);
    }
    LassoPath lasso;
    lasso.AddPoint(1, 1);
    // A null page removes nothing and gives 0, even with a loop.
    EXPECT_EQ(lasso.EraseObjects(nullptr), 0);
}

// A star (box 294..505 by 90..290 once placed) and a double arrow below it, taken by
// loops drawn as a hand or a script draws them.
TEST(LassoPath, TakesWhatItsDrawnLineEnclosesOrCrosses)
{
    // The lambda makes n + 1 points around (400, 195). The last point repeats the first, which
    // closes the circle.
    auto circle = [](int n, double r) {
        std::vector<PointI> loop;
        for (int k = 0; k <= n; ++k) {
            const double a = 2 * M_PI * k / n;
            loop.push_back(PointI(int(std::lround(400 + r * std::cos(a))), int(std::lround(195 + r * std::sin(a)))));
        }
        return loop;
    };
    struct Case {
        const char* name;
        std::vector<PointI> loop;
        int arrowTop;
        std::string kept;   // S star, A arrow
    } cases[] = {
        // Twelve points on a circle of 125 pixels: none lies in the star's box, and the
        // box's corners stick out of the circle; the line still crosses the box.
        {"a sparse circle round the star takes it and the arrow it grazes", circle(12, 125), 315, ""},
        {"a dense circle round the star takes it and the arrow it grazes", circle(90, 125), 315, ""},
        {"a circle holding the star's whole box takes only the star", circle(12, 160), 420, "A"},
        {"a circle beside both takes nothing", {{700, 100}, {900, 100}, {900, 300}, {700, 300}, {700, 105}}, 315, "SA"},
        {"a single line across the arrow's box takes the arrow", {{250, 350}, {550, 350}}, 315, "S"},
        {"the closing side, never drawn, crosses nothing",
         {{550, 350}, {550, 600}, {250, 600}, {250, 350}}, 315, "SA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        // The kinds are variables because SetProperty takes their addresses.
        int star = PenNode_TriFigure::Star, arrow = PenNode_TriFigure::DoubleArrow;
        // rect is a local copy, and its address is passed while the lambda runs.
        auto figure = [&](int& kind, RectLTRB rect) {
            auto node = CreatePenNode(PenNodeType::TriFigure);
            node->SetProperty(13, {&kind});
            node->SetProperty(15, {&rect});
            return f.Add(std::move(node));
        };
        const PenNode* s = figure(star, RectLTRB(300, 100, 500, 300));
        figure(arrow, RectLTRB(300, c.arrowTop, 500, c.arrowTop + 70));
        // Placing a figure from 300..500 widens its box to start at 294. This assertion pins the
        // geometry that the circle cases rely on.
        ASSERT_EQ(s->GetBounds().X, 294);
        LassoPath lasso;
        for (PointI p : c.loop)
            lasso.AddPoint(p.x, p.y);
        lasso.EraseObjects(f.page.get());
        std::string kept;
        for (const auto& o : f.page->Objects())
            kept += o.get() == s ? 'S' : 'A';
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(LassoPath, RemovalSurvivesSavingThePage)
{
    PageFixture f;
    f.Add(Through(1, {{100, 100}, {150, 150}}));
    f.Add(Through(2, {{600, 100}, {650, 150}}));
    LassoPath lasso;
    for (PointI p : {PointI(50, 50), PointI(300, 50), PointI(300, 300), PointI(50, 300)})
        lasso.AddPoint(p.x, p.y);
    // Only the first stroke lies in the loop 50..300, so the count is 1.
    EXPECT_EQ(lasso.EraseObjects(f.page.get()), 1);
    auto loaded = RoundTrip(f.page.get(), &f.handler);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->Objects().size(), 1u);
    // The stroke left after loading keeps its type.
    EXPECT_EQ(loaded->Objects()[0]->GetType(), PenNodeType::Brush);
}

TEST_F(ScreenSize1920, LassoBoundsFollowTheLastFourPoints)
{
    struct Case {
        std::vector<PointI> points;
        RectLTRB bounds;
    } cases[] = {
        {{{10, 10}, {20, 5}, {30, 40}, {25, 30}, {100, 100}}, {15, 0, 105, 105}},
        {{{10, 10}, {20, 5}, {30, 40}}, {5, 0, 35, 45}},
        {{{2000, 1200}}, {1915, 1075, 2005, 1205}},   // minimum starts at the screen size
    };
    for (const Case& c : cases) {
        LassoPath lasso;
        for (PointI p : c.points)
            lasso.AddPoint(p.x, p.y);
        EXPECT_EQ(lasso.GetBounds(), c.bounds);
    }
    LassoPath lasso;
    lasso.AddPoint(1, 2);
    // Clear drops every point, so a later loop starts empty.
    lasso.Clear();
    EXPECT_TRUE(lasso.GetPoints().empty());
}

TEST_F(ScreenSize1920, LassoPictureIsTheNewPieceOrTheWholeWindow)
{
    QImage back(400, 300, QImage::Format_ARGB32_Premultiplied);
    back.fill(Qt::white);
    LassoPath lasso;
    for (PointI p : {PointI(50, 50), PointI(100, 50), PointI(150, 50), PointI(200, 50), PointI(250, 50)})
        lasso.AddPoint(p.x, p.y);
    EXPECT_EQ(lasso.GetPenWidth(), 7);
    EXPECT_EQ(lasso.GetColor(), Color(255, 125, 125, 125));
    QPoint at;
    QImage piece = lasso.ComposeLoop(back, false, at);
    // The piece covers the last four points, 100..250 on y 50, widened by 5: x 95..255 and y
    // 45..55.
    EXPECT_EQ(QRect(at, piece.size()), QRect(95, 45, 160, 10));
    EXPECT_EQ(piece.pixel(125 - at.x(), 50 - at.y()), QColor(125, 125, 125).rgba());
    QImage whole = lasso.ComposeLoop(back, true, at);
    EXPECT_EQ(QRect(at, whole.size()), back.rect());
    // The whole picture also shows the first segment, from 50 to 100 on y 50. Thirty pixels below
    // the line stays white.
    EXPECT_EQ(whole.pixel(60, 50), QColor(125, 125, 125).rgba());
    EXPECT_EQ(whole.pixel(60, 80), QColor(Qt::white).rgba());
}

TEST_F(ScreenSize1920, LassoPictureAtPixelRatioTwoKeepsLogicalPlaces)
{
    QImage back(800, 600, QImage::Format_ARGB32_Premultiplied);
    back.setDevicePixelRatio(2.0);
    back.fill(Qt::white);
    LassoPath lasso;
    for (PointI p : {PointI(50, 50), PointI(100, 50), PointI(150, 50), PointI(200, 50), PointI(250, 50)})
        lasso.AddPoint(p.x, p.y);
    QPoint at;
    const QImage piece = lasso.ComposeLoop(back, false, at);
    EXPECT_EQ(at, QPoint(95, 45));
    // At ratio 2 the piece's logical place is unchanged and its size doubles to 320 x 20.
    EXPECT_EQ(piece.size(), QSize(320, 20));
    EXPECT_EQ(piece.pixel(2 * (125 - at.x()), 2 * (50 - at.y())), QColor(125, 125, 125).rgba());
    const QImage whole = lasso.ComposeLoop(back, true, at);
    EXPECT_EQ(whole.size(), back.size());
    // Device pixel (120, 100) is logical (60, 50), which is on the first segment.
    EXPECT_EQ(whole.pixel(120, 100), QColor(125, 125, 125).rgba());
    EXPECT_EQ(whole.pixel(120, 160), QColor(Qt::white).rgba());
}

// ---- motion path ----

TEST(TrailList, KeepsTimedPointsAndCopiesThem)
{
    uint32_t now = 5000;
    // The tick source is replaced so that AddPoint stamps known times. It is reset to nullptr
    // before any assertion can end the test.
    SetTickSource([&] { return now; });
    CTrailList trail;
    trail.AddPoint(10, 20);
    now = 5016;
    trail.AddPoint(30, 40);
    SetTickSource(nullptr);
    ASSERT_EQ(trail.GetPoints().size(), 2u);
    const PointNode& second = trail.GetPoints()[1];
    EXPECT_EQ(second.x, 30);
    EXPECT_EQ(second.y, 40);
    EXPECT_EQ(second.tick, 5016);
    EXPECT_EQ(second.flag, 1);

    PointList copy;
    copy.emplace_back(1, 1, uint8_t(1), 0);
    // CopyTo appends to the list rather than replacing it. The earlier point stays first and the
    // trail's first point lands at index 1.
    trail.CopyTo(copy);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[1].tick, 5000);
    trail.RemoveAll();
    EXPECT_TRUE(trail.GetPoints().empty());
    // RemoveAll empties only the trail, and the copied points stay in the list.
    EXPECT_EQ(copy.size(), 3u);
}

TEST(TrailList, BecomesThePathOfThePagesAnimationStep)
{
    CTrailList trail;
    for (int i = 0; i < 50; ++i)
        trail.AddPoint(10 * i, 100);

    // Without an animation step the page is left as it was.
    PageFixture bare;
    bare.Add(Through(1, {{100, 100}, {150, 150}}));
    PointList temp;
    trail.CopyTo(temp);
    // The page has no animation step, so the path is dropped and no animation is made.
    bare.page->SetAnimationPath(temp);
    EXPECT_EQ(bare.page->GetAnimation(), nullptr);

    PageFixture f;
    f.Add(Through(1, {{100, 100}, {150, 150}}))->SetState(StateSelected);
    // The stroke is selected first, because the test expects the step to be made for it.
    f.page->AddAnimationStep(4);
    ASSERT_TRUE(f.page->GetAnimation());
    ASSERT_EQ(f.page->GetAnimation()->GetStepCount(), 1);
    f.page->SetAnimationPath(temp);
    // The path is cleared after it is handed over. The step keeps its 50 points, so it holds a
    // copy of its own.
    temp.clear();
    EXPECT_EQ(f.page->GetAnimation()->GetStep(0)->Path().size(), 50u);

    // Point 49 was added at x 10 * 49 = 490.
    EXPECT_EQ(f.page->GetAnimation()->GetStep(0)->Path()[49].x, 490);

    // The stored animation record carries no path: the step survives, its path does not.
    auto loaded = RoundTrip(f.page.get(), &f.handler);
    ASSERT_TRUE(loaded && loaded->GetAnimation());
    ASSERT_EQ(loaded->GetAnimation()->GetStepCount(), 1);
    EXPECT_TRUE(loaded->GetAnimation()->GetStep(0)->Path().empty());
}

TEST(TrailList, PictureIsTheWholeBackBufferWithTheTrail)
{
    QImage back(200, 100, QImage::Format_ARGB32_Premultiplied);
    back.fill(Qt::white);
    CTrailList trail;
    trail.AddPoint(20, 50);
    trail.AddPoint(180, 50);
    const QImage picture = trail.ComposeTrail(back);
    EXPECT_EQ(picture.size(), back.size());
    // The trail from x 20 to 180 on y 50 is drawn in grey, 125, 125, 125. Ten pixels below it
    // stays white.
    EXPECT_EQ(picture.pixel(100, 50), QColor(125, 125, 125).rgba());
    EXPECT_EQ(picture.pixel(100, 60), QColor(Qt::white).rgba());
    // The picture is composed on a copy, so the back buffer itself stays white.
    EXPECT_EQ(back.pixel(100, 50), QColor(Qt::white).rgba());
    EXPECT_TRUE(trail.ComposeTrail(QImage()).isNull());
}
