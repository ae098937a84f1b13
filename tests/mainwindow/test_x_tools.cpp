// On a real X display, with the mouse and keys of the X server: a teacher in the select tool
// who turns a stroke with Ctrl+K and later taps beside it draws nothing, a tap with the
// rectangle tool leaves nothing on the screen, a key pressed while the pen is down keeps
// what was drawn, Select chosen in the toolbar after Ctrl+K stays, the pan tool's pick-up
// gives the pan tool back, a flat ellipse leaves nothing and a thin figure of every kind
// stays, and a page turned while the pen is down leaves the stroke on its page.

#include "MainWindowFixture.h"

#include "PageNode.h"
#include "xsupport.h"

#include <QCoreApplication>
#include <QTest>

namespace {

using testsupport::Pause;

class XToolsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The tool's return waits for real time.
        SetTickSource(nullptr);
        // The toolbar's layout and pictures, from the built program folder.
        SetProgramFolderForTests(QCoreApplication::applicationDirPath());
    }
    CTessaroDlg& Shown()
    {
        CTessaroDlg& w = Start();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(testsupport::WaitFor([&] { return w.isActiveWindow(); }, 5000));
        return w;
    }
    QStringList At(QPoint p) const
    {
        const QPoint g = dlg->mapToGlobal(p);
        return {QString::number(g.x()), QString::number(g.y())};
    }
    void Tap(QPoint p)
    {
        testsupport::Xdotool(QStringList{"mousemove"} + At(p) + QStringList{"click", "1"});
        Pause(200);
    }
    // A drag with the X server's mouse through the points; between: what happens while the
    // button is still down, after the point of that index.
    void Drag(const std::vector<QPoint>& points, size_t at = 0, const std::function<void()>& between = {})
    {
        testsupport::Xdotool(QStringList{"mousemove"} + At(points.front()) + QStringList{"mousedown", "1"});
        for (size_t i = 1; i < points.size(); ++i) {
            Pause(40);
            testsupport::Xdotool(QStringList{"mousemove"} + At(points[i]));
            if (i == at && between) {
                Pause(100);
                between();
                Pause(200);
            }
        }
        Pause(100);
        testsupport::Xdotool({"mouseup", "1"});
        Pause(300);
    }
    // Pixels in area of the screen that differ from the page.
    int InkIn(const QRect& area, const QString& name)
    {
        Pause(300);
        const QString file = root + "/" + name + ".png";
        testsupport::RunTool("import", {"-window", "root", file});
        const QImage shot(file);
        testsupport::SaveShot(shot, name);
        const QColor page = shot.pixelColor(dlg->mapToGlobal(QPoint(700, 80)));
        const QRect global(dlg->mapToGlobal(area.topLeft()), area.size());
        return testsupport::CountPixels(shot, global, [&](const QColor& c) { return c != page; });
    }
    // The screen around p, on the page's colour: the pixels that differ from it.
    int InkAround(QPoint p, const QString& name)
    {
        Pause(300);
        const QString file = root + "/" + name + ".png";
        testsupport::RunTool("import", {"-window", "root", file});
        const QImage shot(file);
        testsupport::SaveShot(shot, name);
        const QColor page = shot.pixelColor(dlg->mapToGlobal(QPoint(700, 80)));
        const QRect area(dlg->mapToGlobal(p) - QPoint(40, 40), QSize(80, 80));
        return testsupport::CountPixels(shot, area, [&](const QColor& c) { return c != page; });
    }
};

} // namespace

TEST_F(XToolsTest, ATapBesideAStrokeTurnedInSelectDrawsNothing)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    CTessaroDlg& w = Shown();
    w.SetTool(ToolId::Curve);
    Stroke({{200, 200}, {260, 230}, {320, 260}, {380, 290}});
    ASSERT_EQ(ObjectCount(), 1u);
    w.SetTool(ToolId::Select);
    Tap({290, 245});
    ASSERT_EQ(w.CountSelected(), 1);
    testsupport::Xdotool({"key", "ctrl+k"});
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return !w.GetCurrentPage()->Objects().front()->GetMatrix().IsIdentity(); }, 3000));
    Pause(1000);
    const QPoint beside(600, 450);
    Tap(beside);
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    EXPECT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(w.CountSelected(), 0);
    EXPECT_EQ(InkAround(beside, "inkora_select_after_ctrl_k"), 0);
}

