// Drawing an 800 x 600 function curve (axes, labels, caption and the sampled curve, built
// anew as on every repaint) onto a page picture; the target is under 8 ms a draw.

#include "FigureKinds.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Benchmarks drawing function curves and a plain axes figure at 800 x 600 onto a white 1920 x 1080
// page. App registers the figure kinds once per process, and each benchmark calls it before
// building its figure. DrawCurve sets up one curve from an expression with x and y ranges, then
// draws it repeatedly through a single painter.
void App()
{
    static const bool registered = RegisterFigureKinds();
    (void)registered;
}

void DrawCurve(benchmark::State& state, const QString& expression, float xMin, float xMax, float xStep, float yMin,
               float yMax, float yStep)
{
    // Registration must come before the curve is built; the function-local static makes every call
    // after the first do nothing.
    App();
    PenNode_MathsCurve curve;
    curve.SetFigureRect(0, 0, 800, 600);
    curve.SetColor(Color(255, 0, 0, 0));
    curve.SetExpression(expression, xMin, xMax, xStep, 0, yMin, yMax, yStep, 0);
    QImage page(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    // The painter is made outside the loop, so its setup is not timed and each draw lands on the
    // same page over the previous ones.
    QPainter p(&page);
    for (auto _ : state) {
        curve.Draw(p);
        // Marks memory as touched so the drawing's writes to the page count as used.
        benchmark::ClobberMemory();
    }
}

void BM_DefaultSineCurve(benchmark::State& state)
{
    DrawCurve(state, QStringLiteral("sin[X]"), 0, 360, 90, -2, 2, 1);
}
BENCHMARK(BM_DefaultSineCurve)->Unit(benchmark::kMillisecond);

void BM_ParabolaCurve(benchmark::State& state)
{
    DrawCurve(state, QStringLiteral("pow[X,2]/4-1"), -4, 4, 1, -2, 4, 1);
}
BENCHMARK(BM_ParabolaCurve)->Unit(benchmark::kMillisecond);

void BM_LongerExpressionCurve(benchmark::State& state)
{
    DrawCurve(state, QStringLiteral("(X-1)*(X-2)*sin[X*90]+cos[X*45]/2"), -3, 3, 0.5f, -20, 20, 5);
}
BENCHMARK(BM_LongerExpressionCurve)->Unit(benchmark::kMillisecond);

void BM_PlaneAxesFigure(benchmark::State& state)
{
    App();
    PenNode_MathsFigure axes;
    axes.SetFigureRect(0, 0, 800, 600);
    QImage page(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter p(&page);
    for (auto _ : state) {
        axes.Draw(p);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlaneAxesFigure)->Unit(benchmark::kMillisecond);

} // namespace
