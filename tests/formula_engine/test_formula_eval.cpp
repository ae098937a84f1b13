/*
 * Tests number evaluation of formula trees: plain rows of numbers and operators, structured kinds,
 * the token evaluator and its joining of adjacent values, and how values are formatted for
 * display. The record tests follow the order the code needs: SetRoot and Layout first, then
 * CollectVariables, SetVariableValues, Calculate and LayoutValueRows. SetVariableValues builds a
 * result row in which each variable is replaced by its number. Calculate works from that row, so
 * it fails until the row exists.
 */
#include "MathEval.h"
#include "MathTestUtil.h"
#include "MathText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mt;

namespace {

// One-character operator strings built from code points, so the sources stay ASCII and the cases
// can concatenate them into rowOf notation.
const QString kTimes = QString(QChar(0x00D7));
const QString kDivide = QString(QChar(0x00F7));
const QString kDegree = QString(QChar(0x00B0));
const QString kMinusSign = QString(QChar(0x2212));
const QString kInvisibleTimes = QString(QChar(0x2062));

// A row from a short notation: numbers, operators and function words separated by blanks.
std::unique_ptr<CRowNode> rowOf(const QString& text)
{
    // Each blank-separated token goes to a leaf by a fixed order of checks. A whole parse as a
    // double gives a number, and a single letter gives an identifier. Anything else becomes an
    // operator, so "sin", "tg", "+" and the degree sign are all operators. For example "2 sin 30"
    // gives num 2, op sin, num 30, and an empty text gives an empty row.
    auto r = std::make_unique<CRowNode>();
    for (const QString& t : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        t.toDouble(&isNumber);
        if (isNumber)
            r->AddChild(num(t));
        else if (t.size() == 1 && t[0].isLetter())
            r->AddChild(id(t));
        else
            r->AddChild(op(t));
    }
    return r;
}

// Text in rowOf notation, whether evaluation should succeed, and the expected value, which is
// checked only on success.
struct EvalCase {
    QString text;
    bool ok;
    double value;
};

// Angles are in degrees (sin 30 is 0.5), and a trailing degree sign is accepted. Adjacent values
// multiply ("2 3" is 6), and chains of minus and division go left to right. Tangent fails at odd
// multiples of 90 and cotangent at multiples of 180. Overflow (1e308 * 10) fails, but 1e39
// succeeds, past the float range.
TEST(FormulaEvaluation, RowsOfNumbersAndOperators)
{
    const EvalCase cases[] = {
        {"2 + 3 " + kTimes + " 4", true, 14},
        {"10 - 4 - 3", true, 3},
        {"8 " + kDivide + " 4 " + kDivide + " 2", true, 1},
        {"2 * 3 + 1", true, 7},
        {"1 + 2 * 3 - 4", true, 3},
        {"- 3 + 5", true, 2},
        {"+ 4", true, 4},
        {"sin 30", true, 0.5},
        {"cos 60 " + kDegree, true, 0.5},
        {"30 " + kDegree, true, 30},
        {"tg 45", true, 1},
        {"tan 45", true, 1},
        {"ctg 45", true, 1},
        {"1 " + kDivide + " 3 " + kTimes + " 3", true, 1},
        {"2 3", true, 6},
        {"- sin 30", true, -0.5},
        {"1 + sin 30", true, 1.5},
        {"cos 60 + sin 30", true, 1},
        {"2 * sin 30", true, 1},
        {"sin 30 * 2", true, 1},
        {"sin 30 " + kDivide + " 2", true, 0.25},
        {"2 - - 3", true, 5},
        {"2 * - 3", true, -6},
        {"- 2 * 3", true, -6},
        {"sin - 30", true, -0.5},
        {"sin sin 30", true, std::sin(0.5 * M_PI / 180)},
        {"2 sin 30 " + kDegree, true, 1},
        {"8 - 2 - 1", true, 5},
        {"8 " + kDivide + " 2 * 2", true, 8},
        {"tan 90", false, 0},
        {"tan 270", false, 0},
        {"tan - 90", false, 0},
        {"tan 450", false, 0},
        {"tan 135", true, -1},
        {"sin 180", true, 0},
        {"cos 90", true, 0},
        {"sin 150", true, 0.5},
        {"sin 1e300", true, std::sin(std::fmod(1e300, 360.0) * M_PI / 180)},
        {"1 " + kDivide + " 0", false, 0},
        {"2 +", false, 0},
        {"2 " + kTimes + " - 3", true, -6},
        {"2 - ", false, 0},
        {"2 " + kTimes, false, 0},
        {"- ", false, 0},
        {"sin " + kDegree, false, 0},
        {kTimes + " 2", false, 0},
        {kDivide + " 2", false, 0},
        {kDegree + " 2", false, 0},
        {"2 sin 30", true, 1},
        {"2 = 3", false, 0},
        {"2 ! 3", false, 0},
        {"sin", false, 0},
        {"", false, 0},
        {"ctg 0", false, 0},
        {"ctg 180", false, 0},
        {"ctg 90", true, 0},
        {"3 " + kMinusSign + " 1", true, 2},
        {kMinusSign + " 2", true, -2},
        {"2 " + kInvisibleTimes + " 5", true, 10},
        {"1e308 * 10", false, 0},
        {"100000000000000000000000000000000000000 * 10", true, 1e39},
        {"0.1 + 0.2", true, 0.3},
        {"0.1 + 0.2 - 0.3", true, 0},
        {"sin 30 - 0.5", true, 0},
        {"1 - 0.9999999", true, 1e-7},
        {"1000000000000000 + 1 - 1000000000000000", true, 1},
        {"123456789 + 1", true, 123456790},
    };
    for (const auto& c : cases) {
        // Preset to a value no case produces, so an output the evaluator never wrote cannot pass
        // as a result.
        double v = -12345;
        const bool ok = rowOf(c.text)->Evaluate(v);
        EXPECT_EQ(ok, c.ok) << c.text.toStdString();
        if (c.ok && ok) {
            // The tolerance is relative for large values. For 1e39 it is 1e-9 * 1e39 = 1e30, and
            // for anything of size up to 1 it stays 1e-9.
            EXPECT_NEAR(v, c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.text.toStdString();
        }
    }
}

// Values stay doubles from start to end; only what is shown is rounded: to six decimals,
// or past what they show to fifteen significant digits.
TEST(FormulaEvaluation, ValuesStayWholeUntilShown)
{
    const struct {
        const char* what;
        NodePtr node;
        const char* shown;
    } cases[] = {
        {"1/3000000*3000000",
         row(sub(kMathFraction, num("1"), num("3000000")), op(kTimes), num("3000000")), "1"},
        {"1/(1/3000000)", sub(kMathFraction, num("1"), sub(kMathFraction, num("1"), num("3000000"))), "3000000"},
        {"123456789+1", row(num("123456789"), op("+"), num("1")), "123456790"},
        {"sqrt(2)*sqrt(2)", row(sub(kMathSqrt, num("2")), op(kTimes), sub(kMathSqrt, num("2"))), "2"},
        {"1/3*3", row(num("1"), op(kDivide), num("3"), op(kTimes), num("3")), "1"},
        {"0.0000001*10", row(num("0.0000001"), op(kTimes), num("10")), "0.000001"},
        {"sin 180", row(op("sin"), num("180")), "0"},
        {"sin 30 * 2", row(op("sin"), num("30"), op("*"), num("2")), "1"},
        {"0.1+0.2-0.3", row(num("0.1"), op("+"), num("0.2"), op("-"), num("0.3")), "0"},
        {"cos 60 - sin 30", row(op("cos"), num("60"), op("-"), op("sin"), num("30")), "0"},
        {"-0.0000001", row(op("-"), num("0.0000001")), "-1e-7"},
        {"1/3000000", sub(kMathFraction, num("1"), num("3000000")), "3.33333333333333e-7"},
        {"10^(-7)", sub(kMathSup, num("10"), row(op("-"), num("7"))), "1e-7"},
        {"0.5^30", sub(kMathSup, num("0.5"), num("30")), "9.31322574615479e-10"},
        {"10^23", sub(kMathSup, num("10"), num("23")), "1e23"},
        {"123456789*987654321", row(num("123456789"), op("*"), num("987654321")), "1.21932631112635e17"},
    };
    // Evaluate keeps full double precision, and FormatMathNumber alone decides the shown digits.
    // That is why 1/3*3 shows "1" and 1/3000000 shows fifteen significant digits in exponent form.
    for (const auto& c : cases) {
        double v = -99;
        ASSERT_TRUE(c.node->Evaluate(v)) << c.what;
        EXPECT_EQ(FormatMathNumber(v), QString::fromLatin1(c.shown)) << c.what;
    }
    // CalValueText always writes six decimals: 2.5 becomes "2.500000".
    EXPECT_EQ(CalValueText(2.5), QStringLiteral("2.500000"));
    // CalTextValue reads the leading number after blanks and ignores the rest: "  -1.5e2xyz" gives
    // -150, and text with no leading number gives 0.
    EXPECT_EQ(CalTextValue(QStringLiteral("  -1.5e2xyz")), -150.0);
    EXPECT_EQ(CalTextValue(QStringLiteral("abc")), 0.0);
}

// What is computed is what is drawn: sin(30)² is (sin 30)², and sin 30² is the sine of 900.
TEST(FormulaEvaluation, AFunctionOfAGroupRaisedToAPowerIsItsValueRaised)
{
    // A fenced node holding one row around the given node; the fence text defaults to "()", and
    // "||" makes an absolute value.
    auto group = [](NodePtr inside, const char* fence = "()") { return node(kMathFenced, list(row(std::move(inside))), fence); };
    const struct {
        const char* what;
        NodePtr node;
        bool ok;
        double value;
    } cases[] = {
        {"sin(30)^2", row(op("sin"), sub(kMathSup, group(num("30")), num("2"))), true, 0.25},
        {"cos(60)^3 + 1", row(op("cos"), sub(kMathSup, group(num("60")), num("3")), op("+"), num("1")), true, 1.125},
        {"2 - tg(45)^2", row(num("2"), op("-"), op("tg"), sub(kMathSup, group(num("45")), num("2"))), true, 1},
        {"sin(30)^2 * 4", row(op("sin"), sub(kMathSup, group(num("30")), num("2")), op(kTimes), num("4")), true, 1},
        {"sin imported as identifier, (30)^2", row(id("sin"), sub(kMathSup, group(num("30")), num("2"))), true, 0.25},
        {"ctg(0)^2", row(op("ctg"), sub(kMathSup, group(num("0")), num("2"))), false, 0},
        // Without parentheses the power is the argument, as drawn.
        {"sin 30^2", row(op("sin"), sub(kMathSup, num("30"), num("2"))), true, std::sin(900 * M_PI / 180)},
        {"sin |30|^2", row(op("sin"), sub(kMathSup, group(num("30"), "||"), num("2"))), true, std::sin(900 * M_PI / 180)},
        // A value before a function multiplies it, with or without the power.
        {"2 sin(30)^2", row(num("2"), op("sin"), sub(kMathSup, group(num("30")), num("2"))), true, 0.5},
        {"1 + sin(30)^2", row(num("1"), op("+"), op("sin"), sub(kMathSup, group(num("30")), num("2"))), true, 1.25},
        {"tan(90)^2", row(op("tan"), sub(kMathSup, group(num("90")), num("2"))), false, 0},
        {"(sin 30)^2", row(sub(kMathSup, node(kMathFenced, list(row(op("sin"), num("30"))), "()"), num("2"))), true, 0.25},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(c.node->Evaluate(v), c.ok) << c.what;
        if (c.ok) {
            // The tolerance is absolute and tight, so sin(30)^2 must come out as 0.25 and not as
            // the sine of 900.
            EXPECT_NEAR(v, c.value, 1e-12) << c.what;
        }
    }
}

TEST(FormulaEvaluation, TokenEvaluatorCases)
{
    // Each token is a text with a type, value or operator, fed straight to EvaluateCalTokens.
    struct TokenCase {
        std::vector<CCalData> tokens;
        bool ok;
        double value;
    };
    const TokenCase cases[] = {
        {{{"3", kCalValue}}, true, 3},
        {{}, false, 0},
        {{{"3", kCalValue}, {"4", kCalValue}}, false, 0},   // AddCalToken would have joined them
        {{{"=", kCalOperator}, {"4", kCalValue}}, false, 0},
        {{{"-", kCalOperator}, {"-", kCalOperator}, {"4", kCalValue}}, true, 4},
        {{{"5", kCalValue}, {"-", kCalOperator}, {"sin", kCalOperator}, {"30", kCalValue}}, true, 4.5},
        {{{"5", kCalValue}, {"-", kCalOperator}}, false, 0},
        {{{"5", kCalValue}, {"sin", kCalOperator}}, false, 0},
        {{{"5", kCalValue}, {"-", kCalOperator}, {"4", kCalValue}, {kDegree, kCalOperator}}, true, 1},
    };
    // A copy of the tokens is passed because EvaluateCalTokens takes a non-const vector. Cases
    // cover an empty list, two bare adjacent values, a leading "=", a doubled minus (4), "5 - sin
    // 30" (4.5), a trailing operator and a trailing degree sign (5 - 4 = 1).
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<CCalData> t = cases[i].tokens;
        double v = -1;
        EXPECT_EQ(EvaluateCalTokens(t, v), cases[i].ok) << i;
        if (cases[i].ok) {
            EXPECT_DOUBLE_EQ(v, cases[i].value) << i;
        } else {
            // On failure the output keeps its preset -1, unlike node evaluation, which writes 0
            // for a missing identifier.
            EXPECT_EQ(v, -1) << "failure leaves the output untouched, case " << i;
        }
    }
    // AddCalToken puts a times operator between two consecutive values, so adding "2" then "3"
    // leaves three tokens.
    std::vector<CCalData> t;
    AddCalToken(t, "2", kCalValue);
    AddCalToken(t, "3", kCalValue);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].text, kTimes);
    EXPECT_EQ(t[1].type, kCalOperator);
}

