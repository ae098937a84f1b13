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
    // Every occurrence of the variable name replaced by x ("%f"), then Evaluate.
    bool EvaluateAt(double& out, const QString& expression, const QString& variable, double x) const;
    // Nonzero when the expression is well formed; only then "E" and "PI" in it become
    // their numbers.
    int CheckSyntax(QString& expression) const;
    // Computes an expression that passed CheckSyntax.
    bool Compute(QString text, double& out) const;

    // The longest numeric prefix of the text (after blanks), 0 when there is none.
    static double ReadNumber(const QString& text);
    // True when one of the function names occurs anywhere in the text.
    static bool ContainsFunction(const QString& text);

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
