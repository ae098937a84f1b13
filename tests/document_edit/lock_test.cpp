// Locked objects under every command that changes or removes objects: they stay as they
// are, where they are, and on the page, while unlocked ones beside them still change.

#include "EditDoc.h"

#include "PageNode.h"
#include "PenNodeLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A (locked) and B selected, C not: A 100..160, B 300..360, C 500..560.
void LockedAndFree(EditDoc& doc, bool onlyLocked)
{
    doc.NewPage(Color(0xFFFFFFFFu));
    PenNode* a = doc.Add(Bar(1, 100, 100, 160, 120));
    PenNode* b = doc.Add(Bar(1, 300, 100, 360, 120));
    doc.Add(Bar(1, 500, 100, 560, 120));
    a->SetState(StateSelected);
    a->SetLock(1);
    if (!onlyLocked)
        b->SetState(StateSelected);
}

// Colour, width and alpha of an object in one line, for what the descriptions leave out.
std::string Look(const PenNode* n)
{
    const Color c = n->GetColor();
    return std::to_string(c.GetA()) + "," + std::to_string(c.GetR()) + "," + std::to_string(c.GetG()) + "," +
           std::to_string(c.GetB()) + " w" + std::to_string(int(n->GetPenWidth()));
}

} // namespace

// Every command on a selection of one locked object leaves the page exactly as it was,
// saves no undo state and keeps the clipboard.
TEST(LockedObjects, NoCommandChangesOrRemovesThem)
{
    const struct {
        const char* name;
        std::function<void(EditDoc&)> run;
    } cases[] = {
        {"Cut", [](EditDoc& d) { d.Cut(); }},
        {"Delete", [](EditDoc& d) { d.DeleteSelected(); }},
        {"Rotate45", [](EditDoc& d) { d.RotateSelected(45); }},
        {"Rotate270", [](EditDoc& d) { d.RotateSelected(270); }},
        {"FlipHorizontal", [](EditDoc& d) { d.FlipHorizontal(); }},
        {"FlipVertical", [](EditDoc& d) { d.FlipVertical(); }},
        {"Combine", [](EditDoc& d) { d.InsertCombination(); }},
        {"On Top", [](EditDoc& d) { d.BringToFront(); }},
        {"Move Up", [](EditDoc& d) { d.BringForward(); }},
        {"move by a handle", [](EditDoc& d) { d.OnNodeTransformed(2, 10, 5, 1, 1, 0); }},
        {"scale by a handle", [](EditDoc& d) { d.OnNodeTransformed(4, 0, 0, 2, 2, 0); }},
        {"zoom the selection", [](EditDoc& d) { d.ZoomIn(); }},
        {"two fingers", [](EditDoc& d) {
             d.TwoFingerStart(PointI(110, 105), PointI(250, 300));
             d.TwoFingerTransform(PointI(120, 110), PointI(250, 300));
         }},
        {"colour", [](EditDoc& d) { d.SetPenColor(Color(255, 0, 0, 255)); }},
        {"width", [](EditDoc& d) { d.SetLineWidth(9); }},
        {"transparency", [](EditDoc& d) { d.SetAlphaOfSelected(50); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditDoc doc;
        LockedAndFree(doc, true);
        // Something on the clipboard from before: a Cut of locked objects must not lose it.
        doc.DeselectAll();
        doc.At(2)->SetState(StateSelected);
        doc.Copy();
        doc.At(2)->SetState(StateNormal);
        doc.At(0)->SetState(StateSelected);
        doc.SaveUndoState();
        const std::string before = Describe(doc.Page());
        const std::string look = Look(doc.At(0));
        const int states = doc.GetUndoRing().End();

        c.run(doc);
        doc.SaveUndoState();
        EXPECT_EQ(Describe(doc.Page()), before);
        EXPECT_EQ(Look(doc.At(0)), look);
        EXPECT_EQ(doc.GetUndoRing().End(), states);
        ASSERT_EQ(doc.GetClipboard().size(), 1u);
        EXPECT_EQ(Describe(doc.GetClipboard().front().get()), "C(495,95)*");
    }
}

// Beside a locked object the unlocked ones of the same selection still take the command.
TEST(LockedObjects, TheUnlockedOnesOfTheSelectionStillChange)
{
    const struct {
        const char* name;
        std::function<void(EditDoc&)> run;
        const char* after;
        const char* clipboard;
    } cases[] = {
        {"Cut", [](EditDoc& d) { d.Cut(); }, "A(95,95)*L C(495,95)", "B(295,95)*"},
        {"Rotate90", [](EditDoc& d) { d.RotateSelected(90); }, "A(95,95)*L B(315,75)* C(495,95)", ""},
        {"FlipHorizontal", [](EditDoc& d) { d.FlipHorizontal(); }, "A(95,95)*L B(295,95)*h C(495,95)", ""},
        {"Combine", [](EditDoc& d) { d.InsertCombination(); }, "A(95,95)*L C(495,95) G[B(295,95)]*", ""},
        {"two fingers on both",
         [](EditDoc& d) {
             d.TwoFingerStart(PointI(110, 105), PointI(330, 110));
             d.TwoFingerTransform(PointI(120, 105), PointI(340, 110));
         },
         "A(95,95)*L B(305,95)* C(495,95)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditDoc doc;
        LockedAndFree(doc, false);
        c.run(doc);
        EXPECT_EQ(Describe(doc.Page()), c.after);
        std::string clipboard;
        for (const auto& n : doc.GetClipboard())
            clipboard += Describe(n.get());
        EXPECT_EQ(clipboard, c.clipboard);
        auto opened = SavedAndOpened(doc);
        ASSERT_TRUE(opened);
        EXPECT_EQ(Describe(opened->Page()), c.after);
    }
}

// A locked group stays whole; a group unlocked again comes apart.
TEST(LockedObjects, ALockedGroupIsNotTakenApart)
{
    EditDoc doc;
    LockedAndFree(doc, false);
    doc.At(0)->SetLock(0);
    doc.InsertCombination();
    ASSERT_EQ(Describe(doc.Page()), "C(495,95) G[A(95,95) B(295,95)]*");
    doc.SetLockSelected(1);
    doc.Ungroup();
    EXPECT_EQ(Describe(doc.Page()), "C(495,95) G[A(95,95) B(295,95)]*");
    doc.SetLockSelected(0);
    doc.Ungroup();
    EXPECT_EQ(Describe(doc.Page()), "C(495,95) B(295,95) A(95,95)");
}

// The handles of a locked object reshape nothing: a line's end, a hidden scale or rotate
// square. Its body still drags the unlocked objects selected with it.
TEST(LockedObjects, TheirHandlesReshapeNothing)
{
    EditDoc doc;
    doc.NewPage(Color(0xFFFFFFFFu));
    PenNode* line = doc.Add(Bar(PenNodeType::Line, 100, 100, 160, 120));
    PenNode* free = doc.Add(Bar(1, 300, 100, 360, 120));
    line->SetState(StateSelected);
    line->SetLock(1);
    free->SetState(StateSelected);
    RectLTRB scale, rotate;
    line->GetScaleHandleRect(scale, PenNode::kHandleSize);
    line->GetRotateHandleRect(rotate, PenNode::kRotateDistance, PenNode::kHandleSize);
    const struct {
        const char* name;
        PointI at;
    } grips[] = {{"the line's end", PointI(100, 100)},
                 {"the scale square", scale.CenterPoint()},
                 {"the rotate square", rotate.CenterPoint()}};
    const std::string before = Describe(doc.Page());
    const PointList points = line->GetPoints();
    for (const auto& g : grips) {
        SCOPED_TRACE(g.name);
        ASSERT_GT(doc.Page()->HitTestSelected(g.at.x, g.at.y, 1), 0);
        doc.Page()->DragSelectedHandle(g.at.x, g.at.y, g.at.x + 40, g.at.y + 30);
        doc.Page()->ClearHandleStates();
        EXPECT_EQ(Describe(doc.Page()), before);
        ASSERT_EQ(line->GetPointCount(), 2);
        EXPECT_EQ(line->GetPoints()[0].x, points[0].x);
        EXPECT_EQ(line->GetPoints()[0].y, points[0].y);
    }
    // The body: the free object moves, the line stays.
    ASSERT_EQ(doc.Page()->HitTestSelected(130, 110, 1), HandleBody);
    doc.Page()->DragSelectedHandle(130, 110, 150, 110);
    EXPECT_EQ(Describe(doc.Page()), "A(90,90)*L B(315,95)*");
}
