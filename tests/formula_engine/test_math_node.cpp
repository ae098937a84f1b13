/*
 * Tests the formula node tree directly: layout, levels, hit testing, cloning and drawing, built
 * with the test helpers (leaf, id, num, op, row, sub, node, list) rather than through the reader.
 * A node's Layout is given an empty rectangle at a point, sets the node's own rect from that
 * point, and returns it. Rows place their children edge to edge, and the structured kinds place
 * their children by the fixed offsets these tests pin. SetLevel chooses the script font levels.
 * Fonts are shared global state: the fixture creates size 16 before each test, and the final pixel
 * test renders every leaf alone to check that its ink stays inside its box.
 */
#include "MathTestUtil.h"
#include "MathMLImport.h"
#include "MathText.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

using namespace mt;

namespace {

// Text size in the font of the given level; 0 is the base size and scripts use higher levels.
MathTextSize measure(const QString& t, int level = 0)
{
    return MeasureMathText(t, GetMathFont(level));
}

// The width a leaf takes: its advance and its ink.
int leafWidth(const QString& t, int level = 0)
{
    // It can exceed the text's advance where glyph ink overhangs; the leaf test bounds the
    // difference at 6 pixels.
    return MeasureMathLeaf(t, GetMathFont(level)).width;
}

// Creates size-16 fonts before each test and stores MathAHeight() in H, which the fraction checks
// use to find the axis.
class MathNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateMathFonts(16));
        H = MathAHeight();
        // Checking that H is greater than 5 keeps H / 2 and H / 4 in the later checks from being
        // zero.
        ASSERT_GT(H, 5);
    }
    int H = 0;
};

// Kinds 0 to 11 all exist. The first four are leaves and the rest are not. Each is created with no
// text, a null rect and level 0, while 12 and -1 give null.
TEST_F(MathNodeTest, FactoryMakesEveryKindAndNothingElse)
{
    for (int k = 0; k <= 11; ++k) {
        NodePtr n = CreateMathNode(k);
        ASSERT_NE(n, nullptr) << k;
        EXPECT_EQ(n->GetKind(), k);
        EXPECT_EQ(n->IsLeaf(), k <= 3 ? 1 : 0) << k;
        EXPECT_TRUE(n->GetText().isEmpty());
        EXPECT_TRUE(n->GetRect().IsRectNull());
        EXPECT_EQ(n->GetLevel(), 0);
    }
    EXPECT_EQ(CreateMathNode(12), nullptr);
    EXPECT_EQ(CreateMathNode(-1), nullptr);
}

TEST_F(MathNodeTest, LeavesTakeTheRoomOfTheirGlyphs)
{
    const struct {
        int kind;
        const char* text;
    } cases[] = {
        {kMathIdentifier, "x"}, {kMathNumber, "7"}, {kMathOperator, "+"}, {kMathPlain, "x"},
        {kMathIdentifier, "sin"}, {kMathNumber, "12"}, {kMathOperator, "=="}, {kMathIdentifier, "f"},
    };
    for (const auto& c : cases) {
        NodePtr n = leaf(c.kind, QString::fromUtf8(c.text));
        const MathTextSize m = measure(n->GetText());
        const int w = leafWidth(n->GetText());
        // Never narrower than the text's advance, never much wider.
        EXPECT_GE(w, m.width) << c.text;
        EXPECT_LE(w, m.width + 6) << c.text;
        // Laid out at a point, a leaf spans its leaf width and its text height from that point,
        // and stores the same rect it returns.
        EXPECT_EQ(n->Layout({30, 40, 30, 40}), RectLTRB(30, 40, 30 + w, 40 + m.height)) << c.text;
        EXPECT_EQ(n->GetRect(), RectLTRB(30, 40, 30 + w, 40 + m.height)) << c.text;
    }
    // An empty leaf is still one pixel wide and as tall as "x".
    EXPECT_EQ(leaf(kMathIdentifier, QString())->Layout({5, 6, 5, 6}), RectLTRB(5, 6, 6, 6 + measure("x").height));
}

