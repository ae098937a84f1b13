// Arbitrary text as typed linear input and as Formavia text: no crash or endless
// recursion, whatever the linear input accepts is written as Formavia that imports, and a
// text with a character no token is made of is refused for that character, never read
// without it.

#include "FormulaRecord.h"
#include "FuzzSupport.h"
#include "LinearFormula.h"
#include "MathMLImport.h"
#include "MathText.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    StartHeadlessGui();
    CreateMathFonts(16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    LinearFormula f;
    const QString unknown = FindUnknownLinearCharacter(text);
    if (ParseLinearFormula(text, f)) {
        check(f.error.isEmpty() && f.root && unknown.isEmpty());
        FormulaRecord r;
        check(ParseMathML(WriteMathMLDocument(*f.root), r));
        r.Layout(10, 10, 20);
        r.SetVariableValues({});
        r.Calculate();
    } else {
        check(!f.error.isEmpty() && !f.root && f.unknownCharacter == unknown);
        check(unknown.isEmpty() || text.contains(unknown));
    }

    FormulaRecord direct;
    if (ParseMathML(text, direct) && direct.GetRoot()) {
        direct.Layout(0, 0, 0);
        QStringList names;
        direct.CollectVariables(names);
        direct.SetVariableValues(names);
        direct.Calculate();
    }
    return 0;
}
