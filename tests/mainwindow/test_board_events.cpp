// Board events on the real main window: the event table with the window shown and
// hidden, the board's own key reports, the 30 ms guard and the messaging-layer post.

#include "MainWindowFixture.h"
#include "Messaging.h"
#include "MessageFrame.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <functional>
#include <optional>

namespace {

constexpr Color kRed{255, 255, 0, 0};
constexpr Color kBlue{255, 0, 0, 255};
constexpr Color kBlack{255, 0, 0, 0};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kHighlighter{125, 248, 244, 0};
constexpr Color kGreenBoard{255, 0, 70, 15};
constexpr Color kStartColor{255, 250, 250, 255};

// Catches the function-button events that reach the main window.
class FunctionSpy : public QObject {
public:
    // Records only the function-button event type and returns false, so each event still reaches
    // the window and the spy only watches.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == FunctionButtonEvent::eventType())
            ids.push_back(static_cast<FunctionButtonEvent*>(e)->id());
        return false;
    }
    // Ids in arrival order; fixture code clears this before each table case, because one spy
    // serves every window the fixture builds.
    std::vector<int> ids;
};

// Builds the 14-byte report the board sends for one key: fixed header bytes at 0 and 1, group at
// 4, kind at 5, value at 6, report class at 10, zeros elsewhere. The tests below show that
// changing byte 1 or sending only 13 bytes makes the window ignore it.
std::vector<uint8_t> KeyReport(int group, int kind, int value, int reportClass)
{
    std::vector<uint8_t> r(14, 0);
    r[0] = 0x02;
    r[1] = 0x80;
    r[4] = uint8_t(group);
    r[5] = uint8_t(kind);
    r[6] = uint8_t(value);
    r[10] = uint8_t(reportClass);
    return r;
}

QByteArray Bytes(const std::vector<uint8_t>& r)
{
    // Copies the bytes into a QByteArray of the same length so OnBoardKeyReport gets the raw
    // report.
    return QByteArray(reinterpret_cast<const char*>(r.data()), qsizetype(r.size()));
}

class BoardEventTest : public MainWindowTest {
protected:
    // Three plain pages, the middle one current; the pen was on texture before the select
    // tool, so the remembered tool is 6.
    CTessaroDlg& Prepare(bool shown)
    {
        // Start gives a window with one page, so two NewPage calls make three, and SelectPage(1)
        // makes the middle one current; with that layout next, previous and insert can each be
        // told apart by index.
        CTessaroDlg& w = Start();
        w.NewPage(kStartColor);
        w.NewPage(kStartColor);
        w.SelectPage(1);
        w.SetTool(ToolId::Texture);
        // Switching to Select after Texture leaves Texture as the remembered tool that later codes
        // give back.
        w.SwitchToSelectTool();
        EXPECT_EQ(w.GetTool(), ToolId::Select);
        // A hidden window stands for the desktop mode, where several codes below are expected to
        // do nothing.
        if (shown)
            w.show();
        // The spy is installed after every setup call, so only function-button events caused by
        // the code under test are recorded.
        w.installEventFilter(&spy);
        return w;
    }
    FunctionSpy spy;
};

struct EventCase {
    int code;
    bool shown;
    int tool;                     // -1: unchanged (the select tool)
    std::optional<Color> colour;  // the drawing colour afterwards
    float width;                  // 0: unchanged
    int pages;                    // page count afterwards (3 unchanged)
    int page;                     // current page afterwards
    float zoom;                   // the current page's zoom afterwards
    bool toggle;                  // the toolbar's board/desktop button was clicked
};

