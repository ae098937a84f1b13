// Pinyin over Chinese text: table lookups, lines and tokens, the picture's layout and the
// phoneticized text object.

#include "../document_objects/RecordBuilder.h"

#include "DataStream.h"
#include "FigureKinds.h"
#include "Folders.h"
#include "PenNodeFactory.h"
#include "PenNodePhoneticize.h"
#include "PinyinAnnotator.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 我 CE D2, 们 C3 C7, 口 BF DA: a blank, the pinyin, ":" and CR LF each.
QByteArray Entry(const char* gbk, const QByteArray& pinyin)
{
    // An entry is two GBK code bytes, a blank, the pinyin bytes, a colon and CR LF; the lookup
    // tests below build broken tables from the same pieces.
    return QByteArray(gbk, 2) + ' ' + pinyin + ":\r\n";
}

// The fixture writes a three-entry table into a temporary folder, and each annotator is given that
// folder when it is built.
class Pinyin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        WriteTable(Entry("\xCE\xD2", ToGbk(QStringLiteral("wǒ"))) + Entry("\xC3\xC7", "men") +
                   Entry("\xBF\xDA", "kou"));
    }
    void WriteTable(const QByteArray& bytes)
    {
        // WriteTable overwrites the table file, so a test can replace the table; only annotators
        // built afterwards see the new contents.
        QFile f(dir_.filePath("MapTableHZ.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Folder() const { return dir_.path(); }
    QTemporaryDir dir_;
};

TEST_F(Pinyin, LookupFindsTheEntryAndStopsAtTheColon)
{
    CPinyinAnnotator a(Folder());
    QString p = QStringLiteral("kept");
    // A found character returns true and overwrites p. A character missing from the table, or a
    // Latin letter, returns false and leaves p as it was.
    EXPECT_TRUE(a.LookupPinyin(QStringLiteral("我"), p));
    EXPECT_EQ(p, QStringLiteral("wǒ"));
    EXPECT_TRUE(a.LookupPinyin(QStringLiteral("口"), p));
    EXPECT_EQ(p, QStringLiteral("kou"));
    p = QStringLiteral("kept");
    EXPECT_FALSE(a.LookupPinyin(QStringLiteral("你"), p));
    EXPECT_EQ(p, QStringLiteral("kept"));
    EXPECT_FALSE(a.LookupPinyin(QStringLiteral("x"), p));
}

TEST_F(Pinyin, TheEntrysPinyinEndsAtTheColonAfter49BytesOrTheTable)
{
    struct Case {
        const char* name;
        QByteArray table;
        QString want;
    };
    // After the code and blank there are 48 bytes and then a colon, so the whole run is kept. With
    // 50 bytes and no colon in reach, only 49 are kept.
    const QByteArray forty8(48, 'a');
    const QByteArray fifty(50, 'b');
    // Each case takes pinyin up to the colon, or to at most 49 bytes, or to the end of the table.
    // A table that ends right after the code gives an empty pinyin, and a lone first code byte at
    // the end is no match.
    const Case cases[] = {
        {"colon at byte 49", QByteArray("\xCE\xD2 ", 3) + forty8 + ":zz", QString::fromLatin1(forty8)},
        {"no colon within 49", QByteArray("\xCE\xD2 ", 3) + fifty + ":", QString(49, QLatin1Char('b'))},
        {"cut last entry", Entry("\xC3\xC7", "men") + QByteArray("\xCE\xD2 wo", 5), QStringLiteral("wo")},
        {"cut after the code", QByteArray("\xCE\xD2", 2), QString()},
        {"first byte last", QByteArray("xx\xCE", 3), QStringLiteral("none")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTable(c.table);
        CPinyinAnnotator a(Folder());
        // "none" is a sentinel: it is still there only when the lookup left p alone.
        QString p = QStringLiteral("none");
        a.LookupPinyin(QStringLiteral("我"), p);
        EXPECT_EQ(p, c.want);
    }
}

TEST_F(Pinyin, SetTextSplitsLinesAndTokens)
{
    struct Case {
        const char* name;
        QString text;
        QString want;
    };
    // SetText writes each token followed by a blank, and ends each LF-split line with CR LF. A
    // character writes its pinyin, or itself when it has none; a Latin run, punctuation or a stray
    // CR writes itself; a surrogate pair is one token with empty pinyin.
    const Case cases[] = {
        {"latin then a character at the end", QStringLiteral("ab我"), QStringLiteral("ab wǒ \r\n")},
        {"trailing LF", QStringLiteral("我\n"), QStringLiteral("wǒ \r\n\r\n")},
        {"CR stays in the line", QStringLiteral("我\r\n口"), QStringLiteral("wǒ \r \r\nkou \r\n")},
        {"punctuation is itself", QStringLiteral("我，们。"), QStringLiteral("wǒ ， men 。 \r\n")},
        {"no entry: the character", QStringLiteral("你"), QStringLiteral("你 \r\n")},
        {"surrogate pair: one token, no pinyin", QStringLiteral("𠀀我"), QStringLiteral(" wǒ \r\n")},
        {"empty", QString(), QStringLiteral("\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPinyinAnnotator a(Folder());
        EXPECT_EQ(a.SetText(c.text), c.want);
    }
    CPinyinAnnotator a(Folder());
    // 我 appears three times but is looked up only once, so two lookups cover four tokens.
    a.SetText(QStringLiteral("我我们我"));
    EXPECT_EQ(a.LookupCount(), 2);
    EXPECT_EQ(a.Tokens(), (QStringList{QStringLiteral("我"), QStringLiteral("我"), QStringLiteral("们"),
                                       QStringLiteral("我")}));
}

TEST_F(Pinyin, WithoutATableEveryCharacterIsItsOwnPinyin)
{
    // With no table file, every character stands in for its own pinyin.
    CPinyinAnnotator a(Folder() + "/missing");
    EXPECT_EQ(a.SetText(QStringLiteral("我们")), QStringLiteral("我 们 \r\n"));
}

// A column is the wider of the pinyin, measured at 70% of the size and widened by 1.2, and the
// text measured at the full size.
double ColumnWidth(const QString& token, const QString& pinyin, int size)
{
    return std::max(CPinyinAnnotator::MeasureToken(pinyin, int(size * 0.7), true).width() * 1.2,
                    CPinyinAnnotator::MeasureToken(token, size, false).width());
}

TEST_F(Pinyin, LineWidthsAndTheHalfColumnComma)
{
    CPinyinAnnotator a(Folder());
    const int size = 40;
    a.SetText(QStringLiteral("我，们"));
    std::unique_ptr<QImage> image;
    // Pinyin is drawn in red and the characters in blue, so the blue pixels in the lower half
    // belong to the characters.
    a.Render(image, 0xFFFF0000u, 0xFF0000FFu, size);
    ASSERT_TRUE(image);
    const double wo = ColumnWidth(QStringLiteral("我"), QStringLiteral("wǒ"), size);
    const double comma = ColumnWidth(QStringLiteral("，"), QStringLiteral("，"), size);
    const double men = ColumnWidth(QStringLiteral("们"), QStringLiteral("men"), size);
    // The picture is exactly as wide as the three columns together.
    EXPECT_EQ(image->width(), int(wo + comma + men));
    const double pinyinRow = (3 * CPinyinAnnotator::MeasureToken("x", int(size * 0.7), true).height());
    EXPECT_GT(image->height(), int(pinyinRow / 3));
    // The comma advances half its column: 们 starts there, its pinyin above it.
    const double widest = std::max({wo, comma, men});
    // 们's expected left edge is 我's column less 8% of the widest column, plus half the comma's
    // column, since the comma moves the pen only half its width.
    const double menLeft = (wo - 0.08 * widest) + comma / 2;
    int firstBlue = image->width();
    // Looks for the leftmost strongly blue, opaque pixel in the lower half, right of menLeft - 4;
    // the break leaves only the inner loop, and min keeps the smallest x.
    for (int x = 0; x < image->width(); ++x)
        for (int y = image->height() / 2; y < image->height(); ++y)
            if (x > menLeft - 4 && qBlue(image->pixel(x, y)) > 150 && qAlpha(image->pixel(x, y)) > 150) {
                firstBlue = std::min(firstBlue, x);
                break;
            }
    EXPECT_LT(firstBlue, int(menLeft + men));
    EXPECT_GE(firstBlue, int(menLeft) - 2);   // anti-aliased edge
}

TEST_F(Pinyin, EmptyLinesAddNothingAndLargeTextsAreCut)
{
    CPinyinAnnotator a(Folder());
    std::unique_ptr<QImage> one, two;
    a.SetText(QStringLiteral("我"));
    a.Render(one, 0xFF000000u, 0xFF000000u, 40);
    // Trailing empty lines add no height or width.
    a.SetText(QStringLiteral("我\n\n"));
    a.Render(two, 0xFF000000u, 0xFF000000u, 40);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->size(), two->size());
    // Empty text resets the image pointer, even when it already held a picture.
    a.SetText(QString());
    std::unique_ptr<QImage> none = std::make_unique<QImage>();
    a.Render(none, 0xFF000000u, 0xFF000000u, 40);
    EXPECT_FALSE(none);
    // A line of 300 characters plus 40 short lines would need more room, but the picture is capped
    // at 1000 in each direction.
    a.SetText(QString(300, QChar(0x6211)) + "\n" + QString(40, QLatin1Char('\n')).replace("\n", "我\n"));
    std::unique_ptr<QImage> big;
    a.Render(big, 0xFF000000u, 0xFF000000u, 40);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 1000);
    EXPECT_EQ(big->height(), 1000);
}

// The columns where one string drawn centred in its rectangle puts ink.
std::pair<int, int> InkColumns(const QString& text, const QFont& font, const QRectF& rect, int width)
{
    // The picture is as tall as the rectangle's bottom plus 4 and starts transparent, so any alpha
    // above 0 is ink. With no ink at all, the result is (width, -1).
    QImage img(width, int(rect.bottom()) + 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(rect, Qt::AlignCenter, text);
    }
    int left = width, right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                left = std::min(left, x), right = std::max(right, x);
    return {left, right};
}

// Every glyph stays inside its box and no two boxes of a row overlap or touch: characters,
// syllables and Latin runs next to characters each keep their own room, at every size.
TEST_F(Pinyin, GlyphBoxesNeverOverlap)
{
    // The table is extended with characters whose pinyin carries tone marks, so that wide
    // syllables test the spacing too.
    WriteTable(Entry("\xCE\xD2", ToGbk(QStringLiteral("wǒ"))) + Entry("\xC3\xC7", "men") +
               ToGbk(QStringLiteral("不")) + ' ' + ToGbk(QStringLiteral("bù")) + ":\r\n" +
               ToGbk(QStringLiteral("觉")) + ' ' + ToGbk(QStringLiteral("jué")) + ":\r\n" +
               ToGbk(QStringLiteral("晓")) + ' ' + ToGbk(QStringLiteral("xiǎo")) + ":\r\n" +
               ToGbk(QStringLiteral("你")) + ' ' + ToGbk(QStringLiteral("nǐ")) + ":\r\n");
    const QString texts[] = {QStringLiteral("不觉晓"), QStringLiteral("ABC你"), QStringLiteral("我，们。"),
                             QStringLiteral("你ABCDEFG我"), QStringLiteral("i你j"), QStringLiteral("我（们）")};
    // Each text is laid out at sizes 16, 24, 32, 40 and 48.
    for (int size = 16; size <= 48; size += 8) {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(size));
            CPinyinAnnotator a(Folder());
            a.SetText(text);
            // LayoutLine gives one placement per token: the rectangle the glyph is drawn in and
            // the box it may fill, for both the text and the pinyin.
            const auto placed = a.LayoutLine(size);
            ASSERT_EQ(placed.size(), size_t(a.Tokens().size()));
            // The ink is drawn with these fonts, the pinyin at 70% of the size, and must stay
            // within 1 pixel of its box.
            QFont textFont(QStringLiteral("Tahoma")), pinyinFont(QStringLiteral("Arial"));
            textFont.setPixelSize(size);
            pinyinFont.setPixelSize(int(size * 0.7));
            for (size_t i = 0; i < placed.size(); ++i) {
                const QString& token = a.Tokens().at(int(i));
                const auto ink = InkColumns(token, textFont, placed[i].textRect, 1200);
                EXPECT_GE(ink.first, int(placed[i].textBox.left()) - 1) << token.toStdString();
                EXPECT_LE(ink.second, int(placed[i].textBox.right()) + 1) << token.toStdString();
                // A token without pinyin has an empty pinyin box and is not checked against
                // pinyin.
                if (!placed[i].pinyinBox.isEmpty()) {
                    const QString& pinyin = a.TokenPinyin().at(int(i));
                    const auto pinyinInk = InkColumns(pinyin, pinyinFont, placed[i].pinyinRect, 1200);
                    EXPECT_GE(pinyinInk.first, int(placed[i].pinyinBox.left()) - 1) << pinyin.toStdString();
                    EXPECT_LE(pinyinInk.second, int(placed[i].pinyinBox.right()) + 1) << pinyin.toStdString();
                }
                for (size_t j = i + 1; j < placed.size(); ++j) {
                    // Every later box, not only the next one, must begin strictly to the right, so
                    // two boxes may not even touch.
                    EXPECT_LT(placed[i].textBox.right(), placed[j].textBox.left())
                        << token.toStdString() << " and " << a.Tokens().at(int(j)).toStdString();
                    if (!placed[i].pinyinBox.isEmpty() && !placed[j].pinyinBox.isEmpty()) {
                        EXPECT_LT(placed[i].pinyinBox.right(), placed[j].pinyinBox.left())
                            << a.TokenPinyin().at(int(i)).toStdString() << " and "
                            << a.TokenPinyin().at(int(j)).toStdString();
                    }
                }
            }
            // The picture holds every box.
            std::unique_ptr<QImage> image;
            a.Render(image, 0xFF000000u, 0xFF000000u, size);
            ASSERT_TRUE(image);
            // The rendered picture must reach at least the right edge of the last text box.
            EXPECT_GE(image->width(), int(placed.back().textBox.right()));
        }
    }
}

// ---- the phoneticized text object ----

struct Renderer : IPenEventHandler {
    void RenderPhoneticText(std::unique_ptr<QImage>& out, const QString& text, int pinyin, int chars,
                            int size) override
    {
        calls++;
        lastSize = size;
        lastText = text;
        colours = {pinyin, chars};
        if (!text.isEmpty()) {
            out = std::make_unique<QImage>(120, 90, QImage::Format_ARGB32_Premultiplied);
            out->fill(QColor(0, 0, 255));
        }
    }
    int calls = 0, lastSize = 0;
    QString lastText;
    std::pair<int, int> colours;
};

// The text gets a fixed anchor, colour and creation tick, so that records made at different times
// can be compared byte for byte.
PenNode_Text MakeText(IPenEventHandler* owner, const QString& s)
{
    PenNode_Text t;
    t.SetOwner(owner, 1);
    t.SetText(s);
    PointI anchor(30, 40);
    t.SetProperty(12, {&anchor});
    t.SetColor(Color(255, 10, 20, 30));
    t.RecalcBounds();
    t.SetCreationTick(77);
    return t;
}

QByteArray Saved(PenNode& n)
{
    DataStream ds;
    SavePenNode(ds, &n);
    return ds.ToByteArray();
}

TEST(PhoneticizedText, TakesTheTextAndThePictureItsOwnerRenders)
{
    ASSERT_TRUE(RegisterFigureKinds());
    Renderer owner;
    PenNode_Text text = MakeText(&owner, QStringLiteral("我们"));
    // Building the object asks the owner for a picture exactly once, passing the text and the
    // text's colour. The object keeps the text's X and takes its size from the 120 x 90 picture.
    PenNode_Phoneticize p(text);
    EXPECT_EQ(p.GetType(), 34);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(owner.lastText, QStringLiteral("我们"));
    EXPECT_EQ(owner.colours.first, int(Color(255, 10, 20, 30).GetValue()));
    EXPECT_GT(owner.lastSize, 5);
    EXPECT_EQ(p.GetBounds().X, text.GetBounds().X);
    EXPECT_EQ(p.GetBounds().Width, 120);
    EXPECT_EQ(p.GetBounds().Height, 90);
    // An empty text renders at 40 and keeps no picture: it draws as text (nothing).
    PenNode_Phoneticize empty(MakeText(&owner, QString()));
    EXPECT_EQ(owner.lastSize, 40);
    EXPECT_FALSE(empty.GetImage());
}

TEST(PhoneticizedText, RecordsWithAndWithoutPictureReadWriteAndClone)
{
    ASSERT_TRUE(RegisterFigureKinds());
    Renderer owner;
    PenNode_Text text = MakeText(&owner, QStringLiteral("我们"));
    const QByteArray textRecord = Saved(text).mid(4);
    struct Case {
        const char* name;
        IPenEventHandler* owner;
    };
    for (const Case& c : {Case{"with picture", &owner}, Case{"without", nullptr}}) {
        SCOPED_TRACE(c.name);
        PenNode_Text t = MakeText(c.owner, QStringLiteral("我们"));
        PenNode_Phoneticize p(t);
        const QByteArray bytes = Saved(p);
        DataStream image;
        image.WriteImage(p.GetImage());
        RecordBuilder expected;
        // The expected record is the type 34, then the text part saved from a PenNode_Text copy of
        // p, then the picture as WriteImage writes it.
        expected.Int(34);
        QByteArray body = Saved(t).mid(4);
        // The type stored inside the common record and the bounds follow the picture.
        DataStream common;
        PenNode_Text copy(p);
        copy.PenNode_Text::Save(common);
        expected.Raw(common.ToByteArray()).Raw(image.ToByteArray());
        EXPECT_EQ(testsupport::hex(bytes), testsupport::hex(expected.Bytes()));
        // The record ends in a zero byte exactly when there is no picture, that is, when the text
        // had no owner.
        EXPECT_EQ(bytes.endsWith(QByteArray(1, '\0')), c.owner == nullptr);
        DataStream in(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
        auto back = LoadPenNode(in);
        ASSERT_TRUE(back);
        EXPECT_EQ(Saved(*back), bytes);
        EXPECT_EQ(Saved(*back->Clone()), bytes);
        // Every shorter prefix of the record must fail to load.
        for (int n = 0; n < bytes.size(); ++n) {
            DataStream cut(reinterpret_cast<const uint8_t*>(bytes.constData()), n);
            EXPECT_FALSE(LoadPenNode(cut)) << n;
        }
        (void)body;
        (void)textRecord;
    }
}

TEST(PhoneticizedText, DrawsThePictureOrElseTheText)
{
    ASSERT_TRUE(RegisterFigureKinds());
    Renderer owner;
    PenNode_Phoneticize withPicture(MakeText(&owner, QStringLiteral("我们")));
    PenNode_Phoneticize plain(MakeText(nullptr, QStringLiteral("我们")));
    for (PenNode_Phoneticize* p : {&withPicture, &plain}) {
        QImage img(300, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter painter(&img);
        p->Draw(painter);
        painter.end();
        int blue = 0, dark = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                const QRgb c = img.pixel(x, y);
                blue += c == qRgb(0, 0, 255);
                dark += qRed(c) < 100 && qBlue(c) < 100;
            }
        // With a picture, exactly its 120 x 90 pixels are pure blue. Without one, the text is
        // drawn in its dark colour and no pure blue appears.
        if (p == &withPicture) {
            EXPECT_EQ(blue, 120 * 90);
        } else {
            EXPECT_EQ(blue, 0);
            EXPECT_GT(dark, 20);
        }
    }
}

} // namespace
