/*
 * Builds a CVirMenu with tag 100 at (100, 50) holding four items: an enabled plain item, an
 * enabled submenu item and a disabled item of each kind. It then checks the menu's layout, press,
 * release and hover handling, and its painting. A recording sink turns Redraw and OnMenu calls
 * into strings such as "Menu 100 11", so tests compare the exact order of calls. Row height is the
 * measured height of "Copy" in the menu font plus 4, so positions follow the platform's font
 * metrics.
 */
#include "BaseHelpers.h"
#include "VirMenu.h"
#include "widget_fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

class VirMenuTest : public ::testing::Test {
protected:
    RecordingMenuSink sink;
    CVirMenu menu{&sink};
    int rowHeight = 0;

    void SetUp() override
    {
        menu.SetMenuTag(100);
        menu.AddItem(10, "Copy", 0, 0, 1);
        menu.AddItem(11, "More", 1, 0, 1);
        menu.AddItem(12, "Paste", 0, 0, 0);   // disabled
        menu.AddItem(13, "Sub off", 1, 0, 0); // disabled submenu
        menu.Show(100, 50);
        rowHeight = MeasureText("Copy", MenuFont(12.0f), RectLTRB()).height() + 4;
        // Clearing after Show means each test sees only the calls its own actions cause.
        sink.calls.clear();
    }
    // Rows start one pixel below the menu's top, and this returns the vertical centre of row i.
    // For example, with rowHeight 20, row 1 is at 50 + 1 + 20 + 10 = 81.
    int RowY(int i) const { return 50 + 1 + i * rowHeight + rowHeight / 2; }
};

TEST_F(VirMenuTest, LayoutFromMeasuredTexts)
{
    const QFont font = MenuFont(12.0f);
    int widest = 0;
    for (const char* t : {"Copy", "More", "Paste", "Sub off"})
        widest = std::max(widest, MeasureText(t, font, RectLTRB()).width());
    // Width is the widest measured text plus 40, and height is the rows plus 2 (one pixel above
    // and one below).
    EXPECT_EQ(menu.GetRect(), RectLTRB(100, 50, 100 + widest + 40, 50 + 4 * rowHeight + 2));
    EXPECT_EQ(menu.Items()[1]->rect, RectLTRB(100, 51 + rowHeight, 100 + widest + 40, 51 + 2 * rowHeight));
}

TEST_F(VirMenuTest, EmptyMenuStaysInvisible)
{
    CVirMenu empty(&sink);
    // With no items, Show leaves the menu hidden and Paint draws nothing, so the sampled pixel
    // stays fully transparent.
    empty.Show(10, 10);
    EXPECT_EQ(empty.IsVisible(), 0);
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    empty.Paint(painter);
    painter.end();
    EXPECT_EQ(image.pixel(20, 20), 0u);
}

struct ClickCase {
    const char* name;
    int row;           // -1: outside every item
    int downResult;
    QStringList downCalls;
    int upResult;
    QStringList upCalls;
    int visibleAfter;
};

TEST_F(VirMenuTest, PressAndReleaseTable)
{
    // A press returns the item's id. Submenu items call OnMenu on the press and stay open after
    // the release. A plain enabled item calls OnMenu on the release and closes, and a disabled
    // plain item closes without calling it.
    const ClickCase cases[] = {
        {"enabled item", 0, 10, {"Redraw"}, 1, {"Redraw", "Menu 100 10"}, 0},
        {"submenu item", 1, 11, {"Menu 100 11", "Redraw"}, 1, {"Redraw", "Menu 100 11"}, 1},
        {"disabled item", 2, 12, {"Redraw"}, 1, {"Redraw"}, 0},
        {"disabled submenu", 3, 13, {"Menu 100 13", "Redraw"}, 1, {"Redraw"}, 1},
    };
    for (const ClickCase& c : cases) {
        // Show is called again each round because the previous release may have hidden the menu.
        menu.Show(100, 50);
        sink.calls.clear();
        EXPECT_EQ(menu.OnLButtonDown(110, RowY(c.row)), c.downResult) << c.name;
        EXPECT_EQ(sink.calls, c.downCalls) << c.name;
        sink.calls.clear();
        EXPECT_EQ(menu.OnLButtonUp(110, RowY(c.row)), c.upResult) << c.name;
        EXPECT_EQ(sink.calls, c.upCalls) << c.name;
        EXPECT_EQ(menu.IsVisible(), c.visibleAfter) << c.name;
    }
}

