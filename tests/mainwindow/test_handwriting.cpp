// Handwriting recognition around the text tool, with a recogniser the test scripts.

#include "MainWindowFixture.h"
#include "PenNodeText.h"
#include "VirEdit.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Each override only counts or records into the shared Log, so a test can read what the window
// asked of a recogniser even after the window has destroyed it.
struct FakeRecognizer : IHWRecognizer {
    // The Log is a fixture member and outlives every recogniser built from it; counters start at
    // zero for each test.
    struct Log {
        int created = 0, alternates = 0, mode = 0, recognized = 0, cleared = 0;
        QString selected;
        // Recognize hands back this whole list in order; tests that expect "字" in the editor rely
        // on the window typing the first entry.
        QStringList candidates{QStringLiteral("字"), QStringLiteral("子")};
        // When set, Create reports 0, and the window must treat the recogniser as unusable.
        bool createFails = false;
        // The number of FakeRecognizer objects that exist now: the constructor adds one, the
        // destructor takes one away, so 0 proves the window released every recogniser it made.
        int alive = 0;
    };
    // Holds a reference, so the Log must outlive the recogniser.
    explicit FakeRecognizer(Log& log) : log(log) { ++log.alive; }
    ~FakeRecognizer() override { --log.alive; }
    int Create(QWidget*) override { ++log.created; return log.createFails ? 0 : 1; }
    int IsReady() const override { return 1; }
    void SetMaxAlternates(int n) override { log.alternates = n; }
    void SelectRecognizer(const QString& name) override { log.selected = name; }
    void SetMode(int mode) override { log.mode = mode; }
    void Recognize(QStringList& out) override { ++log.recognized; out = log.candidates; }
    void Clear() override { ++log.cleared; }
    // Always the same two names, whether or not Create was called; tests compare against exactly
    // this list.
    void ListRecognizers(QStringList& names) override { names << "Chinese" << "Japanese"; }
    Log& log;
};

// Fixture that installs FakeRecognizer as the window's recogniser source for each test and removes
// it afterwards, so every recogniser the window builds reports into this fixture's log.
class HandwritingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The lambda captures this, so each recogniser the window asks for is new and bound to
        // this fixture's log, and every creation shows in log.created.
        CTessaroDlg::SetRecognizerSource([this] { return std::make_unique<FakeRecognizer>(log); });
    }
    void TearDown() override
    {
        // The source is set through a static call; resetting it keeps a lambda that captures this
        // fixture from reaching later tests, such as the MainWindowTest one that expects no
        // recogniser.
        CTessaroDlg::SetRecognizerSource({});
        MainWindowTest::TearDown();
    }
    FakeRecognizer::Log log;
};

// Uses the plain fixture, so no source is installed: SetHandwritingMode(1) returns 0, listing
// names returns 0, and no recognition timer runs.
TEST_F(MainWindowTest, WithoutARecogniserRecognitionStaysOff)
{
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.SetHandwritingMode(1), 0);
    EXPECT_FALSE(w.IsRecognizerReady());
    EXPECT_FALSE(w.Timers().IsActive(kTimerRecognition));
    QStringList names;
    EXPECT_EQ(w.ListRecognizerNames(names), 0);
    // The text tool still works without it.
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(100, 100);
    EXPECT_TRUE(w.TextEditor()->IsVisible());
}

TEST_F(HandwritingTest, TextToolSwitchesRecognitionOnAndCommitOff)
{
    // RecTime becomes the recognition timer's interval (500 here) and RecLanguage the name passed
    // to SelectRecognizer.
    WriteSettings("RecLanguage=Chinese\nRecTime=500\n");
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Text);
    // The text tool's press opens the editor and switches recognition on: one Create, alternates
    // 1, mode 1, and the timer started.
    w.OnLButtonDown(100, 100);
    w.OnLButtonUp(100, 100);
    EXPECT_TRUE(w.IsRecognizerReady());
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.alternates, 1);
    EXPECT_EQ(log.selected, "Chinese");
    EXPECT_EQ(log.mode, 1);
    EXPECT_TRUE(w.Timers().IsActive(kTimerRecognition));
    EXPECT_EQ(w.Timers().Interval(kTimerRecognition), 500);
    // While the recogniser is ready a press writes ink: the editor stays open.
    w.OnLButtonDown(400, 300);
    w.OnLButtonUp(420, 320);
    EXPECT_TRUE(w.TextEditor()->IsVisible());
    EXPECT_EQ(ObjectCount(), 0u);
    w.TextEditor()->SetText("x");
    // Switching handwriting off destroys the recogniser and stops the timer; the next press then
    // commits the editor's "x" as one object.
    w.SetHandwritingMode(0);
    EXPECT_EQ(log.alive, 0);
    EXPECT_FALSE(w.Timers().IsActive(kTimerRecognition));
    w.OnLButtonDown(400, 300);
    EXPECT_EQ(ObjectCount(), 1u);
}

