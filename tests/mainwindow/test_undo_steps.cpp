// One undo takes back one action: changes that end in no pointer-up on the page (inserts
// from buttons and dialogs, hand-overs, the object menu, committed text) are undo states of
// their own. Committed text keeps the colour it was typed in.

#include "MainWindowFixture.h"

#include "../document_objects/RecordBuilder.h"

#include "FigureKinds.h"
#include "PageAnimation.h"
#include "PageNode.h"
#include "PenNodePhoneticize.h"
#include "PenNodeTable.h"
#include "PenNodeText.h"
#include "PenNodeType.h"
#include "ResStrip.h"
#include "TableSettingDlg.h"
#include "VirEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <functional>
#include <string>

namespace {

// Two pen colours the tests tell apart only by equality; Page() prints their values, so a colour
// change shows in the page string.
const Color kBlue(255, 0, 0, 255);
const Color kRed(255, 255, 0, 0);

// Drives the main window through its handlers with a picture on disk and dialogs answered without
// a user, so each test can compare page strings before and after undo and redo.
class UndoSteps : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Figure kinds are registered before the window starts; a failure stops the test here
        // rather than in a later insert.
        ASSERT_TRUE(RegisterFigureKinds());
        png = root + "/p.png";
        // A small blue PNG under the test root; the files dialog hook returns it, so the picture
        // button inserts it without asking.
        QImage picture(16, 9, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(png, "PNG"));
        // Every files dialog answers with that one picture, whatever its title or filter.
        CTessaroDlg::SetFilesDialogHook([this](const QString&, const QString&) { return QStringList{png}; });
        // Modal dialogs are not run: a table settings dialog is accepted through its OK button,
        // and each dialog's result is returned as it stands, so inserts that ask first still
        // finish.
        CTessaroDlg::SetModalDialogHook([](QDialog& d) {
            if (auto* table = dynamic_cast<CTableSettingDlg*>(&d))
                table->OkButton()->click();
            return int(d.result());
        });
        Start();
        dlg->show();
    }
    void TearDown() override
    {
        // The hooks are static setters, so they are cleared before the base teardown and cannot
        // reach the next test's window.
        CTessaroDlg::SetFilesDialogHook({});
        CTessaroDlg::SetModalDialogHook({});
        MainWindowTest::TearDown();
    }

    // The page in one line: each object's kind, L when locked, H when hidden, its place and
    // width, its colour and pen width, its text or its cells' texts.
    std::string Page() const
    {
        std::string s;
        for (const auto& o : dlg->GetCurrentPage()->Objects()) {
            RectXYWH b;
            o->GetTransformedBounds(b);
            // Bounds are the transformed ones, so a move changes the string; height is left out. A
            // locked curve at (100,100), 150 wide, reads as its type, then L, then @100,100,150#,
            // its colour value, / and its pen width.
            s += (s.empty() ? "" : " ") + std::to_string(o->GetType()) + (o->GetLock() ? "L" : "") +
                 (o->GetState() == StateHidden ? "H" : "") + "@" +
                 std::to_string(b.X) + "," + std::to_string(b.Y) + "," + std::to_string(b.Width) + "#" +
                 std::to_string(o->GetColor().GetValue()) + "/" + std::to_string(o->GetPenWidth());
            if (auto* text = dynamic_cast<const PenNode_Text*>(o.get()))
                s += ":" + text->GetText().toStdString();
            if (auto* table = dynamic_cast<const PenNode_Table*>(o.get()))
                for (const auto& cell : table->Cells())
                    s += cell->text.isEmpty() ? "" : ":" + cell->text.toStdString();
        }
        return s;
    }

    // Chooses the text tool with button 62 and clicks once at (x,y) to open the editor there; the
    // text stays uncommitted until a later step ends the editing.
    void TypeText(int x, int y, const QString& text)
    {
        dlg->OnFunctionButton(62);
        dlg->OnLButtonDown(x, y);
        dlg->OnLButtonUp(x, y);
        ASSERT_TRUE(dlg->TextEditor() && dlg->TextEditor()->IsVisible());
        dlg->TextEditor()->SetText(text);
    }

    // Moves tick on before the press and 10 more before the release, so two taps in a row are
    // never taken as a double tap.
    void Tap(int x, int y)
    {
        tick += 1000;   // no double tap
        dlg->OnLButtonDown(x, y);
        tick += 10;
        dlg->OnLButtonUp(x, y);
    }

    // The key press goes straight to the window through Qt's event dispatch, after the clock has
    // moved on.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        tick += 1000;   // no repeat of the last key
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(dlg.get(), &e);
    }

    QString png;
};

