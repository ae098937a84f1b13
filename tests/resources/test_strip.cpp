// The strip every category shares: geometry, paging, press/move/release and deleting.
#include "ResFixture.h"

namespace {

// A category of plain strings whose drags and deletes are counted.
class CountingRes : public CStringRes {
public:
    explicit CountingRes(int count)
    {
        for (int i = 0; i < count; ++i)
            m_items.append(QString::number(i));
    }
    void BeginDrag() override { ++dragStarts; }
    void Load() override { CBaseRes::Load(); }
    int dragStarts = 0;
};

class StripTest : public ResTest {
protected:
    CountingRes& Make(int count, int stripWidth = 1870)
    {
        res = std::make_unique<CountingRes>(count);
        res->SetOwner(&sink, nullptr);
        res->SetRect(RectLTRB(25, 35, 25 + stripWidth, 170));
        res->Load();
        return *res;
    }
    std::unique_ptr<CountingRes> res;
};

struct GeometryCase {
    QSize screen;
    int stripWidth;
    int cellWidth;
    int perPage;
};

} // namespace

TEST_F(StripTest, CellsFollowTheScreensShape)
{
    const GeometryCase cases[] = {
        {{1024, 768}, 974, 120, 7},
        {{1280, 1024}, 1230, 112, 10},
        {{1920, 1080}, 1870, 160, 11},
    };
    for (const GeometryCase& c : cases) {
        SetScreenSizeForTests(c.screen);
        CountingRes& r = Make(3, c.stripWidth);
        EXPECT_EQ(r.GetCellWidth(), c.cellWidth) << c.screen.width();
        EXPECT_EQ(r.GetCellHeight(), 90);
        EXPECT_EQ(r.GetItemsPerPage(), c.perPage) << c.screen.width();
        const RectLTRB first = r.GetItemRect(0);
        EXPECT_EQ(first.left, 30);
        EXPECT_EQ(first.top, 40);
        EXPECT_EQ(r.GetItemRect(1).left, 30 + c.cellWidth + 5);
    }
}

TEST_F(StripTest, PagingStopsAtBothEnds)
{
    SetScreenSizeForTests(QSize(1920, 1080));
    CountingRes& r = Make(7, 10 + 5 * 165);   // 5 per page
    ASSERT_EQ(r.GetItemsPerPage(), 5);
    r.NextPage();
    EXPECT_EQ(r.GetFirstVisible(), 5);
    EXPECT_EQ(r.GetLastVisible(), 9);
    // Positions 7 to 9 hold no item and never hit.
    const RectLTRB empty(25 + 5 + 2 * 165, 40, 25 + 5 + 2 * 165 + 160, 130);
    EXPECT_EQ(r.HitTest(empty.left + 10, 60), -1);
    EXPECT_EQ(r.HitTest(40, 60), 5);
    r.NextPage();
    EXPECT_EQ(r.GetFirstVisible(), 5);
    r.PrevPage();
    EXPECT_EQ(r.GetFirstVisible(), 0);
    r.PrevPage();
    EXPECT_EQ(r.GetFirstVisible(), 0);
}

TEST_F(StripTest, PrevPageFromAMiddleStartStopsAtZero)
{
    CountingRes& r = Make(12, 10 + 5 * 165);
    r.NextPage();
    ASSERT_EQ(r.GetFirstVisible(), 5);
    r.PrevPage();
    r.PrevPage();
    EXPECT_EQ(r.GetFirstVisible(), 0);
    EXPECT_EQ(r.GetLastVisible(), 4);
}

TEST_F(StripTest, PressesSelectDeleteAndDrag)
{
    CountingRes& r = Make(3);
    const RectLTRB cell1 = r.GetItemRect(1);
    // The delete zone of an unselected cell only selects.
    const RectLTRB zone = CBaseRes::DeleteZone(cell1);
    EXPECT_TRUE(r.OnLButtonDown(zone.left + 2, zone.top + 2));
    EXPECT_EQ(r.GetSelected(), 1);
    EXPECT_EQ(sink.refreshes, 1);
    r.OnLButtonUp(zone.left + 2, zone.top + 2);
    EXPECT_EQ(r.GetCount(), 3);
    // A press elsewhere on the selected cell repaints nothing.
    r.OnLButtonDown(cell1.left + 5, cell1.top + 5);
    r.OnLButtonUp(cell1.left + 5, cell1.top + 5);
    EXPECT_EQ(sink.refreshes, 1);
    // Now the zone deletes, repaints once and leaves no selection.
    r.OnLButtonDown(zone.left + 2, zone.top + 2);
    EXPECT_EQ(r.GetCount(), 2);
    EXPECT_EQ(r.Items(), QStringList({"0", "2"}));
    EXPECT_EQ(r.GetSelected(), -1);
    EXPECT_EQ(sink.refreshes, 2);
    r.OnLButtonUp(zone.left + 2, zone.top + 2);
}

TEST_F(StripTest, ADragStartsOncePerPressAndOnlyFromACell)
{
    CountingRes& r = Make(3);
    const RectLTRB cell = r.GetItemRect(0);
    r.OnLButtonDown(cell.left + 10, cell.top + 10);
    EXPECT_TRUE(r.OnMouseMove(cell.left + 20, cell.top + 20));
    EXPECT_EQ(r.dragStarts, 0);
    // Above the strip (over the tabs) is still the strip's.
    EXPECT_TRUE(r.OnMouseMove(cell.left + 20, 5));
    EXPECT_EQ(r.dragStarts, 1);
    EXPECT_TRUE(r.OnMouseMove(cell.left + 30, 2));
    EXPECT_EQ(r.dragStarts, 1);
    // Left of the strip is not.
    EXPECT_FALSE(r.OnMouseMove(5, 60));
    EXPECT_FALSE(r.OnLButtonUp(cell.left + 30, 2));
    EXPECT_EQ(r.GetSelected(), 0);

    // Empty strip space never drags.
    r.OnLButtonDown(1800, 60);
    r.OnMouseMove(1800, 2);
    EXPECT_EQ(r.dragStarts, 1);
    EXPECT_TRUE(r.OnLButtonUp(1800, 60));
}

TEST_F(StripTest, AnEmptyStripTakesPressesAndSelectsNothing)
{
    CountingRes& r = Make(0);
    EXPECT_TRUE(r.OnLButtonDown(100, 60));
    EXPECT_EQ(r.GetSelected(), -1);
    EXPECT_FALSE(r.OnLButtonDown(10, 10));   // outside the strip
    QImage canvas(1920, 170, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter g(&canvas);
    r.DrawItems(g);   // draws nothing, touches nothing out of range
    r.DeleteItem(0);
    r.DeleteItem(-1);
    EXPECT_EQ(r.GetCount(), 0);
}
