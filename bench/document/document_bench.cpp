// Saving and opening a document of 50 pages with 1,000 strokes each, a full redraw of a
// page with 10,000 strokes, one undo snapshot of a 1,000-stroke page, and opening and
// showing a page of long strokes at growing counts (the time per stroke must stay flat).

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

// A page of strokes that each cross the whole screen, opened, drawn and captured for undo
// as a document given at start is; 20,000 of them (32 MB) once showed the window after 70 s.
void BM_OpenAndShowLongStrokes(benchmark::State& state)
{
    const int strokes = int(state.range(0));
    const QString path = BenchTemp().path() + QStringLiteral("/long%1.inkd").arg(strokes);
    {
        BenchDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        for (int s = 0; s < strokes; ++s) {
            std::unique_ptr<PenNode> n = CreatePenNode(0);
            for (int i = 0; i < 100; ++i)
                n->AddPointXY(19 * i, 40 + (s * 7 + i * 13) % 1000, 1, 1000 + 16 * i);
            n->RecalcBounds();
            doc.AddObjectToPage(std::move(n));
        }
        doc.SaveFile(path);
    }
    for (auto _ : state) {
        BenchDoc doc(true);
        if (!doc.LoadFile(path))
            state.SkipWithError("open failed");
        doc.Redraw();
        doc.SaveUndoState();
    }
    state.SetItemsProcessed(state.iterations() * strokes);
}
BENCHMARK(BM_OpenAndShowLongStrokes)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
