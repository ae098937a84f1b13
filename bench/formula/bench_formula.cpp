// Computing one formula with values for its variables, 100,000 times.

#include "FormulaRecord.h"
#include "LinearFormula.h"
#include "MathMLImport.h"
#include "MathText.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void ensureFonts()
{
    static const bool made = [] {
        CreateMathFonts(16);
        return true;
    }();
    (void)made;
}

// y = 3x^2 + 2x/(x+1) - sqrt(x) + 1, typed and imported as the formula program does.
std::unique_ptr<FormulaRecord> makeFormula()
{
    ensureFonts();
    LinearFormula linear;
    if (!ParseLinearFormula(QStringLiteral("y=3x^2+2x/(x+1)-sqrt(x)+1"), linear))
        std::abort();
    auto record = std::make_unique<FormulaRecord>();
    if (!ParseMathML(WriteMathMLDocument(*linear.root), *record))
        std::abort();
    record->Layout(10, 10, 20);
    return record;
}

// Calculate on a record whose values are already in place.
void BM_CalculateWithValues(benchmark::State& state)
{
    auto record = makeFormula();
    record->SetVariableValues({QStringLiteral("x:2")});
    for (auto _ : state) {
        if (!record->Calculate())
            state.SkipWithError("calculation failed");
        benchmark::DoNotOptimize(record->GetValue());
    }
}
BENCHMARK(BM_CalculateWithValues)->Iterations(100000)->Unit(benchmark::kMicrosecond);

// New values each time: copy, substitute and evaluate, without the layout of the result row.
void BM_SubstituteAndEvaluate(benchmark::State& state)
{
    auto record = makeFormula();
    int i = 0;
    for (auto _ : state) {
        const QStringList values{QStringLiteral("x:%1").arg(1 + (i++ % 100))};
        std::unique_ptr<CRowNode> expr = record->GetRoot()->CloneExpression();
        expr->SubstituteValues(values);
        double v = 0;
        if (!expr->Evaluate(v))
            state.SkipWithError("evaluation failed");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_SubstituteAndEvaluate)->Iterations(100000)->Unit(benchmark::kMicrosecond);

} // namespace
