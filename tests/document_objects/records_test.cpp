// Byte-exact object, stroke, page and animation records, and damaged records that must
// fail cleanly (this suite also runs under the address and undefined-behaviour checkers).

#include "RecordBuilder.h"
#include "TestHost.h"

#include "Clock.h"
#include "PenNodeCurve.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "RecordLimits.h"
#include "testsupport.h"

#include <string>

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The creation tick stored in every test object; records carry it, and loading must bring it back.
constexpr int kTick = 1234;

// Comparing hex strings makes a failing check show where the bytes differ.
std::string Hex(const QByteArray& b)
{
    return testsupport::hex(b).toStdString();
}

// The base record of a two-point object at (100,100) tick 5 and (200,150) tick 7.
RecordBuilder BaseRecord(int tag, const char* widthText, int a = 255, int r = 255, int g = 0, int b = 0)
{
    // The field order is: bounds as x, y, width, height; the state int; colour as alpha, red,
    // green, blue; the matrix; the tag; the width as text; an int; the creation tick; a byte; and
    // the point count. Each point then gives its tick as text, its position and a byte. The bounds
    // are the points' box grown by 5: x = 100 - 5 = 95, width = 200 - 100 + 10 = 110, height = 150
    // - 100 + 10 = 60.
    RecordBuilder rb;
    rb.Rectangle(95, 95, 110, 60).Int(0).Color(a, r, g, b).IdentityMatrix().Int(tag).FloatText(widthText).Int(0)
        .Int(kTick).Byte(0).Int(2);
    rb.IntText(5).Point(100, 100).Byte(1);
    rb.IntText(7).Point(200, 150).Byte(1);
    return rb;
}

std::unique_ptr<PenNode> TwoPointObject(int tag)
{
    // Builds the node that BaseRecord describes: the same points and ticks, recalculated bounds,
    // and creation tick kTick.
    auto n = CreatePenNode(tag);
    n->AddPointXY(100, 100, 1, 5);
    n->AddPointXY(200, 150, 1, 7);
    n->RecalcBounds();
    n->SetCreationTick(kTick);
    return n;
}

QByteArray Saved(PenNode* n)
{
    // Serialises one object through SavePenNode, outer tag included.
    return SaveBytes([&](DataStream& ds) { SavePenNode(ds, n); });
}

struct StrokeCase {
    int tag;
    const char* width;
    QByteArray tail;
};

std::vector<StrokeCase> StrokeCases()
{
    // The width text and the bytes after the base record differ by kind. Semitransparent's tail is
    // dash kind, cap kind and alpha (1, 0, 100), as the style test's trailing 3, 6, 300 shows.
    return {
        {PenNodeType::Base, "2.000000", QByteArray()},
        {PenNodeType::Curve, "2.000000", RecordBuilder().Int(1).Int(0).Bytes()},
        {PenNodeType::Brush, "2.000000", RecordBuilder().Int(1).Int(0).Bytes()},
        {PenNodeType::Semitransparent, "2.000000", RecordBuilder().Int(1).Int(0).Int(100).Bytes()},
        {PenNodeType::Object, "1.000000", RecordBuilder().Int(1).Int(0).Byte(0).Bytes()},
        {PenNodeType::Writingbrush, "5.000000", RecordBuilder().Int(1).Int(0).Bytes()},
        {PenNodeType::Texture, "5.000000", RecordBuilder().Int(1).Int(0).Byte(0).Bytes()},
        {PenNodeType::Laser, "2.000000", RecordBuilder().Int(1).Int(0).Bytes()},
    };
}

} // namespace

TEST(ObjectRecord, EveryKindWritesReadsAndRewritesTheSameBytes)
{
    for (const StrokeCase& c : StrokeCases()) {
        SCOPED_TRACE(c.tag);
        auto node = TwoPointObject(c.tag);
        // Each record is the outer tag, then the base record carrying the same tag, then the
        // kind's tail.
        const QByteArray expected = RecordBuilder().Int(c.tag).Raw(BaseRecord(c.tag, c.width).Bytes()).Raw(c.tail).Bytes();
        const QByteArray first = Saved(node.get());
        EXPECT_EQ(Hex(first), Hex(expected));

        auto in = StreamOf(first);
        auto loaded = LoadPenNode(*in);
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(in->Failed());
        // The loader must consume exactly the record, with no bytes left over and none read past
        // the end.
        EXPECT_EQ(in->GetPosition(), in->GetLength());
        EXPECT_EQ(loaded->GetType(), c.tag);
        EXPECT_EQ(loaded->GetCreationTick(), kTick);
        EXPECT_EQ(loaded->IsEqual(node.get()), 1);
        // Writing the loaded node again must give the first bytes, so no field is lost or changed
        // by loading.
        EXPECT_EQ(Hex(Saved(loaded.get())), Hex(first));
    }
}

