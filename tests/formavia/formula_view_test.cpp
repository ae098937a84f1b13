// The formula view: placing, drawing, highlighting and replacing its formula.

#include "FormulaView.h"
#include "formavia_test_util.h"

#include "FormulaRecord.h"
#include "MathText.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace formavia_test;

namespace {

// Background for the whole image, distinct from the panel's white and the frame's black, so any
// pixel Draw touches outside the panel would show.
constexpr QRgb kGrey = 0xFF808080u;

// Renders onto a 500 by 300 image, enough to hold the panel rect 100..400 by 50..150 with a grey
// margin. The painter is ended before returning so the drawing is complete in the image.
QImage render(const CFormulaView& view, QSize size = QSize(500, 300))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kGrey);
    QPainter p(&image);
    view.Draw(p);
    p.end();
    return image;
}

// Each test gets a fresh view and owner; owner.redraws counts the redraw requests the view makes.
// SetUp puts the panel at left 100, top 50, right 400, bottom 150, and the expected coordinates
// below derive from it.
struct FormulaViewTest : ::testing::Test {
    CountingOwner owner;
    CFormulaView view{&owner};
    void SetUp() override { view.SetRect(RectLTRB(100, 50, 400, 150)); }
};

} // namespace

TEST_F(FormulaViewTest, ConstructionMakesFontsOfSixteenAndAnEmptyView)
{
    // Fonts are first made at 30 to show that constructing a view sets the math font size back to
    // 16.
    CreateMathFonts(30);
    CFormulaView fresh(&owner);
    EXPECT_FLOAT_EQ(GetMathFontSize(), 16.0f);
    EXPECT_EQ(fresh.GetRecord(), nullptr);
    EXPECT_EQ(fresh.GetHighlighted(), nullptr);
    EXPECT_FALSE(fresh.GetValuesShown());
    EXPECT_TRUE(fresh.GetRect().IsRectNull());
    EXPECT_EQ(fresh.GetBackground().argb, 0xFFFFFFFFu);
}

// For each text the root lands 10 pixels inside the panel's corner, 100 + 10 = 110 and 50 + 10 =
// 60. The record's rect is exactly the root's.
TEST_F(FormulaViewTest, FormulaStartsTenPixelsInsideTheTopLeftCorner)
{
    for (const char* text : {"x+1", "(a+b)/2", "sqrt(x)+1", "x^2"}) {
        SCOPED_TRACE(text);
        view.SetLinearText(QString::fromLatin1(text));
        ASSERT_TRUE(view.HasFormula());
        const RectLTRB root = view.GetRecord()->GetRoot()->GetRect();
        EXPECT_EQ(root.left, 110);
        EXPECT_EQ(root.top, 60);
        const RectLTRB rec = view.GetRecord()->GetRect();
        EXPECT_EQ(rec.left, root.left);
        EXPECT_EQ(rec.top, root.top);
        EXPECT_EQ(rec.right, root.right);
        EXPECT_EQ(rec.bottom, root.bottom);
    }
}

TEST_F(FormulaViewTest, NewFormulaRedrawsAndLinearTextGoesThroughFormavia)
{
    view.SetLinearText(QStringLiteral("x+1"));
    EXPECT_EQ(owner.redraws, 1);
    // The expected dump shows the linear text parsed into a tree under the root, with no error
    // left behind.
    EXPECT_EQ(DumpTree(view.GetRecord()->GetRoot()), QStringLiteral("10: 1:x 3:+ 2:1"));
    EXPECT_TRUE(view.LinearError().isEmpty());
}

