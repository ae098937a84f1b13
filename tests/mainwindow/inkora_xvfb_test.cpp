// The built annotation program on a real X server, started as a new user starts it: one
// instance covering the screen, a stroke drawn with the system pointer, the autosave file
// and the offer to restore it after a crash or an end by the session, a document named on
// the command line.

#include "DesktopPointer.h"
#include "FileNode.h"
#include "Folders.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "testsupport.h"
#include "xsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <cerrno>
#include <csignal>
#include <functional>

namespace {

using testsupport::OnX;
using testsupport::PointAt;
using testsupport::WaitForScreen;
using testsupport::Xdotool;

int RedPixels(const QImage& shot, const QRect& area)
{
    return testsupport::CountPixels(shot, area, testsupport::IsRed);
}

int GreenPixels(const QImage& shot, const QRect& area)
{
    return testsupport::CountPixels(shot, area,
                                    [](const QColor& c) { return c.green() > 150 && c.red() < 90 && c.blue() < 120; });
}

// Presses at (300, y) and drags rightwards, the button still held. A button left held on the
// display (by a test that failed in a drag) would swallow the press: it is released first.
void DragFrom(int y)
{
    Xdotool({"mouseup", "1"});
    Xdotool({"mousemove", "300", QString::number(y), "mousedown", "1"});
    for (int i = 1; i <= 16; ++i)
        Xdotool({"mousemove", QString::number(300 + i * 25), QString::number(y + ((i % 4) - 2) * 20)});
}

// Drags the system pointer across area's middle until a red stroke shows there, at most three
// times: another program's window may take the pointer. drags counts the tries.
QImage DrawRedStroke(qulonglong window, const QRect& area, int& drags, int ms = testsupport::kStateWaitMs)
{
    QImage shot;
    for (drags = 0; drags < 3 && RedPixels(shot, area) <= 300; ++drags) {
        if (!PointAt(window, 300, 500))
            continue;
        DragFrom(500);
        Xdotool({"mouseup", "1"});
        shot = WaitForScreen([&](const QImage& s) { return RedPixels(s, area) > 300; }, ms);
    }
    return shot;
}

class InkoraOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnX())
            GTEST_SKIP() << "needs an X server";
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/Inkora");
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        home = testsupport::scratchDir();
        for (const char* sub : {"tmp", "run"})
            ASSERT_TRUE(EnsurePrivateFolder(home + "/" + sub));
        env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), home + "/tmp");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + "/run");
        // What the programs say is kept for the failure's message, over restarts too.
        for (QProcess* p : {&inkora, &second})
            QObject::connect(p, &QProcess::readyReadStandardError, p, [this, p] { said += p->readAllStandardError(); });
    }

    void TearDown() override
    {
        for (QProcess* p : {&inkora, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
        // A test that failed while the button was held must not leave it held for the next:
        // the next program's first press would be lost.
        if (OnX())
            Xdotool({"mouseup", "1"});
    }

    // What the programs started by the test wrote on standard error, for a failure's message.
    std::string Said()
    {
        for (QProcess* p : {&inkora, &second})
            if (p->isOpen())
                said += p->readAllStandardError();
        return "\nInkora's standard error:\n" + (said.isEmpty() ? QByteArray("(nothing)\n") : said).toStdString();
    }

    qulonglong WaitForWindow(const QProcess& p, const QString& title)
    {
        return testsupport::WaitForWindow(p.processId(), title);
    }

    // The board once it shows its first page: the custom-key bar follows the first frame.
    qulonglong WaitForBoard(const QProcess& p)
    {
        const qulonglong board = WaitForWindow(p, "Tessaro");
        return board && WaitForWindow(p, "CustomKeys") ? board : 0;
    }

    void Start(QProcess& p, const QStringList& arguments = {})
    {
        p.setProcessEnvironment(env);
        said += "-- started\n";
        p.start(program, arguments);
        ASSERT_TRUE(p.waitForStarted(10000)) << Said();
    }

    // The toolbar is the small window titled after the program; x and y its place.
    qulonglong Toolbar(int& x, int& y)
    {
        const qulonglong bar =
            testsupport::WaitForWindow(inkora.processId(), "Inkora", testsupport::kStateWaitMs, QSize(375, 88));
        const QRect place = testsupport::ParseWindowGeometry(Xdotool({"getwindowgeometry", "--shell", QString::number(bar)}));
        x = place.x();
        y = place.y();
        return bar;
    }

    QString program, home;
    QProcessEnvironment env;
    QProcess inkora, second;
    QByteArray said;
};

TEST_F(InkoraOnX, NewUserDrawsAutosavesAndIsOfferedTheAutosaveAfterACrash)
{
    QDir().mkpath(home + "/Documents/Inkora");
    QFile settings(home + "/Documents/Inkora/Setting.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[SettingData]\nAutoSaveTime=1\n");
    settings.close();
    // Autosave every two seconds instead of every minute: the test waits for the file.
    env.insert(QStringLiteral("INKORA_TEST_AUTOSAVE_MS"), QStringLiteral("2000"));

    Start(inkora);
    const qulonglong window = WaitForBoard(inkora);
    ASSERT_NE(window, 0u) << "no board appeared" << Said();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString geometry = Xdotool({"getwindowgeometry", QString::number(window)});
    EXPECT_TRUE(geometry.contains(QStringLiteral("Position: 0,0"))) << geometry.toStdString();
    EXPECT_TRUE(geometry.contains(QStringLiteral("Geometry: %1x%2").arg(screen.width()).arg(screen.height())))
        << geometry.toStdString();

    // A second start ends at once, showing nothing.
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(testsupport::kStateWaitMs)) << Said();
    EXPECT_EQ(second.exitCode(), 0) << Said();
    EXPECT_EQ(inkora.state(), QProcess::Running) << Said();

    // A drag of the system pointer draws a stroke.
    const QRect area(300, 400, 400, 200);
    int drags = 0;
    QImage shot = DrawRedStroke(window, area, drags);
    testsupport::SaveShot(shot, "inkora_stroke");
    EXPECT_GT(RedPixels(shot, area), 300) << "no stroke on the screen" << Said();

    // The file goes into the per-user state folder, which a reboot leaves alone. Each
    // autosave replaces the whole file: the one written after the stroke holds it.
    const QString autosave = home + "/.local/state/Inkora/AutoSave.inkd";
    const auto holdsTheStroke = [&] {
        FileNode saved;
        return QFileInfo::exists(autosave) && saved.LoadFile(autosave) && saved.GetPageCount() == 1 &&
               !saved.GetPage(0)->Objects().empty();
    };
    testsupport::WaitFor(holdsTheStroke, 100000, 500);
    ASSERT_TRUE(QFileInfo::exists(autosave)) << "no autosave file" << Said();
    EXPECT_EQ(QFileInfo(QFileInfo(autosave).path()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              0);
    FileNode saved;
    ASSERT_TRUE(saved.LoadFile(autosave));
    ASSERT_EQ(saved.GetPageCount(), 1);
    EXPECT_GE(saved.GetPage(0)->Objects().size(), 1u);
    EXPECT_LE(saved.GetPage(0)->Objects().size(), size_t(drags) * 2);

    // A crash leaves the autosave file, and the boot empties the temporary folders; the
    // next start offers it.
    inkora.kill();
    inkora.waitForFinished(5000);
    ASSERT_TRUE(RemoveFolderTree(home + "/tmp"));
    ASSERT_TRUE(RemoveFolderTree(home + "/run/velmora/tmp"));
    ASSERT_TRUE(RemoveFolderTree(home + "/.cache"));
    ASSERT_TRUE(EnsurePrivateFolder(home + "/tmp"));
    ASSERT_TRUE(QFileInfo::exists(autosave));
    Start(inkora);
    const qulonglong question = WaitForWindow(inkora, "Notice");
    ASSERT_NE(question, 0u) << "the autosave document was not offered" << Said();
    QImage offer = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    testsupport::SaveShot(offer, "inkora_restore");
    Xdotool({"windowactivate", "--sync", QString::number(question)});
    // Yes is the question's default button; its label comes from the language file.
    Xdotool({"key", "Return"});
    const qulonglong restored = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(restored, 0u) << Said();
    Xdotool({"windowraise", QString::number(restored)});
    shot = WaitForScreen([&](const QImage& s) { return RedPixels(s, area) > 300; });
    EXPECT_GT(RedPixels(shot, area), 300) << "the restored stroke is not shown" << Said();
}

// A new user widens the pen and picks green from the toolbar's popups, then draws.
TEST_F(InkoraOnX, ToolbarPopupsSetTheNextStrokesWidthAndColour)
{
    Start(inkora);
    const qulonglong window = WaitForBoard(inkora);
    ASSERT_NE(window, 0u) << Said();
    int barX = 0, barY = 0;
    const qulonglong bar = Toolbar(barX, barY);
    ASSERT_NE(bar, 0u) << "no toolbar" << Said();
    const auto click = [] { Xdotool({"click", "1"}); };
    // A popup's item is clicked once the popup is under the pointer.
    const auto choose = [&](int x, int y) {
        const auto popupUp = [&] {
            const qulonglong top = testsupport::TopWindowAt(x, y);
            return top && !testsupport::Holds(top, window) && !testsupport::Holds(top, bar);
        };
        if (!testsupport::WaitFor(popupUp, testsupport::kStateWaitMs, 200))
            return false;
        click();
        return true;
    };
    // Width button (right end, top row), then the preset 15; its popup's top middle is
    // below the button.
    const int buttonX = barX + 309;
    ASSERT_TRUE(PointAt(bar, buttonX, barY + 26));
    click();
    ASSERT_TRUE(choose(buttonX - 107 + 154, barY + 42 + 75)) << "no width popup" << Said();
    // Colour button (bottom row), then the green swatch of the pen half.
    ASSERT_TRUE(PointAt(bar, buttonX, barY + 62));
    click();
    ASSERT_TRUE(choose(buttonX - 128 + 64, barY + 78 + 68)) << "no colour popup" << Said();

    const QRect area(550, 450, 500, 250);
    ASSERT_TRUE(PointAt(window, 600, 550));
    Xdotool({"mousedown", "1"});
    for (int i = 1; i <= 16; ++i)
        Xdotool({"mousemove", QString::number(600 + i * 25), "560"});
    Xdotool({"mouseup", "1"});
    const QImage shot = WaitForScreen([&](const QImage& s) { return GreenPixels(s, area) > 3000; });
    testsupport::SaveShot(shot, "inkora_popups");
    // A 400-pixel stroke 15 wide, where the default pen (2 wide, red) leaves about 800.
    EXPECT_GT(GreenPixels(shot, area), 3000) << Said();
    EXPECT_LT(RedPixels(shot, area), 100) << Said();
}

TEST_F(InkoraOnX, DocumentArgumentOpensAndARefusedOneSaysSoThenDraws)
{
    // A lesson of one red stroke across the area looked at.
    const QRect area(300, 400, 400, 200);
    const QString lesson = home + "/lesson.inkd";
    {
        FileNode doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.SelectPage(0);
        doc.SetPenColor(Color(0xFFFF0000u));
        std::unique_ptr<PenNode> stroke;
        doc.BeginObject(stroke, 0);
        for (int i = 0; i <= 16; ++i)
            doc.TrackObject(stroke, PointI(300 + i * 25, 500 + ((i % 4) - 2) * 20), 0);
        doc.AddObjectToPage(std::move(stroke));
        ASSERT_TRUE(doc.SaveFile(lesson));
    }
    QFile whole(lesson);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString truncated = home + "/truncated.inkd";
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();

    Start(inkora, {lesson});
    qulonglong window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u) << Said();
    Xdotool({"windowraise", QString::number(window)});
    QImage shot = WaitForScreen([&](const QImage& s) { return RedPixels(s, area) > 300; });
    testsupport::SaveShot(shot, "inkora_lesson");
    EXPECT_GT(RedPixels(shot, area), 300) << "the lesson is not shown" << Said();
    inkora.kill();
    inkora.waitForFinished(5000);

    Start(inkora, {truncated});
    const qulonglong message = WaitForWindow(inkora, "TipPop");
    ASSERT_NE(message, 0u) << "no message for the refused document" << Said();
    testsupport::SaveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "inkora_refused");
    // A key sent to the window would be released into a window already gone, leaving it
    // held on the display: the key goes to whatever has the focus.
    Xdotool({"windowactivate", "--sync", QString::number(message)});
    Xdotool({"key", "Escape"});
    window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u) << Said();
    // Then the board draws.
    int drags = 0;
    shot = DrawRedStroke(window, area, drags);
    testsupport::SaveShot(shot, "inkora_refused_draws");
    EXPECT_GT(RedPixels(shot, area), 300) << "the board does not draw after the message" << Said();
}

