/*
 * Registers the factory of each figure kind once, and on every call resets the formula defaults
 * and the math font size. The kind table is built through a function-local static, so later calls
 * reuse the first result without registering again. The value-string default and the font check
 * after it run on every call, so a setting changed since the first call is set again.
 */
#include "FigureKinds.h"

#include "FormulaRecord.h"
#include "MathText.h"
#include "PenNodeChemicalFigure.h"
#include "PenNodeDataGraph.h"
#include "PenNodeFactory.h"
#include "PenNodeFormula.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"
#include "PenNodeTable.h"
#include "PenNodePhoneticize.h"
#include "PenNodeStroke.h"
#include "PenNodeType.h"

namespace {

// Point size the math fonts must have. They are recreated only when the current size differs.
constexpr float kFormulaFontSize = 24.0f;

bool registerKinds()
{
    // Each registration runs even after an earlier one failed, because the call comes before "&&
    // all". For example, if Formula returns false, Table is still registered and all stays false.
    bool all = true;
    all = RegisterPenNodeKind(PenNodeType::Formula, [] { return std::make_unique<PenNode_Formula>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::ChemicalFigure, [] { return std::make_unique<PenNode_ChemicalFigure>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::PhysicalFigure, [] { return std::make_unique<PenNode_PhysicalFigure>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::PhyMovement, [] { return std::make_unique<PenNode_PhyMovement>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::Table, [] { return std::make_unique<PenNode_Table>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::DataGraph, [] { return std::make_unique<PenNode_DataGraph>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::Stroke, [] { return std::make_unique<PenNode_Stroke>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::Phoneticize, [] { return std::make_unique<PenNode_Phoneticize>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::MathsFigure, [] { return std::make_unique<PenNode_MathsFigure>(); }) && all;
    all = RegisterPenNodeKind(PenNodeType::MathsCurve, [] { return std::make_unique<PenNode_MathsCurve>(); }) && all;
    return all;
}

} // namespace

bool RegisterFigureKinds()
{
    // A function-local static is initialized once, under C++ rules even with concurrent callers.
    // Every later call returns that first result.
    static const bool registered = registerKinds();
    FormulaRecord::SetKeepValueStringsDefault(true);
    if (GetMathFontSize() != kFormulaFontSize)
        CreateMathFonts(kFormulaFontSize);
    return registered;
}
