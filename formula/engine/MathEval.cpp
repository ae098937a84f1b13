// Evaluation, variables and result preparation of the node kinds, and the token evaluator.
#include "MathEval.h"

#include "MathNode.h"
#include "MathText.h"
#include "NumberText.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kCodeAdd = 1, kCodeSub = 2, kCodeMul = 3, kCodeDiv = 4, kCodeSin = 5, kCodeCos = 6,
              kCodeTan = 7, kCodeCtg = 8, kCodeDegree = 9;

bool isFiniteValue(double v)
{
    return std::isfinite(v);
}

bool isFunctionCode(int code)
{
    return code >= kCodeSin && code <= kCodeCtg;
}

// A token read as a number: its own value, or its text.
double numberOf(const CCalData& c)
{
    return c.value ? *c.value : CalTextValue(c.text);
}

bool isOperatorToken(const CCalData& c)
{
    return c.type == kCalOperator;
}

// An identifier that names a function acts as an operator.
bool actsAsOperator(const CMathNode& node)
{
    return node.GetKind() == kMathOperator
           || (node.GetKind() == kMathIdentifier && IsMathFunctionName(node.GetText()));
}

// A power whose base is a group in parentheses, as in sin(30)²: drawn after a function
// name it reads as the function's value raised to the power, (sin 30)², so that is what
// it computes.
bool isPowerOfGroup(const CMathNode& node)
{
    const CRowNode* row = node.AsRow();
    if (node.GetKind() != kMathSup || !row || row->ChildCount() != 2)
        return false;
    const CMathNode* base = row->Child(0);
    return base->GetKind() == kMathFenced && base->GetText() == QLatin1String("()");
}

} // namespace

// ---- tokens ------------------------------------------------------------------------------

int GetCalOperatorCode(const QString& text)
{
    if (text.size() == 1) {
        switch (text.at(0).unicode()) {
        case u'+': return kCodeAdd;
        case u'-':
        case 0x2212: return kCodeSub;
        case 0x00D7:
        case u'*':
        case 0x2062: return kCodeMul;
        case 0x00F7: return kCodeDiv;
        case 0x00B0: return kCodeDegree;
        default: return 0;
        }
    }
    if (text == QLatin1String("sin")) return kCodeSin;
    if (text == QLatin1String("cos")) return kCodeCos;
    if (text == QLatin1String("tan") || text == QLatin1String("tg")) return kCodeTan;
    if (text == QLatin1String("ctg")) return kCodeCtg;
    return 0;
}

bool IsMathFunctionName(const QString& text)
{
    return isFunctionCode(GetCalOperatorCode(text));
}

QString CalValueText(double value)
{
    return FormatFloatText(value);
}

double CalTextValue(const QString& text)
{
    return ParseFloatText(text);
}

std::optional<double> ParseCalNumber(const QString& text)
{
    bool ok = false;
    // The C locale's reading: a point, never a comma; "inf" and "nan" are no finite number.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !isFiniteValue(v))
        return std::nullopt;
    return v;
}

void AddCalToken(std::vector<CCalData>& tokens, const QString& text, int type)
{
    if (type == kCalValue && !tokens.empty() && tokens.back().type == kCalValue)
        tokens.push_back(CCalData{QString(QChar(0x00D7)), kCalOperator, std::nullopt});
    tokens.push_back(CCalData{text, type, std::nullopt});
}

void AddCalValue(std::vector<CCalData>& tokens, double value)
{
    AddCalToken(tokens, CalValueText(value), kCalValue);
    tokens.back().value = value;
}

