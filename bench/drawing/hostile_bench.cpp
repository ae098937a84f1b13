// Drawing one object whose stored geometry lies far beyond the page (see HostileShapes.h),
// plain and selected, on a 1920 x 1080 page, beside the same object at the page's size:
// every kind must cost about what the page-sized one costs. Also a page of 400 such cones
// and cylinders (their hidden edges dashed) drawn in bands as a page is composed.

#include "HostileShapes.h"

#include "PageLayers.h"
#include "PageNode.h"
#include "PenNodeFixFigure.h"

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

void DrawPageOfDashedFigures(benchmark::State& state, hostile::Size size)
{
    std::unique_ptr<PageNode> page = CreatePageNode(PageKind_Board);
    for (int i = 0; i < 400; ++i)
        page->AddObject(hostile::Make(PenNodeType::FixFigure, size, 13,
                                      i % 2 ? PenNode_FixFigure::Cone : PenNode_FixFigure::Cylinder));
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::white);
        pagelayers::DrawObjects(*page, target, 0, int(page->Objects().size()), true);
    }
}

const bool registered = [] {
    for (const hostile::Shape& shape : hostile::Shapes())
        for (hostile::Size size : {hostile::Size::Page, hostile::Size::Wide, hostile::Size::Huge, hostile::Size::Shrunk})
            benchmark::RegisterBenchmark(("BM_Hostile/" + shape.name + "/" + hostile::SizeName(size)).c_str(),
                                         DrawShape, shape, size)
                ->Unit(benchmark::kMillisecond);
    for (hostile::Size size : {hostile::Size::Page, hostile::Size::Wide, hostile::Size::Huge, hostile::Size::Shrunk})
        benchmark::RegisterBenchmark((std::string("BM_PageOf400DashedFigures/") + hostile::SizeName(size)).c_str(),
                                     DrawPageOfDashedFigures, size)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
