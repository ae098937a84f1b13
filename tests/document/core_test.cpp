// The document core: tools, the road of a stroke, touch contacts, the page list, NewFile.
#include "DocHost.h"

#include "PenNodeCurve.h"
#include "PenNodeType.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives every test a 1920x1080 screen and a clock that tests set by hand; the ticks stored on
// points follow `clock.now`, as `PointsCarryTheTickAndFlag` shows.
class DocumentCore : public ::testing::Test {
protected:
    void SetUp() override { SetScreenSizeForTests(QSize(1920, 1080)); }
    // Resets the screen to an empty size, so no later test inherits a size set here or inside a
    // test.
    void TearDown() override { SetScreenSizeForTests(QSize()); }
    FakeClock clock;
};

// One row of the `TrackObject` table: the stroke's starting points, the offset of the new point,
// the expected return value and what the slot and the page hold afterwards.
struct TrackCase {
    const char* name;
    int screenWidth;
    int startPoints;   // points already in the stroke, 10 px apart along x from (100, 100)
    int dx, dy;        // the new point relative to the last one
    int result;
    int pointsAfter;   // in the slot after the call
    int committed;     // objects put on the page
};

TEST_F(DocumentCore, TrackObjectKeepsDropsOrSplitsByDistance)
{
    // Worked thresholds: at width 1920 the minimum step is 1920/300 = 6.4, so 6 px is dropped and
    // 7 px kept. At 1800 it is exactly 6, so 6 px is kept and (5, 3) at about 5.83 px is dropped.
    // 200 px stays in the stroke, but (200, 14) at about 200.5 px commits the old stroke and
    // starts a new one. A single-point stroke keeps its second point even 500 px away.
    const TrackCase cases[] = {
        {"second point at any distance", 1920, 1, 500, 0, 1, 2, 0},
        {"6 px is under 1920/300", 1920, 2, 6, 0, 0, 2, 0},
        {"7 px is over 1920/300", 1920, 2, 7, 0, 1, 3, 0},
        {"exactly the minimum step is kept", 1800, 2, 6, 0, 1, 3, 0},
        {"just under the minimum step", 1800, 2, 5, 3, 0, 2, 0},
        {"200 px stays in the stroke", 1920, 2, 200, 0, 1, 3, 0},
        {"just over 200 px starts a new stroke", 1920, 2, 200, 14, 1, 1, 1},
        {"far jump on a long stroke", 1920, 5, -300, 300, 1, 1, 1},
    };
    // Each case gets a fresh document and its own screen width, because the minimum step depends
    // on the width.
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetScreenSizeForTests(QSize(c.screenWidth, 1080));
        TestDoc doc;
        // The committed count is read from the current page, so a page must exist before anything
        // is tracked.
        doc.NewPage(Color(255, 255, 255, 255));
        std::unique_ptr<PenNode> slot;
        // Fills the slot with a new object of the current tool; the default tool 1 is one that
        // draws.
        doc.BeginObject(slot, 0);
        ASSERT_TRUE(slot);
        // With n start points the last one is at x = 100 + 10*(n-1), so the new point lands at
        // that x plus dx.
        for (int i = 0; i < c.startPoints; ++i)
            slot->AddPoint(PointI(100 + 10 * i, 100), 1, 0);
        const PointI last = slot->GetLastPoint();
        const PointI p(last.x + c.dx, last.y + c.dy);
        // Return value 1 covers both keeping the point and splitting the stroke; 0 means the point
        // was dropped.
        EXPECT_EQ(doc.TrackObject(slot, p, 0), c.result);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->GetPointCount(), c.pointsAfter);
        EXPECT_EQ(int(doc.GetCurrentPage()->Objects().size()), c.committed);
        // On a split the slot holds only the new point, and the page's first object has exactly
        // the start points, without the new one.
        if (c.committed) {
            // The new point begins the new stroke; the old one is on the page whole.
            EXPECT_EQ(slot->GetLastPoint().x, p.x);
            EXPECT_EQ(doc.GetCurrentPage()->Objects()[0]->GetPointCount(), c.startPoints);
        }
    }
}

