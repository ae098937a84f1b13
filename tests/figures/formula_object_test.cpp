// Formula objects: byte-exact records, damaged records, documents, colours and the calculate steps.

#include "../document/DocHost.h"
#include "../document_objects/RecordBuilder.h"

#include "DataStream.h"
#include "FigureKinds.h"
#include "FormulaRecord.h"
#include "FormulaRecordHolder.h"
#include "MathNode.h"
#include "MathText.h"
#include "PenNodeFactory.h"
#include "PenNodeFormula.h"
#include "PenNodeType.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>


namespace {

// A math node of the given kind holding Latin-1 text.
std::unique_ptr<CMathNode> Leaf(int kind, const char* text)
{
    std::unique_ptr<CMathNode> n = CreateMathNode(kind);
    n->SetText(QString::fromLatin1(text));
    return n;
}

// "x+1" laid out at (400, 300), as the main window places a handed-over formula.
std::unique_ptr<FormulaRecord> MakeXPlus1()
{
    auto r = std::make_unique<FormulaRecord>();
    auto row = std::make_unique<CRowNode>();
    row->AddChild(Leaf(kMathIdentifier, "x"));
    row->AddChild(Leaf(kMathOperator, "+"));
    row->AddChild(Leaf(kMathNumber, "1"));
    r->SetRoot(std::move(row));
    r->Layout(400, 300, 410);
    return r;
}

// Runs the writer on a fresh stream and returns what it wrote, so an expected record can be put
// together from pieces.
QByteArray Bytes(const std::function<void(DataStream&)>& write)
{
    DataStream ds;
    write(ds);
    return ds.ToByteArray();
}

QByteArray Saved(PenNode& n)
{
    return Bytes([&](DataStream& ds) { SavePenNode(ds, &n); });
}

// Loads from a stream over a copy of the bytes. Tests pass their own arrays, so a wrong length
// shows up as a read failure.
std::unique_ptr<PenNode> Loaded(const QByteArray& bytes)
{
    DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    return LoadPenNode(ds);
}

// The bounds are taken from the record's laid-out rectangle. Creation tick 77 matches the tick
// that CommonRecord writes.
std::unique_ptr<PenNode_Formula> Placed(const FormulaRecord& record, Color color)
{
    auto f = std::make_unique<PenNode_Formula>(record);
    f->SetBounds(record.GetRect());
    f->SetColor(color);
    f->SetCreationTick(77);
    return f;
}

// The common record of a point-less formula object with identity matrix.
RecordBuilder CommonRecord(const RectLTRB& r, int state, Color c)
{
    RecordBuilder rb;
    // The fields are written in saved order: the rectangle as left, top, width, height, then
    // state, colour as alpha, red, green, blue, an identity matrix and then fixed fields including
    // the tick 77. The mode and the record follow only when callers append them.
    rb.Int(32).Rectangle(r.left, r.top, r.right - r.left, r.bottom - r.top).Int(state);
    rb.Color(c.GetA(), c.GetR(), c.GetG(), c.GetB()).IdentityMatrix().Int(32).FloatText("2.000000").Int(0).Int(77)
        .Byte(0).Int(0);
    return rb;
}

int CountNear(const QImage& img, QColor want, int tolerance = 40)
{
    // Counts pixels whose red, green and blue each differ from the wanted colour by less than the
    // tolerance; alpha is ignored. A tolerance of 1 means an exact match.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::abs(c.red() - want.red()) < tolerance && std::abs(c.green() - want.green()) < tolerance &&
                 std::abs(c.blue() - want.blue()) < tolerance;
        }
    return n;
}

QImage Canvas()
{
    QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

QImage Drawn(std::initializer_list<PenNode*> nodes)
{
    // Each node is drawn in list order on one painter over an 800 by 600 white canvas, so later
    // nodes cover earlier ones.
    QImage img = Canvas();
    QPainter p(&img);
    for (PenNode* n : nodes)
        n->Draw(p);
    return img;
}

// Bounding box of the pixels that are not white.
QRect Inked(const QImage& img)
{
    // Starts as an empty rectangle and grows by union with each non-white pixel, so a blank image
    // returns an empty QRect.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

class FormulaObject : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(RegisterFigureKinds()); }
};

