// Data charts: the data table's sums and comparison, byte-exact records, the value axis,
// pie label sides, drawing, and a document holding tables and charts.

#include "../document/DocHost.h"
#include "../document_objects/RecordBuilder.h"

#include "DataStream.h"
#include "FigureKinds.h"
#include "PenNodeDataGraph.h"
#include "PenNodeFactory.h"
#include "PenNodeTable.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Gives an object's record as bytes, so tests can compare records byte for byte and feed them back
// to the loader.
QByteArray Saved(PenNode& n)
{
    DataStream ds;
    SavePenNode(ds, &n);
    return ds.ToByteArray();
}

// Reads an object back from bytes. Unlike a check of the stream's failure flag, this returns
// whatever LoadPenNode returns, and the tests count a null result as a refused record.
std::unique_ptr<PenNode> Loaded(const QByteArray& bytes)
{
    DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    return LoadPenNode(ds);
}

// Item colours cycle through three by i % 3: the first item is blue, the second green, the third
// red, and a fourth would be blue again. The first field of Color is alpha, as the opaque red
// Color(255, 255, 0, 0) shows elsewhere.
DataTable Table(const QString& title, int type, std::initializer_list<std::pair<const char*, float>> items)
{
    DataTable t;
    t.SetTitle(title);
    t.SetChartType(type);
    Color colors[] = {Color(255, 0, 0, 255), Color(255, 0, 160, 0), Color(255, 200, 0, 0)};
    int i = 0;
    for (const auto& [name, value] : items)
        t.AddItem(QString::fromLatin1(name), value, colors[i++ % 3]);
    return t;
}

// Without a table the chart has no data at all, not an empty table. The default bounds and the
// creation tick 77 reappear in the expected record bytes, and the colour is opaque black.
std::unique_ptr<PenNode_DataGraph> Chart(const DataTable* data, const RectLTRB& at = RectLTRB(0, 0, 400, 300))
{
    auto c = std::make_unique<PenNode_DataGraph>();
    if (data)
        c->SetData(*data);
    c->SetBounds(at);
    c->SetColor(Color(255, 0, 0, 0));
    c->SetCreationTick(77);
    return c;
}

QImage Drawn(PenNode& n, QSize size = QSize(500, 400))
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    n.Draw(p);
    return img;
}

// Compares red, green and blue only, each within the tolerance; alpha is ignored.
bool Near(QColor a, QColor b, int tolerance = 30)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

class ChartObject : public ::testing::Test {
protected:
    // Done before every test, so the factory can build and load charts; a failed registration
    // stops the test.
    void SetUp() override { ASSERT_TRUE(RegisterFigureKinds()); }
};

// The empty table's maximum is -10000, and a single item of -20000 still gives -10000, so the
// maximum never falls below that floor. The sum has no such floor.
TEST_F(ChartObject, DataTableSumsMaximaAndComparison)
{
    struct Case {
        const char* name;
        DataTable table;
        float sum, max;
    } cases[] = {
        {"empty", Table("", 0, {}), 0.0f, -10000.0f},
        {"mixed", Table("t", 0, {{"a", 2.5f}, {"b", -1.0f}, {"c", 4.0f}}), 5.5f, 4.0f},
        {"all below the start", Table("t", 0, {{"a", -20000.0f}}), -20000.0f, -10000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.table.Sum(), c.sum);
        EXPECT_FLOAT_EQ(c.table.Max(), c.max);
    }
    // Table equality looks at the title, the chart type and the number of items; names and values
    // take no part, as the x, y case shows.
    const DataTable a = Table("t", 1, {{"a", 1.0f}, {"b", 2.0f}});
    EXPECT_TRUE(a.IsEqual(Table("t", 1, {{"x", 9.0f}, {"y", 8.0f}})));   // values take no part
    EXPECT_FALSE(a.IsEqual(Table("u", 1, {{"a", 1.0f}, {"b", 2.0f}})));
    EXPECT_FALSE(a.IsEqual(Table("t", 2, {{"a", 1.0f}, {"b", 2.0f}})));
    EXPECT_FALSE(a.IsEqual(Table("t", 1, {{"a", 1.0f}})));

    // A chart with data never equals one without, whichever side asks, while two charts without
    // data are equal.
    auto withA = Chart(&a);
    auto changedValues = Chart(nullptr);
    changedValues->SetData(Table("t", 1, {{"a", 5.0f}, {"b", 6.0f}}));
    auto none1 = Chart(nullptr), none2 = Chart(nullptr);
    EXPECT_TRUE(withA->IsEqual(changedValues.get()));
    EXPECT_TRUE(none1->IsEqual(none2.get()));
    EXPECT_FALSE(withA->IsEqual(none1.get()));
    EXPECT_FALSE(none1->IsEqual(withA.get()));
}

