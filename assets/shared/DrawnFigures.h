#pragma once
// Outlines for the generators' ready-made figures: curves of drawn points, as a pen leaves
// them, so they show in the resource strip and on the page.

#include "PenNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <QPoint>

#include <memory>
#include <vector>

// One curve for each shape; its points 10 ticks apart.
inline std::vector<std::unique_ptr<PenNode>> DrawnCurves(const std::vector<std::vector<QPoint>>& shapes, Color colour,
                                                         float width)
{
    std::vector<std::unique_ptr<PenNode>> out;
    for (const auto& shape : shapes) {
        std::unique_ptr<PenNode> node = CreatePenNode(PenNodeType::Curve);
        if (!node)
            continue;
        node->SetColor(colour);
        node->SetPenWidth(width);
        int tick = 0;
        for (const QPoint& p : shape)
            node->AddPointXY(p.x(), p.y(), 1, tick += 10);   // 1: a drawn point
        node->RecalcBounds();
        out.push_back(std::move(node));
    }
    return out;
}