TEST_F(FormulaObject, RecordsAreByteExactAndReadWriteAndCloneTheSame)
{
    auto plainOwner = MakeXPlus1();
    FormulaRecord& plain = *plainOwner;
    auto withValuesOwner = MakeXPlus1();
    FormulaRecord& withValues = *withValuesOwner;
    // The value strings are kept so that saving in mode 1 writes them. Calculating with x = 2
    // gives 2 + 1 = 3.
    withValues.SetKeepValueStrings(true);
    withValues.SetVariableValues({"x:2"});
    ASSERT_TRUE(withValues.Calculate());
    ASSERT_FLOAT_EQ(withValues.GetValue(), 3.0f);

    struct Case {
        const char* name;
        const FormulaRecord* record;
        int mode;
        Color color;
    };
    const Case cases[] = {{"plain", &plain, 0, Color(255, 0, 0, 255)},
                          {"mode 1 with x:2", &withValues, 1, Color(128, 0, 128, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Placed(*c.record, c.color);
        f->SetMode(c.mode);
        // The expected bytes are the common record, then the mode, then the formula record exactly
        // as its own Save writes it.
        const QByteArray expected =
            CommonRecord(c.record->GetRect(), 0, c.color)
                .Int(c.mode)
                .Raw(Bytes([&](DataStream& ds) { c.record->Save(ds); }))
                .Bytes();
        const QByteArray bytes = Saved(*f);
        EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(expected));
        // The stored value strings close the record.
        if (c.mode == 1) {
            EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("01000000 03000000 7800 3A00 3200")));
        }

        auto back = Loaded(bytes);
        ASSERT_TRUE(back);
        auto* formula = dynamic_cast<PenNode_Formula*>(back.get());
        ASSERT_TRUE(formula);
        EXPECT_EQ(formula->GetMode(), c.mode);
        EXPECT_EQ(formula->GetColor(), c.color);
        // Saving the loaded node and saving its clone must both reproduce the original bytes.
        EXPECT_EQ(testsupport::hex(Saved(*back)), testsupport::hex(bytes));
        EXPECT_EQ(testsupport::hex(Saved(*back->Clone())), testsupport::hex(bytes));
        EXPECT_TRUE(back->IsEqual(f.get()));
    }
}

TEST_F(FormulaObject, EveryPrefixFailsCleanly)
{
    auto rOwner = MakeXPlus1();
    FormulaRecord& r = *rOwner;
    r.SetVariableValues({"x:2"});
    auto f = Placed(r, Color(255, 0, 0, 0));
    f->SetMode(1);
    const QByteArray bytes = Saved(*f);
    // Every strict prefix, from empty up to one byte short, is loaded. Any node that does load
    // must come from a cut within the last 18 bytes and must carry no value strings.
    for (int n = 0; n < bytes.size(); ++n) {
        DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), n);
        auto node = LoadPenNode(ds);
        // Only the value strings may be missing: a hand-over ends there.
        if (node) {
            EXPECT_GE(n, bytes.size() - 18) << n;
            auto* formula = dynamic_cast<PenNode_Formula*>(node.get());
            ASSERT_TRUE(formula);
            EXPECT_TRUE(formula->GetRecord().GetValueStrings().isEmpty());
        }
    }
}

TEST_F(FormulaObject, ARecordThatIsNoRowStopsTheRead)
{
    auto f = Placed(*MakeXPlus1(), Color(255, 0, 0, 0));
    QByteArray bytes = Saved(*f);
    // Past the common record and the four-byte mode, the offset lands on the first byte of the
    // saved formula record.
    const int at = CommonRecord(f->GetRecord().GetRect(), 0, f->GetColor()).Bytes().size() + 4;
    bytes[at] = 4;   // the root row's kind becomes a fraction
    DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    EXPECT_FALSE(LoadPenNode(ds));
    EXPECT_TRUE(ds.Failed());
}

