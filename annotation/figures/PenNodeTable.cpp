/*
 * Keeps a grid of owned cells, each with its own rectangle, text, selection flag, row and column,
 * under a title strip and numbered row and column headers. SetBounds lays out rows_ by cols_ equal
 * cells and discards the old ones; DragRow, DragColumn and their Set variants resize one line and
 * shift the cells after it. HitTestHandle maps a point to a cell, header or title code,
 * OnHandleClick selects a cell and asks the owner to edit it, and DragHandle turns the stored
 * handle code into a line drag, a move or a resize. Save and Load handle the cells field by field
 * in the same order.
 */
#include "PenNodeTable.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingAdapter.h"
#include "DrawingHelpers.h"
#include "Folders.h"
#include "IntRange.h"
#include "PenNodeType.h"
#include "RecordLimits.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// Smallest stored cell: four edges, text count, selected, row, column.
constexpr int kMinCellBytes = 4 * 4 + 4 + 4 + 4 + 4;
// Title strip, column headers and cells stack vertically: 22 + 20 = kCellsTop, where the first row
// starts.
constexpr int kTitleHeight = 22;
constexpr int kHeaderSize = 20;
constexpr int kCellsTop = 42;

FontSpec TahomaPoints(float size)
{
    return FontSpec::FromPoints(QStringLiteral("Tahoma"), size);
}

// A cell font left out of a record draws as the constructed one.
const FontSpec& DefaultCellFont()
{
    static const FontSpec font = TahomaPoints(11.0f);
    return font;
}

// Bounds less a 5-px margin, summed in int64 and clamped; HitTestHandle trims its mapped rectangle
// by the same 5.
RectLTRB Inner(const RectXYWH& b)
{
    return RectLTRB(ClampToInt(int64_t(b.X) + 5), ClampToInt(int64_t(b.Y) + 5), ClampToInt(int64_t(b.X) + b.Width - 5),
                    ClampToInt(int64_t(b.Y) + b.Height - 5));
}

// The rectangle with its sides measured in doubles: a damaged record's cell may span more
// than an int holds.
QRectF Span(const RectLTRB& r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// A saturating add for edge sums, so huge stored values stop at the int range instead of wrapping.
int Add(int a, int64_t b)
{
    return ClampToInt(int64_t(a) + b);
}

} // namespace

PenNode_Table::PenNode_Table()
    : cellFont_(std::make_unique<FontSpec>(TahomaPoints(11.0f))), headerFont_(TahomaPoints(10.0f))
{
    SetTypeTag(PenNodeType::Table);
}

PenNode_Table::PenNode_Table(const PenNode_Table& other)
    : PenNode(other),
      rows_(other.rows_),
      cols_(other.cols_),
      title_(other.title_),
      cellFont_(CopyOf(other.cellFont_)),
      headerFont_(other.headerFont_)
{
    cells_.reserve(other.cells_.size());
    for (const auto& c : other.cells_)
        cells_.push_back(std::make_unique<Cell>(*c));
}

PenNode_Table::~PenNode_Table() = default;

std::unique_ptr<PenNode> PenNode_Table::Clone() const
{
    return std::make_unique<PenNode_Table>(*this);
}

int PenNode_Table::CellIndexOfCode(int code)
{
    // Two code ranges map to cells: kCellCode up to kRowCode gives code - kCellCode, and codes
    // from kCellCodeHigh + 200 give code - kCellCodeHigh, so those indices start at 200. Anything
    // else gives -1.
    if (code >= kCellCode && code < kRowCode)
        return code - kCellCode;
    if (code >= kCellCodeHigh + 200)
        return code - kCellCodeHigh;
    return -1;
}

// ---- layout ----

void PenNode_Table::SetRowsCols(int rows, int cols)
{
    // Only the counts change; the cells follow on the next SetBounds.
    Touch();
    rows_ = rows;
    cols_ = cols;
}

void PenNode_Table::SetTitle(const QString& title)
{
    Touch();
    title_ = title;
}

