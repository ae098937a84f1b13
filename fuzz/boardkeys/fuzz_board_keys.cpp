// Reports of the board's own keys as the device hands them over: every prefix length of
// the bytes in a buffer of exactly that size, so a read past the report is caught.

#include "BoardKeyReport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t limit = size < 64 ? size : 64;
    for (size_t n = 0; n <= limit; ++n) {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[n ? n : 1]);
        if (n)
            std::memcpy(exact.get(), data, n);
        const BoardKeyAction a = DecodeBoardKeyReport(n ? exact.get() : nullptr, n);
        if (a.kind != BoardKeyAction::None && n != kBoardKeyReportSize)
            __builtin_trap();
        // Codes stay within what the main window knows: tray events and the strips.
        if (a.kind == BoardKeyAction::Event && !(a.code >= 2 && a.code <= 24) && !(a.code >= 795 && a.code <= 1150))
            __builtin_trap();
        if (a.kind == BoardKeyAction::Rotate && a.angle != 45.0f && a.angle != -45.0f)
            __builtin_trap();
    }
    return 0;
}
