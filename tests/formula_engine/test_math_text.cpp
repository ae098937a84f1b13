/*
 * Tests the math-text helpers: font creation per size level, text measuring, number formatting,
 * variable lookup, text and radical geometry, the formula colour, and drawing onto a QImage. The
 * MathTextTest fixture builds the fonts before each test and puts the colour back to red after it,
 * because both are shared state that the tests change. Drawing tests paint on a white image and
 * then check single pixels or scan for any non-white pixel.
 */
#include "MathText.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class MathTextTest : public ::testing::Test {
protected:
    // Every fixture test measures or draws with these fonts at base size 16, so a failure here
    // aborts the test.
    void SetUp() override { ASSERT_TRUE(CreateMathFonts(16)); }
    // Resets the shared formula colour to its default red so a colour set by one test does not
    // leak into the next.
    void TearDown() override { SetMathTextColor(Color(255, 255, 0, 0)); }
};

TEST_F(MathTextTest, LevelFontsHalveFromTheBaseSize)
{
    // Each level halves the last one: 16, 8, 4, 2, 1. Indexing this array by level requires
    // kMathLevelCount to be at most 5.
    const double expected[] = {16, 8, 4, 2, 1};
    for (int level = 0; level < kMathLevelCount; ++level) {
        const QFont* f = GetMathFont(level);
        ASSERT_NE(f, nullptr) << level;
        EXPECT_DOUBLE_EQ(f->pointSizeF(), expected[level]) << level;
        EXPECT_EQ(f->family(), QStringLiteral("Times New Roman"));
        EXPECT_FALSE(f->bold());
        EXPECT_FALSE(f->italic());
    }
    // Levels just outside the range, 5 and -1, give null rather than a font.
    EXPECT_EQ(GetMathFont(5), nullptr);
    EXPECT_EQ(GetMathFont(-1), nullptr);
}

TEST_F(MathTextTest, SizeThatIsNoNumberLeavesNoFonts)
{
    // Zero, negative and NaN sizes are all refused, and the loop checks that fonts made earlier at
    // size 16 are gone afterwards.
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(CreateMathFonts(bad));
        for (int level = 0; level < kMathLevelCount; ++level)
            EXPECT_EQ(GetMathFont(level), nullptr);
        // Without a font a text is one pixel wide and nothing high.
        const MathTextSize m = MeasureMathText(QStringLiteral("x"), GetMathFont(0));
        // The width of 1 is the extra pixel that measuring adds on top of a zero text width.
        EXPECT_EQ(m.width, 1);
        EXPECT_EQ(m.height, 0);
    }
    // Shows that a valid size works again after a run of refused sizes.
    EXPECT_TRUE(CreateMathFonts(16));
}

TEST_F(MathTextTest, MeasureAddsOnePixelAndSmallerLevelsAreSmaller)
{
    const MathTextSize big = MeasureMathText(QStringLiteral("sin"), GetMathFont(0));
    const MathTextSize small = MeasureMathText(QStringLiteral("sin"), GetMathFont(1));
    EXPECT_GT(big.width, 1);
    EXPECT_GT(big.height, 0);
    EXPECT_LT(small.width, big.width);
    EXPECT_LT(small.height, big.height);
    // An empty text still measures 1 wide, which is only the added pixel.
    EXPECT_EQ(MeasureMathText(QString(), GetMathFont(0)).width, 1);
    // MathAHeight matches the height of a capital A measured at level 0.
    EXPECT_EQ(MathAHeight(), MeasureMathText(QStringLiteral("A"), GetMathFont(0)).height);
}

// With float precision, trailing zeros and a bare decimal point are dropped, and tiny values use a
// short exponent such as 1e-7, with no plus sign and no padded digits.
TEST(FormatMathNumber, TrimsZerosAndPoint)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},   {-0.0f, "0"},        {2.5f, "2.5"},   {3.0f, "3"},  {-0.25f, "-0.25"},
        {100.0f, "100"}, {1.5f, "1.5"},     {-2.0f, "-2"},   {1e-7f, "1e-7"}, {-1e-7f, "-1e-7"},
        {10.0f, "10"}, {0.125f, "0.125"},   {1000000.0f, "1000000"}, {1e20f, "1e20"},
        {0.3f, "0.3"}, {1234567.0f, "1234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMathNumber(c.value, kMathFloatDigits), QString::fromLatin1(c.text)) << c.value;
}

