// The fraction program on a real X server: the window opens and shows an exercise.

#include "PartiloRunDlg.h"
#include "partilo_test_util.h"
#include "testsupport.h"
#include "xsupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <string>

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
// dark teal, the card row blank, the frame band along the edge. Empty when it does.
std::string notAnExercise(const QImage& shot)
{
    if (shot.width() < 585 || shot.height() < 446)
        return "window too small";
    if (!isSectorColour(shot.pixel(540, 220)))
        return "panel card not in a sector colour";
    const QColor rim = shot.pixelColor(160, 288);
    if (!(rim.red() < 80 && rim.green() > rim.red()))
        return "no dark teal rim";
    if ((shot.pixel(300, 420) | 0xFF000000u) != 0xFFFFFFFFu)
        return "card row not blank";
    if ((shot.pixel(2, 200) | 0xFF000000u) == 0xFFFFFFFFu)
        return "no frame band";
    return {};
}

using testsupport::OnX;

QString run(const QString& program, const QStringList& args, int timeoutMs)
{
    return testsupport::RunTool(program, args, QProcessEnvironment::systemEnvironment(), timeoutMs);
}

} // namespace

TEST(PartiloOnX, WindowOpensWithAnExercise)
{
    if (!OnX())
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
    EXPECT_EQ(notAnExercise(shot), "");
    EXPECT_EQ(shot.pixel(540, 220) | 0xFF000000u, dlg.Wheel().SelectedColour().argb);
    dlg.hide();
}

// The built program, started the way a new user starts it: fresh home folder, no settings.
TEST(PartiloOnX, ProgramStartsAsANewUserWouldStartIt)
{
    if (!OnX())
        GTEST_SKIP() << "needs an X server";
    // Programs and tests share one output folder.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Partilo");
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

    // Searching all windows can fail while other tests' windows come and go: ask again.
    QString found;
    for (QDeadlineTimer wait(30000); found.isEmpty() && !wait.hasExpired();) {
        found = run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(partilo.processId())},
                    10000);
        if (found.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_FALSE(found.isEmpty()) << "no window of the program appeared";
    const WId window = WId(found.split(QLatin1Char('\n')).last().toULongLong());
    // Other tests' windows open at the top-left corner too: move this one to the far corner
    // and on top, so that the screen shows it whole.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), QString::number(window), QString::number(std::max(0, screen.width() - 600)),
         QString::number(std::max(0, screen.height() - 460))},
        5000);

    // The first paint may lag behind the mapping; look until the exercise is there.
    QImage shot;
    QDeadlineTimer deadline(30000);
    do {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(window)}, 5000);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    } while (!notAnExercise(shot).empty() && !deadline.hasExpired());
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../partilo_smoke.png"));
    EXPECT_EQ(notAnExercise(shot), "");
    EXPECT_EQ(partilo.state(), QProcess::Running);

    partilo.terminate();
    if (!partilo.waitForFinished(5000)) {
        partilo.kill();
        partilo.waitForFinished(2000);
    }
}
