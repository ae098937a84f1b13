// Tables: byte-exact records, layout, header drags, scaling, handle codes, cell edits,
// damaged records and drawing.

#include "../document_objects/RecordBuilder.h"

#include "DataStream.h"
#include "FigureKinds.h"
#include "PenNodeFactory.h"
#include "PenNodeTable.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Serialises one node through SavePenNode into a fresh stream and returns every byte written.
QByteArray Saved(PenNode& n)
{
    DataStream ds;
    SavePenNode(ds, &n);
    return ds.ToByteArray();
}

// Reads the bytes as they are; LoadPenNode yields null on any failure, which the tests below
// check.
std::unique_ptr<PenNode> Loaded(const QByteArray& bytes)
{
    DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    return LoadPenNode(ds);
}

// Collects the owner callbacks: a transform's kind is kept as a float so every entry fits one
// array, and a cell edit's x, y, width and height become a left, top, right, bottom rectangle.
struct Owner : IPenEventHandler {
    void OnNodeTransformed(int kind, float dx, float dy, float sx, float sy, float) override
    {
        transforms.push_back({float(kind), dx, dy, sx, sy});
    }
    void EditTableCell(int x, int y, int w, int h) override { edits.push_back(RectLTRB(x, y, x + w, y + h)); }
    std::vector<std::array<float, 5>> transforms;
    std::vector<RectLTRB> edits;
};

// Title "Table" and creation tick 77 both appear in the saved record, so the byte test depends on
// them.
std::unique_ptr<PenNode_Table> Made(int rows, int cols, const RectLTRB& at, Color c = Color(255, 0, 0, 255))
{
    auto t = std::make_unique<PenNode_Table>();
    t->SetRowsCols(rows, cols);
    t->SetTitle(QStringLiteral("Table"));
    t->SetColor(c);
    t->SetBounds(at);
    t->SetCreationTick(77);
    return t;
}

class TableObject : public ::testing::Test {
protected:
    // A failed registration stops each test before LoadPenNode is used.
    void SetUp() override { ASSERT_TRUE(RegisterFigureKinds()); }
};

TEST_F(TableObject, RecordIsByteExactAndKeepsTextsButNotTheSelection)
{
    auto t = Made(1, 2, RectLTRB(100, 100, 300, 200));
    Owner owner;
    t->SetOwner(&owner, 1);
    // CellCode(1) selects the second cell, so the text "ab" lands in that cell.
    t->OnHandleClick(PenNode_Table::CellCode(1));
    ASSERT_TRUE(t->SetSelectedCellText(QStringLiteral("ab")));
    RecordBuilder rb;
    // The frame is saved as x, y, width, height: bounds 100..300 by 100..200 grown by 5 on each
    // side give 95, 95, 210, 110.
    rb.Int(30).Rectangle(95, 95, 210, 110).Int(0).Color(255, 0, 0, 255).IdentityMatrix().Int(30)
        .FloatText("2.000000").Int(0).Int(77).Byte(0).Int(0);
    rb.Text("Table").Byte(1).Text("Tahoma").FloatText("11.000000").Int(0).Int(3);
    // Rows, columns, then the count of cell records that follow.
    rb.Int(1).Int(2).Int(2);
    // (200 - 20 + 2) / 2 = 91 wide, (100 - 42 + 1) / 1 = 59 high.
    rb.Int(120).Int(142).Int(211).Int(201).Text("").Int(0).Int(0).Int(0);
    rb.Int(211).Int(142).Int(302).Int(201).Text("ab").Int(1).Int(0).Int(1);
    const QByteArray bytes = Saved(*t);
    EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(rb.Bytes()));
    // A clone saves the same bytes, the selected flag included.
    EXPECT_EQ(testsupport::hex(Saved(*t->Clone())), testsupport::hex(bytes));

    auto back = Loaded(bytes);
    ASSERT_TRUE(back);
    auto* table = dynamic_cast<PenNode_Table*>(back.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Cells()[1]->text, "ab");
    // The stored flag is read but no cell is selected after loading.
    EXPECT_EQ(table->GetSelectedCell(), nullptr);
    QByteArray unselected = bytes;
    // The stored selected flag of the second cell reads back as 0.
    const qsizetype flagAt = bytes.size() - 12;
    unselected[flagAt] = 0;
    EXPECT_EQ(testsupport::hex(Saved(*back)), testsupport::hex(unselected));
}

