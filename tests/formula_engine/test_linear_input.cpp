/*
 * Tests the typed (linear) formula reader from start to finish. Text goes through
 * ParseLinearFormula into a LinearFormula tree. That tree is either printed directly, or written
 * as a MathML document and read back by ParseMathML into a FormulaRecord, whose tree is printed or
 * laid out and calculated. The helpers parse, imported and valueOf each stop at one stage of that
 * path, so one table row can fix both the drawn tree and the computed value of a text. The other
 * tests fix each refusal and its exact message, the token classes, how blanks are read, and that
 * unusual characters still give well-formed XML.
 */
#include "LinearFormula.h"
#include "MathMLImport.h"
#include "MathTestUtil.h"
#include "MathText.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace mt;

namespace {

// The result of one ParseLinearFormula call: whether it succeeded, the printed children of its
// root, and the message left in the formula's error field.
struct Parsed {
    bool ok;
    QString tree;    // element tree, root left out
    QString error;
};

// Prints the root's children only when a root exists, so a refused text gives an empty tree; the
// refusal tests rely on this to show that no partial tree is left behind.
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
    // The tree is imported from the written MathML text rather than taken from f.root, so the
    // comparison covers the writer and the importer together. The two bracketed markers tell a
    // test which stage stopped the text. The record's printer uses its own names (id, op, num),
    // not the reader's (mi, mo, mn).
    FormulaRecord r;
    if (!ParseMathML(WriteMathMLDocument(*f.root), r))
        return QStringLiteral("<not imported>");
    return printChildren(*r.GetRoot());
}

// valueOf returns this for any failure, and the tables use it for texts whose value is undefined;
// it is compared by exact equality, never within a tolerance.
constexpr double kCannot = -123456.789;   // "The formula cannot be calculated."

// The value the formula computes to in the formula program with the given values, or
// kCannot.
double valueOf(const QString& text, const QStringList& values)
{
    LinearFormula f;
    FormulaRecord r;
    // Short-circuiting keeps f.root from being dereferenced when the reader refuses the text.
    if (!ParseLinearFormula(text, f) || !ParseMathML(WriteMathMLDocument(*f.root), r))
        return kCannot;
    // The record is laid out, then given its variable values, then calculated; a failed
    // calculation is also reported as kCannot.
    r.Layout(10, 10, 10);
    // Values are "name:number" strings such as "x:-3"; constant formulas pass an empty list.
    r.SetVariableValues(values);
    return r.Calculate() ? r.GetValue() : kCannot;
}