namespace {

// The sine and cosine of v degrees, exact at every quarter turn: sin 180 is 0, not a
// rounding residue, and cos 90 is 0, so tan 90 is a pole and not a huge number.
void sinCosDegrees(double v, double& sine, double& cosine)
{
    double r = std::fmod(v, 360.0);
    if (r < 0)
        r += 360.0;
    int quarter = int(r / 90.0);
    double rest = r - 90.0 * quarter;   // exact
    if (rest < 0) {
        --quarter;
        rest += 90.0;
    }
    const double s = rest == 0 ? 0.0 : std::sin(rest * (M_PI / 180.0));
    const double c = rest == 0 ? 1.0 : std::cos(rest * (M_PI / 180.0));
    switch (quarter & 3) {
    case 0: sine = s; cosine = c; break;
    case 1: sine = c; cosine = -s; break;
    case 2: sine = -s; cosine = -c; break;
    default: sine = -c; cosine = s; break;
    }
}

} // namespace

bool ApplyCalFunction(int code, double v, double& out)
{
    if (!isFiniteValue(v))
        return false;
    double sine = 0, cosine = 0;
    sinCosDegrees(v, sine, cosine);
    double r = 0;
    switch (code) {
    case kCodeSin: r = sine; break;
    case kCodeCos: r = cosine; break;
    case kCodeTan:
        if (cosine == 0)
            return false;   // a pole: tan 90, tan 270
        r = sine / cosine;
        break;
    case kCodeCtg:
        if (sine == 0)
            return false;
        r = cosine / sine;
        break;
    default: return false;
    }
    if (!isFiniteValue(r))
        return false;
    out = r;
    return true;
}

namespace {

// A sum that cancels to within two rounding steps of its terms is 0: what is left is the
// rounding of the terms (sin 30 - 0.5, 0.1 + 0.2 - 0.3), not a value, and it would show
// as 5.55111512312578e-17.
double sumOf(double a, double b)
{
    const double v = a + b;
    return std::fabs(v) <= 2 * std::numeric_limits<double>::epsilon() * (std::fabs(a) + std::fabs(b)) ? 0.0 : v;
}

// Reads a token list as sums of products of signed factors:
//   sum     := product (("+" | "-") product)*
//   product := factor (("×" | "÷") factor | function-led factor)*
//   factor  := ("+" | "-" | function)* value "°"*
// A function applies to the factor after it (sin 30 × 2 is (sin 30) × 2), a sign may
// stand wherever a factor begins (2 × -3, 1 + sin 30, -sin 30), and a function right after
// a value multiplies it (2 sin 30). Sums and products go from left to right.
class TokenReader {
public:
    explicit TokenReader(const std::vector<CCalData>& tokens) : t_(tokens) {}

    bool Read(double& out)
    {
        double v = 0;
        if (!Sum(v) || i_ != t_.size())
            return false;
        out = v;
        return true;
    }

private:
    // The operator code of the token at the read position; -1 for a value or the end.
    int Code() const
    {
        if (i_ >= t_.size() || !isOperatorToken(t_[i_]))
            return -1;
        return GetCalOperatorCode(t_[i_].text);
    }

    bool Sum(double& out)
    {
        double v = 0;
        if (!Product(v))
            return false;
        for (int code = Code(); code == kCodeAdd || code == kCodeSub; code = Code()) {
            ++i_;
            double r = 0;
            if (!Product(r))
                return false;
            v = sumOf(v, code == kCodeAdd ? r : -r);
            if (!isFiniteValue(v))
                return false;
        }
        out = v;
        return true;
    }

    bool Product(double& out)
    {
        double v = 0;
        if (!Factor(v))
            return false;
        for (;;) {
            const int code = Code();
            if (code == kCodeMul || code == kCodeDiv)
                ++i_;
            else if (!isFunctionCode(code))
                break;
            double r = 0;
            if (!Factor(r))
                return false;
            if (code == kCodeDiv && r == 0.0)
                return false;
            v = code == kCodeDiv ? v / r : v * r;
            if (!isFiniteValue(v))
                return false;
        }
        out = v;
        return true;
    }

