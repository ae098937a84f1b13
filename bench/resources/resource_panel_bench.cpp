// The resource panel's band with 11 page thumbnails of 1,000-stroke pages on a 1920x1080
// screen: painted again with nothing changed, and after one stroke on one page. Every
// figure carries the core count it was taken on.

#include "../../tests/document/RichDocument.h"

#include "BenchDocument.h"
#include "ResIndex.h"

#include <QThread>

#include <benchmark/benchmark.h>

namespace {

struct Panel : CResIndex {
    using CResIndex::CResIndex;
};

void Cores(benchmark::State& state)
{
    state.counters["cores"] = double(QThread::idealThreadCount());
}

void BM_BandUnchanged(benchmark::State& state)
{
    BenchDoc doc;
    richdoc::FillStrokes(doc, 11, 1000, 50);
    Panel panel;
    panel.Attach(nullptr, &doc);
    panel.PaintWorker();
    for (auto _ : state)
        panel.PaintWorker();
    Cores(state);
}
BENCHMARK(BM_BandUnchanged)->Unit(benchmark::kMillisecond);

void BM_BandAfterStroke(benchmark::State& state)
{
    BenchDoc doc;
    richdoc::FillStrokes(doc, 11, 1000, 50);
    Panel panel;
    panel.Attach(nullptr, &doc);
    panel.PaintWorker();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.GetPage(n % 11)->AddObject(richdoc::Freehand(1, (n * 41) % 1800, (n * 29) % 1000, 50));
        ++n;
        state.ResumeTiming();
        panel.PaintWorker();
    }
    Cores(state);
}
BENCHMARK(BM_BandAfterStroke)->Unit(benchmark::kMillisecond);

} // namespace
