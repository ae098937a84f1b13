// From the main window's construction to its first frame on the screen, as the program
// starts: the start-up, the page drawn, the window shown and painted once. What start-up
// leaves for after the first frame is measured apart.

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

// The time of the first event the application delivers once the window has painted a
// frame: the frame is out, and nothing queued behind it has run yet.
class FirstFrameStamp : public QObject {
public:
    FirstFrameStamp(const CTessaroDlg& dlg, const QElapsedTimer& clock) : m_dlg(dlg), m_clock(clock)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent*) override
    {
        if (m_at < 0 && m_dlg.FramesShown() > 0)
            m_at = m_clock.nsecsElapsed();
        return false;
    }
    // Without an event after the frame, now.
    qint64 At() const { return m_at >= 0 ? m_at : m_clock.nsecsElapsed(); }

private:
    const CTessaroDlg& m_dlg;
    const QElapsedTimer& m_clock;
    qint64 m_at = -1;
};

void BM_LaunchToFirstFrame(benchmark::State& state)
{
    QTemporaryDir dir;
    SetScreenSizeForTests(QSize(1920, 1080));
    SetPrivateTempFolderForTests(dir.path() + "/");
    SetDocumentsFolderForTests(dir.path());
    // The user's own autosave would ask its question before the first frame.
    SetStateHomeForTests(dir.path() + "/state");
    double after = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            CTessaroDlg dlg;
            FirstFrameStamp stamp(dlg, clock);
            dlg.OnInitDialog();
            dlg.show();
            while (dlg.FramesShown() == 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const qint64 shown = stamp.At();
            state.PauseTiming();
            state.SetIterationTime(double(shown) / 1e9);
            QCoreApplication::processEvents();
            after += double(clock.nsecsElapsed() - shown) / 1e6;
            if (!dlg.IsStartUpFinished())
                state.SkipWithError("start-up left unfinished after the first frame");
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
    SetStateHomeForTests({});
}
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