// What a mathematics teacher means by what is typed: the tree that is drawn and the value
// that is computed from it.
TEST(LinearInput, TypedTextsTheirTreesAndValues)
{
    // Fonts must exist before valueOf runs, because it lays out the record and layout measures
    // text with these fonts.
    ASSERT_TRUE(CreateMathFonts(16));
    // Each case holds the text, the expected children of the reader's root printed as "kind text"
    // or "kind(children)", the variable values, and the expected result. Brackets after mfenced
    // hold the fence characters, so "mfenced[()]" is a round-bracket group.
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
        // A division after a function divides its value, drawn as the function over the
        // denominator. The values are Python's, math.sin(math.radians(30)) / 2 and so on.
        {"sin(30)/2", "mfrac(mrow(mo sin, mfenced[()](mrow(mn 30))), mn 2)", {}, 0.24999999999999997},
        {"cos(60)/2", "mfrac(mrow(mo cos, mfenced[()](mrow(mn 60))), mn 2)", {}, 0.25000000000000006},
        {"tan(45)/2", "mfrac(mrow(mo tan, mfenced[()](mrow(mn 45))), mn 2)", {}, 0.49999999999999994},
        {"sin(90)/sin(30)", "mfrac(mrow(mo sin, mfenced[()](mrow(mn 90))), mrow(mo sin, mfenced[()](mrow(mn 30))))",
         {}, 2.0000000000000004},
        {"sin(60)/cos(60)", "mfrac(mrow(mo sin, mfenced[()](mrow(mn 60))), mrow(mo cos, mfenced[()](mrow(mn 60))))",
         {}, 1.7320508075688767},
        {"y=sin(x)/2", "mi y, mo =, mfrac(mrow(mo sin, mfenced[()](mrow(mi x))), mn 2)", {"x:30"}, 0.24999999999999997},
        {"sin(30)/sin(30)/2",
         "mfrac(mfrac(mrow(mo sin, mfenced[()](mrow(mn 30))), mrow(mo sin, mfenced[()](mrow(mn 30)))), mn 2)", {}, 0.5},
        {"2sin(30)/2", "mn 2, mfrac(mrow(mo sin, mfenced[()](mrow(mn 30))), mn 2)", {}, 0.49999999999999994},
        {"sin(30)^2/2", "mfrac(mrow(mo sin, msup(mfenced[()](mrow(mn 30)), mn 2)), mn 2)", {}, 0.12499999999999997},
        {"sin(30)/2^2", "mfrac(mrow(mo sin, mfenced[()](mrow(mn 30))), msup(mn 2, mn 2))", {}, 0.12499999999999999},
        {"sin x/2", "mfrac(mrow(mo sin, mi x), mn 2)", {"x:30"}, 0.24999999999999997},
        {"sin x^2/2", "mfrac(mrow(mo sin, msup(mi x, mn 2)), mn 2)", {"x:3"}, 0.07821723252011543},
        {"sin30/2", "mfrac(mrow(mo sin, mn 30), mn 2)", {}, 0.24999999999999997},
        {"sin(30)/2+1", "mfrac(mrow(mo sin, mfenced[()](mrow(mn 30))), mn 2), mo +, mn 1", {}, 1.25},
        {"-sin(30)/2", "mo -, mfrac(mrow(mo sin, mfenced[()](mrow(mn 30))), mn 2)", {}, -0.24999999999999997},
        {"1/sin(30)/2", "mfrac(mfrac(mn 1, mrow(mo sin, mfenced[()](mrow(mn 30)))), mn 2)", {}, 1.0000000000000002},
        {"sin sin(30)/2", "mfrac(mrow(mo sin, mo sin, mfenced[()](mrow(mn 30))), mn 2)", {}, 0.0043632677491869665},
        // A sign between a function and what it takes belongs to what it takes, with or
        // without blanks, one sign or several: sin -30/2 is sin(-30) over 2.
        {"sin -30/2", "mfrac(mrow(mo sin, mo -, mn 30), mn 2)", {}, -0.24999999999999997},
        {"sin-30/2", "mfrac(mrow(mo sin, mo -, mn 30), mn 2)", {}, -0.24999999999999997},
        {"sin - 30/2", "mfrac(mrow(mo sin, mo -, mn 30), mn 2)", {}, -0.24999999999999997},
        {"cos -60/2", "mfrac(mrow(mo cos, mo -, mn 60), mn 2)", {}, 0.25000000000000006},
        {"tan -45/2", "mfrac(mrow(mo tan, mo -, mn 45), mn 2)", {}, -0.49999999999999994},
        {"sin +30/2", "mfrac(mrow(mo sin, mo +, mn 30), mn 2)", {}, 0.24999999999999997},
        {"sin --30/2", "mfrac(mrow(mo sin, mo -, mo -, mn 30), mn 2)", {}, 0.24999999999999997},
        {"sin +-30/2", "mfrac(mrow(mo sin, mo +, mo -, mn 30), mn 2)", {}, -0.24999999999999997},
        {"sin -+30/2", "mfrac(mrow(mo sin, mo -, mo +, mn 30), mn 2)", {}, -0.24999999999999997},
        {"sin -(30)/2", "mfrac(mrow(mo sin, mo -, mfenced[()](mrow(mn 30))), mn 2)", {}, -0.24999999999999997},
        {"sin -x/2", "mfrac(mrow(mo sin, mo -, mi x), mn 2)", {"x:30"}, -0.24999999999999997},
        {"sin -cos 60/2", "mfrac(mrow(mo sin, mo -, mo cos, mn 60), mn 2)", {}, -0.004363267749186968},
        {"2*sin -30/2", "mn 2, mo *, mfrac(mrow(mo sin, mo -, mn 30), mn 2)", {}, -0.49999999999999994},
        {"2sin -30/2", "mn 2, mfrac(mrow(mo sin, mo -, mn 30), mn 2)", {}, -0.49999999999999994},
        {"-sin -30/2", "mo -, mfrac(mrow(mo sin, mo -, mn 30), mn 2)", {}, 0.24999999999999997},
        {"1/sin -30/2", "mfrac(mfrac(mn 1, mrow(mo sin, mo -, mn 30)), mn 2)", {}, -1.0000000000000002},
        {"y=cos -x/2", "mi y, mo =, mfrac(mrow(mo cos, mo -, mi x), mn 2)", {"x:0"}, 0.5},
        {"y=cos -x/2", "mi y, mo =, mfrac(mrow(mo cos, mo -, mi x), mn 2)", {"x:180"}, -0.5},
        // Without a division the signs stay parts of the row, as before.
        {"sin -30", "mo sin, mo -, mn 30", {}, -0.49999999999999994},
        {"sin -30*2", "mo sin, mo -, mn 30, mo *, mn 2", {}, -0.9999999999999999},
        {"sin -30-1/2", "mo sin, mo -, mn 30, mo -, mfrac(mn 1, mn 2)", {}, -1},
        // A function with nothing to take stands alone, as before.
        {"sin-", "mo sin, mo -", {}, kCannot},
        // Every blank reads as the space: left out, so "3 4" is 34 whichever blank it is.
        {"3 4/2", "mfrac(mn 34, mn 2)", {}, 17},
        {"3\t4/2", "mfrac(mn 34, mn 2)", {}, 17},
        {"3\u30004/2", "mfrac(mn 34, mn 2)", {}, 17},
        {"sin\t-\u300030/2", "mfrac(mrow(mo sin, mo -, mn 30), mn 2)", {}, -0.24999999999999997},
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
        {"y=2x+1", "mi y, mo =, mn 2, mi x, mo +, mn 1", {"x:1"}, 3},
        {"()", "mfenced[()](mrow())", {}, kCannot},
        {"1/3000000*3000000", "mfrac(mn 1, mn 3000000), mo *, mn 3000000", {}, 1},
        {"123456789+1", "mn 123456789, mo +, mn 1", {}, 123456790},
    };
    // Every case is checked three ways on the same text: it is accepted, its tree matches, and its
    // computed value matches.
    for (const auto& c : cases) {
        const Parsed p = parse(QString::fromUtf8(c.text));
        EXPECT_TRUE(p.ok) << c.text << ": " << p.error.toStdString();
        EXPECT_EQ(p.tree, QString::fromUtf8(c.tree)) << c.text;
        const double v = valueOf(QString::fromUtf8(c.text), c.values);
        // An undefined result must equal kCannot exactly, because a tolerance around kCannot could
        // accept a real value that happens to lie near it.
        if (c.value == kCannot) {
            EXPECT_EQ(v, kCannot) << c.text;
        } else {
            // The tolerance is absolute below 1 and relative above it. For 0.25 it is 1e-12. For
            // 2^81, about 2.4e24, it is about 2.4e12, so even large powers are compared to about
            // twelve significant digits.
            EXPECT_NEAR(v, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
        }
    }
}

