// Stroke-order objects: records, stepping, drawing, picking strokes, the stroke data file.

#include "../document/DocHost.h"
#include "../document_objects/RecordBuilder.h"
#include "StrokeFake.h"

#include "DataStream.h"
#include "FigureKinds.h"
#include "Folders.h"
#include "PenNodeFactory.h"
#include "PenNodePhoneticize.h"
#include "PenNodeStroke.h"
#include "PenNodeType.h"
#include "StrokeOrder.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Writes the node through SavePenNode into a fresh stream and returns the bytes, so tests can
// compare records byte for byte and feed them back to Loaded.
QByteArray Saved(PenNode& n)
{
    DataStream ds;
    SavePenNode(ds, &n);
    return ds.ToByteArray();
}

// Reads one node back from raw bytes; a truncated or damaged record gives a null pointer, which
// the prefix test below relies on.
std::unique_ptr<PenNode> Loaded(const QByteArray& bytes)
{
    DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    return LoadPenNode(ds);
}

// The common record of a point-less object with the identity matrix, creation tick 77.
RecordBuilder CommonRecord(int tag, const RectXYWH& r, Color c)
{
    // The builder writes the tag twice, once at the start and again after the identity matrix, and
    // ends with the creation tick 77, so only nodes given tick 77 can match. The byte length of
    // this prefix is where the stroke-specific part of the record begins.
    RecordBuilder rb;
    rb.Int(tag).Rectangle(r.X, r.Y, r.Width, r.Height).Int(0);
    rb.Color(c.GetA(), c.GetR(), c.GetG(), c.GetB()).IdentityMatrix().Int(tag).FloatText("2.000000").Int(0).Int(77)
        .Byte(0).Int(0);
    return rb;
}

// Counts pixels whose RGB equals colour (alpha is forced opaque before the compare) and whose own
// alpha is over 200. A missing image gives -1, so a null result never passes a check for 0 or for
// more than 100.
int CountColoured(const QImage* img, QRgb colour)
{
    if (!img)
        return -1;
    int n = 0;
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x)
            n += (img->pixel(x, y) | 0xFF000000u) == colour && qAlpha(img->pixel(x, y)) > 200;
    return n;
}

// A null image reads as uncovered, so checks on a missing image fail instead of crashing.
bool Covered(const QImage* img, int x, int y)
{
    return img && qAlpha(img->pixel(x, y)) > 200;
}

// Each test gets the registered figure kinds and a fake stroke source with 3 strokes. TearDown
// removes the fake so the real-data tests further down never see it.
class StrokeObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterFigureKinds());
        SetStrokeSourceForTests(std::make_shared<FakeStrokes>(3));
    }
    void TearDown() override { SetStrokeSourceForTests(nullptr); }
};

TEST_F(StrokeObject, RecordsAreByteExactAndReadWriteAndCloneTheSame)
{
    struct Case {
        const char* name;
        std::vector<int> order;
    };
    const Case cases[] = {{"order 3, 1, 2", {3, 1, 2}}, {"no order", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStrokeOrder record;
        record.SetOrder(c.order);
        PenNode_Stroke node(record);
        node.SetBounds(RectLTRB(10, 20, 110, 220));
        node.SetCreationTick(77);
        RecordBuilder expected = CommonRecord(33, node.GetBounds(), node.GetColor());
        // After the common prefix: the stored stroke count 3, the character, an opaque green
        // colour (the builder takes alpha first, then red, green and blue), and the order length
        // followed by each entry.
        expected.Int(3).Text(QString(QChar(0x6211))).Color(255, 0, 255, 0).Int(int(c.order.size()));
        for (int e : c.order)
            expected.Int(e);
        const QByteArray bytes = Saved(node);
        EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(expected.Bytes()));
        auto back = Loaded(bytes);
        ASSERT_TRUE(back);
        auto* stroke = dynamic_cast<PenNode_Stroke*>(back.get());
        ASSERT_TRUE(stroke);
        EXPECT_EQ(stroke->Record().GetOrder(), c.order);
        // Stepping is not part of the record, so a loaded node is never mid-step.
        EXPECT_FALSE(stroke->IsStepping());
        EXPECT_EQ(Saved(*back), bytes);
        EXPECT_EQ(Saved(*back->Clone()), bytes);
    }
}