// No value that is not zero shows as 0, and no digit shows that a double does not hold;
// ordinary values keep their six-decimal form.
TEST(FormatMathNumber, ShowsWhatTheComputationHolds)
{
    // Below 0.000001 the output switches to an exponent with up to 15 significant digits. In
    // between, six decimals apply, so 0.0000015 rounds to 0.000002. Infinity shows as "0".
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0 / 3000000, "3.33333333333333e-7"},
        {1e-7, "1e-7"},
        {std::pow(0.5, 30), "9.31322574615479e-10"},
        {-4e-7, "-4e-7"},
        {0.000001, "0.000001"},
        {0.0000015, "0.000002"},
        {1.0 / 3, "0.333333"},
        {1e23, "1e23"},
        {123456789.0 * 987654321.0, "1.21932631112635e17"},
        {-123456789.0 * 987654321.0, "-1.21932631112635e17"},
        {123456790, "123456790"},
        {999999999999999, "999999999999999"},
        {1234567890123.456, "1234567890123.46"},
        {1e15, "1e15"},
        {0.49999999999999994, "0.5"},
        {2.25, "2.25"},
        {-0.0, "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMathNumber(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Matching is on the whole name and is case-sensitive: "X" and "xy" both miss, and an empty list
// never matches.
TEST(FindMathVariable, ExactAndCaseSensitive)
{
    const QStringList names{QStringLiteral("x"), QStringLiteral("y")};
    EXPECT_TRUE(FindMathVariable(names, QStringLiteral("x")));
    EXPECT_FALSE(FindMathVariable(names, QStringLiteral("X")));
    EXPECT_FALSE(FindMathVariable(names, QStringLiteral("xy")));
    EXPECT_FALSE(FindMathVariable({}, QStringLiteral("x")));
}

// Worked example: for a text of height h at top 100, a box of height h gives top 102, and a box 20
// taller is centred, (20)/2 = 10, giving 110.
TEST_F(MathTextTest, TextBoxSitsTwoBelowTopOrCentred)
{
    const QFont* f = GetMathFont(0);
    const int h = MeasureMathText(QStringLiteral("x"), f).height;
    // Box exactly as high as the text: 2 pixels below the top.
    EXPECT_EQ(MathTextBox(QStringLiteral("x"), f, 0, 100, 50, 100 + h), RectLTRB(0, 102, 50, 102 + h));
    // Box 20 pixels higher than the text: centred, 10 below the top.
    EXPECT_EQ(MathTextBox(QStringLiteral("x"), f, 0, 100, 50, 120 + h), RectLTRB(0, 110, 50, 110 + h));
    // Box lower than the text: 2 below the top as well.
    EXPECT_EQ(MathTextBox(QStringLiteral("x"), f, 0, 100, 50, 101).top, 102);
}

TEST_F(MathTextTest, RadicalSignPoints)
{
    // The stroke starts at the bottom-left (10,60), makes a small tick up to 50 and back down,
    // rises to the top at x=25, then runs along the top edge to the right edge at 100.
    const std::vector<PointI> expected{{10, 60}, {15, 50}, {20, 60}, {25, 20}, {100, 20}};
    EXPECT_EQ(MathRadicalPoints(10, 20, 100, 60), expected);
    EXPECT_EQ(MathLineWidth(), 1);   // 16 / 15
    ASSERT_TRUE(CreateMathFonts(45));
    // The line width follows the base size: 45 / 15 = 3.
    EXPECT_EQ(MathLineWidth(), 3);
}

TEST_F(MathTextTest, FormulaColourDefaultsToRedAndIsUsedForDrawing)
{
    EXPECT_EQ(GetMathTextColor(), Color(255, 255, 0, 0));
    QImage img(120, 80, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    // Blue is set here so the drawn pixels can be told apart from the red default.
    SetMathTextColor(Color(255, 0, 0, 255));
    {
        QPainter p(&img);
        // The line is drawn over the same rectangle as the radical points, so its top stroke
        // covers y = 20 while the inside at y = 40 stays white.
        DrawMathLine(p, GetMathTextColor(), 10, 20, 100, 60);
    }
    // The top stroke of the radical runs along y = 20.
    EXPECT_EQ(img.pixelColor(60, 20), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(60, 40), QColor(Qt::white));
}

TEST_F(MathTextTest, DrawMathTextWithoutFontDrawsNothing)
{
    QImage img(60, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QImage before = img;
    {
        QPainter p(&img);
        // With a null font nothing is drawn; the image is then compared with the copy taken
        // before.
        DrawMathText(p, QStringLiteral("W"), GetMathTextColor(), true, 0, 0, 60, 40, nullptr);
    }
    EXPECT_EQ(img, before);
    {
        QPainter p(&img);
        DrawMathText(p, QStringLiteral("W"), GetMathTextColor(), true, 0, 0, 60, 40, GetMathFont(0));
    }
    EXPECT_NE(img, before);
}

TEST_F(MathTextTest, TextWiderThanItsBoxIsCentredAndNotCut)
{
    QImage img(100, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // The box spans only x 49 to 51, far narrower than a "W", so the glyph must spill out on
        // both sides, centred near x = 50.
        DrawMathText(p, QStringLiteral("W"), GetMathTextColor(), true, 49, 0, 51, 40, GetMathFont(0));
    }
    // The start values (width and -1) are replaced by the first non-white pixel found.
    int minX = img.width(), maxX = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_LT(minX, 45);
    EXPECT_GT(maxX, 55);
    EXPECT_NEAR((minX + maxX) / 2.0, 50, 2);
}

TEST_F(MathTextTest, StretchedGlyphFillsItsBox)
{
    QImage img(100, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // The glyph is stretched into x 10..30 and y 10..190; every ink pixel must stay inside x
        // 10..30.
        DrawStretchedGlyphTo(p, QStringLiteral("("), 10, 10, 30, 190, GetMathFont(0));
    }
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                if (top < 0)
                    top = y;
                bottom = y;
                EXPECT_GE(x, 10);
                EXPECT_LT(x, 31);
            }
        }
    }
    ASSERT_GE(top, 0);
    // A parenthesis drawn 18 pixels high becomes well over a hundred.
    EXPECT_GT(bottom - top, 100);
}

} // namespace
