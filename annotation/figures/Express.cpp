#include "Express.h"

#include <cmath>

namespace {

// Marks where a computed value goes back; a character nobody types, refused in input.
constexpr QChar kPlaceholder(0xFFFF);

constexpr double kPi = 3.1415926;

const char* const kFunctions[] = {"sin", "cos", "tan", "exp", "log", "asin", "acos", "atan", "sign", "pow"};
constexpr int kLog = 4;
constexpr int kSign = 8;
constexpr int kPow = 9;

bool isOperator(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

QString formatValue(double v)
{
    return QString::number(v, 'f', 6);
}

// Parentheses or brackets: none empty, every closing one closes an earlier opening one.
bool balanced(const QString& text, QChar open, QChar close)
{
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == open) {
            if (i + 1 < text.size() && text[i + 1] == close)
                return false;
            ++depth;
        } else if (text[i] == close) {
            if (--depth < 0)
                return false;
        }
    }
    return depth == 0;
}

struct Operands {
    int leftStart = 0;
    QString left;
    QString right;
    int rightEnd = 0;
};

Operands splitOperands(const QString& text, int p)
{
    Operands o;
    if (p > 0) {
        int i = p - 1;
        while (i >= 0 && !isOperator(text[i]))
            --i;
        // A sign at the very start belongs to the left operand, and so does a "-" right
        // after another operator: a negative value written there ("1+-0.5*-0.5") is one
        // number, whatever operator comes before it.
        if (i <= 0)
            o.leftStart = 0;
        else if (i < p - 1 && text[i] == u'-' && isOperator(text[i - 1]))
            o.leftStart = i;
        else
            o.leftStart = i + 1;
        o.left = text.mid(o.leftStart, p - o.leftStart);
    }
    const int n = int(text.size());
    int j = p + 1;
    while (j < n) {
        const QChar c = text[j];
        if (c == u'+' || c == u'*' || c == u'/') {
            if (j == n - 1)
                ++j;
            break;
        }
        if (c == u'-' && !isOperator(text[j - 1]) && j != n - 1)
            break;
        ++j;
    }
    o.rightEnd = j - 1;
    o.right = text.mid(p + 1, j - p - 1);
    return o;
}

// Writes the value over start..end, so that a negative one reads as one number whatever
// stands before it. After a "-" or "+" between two operands, a negative value flips that
// operator; after a sign of its own (at the start, or after an operator, a bracket or a
// comma) the two signs become one; after "*" or "/" it stays a sign of its own, so the
// product keeps it.
QString substituteResult(const QString& text, QString value, int start, int end)
{
    if (start < 0 || end < 0)
        return text;
    QString head = text.left(start);
    if (start > 0 && value.startsWith(u'-')) {
        const QChar c = head[start - 1];
        if (c == u'-' || c == u'+') {
            const QChar before = start >= 2 ? head[start - 2] : QChar(u'(');
            const bool sign = isOperator(before) || before == u'(' || before == u'[' || before == u',';
            if (!sign) {
                head[start - 1] = c == u'-' ? u'+' : u'-';
                value.remove(0, 1);
            } else {
                head.chop(1);
                if (c == u'-')
                    value.remove(0, 1);
            }
        }
    }
    return head + value + text.mid(end + 1);
}

bool isFunctionName(const QString& name)
{
    for (const char* f : kFunctions)
        if (name == QLatin1String(f))
            return true;
    return false;
}

int checkSyntax(QString& text, int limit)
{
    if (text.size() > limit || text.contains(kPlaceholder))
        return 0;
    if (!balanced(text, u'(', u')') || !balanced(text, u'[', u']'))
        return 0;
    QString work = text;
    // Each round replaces one call, so one "]" goes.
    while (CExpress::ContainsFunction(work)) {
        const CExpress::Call call = CExpress::IdentifyFunction(work);
        if (call.index < 0 || call.nameStart < 0 || call.open < 0 || call.close < 0)
            return 0;
        const bool twoArguments = call.index == kLog || call.index == kPow;
        if (work.mid(call.open + 1, call.close - call.open - 1).contains(u',') != twoArguments)
            return 0;
        work = work.left(call.nameStart) + kPlaceholder + work.mid(call.close + 1);
    }
    text.replace(QStringLiteral("E"), QStringLiteral("2.71828"));
    text.replace(QStringLiteral("PI"), QStringLiteral("3.1415926"));
    return 1;
}

