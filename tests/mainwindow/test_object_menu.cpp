// The object menu: items by selection, placement at the screen's edges, the submenu's
// side, actions on a small document, the table and chart dialogs from their function ids
// and the menu, tapped table cells, and the table made from a rectangle and lines.

#include "MainWindowFixture.h"

#include "ChartSettingDlg.h"
#include "CustomKeysDlg.h"
#include "FigureKinds.h"
#include "MathsCurveSettingDlg.h"
#include "PageNode.h"
#include "StrokeSettingDlg.h"
#include "PenNodeDataGraph.h"
#include "PenNodeFormula.h"
#include "PenNodeLine.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeStroke.h"
#include "PenNodeTable.h"
#include "PenNodeText.h"
#include "PenNodeTriFigure.h"
#include "TableSettingDlg.h"
#include "VirEdit.h"
#include "VirMenu.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ObjectMenuTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(RegisterFigureKinds());
        Start();
        dlg->NewPage(Color(255, 255, 255, 255));
    }
    void TearDown() override
    {
        // Clears the modal dialog hook before the base teardown. Several tests install hooks whose
        // lambdas capture their own locals by reference (opened, for one), so a hook left in place
        // would point at dead stack data in a later test.
        CTessaroDlg::SetModalDialogHook({});
        MainWindowTest::TearDown();
    }

    // Sets the selection state before the page takes ownership, and returns the pointer the page
    // hands back so tests can check lock, matrix and flags later. The default of true means each
    // added object joins the selection that the object menu reads.
    PenNode* Add(std::unique_ptr<PenNode> n, bool selected = true)
    {
        n->SetState(selected ? StateSelected : StateNormal);
        return dlg->AddObjectToPage(std::move(n));
    }
    // Keeps the menu's own order, so comparing with a whole vector also checks where each item
    // sits.
    std::vector<int> MenuIds() const
    {
        std::vector<int> ids;
        for (const auto& item : dlg->ObjectMenu()->Items())
            ids.push_back(item->id);
        return ids;
    }
    // With nothing selected the menu shows only ids 10 to 24, and never 18. Ids of 25 and above
    // are the ones that depend on the selection, so this leaves out the fixed part.
    std::vector<int> Optional() const
    {
        std::vector<int> ids;
        for (int id : MenuIds())
            if (id >= 25)
                ids.push_back(id);
        return ids;
    }
    // Returns the current page's objects of type T in page order, skipping every other kind.
    // Objects on other pages are never counted, which is why some tests open a new page for each
    // case.
    template <typename T>
    std::vector<T*> ObjectsOf() const
    {
        std::vector<T*> out;
        for (const auto& n : dlg->GetCurrentPage()->Objects())
            if (auto* t = dynamic_cast<T*>(n.get()))
                out.push_back(t);
        return out;
    }
};