TEST_F(TableObject, ACellFontLeftOutDrawsAndSavesAsLeftOut)
{
    auto t = Made(2, 2, RectLTRB(10, 10, 210, 110));
    QByteArray bytes = Saved(*t);
    // Replace the font record (flag, "Tahoma", "11.000000", style, unit) by flag 0.
    const QByteArray font = RecordBuilder().Byte(1).Text("Tahoma").FloatText("11.000000").Int(0).Int(3).Bytes();
    // The font block never starts the record, so a position above 0 also proves it was found.
    const qsizetype at = bytes.indexOf(font);
    ASSERT_GT(at, 0);
    // One zero flag byte stands for a table with no cell font.
    bytes.replace(at, font.size(), QByteArray(1, '\0'));
    auto back = Loaded(bytes);
    ASSERT_TRUE(back);
    auto* table = dynamic_cast<PenNode_Table*>(back.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetCellFont(), nullptr);
    table->OnHandleClick(PenNode_Table::CellCode(0));
    table->SetSelectedCellText(QStringLiteral("x"));
    // Draws with a selected, filled cell and no font; the test asks only that this completes.
    QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    table->Draw(p);
    p.end();
    // The record still saves the font as left out, byte for byte.
    EXPECT_EQ(testsupport::hex(Saved(*Loaded(bytes))), testsupport::hex(bytes));
}

TEST_F(TableObject, EveryPrefixAndHostileCountFailCleanly)
{
    auto t = Made(2, 3, RectLTRB(0, 0, 300, 200));
    const QByteArray bytes = Saved(*t);
    // Every strict prefix, from empty up to one byte short, must be refused.
    for (int n = 0; n < bytes.size(); ++n) {
        DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), n);
        EXPECT_FALSE(LoadPenNode(ds)) << n;
    }
    // The cell count sits before the six cells of 32 bytes each (plus empty texts).
    const qsizetype countAt = bytes.size() - 6 * 32 - 4;
    // Negative, one more than rows times columns, and both int extremes.
    for (int32_t hostile : {-1, 7, 0x7fffffff, int32_t(0x80000000)}) {
        QByteArray bad = bytes;
        for (int i = 0; i < 4; ++i)
            bad[countAt + i] = char(uint32_t(hostile) >> (8 * i));
        EXPECT_FALSE(Loaded(bad)) << hostile;
    }
}

TEST_F(TableObject, LayoutDividesTheRectangleAmongRowsAndColumns)
{
    struct Case {
        int rows, cols, w, h;
        int colWidth, rowHeight;
    } cases[] = {
        {3, 3, 600, 300, 194, 87},
        {5, 4, 960, 360, 236, 64},
        {1, 1, 100, 100, 81, 59},
        // Counts below 1 lay out one row or column; no cell under a pixel.
        {0, -4, 100, 100, 81, 59},
        {15, 15, 5, 30, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols);
        // The first cell sits at 70 = 50 + 20 and 102 = 60 + 42, and the frame starts 5 left of
        // the bounds and is 10 wider, whatever the counts.
        auto t = Made(c.rows, c.cols, RectLTRB(50, 60, 50 + c.w, 60 + c.h));
        EXPECT_EQ(t->GetColumnWidth(0), c.colWidth);
        EXPECT_EQ(t->GetRowHeight(0), c.rowHeight);
        EXPECT_EQ(t->Cells().front()->rect.left, 70);
        EXPECT_EQ(t->Cells().front()->rect.top, 102);
        EXPECT_EQ(t->GetRows(), c.rows);   // stored counts stay
        const RectXYWH b = t->GetBounds();
        EXPECT_EQ(b.X, 45);
        EXPECT_EQ(b.Width, c.w + 10);
    }
    auto t = Made(2, 2, RectLTRB(0, 0, 200, 200));
    t->OnHandleClick(PenNode_Table::CellCode(0));
    t->SetSelectedCellText(QStringLiteral("lost"));
    // Setting bounds lays the cells out again and drops their texts, even when the rectangle is
    // the same.
    t->SetBounds(RectLTRB(0, 0, 200, 200));
    EXPECT_EQ(t->Cells()[0]->text, "");
}