TEST_F(FormulaViewTest, NewFormulaResetsValuesShownAndTheHighlight)
{
    view.SetLinearText(QStringLiteral("2+3"));
    // Values are set (none needed) and calculated so the record has a result, making the later
    // reset of values shown observable.
    view.GetRecord()->SetVariableValues({});
    ASSERT_TRUE(view.GetRecord()->Calculate());
    view.SetValuesShown(true);
    view.SetHighlighted(FindLeaf(view.GetRecord()->GetRoot(), QStringLiteral("3")));
    ASSERT_NE(view.GetHighlighted(), nullptr);

    view.SetMathML(QStringLiteral(
        "<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"><mml:mi>y</mml:mi></mml:math>"));
    EXPECT_FALSE(view.GetValuesShown());
    EXPECT_EQ(view.GetHighlighted(), nullptr);
    EXPECT_EQ(DumpTree(view.GetRecord()->GetRoot()), QStringLiteral("10: 1:y"));
    EXPECT_FALSE(view.GetRecord()->HasResult());
}

TEST_F(FormulaViewTest, WithoutARecordOnlyThePanelAndItsFrameAreDrawn)
{
    const QImage image = render(view);
    // Frame on both edges, as a rectangle outline of width right - left.
    for (int x = 100; x <= 400; ++x) {
        EXPECT_TRUE(SameRgb(image.pixel(x, 50), 0xFF000000u)) << x;
        EXPECT_TRUE(SameRgb(image.pixel(x, 150), 0xFF000000u)) << x;
    }
    for (int y = 50; y <= 150; ++y) {
        EXPECT_TRUE(SameRgb(image.pixel(100, y), 0xFF000000u)) << y;
        EXPECT_TRUE(SameRgb(image.pixel(400, y), 0xFF000000u)) << y;
    }
    // QRect(101, 51, 299, 99) spans columns 101..399 and rows 51..149, the whole interior, which
    // must be white. The grey pixels just past two opposite corners show nothing spills outside
    // the rect.
    const QRect inside(101, 51, 299, 99);
    EXPECT_EQ(CountPixels(image, inside, 0xFFFFFFFFu), inside.width() * inside.height());
    EXPECT_TRUE(SameRgb(image.pixel(99, 49), kGrey));
    EXPECT_TRUE(SameRgb(image.pixel(401, 151), kGrey));
}

TEST_F(FormulaViewTest, FormulaIsDrawnInTheFormulaColour)
{
    view.SetLinearText(QStringLiteral("x+1"));
    const QImage image = render(view);
    const RectLTRB r = view.GetRecord()->GetRoot()->GetRect();
    // Some pixel inside the root's rect must be the formula colour 0xFFFF0000.
    EXPECT_GT(CountPixels(image, QRect(r.left, r.top, r.Width(), r.Height()), 0xFFFF0000u), 0);
}

TEST_F(FormulaViewTest, HighlightedLeafIsFramedExactlyAroundItsRect)
{
    view.SetLinearText(QStringLiteral("x+1"));
    const QImage plain = render(view);
    CMathNode* leaf = FindLeaf(view.GetRecord()->GetRoot(), QStringLiteral("+"));
    ASSERT_NE(leaf, nullptr);
    view.SetHighlighted(leaf);
    const QImage framed = render(view);
    const RectLTRB r = leaf->GetRect();
    // A point lies on the outline when it is on an edge row or column within the rect's inclusive
    // bounds; for left 120, right 130 both columns count.
    auto onFrame = [&r](int x, int y) {
        const bool inX = x >= r.left && x <= r.right;
        const bool inY = y >= r.top && y <= r.bottom;
        return (inX && (y == r.top || y == r.bottom)) || (inY && (x == r.left || x == r.right));
    };
    // Every pixel of the image is checked: outline pixels must be the math text colour, and all
    // others must match the unhighlighted render.
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x) {
            if (onFrame(x, y))
                EXPECT_TRUE(SameRgb(framed.pixel(x, y), GetMathTextColor().argb)) << x << "," << y;
            else if (framed.pixel(x, y) != plain.pixel(x, y))
                ADD_FAILURE() << "changed off the frame at " << x << "," << y;
        }
}

TEST_F(FormulaViewTest, ValuesShownDrawsTheResultUnderTheFormula)
{
    view.SetLinearText(QStringLiteral("2+3"));
    const RectLTRB r = view.GetRecord()->GetRoot()->GetRect();
    // Columns 101..398 and rows from the root's bottom through 148, inside the frame.
    const QRect below(101, r.bottom, 298, 149 - r.bottom);
    const QImage before = render(view);
    view.GetRecord()->SetVariableValues({});
    ASSERT_TRUE(view.GetRecord()->Calculate());
    EXPECT_FLOAT_EQ(view.GetRecord()->GetValue(), 5.0f);
    // Calculating alone adds nothing below the formula; only SetValuesShown draws the result
    // there.
    EXPECT_EQ(CountPixels(render(view), below, 0xFFFF0000u), CountPixels(before, below, 0xFFFF0000u));
    view.SetValuesShown(true);
    EXPECT_GT(CountPixels(render(view), below, 0xFFFF0000u), CountPixels(before, below, 0xFFFF0000u));
}

TEST_F(FormulaViewTest, RefusedTextGivesAnEmptyFormulaWithItsReason)
{
    view.SetLinearText(QStringLiteral("x+1"));
    // Counted after the valid formula, so only redraws caused by the refused texts are compared.
    const int redraws = owner.redraws;
    for (const char* text : {"^", "/", "x^^2"}) {
        SCOPED_TRACE(text);
        view.SetLinearText(QString::fromLatin1(text));
        EXPECT_FALSE(view.HasFormula());
        EXPECT_FALSE(view.LinearError().isEmpty());
        // The panel carries the reason in place of the formula.
        const QImage image = render(view);
        // The refusal reason is drawn as black text inside the panel.
        EXPECT_GT(CountPixels(image, QRect(101, 51, 299, 99), 0xFF000000u), 0);
    }
    EXPECT_GT(owner.redraws, redraws);
    view.SetLinearText(QStringLiteral("x"));
    EXPECT_TRUE(view.HasFormula());
    EXPECT_TRUE(view.LinearError().isEmpty());
    // Formavia from the panel replaces a refused text's reason as well.
    view.SetLinearText(QStringLiteral("/"));
    view.SetMathML(QStringLiteral("<broken"));
    EXPECT_FALSE(view.HasFormula());
    EXPECT_TRUE(view.LinearError().isEmpty());
}

TEST_F(FormulaViewTest, AnUnknownCharacterIsNamedInThePanel)
{
    view.SetLinearText(QStringLiteral("x+1"));
    view.SetLinearText(QStringLiteral("x\u00B2+1"));
    EXPECT_FALSE(view.HasFormula());
    EXPECT_EQ(view.LinearError(), QStringLiteral("The character \"\u00B2\" (U+00B2) cannot be read in a formula."));
    EXPECT_GT(CountPixels(render(view), QRect(101, 51, 299, 99), 0xFF000000u), 0);
}

TEST_F(FormulaViewTest, FormaviaThatImportsNothingLeavesARecordWithoutRoot)
{
    view.SetMathML(QStringLiteral("not markup"));
    ASSERT_NE(view.GetRecord(), nullptr);
    EXPECT_FALSE(view.HasFormula());
    const QImage image = render(view);
    // With no root nothing is drawn inside the frame: all 299 * 99 interior pixels stay white.
    EXPECT_EQ(CountPixels(image, QRect(101, 51, 299, 99), 0xFFFFFFFFu), 299 * 99);
}

TEST_F(FormulaViewTest, LayoutAfterNewFontsKeepsTheCorner)
{
    view.SetLinearText(QStringLiteral("x+1"));
    const int narrow = view.GetRecord()->GetRoot()->GetRect().Width();
    CreateMathFonts(30);
    view.Layout();
    const RectLTRB root = view.GetRecord()->GetRoot()->GetRect();
    EXPECT_EQ(root.left, 110);
    EXPECT_EQ(root.top, 60);
    // The corner holds at 110, 60 while the width grows with the larger glyphs.
    EXPECT_GT(root.Width(), narrow);
    // The font size is shared through free functions, so it is set back to 16 for the tests that
    // follow.
    CreateMathFonts(16);
}