TEST_F(BoardEventTest, EveryCodeActsAsItsTableSaysShownAndHidden)
{
    // Every code is tried on a fresh window. Each 9xx code expects the same result as the 8xx code
    // beside it, for example 909 and 801. With three pages and index 1 current, a new page leaves
    // four pages with index 2 current, so it goes in right after the current page. 815 moves to
    // index 2 and 816 to index 0. Hidden, 801 to 804, 815, 816 and 818 leave everything as it was.
    // 809, 811, 812, 817, 819, 23, 24 and the toggle code still act.
    const EventCase cases[] = {
        {20, true, ToolId::LassoEraser, {}, 0, 3, 1, 1.0f, false},
        {20, false, -1, {}, 0, 3, 1, 1.0f, false},
        {21, true, ToolId::Curve, kRed, 0, 3, 1, 1.0f, false},
        {21, false, -1, {}, 0, 3, 1, 1.0f, false},
        {22, false, -1, {}, 0, 3, 1, 1.0f, false},
        {23, true, ToolId::Curve, kBlue, 0, 3, 1, 1.0f, false},
        {23, false, ToolId::Curve, kBlue, 0, 3, 1, 1.0f, false},
        {800, true, -1, {}, 0, 3, 1, 1.0f, true},
        {910, false, -1, {}, 0, 3, 1, 1.0f, true},
        {801, true, -1, {}, 0, 4, 2, 1.0f, false},
        {909, true, -1, {}, 0, 4, 2, 1.0f, false},
        {801, false, -1, {}, 0, 3, 1, 1.0f, false},
        {802, true, -1, {}, 0, 4, 2, 1.0f, false},
        {907, true, -1, {}, 0, 4, 2, 1.0f, false},
        {803, true, -1, {}, 0, 4, 2, 1.0f, false},
        {908, true, -1, {}, 0, 4, 2, 1.0f, false},
        {804, true, ToolId::LassoEraser, {}, 0, 3, 1, 1.0f, false},
        {911, true, ToolId::LassoEraser, {}, 0, 3, 1, 1.0f, false},
        {804, false, -1, {}, 0, 3, 1, 1.0f, false},
        {805, true, ToolId::Curve, {}, 0, 3, 1, 1.0f, false},
        {912, true, ToolId::Curve, {}, 0, 3, 1, 1.0f, false},
        {806, true, ToolId::Brush, {}, 0, 3, 1, 1.0f, false},
        {913, true, ToolId::Brush, {}, 0, 3, 1, 1.0f, false},
        {807, true, ToolId::Writingbrush, {}, 0, 3, 1, 1.0f, false},
        {914, true, ToolId::Writingbrush, {}, 0, 3, 1, 1.0f, false},
        {808, true, ToolId::Semitransparent, {}, 0, 3, 1, 1.0f, false},
        {915, false, -1, {}, 0, 3, 1, 1.0f, false},
        {809, false, -1, kBlack, 0, 3, 1, 1.0f, false},
        {916, true, -1, kBlack, 0, 3, 1, 1.0f, false},
        {810, true, -1, kHighlighter, 0, 3, 1, 1.0f, false},
        {811, false, -1, kBlue, 0, 3, 1, 1.0f, false},
        {917, true, -1, kBlue, 0, 3, 1, 1.0f, false},
        {812, false, -1, {}, 1.0f, 3, 1, 1.0f, false},
        {918, true, -1, {}, 1.0f, 3, 1, 1.0f, false},
        {813, true, -1, {}, 3.0f, 3, 1, 1.0f, false},
        {814, true, -1, {}, 5.0f, 3, 1, 1.0f, false},
        {919, false, -1, {}, 5.0f, 3, 1, 1.0f, false},
        {815, true, -1, {}, 0, 3, 2, 1.0f, false},
        {905, true, -1, {}, 0, 3, 2, 1.0f, false},
        {815, false, -1, {}, 0, 3, 1, 1.0f, false},
        {816, true, -1, {}, 0, 3, 0, 1.0f, false},
        {906, true, -1, {}, 0, 3, 0, 1.0f, false},
        {816, false, -1, {}, 0, 3, 1, 1.0f, false},
        // Zoom in acts on the desktop too, zoom out only on the board.
        {817, true, -1, {}, 0, 3, 1, 1.1f, false},
        {817, false, -1, {}, 0, 3, 1, 1.1f, false},
        {903, false, -1, {}, 0, 3, 1, 1.1f, false},
        {818, true, -1, {}, 0, 3, 1, 1.0f / 1.1f, false},
        {904, true, -1, {}, 0, 3, 1, 1.0f / 1.1f, false},
        {818, false, -1, {}, 0, 3, 1, 1.0f, false},
        {819, false, ToolId::Pan, {}, 0, 3, 1, 1.0f, false},
        {901, true, ToolId::Pan, {}, 0, 3, 1, 1.0f, false},
        // Tool returned and codes without an entry: the remembered tool.
        {24, true, ToolId::Texture, {}, 0, 3, 1, 1.0f, false},
        {24, false, ToolId::Texture, {}, 0, 3, 1, 1.0f, false},
        {0, true, ToolId::Texture, {}, 0, 3, 1, 1.0f, false},
        {19, true, ToolId::Texture, {}, 0, 3, 1, 1.0f, false},
        {823, true, ToolId::Texture, {}, 0, 3, 1, 1.0f, false},
        {899, true, ToolId::Texture, {}, 0, 3, 1, 1.0f, false},
        {921, true, ToolId::Texture, {}, 0, 3, 1, 1.0f, false},
        {-5, true, ToolId::Texture, {}, 0, 3, 1, 1.0f, false},
    };
    // Each case gets its own window from Prepare and drops it with dlg.reset(), so a page, zoom or
    // tool never carries over into the next case.
    for (const EventCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.shown ? " shown" : " hidden"));
        spy.ids.clear();
        CTessaroDlg& w = Prepare(c.shown);
        // Colour and width are read before the event because most rows expect them unchanged,
        // which the table writes as an empty colour and width 0.
        const Color colourBefore = w.GetPenColor();
        const float widthBefore = w.GetLineWidth();
        // OnBoardEvent returns 0 for every code in the table, including the unknown ones and -5.
        EXPECT_EQ(w.OnBoardEvent(c.code, 0), 0);
        // Lets posted events reach the window and the spy before the checks. Without this, an
        // event queued by the call would be missed.
        QCoreApplication::processEvents();
        // -1 in the table means the select tool that Prepare left.
        EXPECT_EQ(w.GetTool(), c.tool < 0 ? int(ToolId::Select) : c.tool);
        EXPECT_EQ(w.GetPenColor(), c.colour.value_or(colourBefore));
        EXPECT_EQ(w.GetLineWidth(), c.width > 0 ? c.width : widthBefore);
        EXPECT_EQ(w.GetPageCount(), c.pages);
        EXPECT_EQ(w.GetCurrentIndex(), c.page);
        // Zoom out is one step of 1.1, so the page reaches 1/1.1, about 0.909.
        EXPECT_FLOAT_EQ(w.GetCurrentPage()->GetZoom(), c.zoom);
        // Only the toggle rows expect exactly one function-button event, with the toolbar's
        // board/desktop id; every other row expects none.
        EXPECT_EQ(spy.ids, c.toggle ? std::vector<int>{CMainToolBar::kBoardDesktopToggle} : std::vector<int>{});
        dlg.reset();
    }
}

