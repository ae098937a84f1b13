#include "RecordLimits.h"

namespace record {

void Fail(DataStream& ds)
{
    // The stream fails only on reads that cannot be served: skip what remains, then ask
    // for one more byte.
    const int remaining = ds.GetLength() - ds.GetPosition();
    if (remaining > 0) {
        uint8_t b = 0;
        for (int i = 0; i < remaining && !ds.Failed(); ++i)
            ds.ReadByte(b);
    }
    uint8_t b = 0;
    ds.ReadByte(b);
}

bool CheckCount(DataStream& ds, int32_t n, int minBytes)
{
    if (ds.Failed())
        return false;
    if (n < 0) {
        Fail(ds);
        return false;
    }
    const int64_t need = int64_t(n) * minBytes;
    const int64_t remaining = int64_t(ds.GetLength()) - ds.GetPosition();
    if (need > remaining) {
        Fail(ds);
        return false;
    }
    return true;
}

} // namespace record
