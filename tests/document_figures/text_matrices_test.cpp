// Every object that draws text, under matrices a damaged record can hold and under views
// that are not finite: each is drawn plainly, as outlines or not at all, and the painter
// goes on drawing the rest of the page.

#include "FigureSupport.h"
#include "../figures/FormulaObjects.h"

#include "DocumentServices.h"
#include "FigureKinds.h"
#include "PenNodeArcAndAngle.h"
#include "PenNodeCombination.h"
#include "PenNodeDataGraph.h"
#include "PenNodeMathsCurve.h"
#include "PenNodeMathsFigure.h"
#include "PenNodeMedia.h"
#include "PenNodePhoneticize.h"
#include "PenNodeTable.h"
#include "PenNodeText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

using namespace figtest;

namespace {

// Builds a text node from a local string, font and point through SetProperty, then recalculates
// its bounds so the node has a box before it is saved, reloaded or drawn.
std::unique_ptr<PenNode_Text> TextAt(int x, int y, const QString& text)
{
    auto n = std::make_unique<PenNode_Text>();
    FontSpec font{QStringLiteral("Tahoma"), 12.0f, FontSpec::Regular, FontSpec::UnitPoint};
    PointI at(x, y);
    QString t = text;
    n->SetProperty(10, {&t});
    n->SetProperty(11, {&font});
    n->SetProperty(12, {&at});
    n->SetColor(Color(255, 0, 0, 0));
    n->RecalcBounds();
    return n;
}

// Hands the pinyin object a picture of its text, as the program's annotator does.
struct PictureOwner : IPenEventHandler {
    // Ignores the text and offsets and always hands back a 60-pixel-wide red image twice the line
    // height, so a line height of 14 gives 60 x 28; the test needs only that some picture exists.
    void RenderPhoneticText(std::unique_ptr<QImage>& out, const QString&, int, int, int lineHeight) override
    {
        out = std::make_unique<QImage>(60, 2 * lineHeight, QImage::Format_ARGB32_Premultiplied);
        out->fill(Qt::red);
    }
};

// Pairs a label for trace messages with a factory, so each kind is built fresh when the test asks
// for it rather than shared between tests.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<PenNode>()> make;
};