TEST_F(HandwritingTest, FailedCreationLeavesRecognitionOff)
{
    // Create reports 0, so SetHandwritingMode returns 0 and the recogniser it built has already
    // been destroyed.
    log.createFails = true;
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.SetHandwritingMode(1), 0);
    EXPECT_EQ(log.alive, 0);
    EXPECT_FALSE(w.Timers().IsActive(kTimerRecognition));
}

TEST_F(HandwritingTest, TimerHandsTheFirstCandidateToTheFocusedWindow)
{
    // An unparsable RecTime loads as 0, so any elapsed time above 0 ticks is enough to recognise.
    WriteSettings("RecTime=abc\n");   // not a number: 0
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.Settings().RecTime, 0);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(100, 100);
    ASSERT_EQ(QApplication::focusWidget(), &w);

    // Only the shown window with no button held and 1 tick after pen-up recognises; 0 ticks is not
    // past a RecTime of 0, and a held button or hidden window blocks it even after 5 ticks.
    struct Case { bool button; bool visible; uint32_t after; bool typed; };
    // The hidden window comes last: hiding it gives up the keyboard focus.
    const Case cases[] = {{true, true, 5, false}, {false, true, 0, false}, {false, true, 1, true},
                          {false, false, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << c.visible << c.after);
        w.TextEditor()->SetText(QString());
        log.recognized = 0;
        buttonDown = c.button;
        w.setVisible(c.visible);
        // The pen-up tick is set to now and then the clock moves by after, so the elapsed time is
        // exactly after.
        w.SetLastPenUpTick(tick);
        tick += c.after;
        w.OnTimer(kTimerRecognition);
        QCoreApplication::processEvents();
        EXPECT_EQ(log.recognized, c.typed ? 1 : 0);
        EXPECT_EQ(w.TextEditor()->GetText(), c.typed ? QStringLiteral("字") : QString());
    }
    // Across the four cases exactly one Clear is counted, matching the single recognition.
    EXPECT_EQ(log.cleared, 1);
    w.hide();
}

TEST_F(HandwritingTest, TheFontPopupListsAndChangesLanguagesWithoutEndingRecognition)
{
    WriteSettings("RecLanguage=Chinese\nRecTime=200\n");
    CTessaroDlg& w = Start();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(100, 100);
    w.OnLButtonUp(100, 100);
    ASSERT_TRUE(w.IsRecognizerReady());
    ASSERT_EQ(QApplication::focusWidget(), &w);

    // The popup opening lists the languages on the running recogniser.
    QStringList names;
    // With recognition on, listing uses the running recogniser: Create stays at 1 and only one
    // instance exists.
    EXPECT_EQ(w.ListRecognizerNames(names), 1);
    EXPECT_EQ(names, QStringList({"Chinese", "Japanese"}));
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.alive, 1);
    EXPECT_TRUE(w.IsRecognizerReady());
    // Choosing a language stores it and the running recogniser goes on in it.
    w.SetRecognizerLanguage("Japanese");
    EXPECT_EQ(log.selected, "Japanese");
    EXPECT_EQ(log.alive, 1);
    InkoraSettings stored;
    stored.Load(SettingsPath());
    EXPECT_EQ(stored.RecLanguage, "Japanese");
    ASSERT_TRUE(w.IsRecognizerReady());
    EXPECT_TRUE(w.Timers().IsActive(kTimerRecognition));

    // Writing still reaches the editor.
    w.SetLastPenUpTick(tick);
    // 201 ticks is past the RecTime of 200, so this timer tick recognises.
    tick += 201;
    w.OnTimer(kTimerRecognition);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.recognized, 1);
    EXPECT_EQ(w.TextEditor()->GetText(), QStringLiteral("字"));
    w.hide();
}

