#pragma once
// A formula object of one row of leaves, laid out at a place, as the figure suites and
// benchmarks put one on a page.

#include "FormulaRecord.h"
#include "MathNode.h"
#include "PenNodeFormula.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace formulatest {

inline std::unique_ptr<PenNode> FormulaAt(int x, int y, std::initializer_list<std::pair<int, const char*>> leaves)
{
    FormulaRecord record;
    auto row = std::make_unique<CRowNode>();
    for (const auto& [kind, text] : leaves) {
        std::unique_ptr<CMathNode> leaf = CreateMathNode(kind);
        leaf->SetText(QString::fromLatin1(text));
        row->AddChild(std::move(leaf));
    }
    record.SetRoot(std::move(row));
    record.Layout(x, y, x + 10);
    auto f = std::make_unique<PenNode_Formula>(record);
    f->SetBounds(record.GetRect());
    f->SetColor(Color(255, 0, 0, 160));
    return f;
}

} // namespace formulatest