TEST_F(MathNodeTest, RowPlacesChildrenEdgeToEdgeWithEqualTops)
{
    auto r = row(id("x"), op("+"), num("12"));
    // Children share the row's top and follow each other with no gap; the row is as tall as one
    // line of text.
    const RectLTRB rect = r->Layout({5, 7, 5, 7});
    const RectLTRB a = r->Child(0)->GetRect(), b = r->Child(1)->GetRect(), c = r->Child(2)->GetRect();
    EXPECT_EQ(a.left, 5);
    EXPECT_EQ(b.left, a.right);
    EXPECT_EQ(c.left, b.right);
    EXPECT_EQ(a.top, 7);
    EXPECT_EQ(b.top, 7);
    EXPECT_EQ(c.top, 7);
    EXPECT_EQ(c.Width(), leafWidth("12"));
    EXPECT_EQ(rect, RectLTRB(5, 7, c.right, 7 + measure("x").height));
    EXPECT_EQ(r->GetRect(), rect);

    // Far from the origin the row still covers exactly its children.
    const RectLTRB far = r->Layout({20000, -50, 20000, -50});
    EXPECT_EQ(far, RectLTRB(20000, -50, r->Child(2)->GetRect().right, -50 + measure("x").height));
}

TEST_F(MathNodeTest, EmptyRowTakesNoRoom)
{
    auto r = row();
    // An empty row returns the point it was given, with zero width and height.
    EXPECT_EQ(r->Layout({12, 34, 12, 34}), RectLTRB(12, 34, 12, 34));
    auto outer = row(id("a"), row(), id("b"));
    outer->Layout({0, 0, 0, 0});
    // An empty row between two leaves adds no width, so b starts exactly where a ends.
    EXPECT_EQ(outer->Child(2)->GetRect().left, outer->Child(0)->GetRect().right);
}

TEST_F(MathNodeTest, FractionCentresItsPartsOnTheAxis)
{
    NodePtr f = sub(kMathFraction, num("1234"), num("5"));
    const RectLTRB rect = f->Layout({100, 200, 100, 200});
    const RectLTRB n = f->AsRow()->Child(0)->GetRect();
    const RectLTRB d = f->AsRow()->Child(1)->GetRect();
    const int W = leafWidth("1234");
    // The axis lies H / 2 below the given top. The numerator ends on it and the denominator starts
    // on it; for example, top 200 with H 12 puts the axis at 206.
    const int axis = 200 + H / 2;
    EXPECT_EQ(n, RectLTRB(100, axis - measure("1234").height, 100 + W, axis));
    const int dw = leafWidth("5");
    // The narrower part is centred with integer halving: widths 40 and 10 put the denominator 15
    // pixels in from the left.
    EXPECT_EQ(d.left, 100 + (W - dw) / 2);
    EXPECT_EQ(d.top, axis);
    EXPECT_EQ(rect, RectLTRB(100, n.top, 100 + W, d.bottom));
}