TEST_F(ObjectMenuTest, FixedItemsAlwaysAndOptionalItemsBySelection)
{
    // With an empty selection, exactly the fourteen fixed items appear, in this order.
    dlg->ShowNodeMenu(400, 300);
    EXPECT_EQ(MenuIds(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24}));
    EXPECT_TRUE(dlg->IsObjectMenuVisible());

    // One formula: Calculate, checked while its result shows; two formulas: none.
    auto* f = static_cast<PenNode_Formula*>(Add(std::make_unique<PenNode_Formula>()));
    f->SetMode(1);
    dlg->ShowNodeMenu(400, 300);
    EXPECT_EQ(Optional(), std::vector<int>{25});
    EXPECT_EQ(dlg->ObjectMenu()->FindItem(25)->checked, 1);
    // A second selected formula removes item 25, so Calculate is offered only when exactly one
    // formula is selected.
    Add(std::make_unique<PenNode_Formula>());
    dlg->ShowNodeMenu(400, 300);
    EXPECT_TRUE(Optional().empty());
    // Only the selection is cleared: both formulas stay on the page but no longer count towards
    // the menu's items.
    dlg->DeselectAll();

    // A triangle, a chart and a rectangle crossed by a line, together.
    PenNode* tri = Add(TriangleFigure(0, RectLTRB(10, 10, 110, 110)));
    // A flags value of 2 has bit 1 set and bit 0 clear. That is why the check below expects item
    // 30 to be checked and item 29 not (compare ActionsOnASmallDocument, where 30 adds 2 to the
    // flags).
    tri->SetFigureFlags(2);
    auto chart = std::make_unique<PenNode_DataGraph>();
    chart->SetData(DataTable());
    Add(std::move(chart));
    Add(TriangleFigure(2, RectLTRB(200, 200, 400, 300)));
    // The line at y 250 runs across the middle of the 200-to-300 rectangle from 210 to 390, the
    // same kind of divider the combine-table tests accept.
    Add(StraightLine(210, 250, 390, 250));
    dlg->ShowNodeMenu(400, 300);
    // For this mixed selection, each optional item shows exactly once, in ascending id order.
    EXPECT_EQ(Optional(), (std::vector<int>{29, 30, 31, 32}));
    EXPECT_EQ(dlg->ObjectMenu()->FindItem(29)->checked, 0);
    EXPECT_EQ(dlg->ObjectMenu()->FindItem(30)->checked, 1);

    // A text offers Phoneticize; a stroke-order object offers Set Strokes, which opens the
    // stroke dialog.
    dlg->DeselectAll();
    Add(std::make_unique<PenNode_Text>());
    dlg->ShowNodeMenu(400, 300);
    EXPECT_EQ(Optional(), std::vector<int>{27});
    dlg->DeselectAll();
    Add(std::make_unique<PenNode_Stroke>());
    dlg->ShowNodeMenu(400, 300);
    EXPECT_EQ(Optional(), std::vector<int>{26});
    bool shown = false;
    // The hook presses Cancel, so the dialog returns at once instead of waiting for input. It is
    // cleared straight after the call because the lambda captures the local shown by reference.
    CTessaroDlg::SetStrokeDialogHook([&](CStrokeSettingDlg& d) {
        shown = true;
        d.CancelButton()->click();
    });
    // Dispatched through OnObjectMenu with the menu's tag, not through OnMenu as the other actions
    // are.
    dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 26);
    CTessaroDlg::SetStrokeDialogHook({});
    EXPECT_TRUE(shown);
    // A function curve offers Set MathsCurve, which opens the curve dialog.
    dlg->DeselectAll();
    Add(std::make_unique<PenNode_MathsCurve>());
    dlg->ShowNodeMenu(400, 300);
    EXPECT_EQ(Optional(), std::vector<int>{28});
    bool curveShown = false;
    // This hook only records that the dialog was opened and presses no button.
    CTessaroDlg::SetCurveDialogHook([&](CMathsCurveSettingDlg&) { curveShown = true; });
    dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 28);
    CTessaroDlg::SetCurveDialogHook({});
    EXPECT_TRUE(curveShown);
}