// Each case makes one change that ends without a pointer-up on the page, between two curve
// strokes; the page strings then check that undo takes back the second stroke alone, then the
// change, and that redo replays both in order.
TEST_F(UndoSteps, OneUndoAfterAChangeWithoutPointerUpTakesTheNextStrokeAlone)
{
    // A line record led by Int(0) with its two end points, and an arc record led by Int(2) with a
    // point and three floats written as text.
    const QByteArray line = RecordBuilder().Int(0).Point(500, 100).Point(600, 150).Bytes();
    const QByteArray arc = RecordBuilder().Int(2).Point(500, 300).FloatText("40.000000").FloatText("30.000000")
                               .FloatText("120.000000").Bytes();
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"picture button", [&] { dlg->OnFunctionButton(61); }},
        {"line hand-over", [&] { dlg->OnCopyData(100, line); }},
        {"arc hand-over", [&] { dlg->OnCopyData(100, arc); }},
        {"text left for another tool", [&] {
             // The text is left open in the editor; button 20 ends the editing, and that commit is
             // the action.
             TypeText(300, 400, QStringLiteral("Lesson"));
             dlg->OnFunctionButton(20);
         }},
        {"object menu paste", [&] {
             // The rectangle (90,90)-(270,230) encloses the first stroke, which runs from
             // (100,100) to (250,220), so that stroke is selected.
             dlg->SetTool(ToolId::Select);
             dlg->SelectInRect(RectLTRB(90, 90, 270, 230));
             dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 10);
             // Two menu commands in a row, the second named paste by the case; the stroke that
             // follows must still undo alone, leaving the pair's result.
             dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 12);
         }},
        {"two-finger gesture", [&] {
             dlg->SetTool(ToolId::Select);
             dlg->OnTouchInputs({{15000, 15000, 1, TouchDown}, {20000, 20000, 2, TouchDown}});
             for (int i = 1; i <= 8; ++i)
                 dlg->OnTouchInputs({{15000 - i * 300, 15000, 1, TouchMove}, {20000 + i * 300, 20000, 2, TouchMove}});
             // Eight moves of 300 each spread the fingers; the last message lifts only the first
             // finger at the place it reached, 15000 - 8*300 = 12600.
             dlg->OnTouchInputs({{12600, 15000, 1, TouchUp}, {22400, 20000, 2, TouchMove}});
         }},
        {"object menu lock", [&] {
             dlg->SetTool(ToolId::Select);
             dlg->SelectInRect(RectLTRB(90, 90, 270, 230));
             dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 14);
         }},
        {"delete key", [&] {
             dlg->SetTool(ToolId::Select);
             dlg->SelectInRect(RectLTRB(90, 90, 270, 230));
             Key(Qt::Key_Delete);
         }},
        {"rotate key", [&] {
             dlg->SetTool(ToolId::Select);
             dlg->SelectInRect(RectLTRB(90, 90, 270, 230));
             // Ctrl+K on the selection, the key the case calls rotate.
             Key(Qt::Key_K, Qt::ControlModifier);
         }},
        {"clear page", [&] { dlg->OnFunctionButton(120); }},
        {"zoom in", [&] { dlg->OnFunctionButton(111); }},
        {"colour of the selection", [&] {
             dlg->SetTool(ToolId::Select);
             dlg->SelectInRect(RectLTRB(90, 90, 270, 230));
             // Setting the pen colour while the stroke is selected recolours it with no pointer-up
             // of its own.
             dlg->PenAttributes()->SetPenColor(kBlue);
         }},
        {"width of the selection", [&] {
             dlg->SetTool(ToolId::Select);
             dlg->SelectInRect(RectLTRB(90, 90, 270, 230));
             dlg->PenAttributes()->SetLineWidth(12.0f);
         }},
    };
    // Each case starts from a fresh white page with one curve, so first, acted and second are the
    // three states undo and redo must move between.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->NewPage(Color(255, 255, 255, 255));
        dlg->SetTool(ToolId::Curve);
        Stroke({{100, 100}, {150, 150}, {200, 200}, {250, 220}});
        const std::string first = Page();
        c.act();
        const std::string acted = Page();
        // Guards the case: an action that changed nothing could not be told apart from its undo.
        ASSERT_NE(acted, first);
        dlg->SetTool(ToolId::Curve);
        tick += 2000;   // no mouse message made from a touch
        Stroke({{100, 500}, {150, 520}, {200, 540}});
        const std::string second = Page();
        // As the expectations show, each press of 115 steps one state back and each press of 116
        // one forward.
        dlg->OnFunctionButton(115);
        EXPECT_EQ(Page(), acted);
        dlg->OnFunctionButton(115);
        EXPECT_EQ(Page(), first);
        dlg->OnFunctionButton(116);
        EXPECT_EQ(Page(), acted);
        dlg->OnFunctionButton(116);
        EXPECT_EQ(Page(), second);
        // Drawing after one undo keeps what the action made.
        dlg->OnFunctionButton(115);
        // After one undo the page is acted; a new stroke there drops the redo of the old second
        // stroke, so undoing it lands on acted, not first.
        Stroke({{400, 500}, {450, 520}, {500, 540}});
        dlg->OnFunctionButton(115);
        EXPECT_EQ(Page(), acted);
    }
}

