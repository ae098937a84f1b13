#pragma once
// The function curve's evaluator: computes "sin[X]", "pow[X,2]/4-1" and the like by
// rewriting the text, one innermost group, call or operation at a time, until one number
// is left. Functions take square brackets, trigonometry works in degrees, every written
// back value keeps six decimals. Not the formula engine's evaluator: the two languages
// differ on purpose.

#include <QString>

class CExpress {
public:
    // Longer expressions are refused, so a stored one cannot make every repaint crawl.
    static constexpr int kMaxLength = 1024;

    virtual ~CExpress() = default;

    // Checks and computes a copy of the expression; false when it is invalid or a step
    // fails (including a value that is not a finite number).
    bool Evaluate(double& out, const QString& expression) const;
    // Every occurrence of the variable name replaced by x ("%f") as one number whatever its
    // sign ("1-X" at -0.5 reads 1+0.5, "-X" reads 0.5), then Evaluate.
    bool EvaluateAt(double& out, const QString& expression, const QString& variable, double x) const;
    // Nonzero when the expression is well formed; only then "E" and "PI" in it become
    // their numbers.
    int CheckSyntax(QString& expression) const;
    // CheckSyntax of the expression as typed, with the variable not yet given a value.
    int CheckSyntaxWith(const QString& expression, const QString& variable) const;
    // Computes an expression that passed CheckSyntax.
    bool Compute(QString text, double& out) const;

    // The longest numeric prefix of the text (after blanks), 0 when there is none.
    static double ReadNumber(const QString& text);
    // True when one of the function names occurs anywhere in the text.
    static bool ContainsFunction(const QString& text);

    // The first piece of the text outside the language: a character that is none of the
    // digits, ".", operators, brackets, "," and blanks, or a name that is none of the
    // functions (before its "["), "PI", "E" and the variable. The variable right next to a
    // number, a constant or another value counts too ("2X" would be read as 2 followed by
    // the digits of x). Length 0 when the whole text belongs.
    struct Span {
        int start = -1;
        int length = 0;
    };
    static Span UnknownPart(const QString& text, const QString& variable = {});

    struct Call {
        int index = -1;      // position in the function table, -1 for an unknown name
        int nameStart = -1;
        int open = -1;       // its "["
        int close = -1;      // its "]"
    };
    // The call that closes first.
    static Call IdentifyFunction(const QString& text);

private:
    bool ReduceFunctions(QString text, double& out) const;
    bool ReduceOperators(QString text, double& out) const;
};
