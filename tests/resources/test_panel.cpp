// The panel's logic: layout, hit codes, routing between tabs and strip, coalesced repaints
// and where dropped selections go.
#include "ResFixture.h"
#include "PageNode.h"
#include "ResIndex.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// Each test here builds its panel after this SetUp, so every rect and width the tests expect is
// the one laid out for a 1024 by 768 screen.
class PanelTest : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        SetScreenSizeForTests(QSize(1024, 768));
    }
};

// A panel whose popups are recorded instead of shown.
class TestPanel : public CResIndex {
public:
    // Records the anchor point and category of each popup instead of showing it, so the arrow test
    // can check where a popup would open.
    void OnCategoryButton(int x, int y, int type) override { popups.push_back({x, y, type}); }
    struct Popup {
        int x, y, type;
    };
    std::vector<Popup> popups;
    // Counts HidePanel calls, so the close tests can tell how many releases closed the panel.
    int hides = 0;

protected:
    void HidePanel() override { ++hides; }
};

} // namespace

TEST_F(PanelTest, LayoutOnA1024By768Screen)
{
    TestPanel panel;
    // The panel is the bottom 170 pixels of the screen: 768 - 170 = 598.
    EXPECT_EQ(panel.PanelRect(), RectLTRB(0, 598, 1024, 768));
    EXPECT_EQ(panel.StripRect(), RectLTRB(25, 35, 999, 170));
    EXPECT_EQ(panel.CloseRect(), RectLTRB(980, 0, 1010, 30));
    EXPECT_EQ(panel.NextPageRect(), RectLTRB(1001, 40, 1016, 132));
    EXPECT_EQ(panel.PrevPageRect(), RectLTRB(7, 40, 23, 132));
    // Tabs in screen order, 2 pixels apart; "Discipline Resource" before "Custom Resource".
    int x = 20;
    for (int type : kResTabOrder) {
        const RectLTRB& tab = panel.TabRect(type);
        EXPECT_EQ(tab.left, x) << type;
        EXPECT_EQ(tab.top, 8);
        EXPECT_EQ(tab.bottom, 35);
        // No tab is wider than a seventh of the screen less a 20 pixel margin on each side: (1024
        // - 40) / 7 = 140.
        EXPECT_LE(tab.Width(), (1024 - 40) / 7);
        // The next tab must start 2 pixels past this tab's right edge.
        x = tab.right + 2;
    }
    EXPECT_LT(panel.TabRect(Res_VirtualClass).left, panel.TabRect(Res_Custom).left);
    const RectLTRB& arrow = panel.ArrowRect(Res_Image);
    // The arrow is the right end of its own tab, 27 pixels wide; the Net tab has no arrow, so its
    // empty rect can never be hit.
    EXPECT_EQ(arrow.right, panel.TabRect(Res_Image).right);
    EXPECT_EQ(arrow.Width(), 27);
    EXPECT_TRUE(panel.ArrowRect(Res_Net).IsRectEmpty());
}