TEST_F(MathNodeTest, StructuredKindsPlaceTheirChildren)
{
    // Level 1 is the script size, used for exponents, subscripts and root indices.
    const MathTextSize x0 = measure("x"), x1 = measure("x", 1), n1 = measure("2", 1);
    const int xw = leafWidth("x"), x1w = leafWidth("x", 1), n1w = leafWidth("2", 1);

    {   // square root: 15 pixels for the sign
        NodePtr s = sub(kMathSqrt, id("x"));
        // From x 10, the sign takes pixels 10 to 25 and the radicand starts at 25.
        EXPECT_EQ(s->Layout({10, 20, 10, 20}), RectLTRB(10, 20, 10 + 15 + xw, 20 + x0.height));
        EXPECT_EQ(s->AsRow()->Child(0)->GetRect().left, 25);
    }
    {   // root: index one level smaller, raised by a quarter of the radicand's height
        NodePtr r = sub(kMathRoot, id("x"), num("3"));
        const RectLTRB rect = r->Layout({10, 20, 10, 20});
        const RectLTRB rad = r->AsRow()->Child(0)->GetRect();
        const RectLTRB idx = r->AsRow()->Child(1)->GetRect();
        EXPECT_EQ(r->AsRow()->Child(1)->GetLevel(), 1);
        const int iw = leafWidth("3", 1);
        // The radicand starts after the index width and the 15-pixel sign.
        EXPECT_EQ(rad.left, 10 + iw + 15);
        EXPECT_EQ(idx, RectLTRB(20, 20 - x0.height / 4, 20 + iw, 20 - x0.height / 4 + measure("3", 1).height));
        EXPECT_EQ(rect, RectLTRB(idx.left, idx.top, rad.right, rad.bottom));
    }
    {   // subscript: half the base's height down
        NodePtr s = sub(kMathSub, id("x"), id("x"));
        const RectLTRB rect = s->Layout({0, 0, 0, 0});
        const RectLTRB sc = s->AsRow()->Child(1)->GetRect();
        // The subscript starts right after the base, half the base height down, and uses the
        // level-1 size.
        EXPECT_EQ(sc, RectLTRB(xw, x0.height / 2, xw + x1w, x0.height / 2 + x1.height));
        EXPECT_EQ(rect, RectLTRB(0, 0, sc.right, sc.bottom));
    }
    {   // superscript: shares the base's top
        NodePtr s = sub(kMathSup, id("x"), num("2"));
        const RectLTRB rect = s->Layout({0, 0, 0, 0});
        const RectLTRB e = s->AsRow()->Child(1)->GetRect();
        EXPECT_EQ(e, RectLTRB(xw, 0, xw + n1w, n1.height));
        // This superscript keeps the box as tall as the base; it neither raises the top nor lowers
        // the bottom.
        EXPECT_EQ(rect, RectLTRB(0, 0, e.right, x0.height));
    }
    {   // both scripts
        NodePtr s = sub(kMathSubSup, id("x"), id("x"), num("2"));
        const RectLTRB rect = s->Layout({0, 0, 0, 0});
        const RectLTRB lo = s->AsRow()->Child(1)->GetRect();
        const RectLTRB hi = s->AsRow()->Child(2)->GetRect();
        EXPECT_EQ(lo.left, xw);
        EXPECT_EQ(lo.top, x0.height / 2);
        EXPECT_EQ(hi, RectLTRB(xw, 0, xw + n1w, n1.height));
        // With both scripts, the box reaches down to the subscript's bottom and across to the
        // wider script.
        EXPECT_EQ(rect, RectLTRB(0, 0, std::max(lo.right, hi.right), lo.bottom));
    }
    {   // fenced: one fence-wide column on each side
        NodePtr f = node(kMathFenced, list(row(id("x"))), QStringLiteral("()"));
        const int w = measure("(").width;
        // Each fence takes the measured width of "(", so the total is that width twice plus the
        // content's width.
        EXPECT_EQ(f->Layout({0, 0, 0, 0}), RectLTRB(0, 0, w + xw + w, x0.height));
    }
}

