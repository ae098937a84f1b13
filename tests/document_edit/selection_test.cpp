// Selection and object commands of the document: every command on one and on several
// selected objects, on locked objects and with nothing selected; one undo state per
// change; results that survive saving and opening.

#include "EditDoc.h"

#include "Clock.h"
#include "PenNodeCurve.h"
#include "PenNodeFixFigure.h"
#include "PenNodeLine.h"
#include "RecordLimits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The enumerators are used as indexes into kScenarioNames and into CommandCase::after, so their
// order must match both arrays: One is 0, Several 1, Locked 2 and None 3.
enum Scenario { One, Several, Locked, None };
// These names appear only in SCOPED_TRACE messages, so a failure reports the scenario by name
// rather than by index.
const char* const kScenarioNames[] = {"one selected", "several selected", "one of them locked", "nothing selected"};

// A: 100..160, B: 300..360, C: 500..560 (bounds 70 x 30 from y 95).
void ThreeBars(EditDoc& doc, Scenario s)
{
    // The page has to exist before Add is called, because each Add below puts its bar on the
    // current page.
    doc.NewPage(Color(0xFFFFFFFFu));
    // A, B and C sit 200 apart in x, so a bar's first point identifies its letter, and the
    // expected strings print each bar at its bounds, five left of and above its points.
    PenNode* a = doc.Add(Bar(1, 100, 100, 160, 120));
    PenNode* b = doc.Add(Bar(1, 300, 100, 360, 120));
    doc.Add(Bar(1, 500, 100, 560, 120));
    // One selects B alone, Several selects A and B, and Locked selects A and B as well but then
    // locks A; None leaves all three unselected.
    if (s == One || s == Several || s == Locked)
        b->SetState(StateSelected);
    if (s == Several || s == Locked)
        a->SetState(StateSelected);
    if (s == Locked)
        a->SetLock(1);
}

// The undo ring's end moves on by one for each stored state, so subtracting two readings gives the
// number of states a command added.
int UndoEnd(const EditDoc& doc)
{
    return doc.GetUndoRing().End();
}

// One command and what the page should look like after it in each Scenario; the run callback gets
// a fresh document every time.
struct CommandCase {
    const char* name;
    std::function<void(EditDoc&)> run;
    const char* after[4];   // by scenario; nullptr: the page is unchanged
};

// This passes handle 2 with a unit scale and no rotation, so the selection is only translated by
// (dx, dy).
void Move(EditDoc& d, float dx, float dy)
{
    d.OnNodeTransformed(2, dx, dy, 1, 1, 0);
}

} // namespace

