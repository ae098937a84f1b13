#pragma once
// A table on a page: a title strip, numbered column and row headers and a grid of text
// cells. A tap on a cell asks the owner to edit it; dragging a header resizes its row or
// column; the title strip moves the table.

#include "DocumentServices.h"
#include "PenNode.h"

#include <memory>
#include <vector>

class PenNode_Table : public PenNode, public ITableCells {
public:
    struct Cell {
        RectLTRB rect;   // untransformed page coordinates
        QString text;
        int32_t selected = 0;
        int32_t row = 0;
        int32_t column = 0;
    };

    // Handle codes besides the common ones. Cells from index 200 on answer
    // kCellCodeHigh + index, so they never fall among the row and column codes.
    static constexpr int kCellCode = 100;
    static constexpr int kRowCode = 300;
    static constexpr int kColumnCode = 400;
    static constexpr int kCellCodeHigh = 1000;
    // Headers never shrink a row or column that is this small or smaller.
    static constexpr int kMinHeaderSize = 20;
    // The frame's width and height stop shrinking here.
    static constexpr int kMinFrame = 80;
    // Layout lays out at most this many rows and columns, whatever a record stores.
    static constexpr int kMaxLayoutCount = 100;

    PenNode_Table();
    PenNode_Table(const PenNode_Table& other);
    ~PenNode_Table() override;

    std::unique_ptr<PenNode> Clone() const override;
    void Draw(QPainter& dc) override;
    int HitTestHandle(int x, int y) override;
    void OnHandleClick(int code) override;
    void DragHandle(int x1, int y1, int x2, int y2) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    // Lays the grid out anew in the rectangle; earlier texts are lost.
    void SetBounds(const RectLTRB& rect) override;
    // sx and sy are pixel changes of the frame; the grid keeps its size.
    void Scale(float sx, float sy) override;
    void RecalcBounds() override;
    // Every change of title, grid, cells and their texts counts as a change of the object.
    bool KeptInPagePicture() const override { return true; }

    int ClearCellSelection() override;
    void SetRowsCols(int rows, int cols) override;
    void SetRowHeight(int row, int height) override;
    void SetColumnWidth(int column, int width) override;
    void SetTitle(const QString& title) override;
    bool SetSelectedCellText(const QString& text) override;

    int GetRowHeight(int row) const;
    int GetColumnWidth(int column) const;
    Cell* GetSelectedCell();
    int GetRows() const { return rows_; }
    int GetColumns() const { return cols_; }
    const QString& GetTitle() const { return title_; }
    const std::vector<std::unique_ptr<Cell>>& Cells() const { return cells_; }
    const FontSpec* GetCellFont() const { return cellFont_.get(); }

    // The code a tap on cell n answers, and the cell index of a code (-1 for others).
    static int CellCode(int index) { return index < 200 ? kCellCode + index : kCellCodeHigh + index; }
    static int CellIndexOfCode(int code);

protected:
    bool HasRotateHandle() const override { return false; }

private:
    // Four corners through the matrix, from the transformed top-left to bottom-right.
    RectLTRB MapRect(const RectLTRB& r) const;
    // A row or column header drag: the line's cells grow by delta (a line this small or
    // smaller never shrinks), the later lines move along.
    void DragLine(int32_t Cell::*line, int32_t RectLTRB::*start, int32_t RectLTRB::*end, int index, int delta);
    void DragRow(int row, int dy);
    void DragColumn(int column, int dx);

    int32_t rows_ = 3;
    int32_t cols_ = 3;
    QString title_ = QStringLiteral("Table");
    std::unique_ptr<FontSpec> cellFont_;
    FontSpec headerFont_;
    std::vector<std::unique_ptr<Cell>> cells_;
};
