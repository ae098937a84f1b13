// A figure drawn again after a change looks as a fresh figure with the same record looks:
// the outline a figure keeps between draws never outlives what it was built from.

#include "SubjectFigureTesting.h"

#include "PenNodeChemicalFigure.h"
#include "PenNodePhyMovement.h"
#include "PenNodePhysicalFigure.h"

#include <gtest/gtest.h>

#include <functional>

using namespace subjecttest;

namespace {

// One parameterised case: the name labels the test and its printout, make builds the figure and
// change alters that same figure in place.
struct RedrawCase {
    const char* name;
    std::function<std::unique_ptr<PenNode>()> make;
    std::function<void(PenNode&)> change;
};

// Found by gtest through argument-dependent lookup, so a failing case prints its name instead of
// the raw bytes of the struct.
void PrintTo(const RedrawCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a figure of type T with the given kind, black colour and rectangle; the change of each
// case then starts from this known state.
template <typename T>
std::unique_ptr<PenNode> Made(int kind, int l, int t, int r, int b)
{
    auto f = std::make_unique<T>();
    f->SetKind(kind);
    f->SetColor(Color(0, 0, 0));
    f->SetFigureRect(l, t, r, b);
    return f;
}

// Unchecked downcast: valid only because each case's change is paired with a make that builds that
// same type.
template <typename T>
T& As(PenNode& n)
{
    return static_cast<T&>(n);
}

class SubjectRedraw : public ::testing::TestWithParam<RedrawCase> {
protected:
    // Kinds are registered before any Reload needs them, and the remembered chemical widths are
    // cleared here and in TearDown so no width from one case or test reaches another.
    void SetUp() override
    {
        RegisterFigureKinds();
        ResetRememberedChemicalWidths();
    }
    void TearDown() override { ResetRememberedChemicalWidths(); }
};

TEST_P(SubjectRedraw, ChangedFigureDrawsLikeAFreshOne)
{
    const RedrawCase& c = GetParam();
    std::unique_ptr<PenNode> figure = c.make();
    const QImage first = Render(*figure);
    // A second draw with nothing changed must reuse the kept outline without altering a pixel.
    EXPECT_TRUE(Render(*figure) == first);   // drawn again unchanged
    c.change(*figure);
    const QImage changed = Render(*figure);
    // Without a visible difference the comparisons below would pass even if the kept outline were
    // never rebuilt.
    EXPECT_FALSE(changed == first) << "the change shows nothing";
    // The figure reloaded from its own record has no kept outline, so its draw is the reference
    // the changed figure must match.
    std::unique_ptr<PenNode> fresh = Reload(Record(*figure));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Render(*fresh) == changed);
    // A copy draws its own outline, liquid included, from its first draw on.
    std::unique_ptr<PenNode> copy = figure->Clone();
    EXPECT_TRUE(Render(*copy) == changed);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SubjectRedraw,
    ::testing::Values(
        RedrawCase{"RheostatSlider", [] { return Made<PenNode_PhysicalFigure>(0, 50, 50, 350, 250); },
                   [](PenNode& n) { As<PenNode_PhysicalFigure>(n).SetAdjustPoint(0, PointI(120, 100)); }},
        RedrawCase{"MicrometerDragged", [] { return Made<PenNode_PhysicalFigure>(1, 50, 50, 450, 200); },
                   [](PenNode& n) {
                       // The click selects handle 104 before the drag moves it 60 pixels down from
                       // (300, 100).
                       n.OnHandleClick(104);
                       n.DragHandle(300, 100, 300, 160);
                   }},
        RedrawCase{"BeakerLevel", [] { return Made<PenNode_ChemicalFigure>(0, 50, 50, 350, 350); },
                   [](PenNode& n) { As<PenNode_ChemicalFigure>(n).SetLevelPoint(PointI(200, 280)); }},
        RedrawCase{"BeakerTurned", [] { return Made<PenNode_ChemicalFigure>(0, 50, 50, 350, 350); },
                   [](PenNode& n) { n.Rotate(90.0f); }},
        RedrawCase{"FlaskResized", [] { return Made<PenNode_ChemicalFigure>(1, 50, 50, 350, 350); },
                   [](PenNode& n) { As<PenNode_ChemicalFigure>(n).SetFigureRect(50, 50, 250, 450); }},
        RedrawCase{"LensMoved", [] { return Made<PenNode_PhysicalFigure>(7, 50, 50, 200, 300); },
                   [](PenNode& n) { n.Translate(120.0f, 40.0f); }},
        RedrawCase{"GameBall", [] { return Made<PenNode_PhyMovement>(0, 50, 50, 450, 450); },
                   [](PenNode& n) { As<PenNode_PhyMovement>(n).SetBall(PointI(300, 300)); }}),
    [](const ::testing::TestParamInfo<RedrawCase>& info) { return std::string(info.param.name); });

} // namespace