bool evaluateChecked(const CExpress& e, double& out, QString text, int limit)
{
    // Anything outside the language would be read as far as a number goes: a wrong value,
    // no failure.
    if (CExpress::UnknownPart(text).length > 0 || !checkSyntax(text, limit))
        return false;
    double v = 0;
    if (!e.Compute(text, v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

double CExpress::ReadNumber(const QString& text)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int k = i + 1;
        if (k < n && (text[k] == u'+' || text[k] == u'-'))
            ++k;
        if (k < n && text[k].isDigit() && text[k].unicode() < 128) {
            while (k < n && text[k].isDigit() && text[k].unicode() < 128)
                ++k;
            i = k;
        }
    }
    return text.mid(start, i - start).toDouble();
}

CExpress::Span CExpress::UnknownPart(const QString& text, const QString& variable)
{
    const int n = int(text.size());
    const int v = int(variable.size());
    auto variableAt = [&](int i) { return v > 0 && QStringView(text).mid(i).startsWith(variable); };
    // Set after a number, a constant, the variable or a closing bracket: a value there would
    // run into it.
    bool afterValue = false;
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        int end = i + 1;
        bool value = false;
        if (variableAt(i)) {
            end = i + v;
            value = true;
        } else if (c.isLetter()) {
            while (end < n && text[end].isLetter() && !variableAt(end))
                ++end;
            const QString name = text.mid(i, end - i);
            const QChar next = end < n ? text[end] : QChar();
            if (name == QLatin1String("PI") || name == QLatin1String("E")) {
                value = true;
            } else if (isFunctionName(name) && next == u'[') {
                if (afterValue)
                    return {i, end - i};
            } else if (name == QLatin1String("e") && i > 0 && text[i - 1].isDigit() && next.isDigit()) {
                // the exponent of a number such as 2e3: the number goes on
                while (end < n && text[end].isDigit() && text[end].unicode() < 128)
                    ++end;
                i = end;
                continue;
            } else {
                return {i, end - i};
            }
        } else if (c.isDigit() || c == u'.') {
            if (c.unicode() >= 128)
                return {i, 1};
            while (end < n && ((text[end].isDigit() && text[end].unicode() < 128) || text[end] == u'.'))
                ++end;
            value = true;
        } else if (c == u'(') {
            if (afterValue)
                return {i, 1};
        } else if (c == u')' || c == u']') {
            afterValue = true;
            i = end;
            continue;
        } else if (c == u' ') {
            i = end;
            continue;
        } else if (!isOperator(c) && c != u'[' && c != u',') {
            return {i, 1};
        }
        if (value && afterValue)
            return {i, end - i};
        afterValue = value;
        i = end;
    }
    return {};
}

bool CExpress::ContainsFunction(const QString& text)
{
    for (const char* name : kFunctions)
        if (text.contains(QLatin1String(name)))
            return true;
    return false;
}

CExpress::Call CExpress::IdentifyFunction(const QString& text)
{
    Call call;
    call.close = int(text.indexOf(u']'));
    if (call.close < 0)
        return call;
    call.open = int(text.lastIndexOf(u'[', call.close));
    if (call.open < 0)
        return call;
    int k = call.open - 1;
    // "," ends a name too, so a call can be the second argument of another.
    while (k >= 0 && !isOperator(text[k]) && text[k] != u'(' && text[k] != u'[' && text[k] != u',')
        --k;
    call.nameStart = k + 1;
    const QString name = text.mid(call.nameStart, call.open - call.nameStart);
    for (int i = 0; i < int(std::size(kFunctions)); ++i)
        if (name == QLatin1String(kFunctions[i]))
            call.index = i;
    return call;
}

int CExpress::CheckSyntax(QString& expression) const
{
    return checkSyntax(expression, kMaxLength);
}

int CExpress::CheckSyntaxWith(const QString& expression, const QString& variable) const
{
    if (expression.size() > kMaxLength || UnknownPart(expression, variable).length > 0)
        return 0;
    // Any number stands in for the variable: only the form is checked.
    QString text = expression;
    if (!variable.isEmpty())
        text.replace(variable, QStringLiteral("1"));
    return checkSyntax(text, int(text.size()));
}

bool CExpress::Evaluate(double& out, const QString& expression) const
{
    return evaluateChecked(*this, out, expression, kMaxLength);
}

bool CExpress::EvaluateAt(double& out, const QString& expression, const QString& variable, double x) const
{
    if (expression.size() > kMaxLength)
        return false;
    // Checked before the value goes in: "2X" would become the digits of 2 and x run together.
    if (UnknownPart(expression, variable).length > 0)
        return false;
    QString text = expression;
    // Written in as a computed value is, from the last occurrence back, so the positions of
    // the ones before stay.
    if (!variable.isEmpty()) {
        const QString value = formatValue(x);
        for (qsizetype at = text.lastIndexOf(variable); at >= 0;
             at = at == 0 ? -1 : text.lastIndexOf(variable, at - 1))
            text = substituteResult(text, value, int(at), int(at + variable.size() - 1));
    }
    // The numbers may lengthen the text past the limit of a typed expression.
    return evaluateChecked(*this, out, text, int(text.size()));
}

