// On a real X display: a selection dragged with the select tool, by a finger on the board
// (touches) or by the mouse, shows the dustbin in the lower right corner of the screen while
// it is held, and a release over the bin deletes the selection; undo brings it back.

#include "MainWindowFixture.h"

#include "DustbinDlg.h"
#include "PageNode.h"
#include "xsupport.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTest>

#include <functional>

namespace {

using testsupport::Pause;

// Presses, moves and releases at points of the main window.
struct Driver {
    const char* name;
    std::function<void(CTessaroDlg&, QPoint)> press, move, release;
};

QStringList Global(CTessaroDlg& w, QPoint p)
{
    const QPoint g = w.mapToGlobal(p);
    return {QString::number(g.x()), QString::number(g.y())};
}

std::vector<Driver> Drivers()
{
    static QPointingDevice* finger = QTest::createTouchDevice();
    return {
        {"finger",
         [](CTessaroDlg& w, QPoint p) { QTest::touchEvent(&w, finger).press(0, p); },
         [](CTessaroDlg& w, QPoint p) { QTest::touchEvent(&w, finger).move(0, p); },
         [](CTessaroDlg& w, QPoint p) { QTest::touchEvent(&w, finger).release(0, p); }},
        {"mouse",
         [](CTessaroDlg& w, QPoint p) { testsupport::Xdotool(QStringList{"mousemove"} + Global(w, p) + QStringList{"mousedown", "1"}); },
         [](CTessaroDlg& w, QPoint p) { testsupport::Xdotool(QStringList{"mousemove"} + Global(w, p)); },
         [](CTessaroDlg&, QPoint) { testsupport::Xdotool({"mouseup", "1"}); }},
    };
}

class XDustbinTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The bin's own picture, from the built program folder.
        SetProgramFolderForTests(QCoreApplication::applicationDirPath());
    }
    QImage Screen(const QString& name)
    {
        Pause(300);
        const QString file = root + "/" + name + ".png";
        testsupport::RunTool("import", {"-window", "root", file});
        QImage shot(file);
        testsupport::SaveShot(shot, name);
        return shot;
    }
    // A pen stroke across the press point, then selected with the select tool.
    void AddSelectedStroke()
    {
        dlg->SetTool(ToolId::Curve);
        Stroke({{300, 300}, {320, 310}, {340, 320}, {360, 330}, {380, 340}});
        dlg->GetCurrentPage()->Objects().back()->SetState(StateSelected);
        dlg->SetTool(ToolId::Select);
        dlg->Redraw();
    }
};

} // namespace

TEST_F(XDustbinTest, AHeldSelectionShowsTheBinAndIsDeletedOverIt)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    // The board's touch screen is known before the window starts.
    const std::vector<Driver> drivers = Drivers();
    CTessaroDlg& w = Start();
    ASSERT_TRUE(w.testAttribute(Qt::WA_AcceptTouchEvents));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    for (const Driver& d : drivers) {
        SCOPED_TRACE(d.name);
        const std::string name = d.name;
        AddSelectedStroke();
        const size_t before = ObjectCount();
        const QColor page = Screen(QString::fromStdString("inkora_dustbin_" + name + "_before")).pixelColor(w.mapToGlobal(QPoint(600, 150)));

        d.press(w, QPoint(340, 320));
        Pause(200);
        ASSERT_NE(w.Dustbin(), nullptr);
        EXPECT_TRUE(w.Dustbin()->isVisible());
        const RectLTRB bin = w.Dustbin()->GetWindowRect();
        const QRect binArea(bin.left, bin.top, bin.Width(), bin.Height());
        const QImage held = Screen(QString::fromStdString("inkora_dustbin_" + name + "_shown"));
        // The bin's picture is on the screen, over the page.
        EXPECT_GT(testsupport::CountPixels(held, binArea, [&](const QColor& c) { return c != page; }), 400);

        const QPoint target = w.mapFromGlobal(binArea.center());
        for (int i = 1; i <= 8; ++i) {
            d.move(w, QPoint(340, 320) + (target - QPoint(340, 320)) * i / 8);
            Pause(20);
        }
        d.release(w, target);
        ASSERT_TRUE(testsupport::WaitFor([&] { return ObjectCount() == before - 1; }, 3000));
        EXPECT_FALSE(w.Dustbin()->isVisible());
        const QImage after = Screen(QString::fromStdString("inkora_dustbin_" + name + "_dropped"));
        EXPECT_EQ(testsupport::CountPixels(after, binArea, [&](const QColor& c) { return c != page; }), 0);
        w.Undo();
        EXPECT_EQ(ObjectCount(), before);
        w.DeselectAll();
    }
}
