// The built formula program on a real X server, started the way a new user starts it: a
// typed formula is shown, handed to a window titled "Tessaro", computed and plotted.
// Screenshots of each step land in the build folder.

#include "FormaviaDlg.h"
#include "FormulaView.h"
#include "formavia_test_util.h"
#include "testsupport.h"
#include "xsupport.h"

#include "DataStream.h"
#include "Folders.h"
#include "FormulaRecord.h"
#include "MessageFrame.h"
#include "Messaging.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <functional>
#include <vector>

using namespace formavia_test;

namespace {

using testsupport::OnX;

QString run(const QStringList& args)
{
    return testsupport::Xdotool(args);
}

// Keeps the event loop running while waiting, so the listener serves its socket.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    return testsupport::WaitFor(done, ms);
}

// The visible window of the process whose title is exactly the name; 0 while there is none.
WId findWindow(qint64 pid, const QString& title)
{
    const QString found = run({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(pid), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
    if (found.isEmpty())
        return 0;
    return WId(found.split(QLatin1Char('\n')).last().toULongLong());
}

// Other tests' windows may come and go over this one: raise it before each look.
QImage shoot(WId window)
{
    run({QStringLiteral("windowraise"), QString::number(window)});
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
}

void clickAt(WId window, QPoint p)
{
    run({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(p.x()),
         QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void save(const QImage& image, const char* name)
{
    image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QString::fromLatin1(name));
}

// Pixels of the drawing area in the formula colour, smoothed edges included.
int redPixels(const QImage& shot, QRect area = CFormaviaDlg::DrawingArea().adjusted(1, 1, -1, -1))
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 120 && c.blue() < 120)
                ++n;
        }
    return n;
}

// Ends the program however the test ends.
struct ProgramGuard {
    QProcess& process;
    ~ProgramGuard()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(2000);
        }
        SetRuntimeFolderForTests(QString());
    }
};

int darkPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 160)
                ++n;
    return n;
}

} // namespace

