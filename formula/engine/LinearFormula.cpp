#include "LinearFormula.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text between the first and the last character.
QString inner(QStringView s)
{
    return s.size() >= 2 ? s.mid(1, s.size() - 2).toString() : QString();
}

// End (exclusive) of the group that opens at i: the first position after which the
// parentheses counted from i balance, and at least two characters long; the text's end
// when they never do. Only "(" and ")" are counted, so "[" and "{" take one more character.
qsizetype groupEnd(QStringView s, qsizetype i)
{
    int depth = 0;
    for (qsizetype k = i; k < s.size(); ++k) {
        if (s[k] == u'(')
            ++depth;
        else if (s[k] == u')')
            --depth;
        if (depth == 0 && k > i)
            return k + 1;
    }
    return s.size();
}

struct Token {
    bool found = false;
    int kind = kLinearNone;
    qsizetype length = 0;
    bool sqrtSeen = false;   // "sqrt" at a letter position, with or without "("
};

Token scanToken(QStringView s, qsizetype i)
{
    Token t;
    const qsizetype n = s.size();
    const int cls = ClassifyLinearToken(s.mid(i, 1));
    switch (cls) {
    case kLinearLetter:
        t.found = true;
        if (i + 4 <= n && IsLinearSqrt(s.mid(i, 4)))
            t.sqrtSeen = true;
        if (i + 2 <= n && IsLinearOperator(s.mid(i, 2))) {
            t.kind = kLinearOperator;
            t.length = 2;
        } else if (i + 3 <= n && IsLinearOperator(s.mid(i, 3))) {
            t.kind = kLinearOperator;
            t.length = 3;
        } else if (t.sqrtSeen && i + 4 < n && s[i + 4] == u'(') {
            t.kind = kLinearSqrt;
            t.length = groupEnd(s, i + 4) - i;
        } else {
            t.kind = kLinearLetter;
            t.length = 1;
        }
        return t;
    case kLinearNumber: {
        bool point = false;
        qsizetype j = i;
        while (j < n && (isDigit(s[j]) || (s[j] == u'.' && !point))) {
            if (s[j] == u'.')
                point = true;
            ++j;
        }
        t.found = true;
        t.kind = kLinearNumber;
        t.length = j - i;
        return t;
    }
    case kLinearOperator:
    case kLinearPower:
    case kLinearFraction:
        t.found = true;
        t.kind = cls;
        t.length = 1;
        return t;
    case kLinearGroup:
        t.found = true;
        t.kind = kLinearGroup;
        t.length = groupEnd(s, i) - i;
        return t;
    default:
        return t;   // skipped
    }
}

// Characters XML 1.0 cannot carry are left out of element texts and attributes.
QString xmlSafe(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
            continue;
        }
        if (c.isSurrogate())
            continue;
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

std::string utf8(const QString& s)
{
    return xmlSafe(s).toStdString();
}

pugi::xml_node appendElement(pugi::xml_node& parent, const QString& name)
{
    return parent.append_child(utf8(QStringLiteral("mml:") + name).c_str());
}

// A child element of the part's kind, given the part.
std::unique_ptr<CMathNodeMML> elementFor(const QString& part, LinearParseState& state)
{
    std::unique_ptr<CMathNodeMML> e = CreateMathNodeMML(GetLinearExpressionKind(part));
    e->SetText(part, state);
    return e;
}

// Guards the nesting of containers; false once the text is refused.
class DepthGuard {
public:
    explicit DepthGuard(LinearParseState& s) : state_(s)
    {
        if (++state_.depth > kMaxLinearDepth && state_.error.isEmpty())
            state_.error = QStringLiteral("The formula is nested too deeply.");
    }
    ~DepthGuard() { --state_.depth; }
    bool ok() const { return state_.error.isEmpty(); }

private:
    LinearParseState& state_;
};

bool hasVisibleChild(const CMathNodeMML& e)
{
    for (const auto& c : e.Children()) {
        if (c->GetKind() != kLinearNone)
            return true;
    }
    return false;
}

} // namespace

// ---- token classes -----------------------------------------------------------------------

