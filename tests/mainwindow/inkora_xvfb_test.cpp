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
#include <QThread>

#include <cerrno>
#include <csignal>
#include <functional>

namespace {

using testsupport::OnX;
using testsupport::Pause;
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

// Screenshots until one shows what is looked for, or ms pass; the last one taken.
QImage ShotUntil(const std::function<bool(const QImage&)>& shows, int ms)
{
    QImage shot;
    for (QDeadlineTimer wait(ms); !wait.hasExpired();) {
        Pause(200);
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (shows(shot))
            break;
    }
    return shot;
}

// Drags the system pointer across area's middle until a red stroke shows there, at most three
// times: other tests on the same display may move the pointer too. drags counts the tries.
QImage DrawRedStroke(qulonglong window, const QRect& area, int& drags)
{
    QImage shot;
    for (drags = 0; drags < 3 && RedPixels(shot, area) <= 300; ++drags) {
        Xdotool({"windowraise", QString::number(window)});
        Pause(300);
        Xdotool({"mousemove", "300", "500", "mousedown", "1"});
        for (int i = 1; i <= 16; ++i) {
            Pause(30);
            Xdotool({"mousemove", QString::number(300 + i * 25), QString::number(500 + ((i % 4) - 2) * 20)});
        }
        Xdotool({"mouseup", "1"});
        shot = ShotUntil([&](const QImage& s) { return RedPixels(s, area) > 300; }, 5000);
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
    }

    void TearDown() override
    {
        for (QProcess* p : {&inkora, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
    }

    qulonglong WaitForWindow(const QProcess& p, const QString& title, int timeoutMs = 30000)
    {
        return testsupport::WaitForWindow(p.processId(), title, timeoutMs);
    }

    void Start(QProcess& p)
    {
        p.setProcessEnvironment(env);
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // The toolbar is the small window titled after the program; x and y its place.
    qulonglong Toolbar(int& x, int& y)
    {
        qulonglong bar = 0;
        for (QDeadlineTimer wait(10000); !bar && !wait.hasExpired(); Pause(100)) {
            for (const QString& id : Xdotool({"search", "--onlyvisible", "--pid", QString::number(inkora.processId()),
                                              "--name", "^Inkora$"})
                                         .split('\n', Qt::SkipEmptyParts))
                if (Xdotool({"getwindowgeometry", id}).contains("Geometry: 375x88"))
                    bar = id.toULongLong();
        }
        for (const QString& line : Xdotool({"getwindowgeometry", "--shell", QString::number(bar)}).split('\n')) {
            if (line.startsWith("X="))
                x = line.mid(2).toInt();
            if (line.startsWith("Y="))
                y = line.mid(2).toInt();
        }
        return bar;
    }

    QString program, home;
    QProcessEnvironment env;
    QProcess inkora, second;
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
    const qulonglong window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u) << "no main window appeared";
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString geometry = Xdotool({"getwindowgeometry", QString::number(window)});
    EXPECT_TRUE(geometry.contains(QStringLiteral("Position: 0,0"))) << geometry.toStdString();
    EXPECT_TRUE(geometry.contains(QStringLiteral("Geometry: %1x%2").arg(screen.width()).arg(screen.height())))
        << geometry.toStdString();

    // A second start ends at once, showing nothing.
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(inkora.state(), QProcess::Running);

    // A drag of the system pointer draws a stroke.
    const QRect area(300, 400, 400, 200);
    int drags = 0;
    QImage shot = DrawRedStroke(window, area, drags);
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../inkora_stroke.png"));
    EXPECT_GT(RedPixels(shot, area), 300) << "no stroke on the screen";

    // The file goes into the per-user state folder, which a reboot leaves alone. Each
    // autosave replaces the whole file: the one written after the stroke holds it.
    const QString autosave = home + "/.local/state/Inkora/AutoSave.inkd";
    const auto holdsTheStroke = [&] {
        FileNode saved;
        return QFileInfo::exists(autosave) && saved.LoadFile(autosave) && saved.GetPageCount() == 1 &&
               !saved.GetPage(0)->Objects().empty();
    };
    for (QDeadlineTimer wait(100000); !holdsTheStroke() && !wait.hasExpired();)
        Pause(500);
    ASSERT_TRUE(QFileInfo::exists(autosave)) << "no autosave file";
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
    ASSERT_NE(question, 0u) << "the autosave document was not offered";
    QImage offer = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    offer.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../inkora_restore.png"));
    Xdotool({"windowactivate", "--sync", QString::number(question)});
    // Yes is the question's default button; its label comes from the language file.
    Xdotool({"key", "Return"});
    const qulonglong restored = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(restored, 0u);
    Xdotool({"windowraise", QString::number(restored)});
    shot = ShotUntil([&](const QImage& s) { return RedPixels(s, area) > 300; }, 10000);
    EXPECT_GT(RedPixels(shot, area), 300) << "the restored stroke is not shown";
}

// A new user widens the pen and picks green from the toolbar's popups, then draws.
TEST_F(InkoraOnX, ToolbarPopupsSetTheNextStrokesWidthAndColour)
{
    Start(inkora);
    const qulonglong window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u);
    int barX = 0, barY = 0;
    const qulonglong bar = Toolbar(barX, barY);
    ASSERT_NE(bar, 0u) << "no toolbar";
    auto click = [](int x, int y) {
        Xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"});
        Pause(500);
    };
    // Width button (right end, top row), then the preset 15; its popup's top middle is
    // below the button.
    Xdotool({"windowraise", QString::number(bar)});
    Pause(300);
    const int buttonX = barX + 309;
    click(buttonX, barY + 26);
    click(buttonX - 107 + 154, barY + 42 + 75);
    // Colour button (bottom row), then the green swatch of the pen half.
    Xdotool({"windowraise", QString::number(bar)});
    Pause(300);
    click(buttonX, barY + 62);
    click(buttonX - 128 + 64, barY + 78 + 68);

    const QRect area(550, 450, 500, 250);
    Xdotool({"mousemove", "600", "550", "mousedown", "1"});
    for (int i = 1; i <= 16; ++i) {
        Pause(30);
        Xdotool({"mousemove", QString::number(600 + i * 25), "560"});
    }
    Xdotool({"mouseup", "1"});
    const QImage shot = ShotUntil([&](const QImage& s) { return GreenPixels(s, area) > 3000; }, 5000);
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../inkora_popups.png"));
    // A 400-pixel stroke 15 wide, where the default pen (2 wide, red) leaves about 800.
    EXPECT_GT(GreenPixels(shot, area), 3000);
    EXPECT_LT(RedPixels(shot, area), 100);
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

    inkora.setProcessEnvironment(env);
    inkora.start(program, {lesson});
    ASSERT_TRUE(inkora.waitForStarted(10000));
    qulonglong window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u);
    QImage shot;
    for (QDeadlineTimer wait(10000); RedPixels(shot, area) <= 300 && !wait.hasExpired();) {
        Xdotool({"windowraise", QString::number(window)});
        Pause(300);
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../inkora_lesson.png"));
    EXPECT_GT(RedPixels(shot, area), 300) << "the lesson is not shown";
    inkora.kill();
    inkora.waitForFinished(5000);

    inkora.start(program, {truncated});
    ASSERT_TRUE(inkora.waitForStarted(10000));
    const qulonglong message = WaitForWindow(inkora, "TipPop");
    ASSERT_NE(message, 0u) << "no message for the refused document";
    QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../inkora_refused.png"));
    // A key sent to the window would be released into a window already gone, leaving it
    // held on the display: the key goes to whatever has the focus.
    Xdotool({"windowactivate", "--sync", QString::number(message)});
    Xdotool({"key", "Escape"});
    window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u);
    // Then the board draws.
    int drags = 0;
    shot = DrawRedStroke(window, area, drags);
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../inkora_refused_draws.png"));
    EXPECT_GT(RedPixels(shot, area), 300) << "the board does not draw after the message";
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
    QElapsedTimer clock;
    clock.start();
    inkora.setProcessEnvironment(env);
    inkora.start(program, {lesson});
    ASSERT_TRUE(inkora.waitForStarted(10000));
    const qulonglong window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u);
    Xdotool({"windowraise", QString::number(window)});
    QImage shot = ShotUntil([&](const QImage& s) { return RedPixels(s, lessonArea) > 300; }, 10000);
    const qint64 openMs = clock.elapsed();
    testsupport::SaveShot(shot, "inkora_oversized");
    EXPECT_GT(RedPixels(shot, lessonArea), 300) << "the lesson is not drawn";
    // An opened lesson starts with the selection arrow: the pen holder is the third button.
    int barX = 0, barY = 0;
    const qulonglong bar = Toolbar(barX, barY);
    ASSERT_NE(bar, 0u) << "no toolbar";
    Xdotool({"windowraise", QString::number(bar)});
    Pause(300);
    Xdotool({"mousemove", QString::number(barX + 92), QString::number(barY + 24), "click", "1"});
    Pause(500);
    int drags = 0;
    clock.restart();
    shot = DrawRedStroke(window, drawnArea, drags);
    testsupport::SaveShot(shot, "inkora_oversized_draws");
    EXPECT_GT(RedPixels(shot, drawnArea), 300) << "the board does not take a stroke";
    RecordProperty("open_ms", int(openMs));
    RecordProperty("stroke_ms", int(clock.elapsed()));
}

