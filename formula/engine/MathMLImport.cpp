/*
 * Builds a formula's node tree from math markup text parsed by pugixml. ParseMathML checks the
 * size and well-formedness of the text and requires a prefixed math root. It steps into a leading
 * mstyle of the same prefix and hands each element child to convertElement at depth 1.
 * convertElement maps elements by local name through CreateNodeForElement: an element with text
 * becomes a leaf carrying it, any other becomes a node whose element children are converted into
 * it, and mfenced takes its fence characters as text. The tree is built in a fresh row that
 * reaches the record only when every element converted.
 */
#include "MathMLImport.h"

#include "FormulaRecord.h"
#include "MathNode.h"

#include <pugixml.hpp>

namespace {

// Elements nested deeper than this are refused rather than followed.
constexpr int kMaxElementDepth = 128;

QString qname(const pugi::xml_node& n)
{
    return QString::fromUtf8(n.name());
}

// Text content of an element that holds no child elements, trimmed; empty otherwise.
QString textContent(const pugi::xml_node& element)
{
    // Text and CDATA pieces are joined before trimming, so <mn> 1<![CDATA[2]]> </mn> reads "12";
    // comments and processing instructions add nothing.
    QString text;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
        case pugi::node_element:
            return QString();
        case pugi::node_pcdata:
        case pugi::node_cdata:
            text += QString::fromUtf8(c.value());
            break;
        default:
            break;
        }
    }
    return text.trimmed();
}

bool isElement(const pugi::xml_node& n)
{
    return n.type() == pugi::node_element;
}

// Converts one element and adds its node to the parent. An element that makes no node is
// skipped with everything inside it. False when the nesting is too deep.
bool convertElement(const pugi::xml_node& element, CRowNode* parent, int depth)
{
    // Children of the root start at depth 1, so elements down to the 128th level are read and one
    // level more fails the whole import.
    if (depth > kMaxElementDepth)
        return false;
    const QString local = GetMathMLLocalName(qname(element));
    const QString text = textContent(element);
    if (!text.isEmpty()) {
        std::unique_ptr<CMathNode> node = CreateNodeForElement(local, text);
        if (node && parent)
            parent->AddChild(std::move(node));
        return true;   // a leaf's child elements are not visited
    }
    const QString nodeText = local == QLatin1String("mfenced") ? GetMathMLFenceText(element) : QString();
    std::unique_ptr<CMathNode> node = CreateNodeForElement(local, nodeText);
    if (!node)
        return true;
    // For a node that is no row this is null: its child elements are still converted and
    // depth-checked, but each result is dropped because the parent is null.
    CRowNode* row = node->AsRow();
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (isElement(c) && !convertElement(c, row, depth + 1))
            return false;
    }
    if (parent)
        parent->AddChild(std::move(node));
    return true;
}

} // namespace

QString GetMathMLLocalName(const QString& qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

QString GetMathMLFenceText(const pugi::xml_node& element)
{
    // A missing attribute gives the fallback, an empty one a blank, and otherwise only the first
    // character counts: open="[[" close="" gives "[ ".
    auto fence = [&element](const char* name, QChar fallback) {
        const pugi::xml_attribute a = element.attribute(name);
        if (!a)
            return fallback;
        const QString value = QString::fromUtf8(a.value());
        return value.isEmpty() ? QChar(u' ') : value.at(0);
    };
    QString text;
    text += fence("open", QLatin1Char('('));
    text += fence("close", QLatin1Char(')'));
    return text;
}

std::unique_ptr<CMathNode> CreateNodeForElement(const QString& localName, const QString& text)
{
    // Elements outside this table, such as mtext or mspace, give null.
    static const struct {
        const char* name;
        int kind;
    } table[] = {
        {"mi", kMathIdentifier}, {"mo", kMathOperator}, {"mn", kMathNumber}, {"mrow", kMathRow},
        {"mfrac", kMathFraction}, {"msqrt", kMathSqrt}, {"mroot", kMathRoot}, {"msup", kMathSup},
        {"msub", kMathSub}, {"msubsup", kMathSubSup}, {"mfenced", kMathFenced},
    };
    for (const auto& e : table) {
        if (localName == QLatin1String(e.name)) {
            std::unique_ptr<CMathNode> node = CreateMathNode(e.kind);
            node->SetText(text);
            return node;
        }
    }
    return nullptr;
}

bool ParseMathML(const QString& text, FormulaRecord& record)
{
    if (text.size() > kMaxMathMLLength)
        return false;
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document doc;
    // No DTD processing: entity declarations are neither read nor expanded.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        return false;
    const pugi::xml_node math = doc.document_element();
    if (!math)
        return false;
    const QString name = qname(math);
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : name.left(colon);
    // An unprefixed math fails: the prefix is then empty and the name would have to be ":math".
    if (name != prefix + QLatin1String(":math"))
        return false;

    auto root = std::make_unique<CRowNode>();
    pugi::xml_node level = math;
    pugi::xml_node first = math.first_child();
    while (first && !isElement(first))
        first = first.next_sibling();
    // Only the first element child can be such a wrapper; when it is, its siblings under math are
    // not read.
    if (first && qname(first) == prefix + QLatin1String(":mstyle"))
        level = first;
    for (pugi::xml_node c = level.first_child(); c; c = c.next_sibling()) {
        if (isElement(c) && !convertElement(c, root.get(), 1))
            return false;
    }
    // Reached only after every element converted; any earlier return drops the partial tree along
    // with root.
    record.SetRoot(std::move(root));
    return true;
}