// In the expected strings, * marks a selected object, L a locked one, h or v a flip and G[...] a
// group. Copies are listed after the three bars in the order they were made. A locked A never
// moves, and with nothing selected every command leaves the page unchanged.
TEST(SelectionCommands, EveryCommandOnEverySelection)
{
    // Worked scale of B by 2 about its centre: its bounds 295..365 by 95..125 have centre (330,
    // 110), so width 140 and height 60 give B(260,80). A 90-degree rotation swaps the sides to 30
    // by 70 about the same centre, giving B(315,75). With several objects selected, each one turns
    // about its own centre, so A goes to (60,80) and (115,75). Paste puts copies 20 right and 20
    // down, and Clone and Mirror put them 70 right, next to the original. Ungrouping several
    // objects gives back B before A.
    const CommandCase cases[] = {
        {"move by a handle", [](EditDoc& d) { Move(d, 10, 5); },
         {"A(95,95) B(305,100)* C(495,95)", "A(105,100)* B(305,100)* C(495,95)", "A(95,95)*L B(305,100)* C(495,95)",
          nullptr}},
        {"scale by a handle", [](EditDoc& d) { d.OnNodeTransformed(4, 0, 0, 2, 2, 0); },
         {"A(95,95) B(260,80)* C(495,95)", "A(60,80)* B(260,80)* C(495,95)", "A(95,95)*L B(260,80)* C(495,95)",
          nullptr}},
        {"rotate by a handle", [](EditDoc& d) { d.OnNodeTransformed(1, 0, 0, 1, 1, 90); },
         {"A(95,95) B(315,75)* C(495,95)", "A(115,75)* B(315,75)* C(495,95)", "A(95,95)*L B(315,75)* C(495,95)",
          nullptr}},
        {"rotate by the menu", [](EditDoc& d) { d.RotateSelected(90); },
         {"A(95,95) B(315,75)* C(495,95)", "A(115,75)* B(315,75)* C(495,95)", "A(95,95)*L B(315,75)* C(495,95)",
          nullptr}},
        {"FlipHorizontal", [](EditDoc& d) { d.FlipHorizontal(); },
         {"A(95,95) B(295,95)*h C(495,95)", "A(95,95)*h B(295,95)*h C(495,95)", "A(95,95)*L B(295,95)*h C(495,95)",
          nullptr}},
        {"FlipVertical", [](EditDoc& d) { d.FlipVertical(); },
         {"A(95,95) B(295,95)*v C(495,95)", "A(95,95)*v B(295,95)*v C(495,95)", "A(95,95)*L B(295,95)*v C(495,95)",
          nullptr}},
        {"MirrorHorizontal", [](EditDoc& d) { d.MirrorHorizontal(); },
         {"A(95,95) B(295,95)* C(495,95) B(365,95)*h",
          "A(95,95)* B(295,95)* C(495,95) A(165,95)*h B(365,95)*h",
          "A(95,95)*L B(295,95)* C(495,95) A(165,95)*Lh B(365,95)*h", nullptr}},
        {"MirrorVertical", [](EditDoc& d) { d.MirrorVertical(); },
         {"A(95,95) B(295,95)* C(495,95) B(295,125)*v",
          "A(95,95)* B(295,95)* C(495,95) A(95,125)*v B(295,125)*v",
          "A(95,95)*L B(295,95)* C(495,95) A(95,125)*Lv B(295,125)*v", nullptr}},
        {"Copy", [](EditDoc& d) { d.Copy(); }, {nullptr, nullptr, nullptr, nullptr}},
        {"Copy, Paste", [](EditDoc& d) { d.Copy(); d.Paste(); },
         {"A(95,95) B(295,95)* C(495,95) B(315,115)*",
          "A(95,95)* B(295,95)* C(495,95) A(115,115)* B(315,115)*",
          "A(95,95)*L B(295,95)* C(495,95) A(115,115)*L B(315,115)*", nullptr}},
        {"Cut", [](EditDoc& d) { d.Cut(); }, {"A(95,95) C(495,95)", "C(495,95)", "A(95,95)*L C(495,95)", nullptr}},
        {"Clone", [](EditDoc& d) { d.CloneSelectedOffset(); },
         {"A(95,95) B(295,95)* C(495,95) B(365,95)*",
          "A(95,95)* B(295,95)* C(495,95) A(165,95)* B(365,95)*",
          "A(95,95)*L B(295,95)* C(495,95) A(165,95)*L B(365,95)*", nullptr}},
        {"Lock", [](EditDoc& d) { d.SetLockSelected(1); },
         {"A(95,95) B(295,95)*L C(495,95)", "A(95,95)*L B(295,95)*L C(495,95)",
          "A(95,95)*L B(295,95)*L C(495,95)", nullptr}},
        {"Unlock", [](EditDoc& d) { d.SetLockSelected(0); },
         {nullptr, nullptr, "A(95,95)* B(295,95)* C(495,95)", nullptr}},
        {"Delete", [](EditDoc& d) { d.DeleteSelected(); },
         {"A(95,95) C(495,95)", "C(495,95)", "A(95,95)*L C(495,95)", nullptr}},
        {"Combine", [](EditDoc& d) { d.InsertCombination(); },
         {"A(95,95) C(495,95) G[B(295,95)]*", "C(495,95) G[A(95,95) B(295,95)]*",
          "A(95,95)*L C(495,95) G[B(295,95)]*", nullptr}},
        {"Combine, Cancel Combine", [](EditDoc& d) { d.InsertCombination(); d.Ungroup(); },
         {"A(95,95) C(495,95) B(295,95)", "C(495,95) B(295,95) A(95,95)", "A(95,95)*L C(495,95) B(295,95)",
          nullptr}},
        {"drag 100 right with Drag Copy", [](EditDoc& d) { Move(d, 100, 0); d.DragCopySelected(); },
         {"A(95,95) B(295,95)* C(495,95) B(395,95)",
          "A(95,95)* B(295,95)* C(495,95) A(195,95) B(395,95)",
          "A(95,95)*L B(295,95)* C(495,95) A(95,95)L B(395,95)", nullptr}},
    };
    // Every command runs against every scenario, so this one test holds 72 separate runs.
    for (const CommandCase& c : cases) {
        for (Scenario s : {One, Several, Locked, None}) {
            SCOPED_TRACE(std::string(c.name) + ", " + kScenarioNames[s]);
            // Each run builds a new document, so selection, undo states and the clipboard cannot
            // carry over from one run to the next.
            EditDoc doc;
            ThreeBars(doc, s);
            // This is saved before the baseline is read, so the states made while building the
            // page are not counted against the command.
            doc.SaveUndoState();
            const std::string before = Describe(doc.Page());
            const int states = UndoEnd(doc);

            c.run(doc);
            doc.SaveUndoState();   // as the main window does after the command
            const std::string after = Describe(doc.Page());
            // A null entry means the command must leave the page exactly as it was before.
            EXPECT_EQ(after, c.after[s] ? std::string(c.after[s]) : before);
            // A command that changes the page must add exactly one undo state, and one that
            // changes nothing must add none, even though SaveUndoState is still called.
            EXPECT_EQ(UndoEnd(doc) - states, c.after[s] ? 1 : 0);

            // Whatever the command produced has to come back unchanged after a save and a reopen.
            // A failed ASSERT here ends the whole test, not just this run.
            auto opened = SavedAndOpened(doc);
            ASSERT_TRUE(opened);
            EXPECT_EQ(Describe(opened->Page()), after);
        }
    }
}

