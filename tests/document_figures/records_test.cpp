// Byte-exact records of the shape, figure, content, cover and combination objects, their
// round trips, and damaged records that must fail cleanly (this suite also runs under
// the address and undefined-behaviour checkers).

#include "FigureSupport.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "Folders.h"
#include "PenNodeArcAndAngle.h"
#include "PenNodeCombination.h"
#include "PenNodeCover.h"
#include "PenNodeImage.h"
#include "PenNodeIntelligence.h"
#include "PenNodeLine.h"
#include "PenNodeMedia.h"
#include "PenNodeText.h"
#include "PenNodeTriFigure.h"
#include "PenNodeType.h"
#include "RecordLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

using namespace figtest;

namespace {

// The creation tick that Make gives every node and that Base writes into every record.
constexpr int kTick = 4321;
// The tick written before each point. The fixture's tick source returns the same value, so points
// a node creates itself, such as a recognised line's, also write it.
constexpr int kPointTick = 77;

struct Pt {
    int x, y;
};

// The base part of a record: identity matrix, normal state, red, no link.
RecordBuilder Base(int tag, RectXYWH b, std::initializer_list<Pt> points, const char* width = "2.000000")
{
    RecordBuilder rb;
    rb.Int(tag).Rectangle(b.X, b.Y, b.Width, b.Height).Int(0).Color(255, 255, 0, 0).IdentityMatrix().Int(tag)
        .FloatText(width).Int(0).Int(kTick).Byte(0).Int(int(points.size()));
    for (const Pt& p : points)
        rb.IntText(kPointTick).Point(p.x, p.y).Byte(1);
    return rb;
}

// With no image this writes a single byte 0. Otherwise it writes byte 1, the PNG length and the
// PNG bytes produced by ImageToPngMemory.
RecordBuilder& Image(RecordBuilder& rb, const QImage* img)
{
    if (!img)
        return rb.Byte(0);
    QByteArray png;
    ImageToPngMemory(png, img);
    rb.Byte(1).Int(int(png.size()));
    return rb.Raw(png);
}

// SetUp fixes the tick source and points private temporary extraction at a scratch folder.
// TearDown resets both so later suites see the defaults.
class FigureRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTickSource([] { return uint32_t(kPointTick); });
        temp_ = testsupport::scratchDir();
        SetPrivateTempFolderForTests(temp_ + "/");
    }
    void TearDown() override
    {
        SetTickSource(nullptr);
        SetPrivateTempFolderForTests(QString());
    }

    // Creates a node with creation tick kTick so that its record matches what Base writes.
    template <typename T>
    std::unique_ptr<T> Make()
    {
        auto n = std::make_unique<T>();
        n->SetCreationTick(kTick);
        return n;
    }

    QString temp_;
};

// make builds a node through its public calls, and expected builds the bytes its record must have.
struct RecordCase {
    const char* name;
    std::function<std::unique_ptr<PenNode>()> make;
    std::function<QByteArray()> expected;
};

} // namespace

