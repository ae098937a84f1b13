// Saving and opening a document of 50 pages with 1,000 strokes each, a full redraw of a
// page with 10,000 strokes, one undo snapshot of a 1,000-stroke page, a pen-up on a page
// of 10,000 handwritten strokes and the memory twenty of them keep, and opening and
// showing a page of long strokes at growing counts (the time per stroke must stay flat).

#include "../../tests/document/RichDocument.h"

#include "BenchDocument.h"
#include "BenchMemory.h"
#include "DataStream.h"
#include "Folders.h"
#include "UndoRing.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

#include <malloc.h>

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

// Handwriting as the performance harness writes it: a smooth random walk of 50 points
// (steps of 2.5 to 7 px, heading jitter of 0.6 rad, bouncing off the screen's edge), one
// of four colours and four widths, a point every 8 ms.
std::unique_ptr<PenNode> Handwriting(std::mt19937& rng, int& tick)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto between = [&](double lo, double hi) { return lo + (hi - lo) * unit(rng); };
    static const Color kColours[] = {Color(255, 0, 0, 0), Color(255, 0x33, 0x33, 0xcc), Color(255, 255, 0, 0),
                                     Color(255, 0, 0x80, 0)};
    static const float kWidths[] = {2.0f, 3.0f, 4.0f, 6.0f};
    constexpr double kW = 1920, kH = 1080, kPi = 3.14159265358979;
    double x = between(30, kW - 30), y = between(30, kH - 30), heading = between(0, 2 * kPi);
    std::unique_ptr<PenNode> n = CreatePenNode(PenNodeType::Curve);
    for (int i = 0; i < 50; ++i) {
        n->AddPointXY(int(std::lround(x)), int(std::lround(y)), 1, tick + 8 * i);
        heading += between(-0.6, 0.6);
        const double step = between(2.5, 7.0);
        double nx = x + step * std::cos(heading), ny = y + step * std::sin(heading);
        if (nx < 2.0 || nx > kW - 3.0) {
            heading = kPi - heading;
            nx = x + step * std::cos(heading);
        }
        if (ny < 2.0 || ny > kH - 3.0) {
            heading = -heading;
            ny = y + step * std::sin(heading);
        }
        x = std::clamp(nx, 2.0, kW - 3.0);
        y = std::clamp(ny, 2.0, kH - 3.0);
    }
    n->SetColor(kColours[rng() % 4]);
    n->SetPenWidth(kWidths[rng() % 4]);
    n->RecalcBounds();
    tick += 50 * 8 + 250;
    return n;
}

// A document shown on a page of 10,000 handwritten strokes, as after opening it.
class HandwritingDoc : public BenchDoc {
public:
    HandwritingDoc() : BenchDoc(true)
    {
        NewPage(Color(255, 255, 255, 255));
        for (int s = 0; s < 10000; ++s)
            AddObjectToPage(Handwriting(rng_, tick_));
        SelectPage(GetCurrentIndex());
        Redraw();
    }
    // Seconds spent, added up over pen-ups.
    struct Times {
        double drawing = 0, saving = 0, composing = 0;
    };
    // What the end of a stroke does before it shows: the stroke drawn into the shown
    // picture and added to the page, the page's state saved, the page composed again.
    void PenUp(Times& times)
    {
        std::unique_ptr<PenNode> stroke = Handwriting(rng_, tick_);
        using Steady = std::chrono::steady_clock;
        const auto start = Steady::now();
        DrawIntoBackBuffer(stroke.get());
        AddObjectToPage(std::move(stroke));
        const auto drawn = Steady::now();
        SaveUndoState();
        const auto saved = Steady::now();
        Redraw();
        const auto shown = Steady::now();
        times.drawing += std::chrono::duration<double>(drawn - start).count();
        times.saving += std::chrono::duration<double>(saved - drawn).count();
        times.composing += std::chrono::duration<double>(shown - saved).count();
    }

private:
    std::mt19937 rng_{1};
    int tick_ = 1000000;
};

// One pen-up on the page of 10,000 strokes, from the pen lifting to the page shown; the
// ring's twenty states stay full, as they are after the twentieth stroke.
void BM_PenUpOn10000Strokes(benchmark::State& state)
{
    HandwritingDoc doc;
    HandwritingDoc::Times times;
    for (int i = 0; i < 20; ++i)
        doc.PenUp(times);
    times = {};
    for (auto _ : state)
        doc.PenUp(times);
    const double n = double(state.iterations());
    state.counters["draw_ms"] = 1000 * times.drawing / n;
    state.counters["save_ms"] = 1000 * times.saving / n;
    state.counters["compose_ms"] = 1000 * times.composing / n;
}
BENCHMARK(BM_PenUpOn10000Strokes)->Unit(benchmark::kMillisecond);

// The memory that twenty strokes on the page of 10,000 add, their undo states with them.
// What earlier benchmarks freed is given back first; run alone, the figure is closest.
void BM_MemoryAfter20PenUpsOn10000Strokes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<HandwritingDoc>();
        malloc_trim(0);
        const double open = ResidentMegabytes();
        state.ResumeTiming();
        HandwritingDoc::Times times;
        for (int i = 0; i < 20; ++i)
            doc->PenUp(times);
        state.counters["open_MiB"] = open;
        state.counters["added_MiB"] = ResidentMegabytes() - open;
        state.counters["states"] = doc->GetUndoRing().Count();
    }
}
BENCHMARK(BM_MemoryAfter20PenUpsOn10000Strokes)->Iterations(1)->Unit(benchmark::kMillisecond);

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
