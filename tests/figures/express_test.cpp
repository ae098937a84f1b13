// The curve's evaluator: one table of expressions with their values or failures, the
// checks, the variable, and inputs that must end quickly instead of looping.

#include "Express.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

struct Case {
    const char* text;
    std::optional<double> value;   // none: the expression fails
    double tolerance = 1e-6;
};

const Case kCases[] = {
    // The documented behaviour.
    {"sin[30]", 0.5},
    {"asin[0.5]", 30.0, 1e-4},
    {"log[2,8]", 3.0},
    {"log[8]", std::nullopt},
    {"sin[1,2]", std::nullopt},
    {"pow[2,10]", 1024.0},
    {"pow[-4,0.5]", std::nullopt},
    {"sign[-3]", -1.0},
    {"sign[0]", 0.0},
    {"2*3+4", 10.0},
    {"2*3*4", 24.0},
    {"1-2-3", -4.0},
    {"1--2", 3.0},
    {"2*-3", -6.0},
    {"-2+3", 1.0},
    {"-2*3-1", -7.0},
    {"1-3*(1-2)", 4.0},
    {"1-6/(1-3)", 4.0},
    {"3*(1-2)", -3.0},
    {"-sin[30]", -0.5},
    {"2*sin[-30]", -1.0},
    {"PI", 3.1415926},
    {"E", 2.71828},
    {"2*3+", 6.0},
    {"2+", std::nullopt},
    {"*2", std::nullopt},
    {"0.0000001*1", 0.0},
    {"1/0", std::nullopt},
    {"1/(1-1)", std::nullopt},
    {"sinh[30]", std::nullopt},
    {")1(", std::nullopt},
    {"()", std::nullopt},
    {"[]", std::nullopt},
    {"cost", std::nullopt},
    {"sin[cos[0]*90]", 1.0},
    {"exp[0]+cos[60]", 1.5},
    {"tan[45]", 1.0, 1e-5},
    {"atan[1]", 45.0, 1e-4},
    {"(1+2)*(3+4)", 21.0},
    {"pow[(1+1),3]", 8.0},
    // A negative group after "*" or "/" keeps its sign, even behind another "*" or a group.
    {"1*3*(1-2)", -3.0},
    {"4/2*sin[-30]", -1.0},
    {"(1.5-1)*(1.5-2)", -0.25},
    {"(0-2)/(0-4)", 0.5},
    {"2*(0-3)*(0-4)", 24.0},
    // A call can be the second argument of another.
    {"pow[2,sin[30]]", std::sqrt(2.0)},
    {"log[10,pow[10,3]]", 3.0},
    // A value that is not a finite number fails, so a curve skips it.
    {"log[1,5]", std::nullopt},
    {"pow[-8,1/3]", std::nullopt},
    {"exp[1000]", std::nullopt},
    // A leading minus subtracted from 0 once only.
    {"-1+-2", -3.0},
    {"-1-2+3", 0.0},
    // A "-" right after an operator is the sign of the number behind it, on the left of a
    // product or quotient as on its right.
    {"1+-2*-3", 7.0},
    {"1--2*3", 7.0},
    {"1+-2*3", -5.0},
    {"1--2*-3", -5.0},
    {"2--3/-3", 1.0},
    {"1-2*-3*-1", -5.0},
    // A negative value after a sign of its own: the two signs are one.
    {"-(1-2)", 1.0},
    {"-sin[-30]", 0.5},
    {"2*-(1-3)", 4.0},
    {"1-(-(1-2))", 0.0},
    {"pow[-(0-2),2]", 4.0},
    {"+(0-2)*3", -6.0},
};

TEST(Express, ExpressionsGiveTheirValuesOrFail)
{
    const CExpress e;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        double v = 12345.0;
        const bool ok = e.Evaluate(v, QString::fromLatin1(c.text));
        ASSERT_EQ(ok, c.value.has_value());
        if (ok) {
            EXPECT_NEAR(v, *c.value, c.tolerance);
        }
    }
}

// Calls whose brackets cross a group pass the check but cannot be computed; they fail
// instead of looping, and so do other malformed texts that pass the bracket counts.
TEST(Express, CrossedBracketsAndGroupsFailInsteadOfLooping)
{
    const CExpress e;
    for (const char* text : {"sin[(1+2]*3)", "(sin[30)]", "pow[(2,3])", "((sin[1)])", "sin[cos[(30]])"}) {
        SCOPED_TRACE(text);
        double v = 0;
        EXPECT_FALSE(e.Evaluate(v, QString::fromLatin1(text)));
    }
}

