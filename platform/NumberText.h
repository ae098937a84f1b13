#pragma once
// Numbers as text the way stored records and settings files hold them: "%f"/"%d" in the
// C locale, and C's atof/atoi prefix parsing. Independent of the user's locale (Qt sets
// the C library's locale from the environment, so printf and strtod may use a comma).

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// "%f" of a finite value with the given digits after the point (0 to 60);
// NaN and infinities are written as zero so every reader can parse them.
QString FormatFloatText(double v, int decimals = 6);
// "%d".
QString FormatIntText(int v);

// The same text into a caller's buffer, for writers that must not allocate; each returns
// the length written (no terminator).
inline constexpr int kFloatTextMax = 400;   // the largest double has 309 integer digits
inline constexpr int kIntTextMax = 12;
int FormatFloatChars(char (&out)[kFloatTextMax], double v, int decimals = 6);
int FormatIntChars(char (&out)[kIntTextMax], int v);

// atof/wcstod: leading blanks skipped, the longest prefix of sign, digits, point, digits
// and exponent parsed; the rest is ignored. No number gives 0. A value beyond the double
// range gives the largest finite double of that sign; never NaN or infinity.
double ParseFloatText(QStringView s);
// atoi/_wtoi: leading blanks, sign, digits; no number gives 0; saturates at the int range.
int ParseIntText(QStringView s);

// The same for 8-bit text.
std::string FormatFloatText8(double v, int decimals = 6);
std::string FormatIntText8(int v);
double ParseFloatText(std::string_view s);
int ParseIntText(std::string_view s);
