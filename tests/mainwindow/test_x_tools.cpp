// On a real X display, with the mouse and keys of the X server: a teacher in the select tool
// who turns a stroke with Ctrl+K and later taps beside it draws nothing, and a tap with the
// rectangle tool leaves nothing on the screen.

#include "MainWindowFixture.h"

#include "PageNode.h"
#include "xsupport.h"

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