// Undo shows what it restores deselected: choosing an object and tapping away are no steps,
// so each undo takes back something that was seen, and a change made to the selection is one
// step. A hidden object is still a step of its own.
TEST_F(UndoSteps, SelectingAndTappingAwayAreNoSteps)
{
    struct Case {
        const char* name;
        bool table;                  // else a red stroke
        std::function<void()> act;   // with the object chosen
        int undos;                   // to the blank page
    };
    // undos counts steps back to the blank page: 1 when the object was only chosen, 2 when the
    // chosen object was also changed.
    const Case cases[] = {
        {"a stroke chosen", false, [] {}, 1},
        {"a stroke made blue through the popup", false, [&] { dlg->PenAttributes()->SetPenColor(kBlue); }, 2},
        {"a stroke hidden by an entrance effect", false,
         [&] { dlg->AddAnimationEffect(CAnimationNode::DropIn); }, 2},
        {"a table's cell typed in", true,
         [&] {
             // The table was the last object added; a tap at its sixth cell's centre opens that
             // cell's editor, and the committed 42 is the change.
             auto* table = dynamic_cast<PenNode_Table*>(dlg->GetCurrentPage()->Objects().back().get());
             ASSERT_TRUE(table);
             const PointI at = table->Cells()[5]->rect.CenterPoint();
             Tap(at.x, at.y);
             ASSERT_TRUE(dlg->TextEditor() && dlg->TextEditor()->IsVisible());
             dlg->TextEditor()->SetText(QStringLiteral("42"));
             dlg->CommitTextInput();
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->NewPage(Color(255, 255, 255, 255));
        dlg->SetDefaultPenColor(kRed);
        std::vector<std::string> seen{Page()};
        if (c.table) {
            // Inserts a table and switches with 119 to the select tool; the assertion below
            // expects the new table to be the one selected object.
            dlg->OnFunctionButton(68);
            dlg->OnFunctionButton(119);
        } else {
            dlg->SetTool(ToolId::Curve);
            Stroke({{100, 100}, {150, 150}, {200, 200}, {250, 220}});
            dlg->OnFunctionButton(119);
            // The stroke passes through (150,150), so a tap there on the select tool chooses it.
            Tap(150, 150);
        }
        ASSERT_EQ(dlg->CountSelected(), 1);
        // Page() does not print selection, so seen[1] is simply the page with the new object.
        seen.push_back(Page());
        c.act();
        // A tap at (700,550), away from every object, deselects; it must not add a step.
        Tap(700, 550);
        ASSERT_EQ(dlg->CountSelected(), 0);
        // Only a changed object gives a third state; for a mere selection seen holds just the
        // blank page and the page with the stroke.
        if (c.undos > 1)
            seen.push_back(Page());
        ASSERT_EQ(int(seen.size()), c.undos + 1);
        ASSERT_NE(seen[1], seen[0]);
        // Walks back from the newest state: with undos 2 the first undo must show seen[1] and the
        // second seen[0], each with nothing selected.
        for (int i = c.undos - 1; i >= 0; --i) {
            dlg->OnFunctionButton(115);
            EXPECT_EQ(Page(), seen[size_t(i)]) << i;
            EXPECT_EQ(dlg->CountSelected(), 0);
        }
        for (int i = 1; i <= c.undos; ++i) {
            dlg->OnFunctionButton(116);
            EXPECT_EQ(Page(), seen[size_t(i)]) << i;
        }
        // Chosen again after the redos: one undo still goes one step back.
        if (!c.table) {
            // Choosing and dropping the stroke again pushes no state, so one undo lands on
            // seen[undos-1], the state before the last.
            Tap(150, 150);
            Tap(700, 550);
            dlg->OnFunctionButton(115);
            EXPECT_EQ(Page(), seen[size_t(c.undos - 1)]);
        }
    }
}

// A lasso erase after an insert is undone alone: the inserted picture stays.
TEST_F(UndoSteps, LassoEraseAfterAnInsertIsUndoneAlone)
{
    // A stroke, then the picture from the files hook: two objects. The lasso square
    // (80,80)-(230,230) encloses the stroke, and the picture is the one left.
    Stroke({{100, 100}, {150, 150}, {200, 200}});
    dlg->OnFunctionButton(61);
    ASSERT_EQ(ObjectCount(), 2u);
    dlg->OnFunctionButton(71);
    Stroke({{80, 80}, {230, 80}, {230, 230}, {80, 230}, {80, 80}});
    ASSERT_EQ(ObjectCount(), 1u);
    const std::string erased = Page();
    // The page string's first field is the kind of the one object left, which must be the image.
    ASSERT_EQ(erased.substr(0, erased.find('@')), std::to_string(PenNodeType::Image));
    // The first undo brings back the erased stroke alone; the second takes the picture away; two
    // redos return to the erased page.
    dlg->OnFunctionButton(115);
    EXPECT_EQ(ObjectCount(), 2u);
    dlg->OnFunctionButton(115);
    EXPECT_EQ(ObjectCount(), 1u);
    dlg->OnFunctionButton(116);
    dlg->OnFunctionButton(116);
    EXPECT_EQ(Page(), erased);
}

// A fill is one step: its picture, deselected by the fill's own pointer-up.
TEST_F(UndoSteps, AFillIsOneStep)
{
    // Counting ring entries makes the check independent of what the ring held before: the fill
    // must add exactly one.
    const int before = dlg->GetUndoRing().Count();
    dlg->OnFunctionButton(91);
    dlg->OnLButtonDown(400, 300);
    dlg->OnLButtonUp(400, 300);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(dlg->GetUndoRing().Count(), before + 1);
    dlg->OnFunctionButton(115);
    EXPECT_EQ(ObjectCount(), 0u);
}

// The committed text is in the colour its editor showed, on every way a text reaches the page.
TEST_F(UndoSteps, CommittedTextKeepsTheColourItWasTypedIn)
{
    // Each case ends the editing in a different way; every one must commit the text in the colour
    // the editor showed.
    struct Case {
        const char* name;
        std::function<void()> commit;
    } cases[] = {
        {"another tool", [&] { dlg->OnFunctionButton(20); }},
        {"the select tool", [&] { dlg->OnFunctionButton(119); }},
        {"a press beside the editor", [&] {
             dlg->OnLButtonDown(600, 500);
             dlg->OnLButtonUp(600, 500);
         }},
        {"a red pen chosen while typing, then another tool", [&] {
             // The pen changes while the editor is open; the committed text must still keep the
             // editor's colour, not the new pen's.
             dlg->OnFunctionButton(300);
             dlg->OnFunctionButton(20);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->NewPage(Color(255, 255, 255, 255));
        // Button 303 is pressed before typing; the editor is then expected to show kBlue, the
        // colour each commit must keep.
        dlg->OnFunctionButton(303);
        TypeText(300, 300, QStringLiteral("Lesson"));
        EXPECT_EQ(dlg->TextEditor()->GetTextColor(), kBlue);
        c.commit();
        ASSERT_GE(ObjectCount(), 1u);
        // On the fresh page the committed text is the first object.
        auto* text = dynamic_cast<PenNode_Text*>(dlg->GetCurrentPage()->Objects()[0].get());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetText(), "Lesson");
        EXPECT_EQ(text->GetColor(), kBlue);
        // Its pinyin is drawn in the text's colour.
        dlg->DeselectAll();
        // Only the text is marked selected, so object menu command 27 acts on it and appends a
        // phoneticize object last.
        text->SetState(StateSelected);
        dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 27);
        auto* pinyin = dynamic_cast<PenNode_Phoneticize*>(dlg->GetCurrentPage()->Objects().back().get());
        ASSERT_TRUE(pinyin);
        EXPECT_EQ(pinyin->GetColor(), kBlue);
    }
}

// A text dropped from the resource strip at (400,300) takes the pen colour set beforehand, with no
// editor involved.
TEST_F(UndoSteps, DroppedTextTakesThePenColour)
{
    dlg->SetDefaultPenColor(kBlue);
    dlg->DropResourceItem(ResDrag_Text, nullptr, QVariant(QStringLiteral("Lesson")), 400, 300);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(dlg->GetCurrentPage()->Objects()[0]->GetColor(), kBlue);
}

// A cell's text is drawn in its table's colour: its editor shows that colour, whatever the
// pen's, and the cell's text is an undo step of its own.
TEST_F(UndoSteps, ACellsEditorShowsTheTablesColourAndItsTextIsAStep)
{
    // A 1920x1080 screen is set for this test and set back to 800x600 at its end.
    SetScreenSizeForTests(QSize(1920, 1080));
    dlg->SetDefaultPenColor(kBlue);
    dlg->OnFunctionButton(68);
    auto* table = dynamic_cast<PenNode_Table*>(dlg->GetCurrentPage()->Objects().back().get());
    ASSERT_TRUE(table);
    // The table takes the pen colour at insert; the pen then turns red, yet the cell editor must
    // still show the table's colour.
    EXPECT_EQ(table->GetColor(), kBlue);
    dlg->SetDefaultPenColor(kRed);
    dlg->SetTool(ToolId::Select);
    const PointI at = table->Cells()[5]->rect.CenterPoint();
    dlg->OnLButtonDown(at.x, at.y);
    dlg->OnLButtonUp(at.x, at.y);
    ASSERT_TRUE(dlg->TextEditor() && dlg->TextEditor()->IsVisible());
    EXPECT_EQ(dlg->TextEditor()->GetTextColor(), kBlue);
    dlg->TextEditor()->SetText(QStringLiteral("42"));
    dlg->CommitTextInput();
    const std::string typed = Page();
    ASSERT_NE(typed.find(":42"), std::string::npos);
    // A stroke after the commit; one undo returning to typed shows the cell's text was a step of
    // its own.
    dlg->SetTool(ToolId::Curve);
    Stroke({{100, 100}, {150, 120}, {200, 140}});
    dlg->OnFunctionButton(115);
    EXPECT_EQ(Page(), typed);
    SetScreenSizeForTests(QSize(800, 600));
}

} // namespace
