// Undo and redo of page states.
#include "DocHost.h"
#include "RichDocument.h"

#include "Erasers.h"
#include "PenNodeCombination.h"
#include "PenNodeCurve.h"
#include "PenNodeFactory.h"
#include "PenNodeText.h"
#include "PenNodeType.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <iterator>

namespace {

// Ops: S save the state, C add a stroke and save, U undo, R redo.
void RunOps(TestDoc& doc, const std::string& ops, std::string& results)
{
    for (char op : ops) {
        const int cursor = doc.GetUndoRing().Cursor();
        switch (op) {
        case 'S': doc.SaveUndoState(); break;
        case 'C':
            doc.AddObjectToPage(Stroke(PenNodeType::Curve, {{1, 1, 0}, {40, 40, 0}}));
            doc.SaveUndoState();
            break;
        case 'U':
            doc.Undo();
            results += doc.GetUndoRing().Cursor() != cursor ? '1' : '0';
            break;
        case 'R':
            doc.Redo();
            results += doc.GetUndoRing().Cursor() != cursor ? '1' : '0';
            break;
        }
    }
}

std::string Times(char c, int n)
{
    return std::string(size_t(n), c);
}

struct UndoCase {
    const char* name;
    std::string ops;
    std::string results;   // one digit per U or R: 1 it restored, 0 it failed
    int objects;           // on the page afterwards
    int stored;            // states in the ring afterwards
};

TEST(UndoRingThroughTheDocument, OperationSequences)
{
    const std::vector<UndoCase> cases = {
        {"one state: undo fails, the next change is stored", "SUC", "0", 1, 2},
        {"25 changes keep the last 20", Times('C', 25) + Times('U', 20), Times('1', 19) + "0", 6, 20},
        {"undo twice then a change gives up both redo states", "SCCUUCRU", "1101", 0, 2},
        {"a save without change after an undo keeps the redo state", "SCUSR", "11", 1, 2},
        {"redo right after a save fails", "SCR", "0", 1, 2},
        {"20 states, undo, redo, change: the oldest falls out", "S" + Times('C', 19) + "URC" + Times('U', 20),
         "11" + Times('1', 19) + "0", 1, 20},
        {"a change after undos keeps every level the ring can hold",
         Times('C', 25) + Times('U', 10) + Times('C', 10) + Times('U', 20), Times('1', 10) + Times('1', 19) + "0", 6,
         20},
        {"redo walks back up to the newest state", "SCCCUUURRRR", "1111110", 3, 4},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        std::string results;
        RunOps(doc, c.ops, results);
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(int(doc.GetCurrentPage()->Objects().size()), c.objects);
        EXPECT_EQ(doc.GetUndoRing().Count(), c.stored);
    }
}

TEST(UndoRingThroughTheDocument, UndoAndRedoMarkTheDocumentEvenAtTheEnds)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.SetModified(0);
    doc.Undo();
    EXPECT_EQ(doc.IsModified(), 1);
    doc.SetModified(0);
    doc.Redo();
    EXPECT_EQ(doc.IsModified(), 1);
}

TEST(UndoRingThroughTheDocument, BackgroundAloneMakesNoStateButTravelsWithTheNext)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.SaveUndoState();
    doc.GetCurrentPage()->SetBackgroundColor(Color(255, 0, 0, 255));
    doc.SaveUndoState();
    EXPECT_EQ(doc.GetUndoRing().Count(), 1);
    doc.AddObjectToPage(Stroke(1, {{1, 1, 0}, {40, 40, 0}}));
    doc.SaveUndoState();
    doc.GetCurrentPage()->SetBackgroundColor(Color(255, 9, 9, 9));
    doc.Undo();
    doc.Redo();
    EXPECT_EQ(doc.GetCurrentPage()->GetBackgroundColor(), Color(255, 0, 0, 255));
}

TEST(UndoRingThroughTheDocument, UndoRemovesAnAnimationListThePageDidNotHave)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.AddObjectToPage(Stroke(1, {{1, 1, 0}, {40, 40, 0}}))->SetState(StateSelected);
    doc.SaveUndoState();
    doc.GetCurrentPage()->AddAnimationStep(3);
    doc.SaveUndoState();
    // The blank page as it was shown, the stroke, the animation.
    ASSERT_EQ(doc.GetUndoRing().Count(), 3);
    doc.Undo();
    EXPECT_EQ(doc.GetCurrentPage()->GetAnimation(), nullptr);
    doc.Redo();
    ASSERT_NE(doc.GetCurrentPage()->GetAnimation(), nullptr);
    EXPECT_EQ(doc.GetCurrentPage()->GetAnimation()->GetStepCount(), 1);
}