TEST_F(FigureRecords, EveryKindWritesItsRecordAndReadsItBackByteForByte)
{
    const QImage pattern = Checker(8, 8);
    const QString mediaPath = temp_ + "/lesson.swf";
    {
        // Creates the file that the media and office-file cases embed; its 16 bytes reappear in
        // their expected records.
        QFile f(mediaPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("FWS\x01 media bytes");
    }

    std::vector<RecordCase> cases;
    // The three points are recognised as the line (0, 10) to (100, 10). RecalcBounds then gives x
    // −5, width 110, y 5 and height 10, a 5 px margin. The tail ends with kind 6.
    cases.push_back({"smart pen, recognised line",
                     [&] {
                         auto n = Make<PenNode_Intelligence>();
                         n->AddPointXY(0, 0, 1, 1);
                         n->AddPointXY(50, 30, 1, 2);
                         n->AddPointXY(100, 0, 1, 3);
                         n->RecogniseShape();
                         n->RecalcBounds();
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [] {
                         return Base(PenNodeType::Intelligence, {-5, 5, 110, 10}, {{0, 10}, {100, 10}})
                             .Int(1).Int(0).Int(6).Bytes();
                     }});
    // Only the first and last of the three points are stored. The bounds use a 10 px margin,
    // giving (90, 90, 120 × 70). The tail is the dash kind 2 from property 16, then the cap kind
    // 3.
    cases.push_back({"line with dash and arrow",
                     [&] {
                         auto n = Make<PenNode_Line>();
                         SetInt(*n, 16, 2);
                         n->SetCapKind(3);
                         n->AddPointXY(100, 100, 1, kPointTick);
                         n->AddPointXY(150, 120, 1, kPointTick);
                         n->AddPointXY(200, 150, 1, kPointTick);
                         n->RecalcBounds();
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [] {
                         return Base(PenNodeType::Line, {90, 90, 120, 70}, {{100, 100}, {200, 150}}).Int(2).Int(3).Bytes();
                     }});
    // The tail is kind 1, the fill colour and a byte 0 for no fill image.
    cases.push_back({"right triangle with fill colour",
                     [&] {
                         auto n = Make<PenNode_TriFigure>();
                         SetInt(*n, 13, 1);
                         SetRect(*n, 0, 0, 30, 40);
                         n->SetFillColor(Color(128, 1, 2, 3));
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [] {
                         return Base(PenNodeType::TriFigure, {0, 0, 30, 40}, {{0, 0}, {30, 40}, {0, 40}})
                             .Int(1).Color(128, 1, 2, 3).Byte(0).Bytes();
                     }});
    // With no kind set, the figure writes kind 2 with four corners. Because a fill image is set,
    // the fill colour is written as all zero before the image.
    cases.push_back({"rectangle figure with fill image",
                     [&] {
                         auto n = Make<PenNode_TriFigure>();
                         SetRect(*n, 10, 20, 50, 60);
                         n->SetFillImage(&pattern);
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [&] {
                         RecordBuilder rb = Base(PenNodeType::TriFigure, {10, 20, 40, 40},
                                                 {{10, 20}, {50, 20}, {50, 60}, {10, 60}});
                         rb.Int(2).Color(0, 0, 0, 0);
                         return Image(rb, &pattern).Bytes();
                     }});
    // A fixed figure stores no points; its tail is kind 5, a zero colour and the image.
    cases.push_back({"cylinder with fill image",
                     [&] {
                         auto n = Make<PenNode_FixFigure>();
                         SetInt(*n, 13, 5);
                         SetRect(*n, 10, 20, 110, 220);
                         n->SetFillImage(&pattern);
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [&] {
                         RecordBuilder rb = Base(PenNodeType::FixFigure, {10, 20, 100, 200}, {});
                         rb.Int(5).Color(0, 0, 0, 0);
                         return Image(rb, &pattern).Bytes();
                     }});
    // The angles are written as six-decimal text exactly as set, 350 and 10.5, after a zero colour
    // and an absent image.
    cases.push_back({"sector with its angles",
                     [&] {
                         auto n = Make<PenNode_ArcAndAngle>();
                         SetInt(*n, 13, 1);
                         SetRect(*n, 0, 0, 110, 110);
                         float a = 350.0f, b = 10.5f;
                         n->SetProperty(14, {&a, &b});
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [] {
                         return Base(PenNodeType::ArcAndAngle, {0, 0, 110, 110}, {})
                             .Int(1).Color(0, 0, 0, 0).Byte(0).FloatText("350.000000").FloatText("10.500000").Bytes();
                     }});
    // The 80 × 40 rectangle stores bounds of (20, 0, 40 × 40), a square centred across the width
    // for the square 8 × 8 pattern.
    cases.push_back({"image",
                     [&] {
                         auto n = Make<PenNode_Image>();
                         n->SetProperty(9, {const_cast<QImage*>(&pattern)});
                         SetRect(*n, 0, 0, 80, 40);
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [&] {
                         RecordBuilder rb = Base(PenNodeType::Image, {20, 0, 40, 40}, {});
                         return Image(rb, &pattern).Bytes();
                     }});
    // The text's place (100, 50) is stored as its single point with empty bounds. The tail holds a
    // byte 1, the font name, the size as text, the style and unit as ints, and then the text.
    cases.push_back({"text in a bold font",
                     [&] {
                         auto n = Make<PenNode_Text>();
                         QString text = QStringLiteral("a\u00e9\u4e2d");
                         FontSpec font{QStringLiteral("Arial"), 20.5f, FontSpec::Bold, FontSpec::UnitPixel};
                         PointI at(100, 50);
                         n->SetProperty(10, {&text});
                         n->SetProperty(11, {&font});
                         n->SetProperty(12, {&at});
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [] {
                         return Base(PenNodeType::Text, {0, 0, 0, 0}, {{100, 50}})
                             .Byte(1).Text("Arial").FloatText("20.500000").Int(1).Int(2).Text(QStringLiteral("a\u00e9\u4e2d"))
                             .Bytes();
                     }});
    // Without a font set, the record carries Tahoma at 12, style 0 and unit 3. No place is set, so
    // no point is stored.
    cases.push_back({"text in the default font",
                     [&] {
                         auto n = Make<PenNode_Text>();
                         QString text = QStringLiteral("x");
                         n->SetProperty(10, {&text});
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [] {
                         return Base(PenNodeType::Text, {0, 0, 0, 0}, {})
                             .Byte(1).Text("Tahoma").FloatText("12.000000").Int(0).Int(3).Text("x").Bytes();
                     }});
    // Both tags are created through CreatePenNode with property 17 set to the path. The record
    // holds only the file name, the byte count 16 and the contents.
    for (int tag : {int(PenNodeType::Media), int(PenNodeType::File)}) {
        cases.push_back({tag == PenNodeType::Media ? "media with embedded file" : "office file with embedded file",
                         [&, tag] {
                             std::unique_ptr<PenNode> n = CreatePenNode(tag);
                             n->SetCreationTick(kTick);
                             QString path = mediaPath;
                             n->SetProperty(17, {&path});
                             SetRect(*n, 10, 10, 210, 110);
                             return n;
                         },
                         [tag] {
                             return Base(tag, {10, 10, 200, 100}, {})
                                 .Byte(1).Text("lesson.swf").Int(16).Raw(QByteArray("FWS\x01 media bytes", 16)).Bytes();
                         }});
    }
    // A path to a file that does not exist stores a byte 0 and nothing more.
    cases.push_back({"media whose file is gone",
                     [&] {
                         auto n = Make<PenNode_Media>();
                         QString path = temp_ + "/missing.swf";
                         n->SetProperty(17, {&path});
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [] { return Base(PenNodeType::Media, {0, 0, 0, 0}, {}).Byte(0).Bytes(); }});
    // The expected curtain is the pattern tiled over 12 × 6, with the top-left 2 × 2 cleared to
    // pixel value 0 by EraseRect. The record holds the curtain image first and then the pattern
    // image.
    cases.push_back({"cover with curtain and pattern",
                     [&] {
                         auto n = Make<PenNode_Cover>();
                         n->SetProperty(6, {const_cast<QImage*>(&pattern)});
                         SetRect(*n, 0, 0, 12, 6);
                         n->BuildCoverImage();
                         n->EraseRect(0, 0, 2, 2);
                         return std::unique_ptr<PenNode>(std::move(n));
                     },
                     [&] {
                         QImage curtain(12, 6, QImage::Format_ARGB32);
                         for (int y = 0; y < 6; ++y)
                             for (int x = 0; x < 12; ++x)
                                 curtain.setPixel(x, y, x < 2 && y < 2 ? 0u : pattern.pixel(x % 8, y % 8));
                         RecordBuilder rb = Base(PenNodeType::Cover, {0, 0, 12, 6}, {});
                         Image(rb, &curtain);
                         return Image(rb, &pattern).Bytes();
                     }});
    // Neither image exists, so both image fields are a byte 0.
    cases.push_back({"cover never built",
                     [&] { return std::unique_ptr<PenNode>(Make<PenNode_Cover>()); },
                     [] { return Base(PenNodeType::Cover, {0, 0, 0, 0}, {}).Byte(0).Byte(0).Bytes(); }});
    // The same line is added to both groups. The outer record lists two children in order: the
    // line, then the inner group, which holds its own line record.
    cases.push_back({"combination of a line and a nested group",
                     [&] {
                         auto line = Make<PenNode_Line>();
                         line->AddPointXY(0, 0, 1, kPointTick);
                         line->AddPointXY(10, 0, 1, kPointTick);
                         auto inner = Make<PenNode_Combination>();
                         inner->AddChild(line.get());
                         auto outer = Make<PenNode_Combination>();
                         outer->AddChild(line.get());
                         outer->SetProperty(18, {inner.get()});
                         return std::unique_ptr<PenNode>(std::move(outer));
                     },
                     [] {
                         const QByteArray line = Base(PenNodeType::Line, {0, 0, 0, 0}, {{0, 0}, {10, 0}}).Int(1).Int(0).Bytes();
                         const QByteArray inner = Base(PenNodeType::Combination, {0, 0, 0, 0}, {}).Int(1).Raw(line).Bytes();
                         return Base(PenNodeType::Combination, {0, 0, 0, 0}, {}).Int(2).Raw(line).Raw(inner).Bytes();
                     }});

    // Each case must write the expected bytes, reload to the same type and write the same bytes
    // again. A clone of the loaded node must write them too. Hex strings make any mismatch
    // readable.
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = c.make();
        const QByteArray saved = SavedBytes(n.get());
        EXPECT_EQ(Hex(saved), Hex(c.expected()));
        auto loaded = Reload(saved);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetType(), n->GetType());
        EXPECT_EQ(Hex(SavedBytes(loaded.get())), Hex(saved));
        // A clone writes the same record too.
        EXPECT_EQ(Hex(SavedBytes(loaded->Clone().get())), Hex(saved));
    }
}

// The PNG round trip must keep every channel, including alpha 0 in column 0 and 200 elsewhere. The
// loaded image is converted to ARGB32 before comparing, since its format may differ.
TEST_F(FigureRecords, ImagesComeBackPixelForPixel)
{
    QImage img(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, qRgba(x * 50, y * 80, 7, x == 0 ? 0 : 200));
    auto n = Make<PenNode_Image>();
    n->SetProperty(9, {&img});
    auto loaded = Reload(SavedBytes(n.get()));
    ASSERT_NE(loaded, nullptr);
    const QImage* back = static_cast<PenNode_Image*>(loaded.get())->GetImage();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), img);
}

TEST_F(FigureRecords, EmbeddedFileIsExtractedPrivatelyAndThePathFollowsIt)
{
    const QString dir = testsupport::scratchDir();
    const QString path = dir + "/report.docx";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK office bytes");
    }
    auto n = Make<PenNode_File>();
    QString p = path;
    n->SetProperty(17, {&p});
    const QByteArray saved = SavedBytes(n.get());
    // The original may go away; the document carries the file.
    QFile::remove(path);
    auto loaded = Reload(saved);
    ASSERT_NE(loaded, nullptr);
    // The loaded node's path points at a file written under the private temporary folder; it keeps
    // the stored file name and holds the embedded bytes.
    const QString extracted = static_cast<PenNode_Media*>(loaded.get())->GetPath();
    EXPECT_TRUE(extracted.startsWith(temp_)) << extracted.toStdString();
    EXPECT_EQ(QFileInfo(extracted).fileName(), "report.docx");
    QFile f(extracted);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("PK office bytes"));

    // A name with folder parts stays inside the temporary folder.
    const QByteArray evil = Base(PenNodeType::Media, {0, 0, 0, 0}, {}).Byte(1).Text("..\\..\\evil.swf").Int(1).Raw("x").Bytes();
    auto escaped = Reload(evil);
    ASSERT_NE(escaped, nullptr);
    const QString where = static_cast<PenNode_Media*>(escaped.get())->GetPath();
    // Either no path is set, or the canonical path, with any parent steps resolved, lies under the
    // temporary folder.
    EXPECT_TRUE(where.isEmpty() || QFileInfo(where).canonicalFilePath().startsWith(QFileInfo(temp_).canonicalFilePath()));
}

// Figure flags are not written, so a reloaded figure reads 0, while a clone of the live node keeps
// 3.
TEST_F(FigureRecords, FigureFlagsAreNotStored)
{
    auto n = Make<PenNode_TriFigure>();
    SetInt(*n, 13, 0);
    SetRect(*n, 0, 0, 100, 80);
    n->SetFigureFlags(3);
    auto loaded = Reload(SavedBytes(n.get()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFigureFlags(), 0);
    EXPECT_EQ(n->Clone()->GetFigureFlags(), 3);
}

// Rotating the group changes its child's matrix. After reload, all six elements agree within 1e-5
// and the child is not back at identity.
TEST_F(FigureRecords, GroupKeepsChildMatricesThroughSaveAndLoad)
{
    auto line = Make<PenNode_Line>();
    line->AddPointXY(0, 0, 1, 0);
    line->AddPointXY(100, 0, 1, 0);
    line->RecalcBounds();
    auto group = Make<PenNode_Combination>();
    group->AddChild(line.get());
    group->RecalcBounds();
    group->Rotate(90.0f);
    auto loaded = Reload(SavedBytes(group.get()));
    ASSERT_NE(loaded, nullptr);
    auto* g = static_cast<PenNode_Combination*>(loaded.get());
    ASSERT_EQ(g->GetChildCount(), 1);
    // Stored to six decimals.
    float got[6], want[6];
    g->GetChild(0)->GetMatrix().GetElements(got);
    group->GetChild(0)->GetMatrix().GetElements(want);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << i;
    EXPECT_FALSE(g->GetChild(0)->GetMatrix().IsIdentity());
}

TEST_F(FigureRecords, DamagedRecordsFailWithoutHalfObjects)
{
    // One valid node of each listed type, some with images, text or children, whose records are
    // cut short below.
    const QImage pattern = Checker(8, 8);
    std::vector<std::unique_ptr<PenNode>> valid;
    {
        auto n = Make<PenNode_TriFigure>();
        SetRect(*n, 0, 0, 40, 40);
        n->SetFillImage(&pattern);
        valid.push_back(std::move(n));
    }
    {
        auto n = Make<PenNode_ArcAndAngle>();
        SetRect(*n, 0, 0, 60, 60);
        valid.push_back(std::move(n));
    }
    {
        auto n = Make<PenNode_Text>();
        QString t = "hello";
        n->SetProperty(10, {&t});
        valid.push_back(std::move(n));
    }
    {
        auto n = Make<PenNode_Cover>();
        n->SetProperty(6, {const_cast<QImage*>(&pattern)});
        SetRect(*n, 0, 0, 8, 8);
        n->BuildCoverImage();
        valid.push_back(std::move(n));
    }
    {
        auto inner = Make<PenNode_Line>();
        inner->AddPointXY(1, 2, 1, 0);
        auto n = Make<PenNode_Combination>();
        n->AddChild(inner.get());
        n->AddChild(inner.get());
        valid.push_back(std::move(n));
    }
    valid.push_back(Make<PenNode_Intelligence>());
    valid.push_back(Make<PenNode_Image>());
    valid.push_back(Make<PenNode_Media>());

    for (const auto& n : valid) {
        SCOPED_TRACE(n->GetType());
        const QByteArray bytes = SavedBytes(n.get());
        // Every prefix shorter than the full record, the empty one included, must give no node,
        // mark the stream failed and leave the read position within the data.
        for (int cut = 0; cut < bytes.size(); ++cut) {
            auto in = StreamOf(bytes.left(cut));
            auto got = LoadPenNode(*in);
            EXPECT_EQ(got, nullptr) << cut;
            EXPECT_TRUE(in->Failed());
            EXPECT_LE(in->GetPosition(), in->GetLength());
        }
    }

    // A group whose child is of no known kind fails instead of holding a null child.
    const QByteArray line = Base(PenNodeType::Line, {0, 0, 0, 0}, {{0, 0}, {10, 0}}).Int(1).Int(0).Bytes();
    // line.mid(4) drops the line record's leading tag int, so the second child is the same body
    // under tag 30.
    const QByteArray bad =
        Base(PenNodeType::Combination, {0, 0, 0, 0}, {}).Int(2).Raw(line).Int(30).Raw(line.mid(4)).Bytes();
    auto in = StreamOf(bad);
    EXPECT_EQ(LoadPenNode(*in), nullptr);
    EXPECT_TRUE(in->Failed());

    // A child count beyond the data fails before anything is read.
    const QByteArray huge = Base(PenNodeType::Combination, {0, 0, 0, 0}, {}).Int(0x7FFFFFFF).Bytes();
    auto in2 = StreamOf(huge);
    EXPECT_EQ(LoadPenNode(*in2), nullptr);
    EXPECT_TRUE(in2->Failed());

    // Groups load exactly as deep as the program combines them, around a line or empty.
    const struct {
        int depth;
        bool withLine;
        bool loads;
    } nestings[] = {
        {record::kMaxNesting, true, true},
        {record::kMaxNesting, false, true},
        {record::kMaxNesting + 1, true, false},
        {record::kMaxNesting + 1, false, false},
        {1000, true, false},
    };
    for (const auto& c : nestings) {
        SCOPED_TRACE(testing::Message() << c.depth << (c.withLine ? " around a line" : " empty"));
        // The innermost group holds one line or nothing. Each pass wraps it in a group with a
        // child count of 1, so depth counts groups from the outside in. Loading succeeds up to
        // kMaxNesting and fails one level deeper, and a loaded group reports the depth it was
        // built with.
        QByteArray nested = Base(PenNodeType::Combination, {0, 0, 0, 0}, {}).Int(c.withLine ? 1 : 0).Bytes();
        if (c.withLine)
            nested += line;
        for (int i = 1; i < c.depth; ++i)
            nested = Base(PenNodeType::Combination, {0, 0, 0, 0}, {}).Int(1).Raw(nested).Bytes();
        auto in3 = StreamOf(nested);
        auto group = LoadPenNode(*in3);
        EXPECT_EQ(group != nullptr, c.loads);
        EXPECT_EQ(in3->Failed(), !c.loads);
        if (group)
            EXPECT_EQ(static_cast<PenNode_Combination*>(group.get())->NestingDepth(), c.depth);
    }
}

TEST_F(FigureRecords, StoredExtremesStayWithinRange)
{
    // A stored smart-pen stroke at the ends of the coordinate range, recognised when a
    // page takes it; a stored arc whose angles are huge or not numbers.
    const QByteArray stroke = Base(PenNodeType::Intelligence, {0, 0, 0, 0},
                                   {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX},
                                    {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN}})
                                  .Int(1).Int(0).Int(0).Bytes();
    // Property 7 recognises the reloaded stroke, whose points span the whole int range.
    // Recognising, recalculating the bounds and drawing must all run to the end.
    auto n = Reload(stroke);
    ASSERT_NE(n, nullptr);
    n->SetProperty(7, {});
    n->RecalcBounds();
    QImage canvas = Canvas(64, 64);
    DrawOn(canvas, *n);

    for (const char* end : {"1e38", "-1e38", "nan", "inf"}) {
        SCOPED_TRACE(end);
        // Arc records with a start of 30 and an end of 1e38, −1e38, NaN or infinity. After
        // loading, the sweep must stay within 360 in magnitude, and drawing and hit testing must
        // run.
        const QByteArray arc = Base(PenNodeType::ArcAndAngle, {0, 0, 60, 60}, {})
                                   .Int(2).Color(0, 0, 0, 0).Byte(0).FloatText("30.000000").FloatText(end).Bytes();
        auto a = Reload(arc);
        ASSERT_NE(a, nullptr);
        auto* angle = static_cast<PenNode_ArcAndAngle*>(a.get());
        EXPECT_LE(std::fabs(angle->Sweep()), 360.0f);
        DrawOn(canvas, *angle);
        angle->HitTestHandle(10, 10);
    }
}
