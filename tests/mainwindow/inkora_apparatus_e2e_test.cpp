// A lesson of apparatus built in the built Inkora as a new user builds it, on an X server
// of the test's own with the openbox window manager: a beaker, a rheostat and the motion
// game placed from the resource library's Discipline tab, the game started, its paddle
// dragged into the ball's way while it runs, the game stopped by deselecting it, the beaker
// moved, and the move undone. Every step is judged on screenshots taken until it shows.

#include "testsupport.h"
#include "xsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using testsupport::CountPixels;
using testsupport::Pause;
using testsupport::WaitFor;

// The liquid, (0, 200, 150) at alpha 80 over the light page.
bool IsLiquid(const QColor& c)
{
    return c.red() > 150 && c.red() < 200 && c.green() > 220 && c.blue() > 195 && c.blue() < 235;
}
// Lines one pixel wide, antialiased: grey where they fall between pixels.
bool IsInk(const QColor& c)
{
    return c.lightness() < 170;
}

int Differing(const QImage& a, const QImage& b, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

class Lesson {
public:
    ~Lesson()
    {
        if (inkora.state() != QProcess::NotRunning) {
            inkora.terminate();
            if (!inkora.waitForFinished(3000)) {
                inkora.kill();
                inkora.waitForFinished(1000);
            }
        }
    }
    void Click(int x, int y)
    {
        display.Run("xdotool", {"mousemove", QString::number(x), QString::number(y), "click", "1"});
    }
    // A press, moves in steps and a release, as a hand drags.
    void Drag(QPoint from, QPoint to, int steps = 8)
    {
        display.Run("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            display.Run("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())});
            Pause(40);
        }
        display.Run("xdotool", {"mouseup", "1"});
    }
    QImage Shot(const QString& name) { return display.Shot(name); }
    // Waits until a window of the program with that title is mapped (or, when not shown, is not).
    bool WaitShown(const QString& title, bool shown = true)
    {
        return WaitFor([&] { return (display.Window(inkora.processId(), title) != 0) == shown; },
                       testsupport::kStateWaitMs, 200);
    }

    testsupport::PrivateDisplay display;   // outlives the program on it
    QProcess inkora;
};