// The first point takes the tick at the moment it is added (5000) and the tracked one the later
// tick (5016). The 30 px step is kept because a second point is always kept.
TEST_F(DocumentCore, PointsCarryTheTickAndFlag)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    // `ActiveObject()` is passed as the slot, so the pointer's own object is the one begun and
    // tracked.
    doc.BeginObject(doc.ActiveObject(), 0);
    clock.now = 5000;
    doc.AddPointToActiveObject(10, 20);
    clock.now = 5016;
    doc.TrackObject(doc.ActiveObject(), PointI(40, 20), 0);
    const PointList& pts = doc.ActiveObject()->GetPoints();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].tick, 5000);
    EXPECT_EQ(pts[1].tick, 5016);
    // Only the tracked point's flag is checked; `TrackObject` was called with 0 and the stored
    // flag is 1.
    EXPECT_EQ(pts[1].flag, 1);
}

// Runs a mix of tools through `BeginObject` and checks that only those `FileNode::IsDrawingTool`
// accepts produce an object carrying the pen settings set here.
TEST_F(DocumentCore, OnlyDrawingToolsCreateObjectsWithTheDefaults)
{
    TestDoc doc;
    doc.SetPenColor(Color(255, 1, 2, 3));
    doc.SetLineWidth(5.0f);
    doc.SetDashKind(3);
    doc.SetCapKind(2);
    for (int tool : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 17, 21, 22, 28, 31, 33}) {
        SCOPED_TRACE(tool);
        doc.SetTool(tool);
        // The slot starts out full, so an empty slot after `BeginObject` proves that a non-drawing
        // tool clears it rather than leaving the old object.
        std::unique_ptr<PenNode> slot = CreatePenNode(PenNodeType::Curve);   // an old object is dropped
        doc.BeginObject(slot, 4);
        if (!FileNode::IsDrawingTool(tool)) {
            EXPECT_FALSE(slot);
            continue;
        }
        ASSERT_TRUE(slot);
        // The created object's type number equals the tool number.
        EXPECT_EQ(slot->GetType(), tool);
        EXPECT_EQ(slot->GetColor(), Color(255, 1, 2, 3));
        EXPECT_FLOAT_EQ(slot->GetPenWidth(), 5.0f);
        auto* curve = dynamic_cast<PenNode_Curve*>(slot.get());
        // Tool 0 creates an object that is not a `PenNode_Curve`. Every other drawing tool here is
        // a curve and carries the dash, cap and the contact id 4 given to `BeginObject`.
        EXPECT_EQ(curve != nullptr, tool != 0);
        if (curve) {
            EXPECT_EQ(curve->GetDashKind(), 3);
            EXPECT_EQ(curve->GetCapKind(), 2);
            EXPECT_EQ(curve->GetContactId(), 4);
        }
    }
}

// A new document has no page and current index -1 until a page is added.
TEST_F(DocumentCore, DefaultsOfANewDocument)
{
    TestDoc doc;
    EXPECT_EQ(doc.GetPageCount(), 0);
    EXPECT_EQ(doc.GetCurrentIndex(), -1);
    EXPECT_EQ(doc.GetTool(), 1);
    EXPECT_EQ(doc.GetDashKind(), 1);
    EXPECT_EQ(doc.GetCapKind(), 0);
    EXPECT_FLOAT_EQ(doc.GetLineWidth(), 2.0f);
    EXPECT_EQ(doc.GetPenColor(), Color(255, 255, 0, 0));
    EXPECT_EQ(doc.GetFillColor(), Color(255, 0, 0, 0));
    EXPECT_EQ(doc.GetTextFont().family, QStringLiteral("Tahoma"));
    EXPECT_FLOAT_EQ(doc.GetTextFont().emSize, 20.0f);
}

// ---- touch ----

struct TouchEvent {
    int flags;
    int id;
    int x, y;   // pixels
};

struct TouchCase {
    const char* name;
    std::vector<TouchEvent> events;
    // When true, the pointer begins an object and adds one point before the touch events arrive.
    bool pointerObject;   // the pointer draws something meanwhile
    int onPage;
    // `slot1` and `slot2` say whether `TouchStroke(1)` and `TouchStroke(2)` hold a stroke
    // afterwards. The slots are numbered by position, not by contact id: ids 7 and 9 fill slots 1
    // and 2.
    bool slot1, slot2, pointerAfter;
    std::vector<int> pointsOnPage;   // per committed object
};