TEST(UndoRingThroughTheDocument, EditsThatKeepTheObjectCountStillMakeAState)
{
    struct Edit {
        const char* name;
        std::function<void(PenNode&)> apply;
    };
    const std::vector<Edit> edits = {
        {"a point moved", [](PenNode& n) { n.Points()[1].x += 30; }},
        {"a point erased", [](PenNode& n) { n.Points()[0].flag = 0; }},
        {"a run split by the eraser", [](PenNode& n) { n.Points()[1].flag = 0; }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.AddObjectToPage(Stroke(1, {{1, 1, 0}, {40, 40, 0}, {80, 10, 0}}));
        doc.SaveUndoState();
        e.apply(*doc.GetCurrentPage()->Objects()[0]);
        doc.SaveUndoState();
        EXPECT_EQ(doc.GetUndoRing().Count(), 3);   // with the blank page as it was shown
        doc.Undo();
        const PenNode& restored = *doc.GetCurrentPage()->Objects()[0];
        EXPECT_EQ(restored.GetPoints()[1].x, 40);
        EXPECT_EQ(restored.GetPoints()[0].flag, 1);
        EXPECT_EQ(restored.GetPoints()[1].flag, 1);
    }
}

TEST(UndoRingThroughTheDocument, UndoAfterAPageChangeNeverWritesIntoAnotherPage)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));   // page A
    PageNode* a = doc.GetCurrentPage();
    doc.SaveUndoState();
    doc.AddObjectToPage(Stroke(1, {{1, 1, 0}, {40, 40, 0}}));
    doc.SaveUndoState();
    doc.NewPage(Color(255, 255, 255, 255));   // page B
    PageNode* b = doc.GetCurrentPage();
    doc.AddObjectToPage(Stroke(2, {{5, 5, 0}, {60, 60, 0}}));
    doc.SaveUndoState();
    doc.AddObjectToPage(Stroke(2, {{7, 5, 0}, {90, 60, 0}}));
    doc.SaveUndoState();

    // Each step: the operation, then the page shown and the object counts of A and B.
    struct Step {
        char op;
        PageNode* shown;
        size_t onA, onB;
    };
    const Step steps[] = {
        {'U', b, 1, 1},   // B's second stroke goes, on B
        {'U', b, 1, 0},   // B's first stroke goes: B as it was shown, still on B
        {'U', a, 1, 0},   // A's last state: A is shown, as it is
        {'U', a, 0, 0},   // A's stroke goes, on A
        {'U', a, 0, 0},   // nothing older
        {'R', a, 1, 0},
        {'R', b, 1, 0},   // back on B, blank as it was shown
        {'R', b, 1, 1},
        {'R', b, 1, 2},
        {'R', b, 1, 2},   // nothing newer
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].op == 'U')
            doc.Undo();
        else
            doc.Redo();
        EXPECT_EQ(doc.GetCurrentPage(), steps[i].shown);
        EXPECT_EQ(a->Objects().size(), steps[i].onA);
        EXPECT_EQ(b->Objects().size(), steps[i].onB);
    }
    for (const auto& o : b->Objects())
        EXPECT_EQ(o->GetType(), 2);

    // A state of a deleted page restores nowhere.
    doc.GotoPage(0);
    doc.DeletePage(0);
    doc.Undo();
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.GetCurrentPage(), b);
}

