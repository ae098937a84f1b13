#pragma once
// Objects of every kind as a damaged or hostile document may store them: bounds and points
// far beyond any page (the record that froze the board: a cylinder with bounds 2,2 to
// 1006632960,12800), or as large brought down to the page by their matrix, in every figure
// kind and pen style; and the same objects at the size of a 1920 x 1080 page, which is what
// any of them should cost to draw.

#include "PenNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostile {

enum class Size { Page, Wide, Huge, Shrunk };

struct Shape {
    std::string name;
    std::function<std::unique_ptr<PenNode>(Size)> make;
};

inline const char* SizeName(Size size)
{
    switch (size) {
    case Size::Page:
        return "page";
    case Size::Wide:
        return "wide";
    case Size::Huge:
        return "huge";
    case Size::Shrunk:
        break;
    }
    return "shrunk";
}

inline RectLTRB BoundsOf(Size size)
{
    switch (size) {
    case Size::Page:
        return RectLTRB(100, 100, 1800, 1000);
    case Size::Wide:
        return RectLTRB(2, 2, 1006632960, 12800);
    case Size::Shrunk:
        return RectLTRB(0, 0, 3400000, 1800000);
    case Size::Huge:
        break;
    }
    return RectLTRB(-1000000000, -1000000000, 1000000000, 1000000000);
}

inline std::vector<PointI> PointsOf(Size size)
{
    if (size == Size::Page)
        return {{100, 100}, {1800, 200}, {200, 1000}, {900, 500}};
    if (size == Size::Shrunk)
        return {{200000, 200000}, {3600000, 400000}, {400000, 2000000}, {1800000, 1000000}};
    return {{2, 2}, {1006632960, 12800}, {-1006632960, 1006632960}, {300, 200}};
}

inline std::unique_ptr<PenNode> Make(int tag, Size size, int kindId = -1, int kind = 0, float width = 2.0f)
{
    auto n = CreatePenNode(tag);
    if (!n)
        return n;
    n->SetPenWidth(width);
    if (tag != PenNodeType::FixFigure && tag != PenNodeType::TriFigure && tag != PenNodeType::ArcAndAngle)
        for (PointI p : PointsOf(size))
            n->AddPointXY(p.x, p.y, 1, 0);
    if (kindId >= 0)
        n->SetProperty(kindId, {&kind});
    if (tag == PenNodeType::FixFigure || tag == PenNodeType::TriFigure || tag == PenNodeType::ArcAndAngle) {
        RectLTRB rect = BoundsOf(size);
        n->SetProperty(15, {&rect});
    }
    n->RecalcBounds();
    // A figure two thousand times the page, brought down to it by its matrix.
    if (size == Size::Shrunk)
        n->ScaleAt(0.0005f, 0.0005f, 0.0f, 0.0f);
    return n;
}

inline std::vector<Shape> Shapes()
{
    std::vector<Shape> out;
    for (int kind = 0; kind <= 5; ++kind)
        out.push_back({"fixed figure " + std::to_string(kind),
                       [=](Size s) { return Make(PenNodeType::FixFigure, s, 13, kind); }});
    for (int kind = 0; kind <= 9; ++kind)
        out.push_back({"polygon figure " + std::to_string(kind),
                       [=](Size s) { return Make(PenNodeType::TriFigure, s, 13, kind); }});
    for (int kind = 0; kind <= 2; ++kind)
        out.push_back({"arc " + std::to_string(kind), [=](Size s) { return Make(PenNodeType::ArcAndAngle, s, -1, kind); }});
    for (int tag : {int(PenNodeType::Curve), int(PenNodeType::Brush), int(PenNodeType::Semitransparent),
                    int(PenNodeType::Writingbrush), int(PenNodeType::Laser), int(PenNodeType::Intelligence),
                    int(PenNodeType::Line)}) {
        for (int dash = 1; dash <= 6; ++dash)
            out.push_back({"tag " + std::to_string(tag) + " dash " + std::to_string(dash),
                           [=](Size s) { return Make(tag, s, tag == PenNodeType::Line ? -1 : 1, dash); }});
        out.push_back({"tag " + std::to_string(tag) + " wide pen", [=](Size s) { return Make(tag, s, -1, 0, 4000.0f); }});
    }
    return out;
}

} // namespace hostile