TEST(Express, TheVariableTakesItsValueWithItsSign)
{
    const CExpress e;
    struct At {
        const char* text;
        double x;
        double value;
    } cases[] = {
        {"2*X", -1.5, -3.0},
        {"(X-1)*(X-2)", 1.5, -0.25},
        {"pow[X,2]/4-1", 4.0, 3.0},
        {"sin[X]", 90.0, 1.0},
        {"X-X", -7.0, 0.0},
    };
    for (const At& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0;
        ASSERT_TRUE(e.EvaluateAt(v, QString::fromLatin1(c.text), QStringLiteral("X"), c.x));
        EXPECT_NEAR(v, c.value, 1e-6);
    }
}

// Every operator and function with the variable below zero, at zero and above it, against
// the same computation in double: the value goes in as one number whatever its sign and
// whatever stands before it. (The values have six decimals or fewer, as the text keeps.)
TEST(Express, EveryOperatorAndFunctionTakesNegativeValues)
{
    static constexpr double degree = 3.1415926 / 180.0;
    const struct {
        const char* text;
        double (*f)(double);
    } cases[] = {
        {"X", [](double x) { return x; }},
        {"-X", [](double x) { return -x; }},
        {"1+X", [](double x) { return 1 + x; }},
        {"1-X", [](double x) { return 1 - x; }},
        {"X+1", [](double x) { return x + 1; }},
        {"X-1", [](double x) { return x - 1; }},
        {"2*X", [](double x) { return 2 * x; }},
        {"X*2", [](double x) { return x * 2; }},
        {"2/X", [](double x) { return 2 / x; }},
        {"X/2", [](double x) { return x / 2; }},
        {"X*X", [](double x) { return x * x; }},
        {"1+X*X", [](double x) { return 1 + x * x; }},
        {"1-X*X", [](double x) { return 1 - x * x; }},
        {"0-X*X", [](double x) { return 0 - x * x; }},
        {"1-(X*X)", [](double x) { return 1 - x * x; }},
        {"1-X/2", [](double x) { return 1 - x / 2; }},
        {"2-X*3+X", [](double x) { return 2 - x * 3 + x; }},
        {"X-X*X", [](double x) { return x - x * x; }},
        {"X*X*X", [](double x) { return x * x * x; }},
        {"1-X*X*X", [](double x) { return 1 - x * x * x; }},
        {"X/X", [](double x) { return x / x; }},
        {"1/X/X", [](double x) { return 1 / x / x; }},
        {"1+X/X*X", [](double x) { return 1 + x / x * x; }},
        {"(X+1)*(X-1)", [](double x) { return (x + 1) * (x - 1); }},
        {"1-(X)*X", [](double x) { return 1 - x * x; }},
        {"sin[X]", [](double x) { return std::sin(x * degree); }},
        {"cos[X]", [](double x) { return std::cos(x * degree); }},
        {"tan[X]", [](double x) { return std::tan(x * degree); }},
        {"exp[X]", [](double x) { return std::exp(x); }},
        {"log[2,X]", [](double x) { return std::log(x) / std::log(2.0); }},
        {"log[2,0-X]", [](double x) { return std::log(-x) / std::log(2.0); }},
        {"asin[X]", [](double x) { return std::asin(x) / degree; }},
        {"acos[X]", [](double x) { return std::acos(x) / degree; }},
        {"atan[X]", [](double x) { return std::atan(x) / degree; }},
        {"sign[X]", [](double x) { return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0; }},
        {"pow[X,2]", [](double x) { return x * x; }},
        {"pow[X,3]", [](double x) { return x * x * x; }},
        {"pow[2,X]", [](double x) { return std::pow(2.0, x); }},
        {"pow[1-X*X,0.5]", [](double x) { return std::sqrt(1 - x * x); }},
        {"1-sin[X]*X", [](double x) { return 1 - std::sin(x * degree) * x; }},
        {"X*exp[X]-1", [](double x) { return x * std::exp(x) - 1; }},
        {"1+sign[X]*X", [](double x) { return 1 + std::fabs(x); }},
        {"2-X*cos[X*X]", [](double x) { return 2 - x * std::cos(x * x * degree); }},
        {"(-X)*2", [](double x) { return -x * 2; }},
        {"2*-X", [](double x) { return 2 * -x; }},
        {"1--X*X", [](double x) { return 1 + x * x; }},
        {"sin[-X]", [](double x) { return std::sin(-x * degree); }},
        {"pow[-X,3]", [](double x) { return -x * -x * -x; }},
    };
    const CExpress e;
    for (const auto& c : cases) {
        for (double x : {-3.0, -1.0, -0.5, -0.125, 0.0, 0.25, 0.5, 2.0}) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(x));
            const double want = c.f(x);
            double v = 12345.0;
            const bool ok = e.EvaluateAt(v, QString::fromLatin1(c.text), QStringLiteral("X"), x);
            ASSERT_EQ(ok, std::isfinite(want)) << v;
            if (ok) {
                EXPECT_NEAR(v, want, 1e-5 * std::max(1.0, std::fabs(want)));
            }
        }
    }
}