TEST_F(ObjectMenuTest, PlacementKeepsTheMenuOnTheScreen)
{
    dlg->ShowNodeMenu(400, 300);
    // The size is measured at an unconstrained spot and reused below. For example, if w were 200,
    // the right-edge case at x 795 would expect left 800 - 200 - 10 = 590.
    const RectLTRB r = dlg->ObjectMenu()->GetRect();
    const int w = r.Width(), h = r.Height();
    ASSERT_GT(w, 0);
    // Keeps the bottom case's expected top, 590 - h - 20, above zero on the 600-pixel screen.
    ASSERT_LT(h + 30, 600);
    struct Case {
        const char* name;
        int x, y;
        int left, top;
    } cases[] = {
        {"centred below the point", 400, 100, 400 - w / 2, 105},
        {"left edge", 5, 100, 10, 105},
        {"right edge", 795, 100, 800 - w - 10, 105},
        {"bottom edge", 400, 590, 400 - w / 2, 590 - h - 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->ShowNodeMenu(c.x, c.y);
        EXPECT_EQ(dlg->ObjectMenu()->GetRect().left, c.left);
        EXPECT_EQ(dlg->ObjectMenu()->GetRect().top, c.top);
    }
    // A submenu that would leave the screen opens left of its item.
    dlg->ShowNodeMenu(795, 100);
    // Item 16 opens a submenu of four entries instead of acting. At x 795 there is no room to its
    // right, so the submenu's right edge meets the item's left edge.
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 16);
    ASSERT_TRUE(dlg->ObjectSubmenu());
    const MenuItem* rotate = dlg->ObjectMenu()->FindItem(16);
    EXPECT_EQ(dlg->ObjectSubmenu()->GetRect().right, rotate->rect.left);
    EXPECT_EQ(dlg->ObjectSubmenu()->Items().size(), 4u);
    dlg->ShowNodeMenu(100, 100);
    // Near the left edge, item 20's submenu opens to the right: its left edge equals the menu's
    // right edge and its top lines up with the item's top.
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 20);
    rotate = dlg->ObjectMenu()->FindItem(20);
    EXPECT_EQ(dlg->ObjectSubmenu()->GetRect().left, dlg->ObjectMenu()->GetRect().right);
    EXPECT_EQ(dlg->ObjectSubmenu()->GetRect().top, rotate->rect.top);
}

TEST_F(ObjectMenuTest, ActionsOnASmallDocument)
{
    PenNode* a = Add(TriangleFigure(2, RectLTRB(100, 100, 200, 200)));
    // Left unselected, so lock, rotate and delete pass it by and it survives to the end.
    Add(TriangleFigure(0, RectLTRB(300, 100, 400, 200)), false);
    // Lock, then the checked Lock unlocks.
    dlg->ShowNodeMenu(150, 150);
    // Choosing Lock also closes the menu, which is why the menu is shown again before its check is
    // read.
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 14);
    EXPECT_EQ(a->GetLock(), 1);
    EXPECT_FALSE(dlg->IsObjectMenuVisible());
    dlg->ShowNodeMenu(150, 150);
    EXPECT_EQ(dlg->ObjectMenu()->FindItem(14)->checked, 1);
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 14);
    EXPECT_EQ(a->GetLock(), 0);
    // Drag copy toggles the document's flag and shows its check.
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 22);
    EXPECT_EQ(dlg->GetDragCopy(), 1);
    dlg->ShowNodeMenu(150, 150);
    EXPECT_EQ(dlg->ObjectMenu()->FindItem(22)->checked, 1);
    // Rotate 90 from the submenu turns the selection and closes both menus.
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 16);
    // Id 49 belongs to the submenu's tag, not the main menu's. Any non-identity matrix counts as
    // having turned the object.
    dlg->OnMenu(CTessaroDlg::kObjectSubmenuTag, 49);
    EXPECT_FALSE(dlg->IsObjectMenuVisible());
    EXPECT_NE(a->GetMatrix(), Matrix());
    // Clone adds a copy; Delete removes the selection.
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 13);
    EXPECT_EQ(ObjectCount(), 3u);
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 15);
    EXPECT_EQ(ObjectCount(), 1u);
    // Incircle flips bit 0 of each selected triangle.
    dlg->GetCurrentPage()->Objects()[0]->SetState(StateSelected);
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 29);
    EXPECT_EQ(dlg->GetCurrentPage()->Objects()[0]->GetFigureFlags(), 1);
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 30);
    EXPECT_EQ(dlg->GetCurrentPage()->Objects()[0]->GetFigureFlags(), 3);
}

TEST_F(ObjectMenuTest, PointerGoesToTheMenuFirst)
{
    PenNode* a = Add(TriangleFigure(2, RectLTRB(100, 100, 200, 200)));
    dlg->ShowNodeMenu(400, 300);
    const MenuItem* del = dlg->ObjectMenu()->FindItem(15);
    const PointI at = del->rect.CenterPoint();
    // A press and release on the Delete item reach the menu before the page's tools, so the
    // selected triangle is deleted rather than drawn over.
    dlg->OnLButtonDown(at.x, at.y);
    dlg->OnLButtonUp(at.x, at.y);
    EXPECT_EQ(ObjectCount(), 0u);
    (void)a;
    // A press beside the menu closes it and draws nothing.
    dlg->SetTool(ToolId::Curve);
    dlg->ShowNodeMenu(400, 300);
    // With the curve tool active and the menu open, a stroke away from the menu only closes the
    // menu. The page keeps zero objects.
    Stroke({QPoint(10, 10), QPoint(50, 50)});
    EXPECT_FALSE(dlg->IsObjectMenuVisible());
    EXPECT_EQ(ObjectCount(), 0u);
}

