// The figure sets written at build time, read where the program finds them: every figure
// once, in set order, at (0, 0), readable by the object factory to the last byte.

#include "SubjectFigureTesting.h"

#include "Folders.h"
#include "PenNodeChemicalFigure.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"
#include "PenNodeStroke.h"
#include "PenNodeType.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using SetContents = std::vector<std::unique_ptr<PenNode>>;

// Reads a count and then that many nodes from the program's figure folder. It stops at the first
// node that fails to load or at a stream failure, and then requires the count to be reached with
// every byte consumed, so trailing bytes also fail the test.
SetContents ReadBuiltSet(const char* file)
{
    SetContents out;
    DataStream ds;
    EXPECT_TRUE(ds.LoadFile(QStringLiteral(WB_PROGRAM_DIR_PATH "/ResLib/VirtualClassRes/") + file));
    int32_t count = 0;
    ds.ReadInt(count);
    for (int i = 0; i < count && !ds.Failed(); ++i) {
        auto node = LoadPenNode(ds);
        EXPECT_NE(node, nullptr) << i;
        if (!node)
            break;
        out.push_back(std::move(node));
    }
    EXPECT_EQ(int(out.size()), count);
    EXPECT_FALSE(ds.Failed());
    EXPECT_EQ(ds.GetPosition(), ds.GetLength());
    return out;
}

// What one set file must hold: how many figures, the type of each by position, whether positions
// match kinds, and where bounds start.
struct SetCase {
    const char* file;
    int count;
    // The type tag of figure i.
    std::function<int(int)> tag;
    // Figure i of an apparatus set is of kind i.
    bool kindOrder;
    // The bounds of pen lines include the pen's margin.
    int origin;
};

TEST(FigureSets, EveryFigureOnceInSetOrderAtTheOrigin)
{
    // Kinds must be registered for LoadPenNode to build these types.
    RegisterFigureKinds();
    const SetCase sets[] = {
        {"Physics.dat", 9, [](int i) { return i == 8 ? PenNodeType::PhyMovement : PenNodeType::PhysicalFigure; },
         true, 0},
        {"Chemical.dat", 37, [](int) { return PenNodeType::ChemicalFigure; }, true, 0},
        {"Maths.dat", 5, [](int i) { return i < 4 ? PenNodeType::MathsFigure : PenNodeType::MathsCurve; }, true, 0},
        {"Geometry.dat", 3, [](int) { return PenNodeType::Curve; }, false, -5},
        {"Chinese.dat", 1, [](int) { return PenNodeType::Stroke; }, false, 0},
    };
    for (const SetCase& s : sets) {
        SCOPED_TRACE(s.file);
        const SetContents set = ReadBuiltSet(s.file);
        ASSERT_EQ(int(set.size()), s.count);
        for (int i = 0; i < s.count; ++i) {
            SCOPED_TRACE(i);
            const PenNode& node = *set[size_t(i)];
            EXPECT_EQ(node.GetType(), s.tag(i));
            EXPECT_EQ(node.GetState(), StateNormal);
            RectXYWH b;
            node.GetTransformedBounds(b);
            EXPECT_EQ(b.X, s.origin);
            EXPECT_EQ(b.Y, s.origin);
            EXPECT_GT(b.Width, 0);
            EXPECT_GT(b.Height, 0);
            const auto* fixed = dynamic_cast<const PenNode_FixFigure*>(&node);
            // The phyMovement and maths curve entries sit last in their sets and are not numbered
            // by kind, so only the apparatus figures are checked for kind equal to position.
            if (s.kindOrder && fixed && node.GetType() != PenNodeType::PhyMovement && node.GetType() != PenNodeType::MathsCurve) {
                EXPECT_EQ(fixed->GetKind(), i);
            }
        }
    }
}

TEST(FigureSets, TheMathsCurveHasItsDefaultSettings)
{
    RegisterFigureKinds();
    const SetContents set = ReadBuiltSet("Maths.dat");
    ASSERT_EQ(set.size(), 5u);
    // The curve is the fifth entry of the maths set, and its settings must equal a
    // default-constructed CurveSettings.
    EXPECT_EQ(dynamic_cast<PenNode_MathsCurve&>(*set[4]).Settings(), CurveSettings());
}

TEST(FigureSets, TheChineseSetPlaysTheDefaultCharacterStrokeByStroke)
{
    RegisterFigureKinds();
    // The program folder is pointed at the build directory for this test and reset at the end, so
    // other tests do not inherit it.
    SetProgramFolderForTests(QStringLiteral(WB_PROGRAM_DIR_PATH));
    const SetContents set = ReadBuiltSet("Chinese.dat");
    ASSERT_EQ(set.size(), 1u);
    auto& stroke = dynamic_cast<PenNode_Stroke&>(*set[0]);
    const CStrokeOrder& record = stroke.Record();
    EXPECT_EQ(record.GetCharacter(), QStringLiteral("我"));
    EXPECT_EQ(record.GetColor(), CStrokeOrder::kDefaultColor);
    EXPECT_EQ(stroke.GetBounds().Width, 200);
    const int count = record.CountStrokes();
    ASSERT_GT(count, 0);
    // The exact stroke count is checked only when the stroke data file exists in the program
    // folder; otherwise any positive count is accepted.
    if (QFile::exists(QStringLiteral(WB_PROGRAM_DIR_PATH "/StrokeData.dat"))) {
        EXPECT_EQ(count, 7);
    }
    // Writing order, 1-based: every tick shows one stroke more, the first tick the first stroke.
    std::vector<int> expected;
    for (int i = 1; i <= count; ++i)
        expected.push_back(i);
    EXPECT_EQ(record.GetOrder(), expected);
    // Each tick returns the next stroke index and draws one more stroke than before. The first
    // drawing is compared with a null image, so it only has to exist.
    stroke.ResetStepping();
    QImage previous;
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(stroke.NextStroke(), k);
        std::unique_ptr<QImage> step = record.DrawUpTo(k);
        ASSERT_TRUE(step);
        EXPECT_NE(*step, previous);
        previous = *step;
    }
    // After the last stroke the next call returns count, and the call after that returns -1 to end
    // the playing.
    EXPECT_EQ(stroke.NextStroke(), count);
    EXPECT_EQ(stroke.NextStroke(), -1);
    SetProgramFolderForTests(QString());
}

} // namespace