// A lesson holding 400 records of a cylinder a billion pixels wide (the record once froze the
// board for half a minute on opening and after every stroke) opens, draws and takes strokes.
TEST_F(InkoraOnX, OversizedFiguresDrawAndTheBoardKeepsAnswering)
{
    const QRect lessonArea(300, 700, 400, 200), drawnArea(300, 400, 400, 200);
    const QString lesson = home + "/oversized.inkd";
    {
        FileNode doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.SelectPage(0);
        for (int i = 0; i < 400; ++i) {
            auto cylinder = CreatePenNode(PenNodeType::FixFigure);
            int kind = 5;
            RectLTRB bounds(2, 2, 1006632962, 12802);
            cylinder->SetProperty(13, {&kind});
            cylinder->SetProperty(15, {&bounds});
            doc.AddObjectToPage(std::move(cylinder));
        }
        doc.SetPenColor(Color(0xFFFF0000u));
        std::unique_ptr<PenNode> stroke;
        doc.BeginObject(stroke, 0);
        for (int i = 0; i <= 16; ++i)
            doc.TrackObject(stroke, PointI(300 + i * 25, 800 + ((i % 4) - 2) * 20), 0);
        doc.AddObjectToPage(std::move(stroke));
        ASSERT_TRUE(doc.SaveFile(lesson));
    }
    // The freeze this looks for outlasts these bounds by far.
    constexpr int kAnswersWithinMs = 10000;
    QElapsedTimer clock;
    clock.start();
    Start(inkora, {lesson});
    const qulonglong window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u) << Said();
    Xdotool({"windowraise", QString::number(window)});
    QImage shot = WaitForScreen([&](const QImage& s) { return RedPixels(s, lessonArea) > 300; }, kAnswersWithinMs);
    const qint64 openMs = clock.elapsed();
    testsupport::SaveShot(shot, "inkora_oversized");
    EXPECT_GT(RedPixels(shot, lessonArea), 300) << "the lesson is not drawn" << Said();
    // An opened lesson starts with the selection arrow: the pen holder is the third button.
    // The click comes before the drag in the program's queue.
    int barX = 0, barY = 0;
    const qulonglong bar = Toolbar(barX, barY);
    ASSERT_NE(bar, 0u) << "no toolbar" << Said();
    ASSERT_TRUE(PointAt(bar, barX + 92, barY + 24));
    Xdotool({"click", "1"});
    int drags = 0;
    clock.restart();
    shot = DrawRedStroke(window, drawnArea, drags, kAnswersWithinMs);
    testsupport::SaveShot(shot, "inkora_oversized_draws");
    EXPECT_GT(RedPixels(shot, drawnArea), 300) << "the board does not take a stroke" << Said();
    RecordProperty("open_ms", int(openMs));
    RecordProperty("stroke_ms", int(clock.elapsed()));
}

