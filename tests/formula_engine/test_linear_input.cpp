#include "LinearFormula.h"
#include "MathMLImport.h"
#include "MathTestUtil.h"
#include "MathText.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace mt;

namespace {

struct Parsed {
    bool ok;
    QString tree;    // element tree, root left out
    QString error;
};

Parsed parse(const QString& text)
{
    LinearFormula f;
    const bool ok = ParseLinearFormula(text, f);
    return {ok, f.root ? printLinearChildren(*f.root) : QString(), f.error};
}

// The node tree the formula becomes after writing and importing it again.
QString imported(const QString& text)
{
    LinearFormula f;
    if (!ParseLinearFormula(text, f))
        return QStringLiteral("<refused>");
    FormulaRecord r;
    if (!ParseMathML(WriteMathMLDocument(*f.root), r))
        return QStringLiteral("<not imported>");
    return printChildren(*r.GetRoot());
}

constexpr double kCannot = -123456.789;   // "The formula cannot be calculated."

// The value the formula computes to in the formula program with the given values, or
// kCannot.
double valueOf(const QString& text, const QStringList& values)
{
    LinearFormula f;
    FormulaRecord r;
    if (!ParseLinearFormula(text, f) || !ParseMathML(WriteMathMLDocument(*f.root), r))
        return kCannot;
    r.Layout(10, 10, 10);
    r.SetVariableValues(values);
    return r.Calculate() ? r.GetValue() : kCannot;
}

// What a mathematics teacher means by what is typed: the tree that is drawn and the value
// that is computed from it.
TEST(LinearInput, TypedTextsTheirTreesAndValues)
{
    ASSERT_TRUE(CreateMathFonts(16));
    const struct {
        const char* text;
        const char* tree;
        QStringList values;
        double value;
    } cases[] = {
        {"x+1", "mi x, mo +, mn 1", {"x:2"}, 3},
        {"2x", "mn 2, mi x", {"x:5"}, 10},
        {"x^2+1", "msup(mi x, mn 2), mo +, mn 1", {"x:3"}, 10},
        {"x^2+1", "msup(mi x, mn 2), mo +, mn 1", {"x:-3"}, 10},
        {"x^2+2x+1", "msup(mi x, mn 2), mo +, mn 2, mi x, mo +, mn 1", {"x:1"}, 4},
        {"x^2-y^2", "msup(mi x, mn 2), mo -, msup(mi y, mn 2)", {"x:5", "y:-4"}, 9},
        {"(a+b)^2", "msup(mfenced[()](mrow(mi a, mo +, mi b)), mn 2)", {"a:1", "b:2"}, 9},
        {"a/b+c", "mfrac(mi a, mi b), mo +, mi c", {"a:1", "b:2", "c:3"}, 3.5},
        {"a+b/c", "mi a, mo +, mfrac(mi b, mi c)", {"a:1", "b:3", "c:4"}, 1.75},
        {"(a+b)/(c-d)", "mfrac(mfenced[()](mrow(mi a, mo +, mi b)), mrow(mi c, mo -, mi d))",
         {"a:1", "b:2", "c:5", "d:2"}, 1},
        // A power binds tighter than a division.
        {"1/x^2", "mfrac(mn 1, msup(mi x, mn 2))", {"x:2"}, 0.25},
        {"3/4^2", "mfrac(mn 3, msup(mn 4, mn 2))", {}, 0.1875},
        {"2^2/4", "mfrac(msup(mn 2, mn 2), mn 4)", {}, 1},
        {"x^2/(x+1)", "mfrac(msup(mi x, mn 2), mrow(mi x, mo +, mn 1))", {"x:3"}, 2.25},
        {"x/y^2", "mfrac(mi x, msup(mi y, mn 2))", {"x:1", "y:2"}, 0.25},
        // Divisions group from the left.
        {"8/4/2", "mfrac(mfrac(mn 8, mn 4), mn 2)", {}, 1},
        {"x/2/2", "mfrac(mfrac(mi x, mn 2), mn 2)", {"x:8"}, 2},
        {"a/b/c", "mfrac(mfrac(mi a, mi b), mi c)", {"a:12", "b:3", "c:2"}, 2},
        // A sign or a function after "^" or "/" belongs to what follows.
        {"2^-1", "msup(mn 2, mrow(mo -, mn 1))", {}, 0.5},
        {"x^-1", "msup(mi x, mrow(mo -, mn 1))", {"x:4"}, 0.25},
        {"x^(-1)", "msup(mi x, mrow(mo -, mn 1))", {"x:4"}, 0.25},
        {"1/-2", "mfrac(mn 1, mrow(mo -, mn 2))", {}, -0.5},
        {"1/sin(30)", "mfrac(mn 1, mrow(mo sin, mfenced[()](mrow(mn 30))))", {}, 2},
        // Powers group from the right.
        {"2^3^2", "msup(mn 2, msup(mn 3, mn 2))", {}, 512},
        {"2^3^4", "msup(mn 2, msup(mn 3, mn 4))", {}, std::pow(2.0, 81.0)},
        // A function after an operator or a number.
        {"sin(30)+1", "mo sin, mfenced[()](mrow(mn 30)), mo +, mn 1", {}, 1.5},
        {"1+sin(30)", "mn 1, mo +, mo sin, mfenced[()](mrow(mn 30))", {}, 1.5},
        {"cos(60)+sin(30)", "mo cos, mfenced[()](mrow(mn 60)), mo +, mo sin, mfenced[()](mrow(mn 30))", {}, 1},
        {"2*sin(30)", "mn 2, mo *, mo sin, mfenced[()](mrow(mn 30))", {}, 1},
        {"2sin(30)", "mn 2, mo sin, mfenced[()](mrow(mn 30))", {}, 1},
        {"-sin(30)", "mo -, mo sin, mfenced[()](mrow(mn 30))", {}, -0.5},
        {"2*-3", "mn 2, mo *, mo -, mn 3", {}, -6},
        {"y=1+sin(x)", "mi y, mo =, mn 1, mo +, mo sin, mfenced[()](mrow(mi x))", {"x:30"}, 1.5},
        {"sin(30)^2", "mo sin, msup(mfenced[()](mrow(mn 30)), mn 2)", {}, 0.25},
        {"2sin(30)^2", "mn 2, mo sin, msup(mfenced[()](mrow(mn 30)), mn 2)", {}, 0.5},
        {"sin(x)", "mo sin, mfenced[()](mrow(mi x))", {"x:90"}, 1},
        {"sinx^2", "mo sin, msup(mi x, mn 2)", {"x:-3"}, std::sin(9 * M_PI / 180)},
        // Poles are undefined values, like a division by zero.
        {"tan(45)", "mo tan, mfenced[()](mrow(mn 45))", {}, 1},
        {"tan(90)", "mo tan, mfenced[()](mrow(mn 90))", {}, kCannot},
        {"tan(270)", "mo tan, mfenced[()](mrow(mn 270))", {}, kCannot},
        {"1/0", "mfrac(mn 1, mn 0)", {}, kCannot},
        {"sqrt(x+1)", "msqrt(mrow(mi x, mo +, mn 1))", {"x:3"}, 2},
        {"2sqrt(x)", "mn 2, msqrt(mrow(mi x))", {"x:4"}, 4},
        {"sqrt(x)^2", "msup(msqrt(mrow(mi x)), mn 2)", {"x:5"}, 5},
        {"sqrtx", "mi s, mi q, mi r, mi t, mi x", {}, kCannot},
        {"Sin(x)", "mi S, mi i, mi n, mfenced[()](mrow(mi x))", {}, kCannot},
        {"ln2", "mo ln, mn 2", {}, kCannot},
        {"3.14.15", "mn 3.14, mn .15", {}, 3.14 * 0.15},
        {"x y", "mi x, mi y", {"x:2", "y:3"}, 6},
        {"(1/2)x", "mfenced[()](mrow(mfrac(mn 1, mn 2))), mi x", {"x:4"}, 2},
        {"1/2x", "mfrac(mn 1, mn 2), mi x", {"x:4"}, 2},
        {"x!y", "mi x, mi y", {"x:2", "y:3"}, 6},
        {"x^!2", "msup(mi x, mn 2)", {"x:3"}, 9},
        {"y=2x+1", "mi y, mo =, mn 2, mi x, mo +, mn 1", {"x:1"}, 3},
        {"()", "mfenced[()](mrow())", {}, kCannot},
        {"1/3000000*3000000", "mfrac(mn 1, mn 3000000), mo *, mn 3000000", {}, 1},
        {"123456789+1", "mn 123456789, mo +, mn 1", {}, 123456790},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(QString::fromUtf8(c.text));
        EXPECT_TRUE(p.ok) << c.text << ": " << p.error.toStdString();
        EXPECT_EQ(p.tree, QString::fromUtf8(c.tree)) << c.text;
        const double v = valueOf(QString::fromUtf8(c.text), c.values);
        if (c.value == kCannot) {
            EXPECT_EQ(v, kCannot) << c.text;
        } else {
            EXPECT_NEAR(v, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
        }
    }
}

// A row holds 20 parts. One more is refused with a message, never dropped: the formula
// would be shown, handed over and computed without it.
TEST(LinearInput, MoreThanTwentyPartsInARowAreRefused)
{
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    const Parsed whole = parse(twenty);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.tree, QStringLiteral("mi a, mi b, mi c, mi d, mi e, mi f, mi g, mi h, mi i, mi j, mi k, "
                                         "mi l, mi m, mi n, mi o, mi p, mi q, mi r, mi s, mi t"));
    // Characters that make no part do not count.
    EXPECT_TRUE(parse(twenty + "!").ok);
    const QString message = QStringLiteral("The formula has more than 20 parts in one row.");
    for (const QString& text : {twenty + "u", QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
                                QStringLiteral("-1") + QStringLiteral("+1").repeated(9) + "+100",
                                QStringLiteral("(") + twenty + "u)", QStringLiteral("sqrt(") + twenty + "u)",
                                QStringLiteral("2^(") + twenty + "u)", "y=" + twenty}) {
        const Parsed p = parse(text);
        EXPECT_FALSE(p.ok) << text.toStdString();
        EXPECT_EQ(p.error, message) << text.toStdString();
        EXPECT_TRUE(p.tree.isEmpty()) << text.toStdString();
    }
    // Nine ones after -1 are 20 parts and convert whole.
    EXPECT_TRUE(parse(QStringLiteral("-1") + QStringLiteral("+1").repeated(9)).ok);
}

TEST(LinearInput, MalformedTextsAreRefusedWithAMessage)
{
    const struct {
        QString text;
        const char* error;
    } cases[] = {
        {"/", "Nothing stands before \"/\"."},
        {"^", "Nothing stands before \"^\"."},
        {"^2", "Nothing stands before \"^\"."},
        {"x^^2", "Nothing stands before \"^\"."},
        {"x//2", "Nothing stands before \"/\"."},
        {"2^/3", "Nothing stands before \"/\"."},
        {")", "The formula is empty."},
        {"x^", "Nothing stands after \"^\"."},
        {"x/)", "Nothing stands after \"/\"."},
        {")^2", "Nothing stands before \"^\"."},
        {"2+!/3", "Nothing stands before \"/\"."},
        {"a+/b", "Nothing stands before \"/\"."},
        {"2^-", "Nothing stands after \"^\"."},
        {"2^*3", "Nothing stands after \"^\"."},
        {"1/sin", "Nothing stands after \"/\"."},
        {"2^-^3", "Nothing stands before \"^\"."},
        {"y=(x+", "A \"(\" is not closed."},
        {"(x+1", "A \"(\" is not closed."},
        {"sqrt(x", "A \"(\" is not closed."},
        {"((x)", "A \"(\" is not closed."},
        {"x+1)", "A \")\" has no \"(\"."},
        {")x", "A \")\" has no \"(\"."},
        {")x(", "A \")\" has no \"(\"."},
        {"", "The formula is empty."},
        {"    ", "The formula is empty."},
        {"!?", "The formula is empty."},
        {QString(5000, QLatin1Char('(')), "The formula is too long."},
        {QString(kMaxLinearLength + 1, QLatin1Char('x')), "The formula is too long."},
        {QString(400, QLatin1Char('(')) + "x", "The formula is nested too deeply."},
        {QString("2^").repeated(200) + "2", "The formula is nested too deeply."},
        {QString("1/").repeated(200) + "1", "The formula is nested too deeply."},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_FALSE(p.ok) << c.text.left(20).toStdString();
        EXPECT_EQ(p.error, QString::fromUtf8(c.error)) << c.text.left(20).toStdString();
        EXPECT_TRUE(p.tree.isEmpty());
    }
    // Within the limits deep nesting converts.
    EXPECT_TRUE(parse(QString(40, QLatin1Char('(')) + "x" + QString(40, QLatin1Char(')'))).ok);
    EXPECT_TRUE(parse(QString(kMaxLinearLength, QLatin1Char('1'))).ok);
    EXPECT_TRUE(parse(QString("1/").repeated(90) + "1").ok);
}

TEST(LinearInput, TokenClasses)
{
    const struct {
        const char* text;
        int kind;
    } cases[] = {
        {"x", kLinearLetter},   {"Z", kLinearLetter},    {"12", kLinearNumber},  {"1.5", kLinearNumber},
        {".", kLinearNumber},   {"", kLinearNumber},     {"1.2.3", kLinearNone}, {"+", kLinearOperator},
        {"=", kLinearOperator}, {"sin", kLinearOperator}, {"ln", kLinearOperator}, {"Sin", kLinearNone},
        {"^", kLinearPower},    {"/", kLinearFraction},  {"(", kLinearGroup},    {"(a)", kLinearGroup},
        {"(a)b", kLinearGroup}, {"[", kLinearGroup},     {"{x", kLinearGroup},   {"(a", kLinearNone},
        {"sqrt", kLinearSqrt},  {"Sqrt", kLinearSqrt},   {"SQRT", kLinearNone},  {")", kLinearNone},
        {"xy", kLinearNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyLinearToken(QString::fromUtf8(c.text)), c.kind) << c.text;

    QString blanks = QStringLiteral(" x \t+ 1\n");
    RemoveBlanks(blanks);
    EXPECT_EQ(blanks, QStringLiteral("x\t+1\n"));

}

TEST(LinearInput, WrittenDocumentIsFormaviaAndImportsToTheSameTree)
{
    LinearFormula f;
    ASSERT_TRUE(ParseLinearFormula(QStringLiteral("(a+b)^2"), f));
    const QString xml = WriteMathMLDocument(*f.root);
    EXPECT_EQ(xml, QStringLiteral("<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"><mml:msup>"
                                  "<mml:mfenced open=\"(\" close=\")\"><mml:mrow><mml:mi>a</mml:mi><mml:mo>+</mml:mo>"
                                  "<mml:mi>b</mml:mi></mml:mrow></mml:mfenced><mml:mn>2</mml:mn></mml:msup></mml:math>"));

    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"x^2+2x+1", "sup(id x, num 2), op +, num 2, id x, op +, num 1"},
        {"sqrt(x)+sin(y)", "sqrt(row(id x)), op +, op sin, fenced[()](row(id y))"},
        {"(a+b)/2", "frac(fenced[()](row(id a, op +, id b)), num 2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imported(QString::fromUtf8(c.text)), QString::fromUtf8(c.tree)) << c.text;
}

TEST(LinearInput, HostileCharactersStayWellFormed)
{
    const struct {
        QString text;
        const char* tree;
    } cases[] = {
        {"x^<y+1", "sup(id x, id y), op +, num 1"},
        {"(x<", "fenced[(<](row(id x))"},
        {"a&b", "id a, id b"},
        {"{\"}", "fenced[{\"](row())"},
        {QString("x") + QChar(1) + "+" + QChar(0xFFFF) + "1", "id x, op +, num 1"},
        {"x\t+\n1", "id x, op +, num 1"},
        {"&lt;x", "id l, id t, id x"},
    };
    for (const auto& c : cases) {
        LinearFormula f;
        if (!ParseLinearFormula(c.text, f))
            continue;   // refusing is fine; what is written must be well-formed
        const QString xml = WriteMathMLDocument(*f.root);
        pugi::xml_document doc;
        const QByteArray utf8 = xml.toUtf8();
        EXPECT_TRUE(doc.load_buffer(utf8.constData(), size_t(utf8.size()))) << xml.toStdString();
        FormulaRecord r;
        ASSERT_TRUE(ParseMathML(xml, r)) << xml.toStdString();
        EXPECT_EQ(printChildren(*r.GetRoot()), QString::fromUtf8(c.tree)) << xml.toStdString();
    }
    EXPECT_EQ(imported("x^<y+1"), QStringLiteral("sup(id x, id y), op +, num 1"));
    EXPECT_EQ(imported("a&b"), QStringLiteral("id a, id b"));
}

} // namespace
