#include "LinearFormula.h"
#include "MathMLImport.h"
#include "MathTestUtil.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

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

TEST(LinearInput, TypedTextsAndTheirElementTrees)
{
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"x+1", "mi x, mo +, mn 1"},
        {"2x", "mn 2, mi x"},
        {"x^2+1", "msup(mi x, mn 2), mo +, mn 1"},
        {"x^2+2x+1", "msup(mi x, mn 2), mo +, mn 2, mi x, mo +, mn 1"},
        {"(a+b)^2", "msup(mfenced[()](mrow(mi a, mo +, mi b)), mn 2)"},
        {"a/b+c", "mfrac(mi a, mi b), mo +, mi c"},
        {"a+b/c", "mi a, mo +, mfrac(mi b, mi c)"},
        {"(a+b)/(c-d)", "mfrac(mfenced[()](mrow(mi a, mo +, mi b)), mrow(mi c, mo -, mi d))"},
        {"a/b/c", "mfrac(mi a, mfrac(mi b, mi c))"},
        {"2^3^4", "msup(mn 2, msup(mn 3, mn 4))"},
        {"x/y^2", "msup(mi x, msup(mi y, mn 2))"},
        {"sqrt(x+1)", "msqrt(mrow(mi x, mo +, mn 1))"},
        {"2sqrt(x)", "mn 2, msqrt(mrow(mi x))"},
        {"sqrtx", "mi s, mi q, mi r, mi t, mi x"},
        {"sin(x)", "mo sin, mfenced[()](mrow(mi x))"},
        {"Sin(x)", "mi S, mi i, mi n, mfenced[()](mrow(mi x))"},
        {"ln2", "mo ln, mn 2"},
        {"3.14.15", "mn 3.14, mn .15"},
        {"x y", "mi x, mi y"},
        {"x^-1", "msup(mi x, mo -), mn 1"},
        {"x^(-1)", "msup(mi x, mrow(mo -, mn 1))"},
        {"(1/2)x", "mfenced[()](mrow(mfrac(mn 1, mn 2))), mi x"},
        {"1/2x", "mfrac(mn 1, mn 2), mi x"},
        {"x!y", "mi x, mi y"},
        {"[a]", "mfenced[[[](mrow()), mi a, plain"},
        {"y=2x+1", "mi y, mo =, mn 2, mi x, mo +, mn 1"},
        {"()", "mfenced[()](mrow())"},
        {"a+/b", "mi a, mfrac(mo +, mi b)"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(QString::fromUtf8(c.text));
        EXPECT_TRUE(p.ok) << c.text << ": " << p.error.toStdString();
        EXPECT_EQ(p.tree, QString::fromUtf8(c.tree)) << c.text;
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

    const struct {
        const char* text;
        int kind;
    } parts[] = {
        {"x^2+1", kLinearPower}, {"a/b", kLinearFraction}, {"(a+b)", kLinearGroup}, {"sqrtx", kLinearSqrt},
        {"sqrt(x)", kLinearSqrt}, {"sin", kLinearOperator}, {"x", kLinearLetter}, {"12", kLinearNumber},
        {"", kLinearNone}, {")", kLinearNone},
    };
    for (const auto& c : parts)
        EXPECT_EQ(GetLinearExpressionKind(QString::fromUtf8(c.text)), c.kind) << c.text;

    EXPECT_TRUE(HasAdjacentOperands({kLinearLetter, kLinearGroup}));
    EXPECT_FALSE(HasAdjacentOperands({kLinearLetter, kLinearPower, kLinearNumber}));
    EXPECT_FALSE(HasAdjacentOperands({kLinearNone, kLinearLetter}));

    QString blanks = QStringLiteral(" x \t+ 1\n");
    RemoveBlanks(blanks);
    EXPECT_EQ(blanks, QStringLiteral("x\t+1\n"));

    QString left, right = QStringLiteral("unchanged");
    FindLinearSplit(QStringLiteral("x^!2"), left, right, kLinearMath);
    EXPECT_EQ(left, QStringLiteral("x^2"));   // skipped characters left out
    EXPECT_EQ(right, QStringLiteral("unchanged"));
    FindLinearSplit(QStringLiteral("ab"), left, right, kLinearMath);
    EXPECT_EQ(left, QStringLiteral("a"));
    EXPECT_EQ(right, QStringLiteral("b"));
    FindLinearSplit(QStringLiteral("x^2+1"), left, right, kLinearPower);
    EXPECT_EQ(left, QStringLiteral("x"));
    EXPECT_EQ(right, QStringLiteral("2+1"));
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
        {"x^<y+1", "sup(id x, id <y), op +, num 1"},
        {"(x<", "fenced[(<](row(id x))"},
        {"a&b", "id a, id b"},
        {"{\"}", "fenced[{{](row())"},
        {QString("x") + QChar(1) + "+" + QChar(0xFFFF) + "1", "id x, op +, num 1"},
        {"x\t+\n1", "id x, op +, num 1"},
        {"&lt;x", "id &l, id t, id x"},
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
    EXPECT_EQ(imported("x^<y+1"), QStringLiteral("sup(id x, id <y), op +, num 1"));
    EXPECT_EQ(imported("a&b"), QStringLiteral("id a, id b"));
}

} // namespace