TEST_F(MathNodeTest, WrongChildCountTakesNoRoomAndDrawsNothing)
{
    // A bracket group here is given two children instead of one.
    NodePtr f = node(kMathFenced, list(id("a"), id("b")), QStringLiteral("()"));
    const RectLTRB given{3, 4, 3, 4};
    // Layout returns the given rect unchanged and leaves both the node's rect and its children's
    // rects null.
    EXPECT_EQ(f->Layout(given), given);
    EXPECT_TRUE(f->GetRect().IsRectNull());
    EXPECT_TRUE(f->AsRow()->Child(0)->GetRect().IsRectNull());

    auto r = row(id("x"), std::move(f), id("y"));
    r->Layout({0, 0, 0, 0});
    // Inside a row the malformed node adds no width, so "y" starts where "x" ends.
    EXPECT_EQ(r->Child(2)->GetRect().left, r->Child(0)->GetRect().right);

    QImage img(200, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    const QImage blank = img;
    {
        QPainter p(&img);
        r->Child(1)->Draw(p);
    }
    // Drawing a malformed node leaves the image unchanged, pixel for pixel.
    EXPECT_EQ(img, blank);
    for (int kind : {kMathFraction, kMathSqrt, kMathRoot, kMathSub, kMathSup, kMathSubSup}) {
        // Four children is a wrong count for every kind in this list.
        NodePtr bad = sub(kind, id("a"), id("b"), id("c"), id("d"));
        EXPECT_EQ(bad->Layout(given), given) << kind;
        QPainter p(&img);
        bad->Draw(p);
    }
    EXPECT_EQ(img, blank);
}

TEST_F(MathNodeTest, ScriptInsideScriptStaysAtLevelOne)
{
    NodePtr inner = sub(kMathSup, id("y"), num("3"));
    CMathNode* innerExp = inner->AsRow()->Child(1);
    CMathNode* innerBase = inner->AsRow()->Child(0);
    // The inner power is wrapped in a row so that it becomes the outer power's exponent.
    NodePtr outer = sub(kMathSup, id("x"), node(kMathRow, list(std::move(inner))));
    outer->Layout({0, 0, 0, 0});
    EXPECT_EQ(outer->AsRow()->Child(1)->GetLevel(), 1);
    EXPECT_EQ(innerBase->GetLevel(), 1);
    EXPECT_EQ(innerExp->GetLevel(), 1);
    // Nesting does not shrink the text again: the inner exponent keeps the level-1 height.
    EXPECT_EQ(innerExp->GetRect().Height(), measure("3", 1).height);
}

// 2^(3^2) is drawn with the 2 raised above the 3, not as 2 to the 32; a plain exponent
// keeps the base's top at every size of the size list.
TEST_F(MathNodeTest, APowerInAnExponentStandsRaisedAgain)
{
    // Every even size from 14 to 44; the fixture creates size 16 again before the next test.
    for (int size = 14; size <= 44; size += 2) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(CreateMathFonts(float(size)));
        NodePtr plain = sub(kMathSup, num("2"), num("3"));
        plain->Layout({0, 0, 0, 0});
        EXPECT_EQ(plain->AsRow()->Child(1)->GetRect().top, 0);

        NodePtr nested = sub(kMathSup, num("2"), sub(kMathSup, num("3"), num("2")));
        const RectLTRB whole = nested->Layout({0, 0, 0, 0});
        const CRowNode* exponent = nested->AsRow()->Child(1)->AsRow();
        const RectLTRB three = exponent->Child(0)->GetRect();
        const RectLTRB two = exponent->Child(1)->GetRect();
        EXPECT_EQ(three.top, 0);   // the first exponent as ever
        // The second stands with its foot at the middle of the first, above its top.
        EXPECT_EQ(two.bottom, three.top + three.Height() / 2);
        EXPECT_LT(two.top, three.top);
        // The raised second exponent sets the top of the whole power.
        EXPECT_EQ(whole.top, two.top);
    }
}