bool CExpress::Compute(QString text, double& out) const
{
    // Each round replaces one group, so one "(" goes.
    for (;;) {
        const int open = int(text.lastIndexOf(u'('));
        if (open < 0)
            break;
        const int close = int(text.indexOf(u')', open));
        // A call's brackets crossing the group leave it unclosed.
        if (close < 0)
            return false;
        double v = 0;
        if (!ReduceFunctions(text.mid(open + 1, close - open - 1), v))
            return false;
        text = substituteResult(text, formatValue(v), open, close);
    }
    return ReduceFunctions(text, out);
}

bool CExpress::ReduceFunctions(QString text, double& out) const
{
    while (ContainsFunction(text)) {
        const Call call = IdentifyFunction(text);
        if (call.index < 0 || call.nameStart < 0 || call.open < 0 || call.close < 0)
            return false;
        const QString argument = text.mid(call.open + 1, call.close - call.open - 1);
        double v = 0;
        double a = 0;
        double b = 0;
        if (call.index == kLog || call.index == kPow) {
            const int comma = int(argument.indexOf(u','));
            if (comma < 0 || !ReduceOperators(argument.left(comma), a) || !ReduceOperators(argument.mid(comma + 1), b))
                return false;
        } else if (!ReduceOperators(argument, a)) {
            return false;
        }
        switch (call.index) {
        case 0: v = std::sin(a * kPi / 180.0); break;
        case 1: v = std::cos(a * kPi / 180.0); break;
        case 2: v = std::tan(a * kPi / 180.0); break;
        case 3: v = std::exp(a); break;
        case kLog: v = std::log(b) / std::log(a); break;
        case 5: v = std::asin(a) * 180.0 / kPi; break;
        case 6: v = std::acos(a) * 180.0 / kPi; break;
        case 7: v = std::atan(a) * 180.0 / kPi; break;
        case kSign: v = a < 0 ? -1.0 : (a > 0 ? 1.0 : 0.0); break;
        case kPow:
            if (std::fabs(b - 0.5) < 1e-6 && a < 0)
                return false;
            v = std::pow(a, b);
            break;
        default: return false;
        }
        if (!std::isfinite(v))
            return false;
        const QString value = call.index == kSign ? QString::number(int(v)) : formatValue(v);
        text = substituteResult(text, value, call.nameStart, call.close);
    }
    return ReduceOperators(text, out);
}

bool CExpress::ReduceOperators(QString text, double& out) const
{
    bool prefixed = false;
    // Every step takes out at least one operator; the leading "0" adds one, once.
    const int steps = int(text.size()) + 4;
    for (int step = 0; step < steps; ++step) {
        if (text.isEmpty())
            return false;
        // Subtracting from 0 once only: its negative result would bring the rule back.
        if (!prefixed && text.startsWith(u'-') && text.count(u'-') > 1 &&
            (text.contains(u'+') || text.contains(u'*') || text.contains(u'/'))) {
            text.prepend(u'0');
            prefixed = true;
        }
        const int star = int(text.indexOf(u'*'));
        const int slash = int(text.indexOf(u'/'));
        const int plus = int(text.indexOf(u'+'));
        const int minus = int(text.indexOf(u'-', 1));
        int p = -1;
        if (star >= 0 && slash >= 0)
            p = std::min(star, slash);
        else if (star >= 0 || slash >= 0)
            p = std::max(star, slash);
        else if (plus >= 0 && minus >= 0)
            p = std::min(plus, minus);
        else
            p = std::max(plus, minus);
        if (p < 0) {
            out = ReadNumber(text);
            return std::isfinite(out);
        }
        const Operands o = splitOperands(text, p);
        if (o.left.isEmpty() || o.right.isEmpty())
            return false;
        const double l = ReadNumber(o.left);
        const double r = ReadNumber(o.right);
        double v = 0;
        switch (text[p].unicode()) {
        case u'*': v = l * r; break;
        case u'/':
            if (std::fabs(r) < 1e-6)
                return false;
            v = l / r;
            break;
        case u'+': v = l + r; break;
        default: v = l - r; break;
        }
        if (!std::isfinite(v))
            return false;
        text = substituteResult(text, formatValue(v), o.leftStart, o.rightEnd);
    }
    return false;
}