TEST_F(XToolsTest, ATapWithTheRectangleToolLeavesNothingOnTheScreen)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    CTessaroDlg& w = Shown();
    w.SetTool(ToolId::FixFigure);
    const QPoint at(400, 300);
    Tap(at);
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_EQ(InkAround(at, "inkora_rectangle_tap"), 0);
    // A tap with Select there finds nothing to pick up.
    w.SetTool(ToolId::Select);
    Tap(at);
    EXPECT_EQ(w.CountSelected(), 0);
}

// A key that selects for a moment, pressed while the pen is still down, ends the stroke or
// figure as the release would: it stays on the screen through a redraw, as an object, and
// the release selects nothing.
TEST_F(XToolsTest, AKeyWhileThePenIsDownKeepsWhatWasDrawn)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    const struct {
        const char* name;
        int function;   // the toolbar's function that chooses the tool
        const char* key;
        int type;
    } cases[] = {
        {"the pen, Ctrl+K", 20, "ctrl+k", ToolId::Curve},
        {"the rectangle, keypad +", 34, "KP_Add", ToolId::TriFigure},
        {"the line, -", 30, "minus", ToolId::Line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Shown();
        w.OnFunctionButton(c.function);
        Pause(600);
        Drag({{200, 200}, {260, 240}, {320, 280}, {380, 320}, {500, 400}, {600, 460}}, 3,
             [&c] { testsupport::Xdotool({"key", c.key}); });
        ASSERT_EQ(ObjectCount(), 1u) << "what was drawn is no object";
        EXPECT_EQ(w.GetCurrentPage()->Objects().front()->GetType(), c.type);
        EXPECT_FALSE(w.IsPointerDown());
        // What is on the screen is what the page holds.
        w.DeselectAll();
        w.Redraw();
        EXPECT_GT(InkIn(QRect(150, 150, 300, 230), QStringLiteral("inkora_key_while_drawing")), 100);
    }
}

// Pen, Ctrl+K, then Select chosen in the toolbar: a drag on the page later selects and draws
// nothing, however long after the key.
TEST_F(XToolsTest, SelectChosenInTheToolbarAfterCtrlKStays)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    CTessaroDlg& w = Shown();
    CMainToolBar* bar = w.MainToolBar();
    ASSERT_TRUE(bar && bar->isVisible());
    const RectLTRB select = bar->GetButtonRect(119);
    ASSERT_GT(select.Width(), 0) << "the toolbar has no Select button";
    const QPoint button = bar->mapToGlobal(QPoint((select.left + select.right) / 2, (select.top + select.bottom) / 2));
    for (const int later : {200, 1000, 2500}) {
        SCOPED_TRACE(later);
        w.OnFunctionButton(20);
        w.activateWindow();
        ASSERT_TRUE(testsupport::WaitFor([&] { return w.isActiveWindow(); }, 5000));
        testsupport::Xdotool({"key", "ctrl+k"});
        ASSERT_TRUE(testsupport::WaitFor([&] { return w.GetTool() == ToolId::Select; }, 3000));
        Pause(later);
        testsupport::Xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
        Pause(400);
        Drag({{200, 200}, {260, 240}, {320, 280}, {380, 320}});
        EXPECT_EQ(w.GetTool(), ToolId::Select);
        EXPECT_EQ(ObjectCount(), 0u) << "the drag drew";
        EXPECT_EQ(InkIn(QRect(150, 150, 300, 230), QStringLiteral("inkora_select_chosen_after_ctrl_k")), 0);
    }
}

// Pan, a tap on a line picks it up; a drag beside it later pans the page and draws nothing.
TEST_F(XToolsTest, ThePanToolsPickUpGivesThePanToolBack)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    CTessaroDlg& w = Shown();
    w.OnFunctionButton(30);
    Drag({{200, 300}, {300, 300}, {400, 300}});
    ASSERT_EQ(ObjectCount(), 1u);
    w.OnFunctionButton(113);
    Tap({300, 300});
    ASSERT_EQ(w.CountSelected(), 1);
    Pause(1000);
    Drag({{600, 450}, {620, 460}, {640, 470}, {660, 480}});
    EXPECT_EQ(w.GetTool(), ToolId::Pan);
    EXPECT_EQ(ObjectCount(), 1u) << "the drag drew";
    EXPECT_EQ(w.GetCurrentPage()->GetPanX(), 60.0f);
    // Nothing but the line, moved with the page.
    EXPECT_EQ(InkIn(QRect(560, 420, 140, 100), QStringLiteral("inkora_pan_after_pick_up")), 0);
}