// An item made without a colour is opaque red, however it is made.
TEST_F(ChartObject, AnItemWithoutAColourIsOpaqueRed)
{
    // Items made in three ways: default constructed, from a name and value only, and by resize.
    // Each must get the default colour, and the middle one keeps its value.
    DataTable t;
    t.items.emplace_back();
    t.items.push_back({QStringLiteral("a"), 2.0f});
    t.items.resize(3);
    for (const DataItem& item : t.items)
        EXPECT_EQ(item.color, Color(255, 255, 0, 0));
    EXPECT_EQ(t.items[1].value, 2.0f);
}

TEST_F(ChartObject, RecordsAreByteExactForEveryType)
{
    // The fields every chart writes before its data part, ending with the creation tick 77 set in
    // Chart; only what follows differs between the cases.
    auto common = [](RecordBuilder& rb) {
        rb.Int(36).Rectangle(0, 0, 400, 300).Int(0).Color(255, 0, 0, 0).IdentityMatrix().Int(36)
            .FloatText("2.000000").Int(0).Int(77).Byte(0).Int(0);
    };
    {
        SCOPED_TRACE("no data");
        auto c = Chart(nullptr);
        RecordBuilder rb;
        common(rb);
        // Without data the record ends with one has-data field of 0.
        rb.Int(0);
        const QByteArray bytes = Saved(*c);
        EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(rb.Bytes()));
        auto back = Loaded(bytes);
        ASSERT_TRUE(back);
        EXPECT_FALSE(dynamic_cast<PenNode_DataGraph*>(back.get())->HasData());
        EXPECT_EQ(testsupport::hex(Saved(*back)), testsupport::hex(bytes));
    }
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        const DataTable t = Table("Marks", type, {{"A", 1.5f}, {"B", 12.0f}});
        auto c = Chart(&t);
        RecordBuilder rb;
        common(rb);
        // With data: has-data 1, the title, the type, the item count, then per item its name, its
        // value as text with six decimals, and its colour.
        rb.Int(1).Text("Marks").Int(type).Int(2);
        rb.Text("A").FloatText("1.500000").Color(255, 0, 0, 255);
        rb.Text("B").FloatText("12.000000").Color(255, 0, 160, 0);
        const QByteArray bytes = Saved(*c);
        EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(rb.Bytes()));
        auto back = Loaded(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(testsupport::hex(Saved(*back)), testsupport::hex(bytes));
        // A clone must write the same record as the original and the reloaded copy.
        EXPECT_EQ(testsupport::hex(Saved(*c->Clone())), testsupport::hex(bytes));
        // Every prefix fails; a has-data field other than 1 leaves no data.
        for (int n = 0; n < bytes.size(); ++n) {
            // Every length from 0 up to one byte short is tried, so each truncation point must be
            // refused.
            DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), n);
            EXPECT_FALSE(LoadPenNode(ds)) << n;
        }
    }
}

TEST_F(ChartObject, HostileItemCountsFailCleanly)
{
    const DataTable t = Table("T", 0, {{"A", 1.0f}});
    const QByteArray bytes = Saved(*Chart(&t));
    // The item count precedes "A" (6 bytes), "1.000000" (20 bytes) and the colour.
    const qsizetype countAt = bytes.size() - 6 - 20 - 4 - 4;
    for (int32_t hostile : {-1, 2, 0x7fffffff}) {
        QByteArray bad = bytes;
        // Writes the count low byte first. -1 becomes ff ff ff ff, 2 claims an item past the end,
        // and 0x7fffffff asks for far more than the record holds.
        for (int i = 0; i < 4; ++i)
            bad[countAt + i] = char(uint32_t(hostile) >> (8 * i));
        EXPECT_FALSE(Loaded(bad)) << hostile;
    }
    // Before the count come the type (4 bytes), the title "T" (6 bytes) and the has-data field (4
    // bytes). Cutting 14 more bytes ends the record just before has-data, and appending 2 there
    // must load as a chart without data.
    QByteArray other = bytes.left(countAt - 4 - 6 - 4);   // up to the has-data field
    other.append(QByteArray::fromHex("02000000"));
    auto chart = Loaded(other);
    ASSERT_TRUE(chart);
    EXPECT_FALSE(dynamic_cast<PenNode_DataGraph*>(chart.get())->HasData());
    // A chart without data draws nothing at the middle of its bounds.
    EXPECT_EQ(Drawn(*chart).pixel(200, 150), qRgb(255, 255, 255));
}

