#pragma once
// A data chart on a page: a table of named values drawn as bars with a colour gradient,
// shaded bars on a floor, or a pie with labelled sectors, inside the object's bounds.

#include "DocumentServices.h"
#include "PenNode.h"

#include <memory>

class PenNode_DataGraph : public PenNode, public IDataGraph {
public:
    PenNode_DataGraph();
    PenNode_DataGraph(const PenNode_DataGraph& other);
    ~PenNode_DataGraph() override;

    std::unique_ptr<PenNode> Clone() const override;
    // Charts whose tables differ by DataTable::IsEqual differ; two without data do not.
    int IsEqual(const PenNode* other) const override;
    void Draw(QPainter& dc) override;
    void RecalcBounds() override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Drawn from its table, which changes only through SetData.
    bool KeptInPagePicture() const override { return true; }

    void SetData(const DataTable& table) override;
    // An empty table for a chart without data.
    const DataTable& GetData() const override;
    bool HasData() const { return bool(data_); }

    // The value axis of the bar charts for a largest value: the step between the six
    // labels and the labels' texts.
    struct Axis {
        float unit = 0.2f;
        QString labels[6];
    };
    static Axis AxisFor(float maxValue);
    // Where a pie sector's label goes: true on the right of the pie.
    static bool LabelOnRight(double anchorX, double centreX) { return anchorX >= centreX; }

private:
    void DrawBars(QPainter& g, const QRect& plot, bool shaded) const;
    void DrawPie(QPainter& g, const QRect& plot) const;

    std::unique_ptr<DataTable> data_;
};
