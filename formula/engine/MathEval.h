#pragma once
// The token evaluator behind formula evaluation. A row becomes a flat list of value and
// operator tokens that is reduced in four left-to-right passes (degree sign, functions,
// multiplication and division, addition and subtraction). Every intermediate value travels
// as "%f" text, so each step rounds to six decimals; angles are in degrees. A value that
// is not finite fails the evaluation.

#include <QString>

#include <vector>

enum CalTokenType : int { kCalValue = 0, kCalOperator = 1 };

struct CCalData {
    QString text;
    int type = kCalValue;
};

// 1 "+", 2 "-" (also U+2212), 3 "×" "*" (also invisible times U+2062), 4 "÷", 5 "sin",
// 6 "cos", 7 "tan" "tg", 8 "ctg", 9 "°"; 0 for any other text.
int GetCalOperatorCode(const QString& text);
// Names that are evaluated as functions even when they arrive as identifiers.
bool IsMathFunctionName(const QString& text);

// Appends a token; a value that follows a value is first joined to it by "×".
void AddCalToken(std::vector<CCalData>& tokens, const QString& text, int type);
// Reduces the list (changing it); false, with out untouched, when it does not reduce to
// exactly one finite value.
bool EvaluateCalTokens(std::vector<CCalData>& tokens, float& out);

// A value as token text ("%f") and token text as a value (its leading number, 0 if none).
QString CalValueText(float value);
float CalTextValue(const QString& text);