// Each stacking command must move a single selected object. Running it on the object already at
// the end, on two selected objects or on none leaves the order as it was.
TEST(SelectionCommands, StackingActsOnASingleSelection)
{
    // order lists the bars from the first page object to the last; selected holds indexes of the
    // objects to select before the command runs.
    struct Case {
        const char* name;
        std::function<void(EditDoc&)> run;
        std::vector<int> selected;
        const char* order;
    } cases[] = {
        {"On Top", [](EditDoc& d) { d.BringToFront(); }, {2}, "ABDEC"},
        {"Move Up", [](EditDoc& d) { d.BringForward(); }, {2}, "ABDCE"},
        {"On Bottom", [](EditDoc& d) { d.SendToBack(); }, {2}, "CABDE"},
        {"Move Down", [](EditDoc& d) { d.SendBackward(); }, {2}, "ACBDE"},
        {"On Top of the top-most", [](EditDoc& d) { d.BringToFront(); }, {4}, "ABCDE"},
        {"Move Up of the top-most", [](EditDoc& d) { d.BringForward(); }, {4}, "ABCDE"},
        {"On Bottom of the lowest", [](EditDoc& d) { d.SendToBack(); }, {0}, "ABCDE"},
        {"Move Down of the lowest", [](EditDoc& d) { d.SendBackward(); }, {0}, "ABCDE"},
        {"On Top with two selected", [](EditDoc& d) { d.BringToFront(); }, {1, 2}, "ABCDE"},
        {"Move Down with two selected", [](EditDoc& d) { d.SendBackward(); }, {1, 2}, "ABCDE"},
        {"On Top with nothing selected", [](EditDoc& d) { d.BringToFront(); }, {}, "ABCDE"},
    };
    // Each case starts from a new five-bar page, so none of them depends on an order left behind
    // by another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditDoc doc;
        doc.NewPage(Color(0xFFFFFFFFu));
        // The bars are placed with left x at 100, 300, 500, 700 and 900, and letters A to E follow
        // that page order.
        for (int i = 0; i < 5; ++i)
            doc.Add(Bar(1, 100 + 200 * i, 100, 160 + 200 * i, 120));
        for (int i : c.selected)
            doc.At(i)->SetState(StateSelected);
        doc.SaveUndoState();
        const int states = UndoEnd(doc);
        // The redraw count is read before the command, so only redraws caused by the command
        // itself are checked.
        const int redraws = doc.redraws;
        c.run(doc);
        doc.SaveUndoState();
        std::string order;
        for (const auto& o : doc.Page()->Objects())
            order += char('A' + (o->GetPoints()[0].x - 100) / 200);
        EXPECT_EQ(order, c.order);
        // Only a command that changed the order may add an undo state.
        EXPECT_EQ(UndoEnd(doc) - states, order == "ABCDE" ? 0 : 1);
        // More than one selected: not even a redraw.
        EXPECT_EQ(doc.redraws > redraws, c.selected.size() <= 1);
        auto opened = SavedAndOpened(doc);
        ASSERT_TRUE(opened);
        EXPECT_EQ(Describe(opened->Page()), Describe(doc.Page()));
    }
}