TEST_F(ObjectMenuTest, CombineTableFromARectangleAndLines)
{
    // The rectangle's transformed bounds are R; dividers must cross its middle.
    PenNode* rect = Add(TriangleFigure(2, RectLTRB(100, 100, 400, 400)));
    // The expected sizes are taken from the transformed bounds, not from the 100-to-400 rectangle,
    // so any margin the figure adds is allowed for.
    RectXYWH R;
    rect->GetTransformedBounds(R);
    Add(StraightLine(110, 200, 390, 200));   // row divider
    // Where a divider's two ends differ, their average is used: (300 + 302) / 2 = 301. The column
    // divider likewise gives (250 + 252) / 2 = 251.
    Add(StraightLine(110, 300, 390, 302));   // row divider
    Add(StraightLine(250, 110, 252, 390));   // column divider
    Add(StraightLine(320, 130, 320, 200));   // too short for a column
    Add(StraightLine(120, 120, 380, 380));   // diagonal: neither
    Add(StraightLine(150, 150, 150, 150));   // no length
    Add(StraightLine(500, 200, 700, 200));   // midpoint outside
    PenNode* other = Add(TriangleFigure(0, RectLTRB(600, 400, 700, 500)), false);
    other->SetState(StateNormal);
    // Three rows come from two row dividers plus one, and two columns from one column divider plus
    // one. The four other lines are selected but count as neither.
    ASSERT_TRUE(dlg->CanCombineTable());
    ASSERT_TRUE(dlg->CombineTable());
    const auto tables = ObjectsOf<PenNode_Table>();
    ASSERT_EQ(tables.size(), 1u);
    // The rectangle and all selected lines are gone; the unselected triangle stays.
    EXPECT_EQ(ObjectCount(), 2u);
    PenNode_Table* t = tables[0];
    EXPECT_EQ(t->GetRows(), 3);
    EXPECT_EQ(t->GetColumns(), 2);
    EXPECT_EQ(t->GetTitle(), "Table");
    EXPECT_EQ(t->GetState(), StateSelected);
    // Row 0 runs from 35 below the bounds' top down to the first divider, and column 0 from 15
    // right of the bounds' left to 251. The last row and column end at the bounds' far edges.
    EXPECT_EQ(t->GetRowHeight(0), std::abs(200 - R.Y - 35));
    EXPECT_EQ(t->GetRowHeight(1), 101);   // 200 to the average 301
    EXPECT_EQ(t->GetRowHeight(2), std::abs(R.Y + R.Height - 301));
    EXPECT_EQ(t->GetColumnWidth(0), std::abs(251 - (R.X + 15)));
    EXPECT_EQ(t->GetColumnWidth(1), std::abs(R.X + R.Width - 251));
    EXPECT_EQ(dlg->GetTool(), ToolId::Select);
    // Without a line the item is absent and the command does nothing.
    dlg->DeselectAll();
    Add(TriangleFigure(2, RectLTRB(100, 100, 400, 400)));
    EXPECT_FALSE(dlg->CanCombineTable());
    EXPECT_FALSE(dlg->CombineTable());
    // Function button 321 runs the same combine command, and with no line selected it adds
    // nothing: only the first table remains.
    dlg->OnFunctionButton(321);
    EXPECT_EQ(ObjectsOf<PenNode_Table>().size(), 1u);
}