TEST(DesktopPointerOnX, ButtonsHeldAnywhereOnTheDesktopCount)
{
    if (!OnX())
        GTEST_SKIP() << "needs an X server";
    Xdotool({"mousemove", "5", "5", "mousedown", "1"});
    EXPECT_TRUE(testsupport::WaitFor([] { return DesktopButtonsDown(); }, testsupport::kStateWaitMs, 20));
    Xdotool({"mouseup", "1"});
    EXPECT_TRUE(testsupport::WaitFor([] { return !DesktopButtonsDown(); }, testsupport::kStateWaitMs, 20));
}

// Draws on window from (300, y) rightwards and keeps the button held; true once the stroke
// shows in area.
bool HoldStroke(qulonglong window, int y, const QRect& area)
{
    if (!PointAt(window, 300, y))
        return false;
    DragFrom(y);
    return RedPixels(WaitForScreen([&](const QImage& s) { return RedPixels(s, area) > 300; }), area) > 300;
}

// How a program ended, for a failure's message.
std::string Ending(const QProcess& p)
{
    return p.state() != QProcess::NotRunning        ? std::string(" (still running)")
           : p.exitStatus() == QProcess::CrashExit ? " (ended by a signal)"
                                                    : " (exit code " + std::to_string(p.exitCode()) + ")";
}

