#include "PenNodeFactory.h"

#include "DataStream.h"
#include "PenNodeArcAndAngle.h"
#include "PenNodeCombination.h"
#include "PenNodeCover.h"
#include "PenNodeCurve.h"
#include "PenNodeImage.h"
#include "PenNodeIntelligence.h"
#include "PenNodeLine.h"
#include "PenNodeMedia.h"
#include "PenNodeText.h"
#include "PenNodeTriFigure.h"
#include "PenNodeType.h"
#include "RecordLimits.h"

#include <array>

namespace {

using Table = std::array<PenNodeMaker, PenNodeType::Last + 1>;

template <typename T>
PenNodeMaker Maker()
{
    return [] { return std::unique_ptr<PenNode>(std::make_unique<T>()); };
}

Table& Makers()
{
    static Table table = [] {
        Table t;
        t[PenNodeType::Base] = Maker<PenNode>();
        t[PenNodeType::Curve] = Maker<PenNode_Curve>();
        t[PenNodeType::Brush] = Maker<PenNode_Brush>();
        t[PenNodeType::Semitransparent] = Maker<PenNode_Semitransparent>();
        t[PenNodeType::Object] = Maker<PenNode_Object>();
        t[PenNodeType::Writingbrush] = Maker<PenNode_Writingbrush>();
        t[PenNodeType::Texture] = Maker<PenNode_Texture>();
        t[PenNodeType::Laser] = Maker<PenNode_Laser>();
        t[PenNodeType::Intelligence] = Maker<PenNode_Intelligence>();
        t[PenNodeType::Image] = Maker<PenNode_Image>();
        t[PenNodeType::Line] = Maker<PenNode_Line>();
        t[PenNodeType::TriFigure] = Maker<PenNode_TriFigure>();
        t[PenNodeType::FixFigure] = Maker<PenNode_FixFigure>();
        t[PenNodeType::ArcAndAngle] = Maker<PenNode_ArcAndAngle>();
        t[PenNodeType::Text] = Maker<PenNode_Text>();
        t[PenNodeType::Media] = Maker<PenNode_Media>();
        t[PenNodeType::File] = Maker<PenNode_File>();
        t[PenNodeType::Combination] = Maker<PenNode_Combination>();
        t[PenNodeType::Cover] = Maker<PenNode_Cover>();
        return t;
    }();
    return table;
}

// Groups around the object LoadPenNode reads now, per thread: the pages of a file are
// read on several at once.
thread_local int g_loadDepth = 0;

} // namespace

bool RegisterPenNodeKind(int tag, PenNodeMaker maker)
{
    if (tag < 0 || tag > PenNodeType::Last || !maker || Makers()[size_t(tag)])
        return false;
    Makers()[size_t(tag)] = std::move(maker);
    return true;
}

std::unique_ptr<PenNode> CreatePenNode(int tag)
{
    if (tag < 0 || tag > PenNodeType::Last || !Makers()[size_t(tag)])
        return nullptr;
    return Makers()[size_t(tag)]();
}

void SavePenNode(DataStream& ds, PenNode* node)
{
    if (!node)
        return;
    ds.WriteInt(node->GetType());
    node->Save(ds);
}

std::unique_ptr<PenNode> LoadPenNode(DataStream& ds)
{
    int32_t tag = 0;
    ds.ReadInt(tag);
    if (ds.Failed())
        return nullptr;
    std::unique_ptr<PenNode> node = CreatePenNode(tag);
    // A group read inside g_loadDepth others makes the outermost one deeper by one more.
    const bool tooDeep = tag == PenNodeType::Combination && g_loadDepth + 1 > record::kMaxNesting;
    if (!node || tooDeep) {
        record::Fail(ds);
        return nullptr;
    }
    ++g_loadDepth;
    node->Load(ds);
    --g_loadDepth;
    // The record repeats the tag; a record that names another kind is damaged and would
    // be written back as a kind whose record it does not hold.
    if (!ds.Failed() && node->GetType() != tag)
        record::Fail(ds);
    if (ds.Failed())
        return nullptr;
    return node;
}
