#pragma once
// Typed linear formulas (x^2+2x+1, (a+b)/2, sqrt(x)+sin(y)) into Formavia text.
//
// The text is cut into tokens (letters, numbers, operators and function names, groups in
// parentheses, square roots) and read by a small grammar, the way a mathematics teacher
// reads it: a row of operators and terms; a term is powers divided one after another
// from the left (8/4/2 is (8/4)/2); a power binds tighter than a division and groups from
// the right (1/x^2 is 1/(x^2), 2^3^2 is 2^(3^2)); what follows "^" or "/" is one power,
// with any sign or function written before it (2^-1, 1/sin(30)). A group that makes up a
// whole exponent or denominator loses its parentheses, which its place shows instead.
// A function name takes the power after it (sin(30)^2, sin x^2), signs before that power
// included (sin -30), and a division after that divides the function's value (sin(30)/2
// is sin(30) over 2, sin -30/2 is sin(-30) over 2). Blanks are left out before the text is
// cut, all kinds alike. A text with a character outside every token class (other than
// blanks) is refused, never read without it.

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace pugi { class xml_node; }

// Token classes and element kinds; this numbering is the linear input's own and differs
// from the node kinds of the formula tree.
enum LinearKind : int {
    kLinearNone = 0,
    kLinearLetter = 1,      // mi
    kLinearNumber = 2,      // mn
    kLinearOperator = 3,    // mo
    kLinearFraction = 4,    // mfrac
    kLinearSqrt = 5,        // msqrt
    kLinearPower = 7,       // msup
    kLinearRow = 9,         // mrow
    kLinearGroup = 10,      // mfenced
    kLinearRoot = 11,       // mroot (never produced)
    kLinearMath = 12,       // the whole formula
};

constexpr int kMaxLinearChildren = 20;
// Longest typed text and deepest nesting that are converted; beyond them the text is refused.
constexpr int kMaxLinearLength = 1000;
constexpr int kMaxLinearDepth = 100;

// What goes wrong while reading the text; the first problem wins.
struct LinearParseState {
    int depth = 0;
    QString error;
};

// One element of the intermediate tree.
class CMathNodeMML {
public:
    CMathNodeMML() = default;
    virtual ~CMathNodeMML();
    CMathNodeMML(const CMathNodeMML&) = delete;
    CMathNodeMML& operator=(const CMathNodeMML&) = delete;

    // Takes the element's part of the linear text; rows, groups and square roots read it
    // into children.
    virtual void SetText(const QString& text, LinearParseState& state);
    // Appends the element to the XML parent.
    virtual void WriteFormavia(pugi::xml_node& parent) const;
    // Puts a child into the next free slot; false (the child dropped) when all are taken.
    bool AddChild(std::unique_ptr<CMathNodeMML> child);
    std::vector<std::unique_ptr<CMathNodeMML>> TakeChildren() { return std::move(children_); }

    int GetKind() const { return kind_; }
    const QString& GetText() const { return text_; }
    const QString& GetElementName() const { return elementName_; }
    const std::vector<std::unique_ptr<CMathNodeMML>>& Children() const { return children_; }

protected:
    CMathNodeMML(int kind, const char* elementName);
    void WriteChildren(pugi::xml_node& element) const;

    std::vector<std::unique_ptr<CMathNodeMML>> children_;
    int kind_ = kLinearNone;
    QString text_;
    QString elementName_;
};

class CMathNodeMiMML : public CMathNodeMML {
public:
    CMathNodeMiMML() : CMathNodeMML(kLinearLetter, "mi") {}
};

class CMathNodeMnMML : public CMathNodeMML {
public:
    CMathNodeMnMML() : CMathNodeMML(kLinearNumber, "mn") {}
};

class CMathNodeMoMML : public CMathNodeMML {
public:
    CMathNodeMoMML() : CMathNodeMML(kLinearOperator, "mo") {}
};

