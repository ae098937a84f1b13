// Opening large documents until the first page is drawn: 1,000 pages of 200 strokes against
// the same first page alone, and one page of 50,000 strokes. The files are written page by
// page, so the benchmark never holds a whole 300 MB document while it writes one.

#include "../../tests/document/RichDocument.h"

#include "BenchDocument.h"
#include "DataStream.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kPoints = 50;

void Cores(benchmark::State& state)
{
    state.counters["cores"] = double(QThread::idealThreadCount());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        state.counters["load"] = loadavg.readAll().split(' ').value(0).toDouble();
}

// A handwriting-like stroke: a smooth random walk of kPoints points on the screen.
std::unique_ptr<PenNode> Walk(std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::unique_ptr<PenNode> n = CreatePenNode(1);
    double x = 40 + u(rng) * 1840, y = 40 + u(rng) * 1000, heading = u(rng) * 6.283;
    for (int i = 0; i < kPoints; ++i) {
        n->AddPointXY(int(x), int(y), 1, 1000 + 8 * i);
        heading += (u(rng) - 0.5) * 1.2;
        const double step = 2.5 + u(rng) * 4.5;
        x = std::clamp(x + step * std::cos(heading), 0.0, 1919.0);
        y = std::clamp(y + step * std::sin(heading), 0.0, 1079.0);
    }
    n->RecalcBounds();
    return n;
}

// pages pages of strokesPerPage strokes each, written one page at a time.
QString WriteDocument(const QString& name, int pages, int strokesPerPage)
{
    const QString path = BenchTemp().path() + QLatin1Char('/') + name;
    if (QFileInfo::exists(path))
        return path;
    DataStream tail;
    {
        BenchDoc empty;
        empty.SaveToStream(tail);   // version, no pages, current page, recording
    }
    DataStream ds(1 << 20);
    ds.WriteInt(FileNode::kVersion);
    ds.WriteInt(pages);
    std::mt19937 rng(7);
    for (int p = 0; p < pages; ++p) {
        BenchDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        for (int s = 0; s < strokesPerPage; ++s)
            doc.AddObjectToPage(Walk(rng));
        SavePageNode(ds, doc.GetPage(0));
    }
    // The empty document's record after its page count: current page and recording.
    for (int i = 8; i < tail.GetLength(); ++i)
        ds.WriteByte(*tail.GetBuffer(i));
    if (ds.WriteFailed() || !ds.SaveFile(path))
        return {};
    return path;
}

// From the open to the first page drawn into the back buffer, as a document given at start
// is opened. rest_ms: reading the other pages after that, as the program does while idle.
void OpenUntilDrawn(benchmark::State& state, const QString& path)
{
    if (path.isEmpty()) {
        state.SkipWithError("document not written");
        return;
    }
    {
        // Not counted: the first drawing starts the drawing threads.
        BenchDoc doc(true);
        doc.LoadFileInParts(path);
        doc.Redraw();
        doc.FinishReading();
    }
    double rest = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<BenchDoc>(true);
        if (!doc->LoadFileInParts(path) || doc->GetPageCount() < 1)
            state.SkipWithError("open failed");
        doc->SelectPage(0);
        doc->Redraw();
        state.PauseTiming();
        QElapsedTimer clock;
        clock.start();
        if (!doc->FinishReading())
            state.SkipWithError("a later page failed");
        rest += double(clock.nsecsElapsed()) / 1e6;
        // Freeing the document and its file's bytes belongs to no open.
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["rest_ms"] = rest / double(state.iterations());
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    Cores(state);
}

void BM_OpenFirstPageAlone(benchmark::State& state)
{
    OpenUntilDrawn(state, WriteDocument(QStringLiteral("first.inkd"), 1, 200));
}
BENCHMARK(BM_OpenFirstPageAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

// Target: within 1.5 times BM_OpenFirstPageAlone.
void BM_Open1000PagesUntilFirstDrawn(benchmark::State& state)
{
    OpenUntilDrawn(state, WriteDocument(QStringLiteral("pages1000.inkd"), 1000, 200));
}
BENCHMARK(BM_Open1000PagesUntilFirstDrawn)->Unit(benchmark::kMillisecond)->Iterations(5);

// Target: under 2 s at idle.
void BM_Open50000StrokesUntilDrawn(benchmark::State& state)
{
    OpenUntilDrawn(state, WriteDocument(QStringLiteral("strokes50k.inkd"), 1, 50000));
}
BENCHMARK(BM_Open50000StrokesUntilDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
