#pragma once
// Small page fixtures for the editing tools: a page whose object handler counts redraws,
// strokes laid out point by point, and a round trip of a page through its record.

#include "DataStream.h"
#include "PageNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <initializer_list>
#include <memory>
#include <vector>

class CountingHandler : public IPenEventHandler, public IAnimationHost {
public:
    void Redraw() override { ++redraws; }
    PageNode* GetCurrentPage() override { return current; }
    PageNode* FindPageById(int id) override { return current && current->GetPageId() == id ? current : nullptr; }
    void SetPlaying(int) override {}
    int redraws = 0;
    PageNode* current = nullptr;
};

struct PageFixture {
    PageFixture() : page(CreatePageNode(PageKind_Board))
    {
        page->SetObjectHandler(&handler);
        handler.current = page.get();
    }

    PenNode* Add(std::unique_ptr<PenNode> node)
    {
        PenNode* raw = node.get();
        page->AddObject(std::move(node));
        return raw;
    }
    PenNode* At(int i) const { return page->Objects()[size_t(i)].get(); }
    int Count() const { return int(page->Objects().size()); }

    CountingHandler handler;
    std::unique_ptr<PageNode> page;
};

// An object of the tag through the given points (pen-down flag 1, tick 0).
inline std::unique_ptr<PenNode> Through(int tag, std::initializer_list<PointI> pts)
{
    std::unique_ptr<PenNode> n = CreatePenNode(tag);
    for (PointI p : pts)
        n->AddPointXY(p.x, p.y, 1, 0);
    n->RecalcBounds();
    return n;
}

// A straight stroke from (x1, y) to (x2, y) with a point every `step` pixels.
inline std::unique_ptr<PenNode> Horizontal(int tag, int x1, int x2, int y, int step)
{
    std::unique_ptr<PenNode> n = CreatePenNode(tag);
    for (int x = x1; x <= x2; x += step)
        n->AddPointXY(x, y, 1, 0);
    n->RecalcBounds();
    return n;
}

// The pen-down flags of the object's points.
inline std::vector<int> Flags(const PenNode* n)
{
    std::vector<int> out;
    for (const auto& p : n->GetPoints())
        out.push_back(p.flag);
    return out;
}

// The page written as a record and read back into a new page.
inline std::unique_ptr<PageNode> RoundTrip(PageNode* page, IPenEventHandler* handler)
{
    DataStream out;
    SavePageNode(out, page);
    const QByteArray bytes = out.ToByteArray();
    DataStream in(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    return LoadPageNode(in, nullptr, handler);
}