TEST(DesktopPointerOnX, ButtonsHeldAnywhereOnTheDesktopCount)
{
    if (!OnX())
        GTEST_SKIP() << "needs an X server";
    Xdotool({"mousemove", "5", "5", "mousedown", "1"});
    bool down = false;
    for (QDeadlineTimer wait(5000); !down && !wait.hasExpired();) {
        down = DesktopButtonsDown();
        if (!down)
            Pause(20);
    }
    EXPECT_TRUE(down);
    Xdotool({"mouseup", "1"});
    for (QDeadlineTimer wait(5000); down && !wait.hasExpired();) {
        down = DesktopButtonsDown();
        if (down)
            Pause(20);
    }
    EXPECT_FALSE(down);
}

// Draws from (300, y) rightwards and keeps the button held; true once the stroke shows in area.
bool HoldStroke(int y, const QRect& area)
{
    Xdotool({"mousemove", "300", QString::number(y), "mousedown", "1"});
    for (int i = 1; i <= 16; ++i) {
        Pause(30);
        Xdotool({"mousemove", QString::number(300 + i * 25), QString::number(y + ((i % 4) - 2) * 20)});
    }
    return RedPixels(ShotUntil([&](const QImage& s) { return RedPixels(s, area) > 300; }, 5000), area) > 300;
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
    const qulonglong window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u);
    const QRect first(300, 400, 400, 200), held(300, 700, 400, 200);
    int drags = 0;
    EXPECT_GT(RedPixels(DrawRedStroke(window, first, drags), first), 300) << "no first stroke";
    ASSERT_TRUE(HoldStroke(800, held)) << "the held stroke is not drawn";
    // A loaded machine may run the whole end between the two: the late SIGHUP must not cut
    // it short.
    ASSERT_TRUE(Signal(inkora, SIGTERM));
    ASSERT_TRUE(Signal(inkora, SIGHUP));
    ASSERT_TRUE(inkora.waitForFinished(60000));
    EXPECT_EQ(inkora.exitStatus(), QProcess::NormalExit) << "ended by the signal, not by its exit path";
    Xdotool({"mouseup", "1"});
    const QString autosave = home + "/.local/state/Inkora/AutoSave.inkd";
    ASSERT_GE(SavedObjectsIn(autosave, first), 0) << "no autosave after SIGTERM";
    // Each drag that showed no stroke in time was drawn again.
    EXPECT_GE(SavedObjectsIn(autosave, first), 1);
    EXPECT_LE(SavedObjectsIn(autosave, first), drags);
    EXPECT_EQ(SavedObjectsIn(autosave, held), 1);

    Start(inkora);
    const qulonglong question = WaitForWindow(inkora, "Notice");
    ASSERT_NE(question, 0u) << "the autosave document was not offered";
    Xdotool({"windowactivate", "--sync", QString::number(question)});
    Xdotool({"key", "Return"});
    const qulonglong restored = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(restored, 0u);
    Xdotool({"windowraise", QString::number(restored)});
    const QImage shot = ShotUntil(
        [&](const QImage& s) { return RedPixels(s, first) > 300 && RedPixels(s, held) > 300; }, 10000);
    testsupport::SaveShot(shot, "inkora_signal_restored");
    EXPECT_GT(RedPixels(shot, first), 300) << "the first stroke is not restored";
    EXPECT_GT(RedPixels(shot, held), 300) << "the held stroke is not restored";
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
        const qulonglong window = WaitForWindow(inkora, "Tessaro");
        ASSERT_NE(window, 0u);
        Xdotool({"windowraise", QString::number(window)});
        Pause(300);
        ASSERT_TRUE(HoldStroke(500, held)) << "the held stroke is not drawn";
        ASSERT_TRUE(Signal(inkora, SIGTERM));
        ASSERT_TRUE(Signal(inkora, c.then));
        bool ended = false;
        for (QDeadlineTimer wait(60000); !ended && !wait.hasExpired();) {
            ended = inkora.waitForFinished(c.untilEnded ? 20 : 1000);
            if (!ended && c.untilEnded)
                ASSERT_TRUE(Signal(inkora, c.then));
        }
        Xdotool({"mouseup", "1"});
        ASSERT_TRUE(ended);
        EXPECT_EQ(inkora.exitStatus(), QProcess::NormalExit) << "ended by the signal, not by its exit path";
        EXPECT_EQ(inkora.exitCode(), 0);
        EXPECT_EQ(SavedObjectsIn(autosave, held), 1) << "the held stroke is not in the autosave";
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
    const qulonglong window = WaitForWindow(inkora, "Tessaro");
    ASSERT_NE(window, 0u);
    EXPECT_LT(GreenPixels(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), area), 300);

    second.setProcessEnvironment(env);
    second.start(program, {lesson});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    Xdotool({"windowraise", QString::number(window)});
    const QImage shot = ShotUntil([&](const QImage& s) { return GreenPixels(s, area) > 300; }, 10000);
    testsupport::SaveShot(shot, "inkora_handover_opened.png");
    EXPECT_GT(GreenPixels(shot, area), 300) << "the lesson is not shown";
    EXPECT_EQ(inkora.state(), QProcess::Running);
}

} // namespace