TEST(FormaviaOnX, TypedFormulaIsShownHandedOverComputedAndPlotted)
{
    if (!OnX())
        GTEST_SKIP() << "needs an X server";
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Formavia");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    // The program and this test meet in one private runtime folder.
    const QString runtime = testsupport::scratchDir();
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(EnsurePrivateFolder(runtime + QStringLiteral("/velmora")));
    SetRuntimeFolderForTests(runtime + QStringLiteral("/velmora"));
    std::vector<QByteArray> payloads;
    MessageEndpoint tessaro(kMainWindowTitle, [&payloads](int32_t m, int32_t w, int32_t l, const QByteArray& p) {
        if (m == WM_COPYDATA && w == 0 && l == FORMULA_COPYDATA_ID)
            payloads.push_back(p);
        return 1;
    });
    ASSERT_TRUE(tessaro.listen()) << tessaro.errorString().toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), testsupport::scratchDir());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess formavia;
    formavia.setProcessEnvironment(env);
    formavia.start(program, {});
    ASSERT_TRUE(formavia.waitForStarted(10000));
    ProgramGuard guard{formavia};
    const qint64 pid = formavia.processId();

    WId main = 0;
    ASSERT_TRUE(waitFor([&] { return (main = findWindow(pid, QStringLiteral("Formavia"))) != 0; }))
        << "no window of the program appeared";
    const QSize screen = QGuiApplication::primaryScreen()->size();
    run({QStringLiteral("windowmove"), QString::number(main), QString::number(std::max(0, screen.width() - 520)),
         QStringLiteral("0")});
    run({QStringLiteral("windowraise"), QString::number(main)});

    // Opened: the empty drawing area is white inside its black frame.
    QImage shot;
    const QRect area = CFormaviaDlg::DrawingArea();
    ASSERT_TRUE(waitFor([&] {
        shot = shoot(main);
        return shot.width() >= CFormaviaDlg::kClientWidth
            && CountPixels(shot, area.adjusted(1, 1, -1, -1), 0xFFFFFFFFu) == (area.width() - 2) * (area.height() - 2)
            && SameRgb(shot.pixel(area.left(), area.center().y()), 0xFF000000u);
    })) << "the empty drawing area never showed";
    save(shot, "formavia_started.png");

    // Type a formula and press Input.
    run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(main)});
    clickAt(main, QPoint(249, 36));
    run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("y=x^2")});
    clickAt(main, QPoint(265, 347));
    ASSERT_TRUE(waitFor([&] { return !payloads.empty(); })) << "no formula reached Tessaro";
    EXPECT_EQ(payloads.size(), 1u);

    // Tessaro decodes the same record that the engine writes for the typed text.
    DataStream stream(reinterpret_cast<const uint8_t*>(payloads[0].constData()), int(payloads[0].size()));
    FormulaRecord received;
    ASSERT_TRUE(received.Load(stream));
    CFormulaView expected(nullptr);
    const QRect a = CFormaviaDlg::DrawingArea();
    expected.SetRect(RectLTRB(a.left(), a.top(), a.left() + a.width(), a.top() + a.height()));
    expected.SetLinearText(QStringLiteral("y=x^2"));
    ASSERT_TRUE(expected.HasFormula());
    EXPECT_EQ(DumpTree(received.GetRoot(), true), DumpTree(expected.GetRecord()->GetRoot(), true));
    DataStream mine;
    expected.GetRecord()->Write(mine);
    EXPECT_EQ(testsupport::hex(payloads[0]), testsupport::hex(mine.ToByteArray()));

    int shown = 0;
    ASSERT_TRUE(waitFor([&] {
        shot = shoot(main);
        return (shown = redPixels(shot)) > 20;
    })) << "the formula is not drawn (" << (save(shot, "formavia_shown.png"), shown) << " red pixels)";
    save(shot, "formavia_shown.png");
    EXPECT_EQ(redPixels(shot, QRect(area.left() + 1, area.top() + 40, area.width() - 2, area.height() - 41)), 0);

    // Calculate asks for x; 3 gives 9 under the formula.
    clickAt(main, QPoint(343, 347));
    WId calc = 0;
    ASSERT_TRUE(waitFor([&] { return (calc = findWindow(pid, QStringLiteral("Calculate"))) != 0; }))
        << "no variable dialog";
    save(shoot(calc), "formavia_calculate.png");
    run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(calc)});
    run({QStringLiteral("type"), QStringLiteral("3")});
    run({QStringLiteral("key"), QStringLiteral("Return")});
    // The result row and "= 9" appear under the formula.
    const QRect below(area.left() + 1, area.top() + 40, area.width() - 2, area.height() - 41);
    ASSERT_TRUE(waitFor([&] {
        shot = shoot(main);
        return findWindow(pid, QStringLiteral("Calculate")) == 0 && redPixels(shot, below) > 20;
    })) << "no result under the formula (" << (save(shot, "formavia_computed.png"), redPixels(shot, below))
        << " red pixels)";
    save(shot, "formavia_computed.png");

    // Curve plots y = x^2 over the unit square.
    clickAt(main, QPoint(432, 347));
    WId curve = 0;
    ASSERT_TRUE(waitFor([&] { return (curve = findWindow(pid, QStringLiteral("Curve"))) != 0; })) << "no curve dialog";
    run({QStringLiteral("windowmove"), QString::number(curve), QStringLiteral("0"), QString::number(std::max(0, screen.height() - 660))});
    run({QStringLiteral("windowraise"), QString::number(curve)});
    // The axis box of the graph is (31, 131)-(757, 586); x = 0.5 gives y = 0.25.
    ASSERT_TRUE(waitFor([&] {
        shot = shoot(curve);
        return shot.width() >= 700 && darkPixels(shot, QRect(390, 462, 9, 20)) > 0
            && darkPixels(shot, QRect(31, 140, 3, 440)) > 100;
    })) << "no curve drawn";
    save(shot, "formavia_curve.png");
    // Away from the parabola the graph stays white.
    EXPECT_EQ(darkPixels(shot, QRect(600, 200, 50, 50)), 0);

    EXPECT_EQ(formavia.state(), QProcess::Running);
}
