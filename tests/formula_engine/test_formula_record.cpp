/*
 * Tests how FormulaRecord turns into bytes and back. Write gives the hand-over payload: the root
 * row record, the rect, the value as text and the result-row count. Save adds a count and the
 * value-string list after it. The helpers build expected bytes from hex fixtures, write through a
 * DataStream and dump node trees to compare them. Load is checked to accept both forms, to refuse
 * damaged or impossible input without touching the record, and to keep computed values exact.
 * Records that must keep value strings are built while the static default is switched on, and the
 * default is turned off again right after.
 */
#include "DataStream.h"
#include "MathTestUtil.h"
#include "MathText.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace mt;

namespace {

// "x+1" with every rect zero and level 0: the root row record, then each field of the
// hand-over payload and of the stored record.
const char* const kRootXPlus1 =
    "0A 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00  03 00 00 00"
    "01 00 00 00  01 00 00 00  01 00 00 00 78 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00"
    "03 00 00 00  03 00 00 00  01 00 00 00 2B 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00"
    "02 00 00 00  02 00 00 00  01 00 00 00 31 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00";
const char* const kRectValueNoResult =
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"           // rect
    "08 00 00 00 30 00 2E 00 30 00 30 00 30 00 30 00 30 00 30 00"  // "0.000000"
    "00 00 00 00";                                               // no result row
// The value-string list that follows a stored record; the tests match it against GetValueStrings
// {"x:2", "y:3"}.
const char* const kValueStringsX2Y3 =
    "02 00 00 00  03 00 00 00 78 00 3A 00 32 00  03 00 00 00 79 00 3A 00 33 00";

QByteArray fixture(std::initializer_list<const char*> parts)
{
    QByteArray out;
    // QByteArray::fromHex skips characters that are not hex, so the spaces in the fixtures only
    // group the bytes.
    for (const char* p : parts)
        out += QByteArray::fromHex(p);
    return out;
}

std::unique_ptr<FormulaRecord> xPlus1()
{
    auto r = std::make_unique<FormulaRecord>();
    r->SetRoot(row(id("x"), op("+"), num("1")));
    return r;
}

QByteArray written(const FormulaRecord& r, bool save)
{
    DataStream s;
    // Save output is the Write output with the list section appended, so the flag picks which of
    // the two forms is under test.
    if (save)
        r.Save(s);
    else
        r.Write(s);
    return s.ToByteArray();
}

bool load(FormulaRecord& r, const QByteArray& bytes)
{
    DataStream s(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    return r.Load(s);
}

// Kinds, texts, rects and levels of every node, depth first.
QString dump(const CMathNode& n)
{
    QString s = QStringLiteral("%1:%2:%3,%4,%5,%6:%7")
                    .arg(n.GetKind())
                    .arg(n.GetText())
                    .arg(n.GetRect().left)
                    .arg(n.GetRect().top)
                    .arg(n.GetRect().right)
                    .arg(n.GetRect().bottom)
                    .arg(n.GetLevel());
    // Only rows recurse, so a difference in child order or nesting shows up in the text as well as
    // differing fields.
    if (n.AsRow()) {
        s += QLatin1Char('[');
        for (const auto& c : n.AsRow()->Children())
            s += dump(*c) + QLatin1Char(' ');
        s += QLatin1Char(']');
    }
    return s;
}

TEST(FormulaRecordStream, HandOverPayloadIsByteExact)
{
    const QByteArray expected = fixture({kRootXPlus1, kRectValueNoResult});
    // The sum is the root record (134), the rect (16), the value text (20) and the result-row
    // count (4), so a fixture that loses a byte fails here with a clear message.
    ASSERT_EQ(expected.size(), 134 + 16 + 20 + 4);
    EXPECT_EQ(testsupport::hex(written(*xPlus1(), false)), testsupport::hex(expected));
}

TEST(FormulaRecordStream, StoredRecordIsByteExact)
{
    auto r = xPlus1();
    EXPECT_EQ(testsupport::hex(written(*r, true)),
              testsupport::hex(fixture({kRootXPlus1, kRectValueNoResult, "00 00 00 00"})));

    // The default is read when the record is built, so kept keeps its strings and records built
    // after the reset do not.
    FormulaRecord::SetKeepValueStringsDefault(true);
    auto kept = xPlus1();
    FormulaRecord::SetKeepValueStringsDefault(false);
    ASSERT_TRUE(CreateMathFonts(16));
    kept->SetVariableValues({"x:2", "y:3"});
    ASSERT_EQ(kept->GetValueStrings(), QStringList({"x:2", "y:3"}));
    const QByteArray bytes = written(*kept, true);
    // The tail of a stored record with a result row is the string list.
    EXPECT_TRUE(bytes.endsWith(fixture({kValueStringsX2Y3})));

    // Built directly: no result row, zero rects.
    FormulaRecord plain;
    DataStream s;
    // The root set here is replaced by the loaded one; the stored bytes must match the fixture,
    // not this tree.
    plain.SetRoot(row(id("x"), op("+"), num("1")));
    ASSERT_TRUE(load(plain, fixture({kRootXPlus1, kRectValueNoResult, kValueStringsX2Y3})));
    EXPECT_EQ(plain.GetValueStrings(), QStringList({"x:2", "y:3"}));
    const QByteArray stored = written(plain, true);
    // 198 is the 174-byte payload plus the 24-byte two-string list.
    EXPECT_EQ(stored.size(), 198);
    EXPECT_EQ(testsupport::hex(stored),
              testsupport::hex(fixture({kRootXPlus1, kRectValueNoResult, kValueStringsX2Y3})));
}

TEST(FormulaRecordStream, ValueIsWrittenWithSixDecimals)
{
    auto r = xPlus1();
    r->SetValue(2.5f);
    const QByteArray bytes = written(*r, false);
    // Skipping the root record and the rect puts the value text first: 2.5 must show as
    // six-decimal text with the same length prefix as the zero fixture.
    EXPECT_TRUE(bytes.mid(134 + 16).startsWith(
        fixture({"08 00 00 00 32 00 2E 00 35 00 30 00 30 00 30 00 30 00 30 00"})));
}

TEST(FormulaRecordStream, RecordWithoutRoot)
{
    FormulaRecord empty;
    EXPECT_TRUE(written(empty, false).isEmpty());   // nothing to hand over
    // A stored record always reads back: an empty row stands in for the missing root.
    const QByteArray stored = written(empty, true);
    FormulaRecord back;
    ASSERT_TRUE(load(back, stored));
    ASSERT_NE(back.GetRoot(), nullptr);
    EXPECT_EQ(back.GetRoot()->ChildCount(), 0);
    EXPECT_TRUE(back.IsEmpty());
    // and whatever follows it in a document is still where it was
    DataStream s;
    // Load must read exactly what Save wrote, or the int written after it would be read from the
    // wrong place.
    empty.Save(s);
    s.WriteInt(4242);
    s.Rewind();
    FormulaRecord again;
    ASSERT_TRUE(again.Load(s));
    int32_t next = 0;
    s.ReadInt(next);
    EXPECT_EQ(next, 4242);
}

TEST(FormulaRecordStream, RoundTripKeepsEveryNode)
{
    ASSERT_TRUE(CreateMathFonts(16));
    FormulaRecord::SetKeepValueStringsDefault(true);
    FormulaRecord r;
    FormulaRecord::SetKeepValueStringsDefault(false);
    r.SetRoot(row(id("y"), op("="), sub(kMathFraction, num("1"), id("x")), op("+"),
                  sub(kMathSup, id("x"), num("2")), node(kMathFenced, list(row(id("x"))), "||"),
                  sub(kMathRoot, id("x"), num("3")), sub(kMathSubSup, id("a"), num("1"), num("2")),
                  sub(kMathSqrt, id("x")), sub(kMathSub, id("b"), num("0")), leaf(kMathPlain, "p")));
    r.Layout(400, 300, 410);
    r.SetVariableValues({"x:2", "a:1", "b:5"});
    r.SetValue(3.25f);

    // Both forms must rebuild the same tree, result, rect and value; only the value strings differ
    // between them.
    for (bool save : {false, true}) {
        FormulaRecord back;
        ASSERT_TRUE(load(back, written(r, save))) << save;
        EXPECT_EQ(dump(*back.GetRoot()), dump(*r.GetRoot()));
        ASSERT_TRUE(back.HasResult());
        EXPECT_EQ(dump(*back.GetResult()), dump(*r.GetResult()));
        EXPECT_EQ(back.GetRect(), r.GetRect());
        EXPECT_EQ(back.GetValue(), 3.25f);
        // The hand-over payload holds no list, so a record loaded from it has none.
        EXPECT_EQ(back.GetValueStrings(), save ? r.GetValueStrings() : QStringList());
        // Reading the kinds back creates the matching classes.
        EXPECT_NE(dynamic_cast<CFencedNode*>(back.GetRoot()->Child(5)), nullptr);
    }
}

// The record carries its value as a float's text, as stored lessons and the other program
// read it; a value its result row computes to comes back whole, so 123456789 + 1 still
// shows 123456790 after a save, not the float's 123456792, and a value the text rounds to
// 0 (below a millionth, or past the float range) does not come back as 0.
TEST(FormulaRecordStream, AComputedValueComesBackWholeInTheSameFormat)
{
    ASSERT_TRUE(CreateMathFonts(16));
    // Each case gives a formula, its exact computed value, the float text the bytes must contain
    // and what FormatMathNumber must show after reading back.
    const struct {
        NodePtr formula;   // of x, computed at x:1
        double value;
        const char16_t* carried;
        const char* shown;
    } cases[] = {
        {row(num("123456789"), op("+"), id("x")), 123456790.0, u"123456792.000000", "123456790"},
        {row(sub(kMathFraction, id("x"), num("3000000"))), 1.0 / 3000000, u"0.000000", "3.33333333333333e-7"},
        {row(op("-"), sub(kMathFraction, id("x"), num("3000000"))), -1.0 / 3000000, u"-0.000000",
         "-3.33333333333333e-7"},
        {row(sub(kMathSup, num("10"), num("40")), id("x")), std::pow(10.0, 40.0), u"0.000000", "1e40"},
        {row(sub(kMathSup, num("10"), num("23")), id("x")), std::pow(10.0, 23.0), u"99999997781963083612160.000000", "1e23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        FormulaRecord r;
        // SetRoot takes a CRowNode while Clone returns the base type; the cast holds because every
        // case formula is built with row().
        r.SetRoot(std::unique_ptr<CRowNode>(static_cast<CRowNode*>(c.formula->Clone().release())));
        r.Layout(0, 0, 10);
        r.SetVariableValues({"x:1"});
        ASSERT_TRUE(r.Calculate());
        // The tolerance is relative, 1e-15 of the value, because these values span from about 3e-7
        // to 1e40.
        ASSERT_NEAR(r.GetValue(), c.value, std::fabs(c.value) * 1e-15);
        for (bool save : {false, true}) {
            SCOPED_TRACE(save);
            const QByteArray bytes = written(r, save);
            const QString carried = QString::fromUtf16(c.carried);
            // The float's text, as ever.
            EXPECT_TRUE(bytes.contains(QByteArray(reinterpret_cast<const char*>(carried.utf16()), carried.size() * 2)));
            FormulaRecord back;
            ASSERT_TRUE(load(back, bytes));
            // Equality is exact: the loaded value must be the computed double, not the float the
            // text spells, as in 123456790 against 123456792.
            EXPECT_EQ(back.GetValue(), r.GetValue());
            EXPECT_EQ(FormatMathNumber(back.GetValue()), QString::fromLatin1(c.shown));
            // Writing the loaded record again must give identical bytes, so no precision is lost
            // on a second round trip.
            EXPECT_EQ(written(back, save), bytes);
        }
        // A stored value its result row does not compute to stays as stored.
        r.SetValue(5.5);
        FormulaRecord other;
        ASSERT_TRUE(load(other, written(r, true)));
        EXPECT_EQ(other.GetValue(), 5.5);
    }
}

TEST(FormulaRecordStream, CloneKeepsEverything)
{
    FormulaRecord::SetKeepValueStringsDefault(true);
    auto r = xPlus1();
    FormulaRecord::SetKeepValueStringsDefault(false);
    ASSERT_TRUE(CreateMathFonts(16));
    r->Layout(1, 2, 3);
    r->SetVariableValues({"x:4"});
    ASSERT_TRUE(r->Calculate());
    const auto copy = r->Clone();
    EXPECT_EQ(copy->GetValue(), 5.0f);
    EXPECT_EQ(copy->GetRect(), r->GetRect());
    EXPECT_EQ(copy->GetValueStrings(), QStringList{"x:4"});
    EXPECT_EQ(dump(*copy->GetResult()), dump(*r->GetResult()));
    // A different root pointer shows the tree was copied, not shared; the stored bytes must still
    // match.
    EXPECT_NE(copy->GetRoot(), r->GetRoot());
    EXPECT_EQ(written(*copy, true), written(*r, true));
}

TEST(FormulaRecordStream, HandOverPayloadLoadsWithEmptyList)
{
    FormulaRecord r;
    r.SetRoot(row(id("old")));
    // The loaded root replaces the old one, and the missing list leaves the strings empty.
    ASSERT_TRUE(load(r, fixture({kRootXPlus1, kRectValueNoResult})));
    EXPECT_EQ(printChildren(*r.GetRoot()), QStringLiteral("id x, op +, num 1"));
    EXPECT_TRUE(r.GetValueStrings().isEmpty());
    EXPECT_FALSE(r.HasResult());
}

TEST(FormulaRecordStream, TruncatedRecordsFailAndChangeNothing)
{
    ASSERT_TRUE(CreateMathFonts(16));
    FormulaRecord::SetKeepValueStringsDefault(true);
    auto full = xPlus1();
    FormulaRecord::SetKeepValueStringsDefault(false);
    full->Layout(0, 0, 0);
    full->SetVariableValues({"x:2"});
    const QByteArray bytes = written(*full, true);
    const QByteArray payloadEnd = written(*full, false);
    // Every shorter prefix is tried. Only the payload alone, or the payload plus one to three
    // bytes of the count, loads. A full count whose strings are missing fails.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        FormulaRecord r;
        r.SetRoot(row(id("keep")));
        const bool ok = load(r, bytes.left(n));
        // A payload followed by less than a count reads as a hand-over payload.
        EXPECT_EQ(ok, n >= payloadEnd.size() && n < payloadEnd.size() + 4) << n;
        if (!ok) {
            // A failed load must leave the earlier root and the missing result as they were.
            EXPECT_EQ(printChildren(*r.GetRoot()), QStringLiteral("id keep")) << n;
            EXPECT_FALSE(r.HasResult()) << n;
        }
    }
}

TEST(FormulaRecordStream, ImpossibleRecordsAreRefused)
{
    // Writes v as four little-endian bytes, as the hex fixtures do.
    auto le = [](int32_t v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
        return b;
    };
    // A row record: kind, a zero int, 16 zero rect bytes, another zero int, then the child count.
    auto rowHead = [&](int kind, int count) { return le(kind) + le(0) + QByteArray(16, 0) + le(0) + le(count); };
    // The kind is written twice because a child is preceded by its kind; mid(4) drops that first
    // copy so a case can put a different prefix in front.
    auto leafRec = [&](int kind) { return le(kind) + le(kind) + le(0) + QByteArray(16, 0) + le(0); };
    const QByteArray tail = fixture({kRectValueNoResult});

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"child kind 12", rowHead(10, 1) + le(12) + leafRec(12).mid(4) + tail},
        {"negative child kind", rowHead(10, 1) + le(-1) + leafRec(1).mid(4) + tail},
        {"kind differs from its prefix", rowHead(10, 1) + le(1) + le(10) + le(0) + QByteArray(16, 0) + le(0) + le(0) + tail},
        {"root that is no row", le(1) + le(0) + QByteArray(16, 0) + le(0) + tail},
        {"root of another row kind", rowHead(4, 0) + tail},
        {"negative child count", rowHead(10, -1) + tail},
        {"child count beyond the data", rowHead(10, 1000000) + tail},
        {"string count beyond the data", le(10) + le(0x7fffffff) + tail},
        {"rect far outside any screen", le(10) + le(0) + le(0) + le(0x40000000) + le(0) + le(0) + le(0) + le(0) + tail},
        {"value strings count beyond the data", rowHead(10, 0) + tail + le(1000)},
    };
    for (const auto& c : cases) {
        FormulaRecord r;
        EXPECT_FALSE(load(r, c.bytes)) << c.name;
        // A refused load leaves the record without a root.
        EXPECT_EQ(r.GetRoot(), nullptr) << c.name;
    }