// Objects of a saved document's first page whose middle lies in area; -1 when it cannot be read.
int SavedObjectsIn(const QString& path, const QRect& area)
{
    FileNode saved;
    if (!saved.LoadFile(path) || saved.GetPageCount() < 1)
        return -1;
    int n = 0;
    for (const auto& object : saved.GetPage(0)->Objects()) {
        const RectXYWH& b = object->GetBounds();
        n += area.contains(b.X + b.Width / 2, b.Y + b.Height / 2) ? 1 : 0;
    }
    return n;
}

// Sends sig to a started process; one that has ended meanwhile (its end may come between two
// signals sent at once) has nothing to hear.
bool Signal(const QProcess& p, int sig)
{
    return ::kill(pid_t(p.processId()), sig) == 0 || errno == ESRCH;
}

// The session ends while a second stroke is being drawn, the button still held: SIGTERM and
// SIGHUP at once, as a logout sends them. The next start offers both strokes.
TEST_F(InkoraOnX, AStrokeHeldWhenTheSessionEndsIsRestoredWithTheOneBefore)
{
    Start(inkora);
    const qulonglong window = WaitForBoard(inkora);
    ASSERT_NE(window, 0u) << Said();
    const QRect first(300, 400, 400, 200), held(300, 700, 400, 200);
    int drags = 0;
    EXPECT_GT(RedPixels(DrawRedStroke(window, first, drags), first), 300) << "no first stroke" << Said();
    ASSERT_TRUE(HoldStroke(window, 800, held)) << "the held stroke is not drawn" << Said();
    // A loaded machine may run the whole end between the two: the late SIGHUP must not cut
    // it short.
    ASSERT_TRUE(Signal(inkora, SIGTERM));
    ASSERT_TRUE(Signal(inkora, SIGHUP));
    ASSERT_TRUE(inkora.waitForFinished(testsupport::kStateWaitMs)) << Said();
    Xdotool({"mouseup", "1"});
    EXPECT_EQ(inkora.exitStatus(), QProcess::NormalExit) << "ended by the signal, not by its exit path" << Said();
    const QString autosave = home + "/.local/state/Inkora/AutoSave.inkd";
    ASSERT_GE(SavedObjectsIn(autosave, first), 0) << "no autosave after SIGTERM" << Ending(inkora) << Said();
    // Each drag that showed no stroke was drawn again.
    EXPECT_GE(SavedObjectsIn(autosave, first), 1);
    EXPECT_LE(SavedObjectsIn(autosave, first), drags);
    EXPECT_EQ(SavedObjectsIn(autosave, held), 1) << Said();

    Start(inkora);
    const qulonglong question = WaitForWindow(inkora, "Notice");
    ASSERT_NE(question, 0u) << "the autosave document was not offered" << Said();
    Xdotool({"windowactivate", "--sync", QString::number(question)});
    Xdotool({"key", "Return"});
    const qulonglong restored = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(restored, 0u) << Said();
    Xdotool({"windowraise", QString::number(restored)});
    const QImage shot =
        WaitForScreen([&](const QImage& s) { return RedPixels(s, first) > 300 && RedPixels(s, held) > 300; });
    testsupport::SaveShot(shot, "inkora_signal_restored");
    EXPECT_GT(RedPixels(shot, first), 300) << "the first stroke is not restored" << Said();
    EXPECT_GT(RedPixels(shot, held), 300) << "the held stroke is not restored" << Said();
}

