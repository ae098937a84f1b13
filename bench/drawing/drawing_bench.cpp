// Drawing a full 1920 x 1080 page of 10,000 strokes of 50 points, drawing the newest
// segment of a stroke on such a page (the live path of every pointer move), and one
// miter-joined stroke crossing the page, by the stroke rasteriser and by QPainter's own pen.

#include "PageNode.h"
#include "PenNodeCurve.h"
#include "PenNodeFactory.h"

#include "DrawingAdapter.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::unique_ptr<PenNode> RandomStroke(QRandomGenerator& rng, int tag, int points)
{
    auto n = CreatePenNode(tag);
    n->SetPenWidth(3.0f);
    int x = rng.bounded(kWidth), y = rng.bounded(kHeight), tick = 0;
    for (int i = 0; i < points; ++i) {
        n->AddPointXY(x, y, 1, tick);
        x = std::clamp(x + rng.bounded(-6, 7), 0, kWidth - 1);
        y = std::clamp(y + rng.bounded(-6, 7), 0, kHeight - 1);
        tick += 8 + rng.bounded(8);
    }
    return n;
}

std::unique_ptr<PageNode> BuildPage(int tag, int strokes)
{
    QRandomGenerator rng(42);
    auto page = CreatePageNode(0);
    for (int i = 0; i < strokes; ++i)
        page->AddObject(RandomStroke(rng, tag, 50));
    return page;
}

void BM_DrawPage(benchmark::State& state)
{
    const int tag = int(state.range(0));
    auto page = BuildPage(tag, 10000);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        page->Draw(p);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(tag == 1 ? "plain pen" : tag == 2 ? "flat nib" : "ink brush");
}
BENCHMARK(BM_DrawPage)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawNewSegment(benchmark::State& state)
{
    const int tag = int(state.range(0));
    auto page = BuildPage(1, 10000);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        page->Draw(p);
    }
    QRandomGenerator rng(7);
    auto stroke = CreatePenNode(tag);
    auto* live = static_cast<PenNode_Curve*>(stroke.get());
    int x = 900, y = 500, tick = 0;
    for (auto _ : state) {
        if (stroke->GetPointCount() >= 200)
            stroke->ClearPoints();
        x = std::clamp(x + rng.bounded(-6, 7), 0, kWidth - 1);
        y = std::clamp(y + rng.bounded(-6, 7), 0, kHeight - 1);
        tick += 10;
        stroke->AddPointXY(x, y, 1, tick);
        std::unique_ptr<QImage> segment;
        live->RenderLastSegment(segment);
        if (segment) {
            RectLTRB r;
            live->GetLastSegmentBounds(r);
            QPainter p(&image);
            p.drawImage(r.left, r.top, *segment);
        }
    }
    state.SetLabel(tag == 1 ? "plain pen" : tag == 2 ? "flat nib" : "ink brush");
}
BENCHMARK(BM_DrawNewSegment)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

// A stroke of the long-stroke page: 100 points across the page, rising, with jumps back up,
// two pixels wide with the plain pen's miter joins. 0: as pages draw it, 1: QPainter's pen.
void BM_LongMiterStroke(benchmark::State& state)
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    drawing::PenSpec pen;
    pen.color = Color(255, 255, 0, 0);
    pen.width = 2.0f;
    int s = 0;
    for (auto _ : state) {
        QPainterPath path;
        for (int i = 0; i < 100; ++i) {
            const QPointF p(19 * i, 40 + (s * 7 + i * 13) % 1000);
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        ++s;
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        if (state.range(0) == 0) {
            drawing::DrawPath(painter, path, pen);
        } else {
            QPen qpen(pen.color.toQColor(), pen.width, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
            qpen.setMiterLimit(pen.miterLimit);
            painter.setPen(qpen);
            painter.drawPath(path);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LongMiterStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