TEST(ObjectRecord, StyleAndAlphaFieldsRoundTrip)
{
    auto node = TwoPointObject(PenNodeType::Semitransparent);
    auto* s = static_cast<PenNode_Semitransparent*>(node.get());
    s->SetDashKind(3);
    s->SetCapKind(6);
    int alpha = 300;
    // Property 4 sets the alpha field. The value 300 lies outside 0 to 255 and is stored and read
    // back unchanged.
    s->SetProperty(4, {&alpha});
    const QByteArray bytes = Saved(node.get());
    EXPECT_TRUE(bytes.endsWith(RecordBuilder().Int(3).Int(6).Int(300).Bytes()));
    auto in = StreamOf(bytes);
    auto loaded = LoadPenNode(*in);
    ASSERT_TRUE(loaded);
    auto* l = static_cast<PenNode_Semitransparent*>(loaded.get());
    EXPECT_EQ(l->GetDashKind(), 3);
    EXPECT_EQ(l->GetCapKind(), 6);
    EXPECT_EQ(l->GetAlphaField(), 300);
}

TEST(ObjectRecord, StampAndTextureImagesRoundTripByPixels)
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30, 200));
    img.setPixel(1, 1, qRgba(200, 100, 50, 255));
    for (int tag : {PenNodeType::Object, PenNodeType::Texture}) {
        SCOPED_TRACE(tag);
        auto node = TwoPointObject(tag);
        // Stamps take their image as property 5 and textures as property 6.
        node->SetProperty(tag == PenNodeType::Object ? 5 : 6, {&img});
        const QByteArray bytes = Saved(node.get());
        auto in = StreamOf(bytes);
        auto loaded = LoadPenNode(*in);
        ASSERT_TRUE(loaded);
        const QImage* back = tag == PenNodeType::Object ? static_cast<PenNode_Object*>(loaded.get())->GetImage()
                                                        : static_cast<PenNode_Texture*>(loaded.get())->GetImage();
        ASSERT_TRUE(back);
        // The images are compared after conversion, because the loaded image's format need not
        // match the source's.
        EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), img);
        // Saving the loaded node must give the same bytes, so the image encoding is stable across
        // a round trip.
        EXPECT_EQ(Saved(loaded.get()), bytes);
    }
}

TEST(ObjectRecord, ContactIdIsNeitherStoredNorCopied)
{
    auto node = TwoPointObject(PenNodeType::Curve);
    // A clone's contact id is 0, and the saved bytes equal those of a node that never had a
    // contact id.
    static_cast<PenNode_Curve*>(node.get())->SetContactId(77);
    auto clone = node->Clone();
    EXPECT_EQ(static_cast<PenNode_Curve*>(clone.get())->GetContactId(), 0);
    auto plain = TwoPointObject(PenNodeType::Curve);
    EXPECT_EQ(Saved(node.get()), Saved(plain.get()));
}

TEST(ObjectRecord, LinkedFileComesBackAsACopyInTheTemporaryFolder)
{
    const QString dir = testsupport::scratchDir();
    const QString path = dir + "/note.txt";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hello");
    }
    auto node = TwoPointObject(PenNodeType::Curve);
    // A link to an existing file is saved with the file's data. On load, the link points to a new
    // copy with the same name and contents.
    node->SetLink(path);
    auto in = StreamOf(Saved(node.get()));
    auto loaded = LoadPenNode(*in);
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded->GetLink(), path);
    EXPECT_TRUE(loaded->GetLink().endsWith("/note.txt"));
    QFile copy(loaded->GetLink());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("hello"));

    // A link to a file that does not exist is stored as "no file".
    node->SetLink(dir + "/missing.txt");
    auto in2 = StreamOf(Saved(node.get()));
    auto loaded2 = LoadPenNode(*in2);
    ASSERT_TRUE(loaded2);
    EXPECT_TRUE(loaded2->GetLink().isEmpty());
}