// Every entry returns a node that draws text of its own: plain text, pinyin, table cells, chart
// titles, formula parts, axis and curve labels, a media name, an angle label, or a grouped text.
std::vector<Kind> TextKinds()
{
    return {
        {"text", [] { return TextAt(10, 10, QStringLiteral("Hello\nWorld")); }},
        {"pinyin without its picture",
         [] { return std::make_unique<PenNode_Phoneticize>(*TextAt(10, 10, QStringLiteral("我们 ok"))); }},
        {"pinyin with its picture",
         [] {
             // The owner lives only inside this lambda, so the pinyin is given a null owner before
             // it is returned; the returned node then holds no pointer to the destroyed handler.
             PictureOwner owner;
             auto text = TextAt(10, 10, QStringLiteral("我们"));
             text->SetOwner(&owner, 1);
             auto pinyin = std::make_unique<PenNode_Phoneticize>(*text);
             pinyin->SetOwner(nullptr, 0);
             return std::unique_ptr<PenNode>(std::move(pinyin));
         }},
        {"table",
         [] {
             auto t = std::make_unique<PenNode_Table>();
             t->SetRowsCols(2, 2);
             t->SetTitle(QStringLiteral("Table"));
             t->SetColor(Color(255, 0, 0, 0));
             t->SetBounds(RectLTRB(10, 10, 190, 140));
             // The click comes before the text is set: SetSelectedCellText writes into the cell
             // that this click selects.
             t->OnHandleClick(PenNode_Table::CellCode(1));
             t->SetSelectedCellText(QStringLiteral("cell"));
             return std::unique_ptr<PenNode>(std::move(t));
         }},
        {"chart",
         [] {
             // Two items with different values and colours give the chart bars and labels to draw.
             DataTable data;
             data.SetTitle(QStringLiteral("Chart"));
             data.SetChartType(0);
             data.AddItem(QStringLiteral("a"), 3.0f, Color(255, 200, 0, 0));
             data.AddItem(QStringLiteral("b"), 5.0f, Color(255, 0, 160, 0));
             auto c = std::make_unique<PenNode_DataGraph>();
             c->SetData(data);
             c->SetBounds(RectLTRB(10, 10, 190, 140));
             c->SetColor(Color(255, 0, 0, 0));
             return std::unique_ptr<PenNode>(std::move(c));
         }},
        {"formula", [] { return formulatest::FormulaAt(10, 10, {{0, "x"}, {0, "+1"}}); }},
        {"axes and their labels",
         [] {
             auto f = std::make_unique<PenNode_MathsFigure>();
             int kind = PenNode_MathsFigure::PlaneAxes;
             f->SetProperty(13, {&kind});
             SetRect(*f, 10, 10, 190, 140);
             f->SetColor(Color(255, 0, 0, 0));
             return std::unique_ptr<PenNode>(std::move(f));
         }},
        {"curve and its labels",
         [] {
             auto c = std::make_unique<PenNode_MathsCurve>();
             c->SetFigureRect(10, 10, 190, 140);
             c->SetExpression(QStringLiteral("pow[X,2]/4-1"), -10.0f, 10.0f, 0.5f, 0.0f, -1.0f, 24.0f, 5.0f, 0.0f);
             c->SetColor(Color(255, 0, 0, 0));
             return std::unique_ptr<PenNode>(std::move(c));
         }},
        {"media and its name",
         [] {
             auto m = std::make_unique<PenNode_Media>();
             QString path = QStringLiteral("/lessons/lesson.swf");
             m->SetProperty(17, {&path});
             SetRect(*m, 10, 10, 190, 140);
             return std::unique_ptr<PenNode>(std::move(m));
         }},
        {"angle and its label",
         [] {
             auto a = std::make_unique<PenNode_ArcAndAngle>();
             SetRect(*a, 10, 10, 190, 140);
             a->SetState(StateSelected);
             return std::unique_ptr<PenNode>(std::move(a));
         }},
        {"group holding a text",
         [] {
             auto text = TextAt(10, 10, QStringLiteral("grouped"));
             auto g = std::make_unique<PenNode_Combination>();
             g->AddChild(text.get());
             return std::unique_ptr<PenNode>(std::move(g));
         }},
    };
}

// The bytes of a matrix as records hold it: a flag, then six numbers as text.
QByteArray MatrixBytes(std::initializer_list<const char*> numbers)
{
    // Writes the leading flag byte 1, then each number as text in the order given. Text lets
    // values such as 1e39, beyond the float range, reach the reader exactly as a damaged record
    // would hold them.
    RecordBuilder rb;
    rb.Byte(1);
    for (const char* n : numbers)
        rb.FloatText(n);
    return rb.Bytes();
}

// The object read back from its record with the matrix put in place of its own.
std::unique_ptr<PenNode> WithMatrix(PenNode& node, const QByteArray& matrix)
{
    // Saves the node, finds the first run of bytes equal to an identity matrix, splices the given
    // matrix over it and reads the record back. If no identity matrix is found it returns null, so
    // the caller's assertion fails instead of silently drawing the unchanged node.
    QByteArray bytes = SavedBytes(&node);
    const QByteArray identity = RecordBuilder().IdentityMatrix().Bytes();
    const qsizetype at = bytes.indexOf(identity);
    if (at < 0)
        return nullptr;
    bytes.replace(at, identity.size(), matrix);
    return Reload(bytes);
}

} // namespace

class TextUnderMatrices : public ::testing::Test {
protected:
    // Reload can only rebuild nodes whose kinds are registered; a failed assertion here stops the
    // test before any record is read.
    void SetUp() override { ASSERT_TRUE(RegisterFigureKinds()); }
};

