// Saving and opening a document of 50 pages with 1,000 strokes each, a full redraw of a
// page with 10,000 strokes, and one undo snapshot of a 1,000-stroke page.

#include "../../tests/document/RichDocument.h"

#include "BenchDocument.h"
#include "DataStream.h"
#include "Folders.h"
#include "UndoRing.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPoints = 20;

void BM_SaveDocument50x1000(benchmark::State& state)
{
    BenchDoc doc;
    richdoc::FillStrokes(doc, 50, 1000, kPoints);
    const QString path = BenchTemp().path() + "/save.inkd";
    for (auto _ : state) {
        if (!doc.SaveFile(path))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_SaveDocument50x1000)->Unit(benchmark::kMillisecond);

// The same document's records alone, without the file: what the save costs before the
// file system's share (writing 30 MB and flushing it to disk).
void BM_SaveDocumentToMemory50x1000(benchmark::State& state)
{
    BenchDoc doc;
    richdoc::FillStrokes(doc, 50, 1000, kPoints);
    for (auto _ : state) {
        DataStream ds(1 << 20);
        doc.SaveToStream(ds);
        benchmark::DoNotOptimize(ds.GetBuffer());
    }
}
BENCHMARK(BM_SaveDocumentToMemory50x1000)->Unit(benchmark::kMillisecond);

void BM_OpenDocument50x1000(benchmark::State& state)
{
    const QString path = BenchTemp().path() + "/open.inkd";
    {
        BenchDoc doc;
        richdoc::FillStrokes(doc, 50, 1000, kPoints);
        doc.SaveFile(path);
    }
    for (auto _ : state) {
        BenchDoc doc;
        if (!doc.LoadFile(path) || doc.GetPageCount() != 50)
            state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_OpenDocument50x1000)->Unit(benchmark::kMillisecond);

void BM_RedrawPage10000Strokes(benchmark::State& state)
{
    BenchDoc doc;
    richdoc::FillStrokes(doc, 1, 10000, kPoints);
    doc.CreateBackBuffer(QSize(1920, 1080));
    for (auto _ : state)
        doc.Redraw();
}
BENCHMARK(BM_RedrawPage10000Strokes)->Unit(benchmark::kMillisecond);

// What every pointer-up pays: capture the page and compare it with the current state.
void BM_UndoSnapshot1000Strokes(benchmark::State& state)
{
    BenchDoc doc;
    richdoc::FillStrokes(doc, 1, 1000, kPoints);
    doc.SaveUndoState();
    for (auto _ : state)
        doc.SaveUndoState();
}
BENCHMARK(BM_UndoSnapshot1000Strokes)->Unit(benchmark::kMillisecond);

// What a pointer-up that changed the page pays on top of the comparison: the full capture
// with its clones.
void BM_UndoCapture1000Strokes(benchmark::State& state)
{
    BenchDoc doc;
    richdoc::FillStrokes(doc, 1, 1000, kPoints);
    for (auto _ : state) {
        PageSnapshot snapshot;
        snapshot.CaptureFrom(doc.GetCurrentPage());
        benchmark::DoNotOptimize(snapshot.objects.data());
    }
}
BENCHMARK(BM_UndoCapture1000Strokes)->Unit(benchmark::kMillisecond);

} // namespace
