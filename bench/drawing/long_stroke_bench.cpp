// One pen stroke back and forth across a 1920 x 1080 page, as a shading scribble makes it: a
// thousand points at width 30, five thousand at width 60 and a million at width 3, drawn as
// the page draws the stroke. Each reports its time, the rise of the process's peak resident
// memory while it was drawn, and what the stroke rasteriser held and looked at (past_budget:
// the rest of the stroke was shown as a hatch), and the stamp pen along the same paths.

#include "BenchMemory.h"
#include "PenNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "StrokeRaster.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The file's own zigzag: points alternate between the page's left and right edges.
std::unique_ptr<PenNode> Zigzag(int points, float width, int tag = PenNodeType::Curve, int dash = 1)
{
    auto node = CreatePenNode(tag);
    node->SetPenWidth(width);
    node->SetColor(Color(255, 255, 0, 0));
    const int noCaps = 0;
    node->SetProperty(1, {&dash});
    node->SetProperty(2, {const_cast<int*>(&noCaps)});
    for (int i = 0; i < points; ++i)
        node->AddPointXY(i % 2 ? 1919 : 0, int((int64_t(i) * (i % 2 ? 53 : 37)) % 1080), 1, i);
    node->RecalcBounds();
    return node;
}

// Draws the node on a page as often as the benchmark asks, with the peak's rise meanwhile.
void DrawOnPage(benchmark::State& state, PenNode& node)
{
    QImage page(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    const double before = StatusMiB("VmRSS:");
    ResetPeakResident();
    for (auto _ : state) {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        node.Draw(p);
    }
    state.counters["peak_rise_MiB"] = StatusMiB("VmHWM:") - before;
}

void BM_LongStroke(benchmark::State& state)
{
    const int points = int(state.range(0));
    const float width = float(state.range(1));
    auto node = Zigzag(points, width);
    DrawOnPage(state, *node);
    const drawing::StrokeCost cost = drawing::LastStrokeCost();
    state.counters["corners"] = double(cost.corners);
    state.counters["pixel_looks"] = cost.work;
    state.counters["past_budget"] = cost.cut ? 1.0 : 0.0;
    state.counters["scratch_MiB"] = double(cost.scratchBytes) / (1024.0 * 1024.0);
    state.counters["points"] = points;
    state.counters["width"] = width;
}
BENCHMARK(BM_LongStroke)->Args({1000, 30})->Args({5000, 60})->Args({1000000, 3})->Unit(benchmark::kMillisecond);

// The same in the other pens that stroke a polyline: dashed, brush, highlighter, writing
// brush (a stroke of many short ones), laser, straight pieces.
void BM_LongStrokeKinds(benchmark::State& state)
{
    const int tag = int(state.range(0)), dash = int(state.range(1)), points = int(state.range(2));
    auto node = Zigzag(points, float(state.range(3)), tag, dash);
    DrawOnPage(state, *node);
}
BENCHMARK(BM_LongStrokeKinds)
    ->ArgNames({"tag", "dash", "points", "width"})
    ->Args({PenNodeType::Curve, 2, 1000, 30})
    ->Args({PenNodeType::Brush, 1, 1000, 30})
    ->Args({PenNodeType::Semitransparent, 1, 1000, 30})
    ->Args({PenNodeType::Writingbrush, 1, 1000, 30})
    ->Args({PenNodeType::Writingbrush, 1, 1000000, 3})
    ->Args({PenNodeType::Laser, 1, 1000, 30})
    ->Args({0, 1, 1000, 30})
    ->Args({PenNodeType::Curve, 2, 1000000, 3})
    ->Args({PenNodeType::Brush, 1, 1000000, 3})
    ->Unit(benchmark::kMillisecond);

// The stamp pen along the same zigzags: one picture of at most 50 x 50 at each point far
// enough from the last.
void BM_LongStamp(benchmark::State& state)
{
    auto node = Zigzag(int(state.range(0)), 3.0f, PenNodeType::Object);
    QImage stamp(50, 50, QImage::Format_ARGB32);
    stamp.fill(QColor(0, 128, 0, 200));
    node->SetProperty(5, {&stamp});
    DrawOnPage(state, *node);
    state.counters["points"] = double(state.range(0));
}
BENCHMARK(BM_LongStamp)->Arg(1000)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