TEST_F(BoardEventTest, NewPagesTakeTheirBoardColours)
{
    // 801, 802 and 803 differ only in the background of the new page: the start colour, the green
    // board and black.
    const std::pair<int, Color> cases[] = {{801, kStartColor}, {802, kGreenBoard}, {803, kBlack}};
    for (const auto& [code, colour] : cases) {
        CTessaroDlg& w = Prepare(true);
        w.OnBoardEvent(code, 0);
        ASSERT_EQ(w.GetPageCount(), 4);
        // All three codes make a board page, not an image or transparent page.
        EXPECT_EQ(w.GetCurrentPage()->GetKind(), PageKind_Board);
        EXPECT_EQ(w.GetCurrentPage()->GetBackgroundColor(), colour) << code;
    }
}

TEST_F(BoardEventTest, TraySlotThreeChoosesThePenColourByThePage)
{
    struct PageCase {
        const char* name;
        std::function<void(CTessaroDlg&)> make;
        Color pen;
    };
    // Code 22 picks black only on the default board; a dark board, an image page (even with a
    // missing file) or a transparent page gets white.
    const PageCase cases[] = {
        {"default board", [](CTessaroDlg& w) { w.NewPage(kStartColor); }, kBlack},
        {"black board", [](CTessaroDlg& w) { w.NewPage(kBlack); }, kWhite},
        {"green board", [](CTessaroDlg& w) { w.NewPage(kGreenBoard); }, kWhite},
        {"image page", [this](CTessaroDlg& w) { w.NewImagePage(root + "/missing.png"); }, kWhite},
        {"transparent page", [](CTessaroDlg& w) { w.NewTransparentPage(); }, kWhite},
    };
    for (const PageCase& c : cases) {
        CTessaroDlg& w = Prepare(true);
        c.make(w);
        w.OnBoardEvent(22, 0);
        EXPECT_EQ(w.GetPenColor(), c.pen) << c.name;
        // Code 22 also switches to the curve tool, as code 21 does.
        EXPECT_EQ(w.GetTool(), ToolId::Curve) << c.name;
    }
}