// A stroke held while end signals come back to back, or keep coming while the program ends:
// one request, ended by the exit path, the stroke in the autosave.
TEST_F(InkoraOnX, RepeatedEndSignalsEndByTheExitPathWithTheAutosave)
{
    struct Case {
        const char* name;
        int then;
        bool untilEnded;   // sent again and again until the program has ended
    };
    const Case cases[] = {
        {"kill -TERM twice", SIGTERM, false},
        {"TERM, then HUP until it has ended", SIGHUP, true},
        {"TERM, then TERM until it has ended", SIGTERM, true},
    };
    const QRect held(300, 400, 400, 200);
    const QString autosave = home + "/.local/state/Inkora/AutoSave.inkd";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(autosave);
        Start(inkora);
        const qulonglong window = WaitForBoard(inkora);
        ASSERT_NE(window, 0u) << Said();
        ASSERT_TRUE(HoldStroke(window, 500, held)) << "the held stroke is not drawn" << Said();
        ASSERT_TRUE(Signal(inkora, SIGTERM));
        ASSERT_TRUE(Signal(inkora, c.then));
        bool ended = false;
        for (QDeadlineTimer wait(testsupport::kStateWaitMs); !ended && !wait.hasExpired();) {
            ended = inkora.waitForFinished(c.untilEnded ? 20 : 1000);
            if (!ended && c.untilEnded) {
                ASSERT_TRUE(Signal(inkora, c.then));
            }
        }
        Xdotool({"mouseup", "1"});
        ASSERT_TRUE(ended) << Said();
        EXPECT_EQ(inkora.exitStatus(), QProcess::NormalExit) << "ended by the signal, not by its exit path" << Said();
        EXPECT_EQ(inkora.exitCode(), 0) << Said();
        EXPECT_EQ(SavedObjectsIn(autosave, held), 1) << "the held stroke is not in the autosave" << Ending(inkora)
                                                     << Said();
    }
}

