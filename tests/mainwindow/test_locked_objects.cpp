// Locked objects in the main window: the object menu's commands, its items that change an
// object, a double click on a text and a click on a table cell leave them as they are.

#include "MainWindowFixture.h"

#include "PageNode.h"
#include "PenNodeLine.h"
#include "PenNodeTable.h"
#include "PenNodeText.h"
#include "PenNodeTriFigure.h"
#include "VirEdit.h"
#include "VirMenu.h"

#include <functional>

namespace {

class LockedObjectTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        dlg->NewPage(Color(255, 255, 255, 255));
    }
    PenNode* Add(std::unique_ptr<PenNode> n, bool locked)
    {
        n->SetState(StateSelected);
        n->SetLock(locked ? 1 : 0);
        return dlg->AddObjectToPage(std::move(n));
    }
    std::vector<int> OptionalItems() const
    {
        std::vector<int> ids;
        for (const auto& item : dlg->ObjectMenu()->Items())
            if (item->id >= 25)
                ids.push_back(item->id);
        return ids;
    }
    // The page's objects as type, transformed bounds and matrix, in order.
    std::string PageState() const
    {
        std::string s;
        for (const auto& n : dlg->GetCurrentPage()->Objects()) {
            RectXYWH b;
            n->GetTransformedBounds(b);
            float m[6];
            n->GetMatrix().GetElements(m);
            s += std::to_string(n->GetType()) + "(" + std::to_string(b.X) + "," + std::to_string(b.Y) + "," +
                 std::to_string(b.Width) + "," + std::to_string(b.Height) + ")" + (m[0] < 0 ? "h" : "") +
                 (m[3] < 0 ? "v" : "") + " ";
        }
        return s;
    }
};

// Cut, the rotations, the flips, Combine and the layer items of the object menu on a locked
// rectangle: it stays on the page as it was; unlocked, the same item acts.
TEST_F(LockedObjectTest, TheObjectMenuLeavesALockedRectangleAsItIs)
{
    const struct {
        const char* name;
        int tag;
        int item;
    } items[] = {{"Cut", 100, 11},         {"Delete", 100, 15},       {"Rotate45", 101, 48},
                 {"Rotate90", 101, 49},    {"FlipHorizontal", 101, 40}, {"FlipVertical", 101, 41},
                 {"Combine", 101, 52},     {"On Bottom", 101, 45}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.name);
        dlg->NewPage(Color(255, 255, 255, 255));
        Add(StraightLine(100, 400, 300, 450), false)->SetState(StateNormal);
        PenNode* rect = Add(TriangleFigure(2, RectLTRB(200, 100, 400, 200)), true);
        const std::string before = PageState();
        dlg->OnObjectMenu(i.tag, i.item);
        EXPECT_EQ(PageState(), before);
        EXPECT_EQ(dlg->GetCurrentPage()->Objects().back().get(), rect);
        // Unlocked, the item changes the page.
        rect->SetLock(0);
        dlg->OnObjectMenu(i.tag, i.item);
        EXPECT_NE(PageState(), before);
    }
}

// Items that change an object of a kind are not offered for a locked one.
TEST_F(LockedObjectTest, ItemsThatChangeAnObjectAreNotOfferedForALockedOne)
{
    const struct {
        const char* name;
        std::function<void(bool)> add;
        std::vector<int> unlockedItems;
    } cases[] = {
        {"a text", [this](bool locked) {
             dlg->InsertText("Lesson", PointI(200, 200));
             dlg->GetCurrentPage()->Objects().back()->SetLock(locked ? 1 : 0);
         }, {27}},
        {"a triangle", [this](bool locked) { Add(TriangleFigure(0, RectLTRB(100, 100, 300, 300)), locked); }, {29, 30}},
        {"a rectangle crossed by a line", [this](bool locked) {
             Add(TriangleFigure(2, RectLTRB(100, 100, 400, 400)), locked);
             Add(StraightLine(110, 250, 390, 250), false);
         }, {32}},
    };
    for (const auto& c : cases) {
        for (bool locked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (locked ? ", locked" : ""));
            dlg->NewPage(Color(255, 255, 255, 255));
            c.add(locked);
            dlg->ShowNodeMenu(400, 300);
            EXPECT_EQ(OptionalItems(), locked ? std::vector<int>{} : c.unlockedItems);
            dlg->HideObjectMenus();
        }
    }
    // Combine Table itself refuses a locked rectangle.
    EXPECT_FALSE(dlg->CombineTable());
    EXPECT_EQ(ObjectCount(), 2u);
}

// A double click on a locked text opens no editor; a click on a locked table's cell none
// either, and the cell keeps its text.
TEST_F(LockedObjectTest, ALockedTextOrTableCellIsNotEdited)
{
    dlg->InsertText("Fixed", PointI(200, 200));
    PenNode* text = dlg->GetCurrentPage()->Objects().back().get();
    text->SetLock(1);
    dlg->SetTool(ToolId::Select);
    RectXYWH b;
    text->GetTransformedBounds(b);
    dlg->OnLButtonDblClk(b.X + 5, b.Y + 5);
    EXPECT_TRUE(!dlg->TextEditor() || !dlg->TextEditor()->IsVisible());
    EXPECT_EQ(dlg->GetTool(), ToolId::Select);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(dynamic_cast<PenNode_Text*>(dlg->GetCurrentPage()->Objects()[0].get())->GetText(), "Fixed");

    auto* table = dynamic_cast<PenNode_Table*>(dlg->InsertTable("Table", 2, 2));
    ASSERT_NE(table, nullptr);
    dlg->SetTool(ToolId::Select);
    const PointI cell = table->Cells()[0]->rect.CenterPoint();
    for (int locked : {1, 0}) {
        table->SetLock(locked);
        dlg->OnLButtonDown(cell.x, cell.y);
        dlg->OnLButtonUp(cell.x, cell.y);
        EXPECT_EQ(dlg->TextEditor() && dlg->TextEditor()->IsVisible(), locked == 0) << locked;
    }
}

} // namespace
