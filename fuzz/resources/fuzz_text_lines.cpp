// Text files of the resource library from arbitrary bytes: every line stays within its
// limit and decoding always ends.

#include "ResReaders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = DecodeTextLines(bytes);
    const bool utf16 = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
    const int limit = utf16 ? kMaxUtf16LineUnits : kMaxTextLineUnits;
    qsizetype total = 0;
    for (const QString& line : lines) {
        if (line.size() > limit)
            std::abort();
        total += line.size();
    }
    // No unit is made up: at most one per input byte (plus replacement characters).
    if (total > qsizetype(size) + 1)
        std::abort();
    return 0;
}
