/*
 * Tests the conversions between numbers and text. FormatFloatText writes fixed notation as printf
 * does, rounds exact ties to even, turns NaN and infinity into zeros, and ignores the C locale.
 * The parsers take the leading decimal number and skip leading whitespace. They accept no hex, inf
 * or nan, clamp overflow to the largest finite value, and saturate integers. The QString and
 * std::string overloads are checked against the same expectations.
 */
#include "NumberText.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

TEST(NumberText, FloatTextIsPrintfFixed)
{
    struct Case { double v; int decimals; const char* text; } cases[] = {
        {2.0, 6, "2.000000"},
        {0.1, 6, "0.100000"},
        {double(0.1f), 6, "0.100000"},
        {360.0, 6, "360.000000"},
        {-1.5, 6, "-1.500000"},
        {-0.0, 6, "-0.000000"},
        {0.0000001, 6, "0.000000"},
        {1e20, 6, "100000000000000000000.000000"},
        {0.25, 1, "0.2"},   // exact ties round to even, as printf does
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {-7.25, 2, "-7.25"},
        {std::numeric_limits<double>::quiet_NaN(), 6, "0.000000"},
        {std::numeric_limits<double>::infinity(), 6, "0.000000"},
        {-std::numeric_limits<double>::infinity(), 1, "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatFloatText(c.v, c.decimals), QString::fromLatin1(c.text));
        EXPECT_EQ(FormatFloatText8(c.v, c.decimals), std::string(c.text));
    }
    // FLT_MAX has 39 integer digits and DBL_MAX has 309. The extra 7 characters are the point and
    // the six decimals that the one-argument call writes.
    EXPECT_EQ(FormatFloatText(double(FLT_MAX)).size(), 39 + 7);
    EXPECT_EQ(FormatFloatText(DBL_MAX).size(), 309 + 7);
}

TEST(NumberText, IntText)
{
    struct Case { int v; const char* text; } cases[] = {
        {0, "0"}, {42, "42"}, {-17, "-17"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatIntText(c.v), QString::fromLatin1(c.text));
        EXPECT_EQ(FormatIntText8(c.v), std::string(c.text));
    }
}

TEST(NumberText, FloatParsingTakesTheLeadingNumber)
{
    // An exponent without digits is ignored, so "1e" gives 1. A comma ends the number, so "1,5"
    // gives 1. Long runs of zeros in an exponent are read as their value, so
    // "1e-0000000000000000001" gives 0.1. A huge exponent clamps to DBL_MAX, or to 0 when the
    // mantissa is zero.
    struct Case { const char* text; double v; } cases[] = {
        {"1.5", 1.5}, {"  3.5abc", 3.5}, {"\t\n 7", 7}, {"-.5", -0.5}, {"+2", 2}, {"5.", 5},
        {".", 0}, {"-", 0}, {"", 0}, {"abc", 0}, {"e5", 0}, {"- 5", 0},
        {"1e", 1}, {"1e+", 1}, {"1.5e-3", 0.0015}, {"2E2x", 200},
        {"1,5", 1}, {"1.#INF00", 1}, {"0x10", 0}, {"inf", 0}, {"nan", 0},
        {"1e400", DBL_MAX}, {"-1e400", -DBL_MAX}, {"1e-400", 0}, {"0e999999999999", 0},
        {"1e-0000000000000000001", 0.1}, {"5e+00000000000000000000", 5}, {"1e99999999999999999999", DBL_MAX},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFloatText(QString::fromLatin1(c.text)), c.v);
        EXPECT_EQ(ParseFloatText(std::string(c.text)), c.v);
    }
    // A digit outside ASCII ends the number before it starts, giving 0.
    EXPECT_EQ(ParseFloatText(QStringLiteral("\u0663")), 0.0);   // only ASCII digits count
}

// Short decimals take a quicker path than long ones: both must give the correctly rounded
// value, at and past the digit counts where the paths part.
TEST(NumberText, DecimalsRoundTheSameWhateverTheirLength)
{
    std::vector<std::string> texts = {
        "123456789012345",  "1234567890123456", "0.123456789012345", "0.1234567890123456",
        "9007199254740993", "0.0000000000000000000001", "0.00000000000000000000001",
        "999999999999999.9", "0.30000000000000004", "-0.000000",
    };
    // A fixed linear congruential step makes the same 40000 texts on every run. The first text is
    // a float whose integer mantissa lies within ±1000000, scaled by a power of two from -20 to
    // 11. The second is seed/977 written with 1 to 20 decimals.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float f = std::ldexp(float(seed % 2000001) - 1000000.0f, int(seed >> 27) - 20);
        texts.push_back(FormatFloatText8(f));
        texts.push_back(FormatFloatText8(double(seed) / 977.0, 1 + int(seed % 20)));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        double expected = 0.0;
        // std::from_chars gives the correctly rounded expected value. It is computed on the
        // unsigned part and then negated, so "-0.000000" expects negative zero, and the signbit
        // check catches a parser that returns +0.
        std::from_chars(text.data() + (text[0] == '-'), text.data() + text.size(), expected);
        if (text[0] == '-')
            expected = -expected;
        const double parsed = ParseFloatText(text);
        ASSERT_EQ(std::signbit(parsed), std::signbit(expected));
        ASSERT_EQ(parsed, expected);
    }
}

TEST(NumberText, IntParsingIsAtoiAndSaturates)
{
    // Reading stops at the first non-digit, so "3.9" gives 3. Values past the int range saturate
    // at INT_MAX or INT_MIN instead of wrapping, and any number of leading zeros is accepted.
    struct Case { const char* text; int v; } cases[] = {
        {"42", 42}, {"  -17xyz", -17}, {"+5", 5}, {"3.9", 3}, {"", 0}, {"abc", 0}, {"- 5", 0},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN}, {"-99999999999", INT_MIN},
        {"0000000000000000000000012", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIntText(QString::fromLatin1(c.text)), c.v);
        EXPECT_EQ(ParseIntText(std::string(c.text)), c.v);
    }
}

TEST(NumberText, SameTextUnderAGermanLocale)
{
    const double values[] = {1234.5, -0.125, 2.0, 1e-3};
    QStringList inC;
    for (double v : values)
        inC << FormatFloatText(v);
    // The name returned by setlocale may be overwritten by the next setlocale call, so it is
    // copied into a std::string before the locale changes.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not available";
    QStringList inDe;
    std::string de8;
    for (double v : values) {
        inDe << FormatFloatText(v);
        de8 += FormatFloatText8(v) + ' ';
    }
    const double parsed = ParseFloatText(QStringLiteral("2.5"));
    const double parsed8 = ParseFloatText(std::string("2.5"));
    // The C locale is restored before any check runs, so a failed expectation cannot leave the
    // German locale in place for later tests. The checks then show that neither formatting nor
    // parsing picks up the comma as the decimal point.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(inDe, inC);
    EXPECT_EQ(de8, "1234.500000 -0.125000 2.000000 0.001000 ");
    EXPECT_EQ(parsed, 2.5);
    EXPECT_EQ(parsed8, 2.5);
}
