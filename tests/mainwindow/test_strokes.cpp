// Stroke-order objects and pinyin in the main window: the double click that plays the
// strokes, the stroke dialog's hand-over and the phoneticized text.

#include "MainWindowFixture.h"
#include "../figures/StrokeFake.h"

#include "PageNode.h"
#include "PenNodePhoneticize.h"
#include "PenNodeStroke.h"
#include "PenNodeType.h"
#include "PinyinAnnotator.h"
#include "StrokeSettingDlg.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

class StrokeWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Every test here gets a stroke source built with 3, which is why the stepping test below
        // expects three strokes before the whole glyph; TearDown puts the source back to null.
        SetStrokeSourceForTests(std::make_shared<FakeStrokes>(3));
    }
    void TearDown() override
    {
        // The dialog hook and the stroke source are set through static calls, so they outlive the
        // window; clearing them here, before the base TearDown, keeps a hook that clicks OK or
        // Cancel from running in a later test's dialog.
        CTessaroDlg::SetStrokeDialogHook({});
        SetStrokeSourceForTests(nullptr);
        MainWindowTest::TearDown();
    }
    PenNode_Stroke* PlaceStroke(CTessaroDlg& w, bool selected)
    {
        auto node = std::make_unique<PenNode_Stroke>();
        // Both objects placed by a test get these same bounds, so the double click lands on both
        // alike and only their selected state decides which one plays.
        node->SetBounds(RectLTRB(100, 100, 290, 0));
        node->SetState(selected ? StateSelected : StateNormal);
        // The pointer is taken before the move, since the page owns the node afterwards; it stays
        // valid only while the page keeps the object.
        PenNode_Stroke* raw = node.get();
        w.GetCurrentPage()->AddObject(std::move(node));
        return raw;
    }
};

TEST_F(StrokeWindowTest, DoubleClickPlaysTheSelectedStrokesOnePerTick)
{
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Select);
    PenNode_Stroke* selected = PlaceStroke(w, true);
    PenNode_Stroke* other = PlaceStroke(w, false);
    // With the select tool, a double click on the selected stroke object starts the stroke-order
    // timer at 1000 ms and steps only that object.
    w.OnLButtonDblClk(150, 150);
    ASSERT_TRUE(w.Timers().IsActive(kTimerStrokeOrder));
    EXPECT_EQ(w.Timers().Interval(kTimerStrokeOrder), 1000);
    EXPECT_TRUE(selected->IsStepping());
    EXPECT_FALSE(other->IsStepping());
    // k = 3 strokes: steps 0, 1, 2, the whole glyph, then the tick that stops the timer.
    std::vector<int> shown;
    int ticks = 0;
    // The cap of 10 ticks ends the loop even if the timer were never stopped, so a failure shows
    // as a wrong count rather than a hang.
    while (w.Timers().IsActive(kTimerStrokeOrder) && ticks < 10) {
        w.StepStrokeOrder();   // what timer 3 runs while the window shows
        ++ticks;
        shown.push_back(selected->GetShownStroke());
    }
    // Trace for 3 strokes: ticks show 0, 1 and 2, a fourth shows the whole glyph as 3, and a fifth
    // stops the timer while still showing 3, giving 5 ticks.
    EXPECT_EQ(ticks, 3 + 2);
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3}));
    EXPECT_FALSE(selected->IsStepping());
}

TEST_F(StrokeWindowTest, TheStrokeDialogHandsItsRecordToTheSelectedObject)
{
    CTessaroDlg& w = Start();
    PenNode_Stroke* stroke = PlaceStroke(w, true);
    CStrokeOrder withOrder;
    withOrder.SetOrder({2, 3, 1});
    stroke->SetCharacter(withOrder);
    // OK straight away keeps the order.
    CTessaroDlg::SetStrokeDialogHook([](CStrokeSettingDlg& dlg) { dlg.OkButton()->click(); });
    w.ShowStrokeDialog();
    // OK without changes hands back the record as it was, order {2, 3, 1}.
    EXPECT_EQ(stroke->Record().GetOrder(), (std::vector<int>{2, 3, 1}));
    // A new character with two strokes picked.
    CTessaroDlg::SetStrokeDialogHook([](CStrokeSettingDlg& dlg) {
        dlg.Edit()->setText(QStringLiteral("口"));
        // The expected order {3, 1} ties the first click, at (100, 160) inside the preview, to
        // stroke 3 and the second, at (30, 30), to stroke 1.
        dlg.OnLButtonDown(dlg.Preview()->pos() + QPoint(1, 1) + QPoint(100, 160));
        dlg.OnLButtonDown(dlg.Preview()->pos() + QPoint(1, 1) + QPoint(30, 30));
        dlg.OkButton()->click();
    });
    w.ShowStrokeDialog();
    EXPECT_EQ(stroke->Record().GetCharacter(), QStringLiteral("口"));
    EXPECT_EQ(stroke->Record().GetOrder(), (std::vector<int>{3, 1}));
    // Only an accepted change marks the document modified; the check expects exactly 1.
    EXPECT_EQ(w.IsModified(), 1);
    // Cancel leaves it.
    CTessaroDlg::SetStrokeDialogHook([](CStrokeSettingDlg& dlg) {
        dlg.Edit()->setText(QStringLiteral("十"));
        dlg.CancelButton()->click();
    });
    w.ShowStrokeDialog();
    // Cancel drops the character typed into the edit, so the record keeps the one accepted before.
    EXPECT_EQ(stroke->Record().GetCharacter(), QStringLiteral("口"));
}

TEST_F(StrokeWindowTest, PhoneticizeReplacesTheSelectedTextWithItsPinyinPicture)
{
    QFile table(root + "/prog/MapTableHZ.dat");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // The map table is written into the program folder before Start() opens the window.
    table.write(QByteArray("\xCE\xD2 wo:\r\n\xC3\xC7 men:\r\n"));
    table.close();
    CTessaroDlg& w = Start();
    PenNode* text = w.InsertText(QStringLiteral("我们"), PointI(100, 100));
    ASSERT_TRUE(text);
    text->SetState(StateSelected);
    const int before = int(w.GetCurrentPage()->Objects().size());
    w.PhoneticizeText();
    const auto& objects = w.GetCurrentPage()->Objects();
    // The count stays the same because the pinyin object takes the text's place rather than being
    // added beside it.
    ASSERT_EQ(int(objects.size()), before);
    // The replacement is expected as the page's last object.
    auto* p = dynamic_cast<PenNode_Phoneticize*>(objects.back().get());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetText(), QStringLiteral("我们"));
    ASSERT_TRUE(p->GetImage());
    EXPECT_EQ(p->GetBounds().Width, p->GetImage()->width());
    // The picture is taller than the render size because a row of pinyin sits above the
    // characters.
    EXPECT_GT(p->GetImage()->height(), p->RenderSize());   // a pinyin row over the characters
    for (const auto& o : objects)
        EXPECT_NE(o->GetType(), PenNodeType::Text);
    // Nothing selected: nothing happens.
    w.PhoneticizeText();
    // After the replacement nothing is selected, so a second call leaves the page as it was.
    EXPECT_EQ(int(w.GetCurrentPage()->Objects().size()), before);
}

} // namespace
