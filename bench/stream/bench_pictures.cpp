// Reading a lesson's picture record whose picture carries words about it: a PNG text chunk
// that claims 909 MB (damaged), a PNG with 8 MB of text, a JPEG with 8 MB of comments, and
// the same picture clean. The time and memory should be the picture's own.

#include "../../tests/stream/streamfixtures.h"

#include "DataStream.h"
#include "picturefixtures.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace picturefix;

const QImage& Picture()
{
    static const QImage picture = Quarters(640, 400);
    return picture;
}

QByteArray Record(const QByteArray& bytes)
{
    return QByteArray(1, char(1)) + fixture::blob(bytes);
}

QByteArray Text(int length, int64_t claimed = -1)
{
    return Chunk("tEXt", QByteArray("Comment") + QByteArray(1, '\0') + QByteArray(length, 'x'), claimed);
}

void ReadRecord(benchmark::State& state, const std::function<QByteArray()>& picture)
{
    const QByteArray record = Record(picture());
    for (auto _ : state) {
        DataStream ds(reinterpret_cast<const uint8_t*>(record.constData()), int(record.size()));
        std::unique_ptr<QImage> image;
        ds.ReadImage(image);
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * record.size());
}

void BM_ReadCleanPng(benchmark::State& state)
{
    ReadRecord(state, [] { return Encoded(Picture(), "png"); });
}
BENCHMARK(BM_ReadCleanPng)->Unit(benchmark::kMillisecond);

void BM_ReadPngTextClaiming909MB(benchmark::State& state)
{
    ReadRecord(state, [] { return AfterHeader(Encoded(Picture(), "png"), Text(2000, int64_t(909) << 20)); });
}
BENCHMARK(BM_ReadPngTextClaiming909MB)->Unit(benchmark::kMillisecond);

void BM_ReadPngWith8MBText(benchmark::State& state)
{
    ReadRecord(state, [] { return AfterHeader(Encoded(Picture(), "png"), Text(8 << 20)); });
}
BENCHMARK(BM_ReadPngWith8MBText)->Unit(benchmark::kMillisecond);

void BM_ReadJpegWith8MBComments(benchmark::State& state)
{
    ReadRecord(state, [] {
        const QByteArray jpeg = Encoded(Picture(), "jpeg", 90);
        QByteArray comments;
        for (int i = 0; i < 128; ++i)
            comments += QByteArray("\xff\xfe\xff\xff") + QByteArray(65533, 'c');
        return jpeg.left(2) + comments + jpeg.mid(2);
    });
}
BENCHMARK(BM_ReadJpegWith8MBComments)->Unit(benchmark::kMillisecond);

} // namespace