TEST_F(HandwritingTest, WithRecognitionOffTheFontPopupsRecogniserLivesOnlyForTheCall)
{
    CTessaroDlg& w = Start();
    QStringList names;
    // With recognition off, a recogniser is made just for this call and destroyed before it
    // returns, so alive is 0 afterwards; changing the language below does the same.
    EXPECT_EQ(w.ListRecognizerNames(names), 1);
    EXPECT_EQ(names, QStringList({"Chinese", "Japanese"}));
    EXPECT_EQ(log.alive, 0);
    w.SetRecognizerLanguage("Japanese");
    EXPECT_EQ(log.selected, "Japanese");
    EXPECT_EQ(log.alive, 0);
    EXPECT_FALSE(w.IsRecognizerReady());
    InkoraSettings stored;
    stored.Load(SettingsPath());
    EXPECT_EQ(stored.RecLanguage, "Japanese");
    // The choice takes effect when recognition is next switched on.
    w.SetHandwritingMode(1);
    EXPECT_EQ(log.selected, "Japanese");
}

TEST_F(HandwritingTest, TextLeftInTheEditorWhenTheSelectToolIsChosenStaysOnThePage)
{
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(100, 100);
    w.OnLButtonUp(100, 100);
    ASSERT_TRUE(w.IsRecognizerReady());
    w.TextEditor()->SetText(QStringLiteral("我们"));
    // The select button, then the font popup's close, which ends text entry.
    w.SetTool(ToolId::Select);
    // Commit after Select hides the editor, destroys the recogniser and keeps the typed text as
    // one text object.
    w.CommitTextInput();
    EXPECT_FALSE(w.TextEditor()->IsVisible());
    EXPECT_FALSE(w.IsRecognizerReady());
    ASSERT_EQ(ObjectCount(), 1u);
    auto* text = dynamic_cast<PenNode_Text*>(w.GetCurrentPage()->Objects()[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), QStringLiteral("我们"));
}

// A text taken out for editing is in no undo state until its entry ends: ink written for
// the recogniser meanwhile records no page without it, and an undo brings it back.
TEST_F(HandwritingTest, InkWrittenWhileATextIsEditedLeavesTheTextUndoable)
{
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(100, 100);
    w.OnLButtonUp(100, 100);
    w.TextEditor()->SetText(QStringLiteral("ab"));
    w.SetTool(ToolId::Select);
    ASSERT_EQ(ObjectCount(), 1u);
    RectXYWH b;
    w.GetCurrentPage()->Objects()[0]->GetTransformedBounds(b);
    // A double click inside the committed text's bounds takes it out for editing: it leaves the
    // page (count 0) and recognition turns on.
    w.OnLButtonDblClk(b.X + 10, b.Y + 10);
    ASSERT_EQ(ObjectCount(), 0u);
    ASSERT_TRUE(w.IsRecognizerReady());
    tick += 600;
    // With the editor open this stroke is ink for the recogniser and adds no page object.
    Stroke({{400, 300}, {460, 340}, {520, 380}});
    w.TextEditor()->SetText(QStringLiteral("abc"));
    w.CommitTextInput();
    ASSERT_EQ(ObjectCount(), 1u);
    // Undo gives back the text as it was before editing, "ab", not "abc".
    w.Undo();
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(dynamic_cast<PenNode_Text*>(w.GetCurrentPage()->Objects()[0].get())->GetText(), "ab");
}