TEST(UndoRingThroughTheDocument, FirstChangeOnAPageUndoesToThatPageAsShown)
{
    struct Case {
        const char* name;
        std::function<void(TestDoc&)> toSecondPage;   // from the first page, with one stroke
        int strokesOnSecond;                          // made there before the undos
    };
    const std::vector<Case> cases = {
        {"a new page", [](TestDoc& d) { d.NewPage(Color(255, 255, 255, 255)); }, 1},
        {"a new page, three strokes", [](TestDoc& d) { d.NewPage(Color(255, 255, 255, 255)); }, 3},
        {"the next page, already there",
         [](TestDoc& d) {
             d.NewPage(Color(255, 255, 255, 255));
             d.AddObjectToPage(Stroke(2, {{9, 9, 0}, {20, 20, 0}}));   // never saved
             d.GotoPage(0);
             d.NextPage();
         },
         1},
        {"the page of a new file",
         [](TestDoc& d) {
             d.answers = {AnswerNo};
             d.NewFile();
         },
         1},
        {"a page shown by deleting the one before it",
         [](TestDoc& d) {
             d.NewPage(Color(255, 255, 255, 255));
             d.NewPage(Color(255, 255, 255, 255));
             d.GotoPage(1);
             d.DeleteCurrentPage();
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.AddObjectToPage(Stroke(1, {{1, 1, 0}, {40, 40, 0}}));
        doc.SaveUndoState();
        c.toSecondPage(doc);
        PageNode* second = doc.GetCurrentPage();
        const size_t before = second->Objects().size();
        for (int i = 0; i < c.strokesOnSecond; ++i) {
            doc.AddObjectToPage(Stroke(1, {{5, 5 + i, 0}, {60, 60, 0}}));
            doc.SaveUndoState();
        }
        for (int i = 0; i < c.strokesOnSecond; ++i)
            doc.Undo();
        EXPECT_EQ(doc.GetCurrentPage(), second);
        EXPECT_EQ(second->Objects().size(), before);
        for (int i = 0; i < c.strokesOnSecond; ++i)
            doc.Redo();
        EXPECT_EQ(doc.GetCurrentPage(), second);
        EXPECT_EQ(second->Objects().size(), before + size_t(c.strokesOnSecond));
    }
}

TEST(UndoRingThroughTheDocument, PagesThatLookAlikeStillKeepTheirOwnStates)
{
    // Two blank pages compare equal, but the second one's first state is its own.
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.SaveUndoState();
    doc.NewPage(Color(255, 255, 255, 255));
    doc.SaveUndoState();
    EXPECT_EQ(doc.GetUndoRing().Count(), 2);
    EXPECT_EQ(doc.GetUndoRing().GetCurrent()->pageId, doc.GetCurrentPage()->GetPageId());
    // Turning pages without a change stores nothing.
    doc.GotoPage(0);
    doc.GotoPage(1);
    doc.SaveUndoState();
    EXPECT_EQ(doc.GetUndoRing().Count(), 2);
}

// Every object's stored record, in page order.
std::vector<QByteArray> ObjectRecords(const PageNode& page)
{
    std::vector<QByteArray> out;
    for (const auto& obj : page.Objects()) {
        DataStream ds;
        SavePenNode(ds, obj.get());
        out.push_back(ds.ToByteArray());
    }
    return out;
}

// A page of strokes, a text and a group of two strokes, states shared between the ring's
// states: whatever a step changes in place (through the object, a kept reference to its
// points, an eraser, a group's children), undo gives the object back as it was while the
// states still hold what they held, redo gives the change again, and only the changed
// object is taken anew.
TEST(UndoRingThroughTheDocument, UndoAfterAnInPlaceChangeGivesTheOldObjectBack)
{
    struct Case {
        const char* name;
        size_t target;   // the object the change is made to
        std::function<void(TestDoc&, PenNode&)> change;
    };
    auto curve = [](PenNode& n) -> PenNode_Curve& { return dynamic_cast<PenNode_Curve&>(n); };
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("bell.wav"));
    {
        QFile f(sound);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF0000WAVE");
    }
    const std::vector<Case> cases = {
        {"moved", 1, [](TestDoc&, PenNode& n) { n.Translate(15.0f, 5.0f); }},
        {"resized", 1, [](TestDoc&, PenNode& n) { n.ScaleAt(1.5f, 1.5f, 20.0f, 20.0f); }},
        {"turned", 1, [](TestDoc&, PenNode& n) { n.RotateAt(30.0f, QPointF(20, 20)); }},
        {"recoloured", 1, [](TestDoc&, PenNode& n) { n.SetColor(Color(255, 0, 128, 0)); }},
        {"made wider", 1, [](TestDoc&, PenNode& n) { n.SetPenWidth(9.0f); }},
        {"dashed", 1, [&](TestDoc&, PenNode& n) { curve(n).SetDashKind(3); }},
        {"linked", 1, [&](TestDoc&, PenNode& n) { n.SetLink(sound); }},
        {"locked", 1, [](TestDoc&, PenNode& n) { n.SetLock(1); }},
        {"a point's tick", 1, [](TestDoc&, PenNode& n) { ++n.Points()[1].tick; }},
        {"erased through the middle", 1,
         [](TestDoc& doc, PenNode&) {
             EraserRect eraser(nullptr);
             eraser.CenterOn(60, 60);
             ASSERT_GT(eraser.ErasePoints(doc.GetCurrentPage()), 0);
         }},
        {"text edited", 2, [](TestDoc&, PenNode& n) { dynamic_cast<PenNode_Text&>(n).SetText(QStringLiteral("xyz")); }},
        {"a stroke in a group erased", 3,
         [](TestDoc& doc, PenNode&) {
             EraserRect eraser(nullptr);
             eraser.CenterOn(1500, 500);
             ASSERT_GT(eraser.ErasePoints(doc.GetCurrentPage()), 0);
         }},
        {"a grouped stroke's point moved", 3,
         [](TestDoc&, PenNode& n) { ++dynamic_cast<PenNode_Combination&>(n).Children()[0]->Points()[1].x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.AddObjectToPage(Stroke(PenNodeType::Curve, {{1, 1, 0}, {40, 40, 0}}));
        doc.AddObjectToPage(Stroke(PenNodeType::Curve, {{10, 10, 0}, {60, 60, 8}, {110, 110, 16}}));
        auto text = CreatePenNode(PenNodeType::Text);
        dynamic_cast<PenNode_Text&>(*text).SetText(QStringLiteral("abc"));
        text->SetBounds(RectLTRB(300, 300, 400, 340));
        doc.AddObjectToPage(std::move(text));
        auto group = std::make_unique<PenNode_Combination>();
        const auto inGroup = Stroke(PenNodeType::Curve, {{1400, 400, 0}, {1500, 500, 8}, {1600, 600, 16}});
        const auto alsoInGroup = Stroke(PenNodeType::Curve, {{1400, 700, 0}, {1600, 700, 8}});
        group->AddChild(inGroup.get());
        group->AddChild(alsoInGroup.get());
        doc.AddObjectToPage(std::move(group));
        doc.SaveUndoState();
        const PageSnapshot* first = doc.GetUndoRing().GetCurrent();
        ASSERT_NE(first, nullptr);
        const std::vector<QByteArray> before = ObjectRecords(*doc.GetCurrentPage());

        c.change(doc, *doc.GetCurrentPage()->Objects()[c.target]);
        const std::vector<QByteArray> after = ObjectRecords(*doc.GetCurrentPage());
        ASSERT_NE(after, before);
        const int count = doc.GetUndoRing().Count();
        doc.SaveUndoState();
        ASSERT_EQ(doc.GetUndoRing().Count(), count + 1);
        const PageSnapshot* second = doc.GetUndoRing().GetCurrent();
        ASSERT_EQ(second->objects.size(), first->objects.size());
        for (size_t i = 0; i < first->objects.size(); ++i)
            EXPECT_EQ(second->objects[i].get() == first->objects[i].get(), i != c.target) << i;

        doc.Undo();
        EXPECT_EQ(ObjectRecords(*doc.GetCurrentPage()), before);
        doc.Redo();
        EXPECT_EQ(ObjectRecords(*doc.GetCurrentPage()), after);
        doc.Undo();
        EXPECT_EQ(ObjectRecords(*doc.GetCurrentPage()), before);
        // The restored page's objects are its own: changing them again leaves the states.
        c.change(doc, *doc.GetCurrentPage()->Objects()[c.target]);
        doc.Redo();
        EXPECT_EQ(ObjectRecords(*doc.GetCurrentPage()), after);
        doc.Undo();
        EXPECT_EQ(ObjectRecords(*doc.GetCurrentPage()), before);
    }
}

// Undo shows every state deselected, so which objects are selected is no state of its own,
// for every kind (strokes compare their fields, the others their records): selecting and
// deselecting store nothing and leave the document unmarked, a lock set while selected is
// one state, undone in one step and redone, and hiding an object is still a state.
TEST(UndoRingThroughTheDocument, ASelectionAloneIsNoStateForAnyKind)
{
    QTemporaryDir dir;
    for (auto& made : richdoc::EveryObject(dir.path())) {
        SCOPED_TRACE(made->GetType());
        FakeClock clock;
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        const PageNode& page = *doc.GetCurrentPage();
        auto object = [&]() -> PenNode& { return *page.Objects().front(); };
        doc.AddObjectToPage(std::move(made));
        doc.Redraw();   // as on screen: drawing settles what objects derive when drawn
        doc.SaveUndoState();
        doc.SetModified(0);
        const UndoRing& ring = doc.GetUndoRing();
        const int stored = ring.Count();
        const std::vector<QByteArray> drawn = ObjectRecords(page);

        for (int i = 0; i < 3; ++i) {
            object().SetState(StateSelected);
            doc.SaveUndoState();
            doc.DeselectAll();
            doc.SaveUndoState();
        }
        EXPECT_EQ(ring.Count(), stored);
        EXPECT_EQ(doc.IsModified(), 0);

        object().SetState(StateSelected);
        object().SetLock(1);
        doc.SaveUndoState();
        doc.DeselectAll();
        doc.SaveUndoState();
        EXPECT_EQ(ring.Count(), stored + 1);
        const std::vector<QByteArray> locked = ObjectRecords(page);
        ASSERT_NE(locked, drawn);
        doc.Undo();
        EXPECT_EQ(ObjectRecords(page), drawn);
        doc.Undo();
        EXPECT_TRUE(page.Objects().empty());
        doc.Redo();
        doc.Redo();
        EXPECT_EQ(ObjectRecords(page), locked);
        // Selected again after the redo: the redo states stay, one undo goes back.
        object().SetState(StateSelected);
        doc.SaveUndoState();
        EXPECT_EQ(ring.Count(), stored + 1);
        doc.Undo();
        EXPECT_EQ(ObjectRecords(page), drawn);
        doc.Redo();
        EXPECT_EQ(ObjectRecords(page), locked);

        object().SetState(StateHidden);
        doc.SaveUndoState();
        EXPECT_EQ(ring.Count(), stored + 2);
        doc.Undo();
        EXPECT_EQ(object().GetState(), StateNormal);
    }
}

// A restored state is the state: the next save with nothing changed (the tap after an undo)
// stores nothing, whatever kind was moved, resized or turned, so the redo states stay and
// no press of Undo is spent on a state that looks the same.
TEST(UndoRingThroughTheDocument, ARestoredStateSavedAgainIsNoNewState)
{
    const std::pair<const char*, std::function<void(PenNode&)>> changes[] = {
        {"moved", [](PenNode& n) { n.Translate(15.0f, 5.0f); }},
        {"resized", [](PenNode& n) { n.ScaleAt(1.5f, 1.25f, 20.0f, 20.0f); }},
        {"turned", [](PenNode& n) { n.RotateAt(30.0f, QPointF(20, 20)); }},
    };
    QTemporaryDir dir;
    for (const auto& [name, change] : changes) {
        for (auto& made : richdoc::EveryObject(dir.path())) {
            SCOPED_TRACE(testing::Message() << name << ", kind " << made->GetType());
            FakeClock clock;
            TestDoc doc;
            doc.NewPage(Color(255, 255, 255, 255));
            const PageNode& page = *doc.GetCurrentPage();
            doc.AddObjectToPage(std::move(made));
            doc.Redraw();
            doc.SaveUndoState();
            change(*page.Objects().front());
            doc.Redraw();
            doc.SaveUndoState();
            const UndoRing& ring = doc.GetUndoRing();
            const int stored = ring.Count();
            const std::vector<QByteArray> changed = ObjectRecords(page);

            doc.Undo();
            doc.Redraw();
            doc.SaveUndoState();
            EXPECT_EQ(ring.Count(), stored) << "after undo";
            doc.Redo();
            EXPECT_EQ(ObjectRecords(page), changed);
            doc.Redraw();
            doc.SaveUndoState();
            EXPECT_EQ(ring.Count(), stored) << "after redo";
            doc.Undo();
            doc.Undo();
            EXPECT_TRUE(page.Objects().empty());
        }
    }
}

// Turning to a page and selecting on it changes nothing to save.
TEST(UndoRingThroughTheDocument, ASelectionOnAPageTurnedToLeavesTheDocumentUnmarked)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.AddObjectToPage(Stroke(1, {{1, 1, 0}, {40, 40, 0}}));
    doc.SaveUndoState();
    doc.NewPage(Color(255, 255, 255, 255));
    doc.SaveUndoState();
    doc.GotoPage(0);
    doc.SetModified(0);
    doc.GetCurrentPage()->Objects()[0]->SetState(StateSelected);
    doc.SaveUndoState();
    EXPECT_EQ(doc.IsModified(), 0);
    // Its first change is undone to the page as it was shown.
    doc.GetCurrentPage()->Objects()[0]->Translate(5.0f, 5.0f);
    doc.SaveUndoState();
    EXPECT_EQ(doc.IsModified(), 1);
    doc.Undo();
    EXPECT_EQ(doc.GetCurrentPage()->Objects()[0]->GetMatrix(), Matrix());
}

// Twenty strokes drawn on a page of thousands: the ring's twenty states hold one copy of
// each stroke that was already there, and each new stroke is one more copy, held by the
// states that follow it. Undo all the way still gives each state's page.
TEST(UndoRingThroughTheDocument, TwentyStatesOfABigPageShareTheUnchangedObjects)
{
    FakeClock clock;
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    constexpr size_t kStrokes = 3000;
    for (size_t s = 0; s < kStrokes; ++s) {
        const int x = int(s % 1900), y = int((s * 7) % 1000);
        doc.AddObjectToPage(Stroke(PenNodeType::Curve, {{x, y, 0}, {x + 9, y + 4, 8}, {x + 17, y + 1, 16}}));
    }
    doc.SaveUndoState();
    for (int k = 0; k < 20; ++k) {
        doc.AddObjectToPage(Stroke(PenNodeType::Curve, {{k, 5, 0}, {k + 30, 35, 8}}));
        doc.SaveUndoState();
    }
    const UndoRing& ring = doc.GetUndoRing();
    ASSERT_EQ(ring.Count(), 20);
    // Newest first: the state i steps back holds 20 - i strokes drawn on the page.
    std::vector<const PageSnapshot*> states{ring.GetCurrent()};
    for (int i = 1; i < 20; ++i) {
        doc.Undo();
        states.push_back(ring.GetCurrent());
    }
    EXPECT_EQ(doc.GetCurrentPage()->Objects().size(), kStrokes + 1);
    const PageSnapshot* newest = states.front();
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(states[i]->objects.size(), kStrokes + 20 - i);
        size_t own = 0;
        for (size_t k = 0; k < states[i]->objects.size(); ++k)
            own += states[i]->objects[k].get() != newest->objects[k].get();
        EXPECT_EQ(own, 0u);
    }
}

TEST(PageSnapshots, RestoreTwiceGivesTheSamePageAndKeepsItsClones)
{
    FakeClock clock;
    PageNode page;
    page.AddObject(Stroke(1, {{1, 1, 0}, {40, 40, 0}}));
    page.SetView(1.5f, 10.0f, -4.0f);
    PageSnapshot s;
    s.CaptureFrom(&page);
    PageNode target;
    s.RestoreTo(&target);
    s.RestoreTo(&target);
    ASSERT_EQ(target.Objects().size(), 1u);
    EXPECT_FLOAT_EQ(target.GetZoom(), 1.5f);
    EXPECT_FLOAT_EQ(target.GetPanX(), 10.0f);
    EXPECT_FLOAT_EQ(target.GetPanY(), -4.0f);
    EXPECT_EQ(s.objects.size(), 1u);
    EXPECT_NE(s.objects[0].get(), target.Objects()[0].get());
}

TEST(PageSnapshots, EqualityTable)
{
    FakeClock clock;
    struct Case {
        const char* name;
        std::function<void(PageNode&)> change;
        int equal;
    };
    const std::vector<Case> cases = {
        {"nothing", [](PageNode&) {}, 1},
        {"background only", [](PageNode& p) { p.SetBackgroundColor(Color(255, 1, 1, 1)); }, 1},
        {"view only", [](PageNode& p) { p.SetView(2.0f, 3.0f, 4.0f); }, 1},
        {"an animation list on one side", [](PageNode& p) { p.AddAnimationStep(2); }, 0},
        {"one more object", [](PageNode& p) { p.AddObject(Stroke(1, {{0, 0, 0}})); }, 0},
        {"an object's colour", [](PageNode& p) { p.Objects()[0]->SetColor(Color(255, 0, 0, 9)); }, 0},
        {"an object selected", [](PageNode& p) { p.Objects()[0]->SetState(StateSelected); }, 1},
        {"an object selected and recoloured",
         [](PageNode& p) {
             p.Objects()[0]->SetState(StateSelected);
             p.Objects()[0]->SetColor(Color(255, 0, 0, 9));
         },
         0},
        {"an object hidden", [](PageNode& p) { p.Objects()[0]->SetState(StateHidden); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageNode page;
        page.AddObject(Stroke(1, {{1, 1, 0}, {40, 40, 0}}));
        PageSnapshot before;
        before.CaptureFrom(&page);
        c.change(page);
        PageSnapshot after;
        after.CaptureFrom(&page);
        EXPECT_EQ(after.IsEqual(&before), c.equal);
        EXPECT_EQ(after.IsEqual(nullptr), 0);
    }
}

// A page of thousands of strokes: one point moved by one unit anywhere in it, which the
// objects' own check does not see, still makes another state; the same page taken twice,
// or captured once more into a snapshot, compares as its records say.
TEST(PageSnapshots, AMovedPointAnywhereInALargePageCounts)
{
    FakeClock clock;
    auto fill = [](PageNode& page) {
        for (int s = 0; s < 3000; ++s) {
            std::unique_ptr<PenNode> n = CreatePenNode(PenNodeType::Curve);
            for (int i = 0; i < 50; ++i)
                n->AddPointXY(10 + (s * 7 + i * 3) % 1900, 10 + (s * 13 + i * 5) % 1000, 1, 1000 + 8 * i);
            n->RecalcBounds();
            page.AddObject(std::move(n));
        }
    };
    PageNode page;
    fill(page);
    PageSnapshot first;
    first.CaptureFrom(&page);
    PageSnapshot again;
    again.CaptureFrom(&page);
    EXPECT_EQ(again.IsEqual(&first), 1);
    for (size_t which : {size_t(0), size_t(1500), size_t(2999)}) {
        SCOPED_TRACE(which);
        PointNode& p = page.Objects()[which]->Points()[25];
        ++p.x;
        PageSnapshot moved;
        moved.CaptureFrom(&page);
        EXPECT_EQ(moved.IsEqual(&first), 0);
        --p.x;
        PageSnapshot back;
        back.CaptureFrom(&page);
        EXPECT_EQ(back.IsEqual(&first), 1);
    }
    // Captured twice, a snapshot holds the objects of both captures.
    PageSnapshot both;
    both.CaptureFrom(&page);
    both.CaptureFrom(&page);
    EXPECT_EQ(both.objects.size(), 2 * page.Objects().size());
    EXPECT_EQ(both.IsEqual(&first), 0);
}

// What the ring would give is what Undo and Redo then give, and asking moves nothing: at
// the top, in the middle, at the bottom and after the oldest states fell out.
TEST(UndoRingTargets, AreWhatUndoAndRedoGiveWithoutMovingTheRing)
{
    UndoRing ring(4);
    const auto push = [&ring](int id) {
        auto s = std::make_unique<PageSnapshot>();
        s->pageId = id;
        s->hasPage = true;
        ring.Push(std::move(s));
    };
    EXPECT_EQ(ring.UndoTarget(), nullptr);
    EXPECT_EQ(ring.RedoTarget(), nullptr);
    // Ops: a digit pushes a state of that page, U undoes, R redoes.
    for (const char op : std::string("12UU3RUUU456789UUUUURRRRRRUR")) {
        SCOPED_TRACE(std::string(1, op));
        if (op != 'U' && op != 'R') {
            push(op - '0');
            continue;
        }
        PageSnapshot* const undoTarget = ring.UndoTarget();
        PageSnapshot* const redoTarget = ring.RedoTarget();
        const int cursor = ring.Cursor();
        EXPECT_EQ(ring.UndoTarget(), undoTarget);
        EXPECT_EQ(ring.Cursor(), cursor);
        PageSnapshot* given = nullptr;
        const int moved = op == 'U' ? ring.Undo(given) : ring.Redo(given);
        EXPECT_EQ(given, op == 'U' ? undoTarget : redoTarget);
        EXPECT_EQ(moved, given ? 1 : 0);
        EXPECT_EQ(ring.Cursor() != cursor, moved == 1);
    }
}

} // namespace
