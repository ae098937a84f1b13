// From the main window's construction to its first frame on the screen, as the program
// starts: the start-up, the page drawn, the window shown and painted once.

#include "BenchMain.h"
#include "Clock.h"
#include "Folders.h"
#include "TessaroDlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

void BM_LaunchToFirstFrame(benchmark::State& state)
{
    QTemporaryDir dir;
    SetScreenSizeForTests(QSize(1920, 1080));
    SetPrivateTempFolderForTests(dir.path() + "/");
    SetDocumentsFolderForTests(dir.path());
    double after = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            CTessaroDlg dlg;
            dlg.OnInitDialog();
            dlg.show();
            while (dlg.FramesShown() == 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            state.PauseTiming();
            // What start-up leaves for after the first frame, measured apart.
            clock.restart();
            QCoreApplication::processEvents();
            after += double(clock.nsecsElapsed()) / 1e6;
            dlg.hide();
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["after_first_frame_ms"] = after / double(state.iterations());
    state.counters["cores"] = double(QThread::idealThreadCount());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        state.counters["load"] = loadavg.readAll().split(' ').value(0).toDouble();
    SetScreenSizeForTests(QSize());
    SetPrivateTempFolderForTests({});
    SetDocumentsFolderForTests({});
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
