// The figure sets written at build time: every apparatus once, in kind order, readable by
// the object factory to the last byte.

#include "SubjectFigureTesting.h"

#include "PenNodeChemicalFigure.h"
#include "PenNodeType.h"

#include <gtest/gtest.h>

namespace {

struct SetCase {
    const char* file;
    int count;
    int tag;
};

TEST(FigureSets, EveryApparatusOnceInKindOrder)
{
    RegisterFigureKinds();
    const SetCase sets[] = {{"Physics.dat", 9, PenNodeType::PhysicalFigure},
                            {"Chemical.dat", 37, PenNodeType::ChemicalFigure}};
    for (const SetCase& s : sets) {
        SCOPED_TRACE(s.file);
        DataStream ds;
        ASSERT_TRUE(ds.LoadFile(QStringLiteral(WB_PROGRAM_DIR_PATH "/ResLib/VirtualClassRes/") + s.file));
        int32_t count = 0;
        ds.ReadInt(count);
        ASSERT_EQ(count, s.count);
        for (int i = 0; i < count; ++i) {
            auto node = LoadPenNode(ds);
            ASSERT_NE(node, nullptr) << i;
            const bool game = s.tag == PenNodeType::PhysicalFigure && i == 8;
            EXPECT_EQ(node->GetType(), game ? int(PenNodeType::PhyMovement) : s.tag) << i;
            if (!game)
                EXPECT_EQ(static_cast<PenNode_FixFigure*>(node.get())->GetKind(), i);
            EXPECT_EQ(node->GetBounds().X, 0);
            EXPECT_EQ(node->GetBounds().Y, 0);
        }
        EXPECT_FALSE(ds.Failed());
        EXPECT_EQ(ds.GetPosition(), ds.GetLength());
    }
}

} // namespace