TEST_F(VirMenuTest, OutsideReleaseKeepsOpenOutsidePressCloses)
{
    // A release outside returns 0, keeps the menu open and calls nothing. A press outside closes
    // the menu and asks for a single redraw.
    EXPECT_EQ(menu.OnLButtonUp(10, 10), 0);
    EXPECT_EQ(menu.IsVisible(), 1);
    EXPECT_TRUE(sink.calls.isEmpty());
    EXPECT_EQ(menu.OnLButtonDown(10, 10), 0);
    EXPECT_EQ(menu.IsVisible(), 0);
    EXPECT_EQ(sink.calls, QStringList{"Redraw"});
}

TEST_F(VirMenuTest, HoverReportsSubmenusOnceAndKeepsTheLastHighlight)
{
    EXPECT_EQ(menu.OnMouseMove(110, RowY(1)), 1);
    EXPECT_EQ(sink.calls, (QStringList{"Menu 100 11", "Redraw"}));
    sink.calls.clear();
    // Moving within the same row reports nothing.
    EXPECT_EQ(menu.OnMouseMove(120, RowY(1) + 1), 1);   // same item: nothing
    EXPECT_TRUE(sink.calls.isEmpty());
    EXPECT_EQ(menu.OnMouseMove(110, RowY(3)), 1);       // disabled submenu item: no OnMenu
    EXPECT_EQ(sink.calls, QStringList{"Redraw"});
    EXPECT_EQ(menu.OnMouseMove(10, 10), 0);
    // Leaving the menu returns 0 but keeps the hover index on the last hovered item, 3.
    EXPECT_EQ(menu.GetHoverIndex(), 3);
}

TEST_F(VirMenuTest, EnteringAPlainItemHidesTheSubmenu)
{
    std::unique_ptr<CVirMenu> sub;
    menu.CreateSubMenu(sub);
    sub->AddItem(1, "x", 0, 0, 1);
    sub->Show(0, 0);
    // Hovering an item without a submenu hides the submenu created through the parent menu.
    menu.OnMouseMove(110, RowY(0));
    EXPECT_EQ(sub->IsVisible(), 0);
}

TEST(VirMenu, ItemsWithIdZeroCanNeverBeChosen)
{
    RecordingMenuSink sink;
    CVirMenu menu(&sink);
    menu.AddItem(0, "Zero", 0, 0, 1);
    menu.Show(0, 0);
    sink.calls.clear();
    // An item with id 0 never reaches OnMenu, and both press and release return 0. The menu is
    // shown again so the release is also tried on a visible menu.
    EXPECT_EQ(menu.OnLButtonDown(5, 5), 0);
    menu.Show(0, 0);
    EXPECT_EQ(menu.OnLButtonUp(5, 5), 0);
    EXPECT_FALSE(sink.calls.join(' ').contains("Menu"));
}

TEST_F(VirMenuTest, HoveredItemIsFilled)
{
    menu.OnMouseMove(110, RowY(0));
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    menu.Paint(painter);
    painter.end();
    // Pixels are sampled 3 in from the right edge, in row 0 (hovered) and row 2 (not hovered).
    const QRgb hovered = image.pixel(menu.GetRect().right - 3, RowY(0));
    const QRgb plain = image.pixel(menu.GetRect().right - 3, RowY(2));
    EXPECT_EQ(hovered, qRgba(239, 213, 162, 255));
    EXPECT_EQ(plain, qRgba(255, 255, 255, 255));
}

// The submenu marker of a row shorter than twice its inset is still a triangle, not a dash.
TEST_F(VirMenuTest, SubmenuMarkerOfAShortRowKeepsItsHeight)
{
    ASSERT_LT(rowHeight, 30);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    menu.Paint(painter);
    painter.end();
    const RectLTRB row = menu.Items()[1]->rect;
    int top = row.bottom, bottom = row.top;
    // Scans one column, 11 pixels in from the row's right edge, for dark pixels to find the
    // marker's top and bottom. The row's outermost pixels are skipped.
    for (int y = row.top + 1; y < row.bottom - 1; ++y) {
        const QRgb c = image.pixel(row.right - 11, y);
        if (qGray(c) < 128) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // The marker must span at least a third of the row height minus 2 pixels.
    EXPECT_GE(bottom - top, rowHeight / 3 - 2) << "marker from " << top << " to " << bottom;
}

} // namespace