// Each command is applied to four selected objects of different kinds while a fifth curve stays
// unselected. The result is checked on the live page and again after a reopen, and a command whose
// case has defaults must also become the document's default.
TEST(SelectionCommands, AttributesOfTheSelection)
{
    // Selected: a curve, a line, a fixed figure and a brush stroke; not selected: a curve.
    const QString sound = testsupport::scratchDir() + QStringLiteral("/bell.wav");
    {
        QFile f(sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF....WAVE");
    }
    // check is called twice, once on the edited page and once on the reopened one. defaults may be
    // null, and then no default is checked.
    struct Case {
        const char* name;
        std::function<void(EditDoc&)> run;
        std::function<void(PageNode*)> check;
        std::function<void(EditDoc&)> defaults;
    } cases[] = {
        {"SetPenColor",
         [](EditDoc& d) { d.SetPenColor(Color(255, 0, 200, 0)); },
         [](PageNode* p) {
             // Objects 0 to 3 are the selected curve, line, figure and brush stroke; object 4 is
             // the unselected curve.
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(p->Objects()[size_t(i)]->GetColor(), Color(255, 0, 200, 0)) << i;
             // The unselected curve keeps the pen colour it was created with.
             EXPECT_EQ(p->Objects()[4]->GetColor(), Color(255, 255, 0, 0));
         },
         [](EditDoc& d) { EXPECT_EQ(d.GetPenColor(), Color(255, 0, 200, 0)); }},
        {"SetLineWidth",
         [](EditDoc& d) { d.SetLineWidth(7.0f); },
         [](PageNode* p) {
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(p->Objects()[size_t(i)]->GetPenWidth(), 7.0f) << i;
             // The unselected curve keeps its width of 2.
             EXPECT_EQ(p->Objects()[4]->GetPenWidth(), 2.0f);
         },
         [](EditDoc& d) { EXPECT_EQ(d.GetLineWidth(), 7.0f); }},
        {"ApplyDashKind: curves and lines only",
         [](EditDoc& d) { d.ApplyDashKind(3); },
         [](PageNode* p) {
             EXPECT_EQ(static_cast<PenNode_Curve*>(p->Objects()[0].get())->GetDashKind(), 3);
             EXPECT_EQ(static_cast<PenNode_Line*>(p->Objects()[1].get())->GetDashKind(), 3);
             // The brush stroke (index 3) is selected, yet it keeps dash kind 1, just like the
             // unselected curve.
             EXPECT_EQ(static_cast<PenNode_Curve*>(p->Objects()[3].get())->GetDashKind(), 1);
             EXPECT_EQ(static_cast<PenNode_Curve*>(p->Objects()[4].get())->GetDashKind(), 1);
         },
         [](EditDoc& d) { EXPECT_EQ(d.GetDashKind(), 3); }},
        {"ApplyCapKind: curves and lines only",
         [](EditDoc& d) { d.ApplyCapKind(4); },
         [](PageNode* p) {
             EXPECT_EQ(static_cast<PenNode_Curve*>(p->Objects()[0].get())->GetCapKind(), 4);
             EXPECT_EQ(static_cast<PenNode_Line*>(p->Objects()[1].get())->GetCapKind(), 4);
             // The selected brush stroke keeps cap kind 0, just like the unselected curve.
             EXPECT_EQ(static_cast<PenNode_Curve*>(p->Objects()[3].get())->GetCapKind(), 0);
             EXPECT_EQ(static_cast<PenNode_Curve*>(p->Objects()[4].get())->GetCapKind(), 0);
         },
         [](EditDoc& d) { EXPECT_EQ(d.GetCapKind(), 4); }},
        {"SetAlphaOfSelected 50 percent",
         [](EditDoc& d) { d.SetAlphaOfSelected(50); },
         [](PageNode* p) {
             // A transparency of 50 percent gives alpha 128, the same value the
             // TransparencyPercentToAlpha table expects.
             EXPECT_EQ(p->Objects()[0]->GetColor().GetA(), 128);
             EXPECT_EQ(p->Objects()[1]->GetColor().GetA(), 128);
             EXPECT_EQ(p->Objects()[4]->GetColor().GetA(), 255);
         },
         nullptr},
        {"SetFillColor: figures only",
         [](EditDoc& d) { d.SetFillColor(Color(255, 0, 0, 250)); },
         [](PageNode* p) {
             // Only the figure can take a fill. Because a selection exists, the page background
             // stays as it was.
             EXPECT_EQ(static_cast<PenNode_FixFigure*>(p->Objects()[2].get())->GetFillColor(), Color(255, 0, 0, 250));
             EXPECT_EQ(p->GetBackgroundColor(), Color(0xFFFFFFFFu));
         },
         [](EditDoc& d) { EXPECT_EQ(d.GetFillColor(), Color(255, 0, 0, 250)); }},
        {"SetLinkSounds: object sound only",
         [sound](EditDoc& d) { d.SetLinkSounds(QString(), sound); },
         [](PageNode* p) {
             // The first argument is empty, so only the selected objects get a link and the page
             // keeps no sound.
             EXPECT_FALSE(p->Objects()[0]->GetLink().isEmpty());
             EXPECT_TRUE(p->Objects()[4]->GetLink().isEmpty());
             EXPECT_TRUE(p->GetLinkSound().isEmpty());
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditDoc doc;
        doc.NewPage(Color(0xFFFFFFFFu));
        // The curve, the line, the figure and the brush stroke are added in this order, which
        // fixes the indexes that the check callbacks use.
        doc.Add(Bar(PenNodeType::Curve, 100, 100, 160, 120));
        auto line = CreatePenNode(PenNodeType::Line);
        line->AddPointXY(300, 100, 1, 0);
        line->AddPointXY(360, 120, 1, 0);
        doc.Add(std::move(line));
        auto fig = CreatePenNode(PenNodeType::FixFigure);
        RectLTRB r(500, 100, 560, 160);
        fig->SetProperty(15, {&r});
        doc.Add(std::move(fig));
        doc.Add(Bar(PenNodeType::Brush, 700, 100, 760, 120));
        doc.Add(Bar(PenNodeType::Curve, 900, 100, 960, 120));
        // Objects 0 to 3 are selected, and the last curve stays out of the selection.
        for (int i = 0; i < 4; ++i)
            doc.At(i)->SetState(StateSelected);
        doc.SaveUndoState();
        const int states = UndoEnd(doc);
        c.run(doc);
        doc.SaveUndoState();
        // An attribute command on a mixed selection still adds only one undo state, even when some
        // kinds ignore it.
        EXPECT_EQ(UndoEnd(doc) - states, 1);
        c.check(doc.Page());
        if (c.defaults)
            c.defaults(doc);
        auto opened = SavedAndOpened(doc);
        ASSERT_TRUE(opened);
        c.check(opened->Page());
    }
}

// With no selection, these commands may change only the document's defaults. Setting the fill
// colour and the image are the exceptions, and they act on the page itself.
TEST(SelectionCommands, AttributesWithNothingSelected)
{
    EditDoc doc;
    doc.NewPage(Color(0xFFFFFFFFu));
    doc.Add(Bar(PenNodeType::Curve, 100, 100, 160, 120));
    const int redraws = doc.redraws;
    // The flag is cleared first, so the IsModified check below shows whether any of these commands
    // marked the document as changed.
    doc.SetModified(0);
    doc.SetPenColor(Color(255, 1, 2, 3));
    doc.SetLineWidth(9.0f);
    doc.SetAlphaOfSelected(20);
    doc.ApplyDashKind(5);
    doc.ApplyCapKind(6);
    doc.SetLinkSounds(QString(), QStringLiteral("/nowhere/bell.wav"));
    // Without a selection only the defaults change: no redraw, nothing to save.
    EXPECT_EQ(doc.redraws, redraws);
    EXPECT_EQ(doc.IsModified(), 0);
    EXPECT_EQ(doc.GetDashKind(), 5);
    EXPECT_EQ(doc.GetCapKind(), 6);
    // SetLinkSounds gave the curve no link, even with a path that does not exist.
    EXPECT_TRUE(doc.At(0)->GetLink().isEmpty());
    EXPECT_EQ(doc.GetPenColor(), Color(255, 1, 2, 3));
    EXPECT_EQ(doc.GetLineWidth(), 9.0f);
    // The curve keeps its own colour and width while the defaults change around it.
    EXPECT_EQ(doc.At(0)->GetColor(), Color(255, 255, 0, 0));
    EXPECT_EQ(doc.At(0)->GetPenWidth(), 2.0f);

    // The fill colour without a selection: the background of a plain page only.
    doc.SetFillColor(Color(255, 10, 20, 30));
    EXPECT_EQ(doc.Page()->GetBackgroundColor(), Color(255, 10, 20, 30));
    // From here on the current page is an image page, so the next fill colour changes only the
    // default, not the background.
    doc.NewImagePage(QString());
    doc.SetFillColor(Color(255, 40, 50, 60));
    EXPECT_EQ(doc.Page()->GetBackgroundColor(), Color(0xFFFFFFFFu));
    EXPECT_EQ(doc.GetFillColor(), Color(255, 40, 50, 60));

    // An image without a selection becomes the background of an image page.
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    // This acts on the image page made above, which is why the dynamic_cast to PageNode_Image is
    // expected to succeed.
    doc.SetImageOfSelected(&picture);
    auto* imagePage = dynamic_cast<PageNode_Image*>(doc.Page());
    ASSERT_TRUE(imagePage && imagePage->GetImage());
    EXPECT_EQ(imagePage->GetImage()->size(), QSize(4, 4));

    // A texture without a selection does nothing.
    const int before = doc.redraws;
    doc.SetTextureOfSelected(&picture);
    EXPECT_EQ(doc.redraws, before);

    // Without a page only the defaults change.
    EditDoc empty;
    empty.SetPenColor(Color(255, 9, 9, 9));
    empty.DeleteSelected();
    empty.Paste();
    EXPECT_EQ(empty.GetPenColor(), Color(255, 9, 9, 9));
    EXPECT_EQ(empty.CountSelected(), 0);
}

// The table shows 0 percent as fully opaque at 255. 100 percent and anything above it give 1
// rather than 0, and negative percents give 255.
TEST(SelectionCommands, TransparencyPercentToAlpha)
{
    const struct {
        int percent;
        int alpha;
    } cases[] = {{0, 255}, {1, 253}, {50, 128}, {99, 3}, {100, 1}, {150, 1}, {-20, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(FileNode::AlphaOfPercent(c.percent), c.alpha) << c.percent;
}

// SelectInRect returns how many objects it selected. A rectangle drawn from right to left or
// bottom to top works the same way, and an object is selected only if its bounds lie entirely
// inside it. A very small rectangle acts as a point and selects the top-most object there, but a
// rectangle 6 wide and 0 high already counts as a rectangle.
TEST(SelectionCommands, SelectingByRectangleOrPoint)
{
    struct Case {
        const char* name;
        RectLTRB rect;
        int count;
        const char* selected;
    } cases[] = {
        {"rubber band around A and B", {90, 90, 370, 130}, 2, "AB"},
        {"rubber band drawn up and left", {370, 130, 90, 90}, 2, "AB"},
        {"rubber band cutting B", {90, 90, 340, 130}, 1, "A"},
        {"a point on B selects the top-most there", {300, 100, 303, 103}, 1, "B"},
        {"a point beside everything", {50, 50, 52, 52}, 0, ""},
        {"six pixels wide is a rectangle", {300, 100, 306, 100}, 0, ""},
    };
    // Every case starts from three unselected bars, so the selected string shows only what
    // SelectInRect chose.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditDoc doc;
        ThreeBars(doc, None);
        EXPECT_EQ(doc.SelectInRect(c.rect), c.count);
        std::string selected;
        for (const auto& o : doc.Page()->Objects())
            if (o->GetState() == StateSelected)
                selected += char('A' + (o->GetPoints()[0].x - 100) / 200);
        EXPECT_EQ(selected, c.selected);
    }
}

// AreSelectedLocked gives 1 only when every selected object is locked. In the Locked scenario A is
// locked but B is not, so it still gives 0.
TEST(SelectionCommands, LockedSelection)
{
    const struct {
        Scenario s;
        int locked;
    } cases[] = {{One, 0}, {Several, 0}, {Locked, 0}, {None, 0}};
    for (const auto& c : cases) {
        EditDoc doc;
        ThreeBars(doc, c.s);
        EXPECT_EQ(doc.AreSelectedLocked(), c.locked) << kScenarioNames[c.s];
    }
    EditDoc doc;
    ThreeBars(doc, Locked);
    // Once B is locked too, both selected objects are locked and the answer becomes 1.
    doc.At(1)->SetLock(1);
    EXPECT_EQ(doc.AreSelectedLocked(), 1);
}

// In the Locked scenario only B moves. After 17 moves of (1, 2), the offset is (17, 34) and B's
// bounds go from (295,95) to (312,129). RevertDragOffset puts B back and clears the offset.
TEST(SelectionCommands, HandleMovesKeepTheDragOffsetAndRecordEveryEighth)
{
    EditDoc doc;
    ThreeBars(doc, Locked);
    doc.StartRecording();
    const size_t steps = doc.Recorder().Steps().size();
    for (int i = 0; i < 17; ++i)
        Move(doc, 1, 2);
    EXPECT_EQ(doc.GetDragOffsetX(), 17.0f);
    EXPECT_EQ(doc.GetDragOffsetY(), 34.0f);
    EXPECT_EQ(doc.Recorder().Steps().size(), steps + 3);   // calls 1, 9 and 17
    EXPECT_EQ(Describe(doc.Page()), "A(95,95)*L B(312,129)* C(495,95)");
    doc.RevertDragOffset();
    EXPECT_EQ(Describe(doc.Page()), "A(95,95)*L B(295,95)* C(495,95)");
    EXPECT_EQ(doc.GetDragOffsetX(), 0.0f);

    // Without a selection nothing moves and nothing is counted.
    EditDoc bare;
    ThreeBars(bare, None);
    bare.StartRecording();
    const size_t bareSteps = bare.Recorder().Steps().size();
    Move(bare, 5, 5);
    EXPECT_EQ(bare.GetDragOffsetX(), 0.0f);
    EXPECT_EQ(bare.Recorder().Steps().size(), bareSteps);
}

// Both fingers land inside A's bounds, so TwoFingerStart selects A and builds the static layer
// once.
TEST(SelectionCommands, TwoFingersSelectAndRedrawEveryFifthMove)
{
    EditDoc doc;
    ThreeBars(doc, None);
    doc.TwoFingerStart(PointI(110, 105), PointI(150, 115));
    EXPECT_EQ(Describe(doc.Page()), "A(95,95)* B(295,95) C(495,95)");
    EXPECT_EQ(doc.staticLayers, 1);
    for (int i = 1; i <= 11; ++i)
        doc.TwoFingerTransform(PointI(110 + i, 105), PointI(150 + i, 115));
    EXPECT_EQ(doc.selectedLayers, 3);   // moves 1, 6 and 11

    // Fingers beside every object select nothing and start nothing.
    EditDoc other;
    ThreeBars(other, None);
    other.TwoFingerStart(PointI(10, 400), PointI(20, 400));
    EXPECT_EQ(other.staticLayers, 0);
    other.TwoFingerTransform(PointI(10, 400), PointI(30, 400));
    EXPECT_EQ(other.selectedLayers, 0);
}

// Every copy gets the same tick, so the document itself has to keep each new identity apart from
// those already present. C is given B's identity plus one so that the obvious next value is
// already taken.
TEST(SelectionCommands, CopiesGetIdentitiesNoOtherObjectCarries)
{
    SetTickSource([] { return 777u; });   // every copy made in the same millisecond
    EditDoc doc;
    ThreeBars(doc, One);
    // C already carries the identity next to B's.
    doc.At(2)->SetCreationTick(doc.At(1)->GetCreationTick() + 1);
    doc.MirrorHorizontal();
    doc.Copy();
    doc.Paste();
    doc.Paste();
    doc.CloneSelectedOffset();
    Move(doc, 50, 0);
    doc.DragCopySelected();
    // The fixed tick source is removed before the checks, so any later test uses the real clock
    // again.
    SetTickSource(nullptr);
    std::vector<int32_t> ids;
    for (const auto& o : doc.Page()->Objects())
        ids.push_back(o->GetCreationTick());
    // A sorted copy puts equal identities next to each other, where adjacent_find finds them.
    std::vector<int32_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << ids.size() << " objects";
    // The size check confirms that the mirror, the pastes, the clone and the drag copy really
    // added objects.
    EXPECT_GT(ids.size(), 10u);
}

TEST(SelectionCommands, MirrorMatchesTheCornerMapping)
{
    // A flip maps the transformed bounds' corners (L,T), (R,T), (L,B) onto (R,T), (L,T),
    // (R,B) (left-right) or (L,B), (R,B), (L,T) (top-bottom), after the object's own transform.
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        EditDoc doc;
        doc.NewPage(Color(0xFFFFFFFFu));
        PenNode* n = doc.Add(Bar(1, 100, 100, 160, 120));
        // The translation gives the object a transform of its own before the flip, so the mirror
        // has to be applied after it.
        n->Translate(10, 20);
        n->SetState(StateSelected);
        RectXYWH b;
        n->GetTransformedBounds(b);
        // Worked numbers: the bounds run from 95 to 165 and are shifted by 10, so L is 105 and R
        // is 175. The translated point at x 110 must then map to 280 - 110 = 170.
        const double L = b.X, T = b.Y, R = b.X + b.Width, B = b.Y + b.Height;
        horizontal ? doc.FlipHorizontal() : doc.FlipVertical();
        const Matrix& m = n->GetMatrix();
        // The stored points go where the mirror sends their earlier positions.
        const QPointF before(100 + 10, 100 + 20);
        const QPointF after = m.Map(QPointF(100, 100));
        if (horizontal) {
            EXPECT_NEAR(after.x(), L + R - before.x(), 1e-3);
            EXPECT_NEAR(after.y(), before.y(), 1e-3);
        } else {
            EXPECT_NEAR(after.x(), before.x(), 1e-3);
            EXPECT_NEAR(after.y(), T + B - before.y(), 1e-3);
        }
        RectXYWH again;
        n->GetTransformedBounds(again);
        // A flip mirrors the object within its own bounds, so the transformed bounds come out
        // exactly as they were.
        EXPECT_EQ(again, b);
    }
}

TEST(SelectionCommands, CombineWithNothingSelectedMakesNoGroup)
{
    // An empty group would have no extent and catch every click on the page.
    EditDoc doc;
    ThreeBars(doc, None);
    doc.InsertCombination();
    EXPECT_EQ(Describe(doc.Page()), "A(95,95) B(295,95) C(495,95)");
    // A click near the page corner selects nothing, so no empty group was left behind to catch it.
    EXPECT_EQ(doc.SelectInRect(RectLTRB(0, 0, 2, 2)), 0);
}

// Each InsertCombination wraps the group made by the one before, which stays selected at the end
// of the page, so the page keeps three objects while the depth grows by one each time. One level
// beyond kMaxNesting is refused with one message, and the page and the undo ring stay as they
// were.
TEST(SelectionCommands, GroupsNestOnlyAsDeepAsADocumentOpens)
{
    EditDoc doc;
    ThreeBars(doc, One);
    for (int i = 0; i < record::kMaxNesting; ++i)
        doc.InsertCombination(); // each time around the group made before
    ASSERT_EQ(doc.Count(), 3);
    const auto* group = dynamic_cast<const PenNode_Combination*>(doc.At(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->NestingDepth(), record::kMaxNesting);
    EXPECT_TRUE(doc.messages.isEmpty());

    const std::string before = Describe(doc.Page());
    const int undoEnd = UndoEnd(doc);
    doc.InsertCombination();
    EXPECT_EQ(doc.messages.size(), 1);
    EXPECT_EQ(Describe(doc.Page()), before);
    EXPECT_EQ(UndoEnd(doc), undoEnd);

    // What the program made opens again.
    const QString path = testsupport::scratchDir() + QStringLiteral("/deep.inkd");
    // A group at the deepest allowed level must save and then load again unchanged.
    ASSERT_TRUE(doc.SaveFile(path));
    EditDoc reopened;
    ASSERT_TRUE(reopened.LoadFile(path));
    EXPECT_EQ(Describe(reopened.Page()), before);
}

TEST(SelectionCommands, ClearPageAndViewCommands)
{
    EditDoc doc;
    ThreeBars(doc, One);
    // The flag is cleared first, so the check below shows whether ClearPage marked the document as
    // modified.
    doc.SetModified(0);
    const int changes = doc.pageChanges;
    doc.ClearPage();
    EXPECT_EQ(doc.Count(), 0);
    // ClearPage removes every object and counts one page change, but it does not mark the document
    // as modified.
    EXPECT_EQ(doc.pageChanges, changes + 1);
    EXPECT_EQ(doc.IsModified(), 0);

    // ZoomIn depends on the screen size, so a fixed size makes the expected width repeatable. The
    // size is reset at the end so later tests are not affected.
    SetScreenSizeForTests(QSize(1000, 800));
    EditDoc view;
    ThreeBars(view, One);
    view.ZoomIn();   // the selected object only, about its centre
    RectXYWH b;
    view.At(1)->GetTransformedBounds(b);
    // B was 70 wide and is now about 77, while its centre stays at 330. A is unselected and does
    // not change.
    EXPECT_NEAR(b.Width, 77, 1);
    EXPECT_NEAR(b.X + b.Width / 2.0, 330, 1);
    EXPECT_EQ(Describe(view.At(0)), "A(95,95)");
    view.DeselectAll();
    EXPECT_EQ(view.CountSelected(), 0);
    // Panning by (10, 20) moves A's bounds from (95,95) to (105,115), and B's bounds move by the
    // same 10 in x.
    view.PanPage(0, 0, 10, 20);
    EXPECT_EQ(view.Page()->GetPanX(), 10.0f);
    EXPECT_EQ(Describe(view.At(0)), "A(105,115)");
    RectXYWH panned;
    view.At(1)->GetTransformedBounds(panned);
    EXPECT_EQ(panned.X, b.X + 10);
    view.ResetPan();
    EXPECT_EQ(Describe(view.At(0)), "A(95,95)");
    SetScreenSizeForTests(QSize());
}
