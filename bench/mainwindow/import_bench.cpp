// Import File of nine 7800 x 7800 pictures into the main window: how long the window does
// not answer meanwhile (the longest gap between turns of its event loop, which a timer
// every 50 ms marks; target well under a second), besides the import's whole time. The
// pictures are JPEGs of noise made once, or those of the folder INKORA_BENCH_PICTURES (in
// name order). The lesson takes what fits of them (eight of nine) and says the rest is
// left out, as it does for the user.
//
// Saving large imported pictures: Save File twice and an autosave after Import File of one
// 8000 x 6000 picture and of eight 8000 x 8000 ones (PNGs of noise, the worst case for
// encoding), each with the longest time the window does not answer and the file's size.

#include "BaseHelpers.h"
#include "BenchMain.h"
#include "BenchMemory.h"
#include "Clock.h"
#include "DialogResults.h"
#include "Folders.h"
#include "TessaroDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr int kPictures = 9;
constexpr int kSide = 7800;

QStringList Pictures(const QTemporaryDir& made)
{
    const QString given = qEnvironmentVariable("INKORA_BENCH_PICTURES");
    if (!given.isEmpty()) {
        QDir folder(given);
        QStringList files;
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            files << folder.filePath(name);
        return files;
    }
    QStringList files;
    QImage picture(kSide, kSide, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int i = 0; i < kPictures; ++i) {
        for (int y = 0; y < kSide; ++y) {
            auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
            rng.fillRange(line, kSide);
        }
        files << made.filePath(QStringLiteral("p%1.jpg").arg(i + 1));
        if (!picture.save(files.back(), "JPEG", 90))
            return {};
    }
    return files;
}

void BM_ImportLargePictures(benchmark::State& state)
{
    QTemporaryDir dir;
    SetScreenSizeForTests(QSize(1920, 1080));
    SetPrivateTempFolderForTests(dir.path() + "/");
    SetDocumentsFolderForTests(dir.path());
    SetStateHomeForTests(dir.path() + "/state");
    CTessaroDlg::SetMessageBoxHook([](const QString&, int) { return IDOK; });
    const QStringList pictures = Pictures(dir);
    if (pictures.isEmpty())
        state.SkipWithError("no pictures");
    double longest = 0, pages = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        dlg.Attach(&dlg, &dlg);
        dlg.setGeometry(0, 0, 1920, 1080);
        dlg.NewPage(Color(255, 255, 255, 255));
        dlg.show();
        QCoreApplication::processEvents();
        const int before = dlg.GetPageCount();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, gap = 0;
        const auto turn = [&] {
            gap = std::max(gap, clock.elapsed() - last);
            last = clock.elapsed();
        };
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, turn);
        tick.start(50);
        bool done = false;
        QTimer::singleShot(0, [&] {
            dlg.ImportFiles(pictures);
            turn();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double imported = double(clock.elapsed());
        // The new page's first paint comes after.
        while (clock.elapsed() < qint64(imported) + 500)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.SetIterationTime(imported / 1000.0);
        longest += double(gap);
        pages += dlg.GetPageCount() - before;
    }
    state.counters["longest_gap_ms"] = longest / double(state.iterations());
    state.counters["pages"] = pages / double(state.iterations());
    state.counters["peak_MiB"] = StatusMiB("VmHWM:");
    CTessaroDlg::SetMessageBoxHook({});
    SetScreenSizeForTests(QSize());
    SetPrivateTempFolderForTests({});
    SetDocumentsFolderForTests({});
    SetStateHomeForTests({});
}
BENCHMARK(BM_ImportLargePictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// PNG files of noise, made once per size and count.
QStringList NoisePngs(const QTemporaryDir& made, int width, int height, int count)
{
    QStringList files;
    QImage picture(width, height, QImage::Format_RGB32);
    QRandomGenerator rng(11);
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < height; ++y)
            rng.fillRange(reinterpret_cast<quint32*>(picture.scanLine(y)), width);
        files << made.filePath(QStringLiteral("n%1x%2-%3.png").arg(width).arg(height).arg(i + 1));
        if (!picture.save(files.back(), "PNG"))
            return {};
    }
    return files;
}

// Runs call from the event loop; its whole time and the longest gap between turns of the loop.
std::pair<double, double> TimedTurns(const std::function<void()>& call)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, gap = 0;
    const auto turn = [&] {
        gap = std::max(gap, clock.elapsed() - last);
        last = clock.elapsed();
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, turn);
    tick.start(50);
    bool done = false;
    QTimer::singleShot(0, [&] {
        call();
        turn();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return {double(clock.elapsed()), double(gap)};
}

void BM_SaveLargePictures(benchmark::State& state)
{
    QTemporaryDir dir;
    SetScreenSizeForTests(QSize(1920, 1080));
    SetPrivateTempFolderForTests(dir.path() + "/");
    SetDocumentsFolderForTests(dir.path());
    SetStateHomeForTests(dir.path() + "/state");
    CTessaroDlg::SetMessageBoxHook([](const QString&, int) { return IDOK; });
    const QStringList pictures = NoisePngs(dir, int(state.range(0)), int(state.range(1)), int(state.range(2)));
    if (pictures.isEmpty())
        state.SkipWithError("no pictures");
    const QString path = dir.filePath(QStringLiteral("saved.inkd"));
    for (auto _ : state) {
        CTessaroDlg dlg;
        dlg.Attach(&dlg, &dlg);
        dlg.setGeometry(0, 0, 1920, 1080);
        dlg.NewPage(Color(255, 255, 255, 255));
        dlg.show();
        dlg.ImportFiles(pictures);
        QCoreApplication::processEvents();
        const auto first = TimedTurns([&] { dlg.SaveFileAsking(path); });
        const auto again = TimedTurns([&] { dlg.SaveFileAsking(path); });
        dlg.SetAutoSaveTimer(5);
        const auto autosave = TimedTurns([&] { dlg.AutoSave(); });
        state.SetIterationTime(first.first / 1000.0);
        state.counters["first_ms"] = first.first;
        state.counters["first_gap_ms"] = first.second;
        state.counters["again_ms"] = again.first;
        state.counters["again_gap_ms"] = again.second;
        state.counters["autosave_ms"] = autosave.first;
        state.counters["autosave_gap_ms"] = autosave.second;
        state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
        state.counters["autosave_MB"] = double(QFileInfo(dlg.AutoSavePath()).size()) / 1e6;
    }
    state.counters["peak_MiB"] = StatusMiB("VmHWM:");
    CTessaroDlg::SetMessageBoxHook({});
    SetScreenSizeForTests(QSize());
    SetPrivateTempFolderForTests({});
    SetDocumentsFolderForTests({});
    SetStateHomeForTests({});
}
BENCHMARK(BM_SaveLargePictures)
    ->Args({8000, 6000, 1})
    ->Args({8000, 8000, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // As the program does first thing, or the pictures would not decode at all.
    ApplyPictureAllocationLimit();
    return RunBenchmarks<QApplication>(argc, argv);
}
