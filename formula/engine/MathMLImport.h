#pragma once
// Formavia text (presentation math markup, every element with a namespace prefix such as
// "mml:") into a formula's node tree.

#include <QString>

#include <memory>

class CMathNode;
class FormulaRecord;
namespace pugi { class xml_node; }

// Largest text the import reads; larger texts are refused.
constexpr int kMaxMathMLLength = 1 << 20;

// Replaces the record's root with the tree of the text. False, with the record unchanged,
// when the text is not well-formed, too large or too deep, or its first element is not a
// prefixed "math". No other field of the record is touched.
bool ParseMathML(const QString& text, FormulaRecord& record);

// The part after the first ":", or the whole name.
QString GetMathMLLocalName(const QString& qualifiedName);
// The element's own "open" and "close" attributes, first character of each; "(" and ")"
// when an attribute is missing.
QString GetMathMLFenceText(const pugi::xml_node& element);
// A node for a known element name, or null.
std::unique_ptr<CMathNode> CreateNodeForElement(const QString& localName, const QString& text);
