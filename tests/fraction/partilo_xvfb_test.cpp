// The fraction program on a real X server: the window opens and shows an exercise.

#include "PartiloRunDlg.h"
#include "partilo_test_util.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWindow>

using namespace partilo_test;

namespace {

bool isSectorColour(QRgb c)
{
    for (const Color& s : kSectorColours)
        if (s.argb == (c | 0xFF000000u))
            return true;
    return false;
}

// What a fresh exercise looks like: the panel's card in a sector colour, the wheel's rim
// dark teal, the card row blank, the frame band along the edge.
void expectExercise(const QImage& shot)
{
    ASSERT_GE(shot.width(), 585);
    ASSERT_GE(shot.height(), 446);
    EXPECT_TRUE(isSectorColour(shot.pixel(540, 220))) << std::hex << shot.pixel(540, 220);
    const QColor rim = shot.pixelColor(160, 288);
    EXPECT_LT(rim.red(), 80);
    EXPECT_GT(rim.green(), rim.red());
    EXPECT_EQ(shot.pixel(300, 420) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_NE(shot.pixel(2, 200) | 0xFF000000u, 0xFFFFFFFFu);
}

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QString run(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(PartiloOnX, WindowOpensWithAnExercise)
{
    if (!onX())
        GTEST_SKIP() << "needs an X server";
    CPartiloRunDlg dlg;
    dlg.show();
    QDeadlineTimer deadline(20000);
    while (!(dlg.windowHandle() && dlg.windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(dlg.windowHandle()->isExposed());
    EXPECT_EQ(dlg.size(), QSize(CPartiloRunDlg::kClientWidth, CPartiloRunDlg::kClientHeight));
    EXPECT_GE(dlg.Wheel().SectorCount(), 2);
    EXPECT_LE(dlg.Wheel().SectorCount(), 16);
    const QImage shot = dlg.grab().toImage();
    expectExercise(shot);
    EXPECT_EQ(shot.pixel(540, 220) | 0xFF000000u, dlg.Wheel().SelectedColour().argb);
    dlg.hide();
}

// The built program, started the way a new user starts it: fresh home folder, no settings.
TEST(PartiloOnX, ProgramStartsAsANewUserWouldStartIt)
{
    if (!onX())
        GTEST_SKIP() << "needs an X server";
    const QString buildDir = qEnvironmentVariable("WB_BUILD_DIR");
    const QString program = buildDir + QStringLiteral("/bin/Partilo");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), testsupport::scratchDir());
    QProcess partilo;
    partilo.setProcessEnvironment(env);
    partilo.start(program, {});
    ASSERT_TRUE(partilo.waitForStarted(10000));

    const QString found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(partilo.processId())},
                              30000);
    ASSERT_FALSE(found.isEmpty()) << "no window of the program appeared";
    const WId window = WId(found.split(QLatin1Char('\n')).last().toULongLong());
    run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(window)}, 5000);

    // The first paint may lag behind the mapping; look until the exercise is there.
    QImage shot;
    QDeadlineTimer deadline(20000);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    } while (!(shot.width() >= 585 && isSectorColour(shot.pixel(540, 220))) && !deadline.hasExpired());
    if (!buildDir.isEmpty())
        shot.save(buildDir + QStringLiteral("/partilo_smoke.png"));
    expectExercise(shot);
    EXPECT_EQ(partilo.state(), QProcess::Running);

    partilo.terminate();
    if (!partilo.waitForFinished(5000)) {
        partilo.kill();
        partilo.waitForFinished(2000);
    }
}