void PenNode_Table::SetBounds(const RectLTRB& a)
{
    Touch();
    const int64_t w = int64_t(a.right) - a.left, h = int64_t(a.bottom) - a.top;
    bounds_ = PadRect(a.left, a.top, w, h, 5);
    // Every cell, with its text and selection, is discarded and laid out anew.
    cells_.clear();
    // Stored counts stay as read; the layout never divides by less than one nor makes a
    // cell narrower than a pixel.
    const int rows = std::clamp(rows_, 1, kMaxLayoutCount);
    const int cols = std::clamp(cols_, 1, kMaxLayoutCount);
    // (x + n) / n is floor(x / n) + 1. Example: w = 220 and cols = 4 give cw = 204 / 4 = 51; h =
    // 242 and rows = 2 give rh = 101. Cells start 20 px right of a.left and 42 px below a.top.
    const int64_t cw = std::max<int64_t>(1, (w - kHeaderSize + cols) / cols);
    const int64_t rh = std::max<int64_t>(1, (h - kCellsTop + rows) / rows);
    // Row-major order, which DragLine depends on.
    cells_.reserve(size_t(rows) * size_t(cols));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            auto c = std::make_unique<Cell>();
            c->rect = RectLTRB(Add(a.left, kHeaderSize + cw * j), Add(a.top, kCellsTop + rh * i),
                               Add(a.left, kHeaderSize + cw * (j + 1)), Add(a.top, kCellsTop + rh * (i + 1)));
            c->row = i;
            c->column = j;
            cells_.push_back(std::move(c));
        }
}

void PenNode_Table::RecalcBounds() {}

int PenNode_Table::GetRowHeight(int row) const
{
    // The row's first cell decides; 0 when no cell has that row.
    for (const auto& c : cells_)
        if (c->row == row)
            return ClampToInt(int64_t(c->rect.bottom) - c->rect.top);
    return 0;
}

int PenNode_Table::GetColumnWidth(int column) const
{
    for (const auto& c : cells_)
        if (c->column == column)
            return ClampToInt(int64_t(c->rect.right) - c->rect.left);
    return 0;
}

void PenNode_Table::DragLine(int32_t Cell::*line, int32_t RectLTRB::*start, int32_t RectLTRB::*end, int index,
                             int delta)
{
    Touch();
    // grew carries from a cell of the dragged line to the cells after it, so the shift assumes the
    // row-major order SetBounds builds: each cell past the line follows the last cell of the line
    // seen before it.
    bool grew = false;
    for (const auto& c : cells_) {
        RectLTRB& r = c->rect;
        if ((*c).*line == index) {
            // Growth is always applied; a shrink only to a cell larger than kMinHeaderSize, and
            // one drag can still take it below that size.
            grew = delta > 0 || int64_t(r.*end) - r.*start > kMinHeaderSize;
            if (grew)
                r.*end = Add(r.*end, delta);
        } else if ((*c).*line > index && grew) {
            r.*start = Add(r.*start, delta);
            r.*end = Add(r.*end, delta);
        }
    }
}

void PenNode_Table::DragRow(int row, int dy)
{
    DragLine(&Cell::row, &RectLTRB::top, &RectLTRB::bottom, row, dy);
}

void PenNode_Table::DragColumn(int column, int dx)
{
    DragLine(&Cell::column, &RectLTRB::left, &RectLTRB::right, column, dx);
}

void PenNode_Table::SetRowHeight(int row, int height)
{
    // The change is measured from the row's first cell and applied as a drag.
    DragRow(row, ClampToInt(int64_t(height) - GetRowHeight(row)));
}

void PenNode_Table::SetColumnWidth(int column, int width)
{
    DragColumn(column, ClampToInt(int64_t(width) - GetColumnWidth(column)));
}