class CMathNodeMrowMML : public CMathNodeMML {
public:
    CMathNodeMrowMML() : CMathNodeMML(kLinearRow, "mrow") {}
    void SetText(const QString& text, LinearParseState& state) override;
    void WriteFormavia(pugi::xml_node& parent) const override;

protected:
    CMathNodeMrowMML(int kind, const char* name) : CMathNodeMML(kind, name) {}
};

class CMathNodeMathMML : public CMathNodeMrowMML {
public:
    CMathNodeMathMML() : CMathNodeMrowMML(kLinearMath, "math") {}
    // The root element itself is written by WriteMathMLDocument.
    void WriteFormavia(pugi::xml_node&) const override {}
    void WriteChildrenTo(pugi::xml_node& element) const { WriteChildren(element); }
};

// A power (base, exponent) or a fraction (numerator, denominator); the text is the sign.
class CMathNodeMsupMML : public CMathNodeMML {
public:
    CMathNodeMsupMML() : CMathNodeMML(kLinearPower, "msup") { text_ = QStringLiteral("^"); }
    void WriteFormavia(pugi::xml_node& parent) const override;

protected:
    CMathNodeMsupMML(int kind, const char* name) : CMathNodeMML(kind, name) {}
};

class CMathNodeMfracMML : public CMathNodeMsupMML {
public:
    CMathNodeMfracMML() : CMathNodeMsupMML(kLinearFraction, "mfrac") { text_ = QStringLiteral("/"); }
};

class CMathNodeMsqrtMML : public CMathNodeMML {
public:
    CMathNodeMsqrtMML() : CMathNodeMML(kLinearSqrt, "msqrt") {}
    void SetText(const QString& text, LinearParseState& state) override;
    void WriteFormavia(pugi::xml_node& parent) const override;
};

class CMathNodeMfencedMML : public CMathNodeMML {
public:
    CMathNodeMfencedMML() : CMathNodeMML(kLinearGroup, "mfenced") {}
    void SetText(const QString& text, LinearParseState& state) override;
    void WriteFormavia(pugi::xml_node& parent) const override;
};

class CMathNodeMrootMML : public CMathNodeMML {
public:
    CMathNodeMrootMML() : CMathNodeMML(kLinearRoot, "mroot") {}
    void SetText(const QString&, LinearParseState&) override {}
    void WriteFormavia(pugi::xml_node&) const override {}
};

struct LinearFormula {
    QString text;
    std::unique_ptr<CMathNodeMathMML> root;
    // Why the text was refused; empty on success.
    QString error;
    // The character the text was refused for (a surrogate pair stays whole); else empty.
    QString unknownCharacter;
};

// Converts the text (blanks removed) into the element tree. False, with no root and a
// message in error, for a text that is too long, too deeply nested or has more than
// kMaxLinearChildren parts in one row, that has a power or fraction sign with nothing
// before or after it, that has an unmatched parenthesis, that holds nothing to show, or
// that holds a character no token is made of (then named in unknownCharacter).
bool ParseLinearFormula(const QString& text, LinearFormula& formula);
// The first character of the text that is no letter A-Z or a-z, digit, ".", "*", "+", "-",
// "=", "^", "/", "(", ")" or blank; empty when there is none.
QString FindUnknownLinearCharacter(QStringView text);
// A character as a message names it: quoted, with its code, as "−" (U+2212).
QString LinearCharacterName(const QString& character);
// The Formavia document of the tree: root "mml:math" with the prefix bound.
QString WriteMathMLDocument(const CMathNodeMathMML& root);

// A blank: the space and every character Unicode counts as one (tab, line end, no-break
// and ideographic space). Blanks are left out wherever they stand, so all read alike.
bool IsLinearBlank(QChar c);
void RemoveBlanks(QString& text);
// The class of one candidate token.
int ClassifyLinearToken(QStringView text);
std::unique_ptr<CMathNodeMML> CreateMathNodeMML(int kind);

bool IsLinearLetter(QStringView text);
bool IsLinearNumber(QStringView text);
bool IsLinearOperator(QStringView text);
bool IsLinearPower(QStringView text);
bool IsLinearDivide(QStringView text);
bool IsLinearGroup(QStringView text);
bool IsLinearSqrt(QStringView text);
