/*
 * Test helpers that render formula trees as text, build a record from typed linear text, find
 * leaves by text and count pixels of a colour. DumpTree and FindLeaf both walk the tree depth
 * first through the children of row nodes.
 */
#include "formavia_test_util.h"

#include "LinearFormula.h"
#include "MathMLImport.h"

namespace formavia_test {

namespace {

// Adds one "kind:text" entry per node, parent before children, and descends only where AsRow gives
// a row.
void dump(const CMathNode* node, bool withRects, QStringList& out)
{
    if (!node)
        return;
    QString s = QString::number(node->GetKind()) + QLatin1Char(':') + node->GetText();
    if (withRects) {
        const RectLTRB& r = node->GetRect();
        s += QStringLiteral("@%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
    }
    out << s;
    if (const CRowNode* row = node->AsRow())
        for (const auto& c : row->Children())
            dump(c.get(), withRects, out);
}

} // namespace

QString DumpTree(const CMathNode* node, bool withRects)
{
    QStringList out;
    dump(node, withRects, out);
    return out.join(QLatin1Char(' '));
}

std::unique_ptr<FormulaRecord> RecordFromLinear(const QString& text)
{
    auto record = std::make_unique<FormulaRecord>();
    LinearFormula formula;
    // The text goes through MathML: it is parsed, written out as a MathML document and read back
    // into the record. When parsing fails or gives no root, the record is returned as
    // default-constructed.
    if (ParseLinearFormula(text, formula) && formula.root)
        ParseMathML(WriteMathMLDocument(*formula.root), *record);
    return record;
}

CMathNode* FindLeaf(CMathNode* node, const QString& text)
{
    if (!node)
        return nullptr;
    // A leaf matches or fails on its own text, and any node that is not a leaf is treated as a
    // row.
    if (node->IsLeaf())
        return node->GetText() == text ? node : nullptr;
    for (const auto& c : node->AsRow()->Children())
        if (CMathNode* found = FindLeaf(c.get(), text))
            return found;
    return nullptr;
}

bool SameRgb(QRgb a, QRgb b)
{
    // Only the low 24 bits are compared, so alpha is ignored: 0x00FF0000 matches 0xFFFF0000.
    return (a & 0xFFFFFFu) == (b & 0xFFFFFFu);
}

int CountPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    // Clipping to the image keeps pixel() in bounds, and both loops include the bottom and right
    // edges.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (SameRgb(image.pixel(x, y), colour))
                ++n;
    return n;
}

} // namespace formavia_test