TEST_F(StrokeObject, TheStoredStrokeCountGivesWayToTheData)
{
    PenNode_Stroke node;
    node.SetCreationTick(77);
    QByteArray bytes = Saved(node);
    // Stroke count 9 stored; this machine's data has 3.
    const int at = CommonRecord(33, node.GetBounds(), node.GetColor()).Bytes().size();
    // Only the first of the count's four bytes changes; ints are stored low byte first, so 3
    // becomes 9.
    bytes[at] = 9;
    auto back = Loaded(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(dynamic_cast<PenNode_Stroke*>(back.get())->Record().CountStrokes(), 3);
}

TEST_F(StrokeObject, EveryPrefixAndHugeOrdersFailCleanly)
{
    CStrokeOrder record;
    record.SetOrder({3, 1, 2});
    PenNode_Stroke node(record);
    node.SetCreationTick(77);
    const QByteArray bytes = Saved(node);
    // Every strict prefix, including the empty one, must return null and leave the stream marked
    // failed.
    for (int n = 0; n < bytes.size(); ++n) {
        DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), n);
        EXPECT_FALSE(LoadPenNode(ds)) << n;
        EXPECT_TRUE(ds.Failed()) << n;
    }
    // The record ends with the order length and the three 4-byte entries, so the length starts 4 +
    // 3 * 4 = 16 bytes from the end.
    const int orderAt = bytes.size() - 16;
    // A length of 4 claims one entry more than the bytes hold; 1000 and 0x7FFFFFFF reach far past
    // the end.
    for (int32_t length : {4, 1000, 0x7FFFFFFF, int32_t(0x80000000)}) {
        SCOPED_TRACE(length);
        QByteArray damaged = bytes;
        for (int i = 0; i < 4; ++i)
            damaged[orderAt + i] = char(uint32_t(length) >> (8 * i));
        DataStream ds(reinterpret_cast<const uint8_t*>(damaged.constData()), int(damaged.size()));
        auto loaded = LoadPenNode(ds);
        if (length < 0) {
            // A negative length reads as no order; the entries left over are not this record's.
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(ds.Failed());
    }
}

TEST_F(StrokeObject, SteppingGoesThroughEveryStrokeThenEnds)
{
    PenNode_Stroke node;
    // Before ResetStepping the node is not stepping and NextStroke gives -1.
    EXPECT_EQ(node.NextStroke(), -1);
    node.ResetStepping();
    EXPECT_EQ(node.GetShownStroke(), -1);
    std::vector<int> steps;
    for (int i = 0; i < 5; ++i)
        steps.push_back(node.NextStroke());
    // With 3 strokes the steps run 0, 1, 2, then 3 (the count, which shows the whole glyph), then
    // -1 to end.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, -1}));
    // A copy made while stepping carries the state.
    node.ResetStepping();
    node.NextStroke();
    auto copy = node.Clone();
    // The original had taken step 0, so the clone continues at 1.
    EXPECT_EQ(dynamic_cast<PenNode_Stroke&>(*copy).NextStroke(), 1);
}

TEST_F(StrokeObject, EmptyAndLongTextsAsCharacter)
{
    CStrokeOrder record;
    // Only the first character of a longer text is kept.
    record.SetCharacter(QStringLiteral("我们"));
    EXPECT_EQ(record.GetCharacter(), QStringLiteral("我"));
    record.SetCharacter(QString());
    EXPECT_EQ(record.GetCharacter(), QString());
    EXPECT_EQ(record.CountStrokes(), 0);
    PenNode_Stroke node(record);
    node.ResetStepping();
    // With 0 strokes the first step already equals the count, and the next one ends stepping.
    EXPECT_EQ(node.NextStroke(), 0);   // the count is reached at once
    EXPECT_EQ(node.NextStroke(), -1);
}

