// Arbitrary bytes through every DataStream reader: no crash, no read outside the data,
// and a stream that reports success has consumed exactly what its items say.

#include "DataStream.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>

namespace {

QString extractFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void removeExtracted(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    check(folder.startsWith(extractFolder() + QLatin1Char('/')));
    QFile::remove(path);
    QDir().rmdir(folder);
}

// One reader picked by a selector; returns false when the stream failed.
bool readOne(DataStream& s, int which)
{
    switch (which % 19) {
    case 0: { uint8_t v; s.ReadByte(v); break; }
    case 1: { int16_t v; s.ReadShort(v); break; }
    case 2: { char16_t v; s.ReadWchar(v); break; }
    case 3: { int32_t v; s.ReadInt(v); break; }
    case 4: { uint32_t v; s.ReadDword(v); break; }
    case 5: { Color v; s.ReadColor(v); break; }
    case 6: { PointI v; s.ReadPoint(v); break; }
    case 7: { RectXYWH v; s.ReadRectangle(v); break; }
    case 8: { RectLTRB v; s.ReadRect(v); break; }
    case 9: {
        const int start = s.GetPosition();
        QString v;
        s.ReadString(v);
        if (!s.Failed() && !v.isEmpty()) {
            // A string read back must re-encode to exactly the bytes it came from.
            DataStream again;
            again.WriteString(v);
            check(again.GetLength() == s.GetPosition() - start);
            check(memcmp(again.GetBuffer(), s.GetBuffer(start), size_t(again.GetLength())) == 0);
        }
        break;
    }
    case 10: { float v; s.ReadFloat(v); check(v == v); break; }
    case 11: { int v; s.ReadIntText(v); break; }
    case 12: { std::vector<int> v; s.ReadIntArray(v); break; }
    case 13: { QStringList v; s.ReadStringArray(v); break; }
    case 14: { QByteArray v; s.ReadBlob(v); break; }
    case 15: { std::unique_ptr<QImage> v; s.ReadImage(v); break; }
    case 16: { std::unique_ptr<FontSpec> v; s.ReadFont(v); break; }
    case 17: { std::unique_ptr<Matrix> v = std::make_unique<Matrix>(); s.ReadMatrix(v); break; }
    case 18: { QString path; s.ReadFile(extractFolder(), path); removeExtracted(path); break; }
    }
    check(s.GetPosition() >= 0 && s.GetPosition() <= s.GetLength());
    return !s.Failed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const int n = int(size);

    // Every reader over the whole input.
    for (int which = 0; which < 19; ++which) {
        DataStream s(data, n);
        while (readOne(s, which) && s.CanRead(1)) {
        }
    }

    // A document-like sequence: each byte of a short script picks the next reader.
    if (n > 0) {
        const int scriptLength = std::min<int>(data[0] % 32 + 1, n - 1);
        DataStream s(data + 1 + scriptLength, n - 1 - scriptLength);
        for (int i = 0; i < scriptLength && readOne(s, data[1 + i]); ++i) {
        }
        const bool failed = s.Failed();
        s.Rewind();
        check(!s.Failed() && s.GetPosition() == 0);
        (void)failed;
    }
    return 0;
}