    // Nesting deeper than any formula: refused without exhausting the stack.
    QByteArray deep;
    const int depth = 5000;
    deep += rowHead(10, 1);
    for (int i = 0; i < depth; ++i)
        deep += le(10) + rowHead(10, i + 1 < depth ? 1 : 0);
    FormulaRecord r;
    EXPECT_FALSE(load(r, deep + tail));
    // Nesting within the limit reads.
    QByteArray ok = rowHead(10, 1);
    for (int i = 0; i < 100; ++i)
        ok += le(10) + rowHead(10, i + 1 < 100 ? 1 : 0);
    // 101 nested rows load, so the depth limit lies somewhere between that and 5001.
    EXPECT_TRUE(load(r, ok + tail));
}

TEST(FormulaRecordStream, LayoutWithoutRoot)
{
    ASSERT_TRUE(CreateMathFonts(16));
    FormulaRecord r;
    const int H = MathAHeight();
    // Without a root, Layout returns a rect one A-height tall at the given corner, with its right
    // edge at the third argument, but stores nothing.
    EXPECT_EQ(r.Layout(400, 300, 410), RectLTRB(400, 300, 410, 300 + H));
    EXPECT_TRUE(r.GetRect().IsRectNull());
    r.SetRoot(row(id("x")));
    const RectLTRB laid = r.Layout(400, 300, 410);
    EXPECT_EQ(laid.TopLeft(), PointI(400, 300));
    // With a root, the returned rect is also the record's own.
    EXPECT_EQ(r.GetRect(), laid);
}

} // namespace