// Shears and flattenings that stretch a glyph past thousands of pixels (the font engine
// overflowed on them), scales from the largest a record holds to none, and far offsets.
TEST_F(TextUnderMatrices, EveryKindDrawsAndThePageGoesOn)
{
    struct Matrix {
        const char* name;
        QByteArray bytes;
    };
    // The first entry is the identity, so its reloaded node matches the one made; only that entry,
    // under the plain view, is also checked for ink.
    const Matrix matrices[] = {
        {"as made", MatrixBytes({"1", "0", "0", "1", "0", "0"})},
        {"sheared 6e6 across", MatrixBytes({"1", "0", "6000000", "1", "0", "0"})},
        {"sheared 2,000 across", MatrixBytes({"1", "0", "2000", "1", "0", "0"})},
        {"sheared 6e6 down", MatrixBytes({"1", "6000000", "0", "1", "0", "0"})},
        {"sheared 20 across", MatrixBytes({"1", "0", "20", "1", "0", "0"})},
        {"flattened 500 wide", MatrixBytes({"500", "0", "0", "0.002", "0", "0"})},
        {"flattened 1e7 tall", MatrixBytes({"0.0000001", "0", "0", "10000000", "0", "0"})},
        {"scaled 10,000 times", MatrixBytes({"10000", "0", "0", "10000", "-5000", "-5000"})},
        {"scaled to the largest float", MatrixBytes({"3.4e38", "0", "0", "3.4e38", "0", "0"})},
        {"turned and scaled 300 times", MatrixBytes({"212", "212", "-212", "212", "0", "0"})},
        {"scaled to a millionth", MatrixBytes({"0.000001", "0", "0", "0.000001", "0", "0"})},
        {"scaled to nothing", MatrixBytes({"0", "0", "0", "0", "0", "0"})},
        {"flattened to a line", MatrixBytes({"1", "0", "0", "0", "0", "0"})},
        {"moved past any page", MatrixBytes({"1", "0", "0", "1", "3e38", "-3e38"})},
        {"past the float range", MatrixBytes({"1e39", "-1e39", "1e39", "1", "1e39", "0"})},
    };
    // These values go only into the painter's view transform, never into a record, so the node
    // itself is read normally and meets them only while drawing.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct View {
        const char* name;
        QTransform transform;
    };
    const View views[] = {
        {"plain view", QTransform()},
        {"view of no number", QTransform(nan, 0, 0, 1, 0, 0)},
        {"view of an infinite offset", QTransform(1, 0, 0, 1, inf, 0)},
        {"view sheared by the largest float", QTransform(1, 0, FLT_MAX, 1, 0, 0)},
    };
    // With 11 kinds, 15 matrices and 4 views this runs 660 canvases, each drawn twice.
    for (const Kind& kind : TextKinds()) {
        auto made = kind.make();
        ASSERT_TRUE(made) << kind.name;
        for (const Matrix& m : matrices) {
            // One reloaded node serves all four views, which is why its state is put back to
            // normal after each pass.
            auto node = WithMatrix(*made, m.bytes);
            ASSERT_TRUE(node) << kind.name << ", " << m.name;
            for (const View& v : views) {
                SCOPED_TRACE(std::string(kind.name) + ", " + m.name + ", " + v.name);
                // A fresh 200 x 150 canvas per view keeps one view's ink from affecting the next
                // check.
                QImage canvas = Canvas(200, 150);
                QPainter p(&canvas);
                p.setTransform(v.transform);
                node->Draw(p);
                // Drawing again while selected also exercises the selection drawing under the same
                // matrix and view.
                node->SetState(StateSelected);
                node->Draw(p);
                node->SetState(StateNormal);
                // The rest of the page is drawn by the same painter.
                p.resetTransform();
                // The blue square lies in the bottom-right corner, outside the figures' 10 to 190
                // by 10 to 140 boxes, and is drawn after the transform is reset. Its pixel at
                // 195,145 turning blue shows the painter still draws after any node, whatever view
                // it was given.
                p.fillRect(QRect(190, 140, 10, 10), Qt::blue);
                p.end();
                EXPECT_EQ(canvas.pixel(195, 145), qRgb(0, 0, 255));
                // Damaged matrices and views that are not finite may rightly leave nothing
                // visible, so ink is demanded only for the identity matrix under the plain view.
                // It is counted outside the corner square so the blue fill cannot pass for it.
                if (std::string(m.name) == "as made" && std::string(v.name) == "plain view") {
                    EXPECT_GT(InkIn(canvas, QRect(0, 0, 190, 140)), 0);
                }
            }
        }
    }
}