// Every character the reader takes as a blank is read as the space is, wherever it stands:
// between digits, between a function and its sign, and inside a name.
TEST(LinearInput, EveryBlankReadsAsTheSpace)
{
    // Fonts are needed because valueOf lays the record out before calculating.
    ASSERT_TRUE(CreateMathFonts(16));
    // Each code point in this list must count as a blank, both for IsLinearBlank and for the
    // unknown-character search.
    const char16_t blanks[] = {u' ',    u'\t',   u'\n',   u'\v',   u'\f',   u'\r',   0x0085, 0x00A0,
                               0x1680, 0x2000, 0x2003, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (char16_t code : blanks) {
        const QString b(QChar{code});
        // Each failure in this pass is tagged with the code in hex, since the blank itself would
        // print as nothing visible.
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(code));
        EXPECT_TRUE(IsLinearBlank(QChar{code}));
        EXPECT_TRUE(FindUnknownLinearCharacter(b).isEmpty());
        // Each sample puts plain spaces in one of the places under test: between digits, around a
        // sign after a function, inside the name "sin", around "=", and at both ends of the text.
        for (const char* spaced : {"3 4/2", "sin - 30/2", "2 * sin -30 / 2", "s in 30/2", "y = cos -x/2", " 1 "}) {
            const QString withSpace = QString::fromLatin1(spaced);
            QString withBlank = withSpace;
            // Every space is replaced by the blank under test. The text written with spaces is the
            // reference: the tree and the value must match it exactly.
            withBlank.replace(QLatin1Char(' '), b);
            const Parsed expected = parse(withSpace);
            ASSERT_TRUE(expected.ok) << spaced;
            const Parsed p = parse(withBlank);
            EXPECT_TRUE(p.ok) << spaced << ": " << p.error.toStdString();
            EXPECT_EQ(p.tree, expected.tree) << spaced;
            // x is 0 for both texts; only the "y = cos -x/2" sample uses it.
            EXPECT_EQ(valueOf(withBlank, {"x:0"}), valueOf(withSpace, {"x:0"})) << spaced;
        }
    }
}

