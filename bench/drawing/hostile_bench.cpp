// Drawing one object whose stored geometry lies far beyond the page (see HostileShapes.h),
// plain and selected, on a 1920 x 1080 page, beside the same object at the page's size:
// every kind must cost about what the page-sized one costs.

#include "HostileShapes.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void DrawShape(benchmark::State& state, const hostile::Shape& shape, hostile::Size size)
{
    auto node = shape.make(size);
    QImage page(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        node->SetState(StateNormal);
        node->Draw(p);
        node->SetState(StateSelected);
        node->Draw(p);
    }
}

const bool registered = [] {
    for (const hostile::Shape& shape : hostile::Shapes())
        for (hostile::Size size : {hostile::Size::Page, hostile::Size::Wide, hostile::Size::Huge, hostile::Size::Shrunk})
            benchmark::RegisterBenchmark(("BM_Hostile/" + shape.name + "/" + hostile::SizeName(size)).c_str(),
                                         DrawShape, shape, size)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