TEST_F(ChartObject, ValueAxisUnitsAndLabels)
{
    struct Case {
        float max;
        float unit;
        const char* first;
        const char* second;
        const char* last;
    } cases[] = {
        {1.0f, 0.2f, "0", "0.2", "1"},
        {0.5f, 0.2f, "0", "0.2", "1"},
        {-5.0f, 0.2f, "0", "0.2", "1"},
        {-10000.0f, 0.2f, "0", "0.2", "1"},
        {1.5f, 1.0f, "0", "1", "5"},
        {12.0f, 3.0f, "0", "3", "15"},
        {30.0f, 7.0f, "0", "7", "35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        const PenNode_DataGraph::Axis axis = PenNode_DataGraph::AxisFor(c.max);
        EXPECT_FLOAT_EQ(axis.unit, c.unit);
        EXPECT_EQ(axis.labels[0], c.first);
        EXPECT_EQ(axis.labels[1], c.second);
        EXPECT_EQ(axis.labels[5], c.last);
    }
    // The boundary is inclusive: equal values put the label on the right, and 99.9 against 100
    // does not.
    EXPECT_TRUE(PenNode_DataGraph::LabelOnRight(100.0, 100.0));
    EXPECT_FALSE(PenNode_DataGraph::LabelOnRight(99.9, 100.0));
}

// The plot's outline and grid are 1-pixel lines on the columns and rows they name: dark,
// not grey on two.
TEST_F(ChartObject, OutlinesAndGridLieOnOnePixel)
{
    const DataTable t = Table("", 0, {{"", 12.0f}});
    // One value of 12 gives unit 3 and an axis to 15 over 290 pixels, so each of the five grid
    // steps is 58 pixels. The first grid line above the base is therefore at row 315 - 58 = 257.
    auto c = Chart(&t, RectLTRB(0, 0, 410, 340));   // plot (45, 25) to (405, 315)
    const QImage img = Drawn(*c);
    struct Line {
        const char* name;
        bool column;     // a column at `at`, else a row
        int at;
        int along;       // a place along it away from bars, labels and other lines
    } lines[] = {
        {"left edge", true, 45, 200},
        {"right edge", true, 405, 200},
        {"top edge", false, 25, 300},
        {"a grid line", false, 315 - 58, 380},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        auto at = [&](int offset) {
            return l.column ? img.pixelColor(l.at + offset, l.along) : img.pixelColor(l.along, l.at + offset);
        };
        // The line pixel must be dark and both neighbours pure white; a line spread over two
        // pixels would leave grey on both.
        EXPECT_LT(at(0).lightness(), 200) << at(0).name().toStdString();
        EXPECT_EQ(at(-1), QColor(Qt::white)) << at(-1).name().toStdString();
        EXPECT_EQ(at(1), QColor(Qt::white)) << at(1).name().toStdString();
    }
    // The outline is the chart's colour at full strength.
    EXPECT_EQ(img.pixelColor(45, 200), QColor(Qt::black));
}

TEST_F(ChartObject, BarsRunFromTheirColourAtTheTopToWhiteAtTheBase)
{
    const DataTable t = Table("", 0, {{"", 12.0f}});
    auto c = Chart(&t, RectLTRB(0, 0, 410, 340));   // plot (45, 25) to (405, 315): 360 x 290
    const QImage img = Drawn(*c);
    // Unit 3, scale 290 / 15 per unit: the bar of 12 is 232 high, from 83 to 315.
    const int mid = 45 + 180;
    EXPECT_TRUE(Near(img.pixelColor(mid, 83 + 3), QColor(0, 0, 255))) << img.pixelColor(mid, 86).name().toStdString();
    EXPECT_TRUE(Near(img.pixelColor(mid, 315 - 3), QColor(255, 255, 255)));
    EXPECT_TRUE(Near(img.pixelColor(mid, 60), QColor(255, 255, 255)));   // above the bar
    // A negative value hangs below the base line.
    const DataTable neg = Table("", 0, {{"", 6.0f}, {"", -3.0f}});
    auto n = Chart(&neg, RectLTRB(0, 0, 410, 340));
    // Taller than the bounds so the part hanging below the base at row 315 is in the picture.
    // Column 45 + 270 lies in the second of two bars, the one of -3.
    const QImage down = Drawn(*n, QSize(500, 500));
    EXPECT_FALSE(Near(down.pixelColor(45 + 270, 315 + 20), QColor(255, 255, 255), 5));
}

TEST_F(ChartObject, PieSectorsAndLabelsAndEmptyCharts)
{
    const DataTable t = Table("", 2, {{"a", 1.0f}, {"b", 1.0f}});
    auto c = Chart(&t, RectLTRB(0, 0, 410, 430));   // plot (5, 25) 400 x 400; pie (25, 45) 360 x 360
    const QImage img = Drawn(*c, QSize(600, 500));
    // Clockwise from the positive x axis: the first half is below the centre (205, 225).
    EXPECT_TRUE(Near(img.pixelColor(205, 225 + 100), QColor(0, 0, 255)));
    EXPECT_TRUE(Near(img.pixelColor(205, 225 - 100), QColor(0, 160, 0)));

    // A pie of no positive value shows its outline; bar charts without items their grid.
    const DataTable zero = Table("", 2, {{"a", 0.0f}, {"b", -2.0f}});
    auto z = Chart(&zero, RectLTRB(0, 0, 410, 430));
    const QImage outline = Drawn(*z, QSize(600, 500));
    // No value above zero gives no sector, so the centre stays white while the pie's edge near x =
    // 25 is inked.
    EXPECT_TRUE(Near(outline.pixelColor(205, 225), QColor(255, 255, 255)));
    int darkest = 255;
    for (int x = 22; x <= 28; ++x)
        darkest = std::min(darkest, outline.pixelColor(x, 225).red());
    EXPECT_LT(darkest, 160);
    for (int type : {0, 1}) {
        const DataTable empty = Table("Empty", type, {});
        auto e = Chart(&empty);
        const QImage grid = Drawn(*e);
        // Counts every non-white pixel; more than 500 shows a grid and axis were drawn for a table
        // with no items.
        int inked = 0;
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x)
                inked += grid.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(inked, 500) << type;
    }
}