namespace {

// An empty board page with fixed identity and creation time.
RecordBuilder EmptyPageRecord(int pageId, int created)
{
    // After the outer kind, the fields are: object count 0; the inner kind; an int; the background
    // colour; the page id; zoom, pan x and pan y as text; the creation time as text; and a byte.
    RecordBuilder rb;
    rb.Int(0).Int(0).Int(0).Color(255, 255, 255, 255).Int(pageId).FloatText("1.000000").FloatText("0.000000")
        .FloatText("0.000000").IntText(created).Byte(0);
    return rb;
}

} // namespace

TEST(PageRecord, EmptyBoardPageBytes)
{
    auto page = CreatePageNode(0);
    page->SetPageId(777);
    // The saved page is the outer kind 0, the empty page record and a trailing 0 that marks no
    // animation.
    const QByteArray bytes = SaveBytes([&](DataStream& ds) { SavePageNode(ds, page.get()); });
    // The creation time is the tick at construction; read it back from the page.
    const QByteArray expected =
        RecordBuilder().Int(0).Raw(EmptyPageRecord(777, page->GetCreationTime()).Bytes()).Int(0).Bytes();
    EXPECT_EQ(Hex(bytes), Hex(expected));
}

TEST(PageRecord, PageWithStrokeAndAnimationListRoundTrips)
{
    FakeHost host;
    PageNode* page = host.AddPage(0);
    page->SetPageId(777);
    auto stroke = TwoPointObject(PenNodeType::Curve);
    stroke->SetState(StateSelected);
    page->AddObject(std::move(stroke));
    page->AddAnimationStep(CAnimationNode::Spin);

    const QByteArray strokeRecord =
        RecordBuilder().Int(1).Raw(BaseRecord(1, "2.000000").Bytes()).Int(1).Int(0).Bytes();
    // The selected state is stored with the object.
    QByteArray selectedStroke = strokeRecord;
    // Byte 20 is the first byte of the state int, past the 4-byte outer tag and the 16-byte
    // bounds.
    selectedStroke[4 + 16] = 1;
    RecordBuilder expected;
    // The outer kind 0 and one object come first, then the page fields, then the animation flag
    // and its list.
    expected.Int(0).Int(1).Raw(selectedStroke);
    expected.Int(0).Int(0).Color(255, 255, 255, 255).Int(777).FloatText("1.000000").FloatText("0.000000")
        .FloatText("0.000000").IntText(page->GetCreationTime()).Byte(0);
    expected.Int(1).Int(0).Int(0).Int(1);   // animation: flag, current, finished, count
    // The spin step holds page id 777, four float fields and one object id, kTick, which is the
    // creation tick of the selected stroke.
    expected.Int(CAnimationNode::Spin).Int(777).FloatText("360.000000").FloatText("2.000000")
        .FloatText("10.000000").FloatText("10.000000").Int(1).Int(kTick);

    const QByteArray first = SaveBytes([&](DataStream& ds) { SavePageNode(ds, page); });
    EXPECT_EQ(Hex(first), Hex(expected.Bytes()));

    auto in = StreamOf(first);
    // Loading with the host attaches it as the owner of the loaded objects.
    auto loaded = LoadPageNode(*in, &host, &host);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(in->Failed());
    ASSERT_EQ(loaded->Objects().size(), 1u);
    EXPECT_EQ(loaded->Objects()[0]->GetOwner(), &host);
    ASSERT_TRUE(loaded->GetAnimation());
    EXPECT_EQ(loaded->GetAnimation()->GetStepCount(), 1);
    // Rewriting the loaded page reproduces the bytes.
    EXPECT_EQ(SaveBytes([&](DataStream& ds) { SavePageNode(ds, loaded.get()); }), first);
}

TEST(PageRecord, ImagePageKeepsItsPicture)
{
    auto page = CreatePageNode(PageKind_Image);
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(qRgba(0, 128, 255, 255));
    static_cast<PageNode_Image*>(page.get())->SetImage(&img);
    const QByteArray bytes = SaveBytes([&](DataStream& ds) { SavePageNode(ds, page.get()); });
    auto in = StreamOf(bytes);
    // The page loads with no host at all, and its picture must still come back.
    auto loaded = LoadPageNode(*in, nullptr, nullptr);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetKind(), PageKind_Image);
    const QImage* back = static_cast<PageNode_Image*>(loaded.get())->GetImage();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), img);
}