TEST(FormulaEvaluation, StructuredKinds)
{
    struct NodeCase {
        const char* name;
        NodePtr node;
        bool ok;
        double value;
    };
    // A root takes its radicand first and its index second: 8 with index 3 gives 2, and index 0
    // fails. 10^60 succeeds and 10^400 fails, so powers overflow only past the double range.
    // Subscripts fail, wrong child counts fail, and a plain leaf or lone operator succeeds with 0.
    // A number leaf reads its leading digits ("2.5abc" is 2.5).
    NodeCase cases[] = {
        {"fraction", sub(kMathFraction, num("3"), num("4")), true, 0.75},
        {"fraction by zero", sub(kMathFraction, num("3"), row(num("2"), op("-"), num("2"))), false, 0},
        {"sqrt", sub(kMathSqrt, num("16")), true, 4},
        {"sqrt of negative", sub(kMathSqrt, row(op("-"), num("1"))), false, 0},
        {"cube root", sub(kMathRoot, num("8"), num("3")), true, 2},
        {"root of index 0", sub(kMathRoot, num("8"), num("0")), false, 0},
        {"power", sub(kMathSup, num("2"), num("10")), true, 1024},
        {"negative base, fractional exponent", sub(kMathSup, row(op("-"), num("8")), num("0.5")), false, 0},
        {"zero to a negative power", sub(kMathSup, num("0"), row(op("-"), num("1"))), false, 0},
        {"overflowing power", sub(kMathSup, num("10"), num("400")), false, 0},
        {"a power past the float range", sub(kMathSup, num("10"), num("60")), true, 1e60},
        {"subscript", sub(kMathSub, num("2"), num("1")), false, 0},
        {"sub and superscript", sub(kMathSubSup, num("2"), num("1"), num("2")), false, 0},
        {"absolute value", node(kMathFenced, list(row(op("-"), num("4"))), "||"), true, 4},
        {"parentheses", node(kMathFenced, list(row(op("-"), num("4"))), "()"), true, -4},
        {"fenced with two children", node(kMathFenced, list(num("1"), num("2")), "()"), false, 0},
        {"fraction with one child", sub(kMathFraction, num("1")), false, 0},
        {"plain node", leaf(kMathPlain, "abc"), true, 0},
        {"operator alone", op("+"), true, 0},
        {"identifier without value", id("x"), false, 0},
        {"number text with junk", num("2.5abc"), true, 2.5},
        {"row with identifier", row(id("x"), op("+"), num("1")), false, 0},
        {"nested rows", row(num("2"), op(kTimes), node(kMathFenced, list(row(num("1"), op("+"), num("2"))), "()")), true, 6},
    };
    for (auto& c : cases) {
        double v = -99;
        EXPECT_EQ(c.node->Evaluate(v), c.ok) << c.name;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.name;
        }
    }
    // Both failing nodes write 0 into the output instead of leaving the preset -99.
    double v = -99;
    EXPECT_FALSE(id("x")->Evaluate(v));
    EXPECT_EQ(v, 0);   // an identifier without a value writes 0
    v = -99;
    EXPECT_FALSE(sub(kMathSub, num("2"), num("1"))->Evaluate(v));
    EXPECT_EQ(v, 0);
}

class FormulaRecordEvalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Layout needs font metrics, so fonts are created at 16 first. The keep-value-strings
        // default is static and one test turns it on, so SetUp and TearDown both reset it to
        // false.
        ASSERT_TRUE(CreateMathFonts(16));
        FormulaRecord::SetKeepValueStringsDefault(false);
    }
    void TearDown() override { FormulaRecord::SetKeepValueStringsDefault(false); }

    // Builds a record whose layout has already run, the state SetVariableValues and the result
    // row's placement rely on.
    static std::unique_ptr<FormulaRecord> record(std::unique_ptr<CRowNode> root)
    {
        auto r = std::make_unique<FormulaRecord>();
        r->SetRoot(std::move(root));
        r->Layout(10, 20, 30);
        return r;
    }
    static QStringList vars(const FormulaRecord& r)
    {
        QStringList v;
        r.CollectVariables(v);
        return v;
    }
};

// Variables come out in order of first appearance, without repeats, and without the name left of
// "=". An identifier "sin" is read as the function and not as a variable, even when a value for it
// is given. Values are "name:value" strings, and the first match wins. A value must be a whole
// finite number, blanks around it allowed, or Calculate fails. In the result row adjacency gets an
// explicit times, and a negative value is fenced in parentheses. The only exceptions are where
// nothing precedes it, after "=", or as a fraction part or exponent.
TEST_F(FormulaRecordEvalTest, VariablesValuesAndTheEqualsRule)
{
    struct FlowCase {
        const char* name;
        std::unique_ptr<CRowNode> root;
        QStringList variables;
        QStringList values;
        bool ok;
        double value;
        QString result;   // the result row, printed
    };
    FlowCase cases[] = {
        {"x^2 + 1", row(sub(kMathSup, id("x"), num("2")), op("+"), num("1")), {"x"}, {"x:3"}, true, 10,
         "sup(num 3, num 2), op +, num 1"},
        {"2x", row(num("2"), id("x")), {"x"}, {"x:5"}, true, 10, "num 2, op " + kTimes + ", num 5"},
        // A negative value is shown in parentheses where its sign would read otherwise.
        {"x^2 + 1 at -3", row(sub(kMathSup, id("x"), num("2")), op("+"), num("1")), {"x"}, {"x:-3"}, true, 10,
         "sup(fenced[()](row(num -3)), num 2), op +, num 1"},
        {"x^2 - y^2 at 5, -4", row(sub(kMathSup, id("x"), num("2")), op("-"), sub(kMathSup, id("y"), num("2"))),
         {"x", "y"}, {"x:5", "y:-4"}, true, 9, "sup(num 5, num 2), op -, sup(fenced[()](row(num -4)), num 2)"},
        {"2x at -3", row(num("2"), id("x")), {"x"}, {"x:-3"}, true, -6,
         "num 2, op " + kTimes + ", fenced[()](row(num -3))"},
        {"x - y at -3, -4", row(id("x"), op("-"), id("y")), {"x", "y"}, {"x:-3", "y:-4"}, true, 1,
         "num -3, op -, fenced[()](row(num -4))"},
        {"y = x + 1 at -3", row(id("y"), op("="), id("x"), op("+"), num("1")), {"x"}, {"x:-3"}, true, -2,
         "id y, op =, num -3, op +, num 1"},
        {"sin x^2 at -3", row(op("sin"), sub(kMathSup, id("x"), num("2"))), {"x"}, {"x:-3"}, true,
         std::sin(9 * M_PI / 180), "op sin, fenced[()](row(sup(fenced[()](row(num -3)), num 2)))"},
        {"sin x at -30", row(op("sin"), id("x")), {"x"}, {"x:-30"}, true, -0.5, "op sin, fenced[()](row(num -30))"},
        {"1/x at -2", row(sub(kMathFraction, num("1"), id("x"))), {"x"}, {"x:-2"}, true, -0.5, "frac(num 1, num -2)"},
        {"2^x at -1", row(sub(kMathSup, num("2"), id("x"))), {"x"}, {"x:-1"}, true, 0.5, "sup(num 2, num -1)"},
        {"y = 2x + 1", row(id("y"), op("="), num("2"), id("x"), op("+"), num("1")), {"x"}, {"x:1"}, true, 3,
         "id y, op =, num 2, op " + kTimes + ", num 1, op +, num 1"},
        {"y = a*x + b", row(id("y"), op("="), id("a"), op("*"), id("x"), op("+"), id("b")),
         {"a", "x", "b"}, {"a:2", "x:3", "b:4"}, true, 10, ""},
        {"x + y", row(id("x"), op("+"), id("y")), {"x", "y"}, {"x:1", "y:2"}, true, 3, ""},
        {"2y", row(num("2"), id("y")), {"y"}, {"y:4"}, true, 8, ""},
        {"a = b + c", row(id("a"), op("="), id("b"), op("+"), id("c")), {"b", "c"}, {"b:2", "c:3"}, true, 5, ""},
        {"x == 2 = x + 1", row(id("x"), op("=="), num("2"), op("="), id("x"), op("+"), num("1")), {"x"}, {"x:1"},
         true, 2, ""},
        {"sin imported as identifier", row(id("sin"), num("30")), {}, {}, true, 0.5, "id sin, num 30"},
        {"sin x", row(id("sin"), id("x")), {"x"}, {"x:90", "sin:7"}, true, 1, "id sin, num 90"},
        {"no variables", row(num("1"), op("+"), num("2")), {}, {}, true, 3, ""},
        {"x + 1 without value", row(id("x"), op("+"), num("1")), {"x"}, {}, false, 0, ""},
        {"x repeated", row(id("x"), op("+"), id("x")), {"x"}, {"x:2"}, true, 4, ""},
        {"first matching value wins", row(id("x")), {"x"}, {"x:2", "x:9"}, true, 2, ""},
        {"sqrt of negative value", row(sub(kMathSqrt, id("x"))), {"x"}, {"x:-1"}, false, 0, ""},
        {"division by zero value", row(num("1"), op(kDivide), id("x")), {"x"}, {"x:0"}, false, 0, ""},
        // A value is a number, all of it, or the formula cannot be computed: never 0.
        {"x^2 + 1 with x abc", row(sub(kMathSup, id("x"), num("2")), op("+"), num("1")), {"x"}, {"x:abc"}, false, 0,
         ""},
        {"x^2 + 1 with x empty", row(sub(kMathSup, id("x"), num("2")), op("+"), num("1")), {"x"}, {"x:"}, false, 0,
         ""},
        {"x + 1 with x 2abc", row(id("x"), op("+"), num("1")), {"x"}, {"x:2abc"}, false, 0, ""},
        {"x + 1 with x 1,5", row(id("x"), op("+"), num("1")), {"x"}, {"x:1,5"}, false, 0, ""},
        {"x + 1 with x inf", row(id("x"), op("+"), num("1")), {"x"}, {"x:inf"}, false, 0, ""},
        {"x + 1 with x nan", row(id("x"), op("+"), num("1")), {"x"}, {"x:nan"}, false, 0, ""},
        {"x + 1 with x 2.5 between blanks", row(id("x"), op("+"), num("1")), {"x"}, {"x: 2.5 "}, true, 3.5, ""},
        {"x + 1 with x -1e3", row(id("x"), op("+"), num("1")), {"x"}, {"x:-1e3"}, true, -999, ""},
        {"x * y with y abc", row(id("x"), op("*"), id("y")), {"x", "y"}, {"x:2", "y:abc"}, false, 0, ""},
    };
    for (auto& c : cases) {
        auto r = record(std::move(c.root));
        // vars prints the list from CollectVariables, taken before any values are set.
        EXPECT_EQ(vars(*r), c.variables) << c.name;
        r->SetVariableValues(c.values);
        // The result row exists after SetVariableValues even when a value is missing or not a
        // number; only Calculate reports the failure.
        ASSERT_TRUE(r->HasResult()) << c.name;
        if (!c.result.isEmpty()) {
            EXPECT_EQ(printChildren(*r->GetResult()), c.result) << c.name;
        }
        // Sets a marker value first, so a failed Calculate can be seen to keep the previous value
        // and also to drop the result.
        r->SetValue(-7);
        EXPECT_EQ(r->Calculate(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_NEAR(r->GetValue(), c.value, 1e-9) << c.name;
            EXPECT_TRUE(r->HasResult()) << c.name;
        } else {
            EXPECT_EQ(r->GetValue(), -7) << c.name << ": a failure keeps the value";
            EXPECT_FALSE(r->HasResult()) << c.name << ": a failure is not shown as a result";
        }
    }
}

TEST_F(FormulaRecordEvalTest, CalculateWithoutResultRowFails)
{
    auto r = record(row(num("1")));
    // Calculate fails here because SetVariableValues has not yet built the result row. A record
    // without a root gets no result row even after SetVariableValues.
    EXPECT_FALSE(r->Calculate());
    FormulaRecord empty;
    empty.SetVariableValues({});
    EXPECT_FALSE(empty.HasResult());
    EXPECT_FALSE(empty.Calculate());
}

TEST_F(FormulaRecordEvalTest, CloneExpressionKeepsWhatFollowsTheLastEquals)
{
    // Both "=" and "==" count as an equals. Only what follows the last one is copied, so "y = 2x
    // == x + Y" gives "x + Y".
    auto r = row(id("y"), op("="), num("2"), id("x"), op("=="), id("x"), op("+"), id("Y"));
    EXPECT_EQ(printChildren(*r->CloneExpression()), QStringLiteral("id x, op +, id Y"));
    auto plain = row(id("y"), op("+"), num("1"));
    EXPECT_EQ(printChildren(*plain->CloneExpression()), QStringLiteral("id y, op +, num 1"));
    // Only the row's own children count.
    auto nested = row(node(kMathFenced, list(row(id("a"), op("="), id("b"))), "()"));
    // The inner row's "=" is untouched: the clone's fenced child still holds its row of three
    // children.
    EXPECT_EQ(nested->CloneExpression()->Child(0)->AsRow()->Child(0)->AsRow()->ChildCount(), 3);
}

TEST_F(FormulaRecordEvalTest, ResultRowStandsBelowTheFormula)
{
    const int H = MathAHeight();
    auto r = record(row(num("2"), id("x")));
    const RectLTRB formula = r->GetRect();
    r->SetVariableValues({"x:5"});
    const RectLTRB res = r->GetResult()->GetRect();
    // The result row is indented half an A-height and lowered by 1.1 of its own height. If H were
    // 20 and the row 30 high, it would sit 10 right and 33 down of the formula's corner.
    EXPECT_EQ(res.left, formula.left + H / 2);
    EXPECT_EQ(res.top, formula.top + int(res.Height() * 1.1));
    // The annotation program keeps the values and leaves a line for each.
    FormulaRecord::SetKeepValueStringsDefault(true);
    auto kept = record(row(id("x"), op("+"), id("y")));
    kept->SetVariableValues({"x:2", "y:3"});
    EXPECT_EQ(kept->GetValueStrings(), QStringList({"x:2", "y:3"}));
    const RectLTRB k = kept->GetResult()->GetRect();
    // With kept value strings the result row drops one A-height more per value: two values add 2H.
    // The record filled while the default was false keeps no strings.
    EXPECT_EQ(k.top, kept->GetRect().top + int(k.Height() * 1.1) + 2 * H);
    EXPECT_TRUE(r->GetValueStrings().isEmpty());
}

TEST_F(FormulaRecordEvalTest, ValueRowsUnderTheFormula)
{
    const int H = MathAHeight();
    {   // no variables: "= value" directly under the formula, half an A-height in
        // With no variables there is a single row, "= 3", whose top-left sits at the formula's
        // bottom, half an A-height in.
        auto r = record(row(num("1"), op("+"), num("2")));
        r->SetVariableValues({});
        ASSERT_TRUE(r->Calculate());
        const auto rows = r->LayoutValueRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(printChildren(*rows[0]), QStringLiteral("op =, num 3"));
        EXPECT_EQ(rows[0]->GetRect().TopLeft(), PointI(r->GetRect().left + H / 2, r->GetRect().bottom));
    }
    {   // with variables and kept values: one line per value, then "= value" under the result
        FormulaRecord::SetKeepValueStringsDefault(true);
        // The value row shows the number reformatted ("2.50" becomes "2.5") under the formula. The
        // "= 3.5" row goes under the result row instead of the formula.
        auto r = record(row(id("x"), op("+"), num("1")));
        r->SetVariableValues({"x:2.50"});
        ASSERT_TRUE(r->Calculate());
        const auto rows = r->LayoutValueRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(printChildren(*rows[0]), QStringLiteral("id x, op =, num 2.5"));
        EXPECT_EQ(rows[0]->GetRect().TopLeft(), PointI(r->GetRect().left + H / 2, r->GetRect().bottom));
        const RectLTRB res = r->GetResult()->GetRect();
        EXPECT_EQ(printChildren(*rows[1]), QStringLiteral("op =, num 3.5"));
        EXPECT_EQ(rows[1]->GetRect().TopLeft(), PointI(res.left + H / 2, res.bottom));
    }
    FormulaRecord empty;
    // A record with no root lays out no value rows.
    EXPECT_TRUE(empty.LayoutValueRows().empty());
}

} // namespace