// A row holds 20 parts. One more is refused with a message, never dropped: the formula
// would be shown, handed over and computed without it.
TEST(LinearInput, MoreThanTwentyPartsInARowAreRefused)
{
    // Twenty letters make twenty identifier parts, the most one row may hold.
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    const Parsed whole = parse(twenty);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.tree, QStringLiteral("mi a, mi b, mi c, mi d, mi e, mi f, mi g, mi h, mi i, mi j, mi k, "
                                         "mi l, mi m, mi n, mi o, mi p, mi q, mi r, mi s, mi t"));
    // Blanks make no part.
    EXPECT_TRUE(parse(twenty + " \t").ok);
    const QString message = QStringLiteral("The formula has more than 20 parts in one row.");
    // Each text puts more than 20 parts into one row: the top row, a bracket's inner row, a root,
    // an exponent, or the row after "y=". In the signed sum, "-1" and each "+1" are two parts
    // each, so nine repeats reach 20 and "+100" makes 22.
    for (const QString& text : {twenty + "u", QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
                                QStringLiteral("-1") + QStringLiteral("+1").repeated(9) + "+100",
                                QStringLiteral("(") + twenty + "u)", QStringLiteral("sqrt(") + twenty + "u)",
                                QStringLiteral("2^(") + twenty + "u)", "y=" + twenty}) {
        const Parsed p = parse(text);
        EXPECT_FALSE(p.ok) << text.toStdString();
        EXPECT_EQ(p.error, message) << text.toStdString();
        // A refusal must leave no root, so a shortened tree can never reach drawing or
        // calculation.
        EXPECT_TRUE(p.tree.isEmpty()) << text.toStdString();
    }
    // Nine ones after -1 are 20 parts and convert whole.
    EXPECT_TRUE(parse(QStringLiteral("-1") + QStringLiteral("+1").repeated(9)).ok);
}