bool IsLinearLetter(QStringView t)
{
    return t.size() == 1 && isAsciiLetter(t[0]);
}

bool IsLinearNumber(QStringView t)
{
    int points = 0;
    for (QChar c : t) {
        if (c == u'.')
            ++points;
        else if (!isDigit(c))
            return false;
    }
    return points <= 1;
}

bool IsLinearOperator(QStringView t)
{
    if (t.size() == 1)
        return t[0] == u'*' || t[0] == u'+' || t[0] == u'-' || t[0] == u'=';
    static const char* const names[] = {"sin", "cos", "tan", "sec", "csc", "log", "ln"};
    for (const char* n : names) {
        if (t == QLatin1String(n))
            return true;
    }
    return false;
}

bool IsLinearPower(QStringView t)
{
    return t == u"^";
}

bool IsLinearDivide(QStringView t)
{
    return t == u"/";
}

bool IsLinearGroup(QStringView t)
{
    if (t == u"(")
        return true;
    if (t.isEmpty() || (t[0] != u'(' && t[0] != u'[' && t[0] != u'{'))
        return false;
    int depth = 0;
    for (QChar c : t) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (depth == 0)
            return true;
    }
    return false;
}

bool IsLinearSqrt(QStringView t)
{
    return t == u"sqrt" || t == u"Sqrt";
}

int ClassifyLinearToken(QStringView t)
{
    if (IsLinearLetter(t)) return kLinearLetter;
    if (IsLinearNumber(t)) return kLinearNumber;
    if (IsLinearOperator(t)) return kLinearOperator;
    if (IsLinearPower(t)) return kLinearPower;
    if (IsLinearDivide(t)) return kLinearFraction;
    if (IsLinearGroup(t)) return kLinearGroup;
    if (IsLinearSqrt(t)) return kLinearSqrt;
    return kLinearNone;
}

void RemoveBlanks(QString& text)
{
    text.remove(QLatin1Char(' '));
}

bool HasAdjacentOperands(const std::vector<int>& kinds)
{
    auto operand = [](int k) {
        return k == kLinearLetter || k == kLinearNumber || k == kLinearOperator || k == kLinearSqrt
               || k == kLinearGroup;
    };
    for (size_t i = 1; i < kinds.size(); ++i) {
        if (operand(kinds[i - 1]) && operand(kinds[i]))
            return true;
    }
    return false;
}

int GetLinearExpressionKind(QStringView s)
{
    bool power = false, fraction = false, group = false, sqrt = false, op = false, letter = false,
         number = false;
    for (qsizetype i = 0; i < s.size();) {
        const Token t = scanToken(s, i);
        if (!t.found) {
            ++i;
            continue;
        }
        sqrt = sqrt || t.sqrtSeen;
        switch (t.kind) {
        case kLinearPower: power = true; break;
        case kLinearFraction: fraction = true; break;
        case kLinearGroup: group = true; break;
        case kLinearSqrt: sqrt = true; break;
        case kLinearOperator: op = true; break;
        case kLinearLetter: letter = true; break;
        case kLinearNumber: number = true; break;
        default: break;
        }
        i += t.length;
    }
    if (power) return kLinearPower;
    if (fraction) return kLinearFraction;
    if (group) return kLinearGroup;
    if (sqrt) return kLinearSqrt;
    if (op) return kLinearOperator;
    if (letter) return kLinearLetter;
    if (number) return kLinearNumber;
    return kLinearNone;
}

void FindLinearSplit(QStringView s, QString& left, QString& right, int splitKind)
{
    std::vector<int> kinds;
    QString tokens;
    int previousKind = kLinearNone;
    qsizetype previousLength = 0;
    const bool row = splitKind == kLinearMath || splitKind == kLinearGroup;
    for (qsizetype i = 0; i < s.size();) {
        const Token t = scanToken(s, i);
        qsizetype end = 0, length = 0;
        if (t.found) {
            kinds.push_back(t.kind);
            tokens += s.mid(i, t.length);
            previousKind = t.kind;
            previousLength = t.length;
            length = t.length;
            end = i + t.length;
        } else {
            // A skipped character counts as the token before it again.
            kinds.push_back(previousKind);
            length = previousLength;
            end = i + 1;
        }
        if (row) {
            const qsizetype cut = end - length;
            if (cut > 0 && HasAdjacentOperands(kinds)) {
                left = s.left(cut).toString();
                right = s.mid(cut).toString();
                return;
            }
        } else {
            left = s.left(end).toString();
            right = s.mid(std::min(end + 1, s.size())).toString();
            return;
        }
        i = end;
    }
    left = tokens;
}