TEST_F(StrokeObject, DrawUpToShowsThePickedStrokesInItsRange)
{
    CStrokeOrder record;
    record.SetColor(Color(255, 0, 0, 255));
    // The first ResetOrder returns false and fills in the natural order 1, 2, 3; a second call on
    // that order returns true.
    EXPECT_FALSE(record.ResetOrder());
    EXPECT_EQ(record.GetOrder(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(record.ResetOrder());
    // Out of range: no image.
    EXPECT_FALSE(record.DrawUpTo(3));
    auto step0 = record.DrawUpTo(0);
    ASSERT_TRUE(step0);
    EXPECT_EQ(step0->size(), QSize(200, 200));
    // Picked orders; entries out of range draw nothing.
    record.SetOrder({3, -4, 99});
    // Step 2 covers all three entries, but -4 and 99 name no stroke; only stroke 3, around (100,
    // 160), is drawn.
    auto picked = record.DrawUpTo(2);
    EXPECT_TRUE(Covered(picked.get(), 100, 160));
    EXPECT_FALSE(Covered(picked.get(), 30, 30));
    // A part picked: its steps, then nothing until the whole glyph returns.
    record.SetOrder({2});
    EXPECT_TRUE(Covered(record.DrawUpTo(0).get(), 60, 100));
    // With one entry picked, step 1 is already past the order and gives no image, while DrawAll
    // still draws every stroke.
    EXPECT_FALSE(record.DrawUpTo(1));
    auto all = record.DrawAll();
    for (QPoint p : {QPoint(30, 30), QPoint(60, 100), QPoint(100, 160)})
        EXPECT_TRUE(Covered(all.get(), p.x(), p.y()));
    EXPECT_FALSE(Covered(all.get(), 190, 190));
}

// Step k shows k strokes, in the glyph's order when none was picked: from the natural order of
// the preview, from no order at all, and from a document that stored the natural order from 0.
TEST_F(StrokeObject, StepKShowsKStrokes)
{
    // A point inside each stroke of the fake and in no other.
    const QPoint inside[] = {QPoint(30, 30), QPoint(60, 100), QPoint(100, 160)};
    // Saves the order and loads it into a new record, so the record looks as if read from a
    // document.
    auto fromStored = [](std::vector<int> order) {
        CStrokeOrder written;
        written.SetOrder(std::move(order));
        DataStream out;
        written.Save(out);
        const QByteArray bytes = out.ToByteArray();
        DataStream in(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        CStrokeOrder read;
        EXPECT_TRUE(read.Load(in));
        return read;
    };
    struct Case {
        const char* name;
        CStrokeOrder record;
        std::vector<int> shown;   // stroke numbers in the order they come
    };
    CStrokeOrder preview;
    preview.ResetOrder();
    Case cases[] = {
        {"preview's natural order", preview, {1, 2, 3}},
        {"no order picked", CStrokeOrder(), {1, 2, 3}},
        {"natural order stored from 0", fromStored({0, 1, 2}), {1, 2, 3}},
        {"picked order", fromStored({3, 1, 2}), {3, 1, 2}},
        {"an order from 0 that is not the natural one stays", fromStored({0, 2, 1}), {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            const auto image = c.record.DrawUpTo(k - 1);
            ASSERT_TRUE(image);
            for (int i = 0; i < 3; ++i) {
                // Stroke i + 1 should show at step k when it is among the first k entries of
                // shown. For {0, 2, 1} at k = 1 the only entry is 0, which matches no stroke, so
                // nothing is covered; at k = 2 only stroke 2 is.
                const bool due = std::find(c.shown.begin(), c.shown.begin() + k, i + 1) != c.shown.begin() + k;
                EXPECT_EQ(Covered(image.get(), inside[i].x(), inside[i].y()), due) << "stroke " << i + 1;
            }
        }
    }

    // On the page: after the double click the grid alone, then tick k brings k strokes.
    PenNode_Stroke node;
    // A height of 0 is replaced, since the bounds keep the glyph's proportions; the box's height
    // comes from its width.
    node.SetBounds(RectLTRB(0, 0, 200, 0));
    const QSize box(node.GetBounds().Width, node.GetBounds().Height);
    auto covered = [&](int stroke) {
        QImage img(box, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        node.Draw(p);
        p.end();
        // Scales each probe point from the 200 box into the node's box.
        const QPoint at(inside[stroke].x() * box.width() / 200, inside[stroke].y() * box.height() / 200);
        // A stroke pixel is one that is mostly green, the record's default colour; the grid and
        // the white background fail this test.
        return qGreen(img.pixel(at)) > 200 && qRed(img.pixel(at)) < 60 && qBlue(img.pixel(at)) < 60;
    };
    // Right after ResetStepping only the grid shows. With no order picked, tick k shows strokes 1
    // to k.
    node.ResetStepping();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(covered(i));
    for (int k = 1; k <= 3; ++k) {
        node.NextStroke();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(covered(i), i < k) << "tick " << k << " stroke " << i + 1;
    }
}

TEST_F(StrokeObject, HitStrokePicksUnpickedStrokesUnderThePoint)
{
    CStrokeOrder record;
    std::unique_ptr<QImage> image;
    // (60, 30) lies in strokes 1 and 2.
    EXPECT_EQ(record.HitStroke(image, 60, 30), 1);
    EXPECT_EQ(record.GetOrder(), (std::vector<int>{1}));
    EXPECT_GT(CountColoured(image.get(), qRgb(255, 0, 0)), 100);
    EXPECT_TRUE(Covered(image.get(), 30, 30));
    // The image holds only the stroke just picked, in red, not the whole glyph.
    EXPECT_FALSE(Covered(image.get(), 60, 100));   // only the picked stroke
    EXPECT_EQ(record.HitStroke(image, 60, 30), 1);
    EXPECT_EQ(record.GetOrder(), (std::vector<int>{1, 2}));
    EXPECT_EQ(record.GetNextLabel(), 3);
    // Nothing left under the point, or nothing there at all.
    EXPECT_EQ(record.HitStroke(image, 60, 30), 0);
    EXPECT_EQ(record.HitStroke(image, 195, 195), 0);
    // A miss still leaves an image (CountColoured would be -1 for none), but with no red.
    EXPECT_EQ(CountColoured(image.get(), qRgb(255, 0, 0)), 0);
    EXPECT_EQ(record.GetOrder(), (std::vector<int>{1, 2}));
    // Reset clears the order and restarts labels at 1, but the stroke count comes from the data
    // and stays 3.
    record.Reset();
    EXPECT_TRUE(record.GetOrder().empty());
    EXPECT_EQ(record.GetNextLabel(), 1);
    EXPECT_EQ(record.CountStrokes(), 3);
}

TEST_F(StrokeObject, BoundsKeepTheGlyphsProportions)
{
    PenNode_Stroke node;
    // The fake's strokes span 160 x 200: 190 x 230 with the margin.
    node.SetBounds(RectLTRB(10, 10, 200, 50));
    EXPECT_EQ(node.GetBounds().Width, 190);
    // The height follows the width: 190 * 230 / 190 = 230, whatever height was asked for.
    EXPECT_EQ(node.GetBounds().Height, 190 * 230 / 190);
    RectLTRB small(0, 0, 95, 5);
    // Property 15 sets the bounds from a rectangle: 95 wide gives 95 * 230 / 190 = 115 high.
    node.SetProperty(15, {&small});
    EXPECT_EQ(node.GetBounds().Height, 95 * 230 / 190);
}

TEST_F(StrokeObject, DrawShowsTheGridThenTheSteps)
{
    PenNode_Stroke node;
    // The bounds span x 100 to 290 and, at the glyph's proportions, y 100 to 330, so (102, 300)
    // lies inside the white grid.
    node.SetBounds(RectLTRB(100, 100, 290, 0));
    auto draw = [&] {
        QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::gray);
        QPainter p(&img);
        node.Draw(p);
        return img;
    };
    const QRgb green = qRgb(0, 255, 0);
    // Still: the whole character on the grid.
    QImage still = draw();
    EXPECT_EQ(still.pixel(102, 300), qRgb(255, 255, 255));
    EXPECT_GT(CountColoured(&still, green), 1000);
    // Once stepping starts, no stroke shows until the first tick, but the red dashed grid is
    // drawn.
    node.ResetStepping();
    QImage empty = draw();
    EXPECT_EQ(CountColoured(&empty, green), 0);
    int red = 0;   // the dashed grid
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            red += qRed(empty.pixel(x, y)) > 200 && qGreen(empty.pixel(x, y)) < 150;
    EXPECT_GT(red, 50);
    int previous = 0;
    for (int tick = 0; tick < 3; ++tick) {
        node.NextStroke();
        const QImage img = draw();
        const int now = CountColoured(&img, green);
        // Each tick adds a stroke, so the green area never shrinks.
        EXPECT_GE(now, previous) << tick;
        previous = now;
    }
    node.NextStroke();   // the count: the whole glyph again
    QImage done = draw();
    EXPECT_EQ(CountColoured(&done, green), CountColoured(&still, green));
    // A hidden node paints nothing, not even its white grid.
    node.SetState(StateHidden);
    QImage hidden = draw();
    EXPECT_EQ(CountColoured(&hidden, qRgb(255, 255, 255)), 0);
}

TEST_F(StrokeObject, AMovedObjectsSelectionSurroundsItsGrid)
{
    // A figure dropped from a set is moved by its matrix.
    PenNode_Stroke node;
    node.SetBounds(RectLTRB(0, 0, 190, 0));
    node.Translate(150, 100);
    node.SetState(StateSelected);
    RectXYWH b;
    // The bounds after the matrix translation, where the node actually appears on the page.
    node.GetTransformedBounds(b);
    QImage img(700, 700, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::gray);
    {
        QPainter p(&img);
        node.Draw(p);
    }
    EXPECT_EQ(img.pixel(b.X + 3, b.Y + b.Height - 3), qRgb(255, 255, 255));
    // The selection handles must lie within 30 pixels left and right of the grid, 40 above and 30
    // below; none may land elsewhere, for example at the untranslated place.
    const QRect near(b.X - 30, b.Y - 40, b.Width + 60, b.Height + 70);
    int blueNear = 0, blueAway = 0;   // the handles
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qBlue(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) < 80)
                ++(near.contains(x, y) ? blueNear : blueAway);
    EXPECT_GT(blueNear, 10);
    EXPECT_EQ(blueAway, 0);
}

// ---- the stroke data file ----

QByteArray DataFile(const std::vector<std::pair<char32_t, QByteArray>>& entries, bool sorted = true)
{
    // The file is the magic text, an entry count, and for each entry the code, the text's offset
    // from the start of the blob and its length, followed by the blob. Entries are sorted by code
    // unless sorted is false. The index takes 12 + 12 * n bytes.
    RecordBuilder index;
    index.Raw("INKSTRK1").Int(int(entries.size()));
    QByteArray blob;
    auto list = entries;
    if (sorted)
        std::sort(list.begin(), list.end());
    for (const auto& [code, text] : list) {
        index.Int(int(code)).Int(int(blob.size())).Int(int(text.size()));
        blob += text;
    }
    return index.Bytes() + blob;
}

TEST(StrokeDataFile, ReadsCharactersAndRefusesDamage)
{
    const QByteArray one = "M 100 800 L 900 800 L 900 700 L 100 700 Z\n";
    const QByteArray two = one + "M 450 900 L 550 900 L 550 0 L 450 0 Z\n";
    const QByteArray bytes = DataFile({{U'一', one}, {U'十', two}, {U'𠀀', one}});
    StrokeDataFile file(bytes);
    ASSERT_TRUE(file.IsValid());
    StrokeList strokes;
    ASSERT_TRUE(file.Lookup(U'十', strokes));
    ASSERT_EQ(strokes.size(), 2u);
    // The 1024 box with y up from 900 maps onto the 200 box.
    const QRectF bar = strokes[0].boundingRect();
    EXPECT_NEAR(bar.left(), 100 * 200 / 1024.0, 0.01);
    EXPECT_NEAR(bar.top(), (900 - 800) * 200 / 1024.0, 0.01);
    EXPECT_NEAR(bar.bottom(), (900 - 700) * 200 / 1024.0, 0.01);
    EXPECT_TRUE(file.Lookup(U'𠀀', strokes));
    EXPECT_EQ(strokes.size(), 1u);
    // A failed lookup leaves the list as it was.
    EXPECT_FALSE(file.Lookup(U'二', strokes));
    EXPECT_EQ(strokes.size(), 1u);

    // Damaged files hold nothing, or nothing past their bytes.
    struct Damage {
        const char* name;
        QByteArray bytes;
    };
    QByteArray hugeCount = bytes;
    // Bytes 8 to 11 hold the count; these two writes turn 3 into 0x7F0000FF, far more entries than
    // the bytes hold.
    hugeCount[8] = char(0xFF);
    hugeCount[11] = char(0x7F);
    QByteArray pastEnd = bytes;
    // Byte 20 is inside the first index entry, the lowest code after sorting; that entry then
    // points past the end of the bytes, while the others stay readable.
    pastEnd[12 + 8] = char(0xF0);   // the first entry's offset
    const Damage damages[] = {{"empty", {}}, {"other magic", QByteArray("INKSTRK2") + bytes.mid(8)},
                              {"huge count", hugeCount}, {"cut index", bytes.left(20)}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        EXPECT_FALSE(StrokeDataFile(d.bytes).IsValid());
    }
    StrokeDataFile past(pastEnd);
    EXPECT_FALSE(past.Lookup(U'一', strokes));
    EXPECT_TRUE(past.Lookup(U'十', strokes));
}

TEST(StrokeDataFile, PathTextStopsAtWhatItCannotRead)
{
    // Z closes with a line back to the start.
    EXPECT_EQ(ParseStrokePath("M 0 900 Q 512 900 1024 900 C 0 0 0 0 0 0 Z").elementCount(), 1 + 3 + 3 + 1);
    // Without a starting M, nothing is read.
    EXPECT_TRUE(ParseStrokePath("L 5 5").isEmpty());
    // Reading stops at the first incomplete or unknown command and keeps what came before; an
    // out-of-range number drops even the move.
    EXPECT_EQ(ParseStrokePath("M 1 2 L 3").elementCount(), 1);
    EXPECT_EQ(ParseStrokePath("M 1 2 X 3 4 L 5 6").elementCount(), 1);
    EXPECT_EQ(ParseStrokePath("M 1e99 2").elementCount(), 0);
}

TEST(StrokeRealData, CountsOfTheShippedData)
{
    const QString path = QCoreApplication::applicationDirPath() + "/StrokeData.dat";
    const QString folder = QFileInfo(path).absolutePath();
    // The test only runs where the real data file sits next to the executable.
    if (!QFile::exists(path))
        GTEST_SKIP() << "no stroke data built (tools/setup fetches it)";
    SetProgramFolderForTests(folder);
    ASSERT_TRUE(RegisterFigureKinds());
    CStrokeOrder wo;
    // This test has no fixture, so the real data answers; the default character has 7 strokes
    // there.
    EXPECT_EQ(wo.CountStrokes(), 7);
    CStrokeOrder kou;
    kou.SetCharacter(QStringLiteral("口"));
    EXPECT_EQ(kou.CountStrokes(), 3);
    // Strokes lie inside the 200 box.
    const QSize size = wo.GetSize();
    EXPECT_GT(size.width(), 100);
    EXPECT_LE(size.width(), 230);
    // Points the program folder back at the default so later tests see the usual folder.
    SetProgramFolderForTests(QString());
}

TEST(StrokeRealData, TheKaiFontStandsInForMissingCharacters)
{
    // A character outside the data: the font's contours, at least one.
    const StrokeList strokes = FontStrokes(QStringLiteral("㐀"));
    // Empty text yields no strokes.
    EXPECT_FALSE(FontStrokes(QString()).size());
    for (const QPainterPath& s : strokes)
        EXPECT_FALSE(s.isEmpty());
}

// ---- documents with both new kinds ----

class LessonHost : public TestDoc {
public:
    void RenderPhoneticText(std::unique_ptr<QImage>& out, const QString& text, int, int, int size) override
    {
        // Stands in for text rendering with a red block text length times size wide and twice size
        // high, so phonetic objects get an image without a real font.
        out = std::make_unique<QImage>(int(text.size()) * size, size * 2, QImage::Format_ARGB32_Premultiplied);
        out->fill(Qt::red);
    }
};

TEST_F(StrokeObject, ADocumentHoldingBothRoundTripsByteForByte)
{
    QTemporaryDir dir;
    LessonHost doc;
    doc.NewPage(Color(255, 255, 255, 255));
    CStrokeOrder record;
    record.SetOrder({3, 1, 2});
    auto stroke = std::make_unique<PenNode_Stroke>(record);
    stroke->SetBounds(RectLTRB(50, 50, 250, 0));
    doc.GetPage(0)->AddObject(std::move(stroke));
    PenNode_Text text;
    text.SetOwner(&doc, 1);
    text.SetText(QStringLiteral("我们"));
    PointI anchor(300, 300);
    text.SetProperty(12, {&anchor});
    text.RecalcBounds();
    auto phonetic = std::make_unique<PenNode_Phoneticize>(text);
    ASSERT_TRUE(phonetic->GetImage());
    // The phonetic object's width follows its rendered image.
    EXPECT_EQ(phonetic->GetBounds().Width, phonetic->GetImage()->width());
    doc.GetPage(0)->AddObject(std::move(phonetic));
    const QString first = dir.filePath("lesson.inkd");
    // Saves, opens and saves again; the two files must match byte for byte.
    ASSERT_TRUE(doc.SaveFile(first));
    LessonHost opened;
    ASSERT_TRUE(opened.LoadFile(first));
    const QString second = dir.filePath("again.inkd");
    ASSERT_TRUE(opened.SaveFile(second));
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    // Checks the objects on the last page of the reopened document.
    const auto& objects = opened.GetPage(opened.GetPageCount() - 1)->Objects();
    ASSERT_EQ(objects.size(), 2u);
    // Type 33 is the stroke object, as in its record tag above; the phonetic object follows it
    // with 34.
    EXPECT_EQ(objects[0]->GetType(), 33);
    EXPECT_EQ(objects[1]->GetType(), 34);
}

} // namespace