TEST_F(BoardEventTest, PenColourAndWidthAreForNewStrokesOnly)
{
    CTessaroDlg& w = Prepare(true);
    w.SetTool(ToolId::Curve);
    Stroke({{100, 100}, {150, 120}, {200, 140}});
    ASSERT_EQ(ObjectCount(), 1u);
    // The stroke is selected on purpose, to show that a selection does not take the new colour or
    // width.
    w.SelectInRect(RectLTRB(0, 0, 800, 600));
    ASSERT_EQ(w.CountSelected(), 1);
    const PenNode* stroke = w.GetCurrentPage()->Objects().front().get();
    const Color before = stroke->GetColor();
    const float widthBefore = stroke->GetPenWidth();
    w.OnBoardEvent(21, 0);
    // 814 sets the width to 5, as in the table; 21 sets red.
    w.OnBoardEvent(814, 0);
    EXPECT_EQ(stroke->GetColor(), before);
    EXPECT_EQ(stroke->GetPenWidth(), widthBefore);
    EXPECT_EQ(w.GetPenColor(), kRed);
    EXPECT_EQ(w.GetLineWidth(), 5.0f);
}

TEST_F(BoardEventTest, FingerContactPansOnlyWithGestures)
{
    for (int gesture : {0, 1}) {
        SCOPED_TRACE(gesture);
        CTessaroDlg& w = Prepare(true);
        // Finger contact is code 2; this setting alone decides whether it pans.
        w.Settings().Gusture = gesture;
        w.SetTool(ToolId::Brush);
        ASSERT_TRUE(w.MainToolBar());
        w.OnBoardEvent(2, 0);
        if (gesture == 0) {
            EXPECT_EQ(w.GetTool(), ToolId::Brush);
            // With gestures off, the toolbar's move mode stays 0 and the brush stays.
            EXPECT_EQ(w.MainToolBar()->GetMoveMode(), 0);
            continue;
        }
        EXPECT_EQ(w.GetTool(), ToolId::Pan);
        EXPECT_EQ(w.MainToolBar()->GetMoveMode(), 1);
        // The pan ends with the pointer's release and the pen comes back.
        Stroke({{300, 300}, {320, 310}, {340, 320}});
        EXPECT_EQ(w.GetTool(), ToolId::Brush);
    }
    // Hidden, a finger changes nothing.
    CTessaroDlg& w = Prepare(false);
    w.Settings().Gusture = 1;
    w.OnBoardEvent(2, 0);
    EXPECT_EQ(w.GetTool(), ToolId::Select);
}

TEST_F(BoardEventTest, PanKeyStaysAndResetPanReturnsThePage)
{
    CTessaroDlg& w = Prepare(true);
    // Moves the current page by 40 and 25, so the reset below has something to undo.
    w.PanPage(0, 0, 40, 25);
    ASSERT_EQ(w.GetCurrentPage()->GetPanX(), 40.0f);
    w.OnBoardEvent(820, 0);
    EXPECT_EQ(w.GetCurrentPage()->GetPanX(), 0.0f);
    EXPECT_EQ(w.GetCurrentPage()->GetPanY(), 0.0f);
    // The pan key's tool does not return after one drag.
    w.OnBoardEvent(819, 0);
    Stroke({{300, 300}, {320, 310}, {340, 320}});
    EXPECT_EQ(w.GetTool(), ToolId::Pan);
}

TEST_F(BoardEventTest, BoardKeysWithin30MsOfTheLastAreDropped)
{
    CTessaroDlg& w = Prepare(true);
    // tick is the clock the 30 ms guard reads; each step below moves it by hand.
    const QByteArray newPage = Bytes(KeyReport(1, 32, 6, 0));   // bottom strip key 6: 801
    w.OnBoardKeyReport(newPage);
    EXPECT_EQ(w.GetPageCount(), 4);
    tick += 20;
    // 20 ms after the accepted key, under 30, so this one is dropped.
    w.OnBoardKeyReport(newPage);
    EXPECT_EQ(w.GetPageCount(), 4) << "20 ms after the last key";
    // A dropped key still counts as the last one.
    tick += 20;
    // 40 ms after the accepted key but only 20 after the dropped one, which reset the guard, so it
    // is dropped too.
    w.OnBoardKeyReport(newPage);
    EXPECT_EQ(w.GetPageCount(), 4) << "20 ms after a dropped key";
    tick += 30;
    // 30 ms after the last key is enough; the bound is not strict.
    w.OnBoardKeyReport(newPage);
    EXPECT_EQ(w.GetPageCount(), 5) << "30 ms after the last key";
    // The guard is one for the whole program: a key event guards a board key too.
    tick += 100;
    // IsKeyRepeat reports false here and also stamps the guard, so a board key 29 ms later is
    // dropped.
    EXPECT_FALSE(CTessaroDlg::IsKeyRepeat());
    tick += 29;
    w.OnBoardKeyReport(newPage);
    EXPECT_EQ(w.GetPageCount(), 5);
    // Reports that are no key reports do not touch the guard.
    tick += 30;
    // A 13-byte report is not a key report. At T+59 it leaves the guard at T+29, so the report at
    // T+69 is 40 ms after and is taken. If the short report had stamped the guard, the gap would
    // be 10 ms and the key would be dropped.
    w.OnBoardKeyReport(newPage.left(13));
    tick += 10;
    w.OnBoardKeyReport(newPage);
    EXPECT_EQ(w.GetPageCount(), 6);
}