TEST(LinearInput, MalformedTextsAreRefusedWithAMessage)
{
    // Several texts have more than one fault, and the table fixes which message is reported. A
    // lone ")" reports an empty formula, while ")x" names the unmatched bracket. 5000 open
    // brackets report the length, not the depth or an unclosed bracket.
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
        {"2+/3", "Nothing stands before \"/\"."},
        {"a+/b", "Nothing stands before \"/\"."},
        {"2^-", "Nothing stands after \"^\"."},
        {"2^*3", "Nothing stands after \"^\"."},
        {"1/sin", "Nothing stands after \"/\"."},
        {"sin-/2", "Nothing stands before \"/\"."},
        {"sin -^2", "Nothing stands before \"^\"."},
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
        {"\t\n", "The formula is empty."},
        {QString(5000, QLatin1Char('(')), "The formula is too long."},
        {QString(kMaxLinearLength + 1, QLatin1Char('x')), "The formula is too long."},
        {QString(400, QLatin1Char('(')) + "x", "The formula is nested too deeply."},
        {QString("2^").repeated(200) + "2", "The formula is nested too deeply."},
        {QString("1/").repeated(200) + "1", "The formula is nested too deeply."},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.text);
        // Only the first 20 characters go into a failure message, since some texts are thousands
        // of characters long.
        EXPECT_FALSE(p.ok) << c.text.left(20).toStdString();
        EXPECT_EQ(p.error, QString::fromUtf8(c.error)) << c.text.left(20).toStdString();
        EXPECT_TRUE(p.tree.isEmpty());
    }
    // Within the limits deep nesting converts.
    EXPECT_TRUE(parse(QString(40, QLatin1Char('(')) + "x" + QString(40, QLatin1Char(')'))).ok);
    // Exactly kMaxLinearLength characters are accepted while one more is refused in the table, so
    // the length limit includes its bound.
    EXPECT_TRUE(parse(QString(kMaxLinearLength, QLatin1Char('1'))).ok);
    // Ninety nested divisions are accepted and two hundred are refused, so the depth limit for
    // divisions lies between these counts.
    EXPECT_TRUE(parse(QString("1/").repeated(90) + "1").ok);
}

TEST(LinearInput, TokenClasses)
{
    // The table fixes the edge cases as they stand. The empty string and a lone "." count as
    // numbers. "sqrt" and "Sqrt" are roots but "SQRT" is nothing. "(", "(a)b" and "{x" are groups
    // while "(a" is nothing. Two letters together, "xy", are not one token.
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

    // RemoveBlanks edits the string in place and removes every blank in it, including the
    // non-ASCII one at the end.
    QString blanks = QStringLiteral(" x \t+ 1\n\u3000");
    RemoveBlanks(blanks);
    EXPECT_EQ(blanks, QStringLiteral("x+1"));

}

TEST(LinearInput, WrittenDocumentIsFormaviaAndImportsToTheSameTree)
{
    LinearFormula f;
    ASSERT_TRUE(ParseLinearFormula(QStringLiteral("(a+b)^2"), f));
    const QString xml = WriteMathMLDocument(*f.root);
    // The document is compared as exact text. Every element carries the mml prefix, and a bracket
    // group is written as mfenced with open and close attributes.
    EXPECT_EQ(xml, QStringLiteral("<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"><mml:msup>"
                                  "<mml:mfenced open=\"(\" close=\")\"><mml:mrow><mml:mi>a</mml:mi><mml:mo>+</mml:mo>"
                                  "<mml:mi>b</mml:mi></mml:mrow></mml:mfenced><mml:mn>2</mml:mn></mml:msup></mml:math>"));

    // Imported trees print with the record's names, so msup returns as sup and mfenced as fenced;
    // the shape must be the one the reader built.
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

// Texts containing markup characters or control characters: when the reader accepts one, the
// written XML must load in pugixml and import to the given tree.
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
        // pugixml serves as an independent check that the writer's output is well-formed, whatever
        // characters were typed.
        EXPECT_TRUE(doc.load_buffer(utf8.constData(), size_t(utf8.size()))) << xml.toStdString();
        FormulaRecord r;
        ASSERT_TRUE(ParseMathML(xml, r)) << xml.toStdString();
        EXPECT_EQ(printChildren(*r.GetRoot()), QString::fromUtf8(c.tree)) << xml.toStdString();
    }
    // Characters that make no token are refused, not left out.
    EXPECT_EQ(imported("x^<y+1"), QStringLiteral("<refused>"));
    EXPECT_EQ(imported("a&b"), QStringLiteral("<refused>"));
}

