#pragma once
// The figure set "Maths.dat" of the resource library: the four maths figures and a
// function curve at its defaults, each stored with its bounds at (0, 0), ready to be
// dragged onto a page.

#include <memory>
#include <vector>

class PenNode;

// The figures of the set, in their stored order.
std::vector<std::unique_ptr<PenNode>> MakeMathsFigureSet();
