// From a ".inkd" file to a PDF, as "Save as" PDF does it: one 1920x1080 page of 10,000
// strokes of 50 points (target under 300 ms), and 50 pages of 1,000 such strokes (target
// under 1.2 s). The strokes are seeded random walks, widths 2 to 6. Besides the total, the
// counters split each run into open, draw (the page pictures) and encode + write (the PDF
// writer), all in ms, with the core count.

#include "BenchDocument.h"
#include "DesktopExportServices.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kPoints = 50;

std::unique_ptr<PenNode> Walk(std::mt19937& rng)
{
    std::uniform_int_distribution<int> startX(0, 1919), startY(0, 1079), step(-12, 12), width(2, 6);
    std::unique_ptr<PenNode> n = CreatePenNode(PenNodeType::Curve);
    int x = startX(rng), y = startY(rng);
    for (int i = 0; i < kPoints; ++i) {
        n->AddPointXY(x, y, 1, 1000 + 16 * i);
        x = std::clamp(x + step(rng), 0, 1919);
        y = std::clamp(y + step(rng), 0, 1079);
    }
    n->SetPenWidth(float(width(rng)));
    n->SetColor(Color(255, uint8_t(rng() % 200), uint8_t(rng() % 200), uint8_t(rng() % 200)));
    n->RecalcBounds();
    return n;
}

// The document file the benchmark exports, written once.
QString StrokeFile(int pages, int strokes)
{
    const QString path = BenchTemp().path() + QStringLiteral("/strokes_%1x%2.inkd").arg(pages).arg(strokes);
    if (QFileInfo::exists(path))
        return path;
    BenchDoc doc;
    std::mt19937 rng(20261214u);
    for (int p = 0; p < pages; ++p) {
        doc.NewPage(Color(255, 255, 255, 255));
        for (int s = 0; s < strokes; ++s)
            doc.AddObjectToPage(Walk(rng));
    }
    return doc.SaveFile(path) ? path : QString();
}

// Times the page pictures as the PDF writer asks for them.
class TimedServices : public DesktopExportServices {
public:
    bool ExportPagesToPdf(const QString& pdfPath, int count, const std::function<QImage(int)>& picture) override
    {
        return DesktopExportServices::ExportPagesToPdf(pdfPath, count, [&](int i) {
            QElapsedTimer t;
            t.start();
            QImage image = picture(i);
            drawNs += t.nsecsElapsed();
            return image;
        });
    }
    qint64 drawNs = 0;
};

void ExportToPdf(benchmark::State& state, int pages, int strokes)
{
    const QString source = StrokeFile(pages, strokes);
    if (source.isEmpty()) {
        state.SkipWithError("the stroke file was not written");
        return;
    }
    const QString target = BenchTemp().path() + QStringLiteral("/out_%1.pdf").arg(pages);
    TimedServices services;
    FileNode::SetExportServices(&services);
    double openMs = 0, drawMs = 0, writeMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        BenchDoc doc;
        if (!doc.LoadFile(source) || doc.GetPageCount() != pages) {
            state.SkipWithError("open failed");
            break;
        }
        const qint64 opened = t.nsecsElapsed();
        services.drawNs = 0;
        if (!doc.ExportPdf(target)) {
            state.SkipWithError("export failed");
            break;
        }
        const qint64 all = t.nsecsElapsed();
        openMs += opened / 1e6;
        drawMs += services.drawNs / 1e6;
        writeMs += (all - opened - services.drawNs) / 1e6;
    }
    FileNode::SetExportServices(nullptr);
    const double runs = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["open_ms"] = openMs / runs;
    state.counters["draw_ms"] = drawMs / runs;
    state.counters["encode_write_ms"] = writeMs / runs;
    state.counters["pdf_bytes"] = double(QFileInfo(target).size());
    state.counters["cores"] = double(QThread::idealThreadCount());
}

void BM_InkdToPdf_1Page10000Strokes(benchmark::State& state)
{
    ExportToPdf(state, 1, 10000);
}
BENCHMARK(BM_InkdToPdf_1Page10000Strokes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InkdToPdf_50Pages1000Strokes(benchmark::State& state)
{
    ExportToPdf(state, 50, 1000);
}
BENCHMARK(BM_InkdToPdf_50Pages1000Strokes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