void PenNode_Table::Scale(float sx, float sy)
{
    Touch();
    // sx and sy are pixel amounts added to the size, not factors; a shrink is refused once the
    // side is at or below kMinFrame.
    if (sx > 0.0f || (sx < 0.0f && bounds_.Width > kMinFrame))
        bounds_.Width = Add(bounds_.Width, TruncToInt(sx));
    if (sy > 0.0f || (sy < 0.0f && bounds_.Height > kMinFrame))
        bounds_.Height = Add(bounds_.Height, TruncToInt(sy));
}

// ---- cells ----

int PenNode_Table::ClearCellSelection()
{
    for (const auto& c : cells_)
        if (c->selected) {
            c->selected = 0;
            Touch();
        }
    // Returns the number of cells, not how many were cleared.
    return int(cells_.size());
}

PenNode_Table::Cell* PenNode_Table::GetSelectedCell()
{
    for (const auto& c : cells_)
        if (c->selected == 1)
            return c.get();
    return nullptr;
}

bool PenNode_Table::SetSelectedCellText(const QString& text)
{
    Cell* c = GetSelectedCell();
    if (!c)
        return false;
    Touch();
    c->text = text;
    return true;
}

// ---- drawing ----

namespace {

// A header's box in ints: sides that a damaged record puts past an int stay at its ends.
RectLTRB HeaderBox(int64_t left, int64_t top, int64_t width, int64_t height)
{
    return RectLTRB(ClampToInt(left), ClampToInt(top), ClampToInt(left + width), ClampToInt(top + height));
}

} // namespace

void PenNode_Table::Draw(QPainter& dc)
{
    if (state_ == StateHidden)
        return;
    DrawWithSelection(dc, SelectionLayer::Beneath, [&] {
        dc.setTransform(matrix_->toQTransform(), true);
        const RectLTRB r = Inner(bounds_);
        // What an offscreen picture one pixel larger than R would keep.
        drawing::ClipToRect(
            dc, QRectF(double(r.left) - 1, double(r.top) - 1, double(r.Width()) + 2, double(r.Height()) + 2));
        dc.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(color_.toQColor(), penWidth_);
        pen.setJoinStyle(Qt::MiterJoin);
        const QFont cellFont = (cellFont_ ? *cellFont_ : DefaultCellFont()).toQFont();
        const QFont headerFont = headerFont_.toQFont();
        auto frame = [&](const QRectF& rect) {
            dc.setPen(pen);
            dc.setBrush(Qt::NoBrush);
            dc.drawRect(rect);
        };

        // Background first, then each cell's tint (the pen colour at alpha 50 when selected),
        // frame and text; headers and title go over the cells after that.
        dc.fillRect(Span(r), QColor(250, 250, 250));
        const QColor marked(color_.GetR(), color_.GetG(), color_.GetB(), 50);
        for (const auto& c : cells_) {
            if (c->selected)
                dc.fillRect(Span(c->rect), marked);
            frame(Span(c->rect));
            if (!c->text.isEmpty())
                DrawTextInRectEx(dc, color_, c->text, cellFont, c->rect, true);
        }
        const QColor header(125, 125, 125);
        // The corner box where the header row and header column meet.
        dc.fillRect(QRectF(r.left, double(r.top) + kTitleHeight, kHeaderSize, kHeaderSize), header);
        int64_t x = int64_t(r.left) + kHeaderSize;
        // Header sizes in one pass over the cells, so a table of many cells draws in linear time.
        const int columns = std::clamp(cols_, 0, kMaxLayoutCount), rows = std::clamp(rows_, 0, kMaxLayoutCount);
        // Sizes come from the first cell seen for each row and column; cells outside the clamped
        // counts are ignored, and a header with no cell gets size 0.
        std::vector<std::optional<int>> widths(static_cast<size_t>(columns)), heights(static_cast<size_t>(rows));
        for (const auto& c : cells_) {
            if (c->column >= 0 && c->column < columns && !widths[size_t(c->column)])
                widths[size_t(c->column)] = ClampToInt(int64_t(c->rect.right) - c->rect.left);
            if (c->row >= 0 && c->row < rows && !heights[size_t(c->row)])
                heights[size_t(c->row)] = ClampToInt(int64_t(c->rect.bottom) - c->rect.top);
        }
        for (int j = 0; j < columns; ++j) {
            const int w = widths[size_t(j)].value_or(0);
            const QRectF box(double(x), double(r.top) + kTitleHeight, w, kHeaderSize);
            dc.fillRect(box, header);
            frame(box);
            // Column headers are numbered from 0; x runs in int64 so many wide columns don't
            // overflow it.
            DrawTextInRectEx(dc, color_, QString::number(j), headerFont,
                             HeaderBox(x, int64_t(r.top) + kTitleHeight, w, kHeaderSize), true);
            x += w;
        }
        int64_t y = int64_t(r.top) + kCellsTop;
        for (int i = 0; i < rows; ++i) {
            const int h = heights[size_t(i)].value_or(0);
            const QRectF box(r.left, double(y), kHeaderSize, h);
            dc.fillRect(box, header);
            frame(box);
            DrawTextInRectEx(dc, color_, QString::number(i), headerFont,
                             HeaderBox(r.left, y, kHeaderSize, h), true);
            y += h;
        }
        const RectLTRB titleStrip(r.left, r.top, r.right, Add(r.top, kTitleHeight));
        frame(Span(titleStrip));
        DrawTextInRectEx(dc, color_, title_, headerFont, titleStrip, true);
        frame(Span(r));
    });
}