TEST(InkoraApparatusEndToEnd, LessonBuiltFromTheLibraryPlaysAndUndoes)
{
    Lesson s;
    if (!s.display.Start(true, QStringLiteral("1280x800x24")))
        GTEST_SKIP() << "needs Xvfb and openbox";
    const QString bin = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFile::exists(bin + "/Inkora"));

    // A new user: an empty home and private runtime and temporary folders.
    const QString root = testsupport::scratchDir();
    const QString home = root + "/home", runtime = root + "/run";
    QDir().mkpath(home + "/tmp");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(home + "/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = s.display.env;
    env.insert("HOME", home);
    env.insert("TMPDIR", home + "/tmp");
    env.insert("XDG_RUNTIME_DIR", runtime);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    s.inkora.setProcessEnvironment(env);
    s.inkora.start(bin + "/Inkora", {});
    ASSERT_TRUE(s.inkora.waitForStarted());
    ASSERT_TRUE(s.WaitShown("Tessaro"));
    ASSERT_TRUE(s.WaitShown("Inkora")) << "no toolbar";

    // The library's Discipline tab opens on the chemistry apparatus.
    s.Click(308, 66);
    ASSERT_TRUE(s.WaitShown("ResIndex")) << "the library button opened no band";
    s.Click(550, 653);
    const QRect beakerInBand(30, 670, 145, 90);
    QImage shot = s.display.WaitForShot("inkora_apparatus_library",
                                        [&](const QImage& i) { return CountPixels(i, beakerInBand, IsLiquid) > 100; });
    ASSERT_GT(CountPixels(shot, beakerInBand, IsLiquid), 100) << "no beaker in the Discipline tab";

    // The beaker dragged onto the page, then the rheostat of the Physics set.
    const QRect beakerAtDrop(180, 290, 140, 90), beakerMoved(180, 490, 140, 90);
    s.Drag({102, 715}, {250, 300});
    Pause(800);
    s.Click(618, 653);
    ASSERT_TRUE(s.WaitShown("ResClassify")) << "no classification popup";
    s.Click(605, 595);
    ASSERT_TRUE(s.WaitShown("ResClassify", false)) << "the popup stayed after the choice";
    s.Drag({102, 715}, {1050, 300});
    Pause(800);
    // The game, the set's ninth item, centred at (640, 400): its box spans (440, 200) to (840, 600).
    s.Click(1265, 715);
    Pause(1000);
    s.Drag({102, 715}, {640, 400});
    Pause(800);
    s.Click(1250, 645);
    auto beakerAt = [](const QImage& i, const QRect& r) { return CountPixels(i, r, IsLiquid) > 1000; };
    auto rheostat = [](const QImage& i) { return CountPixels(i, QRect(960, 250, 180, 110), IsInk) > 150; };
    auto gameBox = [](const QImage& i) { return CountPixels(i, QRect(440, 250, 10, 300), IsInk) > 250; };
    shot = s.display.WaitForShot("inkora_apparatus_placed",
                                 [&](const QImage& i) { return beakerAt(i, beakerAtDrop) && rheostat(i) && gameBox(i); });
    EXPECT_TRUE(beakerAt(shot, beakerAtDrop)) << "the beaker's liquid is missing";
    EXPECT_TRUE(rheostat(shot)) << "the rheostat is missing";
    EXPECT_TRUE(gameBox(shot)) << "the game's box is missing";
    const QRect playfield(450, 210, 380, 330);

    // "GO" at the box's bottom right, and the paddle dragged to where the ball will reach its
    // row (6 to the right for each 18 down: x = 730). The game moves by fixed steps however
    // late they come, after half a second's wait: a drag sent in one go with the click reaches
    // it while it runs, well before the ball. The paddle stays there until a miss, dozens of
    // steps later (it catches the ball twice).
    const QRect score(750, 208, 85, 30);
    s.display.Run("xdotool", {"mousemove", "808", "568", "click", "1", "mousemove", "640", "526", "mousedown", "1",
                              "mousemove", "670", "526", "mousemove", "700", "526", "mousemove", "730", "526", "mouseup", "1"});
    auto paddleMoved = [](const QImage& i) { return CountPixels(i, QRect(700, 516, 60, 20), IsInk) > 40; };
    const QImage running1 = s.display.WaitForShot("inkora_apparatus_running1", paddleMoved);
    EXPECT_TRUE(paddleMoved(running1)) << "the paddle did not follow the drag";
    const QImage running2 = s.display.WaitForShot(
        "inkora_apparatus_running2", [&](const QImage& i) { return Differing(running1, i, playfield) > 50; });
    EXPECT_GT(Differing(running1, running2, playfield), 50) << "the ball is not moving";
    // The ball comes back from the paddle: the score is no longer 0. A click on the page
    // beside the game deselects it, which ends the run (whether a later miss has ended it
    // already or not): ball and paddle back at their start, nothing moving. ("GO" as the
    // stop is checked in the main window's own tests, free of a loaded machine's timing.)
    const QImage scored =
        s.display.WaitForShot("inkora_apparatus_scored", [&](const QImage& i) { return Differing(shot, i, score) > 20; });
    ASSERT_GT(Differing(shot, scored, score), 20) << "the paddle did not return the ball";
    s.Click(960, 520);
    auto ballAtStart = [](const QImage& i) { return CountPixels(i, QRect(620, 212, 40, 40), IsInk) > 30; };
    auto paddleAtStart = [](const QImage& i) { return CountPixels(i, QRect(605, 515, 70, 22), IsInk) > 40; };
    const QImage stopped1 = s.display.WaitForShot("inkora_apparatus_stopped",
                                                  [&](const QImage& i) { return ballAtStart(i) && paddleAtStart(i); });
    Pause(400);
    const QImage stopped2 = s.Shot("inkora_apparatus_stopped2");
    EXPECT_EQ(Differing(stopped1, stopped2, playfield), 0) << "the game still moves after it was stopped";
    EXPECT_TRUE(ballAtStart(stopped2)) << "the ball is not back at its start";
    EXPECT_TRUE(paddleAtStart(stopped2)) << "the paddle is not back at its start";

    // The beaker selected and moved 200 down by its body; undo puts it back.
    s.Click(220, 340);
    Pause(600);
    s.Drag({220, 340}, {220, 540});
    auto none = [](const QImage& i, const QRect& r) { return CountPixels(i, r, IsLiquid) == 0; };
    shot = s.display.WaitForShot("inkora_apparatus_moved",
                                 [&](const QImage& i) { return none(i, beakerAtDrop) && beakerAt(i, beakerMoved); });
    EXPECT_TRUE(none(shot, beakerAtDrop)) << "liquid left at the old place";
    EXPECT_TRUE(beakerAt(shot, beakerMoved)) << "the beaker did not move";
    s.Click(98, 101);
    shot = s.display.WaitForShot("inkora_apparatus_undone",
                                 [&](const QImage& i) { return beakerAt(i, beakerAtDrop) && none(i, beakerMoved); });
    EXPECT_TRUE(beakerAt(shot, beakerAtDrop)) << "undo did not bring the beaker back";
    EXPECT_TRUE(none(shot, beakerMoved));
    EXPECT_TRUE(gameBox(shot)) << "undo took the game away";
}

} // namespace