TEST_F(ObjectMenuTest, LineClassificationTable)
{
    // Each case uses the 300-by-300 rectangle from 100 to 400 and one line. Rows and columns stay
    // at 1 when the line is not accepted as a divider.
    struct Case {
        const char* name;
        QLine line;
        int rows, cols;
    } cases[] = {
        {"horizontal across", QLine(110, 250, 390, 250), 2, 1},
        {"vertical across", QLine(250, 110, 250, 390), 1, 2},
        {"steep enough", QLine(240, 110, 260, 390), 1, 2},
        {"just past the ratio", QLine(200, 110, 300, 390), 1, 1},
        {"vertical but short", QLine(250, 200, 250, 300), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, so ObjectsOf finds only this case's table.
        dlg->NewPage(Color(255, 255, 255, 255));
        Add(TriangleFigure(2, RectLTRB(100, 100, 400, 400)));
        Add(StraightLine(c.line.x1(), c.line.y1(), c.line.x2(), c.line.y2()));
        ASSERT_TRUE(dlg->CombineTable());
        const auto tables = ObjectsOf<PenNode_Table>();
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0]->GetRows(), c.rows);
        EXPECT_EQ(tables[0]->GetColumns(), c.cols);
    }
}

TEST_F(ObjectMenuTest, TableDialogInsertsAndATappedCellTakesTheTypedText)
{
    // The expected bounds below are centred on this screen: 475 + 970 / 2 = 960 and 355 + 370 / 2
    // = 540.
    SetScreenSizeForTests(QSize(1920, 1080));
    // Any dialog other than the table dialog fails the test. The hook returns whatever result
    // pressing OK left on the dialog.
    CTessaroDlg::SetModalDialogHook([](QDialog& d) {
        auto* table = dynamic_cast<CTableSettingDlg*>(&d);
        EXPECT_TRUE(table);
        if (table)
            table->OkButton()->click();
        return int(d.result());
    });
    dlg->show();
    dlg->OnFunctionButton(68);
    auto tables = ObjectsOf<PenNode_Table>();
    ASSERT_EQ(tables.size(), 1u);
    PenNode_Table* t = tables[0];
    EXPECT_EQ(t->GetTitle(), "Table");
    EXPECT_EQ(t->GetRows(), 5);
    EXPECT_EQ(t->GetColumns(), 4);
    EXPECT_EQ(t->GetBounds(), RectXYWH(475, 355, 970, 370));
    EXPECT_EQ(t->GetState(), StateSelected);

    dlg->SetTool(ToolId::Select);
    const RectLTRB cell = t->Cells()[5]->rect;
    const PointI at = cell.CenterPoint();
    dlg->OnLButtonDown(at.x, at.y);
    dlg->OnLButtonUp(at.x, at.y);
    ASSERT_TRUE(dlg->TextEditor());
    EXPECT_TRUE(dlg->TextEditor()->IsVisible());
    // The editor opens 2 pixels in from the tapped cell's top-left corner, with an 11-point font.
    EXPECT_EQ(dlg->TextEditor()->GetOrigin(), PointI(cell.left + 2, cell.top + 2));
    EXPECT_FLOAT_EQ(dlg->GetTextFont().emSize, 11.0f);
    dlg->TextEditor()->SetText(QStringLiteral("42 apples"));
    dlg->CommitTextInput();
    EXPECT_EQ(t->Cells()[5]->text, "42 apples");
    EXPECT_FALSE(dlg->TextEditor()->IsVisible());
    // Restores the 800 by 600 screen that the placement test's numbers assume.
    SetScreenSizeForTests(QSize(800, 600));
}

