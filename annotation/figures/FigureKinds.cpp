#include "FigureKinds.h"

#include "FormulaRecord.h"
#include "MathText.h"
#include "PenNodeFactory.h"
#include "PenNodeFormula.h"
#include "PenNodeType.h"

namespace {

constexpr float kFormulaFontSize = 24.0f;

bool registerKinds()
{
    bool all = true;
    all = RegisterPenNodeKind(PenNodeType::Formula, [] { return std::make_unique<PenNode_Formula>(); }) && all;
    return all;
}

} // namespace

bool RegisterFigureKinds()
{
    static const bool registered = registerKinds();
    FormulaRecord::SetKeepValueStringsDefault(true);
    if (GetMathFontSize() != kFormulaFontSize)
        CreateMathFonts(kFormulaFontSize);
    return registered;
}