TEST(AnimationRecord, StepWritesTheAngleStepTwiceAndLoadsTheDefaultZoomStep)
{
    CAnimationNode step(nullptr);
    step.effect = 3;
    step.pageId = 9;
    step.zoomStep = 0.5f;
    step.objectIds = {11, 12};
    const QByteArray bytes = SaveBytes([&](DataStream& ds) { step.Save(ds); });
    // zoomStep 0.5 appears nowhere in these bytes. After the four float fields come the object id
    // count 2 and the two ids.
    const QByteArray expected = RecordBuilder()
                                    .Int(3)
                                    .Int(9)
                                    .FloatText("360.000000")
                                    .FloatText("2.000000")
                                    .FloatText("10.000000")
                                    .FloatText("10.000000")
                                    .Int(2)
                                    .Int(11)
                                    .Int(12)
                                    .Bytes();
    EXPECT_EQ(Hex(bytes), Hex(expected));

    CAnimationNode back(nullptr);
    // Preset to 0.7 to show that Load sets the zoom step to 0.1 instead of leaving it as it was.
    back.zoomStep = 0.7f;
    auto in = StreamOf(bytes);
    back.Load(*in);
    EXPECT_FLOAT_EQ(back.zoomStep, 0.1f);
    EXPECT_TRUE(back.Path().empty());
    EXPECT_EQ(back.objectIds, (std::vector<int>{11, 12}));
    EXPECT_EQ(SaveBytes([&](DataStream& ds) { back.Save(ds); }), bytes);
}

TEST(AnimationRecord, ListRoundTripsAndClampsAStoredStepBeyondTheList)
{
    RecordBuilder step;
    step.Int(5).Int(1).FloatText("360.000000").FloatText("2.000000").FloatText("10.000000").FloatText("10.000000")
        .Int(0);
    // A standalone list is the current step, finished, the step count and the steps. A page record
    // puts its animation flag in front.
    const QByteArray list = RecordBuilder().Int(1).Int(0).Int(2).Raw(step.Bytes()).Raw(step.Bytes()).Bytes();
    PageAnimation anim(nullptr);
    auto in = StreamOf(list);
    anim.Load(*in);
    EXPECT_FALSE(in->Failed());
    EXPECT_EQ(anim.GetStepCount(), 2);
    EXPECT_EQ(SaveBytes([&](DataStream& ds) { anim.Save(ds); }), list);

    // A stored current step of 50 with only two steps is clamped to the step count, 2.
    const QByteArray beyond = RecordBuilder().Int(50).Int(0).Int(2).Raw(step.Bytes()).Raw(step.Bytes()).Bytes();
    PageAnimation clamped(nullptr);
    auto in2 = StreamOf(beyond);
    clamped.Load(*in2);
    EXPECT_EQ(clamped.GetCurrentStep(), 2);
    clamped.PlayNext();   // must not index past the list
    // At the end of the list, PlayNext leaves no steps to play.
    EXPECT_EQ(clamped.HasSteps(), 0);
}

// ---- damaged records ----