// (8/4)/2 and 8/(4/2) read apart: a fraction of fractions has the longer bar; a plain one
// keeps the width of its wider part.
TEST_F(MathNodeTest, AFractionOfFractionsHasTheLongerBar)
{
    // overhang is how far the outer bar reaches past an inner fraction on each side; with H at 12
    // it is 3 pixels.
    const int overhang = MathAHeight() / 4;
    ASSERT_GT(overhang, 0);
    NodePtr plain = sub(kMathFraction, num("8"), num("4"));
    const int plainWidth = plain->Layout({0, 0, 0, 0}).Width();
    // A plain fraction is exactly as wide as its wider part, here the numerator "8", with no
    // overhang.
    EXPECT_EQ(plainWidth, plain->AsRow()->Child(0)->GetRect().Width());
    const struct {
        const char* what;
        NodePtr fraction;
        int inner;   // which part is the inner fraction
    } cases[] = {
        {"(8/4)/2", sub(kMathFraction, sub(kMathFraction, num("8"), num("4")), num("2")), 0},
        {"8/(4/2)", sub(kMathFraction, num("8"), row(sub(kMathFraction, num("4"), num("2")))), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RectLTRB outer = c.fraction->Layout({0, 0, 0, 0});
        const RectLTRB inner = c.fraction->AsRow()->Child(c.inner)->GetRect();
        EXPECT_EQ(inner.left - outer.left, overhang);
        EXPECT_EQ(outer.right - inner.right, overhang);
        const CRowNode& in = *c.fraction->AsRow()->Child(c.inner)->AsRow();
        // In the second case the inner fraction sits inside a row, so one more Child(0) step
        // reaches it.
        const RectLTRB top = (c.inner == 0 ? in : *in.Child(0)->AsRow()).Child(0)->GetRect();
        EXPECT_LE(outer.top, top.top) << "the whole fraction covers its topmost part";
    }
}

TEST_F(MathNodeTest, SetLevelByKind)
{
    NodePtr r = sub(kMathRow, id("a"), sub(kMathFraction, id("b"), id("c")));
    // Rows and fractions pass the level down unchanged, down to the denominator.
    r->SetLevel(2);
    EXPECT_EQ(r->GetLevel(), 2);
    EXPECT_EQ(r->AsRow()->Child(0)->GetLevel(), 2);
    EXPECT_EQ(r->AsRow()->Child(1)->AsRow()->Child(1)->GetLevel(), 2);

    for (int kind : {kMathRoot, kMathSub, kMathSup}) {
        NodePtr s = sub(kind, id("a"), id("b"));
        s->SetLevel(2);
        EXPECT_EQ(s->GetLevel(), 0) << kind;   // not stored in the node itself
        EXPECT_EQ(s->AsRow()->Child(0)->GetLevel(), 2);
        // Root, sub and sup give their first child the given level and their second child one
        // level more.
        EXPECT_EQ(s->AsRow()->Child(1)->GetLevel(), 3);
    }
    NodePtr ss = sub(kMathSubSup, id("a"), id("b"), id("c"));
    ss->SetLevel(1);
    EXPECT_EQ(ss->GetLevel(), 0);
    EXPECT_EQ(ss->AsRow()->Child(0)->GetLevel(), 1);
    EXPECT_EQ(ss->AsRow()->Child(1)->GetLevel(), 2);
    // Sub-sup gives both scripts one level more than the base.
    EXPECT_EQ(ss->AsRow()->Child(2)->GetLevel(), 2);
}

TEST_F(MathNodeTest, LevelWithoutFontMeasuresOnePixelWide)
{
    NodePtr n = id("sin");
    n->SetLevel(7);
    // Level 7 has no font, so the leaf lays out one pixel wide and zero pixels high.
    EXPECT_EQ(n->Layout({0, 0, 0, 0}), RectLTRB(0, 0, 1, 0));
}

TEST_F(MathNodeTest, HitTestFindsTheDeepestNode)
{
    auto r = row(id("a"), sub(kMathFraction, num("1234"), num("5")));
    r->Layout({0, 0, 0, 0});
    CMathNode* frac = r->Child(1);
    CMathNode* numerator = frac->AsRow()->Child(0);
    CMathNode* denominator = frac->AsRow()->Child(1);
    const RectLTRB nr = numerator->GetRect();
    // HitTest returns the deepest node that holds the point; left and top edges count as inside.
    EXPECT_EQ(r->HitTest({nr.left + 1, nr.top + 1}), numerator);
    EXPECT_EQ(r->HitTest(denominator->GetRect().TopLeft()), denominator);
    // Inside the fraction beside the narrow denominator: the fraction itself.
    const RectLTRB dr = denominator->GetRect();
    ASSERT_GT(dr.left, frac->GetRect().left);
    EXPECT_EQ(r->HitTest({frac->GetRect().left, dr.top + 1}), frac);
    // Right and bottom edges are outside.
    const RectLTRB ar = r->Child(0)->GetRect();
    // Right and bottom edges are outside, so a point on a.right misses "a".
    EXPECT_EQ(r->Child(0)->HitTest({ar.right, ar.top}), nullptr);
    EXPECT_EQ(r->HitTest({-1, -1}), nullptr);
    EXPECT_EQ(r->HitTest({5000, 5000}), nullptr);
}

TEST_F(MathNodeTest, OffsetMovesTheWholeSubtree)
{
    auto r = row(id("x"), sub(kMathSqrt, row(num("2"), op("+"), id("y"))));
    r->Layout({0, 0, 0, 0});
    std::vector<RectLTRB> before;
    // std::function lets the lambda call itself. The walk is depth first in child order, so before
    // and after line up node for node.
    std::function<void(const CMathNode&, std::vector<RectLTRB>&)> collect =
        [&](const CMathNode& n, std::vector<RectLTRB>& out) {
            out.push_back(n.GetRect());
            if (n.AsRow())
                for (const auto& c : n.AsRow()->Children())
                    collect(*c, out);
        };
    collect(*r, before);
    // Offset moves every rect in the subtree by the same amount without a new layout.
    r->Offset(5, 7);
    std::vector<RectLTRB> after;
    collect(*r, after);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        RectLTRB moved = before[i];
        moved.OffsetRect(5, 7);
        EXPECT_EQ(after[i], moved) << i;
    }
}

