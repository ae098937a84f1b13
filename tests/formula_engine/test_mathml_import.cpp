/*
 * Tests ParseMathML, which turns MathML text into the node tree of a FormulaRecord, checking the
 * tree through its printed form. Accepted documents replace the root, while refused ones must
 * leave a marker root in place. Further tests cover the local-name and node-creation helpers, and
 * an end-to-end case imports, lays out and calculates a formula.
 */
#include "MathMLImport.h"
#include "MathTestUtil.h"
#include "MathText.h"

#include <gtest/gtest.h>

using namespace mt;

namespace {

// The namespace declaration is bound to the mml prefix that doc() and most cases use.
const char* const kNs = "xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"";

// Wraps body in an mml:math root element that carries the namespace declaration.
QString doc(const QString& body)
{
    return QStringLiteral("<mml:math %1>%2</mml:math>").arg(QLatin1String(kNs), body);
}

// Imports into a record that already holds a marker root, so "unchanged" is visible.
struct Imported {
    // True when ParseMathML accepted the text.
    bool ok;
    QString tree;
};

Imported import(const QString& text)
{
    // The record starts with row(id marker), so a refused import prints "id marker".
    FormulaRecord r;
    r.SetRoot(row(id("marker")));
    const bool ok = ParseMathML(text, r);
    return {ok, r.GetRoot() ? printChildren(*r.GetRoot()) : QStringLiteral("<none>")};
}

// The cases show these rules. A leading mstyle is unwrapped, but a later one is skipped. Any
// prefix works. mfenced defaults to (). The function-application character is dropped, and mtext
// is dropped along with its contents. Leaf text is trimmed. Entities are left as literal text.
TEST(MathMLImport, ElementsBecomeNodes)
{
    const struct {
        const char* name;
        QString text;
        QString tree;
    } cases[] = {
        {"leaves", doc("<mml:mi>x</mml:mi><mml:mo>+</mml:mo><mml:mn>1</mml:mn>"), "id x, op +, num 1"},
        {"mstyle wrapper", doc("<mml:mstyle displaystyle=\"true\"><mml:mi>x</mml:mi><mml:mo>+</mml:mo>"
                               "<mml:mn>1</mml:mn></mml:mstyle>"),
         "id x, op +, num 1"},
        {"another prefix", "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:mi>a</m:mi></m:math>",
         "id a"},
        {"fenced", doc("<mml:mfenced open=\"(\" close=\")\"><mml:mrow><mml:mi>a</mml:mi><mml:mo>+</mml:mo>"
                       "<mml:mi>b</mml:mi></mml:mrow></mml:mfenced>"),
         "fenced[()](row(id a, op +, id b))"},
        {"absolute value", doc("<mml:mfenced open='|' close='|'><mml:mn>4</mml:mn></mml:mfenced>"),
         "fenced[||](num 4)"},
        {"escaped fences", doc("<mml:mfenced open=\"&lt;\" close=\"&gt;\"><mml:mi>v</mml:mi></mml:mfenced>"),
         "fenced[<>](id v)"},
        {"fences missing", doc("<mml:mfenced><mml:mi>v</mml:mi></mml:mfenced>"), "fenced[()](id v)"},
        {"function application", doc("<mml:mi>sin</mml:mi><mml:mo>&#x2061;</mml:mo><mml:mn>30</mml:mn>"),
         "id sin, num 30"},
        {"function application as character",
         doc(QStringLiteral("<mml:mi>sin</mml:mi><mml:mo>\u2061</mml:mo><mml:mn>30</mml:mn>")), "id sin, num 30"},
        {"mtext skipped with its insides",
         doc("<mml:mi>x</mml:mi><mml:mtext><mml:mi>hidden</mml:mi></mml:mtext><mml:mtext>t</mml:mtext>"
             "<mml:mn>2</mml:mn>"),
         "id x, num 2"},
        {"row with one identifier", doc("<mml:mrow><mml:mi>x</mml:mi></mml:mrow>"), "row(id x)"},
        {"structured kinds",
         doc("<mml:mfrac><mml:mn>1</mml:mn><mml:mn>2</mml:mn></mml:mfrac><mml:msqrt><mml:mi>x</mml:mi></mml:msqrt>"
             "<mml:mroot><mml:mn>8</mml:mn><mml:mn>3</mml:mn></mml:mroot><mml:msup><mml:mi>x</mml:mi><mml:mn>2</mml:mn>"
             "</mml:msup><mml:msub><mml:mi>a</mml:mi><mml:mn>1</mml:mn></mml:msub><mml:msubsup><mml:mi>b</mml:mi>"
             "<mml:mn>0</mml:mn><mml:mn>2</mml:mn></mml:msubsup>"),
         "frac(num 1, num 2), sqrt(id x), root(num 8, num 3), sup(id x, num 2), sub(id a, num 1), "
         "subsup(id b, num 0, num 2)"},
        {"handwriting minus and invisible times",
         doc(QStringLiteral("<mml:mo>\u2212</mml:mo><mml:mn>2</mml:mn><mml:mo>\u2062</mml:mo><mml:mi>x</mml:mi>")),
         QStringLiteral("op \u2212, num 2, op \u2062, id x")},
        {"white space around texts",
         doc("\n  <mml:mi> x </mml:mi>\n  <mml:mrow>\n    <mml:mn>1</mml:mn>\n  </mml:mrow>\n"),
         "id x, row(num 1)"},
        {"leaf holding elements becomes an empty leaf", doc("<mml:mi>x<mml:mn>5</mml:mn></mml:mi>"), "id "},
        {"mstyle that is not first is skipped", doc("<mml:mi>a</mml:mi><mml:mstyle><mml:mi>b</mml:mi></mml:mstyle>"),
         "id a"},
        {"empty math", doc(""), ""},
        {"entities are not declared or expanded",
         "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
         "<mml:math xmlns:mml=\"m\"><mml:mi>&b;</mml:mi></mml:math>",
         "id &b;"},
    };
    for (const auto& c : cases) {
        const Imported r = import(c.text);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.tree, c.tree) << c.name;
    }
}