TEST_F(HandwritingTest, WhileTheRecogniserIsReadyTheSelectToolNeitherDragsNorSelects)
{
    const struct {
        const char* name;
        bool selected;
    } cases[] = {{"a selected object is not dragged", true}, {"a rubber band selects nothing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        Stroke({{200, 200}, {260, 230}});
        ASSERT_EQ(ObjectCount(), 1u);
        PenNode* object = w.GetCurrentPage()->Objects()[0].get();
        w.SetTool(ToolId::Text);
        w.OnLButtonDown(500, 400);
        w.OnLButtonUp(500, 400);
        ASSERT_TRUE(w.IsRecognizerReady());
        // The select tool with the editor open, as a table cell's entry has it (choosing
        // the select button would end the entry).
        w.FileNode::SetTool(ToolId::Select);
        if (c.selected)
            object->SetState(StateSelected);
        const RectXYWH before = object->GetBounds();
        tick += 600;
        // The stroke starts on the object; with the recogniser ready it neither moves the object
        // nor changes how many are selected.
        Stroke({{230, 215}, {330, 315}});
        EXPECT_EQ(object->GetBounds().X, before.X);
        EXPECT_EQ(object->GetBounds().Y, before.Y);
        EXPECT_EQ(w.GetCurrentPage()->CountSelected(), c.selected ? 1 : 0);
        // Without the recogniser the same moves do select.
        w.SetHandwritingMode(0);
        object->SetState(StateNormal);
        Stroke({{150, 150}, {300, 300}});
        EXPECT_EQ(w.GetCurrentPage()->CountSelected(), 1);
    }
}

// With the editor open the recogniser takes the pointer; a tap is no handwriting but
// ends the entry, and with the text tool opens a new box where it fell.
TEST_F(HandwritingTest, ATapEndsTextEntryWhereAStrokeWritesInk)
{
    struct Case {
        const char* name;
        std::function<void(CTessaroDlg&)> act;
        size_t objects;        // text objects committed
        bool editorOpen;
        QString editorText;
        PointI editorAt;
        bool recognising;
    };
    // Presses at the first point, moves through the middle points and releases at the last, adding
    // 10 ticks before each move and before the release; a two-point path has no moves.
    auto press = [this](CTessaroDlg& w, std::vector<QPoint> path) {
        w.OnLButtonDown(path.front().x(), path.front().y());
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            tick += 10;
            w.OnMouseMove(path[i].x(), path[i].y());
        }
        tick += 10;
        w.OnLButtonUp(path.back().x(), path.back().y());
    };
    // A tap, even one that shakes by a few pixels, commits "ab" and opens an empty box where it
    // fell with recognition still on; a stroke, even one that comes back near its start, leaves
    // "ab" in the open editor at 100,100.
    const std::vector<Case> cases = {
        {"a tap elsewhere with the text tool",
         [&](CTessaroDlg& w) { press(w, {{400, 300}, {403, 302}}); }, 1, true, "", {400, 300},
         true},
        {"a tap that shook a little", [&](CTessaroDlg& w) {
             press(w, {{400, 300}, {404, 301}, {398, 303}, {401, 300}});
         }, 1, true, "", {400, 300}, true},
        {"a stroke", [&](CTessaroDlg& w) { press(w, {{400, 300}, {430, 320}, {460, 340}}); },
         0, true, "ab", {100, 100}, true},
        {"a stroke that comes back to where it began",
         [&](CTessaroDlg& w) { press(w, {{400, 300}, {440, 300}, {402, 300}}); }, 0, true,
         "ab", {100, 100}, true},
        {"a tap with the select tool, as in a table cell",
         [&](CTessaroDlg& w) {
             w.FileNode::SetTool(ToolId::Select);
             press(w, {{400, 300}, {400, 300}});
         },
         1, false, "", {100, 100}, false},
        {"choosing Select",
         [](CTessaroDlg& w) {
             w.show();
             w.OnFunctionButton(119);
             w.hide();
         },
         1, false, "", {100, 100}, false},
        {"New File",
         [this](CTessaroDlg& w) {
             // The answer to the box this menu action asks is IDNO; the text in the editor is then
             // gone with the page, leaving no object and no recogniser.
             answers = {IDNO};
             w.OnMenu(1001, 101);
         },
         0, false, "", {100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        w.SetTool(ToolId::Text);
        w.OnLButtonDown(100, 100);
        w.OnLButtonUp(100, 100);
        ASSERT_TRUE(w.IsRecognizerReady());
        ASSERT_TRUE(w.TextEditor()->IsVisible());
        w.TextEditor()->SetText("ab");
        c.act(w);
        EXPECT_EQ(ObjectCount(), c.objects);
        // In every case that commits, the page's one object holds the typed "ab".
        if (c.objects == 1)
            EXPECT_EQ(dynamic_cast<PenNode_Text*>(w.GetCurrentPage()->Objects()[0].get())->GetText(), "ab");
        EXPECT_EQ(bool(w.TextEditor()->IsVisible()), c.editorOpen);
        if (c.editorOpen) {
            EXPECT_EQ(w.TextEditor()->GetText(), c.editorText);
            EXPECT_EQ(w.TextEditor()->GetOrigin().x, c.editorAt.x);
            EXPECT_EQ(w.TextEditor()->GetOrigin().y, c.editorAt.y);
        }
        EXPECT_EQ(w.IsRecognizerReady(), c.recognising);
    }
}

// Choosing a drawing or erasing tool while text is being entered ends the entry with what
// was typed: the editor left open would take the new tool's strokes as handwriting.
TEST_F(HandwritingTest, ChoosingAnotherToolEndsTextEntry)
{
    const struct {
        const char* name;
        // Cases with a button press it; cases with 0 call SetTool with the tool directly, and
        // either way GetTool must end as tool.
        int button;  // a function button, or 0 for the tool below
        int tool;
    } cases[] = {
        {"the pen button", 20, ToolId::Curve},
        {"the laser pointer button", 28, ToolId::Laser},
        {"the lasso eraser button", 71, ToolId::LassoEraser},
        {"a figure tool", 0, ToolId::FixFigure},
        {"the pan tool", 0, ToolId::Pan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        w.show();
        w.OnFunctionButton(62);
        // After this button the font popup exists, and the text tool's press below opens the
        // editor with recognition on.
        ASSERT_NE(w.FontDialog(), nullptr);
        w.OnLButtonDown(100, 100);
        w.OnLButtonUp(100, 100);
        ASSERT_TRUE(w.IsRecognizerReady());
        w.TextEditor()->SetText("ab");
        if (c.button)
            w.OnFunctionButton(c.button);
        else
            w.SetTool(c.tool);
        EXPECT_EQ(w.GetTool(), c.tool);
        EXPECT_FALSE(w.TextEditor()->IsVisible());
        EXPECT_FALSE(w.IsRecognizerReady());
        ASSERT_EQ(ObjectCount(), 1u);
        EXPECT_EQ(dynamic_cast<PenNode_Text*>(w.GetCurrentPage()->Objects()[0].get())->GetText(), "ab");
        // The next stroke is the tool's own, never handwriting for the closed box.
        const int recognized = log.recognized;
        tick += 600;
        Stroke({{400, 300}, {460, 340}, {520, 380}});
        EXPECT_EQ(log.recognized, recognized);
        EXPECT_FALSE(w.TextEditor()->IsVisible());
        // Once the committed text is no longer selected, the next press hides the font popup.
        tick += 600;
        // A second stroke away from the first, after which the committed text is no longer
        // selected and the popup must be hidden.
        Stroke({{400, 500}, {460, 540}, {520, 580}});
        EXPECT_FALSE(w.FontDialog()->isVisible());
        w.hide();
    }
}

TEST_F(HandwritingTest, TheFontPopupGoesWhenTextEntryEndsAwayFromText)
{
    struct Case {
        const char* name;
        std::function<void(CTessaroDlg&)> act;
        // Whether the font popup is still visible after act.
        bool popupShown;
    } cases[] = {
        {"committing with the text tool keeps it", [](CTessaroDlg& w) { w.CommitTextInput(); }, true},
        {"choosing Select hides it", [](CTessaroDlg& w) { w.SetTool(ToolId::Select); }, false},
        {"choosing the pen, then a press, hides it",
         [](CTessaroDlg& w) {
             w.SetTool(ToolId::Curve);
             // Handwriting is switched off so the press and release make a pen stroke rather than
             // ink for recognition.
             w.SetHandwritingMode(0);
             w.OnLButtonDown(600, 500);
             w.OnLButtonUp(650, 520);
         },
         false},
        {"a selected text keeps it",
         [](CTessaroDlg& w) {
             // The new text is selected and Select is set without ending entry, so committing
             // leaves a selected text and the popup stays.
             w.InsertText("T", PointI(300, 300));
             w.GetCurrentPage()->Objects().back()->SetState(StateSelected);
             w.FileNode::SetTool(ToolId::Select);
             w.CommitTextInput();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        w.show();
        w.OnFunctionButton(62);
        ASSERT_NE(w.FontDialog(), nullptr);
        ASSERT_TRUE(w.FontDialog()->isVisible());
        w.OnLButtonDown(100, 100);
        w.OnLButtonUp(100, 100);
        c.act(w);
        EXPECT_EQ(w.FontDialog()->isVisible(), c.popupShown);
        w.hide();
    }
}

} // namespace