namespace {

struct DamagedCase {
    const char* name;
    QByteArray bytes;
    bool page;   // read with LoadPageNode, else LoadPenNode
};

// Each case is a record the loader must refuse with the stream marked failed.
std::vector<DamagedCase> DamagedCases()
{
    // A valid curve record. The cases below put another tag in front of curve.mid(4), so only the
    // tag is at fault.
    const QByteArray curve = RecordBuilder().Int(1).Raw(BaseRecord(1, "2.000000").Bytes()).Int(1).Int(0).Bytes();
    std::vector<DamagedCase> cases;
    cases.push_back({"tag without class before a valid object",
                     RecordBuilder().Int(21).Raw(curve.mid(4)).Bytes(), false});
    cases.push_back({"reserved tag 29", RecordBuilder().Int(29).Raw(curve.mid(4)).Bytes(), false});
    cases.push_back({"subject figure not built yet", RecordBuilder().Int(13).Raw(curve.mid(4)).Bytes(), false});
    cases.push_back({"negative tag", RecordBuilder().Int(-1).Bytes(), false});
    // Inner tag 2 behind prefix 1.
    QByteArray mismatch = curve;
    mismatch[4 + 16 + 4 + 4 + 1 + 6 * 20] = 2;
    // The stroke is otherwise valid, so the only fault is that its two tags disagree.
    cases.push_back({"record names another kind", mismatch, false});
    RecordBuilder hugePoints;
    // A base-kind record whose point count, 0x7FFFFFFF, has no point data behind it. The short
    // stream must end the load instead of the count.
    hugePoints.Int(0).Rectangle(0, 0, 0, 0).Int(0).Color(255, 255, 0, 0).IdentityMatrix().Int(0).FloatText("2.000000")
        .Int(0).Int(1).Byte(0).Int(0x7FFFFFFF);
    cases.push_back({"point count beyond the data", hugePoints.Bytes(), false});
    RecordBuilder negPoints;
    // A count of -3 must be refused instead of being taken as a size.
    negPoints.Int(0).Rectangle(0, 0, 0, 0).Int(0).Color(255, 255, 0, 0).IdentityMatrix().Int(0).FloatText("2.000000")
        .Int(0).Int(1).Byte(0).Int(-3);
    cases.push_back({"negative point count", negPoints.Bytes(), false});
    // Page kind 9 is not among the kinds the factory makes.
    cases.push_back({"unknown page kind", RecordBuilder().Int(9).Int(0).Bytes(), true});
    // One million objects are claimed, but the record ends right there.
    cases.push_back({"object count beyond the data", RecordBuilder().Int(0).Int(1000000).Bytes(), true});
    // Tag 30 is a subject figure, and a page holding one is refused even though the page fields
    // after it are valid.
    cases.push_back({"page holding a subject figure",
                     RecordBuilder().Int(0).Int(1).Int(30).Raw(curve.mid(4)).Raw(EmptyPageRecord(1, 2).Bytes().mid(4)).Int(0)
                         .Bytes(),
                     true});
    RecordBuilder kindMismatch;
    // The outer kind is 0, but the inner kind is 1.
    kindMismatch.Int(0).Int(0).Int(1).Int(0).Color(255, 255, 255, 255).Int(1).FloatText("1.000000")
        .FloatText("0.000000").FloatText("0.000000").IntText(2).Byte(0).Int(0).Byte(0);
    cases.push_back({"page record names another kind", kindMismatch.Bytes(), true});
    RecordBuilder hugeSteps;
    // A valid empty page with the animation flag set and a step count of 0x40000000, but no steps
    // behind it.
    hugeSteps.Int(0).Raw(EmptyPageRecord(1, 2).Bytes()).Int(1).Int(0).Int(0)
        .Int(0x40000000);
    cases.push_back({"animation step count beyond the data", hugeSteps.Bytes(), true});
    return cases;
}

std::vector<QByteArray> ValidRecords()
{
    std::vector<QByteArray> out;
    for (const StrokeCase& c : StrokeCases()) {
        auto node = TwoPointObject(c.tag);
        node->SetLink(QString());
        out.push_back(Saved(node.get()));
    }
    return out;
}

bool LoadsSomething(const QByteArray& bytes, bool page)
{
    // Checks shared by every case: reading must never move past the end, and a refusal must leave
    // the stream marked failed.
    auto in = StreamOf(bytes);
    bool got = page ? bool(LoadPageNode(*in, nullptr, nullptr)) : bool(LoadPenNode(*in));
    EXPECT_LE(in->GetPosition(), in->GetLength());
    if (!got) {
        EXPECT_TRUE(in->Failed());
    }
    return got;
}

} // namespace

TEST(DamagedRecords, AreRefusedWithAFailedStream)
{
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadsSomething(c.bytes, c.page));
    }
}

TEST(DamagedRecords, EveryPrefixOfAValidObjectFails)
{
    for (const QByteArray& full : ValidRecords()) {
        // Every prefix, from empty to one byte short, must fail, so every field up to the last is
        // required. The full record must still load.
        for (int n = 0; n < full.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_FALSE(LoadsSomething(full.left(n), false));
        }
        EXPECT_TRUE(LoadsSomething(full, false));
    }
}

TEST(DamagedRecords, EveryPrefixOfAValidPageFails)
{
    FakeHost host;
    PageNode* page = host.AddPage(0);
    // A selected brush and a zoom step make the page record include an object, its state and an
    // animation list, so truncation is tried inside each of them.
    auto stroke = TwoPointObject(PenNodeType::Brush);
    stroke->SetState(StateSelected);
    page->AddObject(std::move(stroke));
    page->AddAnimationStep(CAnimationNode::Zoom);
    const QByteArray full = SaveBytes([&](DataStream& ds) { SavePageNode(ds, page); });
    for (int n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(LoadsSomething(full.left(n), true));
    }
    EXPECT_TRUE(LoadsSomething(full, true));
}