TEST_F(MathNodeTest, FunctionApplicationSignIsNeverAdded)
{
    // A leaf whose whole text is U+2061 is dropped when added, so the row keeps two children.
    auto r = row(id("sin"), op(QString(QChar(0x2061))), num("30"));
    EXPECT_EQ(r->ChildCount(), 2);
    EXPECT_EQ(printChildren(*r), QStringLiteral("id sin, num 30"));
    // A leaf that only contains that sign alongside other text is kept.
    r->AddChild(id(QString(QChar(0x2061)) + QLatin1Char('x')));
    EXPECT_EQ(r->ChildCount(), 3);   // only the sign alone is dropped
}

TEST_F(MathNodeTest, CloneIsDeepAndKeepsEveryField)
{
    NodePtr f = node(kMathFenced, list(row(id("x"), op("+"), num("1"))), QStringLiteral("||"));
    f->Layout({1, 2, 1, 2});
    // The copy is compared after layout, so its rect must be copied as well as its structure.
    NodePtr copy = f->Clone();
    EXPECT_EQ(print(*copy), print(*f));
    EXPECT_EQ(copy->GetRect(), f->GetRect());
    EXPECT_NE(copy->AsRow()->Child(0), f->AsRow()->Child(0));
    // Changing the original's leaf after cloning must leave the copy's text as it was.
    f->AsRow()->Child(0)->AsRow()->Child(0)->SetText(QStringLiteral("z"));
    EXPECT_EQ(print(*copy), QStringLiteral("fenced[||](row(id x, op +, num 1))"));
    // The clone keeps the fenced node's own type, not just the base type.
    EXPECT_NE(dynamic_cast<CFencedNode*>(copy.get()), nullptr);
}

TEST_F(MathNodeTest, DrawingUsesTheFormulaColourInsideTheLayout)
{
    auto r = row(sub(kMathFraction, id("a"), id("b")), op("+"),
                 sub(kMathSqrt, id("x")), node(kMathFenced, list(row(id("y"))), QStringLiteral("()")));
    const RectLTRB rect = r->Layout({20, 30, 20, 30});
    QImage img(rect.right + 40, rect.bottom + 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    // The text colour is global; it is set before drawing, and every pixel drawn must be a shade
    // of it.
    SetMathTextColor(Color(255, 0, 128, 0));
    {
        QPainter p(&img);
        r->Draw(p);
    }
    // The colour is set again once drawing is done, since every later drawing shares it.
    SetMathTextColor(Color(255, 255, 0, 0));
    int inked = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == QColor(Qt::white))
                continue;
            ++inked;
            // Edge pixels are blended with white, so the check is only that red equals blue, not
            // the exact colour.
            EXPECT_EQ(c.red(), c.blue()) << x << "," << y;   // shades of the green only
            // Ink may run up to 12 pixels past the layout rect on either side.
            EXPECT_GE(x, rect.left - 12);
            EXPECT_LE(x, rect.right + 12);
        }
    }
    // At least 50 inked pixels shows that something was actually drawn.
    EXPECT_GT(inked, 50);
    // The fraction bar lies halfway between numerator and denominator.
    const CMathNode* frac = r->Child(0);
    // The bar's row is the midpoint between the numerator's bottom and the denominator's top.
    const int bar = (frac->AsRow()->Child(0)->GetRect().bottom + frac->AsRow()->Child(1)->GetRect().top) / 2;
    const QColor barInk = img.pixelColor(frac->GetRect().left + 1, bar);
    EXPECT_NE(barInk, QColor(Qt::white));
    EXPECT_EQ(barInk.red(), barInk.blue());
}

} // namespace