TEST_F(ObjectMenuTest, ChartDialogInsertsThenEditsTheSelectedChart)
{
    int opened = 0;
    // The first opening adds two rows, fills values 1 to 3 and chooses type 2. The second opening,
    // from the menu, checks that the three rows came back and switches to type 0.
    CTessaroDlg::SetModalDialogHook([&](QDialog& d) {
        auto* chart = dynamic_cast<CChartSettingDlg*>(&d);
        EXPECT_TRUE(chart);
        // A non-chart dialog gets 0 and is counted as not opened.
        if (!chart)
            return 0;
        ++opened;
        if (opened == 1) {
            chart->AddButton()->click();
            chart->AddButton()->click();
            for (int i = 0; i < 3; ++i)
                chart->ValueEdit(i)->setText(QString::number(i + 1));
            chart->TypeButton(2)->click();
        } else {
            EXPECT_EQ(chart->RowCount(), 3);
            chart->TypeButton(0)->click();
        }
        return int(d.result());
    });
    dlg->show();
    dlg->OnFunctionButton(69);
    auto charts = ObjectsOf<PenNode_DataGraph>();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0]->GetData().chartType, 2);
    EXPECT_EQ(charts[0]->GetData().items.size(), 3u);
    EXPECT_EQ(charts[0]->GetState(), StateSelected);
    // "Histogram" on the selected chart edits it in place.
    dlg->ShowNodeMenu(400, 300);
    // Item 31 edits the selected chart in place: the page still holds one chart, and only its type
    // changes.
    ASSERT_TRUE(dlg->ObjectMenu()->FindItem(31));
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 31);
    EXPECT_EQ(opened, 2);
    charts = ObjectsOf<PenNode_DataGraph>();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0]->GetData().chartType, 0);
}

// The table and chart dialogs and the combined table act from the custom-key bar over the
// desktop as on the board: the objects wait on the current page for the board's return.
TEST_F(ObjectMenuTest, TableChartAndCombinedTableFromTheBarOverTheDesktop)
{
    // The window stays hidden throughout, so every command arrives through the bar alone.
    ASSERT_FALSE(dlg->isVisible());
    CCustomKeysDlg* bar = dlg->CustomKeys();
    ASSERT_NE(bar, nullptr);
    QStringList opened;
    CTessaroDlg::SetModalDialogHook([&](QDialog& d) {
        if (auto* table = dynamic_cast<CTableSettingDlg*>(&d)) {
            opened << "table";
            table->OkButton()->click();
        } else if (auto* chart = dynamic_cast<CChartSettingDlg*>(&d)) {
            opened << "chart";
            chart->ValueEdit(0)->setText("3");
            chart->TypeButton(1)->click();
        }
        return int(d.result());
    });
    auto click = [&](int id) {
        bar->OnButtonClick(id);
        // Delivers the events posted to the window, so the command the bar queued has run before
        // the checks that follow.
        QCoreApplication::sendPostedEvents(dlg.get());
    };
    click(68);
    click(69);
    EXPECT_EQ(opened, QStringList({"table", "chart"}));
    EXPECT_EQ(ObjectsOf<PenNode_Table>().size(), 1u);
    const auto charts = ObjectsOf<PenNode_DataGraph>();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0]->GetData().chartType, 1);

    dlg->DeselectAll();
    Add(TriangleFigure(2, RectLTRB(100, 100, 400, 400)));
    Add(StraightLine(110, 250, 390, 250));
    click(321);
    EXPECT_EQ(ObjectsOf<PenNode_Table>().size(), 2u);
    // Even the combined table leaves the window hidden. The new table sits on the current page
    // beside the first.
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(ObjectMenuTest, LinkAndAnimationDialogsApplyToThePage)
{
    Add(TriangleFigure(2, RectLTRB(100, 100, 200, 200)));
    dlg->GetCurrentPage()->SetLinkSound(QStringLiteral("/keep/page.mp3"));
    // Presses every button whose text is exactly "Ok", whichever dialog opens.
    CTessaroDlg::SetModalDialogHook([](QDialog& d) {
        const auto buttons = d.findChildren<QPushButton*>();
        for (QPushButton* b : buttons)
            if (b->text() == "Ok")
                b->click();
        return int(d.result());
    });
    dlg->ShowNodeMenu(150, 150);
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 23);
    // Confirming the link dialog leaves the sound already set on the page as it was.
    EXPECT_EQ(dlg->GetCurrentPage()->GetLinkSound(), "/keep/page.mp3");
    dlg->OnMenu(CTessaroDlg::kObjectMenuTag, 24);
    EXPECT_FALSE(dlg->GetCurrentPage()->HasAnimation());
}

} // namespace
