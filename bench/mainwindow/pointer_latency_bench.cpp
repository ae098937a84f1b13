// From a pointer move to the newest segment shown on the main window, on a 1920 x 1080 page
// that already holds 10,000 strokes: the work the program does for every move of a pen.

#include "Clock.h"
#include "Folders.h"
#include "PenNodeFactory.h"
#include "BenchMain.h"
#include "TessaroDlg.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;


std::unique_ptr<PenNode> RandomStroke(QRandomGenerator& rng)
{
    auto n = CreatePenNode(1);
    n->SetPenWidth(3.0f);
    int x = rng.bounded(kWidth), y = rng.bounded(kHeight), tick = 0;
    for (int i = 0; i < 30; ++i) {
        n->AddPointXY(x, y, 1, tick);
        x = std::clamp(x + rng.bounded(-8, 9), 0, kWidth - 1);
        y = std::clamp(y + rng.bounded(-8, 9), 0, kHeight - 1);
        tick += 10;
    }
    return n;
}

void BM_PointerMoveToPresentedSegment(benchmark::State& state)
{
    QTemporaryDir dir;
    SetScreenSizeForTests(QSize(kWidth, kHeight));
    SetPrivateTempFolderForTests(dir.path() + "/");
    SetDocumentsFolderForTests(dir.path());
    // The user's own autosave would ask its question before the first frame.
    SetStateHomeForTests(dir.path() + "/state");
    CTessaroDlg dlg;
    dlg.Attach(&dlg, &dlg);
    dlg.setGeometry(0, 0, kWidth, kHeight);
    dlg.NewPage(Color(255, 255, 255, 255));
    QRandomGenerator rng(7);
    for (int i = 0; i < 10000; ++i)
        dlg.AddObjectToPage(RandomStroke(rng));
    dlg.show();
    dlg.Redraw();
    QCoreApplication::processEvents();
    uint32_t tick = 1000;
    SetTickSource([&] { return tick; });

    int x = 100, y = 500, dx = 9;
    dlg.PenDown(x, y);
    for (auto _ : state) {
        // Long strokes are ended and begun again, as a writer lifts the pen.
        if (x > kWidth - 120 || x < 100) {
            dlg.PenUp(x, y);
            dx = -dx;
            y = 100 + rng.bounded(kHeight - 200);
            dlg.PenDown(x, y);
        }
        x += dx;
        y += rng.bounded(-4, 5);
        tick += 8;
        dlg.PenMove(x, y);
        // The paint that puts the segment on the screen.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        benchmark::DoNotOptimize(dlg.FrontImage().constBits());
    }
    dlg.PenUp(x, y);
    SetTickSource(nullptr);
    SetScreenSizeForTests(QSize());
    SetPrivateTempFolderForTests({});
    SetDocumentsFolderForTests({});
    SetStateHomeForTests({});
}
BENCHMARK(BM_PointerMoveToPresentedSegment)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