namespace {

// Gathers the leaves with text, depth first. Empty leaves draw no ink, so including them would
// fail the check that every leaf has ink.
void collectLeaves(CMathNode* n, std::vector<CMathNode*>& out)
{
    if (n->IsLeaf()) {
        if (!n->GetText().isEmpty())
            out.push_back(n);
        return;
    }
    for (const auto& c : n->AsRow()->Children())
        collectLeaves(c.get(), out);
}

// The drawn pixels of one leaf, as a rectangle in layout coordinates (null when none).
QRect inkOf(const CMathNode& leaf, const QRect& canvas)
{
    // Draws one leaf on a transparent image the size of the canvas, translated so that layout
    // coordinates fall inside it.
    QImage img(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(-canvas.topLeft());
        leaf.DrawTo(p);
    }
    QRect ink;
    // Every pixel with any alpha is added to the ink rect, so faint edge pixels of a glyph still
    // count.
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) > 0)
                ink |= QRect(x, y, 1, 1);
    }
    // The rect is moved back into layout coordinates so it can be compared with the leaf's box.
    return ink.translated(canvas.topLeft());
}

} // namespace

// Every leaf's glyphs lie inside its box and no two boxes overlap, so neighbouring glyphs
// ("y" and "=", an exponent and the "-" after it) never touch, at every size offered.
TEST(MathLayoutPixels, GlyphsStayInsideTheirBoxesAtEverySize)
{
    const char* formulas[] = {"y=x^2-2x+1", "y=(a+b)/2-f", "sqrt(x+1)-y^3", "W=mgh+1/2mv^2", "y=sin(x)+7",
                              "y=sin(x)/2+cos(60)/2"};
    // Every integer size from 14 to 44. Each formula goes through the reader, the MathML writer,
    // the importer and layout, as the program draws it.
    for (int size = 14; size <= 44; ++size) {
        ASSERT_TRUE(CreateMathFonts(float(size)));
        for (const char* text : formulas) {
            LinearFormula parsed;
            ASSERT_TRUE(ParseLinearFormula(QString::fromUtf8(text), parsed)) << text;
            FormulaRecord record;
            ASSERT_TRUE(ParseMathML(WriteMathMLDocument(*parsed.root), record)) << text;
            record.Layout(20, 20, 20);
            std::vector<CMathNode*> leaves;
            collectLeaves(record.GetRoot(), leaves);
            ASSERT_GE(leaves.size(), 4u) << text;
            // The canvas is the root rect widened by 40 pixels on every side, so ink that falls
            // outside a box is still captured.
            const QRect canvas = record.GetRoot()->GetRect().toQRect().adjusted(-40, -40, 40, 40);
            for (size_t i = 0; i < leaves.size(); ++i) {
                const RectLTRB& r = leaves[i]->GetRect();
                // A QRect made from left, top, width and height ends one pixel before RectLTRB's
                // right and bottom, matching their exclusive edges.
                const QRect box(r.left, r.top, r.Width(), r.Height());
                const QRect ink = inkOf(*leaves[i], canvas);
                ASSERT_FALSE(ink.isNull()) << text << " " << leaves[i]->GetText().toStdString();
                EXPECT_TRUE(box.contains(ink)) << text << " at " << size << ": \"" << leaves[i]->GetText().toStdString()
                                               << "\" drawn at x " << ink.left() << ".." << ink.right() << ", y "
                                               << ink.top() << ".." << ink.bottom() << " in its box x " << box.left()
                                               << ".." << box.right() << ", y " << box.top() << ".." << box.bottom();
                // Each pair of boxes is compared once. QRect::intersects needs a shared area, so
                // boxes that only meet at an edge pass.
                for (size_t j = i + 1; j < leaves.size(); ++j) {
                    const RectLTRB& o = leaves[j]->GetRect();
                    const QRect other(o.left, o.top, o.Width(), o.Height());
                    EXPECT_FALSE(box.intersects(other))
                        << text << " at " << size << ": \"" << leaves[i]->GetText().toStdString() << "\" and \""
                        << leaves[j]->GetText().toStdString() << "\"";
                }
            }
        }
    }
    // Fonts are global, so size 16 is created again and later tests start from the size the
    // fixture uses.
    CreateMathFonts(16);
}
