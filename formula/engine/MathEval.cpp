// Evaluation, variables and result preparation of the node kinds, and the token evaluator.
#include "MathEval.h"

#include "MathNode.h"
#include "MathText.h"
#include "NumberText.h"

#include <cmath>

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

CCalData valueToken(double value)
{
    return CCalData{CalValueText(value), kCalValue, value};
}

// Replaces count tokens from first by one value token.
void replaceWithValue(std::vector<CCalData>& t, size_t first, size_t count, double value)
{
    t[first] = valueToken(value);
    t.erase(t.begin() + long(first) + 1, t.begin() + long(first + count));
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

bool ApplyCalFunction(int code, double v, double& out)
{
    const double radians = v * (M_PI / 180.0);
    double r = 0;
    switch (code) {
    case kCodeSin: r = std::sin(radians); break;
    case kCodeCos: r = std::cos(radians); break;
    case kCodeTan: r = std::tan(radians); break;
    case kCodeCtg: r = 1.0 / std::tan(radians); break;
    default: return false;
    }
    if (!isFiniteValue(v) || !isFiniteValue(r))
        return false;
    out = r;
    return true;
}

bool EvaluateCalTokens(std::vector<CCalData>& t, double& out)
{
    // Degree sign: only marks the unit, angles are degrees anyway.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isOperatorToken(t[i]) || GetCalOperatorCode(t[i].text) != kCodeDegree)
            continue;
        if (i == 0)
            return false;
        const double v = numberOf(t[i - 1]);
        if (!isFiniteValue(v))
            return false;
        replaceWithValue(t, i - 1, 2, v);
        --i;
    }
    // Functions, and the checks every operator must pass.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isOperatorToken(t[i]))
            continue;
        const int code = GetCalOperatorCode(t[i].text);
        if (code == 0 || i + 1 == t.size() || isOperatorToken(t[i + 1]))
            return false;
        if (!isFunctionCode(code))
            continue;
        double r = 0;
        if (!ApplyCalFunction(code, numberOf(t[i + 1]), r))
            return false;
        replaceWithValue(t, i, 2, r);
    }
    // Multiplication and division, left to right.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isOperatorToken(t[i]))
            continue;
        const int code = GetCalOperatorCode(t[i].text);
        if (code != kCodeMul && code != kCodeDiv)
            continue;
        if (i == 0 || i + 1 >= t.size())
            return false;
        const double l = numberOf(t[i - 1]);
        const double r = numberOf(t[i + 1]);
        if (code == kCodeDiv && r == 0.0)
            return false;
        const double v = code == kCodeMul ? l * r : l / r;
        if (!isFiniteValue(l) || !isFiniteValue(r) || !isFiniteValue(v))
            return false;
        replaceWithValue(t, i - 1, 3, v);
        --i;
    }
    // Addition and subtraction, left to right; a sign is allowed at the very start.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isOperatorToken(t[i]))
            continue;
        const int code = GetCalOperatorCode(t[i].text);
        if (code != kCodeAdd && code != kCodeSub)
            continue;
        if (i + 1 >= t.size())
            return false;
        if (i == 0) {
            if (code == kCodeAdd) {
                t.erase(t.begin());
                --i;   // wraps; the loop's increment brings it back to 0
            } else {
                const double v = -numberOf(t[1]);
                if (!isFiniteValue(v))
                    return false;
                replaceWithValue(t, 0, 2, v);
            }
            continue;
        }
        const double l = numberOf(t[i - 1]);
        const double r = numberOf(t[i + 1]);
        const double v = code == kCodeAdd ? l + r : l - r;
        if (!isFiniteValue(l) || !isFiniteValue(r) || !isFiniteValue(v))
            return false;
        replaceWithValue(t, i - 1, 3, v);
        --i;
    }
    if (t.size() != 1)
        return false;
    const double v = numberOf(t[0]);
    if (!isFiniteValue(v))
        return false;
    out = v;
    return true;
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
        // A value before the function fails it as it always does ("2 sin 30").
        const size_t n = tokens.size();
        const int function = n == 0 || !isOperatorToken(tokens[n - 1]) || (n >= 2 && !isOperatorToken(tokens[n - 2]))
                                 ? 0
                                 : GetCalOperatorCode(tokens[n - 1].text);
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

// Makes implied products visible: a "×" between two neighbours that are not operators.
void CRowNode::PrepareResult()
{
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->PrepareResult();
        if (kind_ == kMathRow && i > 0 && !actsAsOperator(*children_[i])
            && !actsAsOperator(*children_[i - 1])) {
            auto times = std::make_unique<COperatorNode>();
            times->SetText(QString(QChar(0x00D7)));
            children_.insert(children_.begin() + long(i), std::move(times));
        }
    }
    Layout(rect_);
}
