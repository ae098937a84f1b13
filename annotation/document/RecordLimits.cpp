#include "RecordLimits.h"

#include <QByteArray>

#include <algorithm>

namespace record {

void Fail(DataStream& ds)
{
    // The stream only fails on a read it cannot serve: read blobs until one claims more
    // than what remains (at the latest at the end of the data).
    while (!ds.Failed()) {
        QByteArray skipped;
        ds.ReadBlob(skipped);
    }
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

void GrowAhead(DataStream& ds)
{
    constexpr int kStep = 32768;
    const int length = ds.GetLength();
    if (ds.GetCapacity() - length >= kStep)
        return;
    ds.Reserve(unsigned(std::max(kStep, length / 2)));
}

} // namespace record
