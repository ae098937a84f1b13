// Arbitrary bytes as a stored formula record or hand-over payload: reading never crashes
// or reads outside the data; a record that reads is laid out, computed, and written back
// to bytes that read again to the same bytes.

#include "DataStream.h"
#include "FormulaRecord.h"
#include "FuzzSupport.h"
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

QByteArray saved(const FormulaRecord& r)
{
    DataStream s;
    r.Save(s);
    return s.ToByteArray();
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
    DataStream in(data, int(size));
    FormulaRecord r;
    if (!r.Load(in))
        return 0;
    r.SetValue(0);   // "%f" text need not survive a second trip digit for digit
    const QByteArray first = saved(r);
    FormulaRecord again;
    DataStream back(reinterpret_cast<const uint8_t*>(first.constData()), int(first.size()));
    check(again.Load(back));
    check(saved(again) == first);

    r.Layout(400, 300, 410);
    QStringList names;
    r.CollectVariables(names);
    QStringList values;
    for (const QString& n : names)
        values << n + QStringLiteral(":2");
    r.SetVariableValues(values);
    r.Calculate();
    r.LayoutValueRows();
    return 0;
}