TEST_F(TableObject, HeaderDragsFollowTheTwentyPixelRule)
{
    struct Case {
        const char* name;
        int rowHeight;   // row 0 set to this first
        int dy;
        int expectRow0;
        int expectRow1Top;   // the next row moves only when row 0 changed
    } cases[] = {
        {"grow", 87, 10, 97, 102 + 97},
        {"shrink", 87, -30, 57, 102 + 57},
        {"20 high does not shrink", 20, -5, 20, 102 + 20},
        {"21 high shrinks past 20 in one step", 21, -15, 6, 102 + 6},
        {"20 high still grows", 20, 5, 25, 102 + 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = Made(3, 3, RectLTRB(50, 60, 650, 360));
        t->SetRowHeight(0, c.rowHeight);
        ASSERT_EQ(t->GetRowHeight(0), c.rowHeight);
        // Row header 0 sits at the left of the first row.
        const int code = t->HitTestHandle(55 + 10, 102 + 5);
        ASSERT_EQ(code, PenNode_Table::kRowCode + 0);
        t->OnHandleClick(code);
        t->DragHandle(0, 0, 0, c.dy);
        EXPECT_EQ(t->GetRowHeight(0), c.expectRow0);
        EXPECT_EQ(t->Cells()[3]->rect.top, c.expectRow1Top);
        EXPECT_EQ(t->GetRowHeight(1), 87);
    }
    // Columns: each row's cells right of the column follow that row's own cell.
    auto t = Made(2, 3, RectLTRB(0, 0, 617, 300));
    // (35, 32) lies in the column header strip between 22 and 42, above column 0.
    t->OnHandleClick(t->HitTestHandle(5 + 20 + 10, 5 + 22 + 5));
    ASSERT_EQ(t->GetHandleState(), PenNode_Table::kColumnCode + 0);
    t->DragHandle(0, 0, 40, 0);
    EXPECT_EQ(t->GetColumnWidth(0), 240);
    for (int row = 0; row < 2; ++row) {
        // Column 1 starts at the widened column's end, and the last column's right edge moves out
        // by the same 40 pixels.
        EXPECT_EQ(t->Cells()[size_t(row * 3 + 1)]->rect.left, 20 + 240);
        EXPECT_EQ(t->Cells()[size_t(row * 3 + 2)]->rect.right, 20 + 600 + 40);
    }
}

TEST_F(TableObject, ScaleHandleResizesOnlyTheFrameDownToEightyPixels)
{
    Owner owner;
    auto t = Made(2, 2, RectLTRB(0, 0, 80, 80));   // frame 90 x 90
    t->SetOwner(&owner, 1);
    const RectLTRB cell = t->Cells()[0]->rect;
    t->OnHandleClick(HandleScale);
    // Frame 90 x 90 moved by -20, -10 gives 70 x 80.
    t->DragHandle(100, 100, 80, 90);   // -20, -10
    EXPECT_EQ(t->GetBounds().Width, 70);
    EXPECT_EQ(t->GetBounds().Height, 80);
    // With both sides at or below 80 the same shrinking drag changes nothing, while the growing
    // drag after it still adds 30.
    t->DragHandle(100, 100, 80, 90);
    EXPECT_EQ(t->GetBounds().Width, 70);   // at or below 80: no more shrinking
    EXPECT_EQ(t->GetBounds().Height, 80);
    t->DragHandle(0, 0, 30, 5);
    EXPECT_EQ(t->GetBounds().Width, 100);
    // Scaling resizes the frame only; the cells keep their rectangles.
    EXPECT_EQ(t->Cells()[0]->rect, cell);
    // Other selected objects never receive the pixel counts.
    EXPECT_TRUE(owner.transforms.empty());
    // The title strip moves the whole selection.
    t->OnHandleClick(HandleBody);
    t->DragHandle(0, 0, 7, 3);
    ASSERT_EQ(owner.transforms.size(), 1u);
    // The body drag reports one transform with first field 2 and dx 7 unchanged.
    EXPECT_EQ(owner.transforms[0][0], 2.0f);
    EXPECT_EQ(owner.transforms[0][1], 7.0f);
}

TEST_F(TableObject, HandleCodesAndTappedCells)
{
    Owner owner;
    auto t = Made(15, 15, RectLTRB(0, 0, 605, 477));   // cells 40 x 30
    t->SetOwner(&owner, 1);
    t->SetState(StateSelected);
    struct Case {
        const char* name;
        int x, y;
        int code;
    } cases[] = {
        {"cell 0", 20 + 1, 42 + 1, 100},
        {"cell 199", 20 + 4 * 40 + 1, 42 + 13 * 30 + 1, 299},
        {"cell 200 is not row 0", 20 + 5 * 40 + 1, 42 + 13 * 30 + 1, 1200},
        {"cell 224", 20 + 14 * 40 + 1, 42 + 14 * 30 + 1, 1224},
        {"row header 3", 2, 42 + 3 * 30 + 2, 303},
        {"column header 14", 20 + 14 * 40 + 2, 22 + 2, 414},
        {"title strip", 300, 2, 2},
        {"corner square", 2, 22 + 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t->HitTestHandle(c.x, c.y), c.code);
    }
    // The handles around the frame: menu, scale and link answer, a rotate handle has no place.
    auto middle = [](const RectLTRB& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    RectLTRB handle;
    const std::pair<std::function<void(RectLTRB&)>, int> handles[] = {
        {[&](RectLTRB& r) { t->GetMenuHandleRect(r, PenNode::kHandleSize); }, HandleMenu},
        {[&](RectLTRB& r) { t->GetScaleHandleRect(r, PenNode::kHandleSize); }, HandleScale},
        {[&](RectLTRB& r) { t->GetLinkHandleRect(r, PenNode::kHandleSize); }, HandleLink},
        {[&](RectLTRB& r) { t->GetRotateHandleRect(r, PenNode::kRotateDistance, PenNode::kHandleSize); }, HandleNone},
    };
    for (const auto& [rect, code] : handles) {
        rect(handle);
        SCOPED_TRACE(code);
        EXPECT_EQ(t->HitTestHandle(middle(handle).x(), middle(handle).y()), code);
    }
    t->OnHandleClick(1200);
    ASSERT_EQ(owner.edits.size(), 1u);
    // Cell 200 is row 13, column 5: left 20 + 5 * 40, top 42 + 13 * 30, each cell 40 by 30.
    EXPECT_EQ(owner.edits[0], RectLTRB(20 + 200, 42 + 390, 20 + 240, 42 + 420));
    EXPECT_EQ(t->GetHandleState(), 0);   // a tap starts no drag
    ASSERT_NE(t->GetSelectedCell(), nullptr);
    EXPECT_EQ(t->GetSelectedCell()->row, 13);
    EXPECT_EQ(t->GetSelectedCell()->column, 5);
    EXPECT_TRUE(t->SetSelectedCellText(QStringLiteral("typed")));
    EXPECT_EQ(t->Cells()[200]->text, "typed");
    // A code past the cells clears the selection and opens nothing.
    t->OnHandleClick(1000 + 225);
    EXPECT_EQ(owner.edits.size(), 1u);
    EXPECT_EQ(t->GetSelectedCell(), nullptr);
    EXPECT_FALSE(t->SetSelectedCellText(QStringLiteral("nowhere")));
    t->SetState(StateHidden);
    // (26, 48) lies inside cell 0, yet a hidden table answers 0 everywhere.
    EXPECT_EQ(t->HitTestHandle(26, 48), 0);
}

TEST_F(TableObject, DrawsItsFillsHeadersAndFramesInTheObjectColour)
{
    auto t = Made(2, 2, RectLTRB(100, 100, 400, 260), Color(255, 0, 0, 255));
    t->OnHandleClick(PenNode_Table::CellCode(3));
    QImage img(500, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    t->Draw(p);
    p.end();
    // Cells of (300 - 20 + 2) / 2 = 141 by (160 - 42 + 2) / 2 = 60.
    EXPECT_EQ(img.pixelColor(120 + 5, 142 + 5), QColor(250, 250, 250));      // a plain cell
    EXPECT_EQ(img.pixelColor(100 + 5, 100 + 22 + 5), QColor(125, 125, 125)); // corner square
    EXPECT_EQ(img.pixelColor(100 + 2, 142 + 8), QColor(125, 125, 125));       // row header 0
    EXPECT_EQ(img.pixelColor(200, 100 + 22), QColor(0, 0, 255));              // title strip frame
    EXPECT_EQ(img.pixelColor(120 + 141, 142 + 30), QColor(0, 0, 255));        // a cell frame
    // The selected cell is tinted with the object colour.
    const QColor tinted = img.pixelColor(261 + 20, 202 + 10);
    EXPECT_LT(tinted.red(), 240);
    EXPECT_GT(tinted.blue(), 240);
    // Nothing outside the frame but the antialiased edge.
    EXPECT_EQ(img.pixelColor(90, 90), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(420, 200), QColor(Qt::white));
}

} // namespace