TEST_F(DocumentCore, TwoTouchContactsWriteTheirOwnStrokes)
{
    const int D = TouchDown, M = TouchMove, U = TouchUp;
    // Traces: contact 7 gets slot 1 and adds points at x 10, 30, 50 and 70, so its lift commits 4
    // points while 9 keeps slot 2. Contact 9's down, move and lift commit 3 points. A third
    // contact finds both slots busy and is ignored. An unknown id lifted while both slots are busy
    // commits both one-point strokes and drops the pointer's object.
    const std::vector<TouchCase> cases = {
        {"two strokes at once, lift the first",
         {{D, 7, 10, 10}, {D, 9, 300, 10}, {M, 7, 30, 10}, {M, 9, 300, 40}, {M, 7, 50, 10}, {U, 7, 70, 10}},
         false, 1, false, true, false, {4}},
        {"lift the second first",
         {{D, 7, 10, 10}, {D, 9, 300, 10}, {M, 9, 300, 40}, {U, 9, 300, 60}},
         false, 1, true, false, false, {3}},
        {"a third contact is ignored",
         {{D, 1, 10, 10}, {D, 2, 100, 10}, {D, 3, 200, 10}, {M, 3, 220, 10}},
         false, 0, true, true, false, {}},
        {"contact id 0 is never a contact", {{D, 0, 10, 10}, {U, 0, 30, 10}}, false, 0, false, false, false, {}},
        {"a move without a stroke is ignored", {{M, 5, 10, 10}}, false, 0, false, false, false, {}},
        {"an unknown lift with both slots busy commits both and drops the pointer's object",
         {{D, 1, 10, 10}, {D, 2, 100, 10}, {U, 6, 0, 0}}, true, 2, false, false, false, {1, 1}},
        {"an unknown lift with one slot busy is ignored", {{D, 1, 10, 10}, {U, 6, 0, 0}}, true, 0, true, false, true, {}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        if (c.pointerObject) {
            doc.BeginObject(doc.ActiveObject(), 0);
            doc.AddPointToActiveObject(5, 5);
        }
        for (const TouchEvent& e : c.events)
            doc.OnTouchPoint({e.x * 100 + 99, e.y * 100, e.id, e.flags});
        const ObjectList& objs = doc.GetCurrentPage()->Objects();
        ASSERT_EQ(int(objs.size()), c.onPage);
        for (size_t i = 0; i < c.pointsOnPage.size(); ++i)
            EXPECT_EQ(objs[i]->GetPointCount(), c.pointsOnPage[i]);
        EXPECT_EQ(doc.TouchStroke(1) != nullptr, c.slot1);
        EXPECT_EQ(doc.TouchStroke(2) != nullptr, c.slot2);
        EXPECT_EQ(doc.ActiveObject() != nullptr, c.pointerAfter);
    }
}

TEST_F(DocumentCore, TouchPointsAreWholePixels)
{
    // 1299 hundredths give pixel 12 and 4550 give 45, so the fraction is cut off, not rounded.
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.OnTouchPoint({1299, 4550, 3, TouchDown});
    ASSERT_TRUE(doc.TouchStroke(1));
    EXPECT_EQ(doc.TouchStroke(1)->GetLastPoint().x, 12);
    EXPECT_EQ(doc.TouchStroke(1)->GetLastPoint().y, 45);
}

// ---- pages ----

std::vector<int> PageIds(const FileNode& doc)
{
    // Page ids in list order, taken before the action, let the test name which original page is
    // current after inserts and deletes.
    std::vector<int> ids;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        ids.push_back(doc.GetPage(i)->GetPageId());
    return ids;
}

struct PageCase {
    const char* name;
    int pages;     // plain pages to start with
    int current;   // index made current first
    std::function<void(TestDoc&)> act;
    int countAfter;
    int indexAfter;
    // Where the current page's id stands among the ids taken before the action, or -1 when the
    // page was created by the action.
    int currentIsOriginal;   // index among the original pages of the current page; -1 a new page
};

TEST_F(DocumentCore, PageListOperations)
{
    // With 3 pages and current 1, `NewPage` inserts at index 2 and a following `NextPage` reaches
    // the old third page at index 3. Deleting the current middle page keeps index 1, which now
    // holds original page 2. Deleting a page before the current one moves the index down. Indices
    // outside 0..count-1 change nothing, and `NextPage` returns 2 when it is already at the end.
    const std::vector<PageCase> cases = {
        {"NewPage after the current page", 3, 1, [](TestDoc& d) { d.NewPage(Color(255, 0, 0, 255)); }, 4, 2, -1},
        {"NextPage after NewPage goes to the former third page", 3, 1,
         [](TestDoc& d) {
             d.NewPage(Color(255, 0, 0, 255));
             d.NextPage();
         },
         4, 3, 2},
        {"delete the only page", 1, 0, [](TestDoc& d) { d.DeleteCurrentPage(); }, 1, 0, -1},
        {"delete the current last page", 3, 2, [](TestDoc& d) { d.DeletePage(2); }, 2, 1, 1},
        {"delete the current middle page", 3, 1, [](TestDoc& d) { d.DeletePage(1); }, 2, 1, 2},
        {"delete a page before the current one", 3, 2, [](TestDoc& d) { d.DeletePage(0); }, 2, 1, 2},
        {"delete a page after the current one", 3, 0, [](TestDoc& d) { d.DeletePage(2); }, 2, 0, 0},
        {"delete outside the list", 3, 1, [](TestDoc& d) { d.DeletePage(3); d.DeletePage(-1); }, 3, 1, 1},
        {"SelectPage(count) changes nothing", 3, 1, [](TestDoc& d) { d.SelectPage(3); }, 3, 1, 1},
        {"GotoPage outside changes nothing", 3, 1, [](TestDoc& d) { d.GotoPage(7); }, 3, 1, 1},
        {"NextPage stops at the end", 3, 2, [](TestDoc& d) { EXPECT_EQ(d.NextPage(), 2); }, 3, 2, 2},
        {"PrevPage stops at the start", 3, 0, [](TestDoc& d) { d.PrevPage(); }, 3, 0, 0},
        {"PrevPage", 3, 2, [](TestDoc& d) { d.PrevPage(); }, 3, 1, 1},
        {"transparent page is inserted too", 2, 0, [](TestDoc& d) { d.NewTransparentPage(); }, 3, 1, -1},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        // Each `NewPage` makes the new page current, so building three pages leaves index 2
        // current.
        for (int i = 0; i < c.pages; ++i)
            doc.NewPage(Color(255, 255, 255, 255));
        const std::vector<int> original = PageIds(doc);
        // Sets the starting page only after the list is built, since building moves the current
        // page.
        doc.SelectPage(c.current);
        c.act(doc);
        EXPECT_EQ(doc.GetPageCount(), c.countAfter);
        EXPECT_EQ(doc.GetCurrentIndex(), c.indexAfter);
        ASSERT_NE(doc.GetCurrentPage(), nullptr);
        // The current page must always be the page at the current index.
        EXPECT_EQ(doc.GetCurrentPage(), doc.GetPage(doc.GetCurrentIndex()));
        const int id = doc.GetCurrentPage()->GetPageId();
        const auto it = std::find(original.begin(), original.end(), id);
        EXPECT_EQ(it == original.end() ? -1 : int(it - original.begin()), c.currentIsOriginal);
    }
}

// What is on the window right after a delete is what a fresh redraw shows: the page that
// took the deleted one's place, and the new page count.
TEST_F(DocumentCore, DeletingAPageShowsTheOutcomeAtOnce)
{
    // A 320x240 window, in which the sampled pixel (20, 200) shows the page background.
    SetScreenSizeForTests(QSize(320, 240));   // the page number inside the window
    struct Case {
        const char* name;
        int current;
        std::function<void(TestDoc&)> act;
    } cases[] = {
        {"the current middle page", 11, [](TestDoc& d) { d.DeleteCurrentPage(); }},
        {"the current middle page twice", 11, [](TestDoc& d) { d.DeleteCurrentPage(); d.DeleteCurrentPage(); }},
        {"the current last page", 13, [](TestDoc& d) { d.DeleteCurrentPage(); }},
        {"a page before the current one", 11, [](TestDoc& d) { d.DeletePage(3); }},
        {"a page after the current one", 2, [](TestDoc& d) { d.DeletePage(9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        // Keeps the pictures sent to the window, and empties the list before the action so that
        // its last entry is the delete's own result.
        doc.keepPictures = true;
        for (int i = 0; i < 14; ++i)
            doc.NewPage(Color(255, uint8_t(10 * i), 40, 200));
        doc.GotoPage(c.current);
        doc.shown.clear();
        c.act(doc);
        ASSERT_FALSE(doc.shown.empty());
        const QImage afterDelete = doc.shown.back().picture;
        doc.Redraw();
        // The picture after the delete must equal a full redraw; the pixel's red must equal the
        // current page's background red.
        EXPECT_EQ(afterDelete, doc.shown.back().picture);
        EXPECT_EQ(QColor(afterDelete.pixel(20, 200)).red(), doc.GetCurrentPage()->GetBackgroundColor().GetR());
    }
}

TEST_F(DocumentCore, DeletingTheOnlyPageLeavesOneWhitePage)
{
    TestDoc doc;
    doc.NewPage(Color(255, 10, 20, 30));
    // A stroke is added so that the empty object list afterwards shows the replacement is a new
    // page, not the old one cleared.
    doc.GetCurrentPage()->AddObject(Stroke(1, {{1, 1, 0}, {50, 50, 0}}));
    doc.DeleteCurrentPage();
    ASSERT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.GetCurrentPage()->GetBackgroundColor(), Color(255, 255, 255, 255));
    EXPECT_TRUE(doc.GetCurrentPage()->Objects().empty());
}

TEST_F(DocumentCore, PageChangesTellTheHostAndLeaveTopmost)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.NewPage(Color(255, 255, 255, 255));
    // The counter is read after both pages exist, so only `GotoPage` adds to it;
    // `NewTransparentPage` adds no topmost call.
    const int before = doc.pageChanges;
    doc.topmostCalls.clear();
    doc.GotoPage(0);
    EXPECT_EQ(doc.pageChanges, before + 1);
    EXPECT_EQ(doc.topmostCalls, std::vector<int>{0});
    doc.NewTransparentPage();
    EXPECT_EQ(doc.topmostCalls, std::vector<int>{0});   // not for the transparent page
}

TEST_F(DocumentCore, CommittingPutsTheObjectOnThePageAndMarksTheDocument)
{
    TestDoc doc;
    // With no page the object is dropped and null is returned. A null object also returns null.
    EXPECT_EQ(doc.AddObjectToPage(Stroke(1, {{1, 1, 0}})), nullptr);   // no page: dropped
    doc.NewPage(Color(255, 255, 255, 255));
    // Clears the flag that `NewPage` set, so the later 1 comes from the commit alone.
    doc.SetModified(0);
    PenNode* n = doc.AddObjectToPage(Stroke(1, {{1, 1, 0}, {9, 9, 0}}));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(doc.GetCurrentPage()->Objects().back().get(), n);
    EXPECT_EQ(n->GetOwner(), static_cast<IPenEventHandler*>(&doc));
    EXPECT_EQ(doc.IsModified(), 1);
    EXPECT_EQ(doc.AddObjectToPage(nullptr), nullptr);
}

// With no page, none of these calls may create a page or fail; the page kind reads -1 while there
// is none.
TEST_F(DocumentCore, EveryOperationIsSafeWithoutAPage)
{
    TestDoc doc;
    doc.Undo();
    doc.Redo();
    doc.SaveUndoState();
    doc.Redraw();
    doc.RenderStaticLayer();
    doc.RenderSelectedLayer();
    doc.ShowRubberBand(0, 0, 10, 10);
    doc.UpdateActiveObject();
    doc.UpdateActiveSegment();
    doc.DrawActiveObjects();
    doc.DeleteCurrentPage();
    doc.NextPage();
    doc.PrevPage();
    doc.GotoPage(0);
    doc.SetPageTransitionEffect(3);
    doc.PlayTransition();
    doc.StartRecording();
    doc.StopRecorder();
    doc.OnTouchPoint({1000, 1000, 1, TouchDown});
    doc.OnTouchPoint({3000, 1000, 1, TouchUp});
    doc.BeginObject(doc.ActiveObject(), 0);
    doc.AddPointToActiveObject(1, 1);
    doc.TrackObject(doc.ActiveObject(), PointI(500, 500), 0);
    doc.TrackObject(doc.ActiveObject(), PointI(900, 900), 0);
    EXPECT_EQ(doc.GetPageCount(), 0);
    EXPECT_EQ(doc.GetPageKind(), -1);
}

// Background pages are built from image files. The expected folder is formed under the program
// folder, as `pic/background/1`.
TEST_F(DocumentCore, ImageScreenAndBackgroundPages)
{
    const QString dir = testsupport::scratchDir();
    SetProgramFolderForTests(dir);
    QImage red(8, 6, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(dir + "/a.png"));
    QImage green(8, 6, QImage::Format_ARGB32);
    green.fill(qRgb(0, 255, 0));
    ASSERT_TRUE(green.save(dir + "/b.png"));

    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    // Two files become two image pages placed after the current one, in list order, and the last
    // of them is left current. An empty list later adds no page.
    doc.backgroundFiles = {dir + "/a.png", dir + "/b.png"};
    doc.NewBackgroundPages();
    EXPECT_EQ(doc.backgroundFolder, dir + "/pic/background/1");
    EXPECT_TRUE(doc.backgroundFilter.startsWith("(Graphics file)|*.bmp;"));
    ASSERT_EQ(doc.GetPageCount(), 3);
    for (int i : {1, 2}) {
        auto* page = dynamic_cast<PageNode_Image*>(doc.GetPage(i));
        ASSERT_TRUE(page && page->GetImage());
        EXPECT_EQ(page->GetImage()->pixel(0, 0), i == 1 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
    }
    EXPECT_EQ(doc.GetCurrentIndex(), 2);
    doc.backgroundFiles.clear();
    doc.NewBackgroundPages();   // cancelled: nothing added
    EXPECT_EQ(doc.GetPageCount(), 3);

    // The screen page takes `doc.screen`, so its first pixel is green and its kind is
    // `PageKind_Screen`.
    doc.screen = green;
    doc.NewScreenPage();
    EXPECT_EQ(doc.GetPageKind(), int(PageKind_Screen));
    auto* screenPage = dynamic_cast<PageNode_Image*>(doc.GetCurrentPage());
    ASSERT_TRUE(screenPage && screenPage->GetImage());
    EXPECT_EQ(screenPage->GetImage()->pixel(0, 0), qRgb(0, 255, 0));
    // Clears the program folder so later tests do not read from this scratch folder.
    SetProgramFolderForTests(QString());
}

// ---- NewFile ----

TEST_F(DocumentCore, NewFileAsksAlwaysAndStartsOneWhitePage)
{
    TestDoc doc;
    doc.NewPage(Color(255, 0, 0, 0));
    doc.NewPage(Color(255, 0, 0, 0));
    doc.SaveUndoState();
    doc.StartRecording();
    // The document is marked unchanged, yet `NewFile` still asks its Yes/No question once. After
    // No it leaves one white page, an empty undo ring and at most one recorded step.
    doc.SetModified(0);
    doc.answers = {AnswerNo};
    doc.NewFile();
    ASSERT_EQ(doc.messages.size(), 1u);
    EXPECT_EQ(doc.messages[0], QStringLiteral("Save this file?"));
    EXPECT_EQ(doc.lastButtons, int(ButtonsYesNo));
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.GetCurrentPage()->GetBackgroundColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(doc.GetUndoRing().End(), 0);
    // The recorder is still recording: its only step is the new page.
    EXPECT_LE(doc.Recorder().Steps().size(), 1u);
}

TEST_F(DocumentCore, NewFileKeepsTheDocumentWhenSaveAsIsCancelledOrFails)
{
    const QString dir = testsupport::scratchDir();
    // An empty name ends Save As without a file. The second name lies under a plain file, so the
    // folders cannot be made. Either way `NewFile` keeps both pages and the modified mark.
    for (const QString& target : {QString(), dir + "/not-a-folder/x/doc.inkd"}) {
        SCOPED_TRACE(target.toStdString());
        TestDoc doc;
        doc.defaultFolder = dir;
        doc.NewPage(Color(255, 0, 0, 0));
        doc.NewPage(Color(255, 0, 0, 0));
        if (!target.isEmpty()) {
            // A file where a folder must be: the save cannot succeed.
            QFile block(dir + "/not-a-folder");
            ASSERT_TRUE(block.open(QIODevice::WriteOnly));
        }
        doc.saveName = target;
        doc.answers = {AnswerYes};
        doc.NewFile();
        EXPECT_EQ(doc.GetPageCount(), 2);
        EXPECT_EQ(doc.IsModified(), 1);
    }
}

TEST_F(DocumentCore, NewFileKeepsTheDocumentWhenTheQuestionIsNotAnswered)
{
    // Enter gives Ok and Esc gives Cancel on a Yes/No box: neither is a No.
    for (int answer : {int(AnswerOk), int(AnswerCancel), int(AnswerNone)}) {
        SCOPED_TRACE(answer);
        TestDoc doc;
        doc.NewPage(Color(255, 0, 0, 0));
        doc.NewPage(Color(255, 0, 0, 0));
        doc.answers = {answer};
        doc.NewFile();
        EXPECT_EQ(doc.GetPageCount(), 2);
    }
}

} // namespace
