// One step of the motion game with the repaint it asks for, on a 1920x1080 page holding
// the game and every physics and chemistry apparatus. Target: under 8 ms a step. Then the
// redraw of a page full of figures of every kind kept in the page picture: cached, and
// drawn afresh. Every figure carries the core count and the load it was taken on.

#include "../../tests/figures/FormulaObjects.h"

#include "BenchDocument.h"

#include "FigureKinds.h"
#include "FormulaRecord.h"
#include "MathNode.h"
#include "PenNodeChemicalFigure.h"
#include "PenNodeDataGraph.h"
#include "PenNodeFormula.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"
#include "PenNodeTable.h"

#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

template <typename T>
std::unique_ptr<T> Figure(int kind, int l, int t, int w, int h)
{
    auto f = std::make_unique<T>();
    f->SetKind(kind);
    f->SetColor(Color(0, 0, 0));
    f->SetFigureRect(l, t, l + w, t + h);
    return f;
}

// The core count and the machine's one-minute load when the figure was taken.
void Machine(benchmark::State& state)
{
    state.counters["cores"] = double(QThread::idealThreadCount());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        state.counters["load"] = loadavg.readAll().split(' ').value(0).toDouble();
}

void BM_GameStepWithRepaint(benchmark::State& state)
{
    RegisterFigureKinds();
    BenchDoc doc(true);
    doc.NewPage(Color(255, 255, 255, 255));
    for (int k = 0; k < PenNode_ChemicalFigure::kKindCount; ++k)
        doc.AddObjectToPage(Figure<PenNode_ChemicalFigure>(k, 20 + (k % 12) * 150, 20 + (k / 12) * 170, 140, 160));
    for (int k = 0; k < 8; ++k)
        doc.AddObjectToPage(Figure<PenNode_PhysicalFigure>(k, 20 + k * 230, 720, 220, 120));
    PenNode* game = doc.AddObjectToPage(Figure<PenNode_PhyMovement>(0, 1400, 600, 480, 460));
    auto* motion = static_cast<PenNode_PhyMovement*>(game);
    motion->SetState(StateSelected);
    motion->OnHandleClick(106);
    doc.Redraw();
    for (auto _ : state)
        motion->Step(PenNode_PhyMovement::kStepMs);
    Machine(state);
}
BENCHMARK(BM_GameStepWithRepaint)->Unit(benchmark::kMillisecond);

std::unique_ptr<PenNode> Formula(int x, int y, const char* variable)
{
    return formulatest::FormulaAt(x, y, {{kMathIdentifier, variable}, {kMathOperator, "+"}, {kMathNumber, "12"},
                                         {kMathOperator, "="}, {kMathNumber, "30"}});
}

// A lesson page full of figures: the physics apparatus, the chemistry apparatus but the two
// kinds drawn live, the maths figures, function curves, a table, charts and formulas.
void FillFigurePage(BenchDoc& doc)
{
    RegisterFigureKinds();
    ResetRememberedChemicalWidths();
    doc.NewPage(Color(255, 255, 255, 255));
    int slot = 0;
    auto next = [&slot](int& l, int& t) {
        l = 10 + (slot % 12) * 159;
        t = 10 + (slot / 12) * 176;
        ++slot;
    };
    int l = 0, t = 0;
    for (int k = 0; k < PenNode_ChemicalFigure::kKindCount; ++k) {
        if (k == PenNode_ChemicalFigure::LayeredFlame || k == PenNode_ChemicalFigure::GasGenerator)
            continue;
        next(l, t);
        doc.AddObjectToPage(Figure<PenNode_ChemicalFigure>(k, l, t, 140, 160));
    }
    for (int k = 0; k < 8; ++k) {
        next(l, t);
        doc.AddObjectToPage(Figure<PenNode_PhysicalFigure>(k, l, t, 150, 120));
    }
    for (int k = 0; k < 4; ++k) {
        next(l, t);
        doc.AddObjectToPage(Figure<PenNode_MathsFigure>(k, l, t, 150, 160));
    }
    for (const char* expression : {"sin[X]", "cos[X]"}) {
        next(l, t);
        auto curve = Figure<PenNode_MathsCurve>(0, l, t, 150, 160);
        CurveSettings s;
        s.expression = QString::fromLatin1(expression);
        curve->SetSettings(s);
        doc.AddObjectToPage(std::move(curve));
    }
    next(l, t);
    auto table = std::make_unique<PenNode_Table>();
    table->SetRowsCols(5, 5);
    table->SetColor(Color(255, 0, 0, 255));
    table->SetBounds(RectLTRB(l, t, l + 310, t + 165));
    for (int i = 0; i < 25; ++i) {
        table->OnHandleClick(PenNode_Table::CellCode(i));
        table->SetSelectedCellText(QString::number(i * 37 % 100));
    }
    table->ClearCellSelection();
    doc.AddObjectToPage(std::move(table));
    ++slot;
    for (int type = 0; type < 3; ++type) {
        next(l, t);
        DataTable data;
        data.SetTitle(QStringLiteral("Chart"));
        data.SetChartType(type);
        for (int k = 0; k < 4; ++k)
            data.AddItem(QStringLiteral("%1").arg(k + 1), float(k * 3 + 2), Color(255, 40 * k, 200 - 30 * k, 120));
        auto chart = std::make_unique<PenNode_DataGraph>();
        chart->SetData(data);
        chart->SetColor(Color(255, 0, 0, 0));
        chart->SetBounds(RectLTRB(l, t, l + 150, t + 160));
        doc.AddObjectToPage(std::move(chart));
    }
    for (const char* variable : {"x", "y", "z"}) {
        next(l, t);
        doc.AddObjectToPage(Formula(l + 10, t + 60, variable));
    }
}

void BM_FigurePageRedrawCached(benchmark::State& state)
{
    BenchDoc doc(true);
    FillFigurePage(doc);
    doc.Redraw();
    for (auto _ : state)
        doc.Redraw();
    state.counters["objects"] = double(doc.GetCurrentPage()->Objects().size());
    Machine(state);
}
BENCHMARK(BM_FigurePageRedrawCached)->Unit(benchmark::kMillisecond);

// A change below every other figure: the picture is drawn again from the background up.
void BM_FigurePageRedrawAfterChange(benchmark::State& state)
{
    BenchDoc doc(true);
    FillFigurePage(doc);
    doc.Redraw();
    PenNode& bottom = *doc.GetCurrentPage()->Objects().front();
    float dx = 1.0f;
    for (auto _ : state) {
        bottom.Translate(dx, 0.0f);
        dx = -dx;
        doc.Redraw();
    }
    Machine(state);
}
BENCHMARK(BM_FigurePageRedrawAfterChange)->Unit(benchmark::kMillisecond);

} // namespace