    bool Factor(double& out)
    {
        const size_t first = i_;
        for (int code = Code(); code == kCodeAdd || code == kCodeSub || isFunctionCode(code); code = Code())
            ++i_;
        const size_t valueAt = i_;
        if (i_ >= t_.size() || isOperatorToken(t_[i_]))
            return false;
        double v = numberOf(t_[i_++]);
        while (Code() == kCodeDegree)
            ++i_;   // marks the unit only: angles are degrees anyway
        if (!isFiniteValue(v))
            return false;
        // The signs and functions apply from the value outward.
        for (size_t k = valueAt; k-- > first;) {
            const int code = GetCalOperatorCode(t_[k].text);
            if (code == kCodeSub)
                v = -v;
            else if (code != kCodeAdd && !ApplyCalFunction(code, v, v))
                return false;
        }
        out = v;
        return true;
    }

    const std::vector<CCalData>& t_;
    size_t i_ = 0;
};

} // namespace

bool EvaluateCalTokens(const std::vector<CCalData>& t, double& out)
{
    return TokenReader(t).Read(out);
}

// ---- evaluation by kind ------------------------------------------------------------------

bool CMathNode::Evaluate(double& out) const
{
    out = 0;
    return true;
}

bool CNumberNode::Evaluate(double& out) const
{
    const double v = CalTextValue(text_);
    if (!isFiniteValue(v))
        return false;
    out = v;
    return true;
}

bool CIdentifierNode::Evaluate(double& out) const
{
    if (kind_ != kMathNumber) {
        out = 0;
        return false;
    }
    // A value given for a variable counts only when it is a number, all of it: "abc" or
    // nothing is no 0.
    const std::optional<double> v = ParseCalNumber(text_);
    if (!v)
        return false;
    out = *v;
    return true;
}

bool CRowNode::Evaluate(double& out) const
{
    std::vector<CCalData> tokens;
    tokens.reserve(children_.size() * 2);
    for (const auto& c : children_) {
        if (actsAsOperator(*c)) {
            AddCalToken(tokens, c->GetText(), kCalOperator);
            continue;
        }
        if (c->GetKind() == kMathIdentifier)
            return false;   // a variable without a value
        const int function = tokens.empty() || !isOperatorToken(tokens.back()) ? 0 : GetCalOperatorCode(tokens.back().text);
        if (isFunctionCode(function) && isPowerOfGroup(*c)) {
            const CRowNode& power = *c->AsRow();
            double base = 0, exponent = 0, value = 0;
            if (!power.Child(0)->Evaluate(base) || !power.Child(1)->Evaluate(exponent)
                || !ApplyCalFunction(function, base, value))
                return false;
            const double v = std::pow(value, exponent);
            if (!isFiniteValue(v))
                return false;
            tokens.pop_back();
            AddCalValue(tokens, v);
            continue;
        }
        double v = 0;
        if (!c->Evaluate(v))
            return false;
        AddCalValue(tokens, v);
    }
    return EvaluateCalTokens(tokens, out);
}

bool CFractionNode::Evaluate(double& out) const
{
    double n = 0, d = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(n) || !children_[1]->Evaluate(d))
        return false;
    if (d == 0.0)
        return false;
    const double v = n / d;
    if (!isFiniteValue(v))
        return false;
    out = v;
    return true;
}

bool CSqrtNode::Evaluate(double& out) const
{
    double v = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(v) || v < 0)
        return false;
    out = std::sqrt(v);
    return true;
}

bool CRootNode::Evaluate(double& out) const
{
    double r = 0, n = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(r) || !children_[1]->Evaluate(n))
        return false;
    const double e = 1.0 / n;
    const double v = std::pow(r, e);
    if (!isFiniteValue(e) || !isFiniteValue(v))
        return false;
    out = v;
    return true;
}

bool CSupNode::Evaluate(double& out) const
{
    double b = 0, e = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(b) || !children_[1]->Evaluate(e))
        return false;
    const double v = std::pow(b, e);
    if (!isFiniteValue(v))
        return false;
    out = v;
    return true;
}

