// Saving and opening a lesson recorded over a large picture page: a picture page, a line on
// a second page and 32 page turns recorded between them (17 page steps of the picture page).

#include "BenchDocument.h"
#include "DataStream.h"
#include "Folders.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A photo's worth of detail: a gradient with noise in its low bits, which PNG keeps.
QImage Photo(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    uint32_t state = 1;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgb(x * 200 / width + int(state >> 27), y * 200 / height + int((state >> 22) & 31),
                           120 + int((state >> 17) & 31));
        }
    }
    return picture;
}

void RecordPageTurns(BenchDoc& doc, const QImage& picture)
{
    doc.NewImagePage(picture);
    doc.NewPage(Color(255, 255, 255, 255));
    std::unique_ptr<PenNode> line = CreatePenNode(PenNodeType::Line);
    line->AddPointXY(100, 100, 1, 0);
    line->AddPointXY(900, 500, 1, 0);
    line->RecalcBounds();
    doc.AddObjectToPage(std::move(line));
    doc.GotoPage(0);
    doc.StartRecording();
    for (int i = 0; i < 32; ++i)
        doc.GotoPage(1 - doc.GetCurrentIndex());
    doc.StopRecorder();
}

void BM_SaveAndOpenRecordedPicturePage(benchmark::State& state)
{
    const QImage picture = Photo(int(state.range(0)), int(state.range(1)));
    BenchDoc doc;
    RecordPageTurns(doc, picture);
    const QString path = BenchTemp().path() + "/recorded.inkd";
    double saveMs = 0, openMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!doc.SaveFile(path)) {
            state.SkipWithError("save failed");
            break;
        }
        saveMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        BenchDoc back;
        if (!back.LoadFile(path) || back.Recorder().Steps().size() != doc.Recorder().Steps().size()) {
            state.SkipWithError("open failed");
            break;
        }
        openMs = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["save_ms"] = saveMs;
    state.counters["open_ms"] = openMs;
    QFile::remove(path);
}
BENCHMARK(BM_SaveAndOpenRecordedPicturePage)
    ->Args({2000, 1500})
    ->Args({8000, 6000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
