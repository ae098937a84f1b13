// Redrawing a 1920x1080 page that holds a filled 15 x 15 table and three charts (bars,
// shaded bars, pie): a fresh page picture, and the redraw from the cached picture. The
// target is under 8 ms. Every figure carries the core count and the load it was taken on.

#include "BenchDocument.h"
#include "FigureKinds.h"
#include "PenNodeDataGraph.h"
#include "PenNodeTable.h"

#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

// A 15 x 15 table with a number in every cell, and one chart of each type beside it.
void FillPage(BenchDoc& doc)
{
    RegisterFigureKinds();
    doc.NewPage(Color(255, 255, 255, 255));
    auto table = std::make_unique<PenNode_Table>();
    table->SetRowsCols(15, 15);
    table->SetColor(Color(255, 0, 0, 255));
    table->SetBounds(RectLTRB(40, 40, 1000, 700));
    for (int i = 0; i < 225; ++i) {
        table->OnHandleClick(PenNode_Table::CellCode(i));
        table->SetSelectedCellText(QString::number(i * 37 % 1000));
    }
    table->ClearCellSelection();
    doc.AddObjectToPage(std::move(table));
    for (int type = 0; type < 3; ++type) {
        DataTable data;
        data.SetTitle(QStringLiteral("Chart %1").arg(type));
        data.SetChartType(type);
        for (int k = 0; k < 6; ++k)
            data.AddItem(QStringLiteral("Item %1").arg(k + 1), float(k * 3 + 2), Color(255, 40 * k, 200 - 30 * k, 120));
        auto chart = std::make_unique<PenNode_DataGraph>();
        chart->SetData(data);
        chart->SetColor(Color(255, 0, 0, 0));
        chart->SetBounds(RectLTRB(1040, 40 + 340 * type, 1880, 360 + 340 * type));
        doc.AddObjectToPage(std::move(chart));
    }
}

// The core count and the machine's one-minute load when the figure was taken.
void Cores(benchmark::State& state)
{
    state.counters["cores"] = double(QThread::idealThreadCount());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        state.counters["load"] = loadavg.readAll().split(' ').value(0).toDouble();
}

void BM_FreshPagePicture(benchmark::State& state)
{
    BenchDoc doc(true);
    FillPage(doc);
    doc.Redraw();
    for (auto _ : state) {
        doc.DropPageLayer();
        doc.Redraw();
    }
    Cores(state);
}
BENCHMARK(BM_FreshPagePicture)->Unit(benchmark::kMillisecond);

void BM_RedrawCached(benchmark::State& state)
{
    BenchDoc doc(true);
    FillPage(doc);
    doc.Redraw();
    for (auto _ : state)
        doc.Redraw();
    Cores(state);
}
BENCHMARK(BM_RedrawCached)->Unit(benchmark::kMillisecond);

} // namespace
