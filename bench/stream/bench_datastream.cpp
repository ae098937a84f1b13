// Writing and reading a large record stream: a document of many stroke points, each with
// its time as int text and a float width, plus some strings.

#include "DataStream.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPoints = 100000;
constexpr int kStrings = 1000;

void writeDocument(DataStream& s)
{
    s.WriteInt(20110914);
    s.WriteInt(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        s.WritePoint(PointI(i % 1920, i % 1080));
        s.WriteIntText(1000000 + i);
        s.WriteFloat(2.5f + float(i % 7));
    }
    s.WriteInt(kStrings);
    for (int i = 0; i < kStrings; ++i)
        s.WriteString(QStringLiteral("Page text number %1").arg(i));
}

void BM_WriteDocument(benchmark::State& state)
{
    int64_t bytes = 0;
    for (auto _ : state) {
        DataStream s(1 << 20);
        writeDocument(s);
        bytes += s.GetLength();
        benchmark::DoNotOptimize(s.GetBuffer());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state)
{
    DataStream source(1 << 20);
    writeDocument(source);
    const QByteArray data = source.ToByteArray();
    int64_t bytes = 0;
    for (auto _ : state) {
        DataStream s(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
        int32_t version, count;
        s.ReadInt(version).ReadInt(count);
        PointI p;
        int tick;
        float width;
        for (int i = 0; i < count; ++i)
            s.ReadPoint(p).ReadIntText(tick).ReadFloat(width);
        s.ReadInt(count);
        QString text;
        for (int i = 0; i < count; ++i)
            s.ReadString(text);
        if (s.Failed())
            state.SkipWithError("read failed");
        bytes += s.GetLength();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

} // namespace
