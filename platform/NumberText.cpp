#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

std::string formatFloat(double v, int decimals)
{
    char buf[kFloatTextMax];
    return std::string(buf, size_t(FormatFloatChars(buf, v, decimals)));
}

std::string formatInt(int v)
{
    char buf[kIntTextMax];
    return std::string(buf, size_t(FormatIntChars(buf, v)));
}

// Blanks as C's isspace/iswspace in the C locale.
template <class Ch>
bool isBlank(Ch c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class Ch>
bool isDigit(Ch c)
{
    return c >= '0' && c <= '9';
}

// Digits with an optional point and no exponent, at most 15 significant digits and 22
// after the point (every "%f" text the records hold): the digits and the power of ten are
// then exact doubles, and one division rounds exactly as from_chars does.
template <class Ch>
bool parseShortDecimal(const Ch* p, const Ch* end, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t digitsValue = 0;
    int significant = 0;
    int decimals = 0;
    bool digits = false;
    bool point = false;
    for (; p != end; ++p) {
        if (isDigit(*p)) {
            if ((digitsValue != 0 || *p != '0') && ++significant > 15)
                return false;
            digitsValue = digitsValue * 10 + uint64_t(*p - '0');
            digits = true;
            if (point && ++decimals > 22)
                return false;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits || (p != end && (*p == 'e' || *p == 'E')))
        return false;
    value = double(digitsValue) / kPowers[decimals];
    return true;
}

// Collects the numeric prefix as plain ASCII for std::from_chars (which takes no '+').
template <class Ch>
double parseFloat(const Ch* p, const Ch* end)
{
    while (p != end && isBlank(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (double quick = 0.0; parseShortDecimal(p, end, quick))
        return negative ? -quick : quick;
    std::string text;
    bool digits = false;
    while (p != end && isDigit(*p)) {
        text.push_back(char(*p));
        ++p;
        digits = true;
    }
    if (p != end && *p == '.') {
        text.push_back('.');
        ++p;
        while (p != end && isDigit(*p)) {
            text.push_back(char(*p));
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        // The exponent counts only when at least one digit follows it.
        const Ch* q = p + 1;
        std::string exp = "e";
        if (q != end && (*q == '+' || *q == '-')) {
            exp.push_back(char(*q));
            ++q;
        }
        if (q != end && isDigit(*q)) {
            while (q != end && *q == '0')   // leading zeros carry no value
                ++q;
            int digitsKept = 0;
            while (q != end && isDigit(*q)) {
                if (digitsKept++ < 10)   // beyond this the value is out of range anyway
                    exp.push_back(char(*q));
                ++q;
            }
            if (digitsKept == 0)
                exp.push_back('0');
            text += exp;
        }
    }
    double value = 0.0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Either far too large or far too small: tell them apart by the parsed magnitude's sign
        // of the exponent, as strtod would return HUGE_VAL or 0.
        const auto e = text.find('e');
        const bool tiny = e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-';
        bool zeroMantissa = true;
        for (size_t i = 0; i < (e == std::string::npos ? text.size() : e); ++i)
            if (text[i] >= '1' && text[i] <= '9')
                zeroMantissa = false;
        value = (tiny || zeroMantissa) ? 0.0 : std::numeric_limits<double>::max();
    } else if (res.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

template <class Ch>
int parseInt(const Ch* p, const Ch* end)
{
    while (p != end && isBlank(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Accumulate as a negative number so INT_MIN fits.
    long long acc = 0;
    const long long limit = -static_cast<long long>(std::numeric_limits<int>::min());
    bool saturated = false;
    while (p != end && isDigit(*p)) {
        if (!saturated) {
            acc = acc * 10 + (*p - '0');
            if (acc > limit)
                saturated = true;
        }
        ++p;
    }
    if (negative)
        return saturated ? std::numeric_limits<int>::min() : int(-acc);
    if (saturated || acc > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(acc);
}

} // namespace

int FormatFloatChars(char (&out)[kFloatTextMax], double v, int decimals)
{
    decimals = std::clamp(decimals, 0, 60);
    if (!std::isfinite(v))
        v = 0.0;
    auto res = std::to_chars(out, out + kFloatTextMax, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
        out[0] = '0';
        return 1;
    }
    return int(res.ptr - out);
}

int FormatIntChars(char (&out)[kIntTextMax], int v)
{
    // "-2147483648" is the longest: 11 characters.
    return int(std::to_chars(out, out + kIntTextMax, v).ptr - out);
}

QString FormatFloatText(double v, int decimals)
{
    char buf[kFloatTextMax];
    return QString::fromLatin1(buf, FormatFloatChars(buf, v, decimals));
}

QString FormatIntText(int v)
{
    char buf[kIntTextMax];
    return QString::fromLatin1(buf, FormatIntChars(buf, v));
}

double ParseFloatText(QStringView s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    return parseFloat(p, p + s.size());
}

int ParseIntText(QStringView s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    return parseInt(p, p + s.size());
}

std::string FormatFloatText8(double v, int decimals)
{
    return formatFloat(v, decimals);
}

std::string FormatIntText8(int v)
{
    return formatInt(v);
}

double ParseFloatText(std::string_view s)
{
    return parseFloat(s.data(), s.data() + s.size());
}

int ParseIntText(std::string_view s)
{
    return parseInt(s.data(), s.data() + s.size());
}