TEST_F(FormulaObject, FactoryMadeFormulaSavesAndLoads)
{
    // A formula made by the factory has no content, yet it must save and load to the same bytes
    // and draw nothing: every pixel stays exactly white.
    auto made = CreatePenNode(PenNodeType::Formula);
    ASSERT_TRUE(dynamic_cast<PenNode_Formula*>(made.get()));
    made->SetCreationTick(77);
    const QByteArray bytes = Saved(*made);
    auto back = Loaded(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(Saved(*back), bytes);
    QImage img = Drawn({back.get()});
    EXPECT_EQ(CountNear(img, Qt::white, 1), img.width() * img.height());
}

TEST_F(FormulaObject, EqualityLooksAtTheModeNotTheFormula)
{
    FormulaRecord other;
    auto row = std::make_unique<CRowNode>();
    row->AddChild(Leaf(kMathNumber, "7"));
    other.SetRoot(std::move(row));
    auto a = Placed(*MakeXPlus1(), Color(255, 0, 0, 0));
    auto b = Placed(other, Color(255, 0, 0, 0));
    // Same bounds and colour but a different formula still counts as equal. Only a change of mode,
    // or comparing with a plain node, makes them unequal.
    b->SetBounds(a->GetRecord().GetRect());
    EXPECT_TRUE(a->IsEqual(b.get()));
    b->SetMode(1);
    EXPECT_FALSE(a->IsEqual(b.get()));
    PenNode plain;
    EXPECT_FALSE(a->IsEqual(&plain));
}

TEST_F(FormulaObject, TwoFormulasKeepTheirColoursInEitherOrder)
{
    auto rOwner = MakeXPlus1();
    FormulaRecord& r = *rOwner;
    auto red = Placed(r, Color(255, 255, 0, 0));
    auto blue = Placed(r, Color(255, 0, 0, 255));
    // Red stays where the record was laid out, near y 300, and blue is moved 100 down. Each strip
    // must show only its own colour whichever is drawn first.
    blue->Translate(0, 100);
    for (bool redFirst : {true, false}) {
        SCOPED_TRACE(redFirst);
        const QImage img = redFirst ? Drawn({red.get(), blue.get()}) : Drawn({blue.get(), red.get()});
        const QImage top = img.copy(0, 250, 800, 90);
        const QImage bottom = img.copy(0, 380, 800, 90);
        EXPECT_GT(CountNear(top, Qt::red), 20);
        EXPECT_EQ(CountNear(top, Qt::blue), 0);
        EXPECT_GT(CountNear(bottom, Qt::blue), 20);
        EXPECT_EQ(CountNear(bottom, Qt::red), 0);
    }
}

TEST_F(FormulaObject, FormulasDrawnOnTwoThreadsAtOnceKeepTheirColours)
{
    auto red = Placed(*MakeXPlus1(), Color(255, 255, 0, 0));
    auto blue = Placed(*MakeXPlus1(), Color(255, 0, 0, 255));
    int wrong[2] = {0, 0};
    // Each thread draws its own formula 20 times and counts the draws in which the other formula's
    // colour appears in the region around the laid-out formula.
    auto run = [&](PenNode* node, QColor other, int& bad) {
        for (int i = 0; i < 20; ++i)
            bad += CountNear(Drawn({node}).copy(380, 280, 200, 80), other) > 0;
    };
    std::thread a(run, red.get(), QColor(Qt::blue), std::ref(wrong[0]));
    std::thread b(run, blue.get(), QColor(Qt::red), std::ref(wrong[1]));
    a.join();
    b.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

TEST_F(FormulaObject, HalfAlphaDrawsHalfTransparent)
{
    auto f = Placed(*MakeXPlus1(), Color(255, 0, 0, 0));
    // Setting alpha to 128 shows in the colour's alpha, and the glyphs drawn on white come out mid
    // grey with no black.
    f->SetAlpha(128);
    EXPECT_EQ(f->GetColor().GetA(), 128);
    const QImage img = Drawn({f.get()});
    EXPECT_EQ(CountNear(img, Qt::black, 60), 0);                 // nothing fully black
    EXPECT_GT(CountNear(img, QColor(127, 127, 127), 20), 10);    // glyph cores half-way grey
}

TEST_F(FormulaObject, QuarterTurnDrawsTheWholeFormulaTurned)
{
    auto rOwner = MakeXPlus1();
    FormulaRecord& r = *rOwner;
    r.SetVariableValues({"x:2"});
    ASSERT_TRUE(r.Calculate());
    auto f = Placed(r, Color(255, 0, 0, 0));
    f->SetMode(1);
    // The placed bounds cover the formula only; the values hang below it.
    const QRect upright = Inked(Drawn({f.get()}));
    // With values shown in mode 1, the inked height is more than twice the placed bounds' height.
    // A quarter turn about the bounds' centre must then swap the inked width and height within 3
    // pixels.
    ASSERT_GT(upright.height(), f->GetBounds().Height * 2);
    const QPointF centre(f->GetBounds().X + f->GetBounds().Width / 2.0, f->GetBounds().Y + f->GetBounds().Height / 2.0);
    f->RotateAt(90, centre);
    const QRect turned = Inked(Drawn({f.get()}));
    EXPECT_NEAR(turned.width(), upright.height(), 3);
    EXPECT_NEAR(turned.height(), upright.width(), 3);
}

TEST_F(FormulaObject, CalculatedValuesShowAgainAfterReload)
{
    auto f = Placed(*MakeXPlus1(), Color(255, 0, 0, 0));
    QStringList names;
    // The only free variable of x+1 is x.
    f->CollectVariables(names);
    EXPECT_EQ(names, QStringList({"x"}));
    const QImage before = Drawn({f.get()});
    f->SetVariableValues({"x:2"});
    ASSERT_TRUE(f->Calculate());
    f->SetMode(1);
    EXPECT_FLOAT_EQ(f->GetRecord().GetValue(), 3.0f);
    const QImage shown = Drawn({f.get()});
    // Mode 1 adds the values below the formula, so the drawing grows more than twice as tall. A
    // reloaded copy must draw exactly the same pixels.
    EXPECT_GT(Inked(shown).height(), Inked(before).height() * 2);
    auto back = Loaded(Saved(*f));
    ASSERT_TRUE(back);
    EXPECT_EQ(Drawn({back.get()}), shown);
    // A formula without values to fill in cannot be computed: the value stays.
    PenNode_Formula empty;
    EXPECT_FALSE(empty.Calculate());
}

TEST_F(FormulaObject, HandedOverFormulaIsPlacedSelectedInThePenColour)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.SetPenColor(Color(255, 0, 0, 255));
    // The holder wraps a record already laid out at (400, 300), and the document places it there
    // unchanged.
    FormulaRecordHolder holder(*MakeXPlus1());
    PenNode* placed = doc.InsertFormula(&holder);
    ASSERT_TRUE(placed);
    auto* f = dynamic_cast<PenNode_Formula*>(placed);
    ASSERT_TRUE(f);
    const RectLTRB r = f->GetRecord().GetRect();
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 300);
    const RectXYWH b = f->GetBounds();
    EXPECT_EQ(RectLTRB(b.X, b.Y, b.X + b.Width, b.Y + b.Height), r);
    EXPECT_EQ(f->GetState(), StateSelected);
    EXPECT_EQ(f->GetColor(), Color(255, 0, 0, 255));
}

