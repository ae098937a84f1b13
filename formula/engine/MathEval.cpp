// Evaluation, variables and result preparation of the node kinds, and the token evaluator.
#include "MathEval.h"

#include "MathNode.h"
#include "MathText.h"
#include "NumberText.h"

#include <cmath>

namespace {

constexpr int kCodeAdd = 1, kCodeSub = 2, kCodeMul = 3, kCodeDiv = 4, kCodeSin = 5, kCodeCos = 6,
              kCodeTan = 7, kCodeCtg = 8, kCodeDegree = 9;

bool finite(float v)
{
    return std::isfinite(v);
}

// Replaces count tokens from first by one value token.
void replaceWithValue(std::vector<CCalData>& t, size_t first, size_t count, float value)
{
    t[first] = CCalData{CalValueText(value), kCalValue};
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
    const int code = GetCalOperatorCode(text);
    return code >= kCodeSin && code <= kCodeCtg;
}

QString CalValueText(float value)
{
    return FormatFloatText(double(value));
}

float CalTextValue(const QString& text)
{
    return float(ParseFloatText(text));
}

void AddCalToken(std::vector<CCalData>& tokens, const QString& text, int type)
{
    if (type == kCalValue && !tokens.empty() && tokens.back().type == kCalValue)
        tokens.push_back(CCalData{QString(QChar(0x00D7)), kCalOperator});
    tokens.push_back(CCalData{text, type});
}

bool EvaluateCalTokens(std::vector<CCalData>& t, float& out)
{
    // Degree sign: only marks the unit, angles are degrees anyway.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isOperatorToken(t[i]) || GetCalOperatorCode(t[i].text) != kCodeDegree)
            continue;
        if (i == 0)
            return false;
        const float v = CalTextValue(t[i - 1].text);
        if (!finite(v))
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
        if (code < kCodeSin || code > kCodeCtg)
            continue;
        const float v = CalTextValue(t[i + 1].text);
        const float radians = float(v * 3.141593f) / 180.0f;
        float r = 0;
        switch (code) {
        case kCodeSin: r = float(std::sin(double(radians))); break;
        case kCodeCos: r = float(std::cos(double(radians))); break;
        case kCodeTan: r = float(std::tan(double(radians))); break;
        default: r = float(1.0 / double(float(std::tan(double(radians))))); break;
        }
        if (!finite(v) || !finite(r))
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
        const float l = CalTextValue(t[i - 1].text);
        const float r = CalTextValue(t[i + 1].text);
        if (code == kCodeDiv && r == 0.0f)
            return false;
        const float v = code == kCodeMul ? l * r : l / r;
        if (!finite(l) || !finite(r) || !finite(v))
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
                const float v = -CalTextValue(t[1].text);
                if (!finite(v))
                    return false;
                replaceWithValue(t, 0, 2, v);
            }
            continue;
        }
        const float l = CalTextValue(t[i - 1].text);
        const float r = CalTextValue(t[i + 1].text);
        const float v = code == kCodeAdd ? l + r : l - r;
        if (!finite(l) || !finite(r) || !finite(v))
            return false;
        replaceWithValue(t, i - 1, 3, v);
        --i;
    }
    if (t.size() != 1)
        return false;
    const float v = CalTextValue(t[0].text);
    if (!finite(v))
        return false;
    out = v;
    return true;
}

// ---- evaluation by kind ------------------------------------------------------------------

bool CMathNode::Evaluate(float& out) const
{
    out = 0;
    return true;
}

bool CNumberNode::Evaluate(float& out) const
{
    const float v = CalTextValue(text_);
    if (!finite(v))
        return false;
    out = v;
    return true;
}

bool CIdentifierNode::Evaluate(float& out) const
{
    if (kind_ != kMathNumber) {
        out = 0;
        return false;
    }
    const float v = CalTextValue(text_);
    if (!finite(v))
        return false;
    out = v;
    return true;
}

bool CRowNode::Evaluate(float& out) const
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
        float v = 0;
        if (!c->Evaluate(v))
            return false;
        AddCalToken(tokens, CalValueText(v), kCalValue);
    }
    return EvaluateCalTokens(tokens, out);
}

bool CFractionNode::Evaluate(float& out) const
{
    float n = 0, d = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(n) || !children_[1]->Evaluate(d))
        return false;
    if (d == 0.0f)
        return false;
    const float v = n / d;
    if (!finite(v))
        return false;
    out = v;
    return true;
}

bool CSqrtNode::Evaluate(float& out) const
{
    float v = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(v) || v < 0)
        return false;
    out = std::sqrt(v);
    return true;
}

bool CRootNode::Evaluate(float& out) const
{
    float r = 0, n = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(r) || !children_[1]->Evaluate(n))
        return false;
    const float e = 1.0f / n;
    const float v = std::pow(r, e);
    if (!finite(e) || !finite(v))
        return false;
    out = v;
    return true;
}

bool CSupNode::Evaluate(float& out) const
{
    float b = 0, e = 0;
    if (!HasRequiredChildren() || !children_[0]->Evaluate(b) || !children_[1]->Evaluate(e))
        return false;
    const float v = std::pow(b, e);
    if (!finite(v))
        return false;
    out = v;
    return true;
}

bool CSubNode::Evaluate(float& out) const
{
    out = 0;
    return false;
}

bool CSubSupNode::Evaluate(float& out) const
{
    out = 0;
    return false;
}

bool CFencedNode::Evaluate(float& out) const
{
    float v = 0;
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