// A teacher opens a lesson from the file manager while the board runs: the running board
// shows it (the question a modified drawing brings is tested headless).
TEST_F(InkoraOnX, ASecondStartWithALessonOpensItInTheRunningBoard)
{
    const QRect area(300, 400, 400, 200);
    const QString lesson = home + "/lesson.inkd";
    {
        FileNode doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.SelectPage(0);
        doc.SetPenColor(Color(0xFF00A000u));
        std::unique_ptr<PenNode> stroke;
        doc.BeginObject(stroke, 0);
        for (int i = 0; i <= 16; ++i)
            doc.TrackObject(stroke, PointI(300 + i * 25, 500 + ((i % 4) - 2) * 20), 0);
        doc.AddObjectToPage(std::move(stroke));
        ASSERT_TRUE(doc.SaveFile(lesson));
    }
    Start(inkora);
    const qulonglong window = WaitForBoard(inkora);
    ASSERT_NE(window, 0u) << Said();
    EXPECT_LT(GreenPixels(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), area), 300);

    Start(second, {lesson});
    ASSERT_TRUE(second.waitForFinished(testsupport::kStateWaitMs)) << Said();
    EXPECT_EQ(second.exitCode(), 0) << Said();
    Xdotool({"windowraise", QString::number(window)});
    const QImage shot = WaitForScreen([&](const QImage& s) { return GreenPixels(s, area) > 300; });
    testsupport::SaveShot(shot, "inkora_handover_opened");
    EXPECT_GT(GreenPixels(shot, area), 300) << "the lesson is not shown" << Said();
    EXPECT_EQ(inkora.state(), QProcess::Running) << Said();
}

} // namespace