TEST_F(FormulaObject, DocumentWithFormulasRoundTripsByteForByte)
{
    const QString dir = testsupport::scratchDir();
    QDir().mkpath(dir + "/temp");
    // Saving and loading need a private temp folder, so a scratch one is created first.
    SetPrivateTempFolderForTests(dir + "/temp/");
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    auto computedOwner = MakeXPlus1();
    FormulaRecord& computed = *computedOwner;
    computed.SetVariableValues({"x:2"});
    computed.Calculate();
    auto shown = Placed(computed, Color(255, 0, 128, 0));
    shown->SetMode(1);
    doc.AddObjectToPage(std::move(shown));
    doc.AddObjectToPage(Placed(*MakeXPlus1(), Color(255, 0, 0, 255)));
    const QString first = dir + "/first.inkd", second = dir + "/second.inkd";
    // One formula is shown with its computed values and the other is plain. Saving, loading and
    // saving again must give identical files.
    ASSERT_TRUE(doc.SaveFile(first));
    TestDoc opened;
    ASSERT_TRUE(opened.LoadFile(first));
    ASSERT_TRUE(opened.SaveFile(second));
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytesA = a.readAll(), bytesB = b.readAll();
    EXPECT_EQ(testsupport::hex(bytesA), testsupport::hex(bytesB));
}

TEST_F(FormulaObject, FarOffHugeFormulaDrawsNothing)
{
    auto f = Placed(*MakeXPlus1(), Color(255, 0, 0, 0));
    f->SetMode(1);
    // Scaling by 1e30 and moving about 2.1e9 pixels puts the formula far outside the canvas. It is
    // drawn both unselected and selected, and neither drawing may leave black ink on the page.
    f->Scale(1e30f, 1e30f);
    f->Translate(2.1e9f, -2.1e9f);
    Drawn({f.get()});
    f->SetState(StateSelected);
    const QImage img = Drawn({f.get()});
    EXPECT_EQ(CountNear(img, Qt::black, 60), 0);   // all of it far off the page
}

} // namespace