std::unique_ptr<CMathNodeMML> CreateMathNodeMML(int kind)
{
    switch (kind) {
    case kLinearLetter: return std::make_unique<CMathNodeMiMML>();
    case kLinearNumber: return std::make_unique<CMathNodeMnMML>();
    case kLinearOperator: return std::make_unique<CMathNodeMoMML>();
    case kLinearFraction: return std::make_unique<CMathNodeMfracMML>();
    case kLinearSqrt: return std::make_unique<CMathNodeMsqrtMML>();
    case kLinearPower: return std::make_unique<CMathNodeMsupMML>();
    case kLinearRow: return std::make_unique<CMathNodeMrowMML>();
    case kLinearGroup: return std::make_unique<CMathNodeMfencedMML>();
    case kLinearRoot: return std::make_unique<CMathNodeMrootMML>();
    case kLinearMath: return std::make_unique<CMathNodeMathMML>();
    default: return std::make_unique<CMathNodeMML>();
    }
}

// ---- elements ----------------------------------------------------------------------------

CMathNodeMML::CMathNodeMML(int kind, const char* elementName)
    : kind_(kind), elementName_(QString::fromLatin1(elementName))
{
}

CMathNodeMML::~CMathNodeMML() = default;

bool CMathNodeMML::AddChild(std::unique_ptr<CMathNodeMML> child)
{
    if (int(children_.size()) >= kMaxLinearChildren)
        return false;
    children_.push_back(std::move(child));
    return true;
}

void CMathNodeMML::SetText(const QString& text, LinearParseState&)
{
    text_ = text;
}

void CMathNodeMML::WriteChildren(pugi::xml_node& element) const
{
    for (const auto& c : children_)
        c->WriteFormavia(element);
}

// Leaves write their text; the plain element has no name and is left out, as the reader
// would skip it anyway.
void CMathNodeMML::WriteFormavia(pugi::xml_node& parent) const
{
    if (elementName_.isEmpty())
        return;
    pugi::xml_node e = appendElement(parent, elementName_);
    const std::string t = utf8(text_);
    if (!t.empty())
        e.text().set(t.c_str());
}

void CMathNodeMrowMML::SetText(const QString& text, LinearParseState& state)
{
    DepthGuard guard(state);
    QString rest = text;
    while (guard.ok() && !rest.isEmpty()) {
        QString left, right;
        FindLinearSplit(rest, left, right, kLinearMath);
        // A row holds so many parts; the rest would be lost without a word, and the formula
        // shown, handed over and computed without them.
        if (int(children_.size()) >= kMaxLinearChildren) {
            // Only a part that would show counts: a stray character is no part.
            if (GetLinearExpressionKind(left) != kLinearNone) {
                if (state.error.isEmpty())
                    state.error =
                        QStringLiteral("The formula has more than %1 parts in one row.").arg(kMaxLinearChildren);
                return;
            }
        } else {
            AddChild(elementFor(left, state));
        }
        rest = right;
    }
}

void CMathNodeMrowMML::WriteFormavia(pugi::xml_node& parent) const
{
    pugi::xml_node e = appendElement(parent, elementName_);
    WriteChildren(e);
}