TEST_F(BoardEventTest, BoardKeyReportsReachTheirActions)
{
    CTessaroDlg& w = Prepare(true);
    // Tray slot 2 lifted.
    w.OnBoardKeyReport(Bytes(KeyReport(2, 34, 21, 1)));
    EXPECT_EQ(w.GetPenColor(), kRed);
    EXPECT_EQ(w.GetTool(), ToolId::Curve);
    // Zoom keys switch to the select tool first.
    tick += 50;
    w.OnBoardKeyReport(Bytes(KeyReport(2, 46, 0, 1)));
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    EXPECT_FLOAT_EQ(w.GetCurrentPage()->GetZoom(), 1.1f);
    tick += 50;
    // A step out undoes the step in.
    w.OnBoardKeyReport(Bytes(KeyReport(2, 45, 0, 1)));
    // One step in and one step out bring 1.1 back to 1.0.
    EXPECT_FLOAT_EQ(w.GetCurrentPage()->GetZoom(), 1.0f);
    // Rotation keys turn the selection; without one only the tool changes.
    w.SetTool(ToolId::Curve);
    Stroke({{100, 100}, {150, 120}, {200, 140}});
    tick += 50;
    w.OnBoardKeyReport(Bytes(KeyReport(1, 14, 0, 1)));
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    const PenNode* stroke = w.GetCurrentPage()->Objects().front().get();
    // With nothing selected, the rotation key only switches to Select, so the stroke's matrix is
    // still identity.
    EXPECT_TRUE(stroke->GetMatrix().IsIdentity());
    w.SelectInRect(RectLTRB(0, 0, 800, 600));
    tick += 50;
    w.OnBoardKeyReport(Bytes(KeyReport(1, 14, 0, 1)));
    float m[6];
    stroke->GetMatrix().GetElements(m);
    // m[1] is the sine term of the matrix; sin 45° is about 0.7071.
    EXPECT_NEAR(m[1], 0.7071f, 1e-3) << "+45 degrees";
    tick += 50;
    w.OnBoardKeyReport(Bytes(KeyReport(1, 15, 0, 1)));
    tick += 50;
    // Two -45° steps from +45° leave the stroke at -45°, with a sine near -0.7071.
    w.OnBoardKeyReport(Bytes(KeyReport(1, 15, 0, 1)));
    stroke->GetMatrix().GetElements(m);
    EXPECT_NEAR(m[1], -0.7071f, 1e-3) << "-45 degrees from 0";
    // A report with a wrong header does nothing.
    auto bad = KeyReport(1, 32, 6, 0);
    bad[1] = 0x81;
    tick += 50;
    w.OnBoardKeyReport(Bytes(bad));
    // Three pages means the bad-header report did nothing, since nothing earlier in this test
    // added a page.
    EXPECT_EQ(w.GetPageCount(), 3);
}