TEST(Express, CheckSyntaxReplacesConstantsOnlyWhenValid)
{
    const CExpress e;
    QString good = QStringLiteral("PI*X+E");
    EXPECT_NE(e.CheckSyntax(good), 0);
    EXPECT_EQ(good, QStringLiteral("3.1415926*X+2.71828"));
    QString bad = QStringLiteral("PI*(X");
    EXPECT_EQ(e.CheckSyntax(bad), 0);
    EXPECT_EQ(bad, QStringLiteral("PI*(X"));
    // Evaluate works on a copy.
    const QString typed = QStringLiteral("2*PI");
    double v = 0;
    ASSERT_TRUE(e.Evaluate(v, typed));
    EXPECT_EQ(typed, QStringLiteral("2*PI"));
}

TEST(Express, TextsTooLongOrWithTheMarkerAreRefused)
{
    const CExpress e;
    double v = 0;
    QString longSum = QStringLiteral("1");
    while (longSum.size() <= CExpress::kMaxLength)
        longSum += QStringLiteral("+1");
    EXPECT_FALSE(e.Evaluate(v, longSum));
    EXPECT_TRUE(e.Evaluate(v, longSum.left(CExpress::kMaxLength - 1)));
    EXPECT_FALSE(e.Evaluate(v, QStringLiteral("1+") + QChar(0xFFFF)));
    // A long sum of the variable still computes once its numbers are in.
    QString manyX = QStringLiteral("X");
    while (manyX.size() + 2 <= CExpress::kMaxLength)
        manyX += QStringLiteral("+X");
    ASSERT_TRUE(e.EvaluateAt(v, manyX, QStringLiteral("X"), 1.0));
    EXPECT_NEAR(v, double((manyX.size() + 1) / 2), 1e-6);
}

// What the language does not know is refused, never read as far as a number goes: "X^2"
// would otherwise be X, and "2X" the digits of 2 and x run together.
TEST(Express, TextOutsideTheLanguageIsRefusedWithItsPlace)
{
    const CExpress e;
    struct Typed {
        const char* text;
        int start;    // -1: the whole text belongs
        int length;
    } cases[] = {
        {"X^2-2*X+1", 1, 1},
        {"pow[X,2]-2*X+1", -1, 0},
        {"2X+1", 1, 1},
        {"X2", 1, 1},
        {"X*X", -1, 0},
        {"(X)(X)", 3, 1},
        {"sin[X]*PI+E", -1, 0},
        {"2PI", 1, 2},
        {"PIX", 2, 1},
        {"Sin[X]", 0, 3},
        {"sinh[X]", 0, 4},
        {"sin(X)", 0, 3},
        {"y=X", 0, 1},
        {"x*2", 0, 1},
        {"3\u00d7X", 1, 1},
        {"X\u00b2", 1, 1},
        {"2e3*X", -1, 0},
        {" 2 * X ", -1, 0},
        {"1;2", 1, 1},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const CExpress::Span s = CExpress::UnknownPart(text, QStringLiteral("X"));
        EXPECT_EQ(s.start, c.start);
        EXPECT_EQ(s.length, c.length);
        EXPECT_EQ(e.CheckSyntaxWith(text, QStringLiteral("X")) != 0, c.start < 0);
        double v = 0;
        if (c.start >= 0) {
            EXPECT_FALSE(e.EvaluateAt(v, text, QStringLiteral("X"), 0.5));
        }
    }
    // With the variable given its value the text is numbers alone.
    double v = 0;
    EXPECT_FALSE(e.Evaluate(v, QStringLiteral("0.5^2")));
    ASSERT_TRUE(e.EvaluateAt(v, QStringLiteral("pow[X,2]-2*X+1"), QStringLiteral("X"), 3.0));
    EXPECT_NEAR(v, 4.0, 1e-6);
    ASSERT_TRUE(e.Evaluate(v, QStringLiteral("2e3*1")));
    EXPECT_EQ(v, 2000.0);
}

TEST(Express, ReadNumberTakesTheLongestNumericPrefix)
{
    EXPECT_EQ(CExpress::ReadNumber(QStringLiteral("-2.5]x")), -2.5);
    EXPECT_EQ(CExpress::ReadNumber(QStringLiteral("1e3")), 1000.0);
    EXPECT_EQ(CExpress::ReadNumber(QStringLiteral("7e")), 7.0);
    EXPECT_EQ(CExpress::ReadNumber(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(CExpress::ReadNumber(QStringLiteral("")), 0.0);
}

} // namespace