// Ellipse, a press and release 15 pixels apart in one direction: nothing on the screen, and a
// selection box there finds nothing.
TEST_F(XToolsTest, AFlatEllipseLeavesNothing)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    CTessaroDlg& w = Shown();
    w.OnFunctionButton(35);
    Drag({{400, 300}, {408, 300}, {415, 300}});
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_EQ(w.GetTool(), ToolId::FixFigure);
    EXPECT_EQ(InkIn(QRect(360, 260, 100, 80), QStringLiteral("inkora_flat_ellipse")), 0);
    w.SetTool(ToolId::Select);
    Drag({{350, 250}, {400, 300}, {460, 350}});
    EXPECT_EQ(w.CountSelected(), 0);
}

// Every figure drawn by its box, a drag 300 pixels wide and 8 high: a thin figure the
// teacher sees and means, on the screen and picked up by a selection box. A circle or arc
// squares the box to its longer side.
TEST_F(XToolsTest, AThinFigureOfEveryKindStays)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    const struct {
        const char* name;
        int button;
        int type;
        bool squares;
    } tools[] = {
        {"rectangle", 34, ToolId::TriFigure, false}, {"ellipse", 35, ToolId::FixFigure, false},
        {"circle", 36, ToolId::FixFigure, true},     {"rounded_rectangle", 47, ToolId::FixFigure, false},
        {"cube", 44, ToolId::FixFigure, false},      {"cone", 46, ToolId::FixFigure, false},
        {"cylinder", 45, ToolId::FixFigure, false},  {"arc", 48, ToolId::ArcAndAngle, true},
        {"sector", 49, ToolId::ArcAndAngle, true},   {"angle", 43, ToolId::ArcAndAngle, true},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.name);
        CTessaroDlg& w = Shown();
        w.OnFunctionButton(t.button);
        Drag({{200, 300}, {350, 304}, {500, 308}});
        ASSERT_EQ(ObjectCount(), 1u);
        EXPECT_EQ(w.GetCurrentPage()->Objects().front()->GetType(), t.type);
        w.DeselectAll();
        w.Redraw();
        const int reach = t.squares ? 300 : 8;
        EXPECT_GT(InkIn(QRect(180, 280, 340, reach + 42), QStringLiteral("inkora_thin_%1").arg(t.name)), 150);
        w.SetTool(ToolId::Select);
        Drag({{150, 250}, {400, 300}, {560, 330 + reach + 30}});
        EXPECT_EQ(w.CountSelected(), 1);
    }
}

// Pen, Right pressed on the X server's keyboard while the button is held: the stroke up to
// the key stays on page 1, page 2 shows and holds nothing, and the rest of the drag draws
// nothing there. Back on page 1 the stroke is on the screen.
TEST_F(XToolsTest, APageTurnWhileThePenIsDownLeavesTheStrokeOnItsPage)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    for (const char* key : {"Right", "Left"}) {
        SCOPED_TRACE(key);
        CTessaroDlg& w = Shown();
        w.NewPage(CTessaroDlg::kStartPageColor);
        const int from = QByteArray(key) == "Right" ? 0 : 1;
        w.GotoPage(from);
        w.OnFunctionButton(20);
        Pause(600);
        Drag({{200, 200}, {260, 240}, {320, 280}, {380, 320}, {500, 400}, {600, 460}}, 3,
             [key] { testsupport::Xdotool({"key", key}); });
        EXPECT_FALSE(w.IsPointerDown());
        ASSERT_EQ(w.GetCurrentIndex(), 1 - from);
        EXPECT_EQ(ObjectCount(), 0u);
        EXPECT_EQ(InkIn(QRect(150, 150, 500, 350), QStringLiteral("inkora_page_turn_mid_stroke_other")), 0);
        w.GotoPage(from);
        ASSERT_EQ(ObjectCount(), 1u);
        const RectXYWH bounds = w.GetCurrentPage()->Objects().front()->GetBounds();
        EXPECT_LE(bounds.X + bounds.Width, 400);
        EXPECT_GT(InkIn(QRect(150, 150, 300, 230), QStringLiteral("inkora_page_turn_mid_stroke_own")), 100);
        EXPECT_EQ(InkIn(QRect(420, 360, 220, 140), QStringLiteral("inkora_page_turn_mid_stroke_rest")), 0);
    }
}
