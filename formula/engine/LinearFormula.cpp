#include "LinearFormula.h"

#include <pugixml.hpp>

#include <algorithm>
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
};

Token scanToken(QStringView s, qsizetype i)
{
    Token t;
    const qsizetype n = s.size();
    const int cls = ClassifyLinearToken(s.mid(i, 1));
    switch (cls) {
    case kLinearLetter:
        t.found = true;
        if (i + 2 <= n && IsLinearOperator(s.mid(i, 2))) {
            t.kind = kLinearOperator;
            t.length = 2;
        } else if (i + 3 <= n && IsLinearOperator(s.mid(i, 3))) {
            t.kind = kLinearOperator;
            t.length = 3;
        } else if (i + 4 < n && IsLinearSqrt(s.mid(i, 4)) && s[i + 4] == u'(') {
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

// Levels of elements below e, e included.
int treeDepth(const CMathNodeMML& e)
{
    int deepest = 0;
    for (const auto& c : e.Children())
        deepest = std::max(deepest, treeDepth(*c));
    return deepest + 1;
}

bool isSign(QStringView token)
{
    return token == u"+" || token == u"-";
}

// A function name: the operators of more than one character.
bool isFunction(QStringView token)
{
    return token.size() > 1 && IsLinearOperator(token);
}

bool isOperand(int kind)
{
    return kind == kLinearLetter || kind == kLinearNumber || kind == kLinearGroup || kind == kLinearSqrt;
}

// Reads one row of a text by the grammar told in the header:
//   row     := (operator | function (function | sign)* term? | term)*
//   term    := power ("/" operand)*
//   power   := atom ("^" operand)?
//   operand := (sign | function)* power
//   atom    := letter | number | group | square root
class LinearParser {
public:
    LinearParser(QStringView text, LinearParseState& state) : s_(text), state_(state) {}

    void Row(CMathNodeMML& row)
    {
        while (ok()) {
            const Token t = Next();
            if (!t.found)
                return;
            if (t.kind == kLinearPower || t.kind == kLinearFraction) {
                Fail(QStringLiteral("Nothing stands before \"%1\".").arg(s_[pos_]));
                return;
            }
            if (t.kind == kLinearOperator && isFunction(s_.mid(pos_, t.length))) {
                FunctionTerm(row);
                continue;
            }
            std::unique_ptr<CMathNodeMML> part = t.kind == kLinearOperator ? Take(t) : Term();
            if (!part || !Add(row, std::move(part)))
                return;
        }
    }

private:
    // A row holds so many parts; the rest would be lost without a word, and the formula
    // shown, handed over and computed without them.
    bool Add(CMathNodeMML& row, std::unique_ptr<CMathNodeMML> part)
    {
        if (row.AddChild(std::move(part)))
            return true;
        Fail(QStringLiteral("The formula has more than %1 parts in one row.").arg(kMaxLinearChildren));
        return false;
    }

    // Function names and the power they take: sin(30)^2, sin x^2, with any sign written
    // before the power (sin -30), which belongs to it as it does after "^" or "/". A
    // division after it divides the function's value, so sin(30)/2 and sin -30/2 are
    // fractions with the function on top; without one the names, signs and power stay parts
    // of the row, as they always were.
    void FunctionTerm(CMathNodeMML& row)
    {
        std::vector<std::unique_ptr<CMathNodeMML>> names;
        Token t = Next();
        while (ok() && t.found && t.kind == kLinearOperator
               && (isFunction(s_.mid(pos_, t.length)) || (!names.empty() && isSign(s_.mid(pos_, t.length))))) {
            names.push_back(Take(t));
            t = Next();
        }
        if (!ok())
            return;
        std::unique_ptr<CMathNodeMML> power;
        if (t.found && isOperand(t.kind)) {
            power = Power();
            if (!power)
                return;
        }
        const Token after = Next();
        if (!power || !after.found || after.kind != kLinearFraction) {
            // Nothing to take (sin-, a name alone): the names stand as they are.
            for (auto& e : names) {
                if (!Add(row, std::move(e)))
                    return;
            }
            if (power)
                Add(row, std::move(power));
            return;
        }
        auto value = std::make_unique<CMathNodeMrowMML>();
        names.push_back(std::move(power));
        for (auto& e : names) {
            if (!Add(*value, std::move(e)))
                return;
        }
        std::unique_ptr<CMathNodeMML> term = Divisions(std::move(value));
        if (term)
            Add(row, std::move(term));
    }

    bool ok() const { return state_.error.isEmpty(); }

    void Fail(const QString& message)
    {
        if (state_.error.isEmpty())
            state_.error = message;
    }

    // The token at or after the read position, characters outside every class skipped;
    // the position is left at its start.
    Token Next()
    {
        while (pos_ < s_.size()) {
            const Token t = scanToken(s_, pos_);
            if (t.found)
                return t;
            ++pos_;
        }
        return {};
    }

    // Takes the token at the read position as its element; groups and square roots read
    // what they hold.
    std::unique_ptr<CMathNodeMML> Take(const Token& t)
    {
        std::unique_ptr<CMathNodeMML> e = CreateMathNodeMML(t.kind);
        e->SetText(s_.mid(pos_, t.length).toString(), state_);
        pos_ += t.length;
        return ok() ? std::move(e) : nullptr;
    }

    std::unique_ptr<CMathNodeMML> Term()
    {
        return Divisions(Power());
    }

    // Divisions group from the left: 8/4/2 is (8/4)/2.
    std::unique_ptr<CMathNodeMML> Divisions(std::unique_ptr<CMathNodeMML> e)
    {
        while (e) {
            const Token t = Next();
            if (!t.found || t.kind != kLinearFraction)
                break;
            ++pos_;
            std::unique_ptr<CMathNodeMML> denominator = Operand(u'/');
            if (!denominator)
                return nullptr;
            e = Pair(std::make_unique<CMathNodeMfracMML>(), std::move(e), std::move(denominator));
        }
        return e;
    }

    // An exponent is itself a power: 2^3^2 is 2^(3^2).
    std::unique_ptr<CMathNodeMML> Power()
    {
        std::unique_ptr<CMathNodeMML> base = Take(Next());
        if (!base)
            return nullptr;
        const Token t = Next();
        if (!t.found || t.kind != kLinearPower)
            return base;
        ++pos_;
        std::unique_ptr<CMathNodeMML> exponent = Operand(u'^');
        if (!exponent)
            return nullptr;
        return Pair(std::make_unique<CMathNodeMsupMML>(), std::move(base), std::move(exponent));
    }

    // What follows "^" or "/": one power, with the signs and functions written before it.
    std::unique_ptr<CMathNodeMML> Operand(QChar sign)
    {
        DepthGuard guard(state_);
        if (!guard.ok())
            return nullptr;
        std::vector<std::unique_ptr<CMathNodeMML>> prefix;
        Token t = Next();
        while (t.found && t.kind == kLinearOperator
               && (isSign(s_.mid(pos_, t.length)) || isFunction(s_.mid(pos_, t.length)))) {
            prefix.push_back(Take(t));
            t = Next();
        }
        if (t.found && (t.kind == kLinearPower || t.kind == kLinearFraction)) {
            Fail(QStringLiteral("Nothing stands before \"%1\".").arg(s_[pos_]));
            return nullptr;
        }
        if (!t.found || !isOperand(t.kind)) {
            Fail(QStringLiteral("Nothing stands after \"%1\".").arg(sign));
            return nullptr;
        }
        std::unique_ptr<CMathNodeMML> power = Power();
        if (!power)
            return nullptr;
        if (prefix.empty() && power->GetKind() == kLinearGroup) {
            // The place shows the grouping; the parentheses go.
            return std::move(power->TakeChildren().front());
        }
        if (prefix.empty())
            return power;
        auto row = std::make_unique<CMathNodeMrowMML>();
        prefix.push_back(std::move(power));
        for (auto& e : prefix) {
            if (!Add(*row, std::move(e)))
                return nullptr;
        }
        return row;
    }

    static std::unique_ptr<CMathNodeMML> Pair(std::unique_ptr<CMathNodeMML> e, std::unique_ptr<CMathNodeMML> first,
                                              std::unique_ptr<CMathNodeMML> second)
    {
        e->AddChild(std::move(first));
        e->AddChild(std::move(second));
        return e;
    }

    QStringView s_;
    LinearParseState& state_;
    qsizetype pos_ = 0;
};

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

bool IsLinearBlank(QChar c)
{
    return c.isSpace();
}

void RemoveBlanks(QString& text)
{
    // Every blank goes as the space does: a pasted tab left in would part "3\t4" into two
    // numbers where "3 4" is one.
    text.removeIf(IsLinearBlank);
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
    if (guard.ok())
        LinearParser(text, state).Row(*this);
}

void CMathNodeMrowMML::WriteFormavia(pugi::xml_node& parent) const
{
    pugi::xml_node e = appendElement(parent, elementName_);
    WriteChildren(e);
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

QString FindUnknownLinearCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiLetter(c) || isDigit(c) || IsLinearBlank(c))
            continue;
        switch (c.unicode()) {
        case u'.': case u'*': case u'+': case u'-': case u'=': case u'^': case u'/': case u'(': case u')':
            continue;
        default:
            break;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return text.mid(i, 2).toString();
        return QString(c);
    }
    return {};
}

QString LinearCharacterName(const QString& character)
{
    const char32_t code = character.isEmpty() ? 0 : character.toUcs4().value(0);
    // The code tells apart what looks alike (- and U+2212) and names what shows nothing.
    const QString hex = QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("\"%1\" (U+%2)").arg(character, hex);
}

bool ParseLinearFormula(const QString& input, LinearFormula& formula)
{
    formula.root.reset();
    formula.error.clear();
    // A character that is no part of any token would be dropped and the rest computed as
    // something else (5−3 as 5 times 3, 4! as 4): the formula is refused and the character named.
    formula.unknownCharacter = FindUnknownLinearCharacter(input);
    if (!formula.unknownCharacter.isEmpty()) {
        formula.error = QStringLiteral("The character %1 cannot be read in a formula.")
                            .arg(LinearCharacterName(formula.unknownCharacter));
        return false;
    }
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
    // Divisions one after another nest to the left without nesting the text.
    if (treeDepth(*root) > kMaxLinearDepth) {
        formula.error = QStringLiteral("The formula is nested too deeply.");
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