// Every function name the reader knows divides its value the same way, with or without
// brackets; only sin, cos and tan are computed.
TEST(LinearInput, EveryFunctionNameTakesItsArgumentBeforeADivision)
{
    // For every name, a division takes the whole function application as its numerator, and a
    // leading "1/" takes it as the denominator. Without "/", the name stays a separate operator
    // beside its argument.
    for (const char* name : {"sin", "cos", "tan", "sec", "csc", "log", "ln"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(parse(n + "(x)/2").tree, "mfrac(mrow(mo " + n + ", mfenced[()](mrow(mi x))), mn 2)") << name;
        EXPECT_EQ(parse(n + "x/2").tree, "mfrac(mrow(mo " + n + ", mi x), mn 2)") << name;
        EXPECT_EQ(parse("1/" + n + "(x)").tree, "mfrac(mn 1, mrow(mo " + n + ", mfenced[()](mrow(mi x))))") << name;
        // Without a division nothing changes.
        EXPECT_EQ(parse(n + "(x)").tree, "mo " + n + ", mfenced[()](mrow(mi x))") << name;
        EXPECT_EQ(parse(n + "(x)^2").tree, "mo " + n + ", msup(mfenced[()](mrow(mi x)), mn 2)") << name;
        // The imported form keeps the wrapping row, frac(row(op name, ...)), so the grouping
        // survives writing and importing.
        EXPECT_EQ(imported(n + "(x)/2"), "frac(row(op " + n + ", fenced[()](row(id x))), num 2)") << name;
    }
    // A sign before what the name takes belongs to it, however many and however written.
    for (const char* name : {"sin", "cos", "tan", "sec", "csc", "log", "ln"}) {
        const QString n = QString::fromLatin1(name);
        // Each sign string becomes one operator leaf per character; "+-" gives "mo +, mo -".
        for (const char* signs : {"-", "+", "--", "+-", "-+"}) {
            QStringList marks;
            for (const char* c = signs; *c; ++c)
                marks << QStringLiteral("mo ") + QLatin1Char(*c);
            const QString taken = marks.join(QStringLiteral(", "));
            const QString sign = QString::fromLatin1(signs);
            // The expected tree for name, signs, x over 2; for sin and "-" it is mfrac(mrow(mo
            // sin, mo -, mi x), mn 2).
            const QString divided = "mfrac(mrow(mo " + n + ", " + taken + ", mi x), mn 2)";
            EXPECT_EQ(parse(n + sign + "x/2").tree, divided) << name << signs;
            EXPECT_EQ(parse(n + " " + sign + " x/2").tree, divided) << name << signs;
            // A tab and a wide blank around the sign must give the same tree as no blanks.
            EXPECT_EQ(parse(n + "\t" + sign + "\u3000x/2").tree, divided) << name << signs;
            EXPECT_EQ(parse(n + sign + "(x)/2").tree,
                      "mfrac(mrow(mo " + n + ", " + taken + ", mfenced[()](mrow(mi x))), mn 2)")
                << name << signs;
            EXPECT_EQ(parse(n + sign + "x").tree, "mo " + n + ", " + taken + ", mi x") << name << signs;
            // taken is copied before the replace, because QString::replace changes the string it
            // is called on. The reader's "mo " becomes the importer's "op ".
            EXPECT_EQ(imported(n + sign + "x/2"), "frac(row(op " + n + ", " + QString(taken).replace("mo ", "op ")
                                                      + ", id x), num 2)")
                << name << signs;
        }
    }
    // sqrt is a root sign, which a division already divided.
    EXPECT_EQ(parse("sqrt(x)/2").tree, QStringLiteral("mfrac(msqrt(mrow(mi x)), mn 2)"));
    // Twenty names before one division are still one row of twenty.
    EXPECT_TRUE(parse(QStringLiteral("sin").repeated(19) + "x/2").ok);
    // Nineteen names plus x make 20 parts in the numerator row and are accepted; twenty names make
    // 21, so each name counts as one part.
    EXPECT_EQ(parse(QStringLiteral("sin").repeated(20) + "x/2").error,
              QStringLiteral("The formula has more than 20 parts in one row."));
}

// A character that makes no token is never left out: the whole formula is refused, and
// the message names the character with its code, since U+2212 looks like "-".
TEST(LinearInput, UnknownCharactersRefuseTheFormulaAndAreNamed)
{
    // Each case gives the text, the character expected in unknownCharacter, and how the message
    // shows it: the character in quotes and then its code as U+ with at least four hex digits.
    const struct {
        QString text;
        QString character;
        const char* named;
    } cases[] = {
        {QStringLiteral("5\u22123"), QStringLiteral("\u2212"), "\"\u2212\" (U+2212)"},
        {"3,5+1", ",", "\",\" (U+002C)"},
        {"4!", "!", "\"!\" (U+0021)"},
        {"50%", "%", "\"%\" (U+0025)"},
        {QStringLiteral("x\u00B2+1"), QStringLiteral("\u00B2"), "\"\u00B2\" (U+00B2)"},
        {QStringLiteral("6\u00F72"), QStringLiteral("\u00F7"), "\"\u00F7\" (U+00F7)"},
        {QStringLiteral("2\u00D73"), QStringLiteral("\u00D7"), "\"\u00D7\" (U+00D7)"},
        {QStringLiteral("\u03B1+1"), QStringLiteral("\u03B1"), "\"\u03B1\" (U+03B1)"},
        {"x!y", "!", "\"!\" (U+0021)"},
        {"x^!2", "!", "\"!\" (U+0021)"},
        {"[a]", "[", "\"[\" (U+005B)"},
        {"{x}", "{", "\"{\" (U+007B)"},
        {"x]", "]", "\"]\" (U+005D)"},
        {"|x|", "|", "\"|\" (U+007C)"},
        {"x<1", "<", "\"<\" (U+003C)"},
        {"a&b", "&", "\"&\" (U+0026)"},
        {"x_1", "_", "\"_\" (U+005F)"},
        {QStringLiteral("\u00E9+1"), QStringLiteral("\u00E9"), "\"\u00E9\" (U+00E9)"},
        {QStringLiteral("\U0001D465+1"), QStringLiteral("\U0001D465"), "\"\U0001D465\" (U+1D465)"},
        {QString("x") + QChar(1), QString(QChar(1)), "\"\x01\" (U+0001)"},
        // The first one counts, wherever it stands, even where the text has other faults.
        {"x+1)!", "!", "\"!\" (U+0021)"},
        {QString(2000, QLatin1Char('x')) + "!", "!", "\"!\" (U+0021)"},
    };
    // The full parse must fail with no root and the given message, and FindUnknownLinearCharacter
    // on its own must find the same character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        LinearFormula f;
        EXPECT_FALSE(ParseLinearFormula(c.text, f));
        EXPECT_FALSE(f.root);
        // For the character beyond the 16-bit range, the expected string holds both UTF-16 units,
        // so the whole character is reported, not half of it.
        EXPECT_EQ(f.unknownCharacter, c.character);
        EXPECT_EQ(f.error, "The character " + QString::fromUtf8(c.named) + " cannot be read in a formula.");
        EXPECT_EQ(FindUnknownLinearCharacter(c.text), c.character);
    }
    // Blanks of every kind stay blanks.
    for (const QString& text : {QStringLiteral("x\t+\n1\r"), QStringLiteral("x\u00A0+\u20031")}) {
        const Parsed p = parse(text);
        EXPECT_TRUE(p.ok) << p.error.toStdString();
        EXPECT_EQ(p.tree, QStringLiteral("mi x, mo +, mn 1"));
    }
    // What only looks like nothing is no blank, and is named.
    for (const QString& invisible : {QStringLiteral("\u200B"), QStringLiteral("\uFEFF"), QStringLiteral("\u2060")}) {
        LinearFormula f;
        EXPECT_FALSE(ParseLinearFormula("3" + invisible + "4", f));
        EXPECT_EQ(f.unknownCharacter, invisible);
    }
    // Letters, digits, ".", the marks * + - = ^ /, round brackets and the space are all known
    // characters.
    EXPECT_TRUE(FindUnknownLinearCharacter(QStringLiteral("azAZ09.*+-=^/() ")).isEmpty());
}

} // namespace