// Each refusal reason must keep the marker root: no prefix, wrong root, unclosed or mismatched
// tags, non-XML, empty text, 300 nested rows, and text longer than kMaxMathMLLength.
TEST(MathMLImport, RefusedTextsLeaveTheRecordUnchanged)
{
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"math without prefix", "<math><mi>x</mi></math>"},
        {"first element not math", doc("<mml:mi>x</mml:mi>").replace("mml:math", "mml:mrow")},
        {"not closed", "<mml:math xmlns:mml=\"m\"><mml:mi>x</mml:mi>"},
        {"mismatched tags", doc("<mml:mi>x</mml:mo>")},
        {"not XML", "x^2+1"},
        {"empty", ""},
        {"too deep", doc(QString("<mml:mrow>").repeated(300) + "<mml:mi>x</mml:mi>" + QString("</mml:mrow>").repeated(300))},
        {"too large", doc("<mml:mi>x</mml:mi>" + QString(kMaxMathMLLength, QLatin1Char(' ')))},
    };
    for (const auto& c : cases) {
        const Imported r = import(c.text);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.tree, QStringLiteral("id marker")) << c.name;
    }
}

TEST(MathMLImport, Helpers)
{
    // Only the part before the first colon is removed, so "a:b:c" gives "b:c".
    EXPECT_EQ(GetMathMLLocalName("mml:mfrac"), QStringLiteral("mfrac"));
    EXPECT_EQ(GetMathMLLocalName("mfrac"), QStringLiteral("mfrac"));
    EXPECT_EQ(GetMathMLLocalName("a:b:c"), QStringLiteral("b:c"));
    EXPECT_EQ(CreateNodeForElement("mtext", "x"), nullptr);
    // Element names are matched case-sensitively, and mtext makes no node.
    EXPECT_EQ(CreateNodeForElement("MI", "x"), nullptr);
    const auto n = CreateNodeForElement("mn", "12");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(print(*n), QStringLiteral("num 12"));
}

TEST(MathMLImport, ImportedFormulaComputes)
{
    // Fonts are created here because this test has no fixture SetUp to do it before Layout.
    ASSERT_TRUE(CreateMathFonts(16));
    FormulaRecord r;
    ASSERT_TRUE(ParseMathML(
        doc(QStringLiteral("<mml:mstyle><mml:mi>sin</mml:mi><mml:mo>\u2061</mml:mo><mml:mn>30</mml:mn>"
                           "<mml:mo>\u2212</mml:mo><mml:mn>2</mml:mn><mml:mo>\u2062</mml:mo><mml:mi>x</mml:mi>"
                           "</mml:mstyle>")),
        r));
    r.Layout(0, 0, 10);
    QStringList vars;
    // Only x is collected; "sin" is not listed as a variable.
    r.CollectVariables(vars);
    EXPECT_EQ(vars, QStringList{"x"});
    // Values are given as "name:value" strings.
    r.SetVariableValues({"x:0.25"});
    ASSERT_TRUE(r.Calculate());
    // sin 30 − 2·x with x = 0.25 gives 0.5 − 0.5 = 0, which takes sin of 30 to be 0.5.
    EXPECT_NEAR(r.GetValue(), 0.0, 1e-12);
    // Since no nonzero value formats as "0", this also requires the result to be exactly zero.
    EXPECT_EQ(FormatMathNumber(r.GetValue()), QStringLiteral("0"));
}

} // namespace