TEST_F(PanelTest, HitCodesOfEveryRegion)
{
    TestPanel panel;
    auto mid = [](const RectLTRB& r) { return PointI((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    // bodyOf points 4 pixels inside a tab's left edge at y = 20, between the tab's top 8 and
    // bottom 35, so it hits the body and not the arrow at the right end.
    auto bodyOf = [&](int type) { return PointI(panel.TabRect(type).left + 4, 20); };
    // Tabs with an arrow give an odd code for the body and the next even code for the arrow (Image
    // 3 and 4, Custom 7 and 8); a point inside the strip, such as (500, 100), gives 0.
    const std::pair<PointI, int> cases[] = {
        {bodyOf(Res_PageIndex), 1},          {bodyOf(Res_Net), 2},
        {mid(panel.ArrowRect(Res_Image)), 4}, {bodyOf(Res_Image), 3},
        {mid(panel.ArrowRect(Res_Text)), 6},  {bodyOf(Res_Text), 5},
        {mid(panel.ArrowRect(Res_Custom)), 8}, {bodyOf(Res_Custom), 7},
        {mid(panel.ArrowRect(Res_VirtualClass)), 10}, {bodyOf(Res_VirtualClass), 9},
        {bodyOf(Res_Tools), 11},              {mid(panel.PrevPageRect()), 12},
        {mid(panel.NextPageRect()), 14},      {mid(panel.CloseRect()), 15},
        {PointI(500, 100), 0},
    };
    for (const auto& [p, code] : cases)
        EXPECT_EQ(panel.HitTest(p.x, p.y), code) << p.x << "," << p.y;
}

TEST_F(PanelTest, TabsAndArrowsChooseTheirCategory)
{
    TestPanel panel;
    const RectLTRB& custom = panel.TabRect(Res_Custom);
    // A press and release on a tab's body switch the current category to that tab's.
    panel.OnLButtonDown(custom.left + 4, 20);
    panel.OnLButtonUp(custom.left + 4, 20);
    EXPECT_EQ(panel.GetCategory(), Res_Custom);

    const RectLTRB& arrow = panel.ArrowRect(Res_Custom);
    panel.OnLButtonDown(arrow.left + 5, 20);
    panel.OnLButtonUp(arrow.left + 5, 20);
    // A press and release on the arrow opens exactly one popup, anchored at the arrow's horizontal
    // middle and its top edge.
    ASSERT_EQ(panel.popups.size(), 1u);
    EXPECT_EQ(panel.popups[0].type, Res_Custom);
    EXPECT_EQ(panel.popups[0].x, (arrow.left + arrow.right) / 2);
    EXPECT_EQ(panel.popups[0].y, arrow.top);

    const RectLTRB& discipline = panel.TabRect(Res_VirtualClass);
    panel.OnLButtonDown(discipline.left + 4, 20);
    panel.OnLButtonUp(discipline.left + 4, 20);
    EXPECT_EQ(panel.GetCategory(), Res_VirtualClass);
}

TEST_F(PanelTest, ATabPressStaysATabPressOverTheStrip)
{
    TestPanel panel;
    const RectLTRB& net = panel.TabRect(Res_Net);
    // The category changes on the press itself, and the pressed code stays 2 (the Net body)
    // through a move over the strip until the release clears it.
    EXPECT_TRUE(panel.OnLButtonDown(net.left + 4, 20));
    EXPECT_EQ(panel.GetCategory(), Res_Net);
    EXPECT_EQ(panel.GetPressedCode(), 2);
    panel.OnMouseMove(300, 100);
    panel.OnLButtonUp(300, 100);
    EXPECT_EQ(panel.GetPressedCode(), 0);
    // A press inside the strip never reaches the tabs.
    EXPECT_FALSE(panel.OnLButtonDown(300, 100));
    EXPECT_EQ(panel.GetPressedCode(), 0);
    panel.OnLButtonUp(300, 100);
}

TEST_F(PanelTest, CloseActsOnItsReleaseWhereverThatLands)
{
    TestPanel panel;
    const RectLTRB& close = panel.CloseRect();
    panel.OnLButtonDown(close.left + 5, 10);
    EXPECT_EQ(panel.hides, 0);
    // Released over the strip: the press was the close button's, so it still closes.
    panel.OnLButtonUp(300, 100);
    EXPECT_EQ(panel.hides, 1);
    panel.OnLButtonDown(close.left + 5, 10);
    // Released at (5, 5), outside the close rect, it still closes: the press alone decides.
    panel.OnLButtonUp(5, 5);
    EXPECT_EQ(panel.hides, 2);
}

TEST_F(PanelTest, PageButtonsTurnOnThePress)
{
    // Thirty shortcuts, named L00 to L29, are more than one page of the Net strip holds, so both
    // page buttons have somewhere to go.
    for (int i = 0; i < 30; ++i)
        Write(lib + QStringLiteral("/NetRes/L%1.url").arg(i, 2, 10, QLatin1Char('0')), "[InternetShortcut]\nURL=https://a.example/\n");
    TestPanel panel;
    const RectLTRB& net = panel.TabRect(Res_Net);
    panel.OnLButtonDown(net.left + 4, 20);
    panel.OnLButtonUp(net.left + 4, 20);
    CBaseRes* strip = panel.GetResource(Res_Net);
    ASSERT_EQ(strip->GetCount(), 30);
    const int perPage = strip->GetItemsPerPage();
    // (1005, 80) lies inside NextPageRect (x 1001 to 1016, y 40 to 132); the page turns on the
    // press, before any release.
    panel.OnLButtonDown(1005, 80);
    EXPECT_EQ(strip->GetFirstVisible(), perPage);
    EXPECT_EQ(panel.GetPressedCode(), 14);
    panel.OnLButtonUp(1005, 80);
    EXPECT_EQ(panel.GetPressedCode(), 0);
    // (10, 80) lies inside PrevPageRect (x 7 to 23), which goes back to the first item.
    panel.OnLButtonDown(10, 80);
    EXPECT_EQ(strip->GetFirstVisible(), 0);
    panel.OnLButtonUp(10, 80);
}

TEST_F(PanelTest, RepaintRequestsOfOneTurnPaintOnce)
{
    TestPanel panel;
    // Flushes any repaint pending from construction, so it is not counted in before.
    panel.FlushRefresh();
    const int before = panel.PaintCount();
    panel.Refresh();
    panel.Refresh();
    panel.Refresh();
    // Refresh only queues a repaint; nothing is painted until the event loop runs.
    EXPECT_EQ(panel.PaintCount(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.PaintCount(), before + 1);
    // No request is dropped: one made after the paint paints again.
    panel.Refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.PaintCount(), before + 2);
    // The picture spans the screen width and the panel's 170 pixel height.
    EXPECT_EQ(panel.Picture().size(), QSize(1024, 170));
}

TEST_F(PanelTest, DroppedSelectionsGoOnlyToTheCategoriesThatKeepThem)
{
    TestPanel panel;
    PageNode page;
    // Net Resource current: nothing happens and no category is touched.
    const RectLTRB& net = panel.TabRect(Res_Net);
    panel.OnLButtonDown(net.left + 4, 20);
    panel.OnLButtonUp(net.left + 4, 20);
    panel.DropSelection(&page);
    // Chemical.dat is the file that CVirtualClass reads, so its absence shows the figures category
    // was not written.
    EXPECT_FALSE(QFileInfo::exists(lib + "/VirtualClassRes/Chemical.dat"));
}

TEST_F(PanelTest, UnknownTypesHaveNoCategory)
{
    TestPanel panel;
    EXPECT_EQ(panel.GetResource(7), nullptr);
    EXPECT_EQ(panel.GetResource(-1), nullptr);
    // Type 7 and -1 give no category, while Res_Tools does.
    EXPECT_NE(panel.GetResource(Res_Tools), nullptr);
}