// Keys and board keys that select for a moment give the teacher's own tool back, never an
// older one: a tap with Select stays a tap with Select.
TEST_F(BoardEventTest, KeysThatSelectForAMomentGiveBackTheTeachersTool)
{
    // Builds a press that sends one key event straight to the window with sendEvent, so it is
    // handled before sendEvent returns.
    const auto key = [](int k, Qt::KeyboardModifiers mods) {
        return [k, mods](CTessaroDlg& w) {
            QKeyEvent e(QEvent::KeyPress, k, mods);
            QApplication::sendEvent(&w, &e);
        };
    };
    // Builds a board key report with value 0 and class 1, the form the key tests above use.
    const auto report = [](int group, int kind) {
        return [group, kind](CTessaroDlg& w) { w.OnBoardKeyReport(Bytes(KeyReport(group, kind, 0, 1))); };
    };
    const std::function<void(CTessaroDlg&)> ctrlK = key(Qt::Key_K, Qt::ControlModifier);
    struct Case {
        const char* name;
        int tool;                                       // the teacher's tool
        std::vector<std::function<void(CTessaroDlg&)>> keys;   // 50 ms apart
        int chosenMeanwhile;                            // -1: none
        int expected;
    };
    const Case cases[] = {
        {"Ctrl+K in Select", ToolId::Select, {ctrlK}, -1, ToolId::Select},
        {"Ctrl+L in Select", ToolId::Select, {key(Qt::Key_L, Qt::ControlModifier)}, -1, ToolId::Select},
        {"keypad + in Select", ToolId::Select, {key(Qt::Key_Plus, Qt::KeypadModifier)}, -1, ToolId::Select},
        {"keypad - in Select", ToolId::Select, {key(Qt::Key_Minus, Qt::KeypadModifier)}, -1, ToolId::Select},
        {"board zoom in, in Select", ToolId::Select, {report(2, 46)}, -1, ToolId::Select},
        {"board zoom out, in Select", ToolId::Select, {report(2, 45)}, -1, ToolId::Select},
        {"board rotation in Select", ToolId::Select, {report(1, 14)}, -1, ToolId::Select},
        {"Ctrl+K in Pan", ToolId::Pan, {ctrlK}, -1, ToolId::Pan},
        {"Ctrl+K with the brush", ToolId::Brush, {ctrlK}, -1, ToolId::Brush},
        {"Ctrl+K twice with the brush", ToolId::Brush, {ctrlK, ctrlK}, -1, ToolId::Brush},
        {"a tool chosen after Ctrl+K", ToolId::Brush, {ctrlK}, ToolId::Line, ToolId::Line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new window and draws one stroke, so a tap that draws can be counted.
        CTessaroDlg& w = Start();
        w.SetTool(ToolId::Curve);
        Stroke({{100, 100}, {200, 150}, {300, 300}});
        ASSERT_EQ(ObjectCount(), 1u);
        w.SetTool(c.tool);
        // In Select the stroke is tapped first, so the keys have a selection to act on; the 1000
        // ms step keeps the tap clear of any time guard.
        if (c.tool == ToolId::Select) {
            tick += 1000;
            w.OnLButtonDown(200, 150);
            w.OnLButtonUp(200, 150);
            ASSERT_EQ(w.GetCurrentPage()->CountSelected(), 1);
        }
        for (const auto& press : c.keys) {
            tick += 50;
            press(w);
        }
        // Every key here moves to the select tool for a moment, whatever the starting tool.
        EXPECT_EQ(w.GetTool(), ToolId::Select);
        if (c.chosenMeanwhile >= 0)
            w.SetTool(c.chosenMeanwhile);
        tick += 1000;
        // The tap lands on empty canvas, and the tool is checked on button down, where the
        // given-back tool must already be active.
        w.OnLButtonDown(700, 550);
        EXPECT_EQ(w.GetTool(), c.expected);
        w.OnLButtonUp(700, 550);
        // Only Select and Pan must not draw; a brush or line tap may add an object, so those cases
        // skip the count.
        if (c.expected == ToolId::Select || c.expected == ToolId::Pan) {
            EXPECT_EQ(ObjectCount(), 1u) << "the tap drew";
            EXPECT_EQ(w.GetTool(), c.expected);
        }
    }
}

TEST_F(BoardEventTest, ServerEventsArriveAsPostsToTheMainWindow)
{
    CTessaroDlg& w = Prepare(true);
    // A post of another program reaches the window's endpoint by its title.
    ASSERT_TRUE(PostToWindow(QString::fromLatin1(CTessaroDlg::kWindowTitle), WM_BOARD_EVENT, 801, 0));
    ASSERT_TRUE(PostToWindow(QString::fromLatin1(CTessaroDlg::kWindowTitle), WM_BOARD_EVENT, 811, 0));
    QElapsedTimer t;
    t.start();
    // The posts arrive asynchronously, so the event loop is run in 20 ms slices for up to 5 s
    // until both effects show.
    while ((w.GetPageCount() != 4 || w.GetPenColor() != kBlue) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(w.GetPageCount(), 4);
    EXPECT_EQ(w.GetPenColor(), kBlue);
    // Other messages are not board events.
    EXPECT_EQ(w.OnWindowMessage(2035, 801, 0, {}), 0);
    EXPECT_EQ(w.GetPageCount(), 4);
}

} // namespace
