// One step of the motion game with the repaint it asks for, on a 1920x1080 page holding
// the game and every physics and chemistry apparatus. Target: under 8 ms a step. Every
// figure carries the core count it was taken on.

#include "BenchDocument.h"

#include "FigureKinds.h"
#include "PenNodeChemicalFigure.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"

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
    state.counters["cores"] = double(QThread::idealThreadCount());
}
BENCHMARK(BM_GameStepWithRepaint)->Unit(benchmark::kMillisecond);

} // namespace
