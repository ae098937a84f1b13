#pragma once
// Builders and printers for formula trees in tests.

#include "FormulaRecord.h"
#include "LinearFormula.h"
#include "MathNode.h"

#include <QString>

#include <initializer_list>
#include <ostream>
#include <memory>
#include <utility>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace mt {

using NodePtr = std::unique_ptr<CMathNode>;

inline NodePtr leaf(int kind, const QString& text)
{
    NodePtr n = CreateMathNode(kind);
    n->SetText(text);
    return n;
}
inline NodePtr id(const QString& t) { return leaf(kMathIdentifier, t); }
inline NodePtr num(const QString& t) { return leaf(kMathNumber, t); }
inline NodePtr op(const QString& t) { return leaf(kMathOperator, t); }

// A row kind holding the given children, in order.
inline NodePtr node(int kind, std::vector<NodePtr> children, const QString& text = QString())
{
    NodePtr n = CreateMathNode(kind);
    n->SetText(text);
    for (auto& c : children)
        n->AsRow()->AddChild(std::move(c));
    return n;
}

template <typename... T>
std::vector<NodePtr> list(T&&... nodes)
{
    std::vector<NodePtr> v;
    (v.push_back(std::forward<T>(nodes)), ...);
    return v;
}

template <typename... T>
std::unique_ptr<CRowNode> row(T&&... nodes)
{
    auto r = std::make_unique<CRowNode>();
    (r->AddChild(std::forward<T>(nodes)), ...);
    return r;
}

template <typename... T>
NodePtr sub(int kind, T&&... nodes)
{
    return node(kind, list(std::forward<T>(nodes)...));
}

// "x", "row(id x, op +, num 1)", "fenced[()](row(...))".
inline QString print(const CMathNode& n)
{
    static const char* const names[] = {"plain", "id", "num", "op", "frac", "sqrt", "root",
                                        "sub", "sup", "subsup", "row", "fenced"};
    const int k = n.GetKind();
    QString name = k >= 0 && k <= 11 ? QString::fromLatin1(names[k]) : QStringLiteral("?");
    if (n.IsLeaf())
        return name + QLatin1Char(' ') + n.GetText();
    if (k == kMathFenced)
        name += QLatin1Char('[') + n.GetText() + QLatin1Char(']');
    QStringList parts;
    for (const auto& c : n.AsRow()->Children())
        parts << print(*c);
    return name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The children of a row, printed as a list.
inline QString printChildren(const CRowNode& r)
{
    QStringList parts;
    for (const auto& c : r.Children())
        parts << print(*c);
    return parts.join(QStringLiteral(", "));
}

// Element trees of the linear input: "mi x", "msup(mi x, mn 2)", "mfenced[()](mrow(...))";
// the plain element prints as "plain" with its text in quotes when it has one.
inline QString printLinear(const CMathNodeMML& e)
{
    if (e.GetKind() == kLinearNone)
        return e.GetText().isEmpty() ? QStringLiteral("plain") : QStringLiteral("plain \"%1\"").arg(e.GetText());
    const QString name = e.GetElementName();
    if (e.Children().empty() && (name == QLatin1String("mi") || name == QLatin1String("mn") || name == QLatin1String("mo")))
        return name + QLatin1Char(' ') + e.GetText();
    QString head = name;
    if (e.GetKind() == kLinearGroup)
        head += QLatin1Char('[') + e.GetText() + QLatin1Char(']');
    QStringList parts;
    for (const auto& c : e.Children())
        parts << printLinear(*c);
    return head + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

inline QString printLinearChildren(const CMathNodeMML& root)
{
    QStringList parts;
    for (const auto& c : root.Children())
        parts << printLinear(*c);
    return parts.join(QStringLiteral(", "));
}

} // namespace mt
