// WAVE files from outside: any bytes load as a sound or are refused, and what loads stores.

#include "Wave.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer in;
    in.setData(reinterpret_cast<const char*>(data), int(size));
    in.open(QIODevice::ReadOnly);
    CWave wave;
    if (wave.Load(in)) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        wave.Store(out);
        if (out.data().size() != 44 + qint64(wave.GetDataSize()))
            __builtin_trap();
    }
    return 0;
}
