/*
 * Builds the maths figure set in a fixed order. Each of the four maths figures comes from one
 * helper that sets its kind, its rectangle at (0, 0), the shared ink colour and a pen width of 2.
 */
#include "MathsFigureSet.h"

#include "PenNodeFactory.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"

namespace {

constexpr Color kInk{255, 0, 0, 0};

std::unique_ptr<PenNode> figure(int kind, int width, int height)
{
    auto f = std::make_unique<PenNode_MathsFigure>();
    f->SetKind(kind);
    f->SetFigureRect(0, 0, width, height);
    f->SetColor(kInk);
    f->SetPenWidth(2.0f);
    return f;
}

} // namespace

std::vector<std::unique_ptr<PenNode>> MakeMathsFigureSet()
{
    std::vector<std::unique_ptr<PenNode>> set;
    set.push_back(figure(PenNode_MathsFigure::PlaneAxes, 320, 240));
    set.push_back(figure(PenNode_MathsFigure::SpatialAxes, 320, 240));
    set.push_back(figure(PenNode_MathsFigure::WaveUp, 240, 120));
    set.push_back(figure(PenNode_MathsFigure::WaveDown, 240, 120));
    // The curve gets only its rectangle and colour; its expression, ranges and pen width stay at
    // the class defaults.
    auto curve = std::make_unique<PenNode_MathsCurve>();
    curve->SetFigureRect(0, 0, 400, 300);
    curve->SetColor(kInk);
    set.push_back(std::move(curve));
    return set;
}