// ---- handles ----

RectLTRB PenNode_Table::MapRect(const RectLTRB& r) const
{
    // Only the top-left and bottom-right corners are mapped, each truncated to int.
    const QPointF tl = matrix_->Map(QPointF(r.left, r.top));
    const QPointF br = matrix_->Map(QPointF(r.right, r.bottom));
    return RectLTRB(TruncToInt(tl.x()), TruncToInt(tl.y()), TruncToInt(br.x()), TruncToInt(br.y()));
}

int PenNode_Table::HitTestHandle(int x, int y)
{
    if (state_ == StateHidden)
        return HandleNone;
    const PointI p(x, y);
    RectLTRB b = MapRect(RectLTRB(bounds_.X, bounds_.Y, Add(bounds_.X, bounds_.Width), Add(bounds_.Y, bounds_.Height)));
    b = RectLTRB(Add(b.left, 5), Add(b.top, 5), Add(b.right, -5), Add(b.bottom, -5));
    // Inside the table, cells are tested first, then column headers between the title and the
    // cells, then row headers, then the title strip, which gives HandleBody.
    if (b.PtInRect(p)) {
        for (size_t n = 0; n < cells_.size(); ++n)
            if (MapRect(cells_[n]->rect).PtInRect(p))
                return CellCode(int(n));
        const int cols = std::clamp(cols_, 0, kMaxLayoutCount), rows = std::clamp(rows_, 0, kMaxLayoutCount);
        // Each GetColumnWidth and GetRowHeight call here scans the cells.
        int64_t left = int64_t(b.left) + kHeaderSize;
        for (int j = 0; j < cols; ++j) {
            const int w = GetColumnWidth(j);
            if (RectLTRB(ClampToInt(left), Add(b.top, kTitleHeight), ClampToInt(left + w), Add(b.top, kCellsTop)).PtInRect(p))
                return kColumnCode + j;
            left += w;
        }
        int64_t top = int64_t(b.top) + kCellsTop;
        for (int i = 0; i < rows; ++i) {
            const int h = GetRowHeight(i);
            if (RectLTRB(b.left, ClampToInt(top), Add(b.left, kHeaderSize), ClampToInt(top + h)).PtInRect(p))
                return kRowCode + i;
            top += h;
        }
        if (RectLTRB(b.left, b.top, b.right, Add(b.top, kTitleHeight)).PtInRect(p))
            return HandleBody;
    }
    // Only the title strip moves the table.
    const int code = PenNode::HitTestHandle(x, y);
    return code == HandleBody ? HandleNone : code;
}