bool CSubNode::Evaluate(double& out) const
{
    out = 0;
    return false;
}

bool CSubSupNode::Evaluate(double& out) const
{
    out = 0;
    return false;
}

bool CFencedNode::Evaluate(double& out) const
{
    double v = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(v))
        return false;
    out = text_ == QLatin1String("||") ? std::fabs(v) : v;
    return true;
}

// ---- variables and results ---------------------------------------------------------------

void CMathNode::CollectVariables(QStringList& names) const
{
    if (kind_ == kMathIdentifier && !IsMathFunctionName(text_) && !FindMathVariable(names, text_))
        names.append(text_);
}

void CRowNode::CollectVariables(QStringList& names) const
{
    for (const auto& c : children_)
        c->CollectVariables(names);
}

void CMathNode::SubstituteValues(const QStringList& values)
{
    if (kind_ != kMathIdentifier || IsMathFunctionName(text_))
        return;
    for (const QString& entry : values) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        if (entry.left(colon) == text_) {
            kind_ = kMathNumber;
            text_ = entry.mid(colon + 1);
            return;
        }
    }
}

void CRowNode::SubstituteValues(const QStringList& values)
{
    for (const auto& c : children_)
        c->SubstituteValues(values);
}

namespace {

// A value put in for a variable that is below zero.
bool isNegativeValue(const CMathNode& node)
{
    if (node.GetKind() != kMathNumber)
        return false;
    const QString text = node.GetText().trimmed();
    return !text.isEmpty() && (text.front() == u'-' || text.front() == QChar(0x2212));
}

bool isEquals(const CMathNode& node)
{
    return node.GetKind() == kMathOperator
           && (node.GetText() == QLatin1String("=") || node.GetText() == QLatin1String("=="));
}

bool hasNegativeBase(const CMathNode& node)
{
    const CRowNode* row = node.AsRow();
    return node.GetKind() == kMathSup && row && row->ChildCount() == 2 && isNegativeValue(*row->Child(0));
}

std::unique_ptr<CMathNode> inParentheses(std::unique_ptr<CMathNode> node)
{
    auto content = std::make_unique<CRowNode>();
    content->AddChild(std::move(node));
    auto fenced = std::make_unique<CFencedNode>();
    fenced->SetText(QStringLiteral("()"));
    fenced->AddChild(std::move(content));
    return fenced;
}

} // namespace

// Makes the shown row read as it computes: a "×" between two neighbours that are not
// operators, and a negative value in parentheses where its sign would otherwise be read
// as something else: as the base of a power ((-3)², not -3², which is -9) and after
// anything in a row but an equals sign (5²-(-4)², 2×(-3)).
void CRowNode::PrepareResult()
{
    if (kind_ == kMathSup && hasNegativeBase(*this))
        children_[0] = inParentheses(std::move(children_[0]));
    for (size_t i = 0; i < children_.size(); ++i) {
        const bool bracketedBase = hasNegativeBase(*children_[i]);
        children_[i]->PrepareResult();
        if (kind_ == kMathRow && i > 0) {
            const CMathNode& before = *children_[i - 1];
            if (isNegativeValue(*children_[i]) && !isEquals(before))
                children_[i] = inParentheses(std::move(children_[i]));
            else if (bracketedBase && actsAsOperator(before) && IsMathFunctionName(before.GetText()))
                // sin((-3)²), since sin(-3)² would be read, and computed, as (sin(-3))².
                children_[i] = inParentheses(std::move(children_[i]));
        }
        if (kind_ == kMathRow && i > 0 && !actsAsOperator(*children_[i])
            && !actsAsOperator(*children_[i - 1])) {
            auto times = std::make_unique<COperatorNode>();
            times->SetText(QString(QChar(0x00D7)));
            children_.insert(children_.begin() + long(i), std::move(times));
        }
    }
    Layout(rect_);
}
