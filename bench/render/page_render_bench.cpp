// The page render path on a 1920x1080 page of 10,000 strokes of 50 points: a redraw from
// the cached picture, a redraw after one new stroke, a fresh picture in bands (and on one
// thread), the same for handwriting, a file opened until its page is drawn, and undo
// snapshots beside a photo and beside a large embedded video. Every figure carries the core
// count and load it was taken on.

#include "../../tests/document/RichDocument.h"

#include "BenchDocument.h"
#include "BenchMemory.h"
#include "Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <random>
#include <unistd.h>

namespace {

constexpr int kStrokes = 10000;
constexpr int kPoints = 50;

// The core count and the machine's one-minute load when the figure was taken: on a
// shared machine a banded figure means little without it.
void Cores(benchmark::State& state)
{
    state.counters["cores"] = double(QThread::idealThreadCount());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        state.counters["load"] = loadavg.readAll().split(' ').value(0).toDouble();
}

void BM_RedrawCached(benchmark::State& state)
{
    BenchDoc doc(true);
    richdoc::FillStrokes(doc, 1, kStrokes, kPoints);
    doc.Redraw();
    for (auto _ : state)
        doc.Redraw();
    Cores(state);
}
BENCHMARK(BM_RedrawCached)->Unit(benchmark::kMillisecond);

void BM_RedrawAfterNewStroke(benchmark::State& state)
{
    BenchDoc doc(true);
    richdoc::FillStrokes(doc, 1, kStrokes, kPoints);
    doc.Redraw();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.AddObjectToPage(richdoc::Freehand(1, (n * 41) % 1800, (n * 29) % 1000, kPoints));
        ++n;
        state.ResumeTiming();
        doc.Redraw();
    }
    Cores(state);
}
BENCHMARK(BM_RedrawAfterNewStroke)->Unit(benchmark::kMillisecond);

// The processor time of every thread of the process, in milliseconds.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Draws the page afresh each iteration in the bands of the benchmark's argument, counting the
// process's CPU time as work_ms.
void RedrawUncached(benchmark::State& state, BenchDoc& doc)
{
    doc.PageLayers().SetBands(int(state.range(0)));
    double work = 0;
    for (auto _ : state) {
        doc.DropPageLayer();
        const double before = ProcessCpuMs();
        doc.Redraw();
        work += ProcessCpuMs() - before;
    }
    state.counters["work_ms"] = work / double(state.iterations());
    Cores(state);
}

// Arg: bands (0: one per free core, 1: one thread). work_ms: the processor time of all
// threads per picture, the figure that a loaded machine does not stretch.
void BM_DrawUncached(benchmark::State& state)
{
    BenchDoc doc(true);
    richdoc::FillStrokes(doc, 1, kStrokes, kPoints);
    RedrawUncached(state, doc);
}
BENCHMARK(BM_DrawUncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Handwriting as a lesson holds it: 10,000 smooth random walks of 50 points, steps of 2.5 to
// 7 pixels, widths 2, 3, 4 and 6, four inks. Arg: bands, as BM_DrawUncached.
void BM_DrawHandwriting(benchmark::State& state)
{
    BenchDoc doc(true);
    doc.NewPage(Color(255, 255, 255, 255));
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const Color inks[] = {Color(0, 0, 0), Color(0x33, 0x33, 0xCC), Color(255, 0, 0), Color(0, 0x80, 0)};
    const float widths[] = {2.0f, 3.0f, 4.0f, 6.0f};
    for (int s = 0; s < kStrokes; ++s) {
        std::unique_ptr<PenNode> n = CreatePenNode(1);
        double x = 30 + u(rng) * 1860, y = 30 + u(rng) * 1020, heading = u(rng) * 6.283;
        for (int i = 0; i < kPoints; ++i) {
            n->AddPointXY(int(std::lround(x)), int(std::lround(y)), 1, 1000 + 8 * i);
            heading += (u(rng) - 0.5) * 1.2;
            const double step = 2.5 + u(rng) * 4.5;
            x = std::clamp(x + step * std::cos(heading), 2.0, 1917.0);
            y = std::clamp(y + step * std::sin(heading), 2.0, 1077.0);
        }
        n->SetColor(inks[rng() % 4]);
        n->SetPenWidth(widths[rng() % 4]);
        n->RecalcBounds();
        doc.AddObjectToPage(std::move(n));
    }
    RedrawUncached(state, doc);
}
BENCHMARK(BM_DrawHandwriting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenFileUntilDrawn(benchmark::State& state)
{
    const QString path = BenchTemp().path() + "/lesson.inkd";
    {
        BenchDoc doc(true);
        richdoc::FillStrokes(doc, 1, kStrokes, kPoints);
        if (!doc.SaveFile(path))
            state.SkipWithError("save failed");
    }
    for (auto _ : state) {
        BenchDoc doc(true);
        if (!doc.LoadFile(path))
            state.SkipWithError("open failed");
        doc.SelectPage(0);
        doc.Redraw();
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
    Cores(state);
}
BENCHMARK(BM_OpenFileUntilDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

QImage Photo()
{
    QImage photo(1920, 1080, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255);
    }
    return photo;
}

// What every pointer-up pays beside a 1920x1080 photo: capture the page, compare it.
void BM_UndoSnapshotWithPhoto(benchmark::State& state)
{
    BenchDoc doc(true);
    richdoc::FillStrokes(doc, 1, 1000, 20);
    const QImage photo = Photo();
    doc.InsertImageObject(&photo, RectLTRB(0, 0, 1920, 1080));
    doc.DeselectAll();
    doc.SaveUndoState();
    for (auto _ : state)
        doc.SaveUndoState();
    Cores(state);
}
BENCHMARK(BM_UndoSnapshotWithPhoto)->Unit(benchmark::kMillisecond);

// Twenty strokes, each followed by its undo snapshot, beside a 30 MB embedded video: the
// memory the snapshots add.
void BM_UndoBesideVideo(benchmark::State& state)
{
    const QString video = BenchTemp().path() + "/lesson.mp4";
    {
        QFile f(video);
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("no video");
        QByteArray block(1 << 20, '\x5a');
        for (int i = 0; i < 30; ++i)
            f.write(block);
    }
    double grown = 0;
    for (auto _ : state) {
        BenchDoc doc(true);
        doc.NewPage(Color(255, 255, 255, 255));
        auto media = CreatePenNode(PenNodeType::Media);
        QString path = video;
        media->SetProperty(17, {&path});
        richdoc::SetRect(*media, 100, 100, 900, 700);
        doc.AddObjectToPage(std::move(media));
        doc.SaveUndoState();
        const double before = ResidentMegabytes();
        for (int i = 0; i < 20; ++i) {
            doc.AddObjectToPage(richdoc::Freehand(1, 50 * i, 40, 20));
            doc.SaveUndoState();
        }
        grown = ResidentMegabytes() - before;
    }
    state.counters["grown_MB"] = grown;
    Cores(state);
}
BENCHMARK(BM_UndoBesideVideo)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