TEST_F(ChartObject, DocumentWithTablesAndChartsRoundTripsByteForByte)
{
    const QString dir = testsupport::scratchDir();
    QDir().mkpath(dir + "/temp");
    // Document saves use this temporary folder, kept inside the scratch folder.
    SetPrivateTempFolderForTests(dir + "/temp/");
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    auto table = std::make_unique<PenNode_Table>();
    table->SetRowsCols(3, 2);
    table->SetBounds(RectLTRB(10, 10, 300, 200));
    // Selects cell 4 and writes text into it, so the table saves a filled cell.
    table->OnHandleClick(PenNode_Table::CellCode(4));
    table->SetSelectedCellText(QStringLiteral("cell"));
    table->ClearCellSelection();
    doc.AddObjectToPage(std::move(table));
    for (int type : {0, 1, 2}) {
        const DataTable t = Table("T", type, {{"a", 3.0f}, {"b", 0.25f}});
        doc.AddObjectToPage(Chart(&t));
    }
    doc.AddObjectToPage(Chart(nullptr));
    const QString first = dir + "/first.inkd", second = dir + "/second.inkd";
    ASSERT_TRUE(doc.SaveFile(first));
    TestDoc opened;
    ASSERT_TRUE(opened.LoadFile(first));
    // One table and four charts, the one without data included, must all come back.
    ASSERT_EQ(opened.GetCurrentPage()->Objects().size(), 5u);
    ASSERT_TRUE(opened.SaveFile(second));
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Saving the reopened document must give the first file byte for byte.
    EXPECT_EQ(testsupport::hex(a.readAll()), testsupport::hex(b.readAll()));
}

} // namespace
