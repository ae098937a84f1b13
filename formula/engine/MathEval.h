#pragma once
// The token evaluator behind formula evaluation. A row becomes a flat list of value and
// operator tokens that is read with the usual precedence: the degree sign, then signs and
// functions on the value after them, then multiplication and division, then addition and
// subtraction, each from left to right. Every value is a double from start to end: only
// what is shown is rounded, so 1/3000000*3000000 is 1 and 123456789+1 is 123456790.
// Angles are in degrees. A value that is not finite fails the evaluation, and so does a
// function at its pole (tan 90).

#include <QString>

#include <optional>
#include <vector>

enum CalTokenType : int { kCalValue = 0, kCalOperator = 1 };

struct CCalData {
    QString text;
    int type = kCalValue;
    // A computed value token's number; a token without one reads its text.
    std::optional<double> value;
};

// 1 "+", 2 "-" (also U+2212), 3 "×" "*" (also invisible times U+2062), 4 "÷", 5 "sin",
// 6 "cos", 7 "tan" "tg", 8 "ctg", 9 "°"; 0 for any other text.
int GetCalOperatorCode(const QString& text);
// Names that are evaluated as functions even when they arrive as identifiers.
bool IsMathFunctionName(const QString& text);

// Appends a token; a value that follows a value is first joined to it by "×".
void AddCalToken(std::vector<CCalData>& tokens, const QString& text, int type);
// Appends a value token carrying the number itself.
void AddCalValue(std::vector<CCalData>& tokens, double value);
// The value of the list; false, with out untouched, when it is not one well-formed
// expression or its value is not finite.
bool EvaluateCalTokens(const std::vector<CCalData>& tokens, double& out);
// Function codes 5 to 8 at v degrees, exact at whole quarter turns; false at a pole
// (tan 90, ctg 180) or when the result is not finite.
bool ApplyCalFunction(int code, double v, double& out);

// A value as token text ("%f") and token text as a value (its leading number, 0 if none).
QString CalValueText(double value);
double CalTextValue(const QString& text);
// The whole text (blanks around it aside) as a finite number; none for anything else, the
// empty text included. What a value given for a variable must be.
std::optional<double> ParseCalNumber(const QString& text);