void CMathNodeMsupMML::SetText(const QString& text, LinearParseState& state)
{
    DepthGuard guard(state);
    if (!guard.ok())
        return;
    QString left, right;
    FindLinearSplit(text, left, right, kLinearPower);
    if (IsLinearPower(left) || IsLinearDivide(left)) {
        // The sign itself would be split again without end.
        if (state.error.isEmpty())
            state.error = QStringLiteral("Nothing stands before \"%1\".").arg(left);
        return;
    }
    const QString sign = kind_ == kLinearPower ? QStringLiteral("^") : QStringLiteral("/");
    AddChild(elementFor(left, state));
    if (GetLinearExpressionKind(right) == kLinearGroup) {
        auto row = std::make_unique<CMathNodeMrowMML>();
        row->SetText(inner(right), state);
        AddChild(std::move(row));
    } else {
        AddChild(elementFor(right, state));
    }
    text_ = sign;
    // A part that is written as nothing would leave a power or fraction that cannot be
    // laid out or drawn: an invisible formula.
    if (state.error.isEmpty() && children_.size() == 2) {
        if (children_[0]->GetKind() == kLinearNone)
            state.error = QStringLiteral("Nothing stands before \"%1\".").arg(sign);
        else if (children_[1]->GetKind() == kLinearNone)
            state.error = QStringLiteral("Nothing stands after \"%1\".").arg(sign);
    }
}

void CMathNodeMsupMML::WriteFormavia(pugi::xml_node& parent) const
{
    pugi::xml_node e = appendElement(parent, elementName_);
    WriteChildren(e);
}

void CMathNodeMsqrtMML::SetText(const QString& text, LinearParseState& state)
{
    DepthGuard guard(state);
    if (!guard.ok())
        return;
    auto row = std::make_unique<CMathNodeMrowMML>();
    // "sqrt(" and the closing ")" are not part of the radicand.
    row->SetText(text.size() > 6 ? text.mid(5, text.size() - 6) : QString(), state);
    AddChild(std::move(row));
}

void CMathNodeMsqrtMML::WriteFormavia(pugi::xml_node& parent) const
{
    pugi::xml_node e = appendElement(parent, elementName_);
    WriteChildren(e);
}

void CMathNodeMfencedMML::SetText(const QString& text, LinearParseState& state)
{
    DepthGuard guard(state);
    if (!guard.ok())
        return;
    text_ = text.isEmpty() ? QString() : QString(text.front()) + text.back();
    auto row = std::make_unique<CMathNodeMrowMML>();
    row->SetText(inner(text), state);
    AddChild(std::move(row));
}

void CMathNodeMfencedMML::WriteFormavia(pugi::xml_node& parent) const
{
    pugi::xml_node e = appendElement(parent, elementName_);
    e.append_attribute("open").set_value(utf8(text_.left(1)).c_str());
    e.append_attribute("close").set_value(utf8(text_.mid(1, 1)).c_str());
    WriteChildren(e);
}

// ---- document ----------------------------------------------------------------------------

bool ParseLinearFormula(const QString& input, LinearFormula& formula)
{
    formula.root.reset();
    formula.error.clear();
    QString text = input;
    RemoveBlanks(text);
    if (text.size() > kMaxLinearLength) {
        formula.error = QStringLiteral("The formula is too long.");
        return false;
    }
    auto root = std::make_unique<CMathNodeMathMML>();
    LinearParseState state;
    root->SetText(text, state);
    if (!state.error.isEmpty()) {
        formula.error = state.error;
        return false;
    }
    if (!hasVisibleChild(*root)) {
        formula.error = QStringLiteral("The formula is empty.");
        return false;
    }
    // An unmatched parenthesis would be laid out and computed as something else: the
    // group takes a stray character as its closing fence, or the ")" is dropped.
    int depth = 0;
    for (QChar c : std::as_const(text)) {
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            break;
    }
    if (depth != 0) {
        formula.error = depth > 0 ? QStringLiteral("A \"(\" is not closed.") : QStringLiteral("A \")\" has no \"(\".");
        return false;
    }
    formula.root = std::move(root);
    return true;
}

QString WriteMathMLDocument(const CMathNodeMathMML& root)
{
    pugi::xml_document doc;
    pugi::xml_node math = doc.append_child("mml:math");
    math.append_attribute("xmlns:mml").set_value("http://www.w3.org/1998/Math/MathML");
    root.WriteChildrenTo(math);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}