void PenNode_Table::OnHandleClick(int code)
{
    const int n = CellIndexOfCode(code);
    // Codes that are not cells go to the base handling.
    if (n < 0) {
        PenNode::OnHandleClick(code);
        return;
    }
    // A tap on a cell starts no drag; a locked table's cells keep their texts.
    handleCode_ = 0;
    if (lock_)
        return;
    // The selection is cleared even when n is past the cell list, which leaves nothing selected.
    ClearCellSelection();
    if (size_t(n) >= cells_.size())
        return;
    Touch();
    cells_[size_t(n)]->selected = 1;
    // The owner gets the cell's mapped rectangle as left, top, width and height.
    if (owner_) {
        const RectLTRB r = MapRect(cells_[size_t(n)]->rect);
        owner_->EditTableCell(r.left, r.top, ClampToInt(int64_t(r.right) - r.left),
                              ClampToInt(int64_t(r.bottom) - r.top));
    }
}

void PenNode_Table::DragHandle(int x1, int y1, int x2, int y2)
{
    const int dx = ClampToInt(int64_t(x2) - x1), dy = ClampToInt(int64_t(y2) - y1);
    const int code = handleCode_;
    // The code kept from the last hit picks the action; row and column codes each span 100
    // indices.
    if (code >= kRowCode && code < kRowCode + 100) {
        DragRow(code - kRowCode, dy);
    } else if (code >= kColumnCode && code < kColumnCode + 100) {
        DragColumn(code - kColumnCode, dx);
    } else if (code == HandleBody) {
        if (owner_)
            owner_->OnNodeTransformed(2, float(dx), float(dy), 1.0f, 1.0f, 0.0f);
    } else if (code == HandleScale) {
        // The pixel movement resizes this frame only: other selected objects would take
        // the same numbers as factors.
        Scale(float(dx), float(dy));
    }
}

// ---- record ----

void PenNode_Table::Save(DataStream& ds)
{
    PenNode::Save(ds);
    ds.WriteString(title_);
    ds.WriteFont(cellFont_.get());
    ds.WriteInt(rows_);
    ds.WriteInt(cols_);
    // The count is written as int32, followed by the cells in the order Load reads them.
    ds.WriteInt(int32_t(cells_.size()));
    // The cells are reserved at once: many small writes would regrow the buffer again and again.
    uint64_t cellBytes = 0;
    for (const auto& c : cells_)
        cellBytes += 7 * 4 + 4 + 2 * uint64_t(c->text.size());
    // Clamped to the unsigned range that Reserve takes.
    ds.Reserve(unsigned(std::min<uint64_t>(cellBytes, UINT_MAX)));
    for (const auto& c : cells_) {
        ds.WriteRect(c->rect);
        ds.WriteString(c->text);
        ds.WriteInt(c->selected);
        ds.WriteInt(c->row);
        ds.WriteInt(c->column);
    }
}

void PenNode_Table::Load(DataStream& ds)
{
    PenNode::Load(ds);
    ds.ReadString(title_);
    // Draw falls back to DefaultCellFont whenever cellFont_ is null.
    ds.ReadFont(cellFont_);
    ds.ReadInt(rows_);
    ds.ReadInt(cols_);
    int32_t n = 0;
    ds.ReadInt(n);
    // The old cells go before the count is checked, so a bad count leaves the table with no cells.
    cells_.clear();
    // record::CheckCount is given the smallest cell size, kMinCellBytes, before anything is
    // reserved by that count.
    if (ds.Failed() || !record::CheckCount(ds, n, kMinCellBytes))
        return;
    cells_.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        auto c = std::make_unique<Cell>();
        int32_t selected = 0;
        ds.ReadRect(c->rect);
        ds.ReadString(c->text);
        ds.ReadInt(selected);   // a loaded table has no cell being edited
        ds.ReadInt(c->row);
        ds.ReadInt(c->column);
        // On a failed read the cells read so far stay, and the partial one is dropped.
        if (ds.Failed())
            return;
        cells_.push_back(std::move(c));
    }
}
