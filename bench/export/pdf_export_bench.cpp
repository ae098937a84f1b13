// From a ".inkd" file to a PDF, as "Save as" PDF does it: one 1920x1080 page of 10,000
// strokes of 50 points (target under 300 ms), and 50 pages of 1,000 such strokes (target
// under 1.2 s). The strokes are seeded random walks, widths 2 to 6; a third case exports
// the handwriting of the side-by-side measure, a fourth a document named in the environment
// (below). Besides the total, the counters give the open (to the first page), the export
// (the other pages read, then all drawn, encoded and written, several at once), the part
// of it that read the other pages, and the time the page pictures took summed over the
// threads drawing them, all in ms, with the core count.

#include "BenchDocument.h"
#include "DesktopExportServices.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <atomic>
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

// Handwriting as the side-by-side measure against Xournal++ writes it: a smooth walk of
// steps of 2.5 to 7 pixels, turning by up to 0.6 radians a step, bouncing off the page's
// edges, in one of four colours and widths 2, 3, 4 or 6.
std::unique_ptr<PenNode> Handwriting(std::mt19937& rng)
{
    std::uniform_real_distribution<double> startX(30, 1890), startY(30, 1050), turn(-0.6, 0.6), step(2.5, 7.0),
        heading0(0, 6.283185307179586);
    static const Color colours[] = {Color(255, 0, 0, 0), Color(255, 0x33, 0x33, 0xCC), Color(255, 0xFF, 0, 0),
                                    Color(255, 0, 0x80, 0)};
    static const float widths[] = {2, 3, 4, 6};
    std::unique_ptr<PenNode> n = CreatePenNode(PenNodeType::Curve);
    double x = startX(rng), y = startY(rng), heading = heading0(rng);
    for (int i = 0; i < kPoints; ++i) {
        n->AddPointXY(int(std::lround(x)), int(std::lround(y)), 1, 1000 + 8 * i);
        heading += turn(rng);
        const double s = step(rng);
        double nx = x + s * std::cos(heading), ny = y + s * std::sin(heading);
        if (nx < 2 || nx > 1917) {
            heading = 3.141592653589793 - heading;
            nx = x + s * std::cos(heading);
        }
        if (ny < 2 || ny > 1077) {
            heading = -heading;
            ny = y + s * std::sin(heading);
        }
        x = std::clamp(nx, 2.0, 1917.0);
        y = std::clamp(ny, 2.0, 1077.0);
    }
    n->SetPenWidth(widths[rng() % 4]);
    n->SetColor(colours[rng() % 4]);
    n->RecalcBounds();
    return n;
}

// The document file the benchmark exports, written once.
QString StrokeFile(int pages, int strokes, bool handwriting = false)
{
    const QString path = BenchTemp().path() +
                         QStringLiteral("/strokes_%1x%2%3.inkd").arg(pages).arg(strokes).arg(handwriting ? "h" : "");
    if (QFileInfo::exists(path))
        return path;
    BenchDoc doc;
    std::mt19937 rng(20261214u);
    for (int p = 0; p < pages; ++p) {
        doc.NewPage(Color(255, 255, 255, 255));
        for (int s = 0; s < strokes; ++s)
            doc.AddObjectToPage(handwriting ? Handwriting(rng) : Walk(rng));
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
            drawNs += t.nsecsElapsed();   // several pages at once
            return image;
        });
    }
    std::atomic<qint64> drawNs{0};
};

// Opens source and exports it to target, as often as the state asks, as the menus do: the
// open reads the first page, the export the others, then draws and writes them.
void ExportFileToPdf(benchmark::State& state, const QString& source, const QString& target, int pages)
{
    TimedServices services;
    FileNode::SetExportServices(&services);
    double openMs = 0, readMs = 0, drawMs = 0, writeMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        BenchDoc doc;
        if (!doc.LoadFileInParts(source) || (pages > 0 && doc.GetPageCount() != pages)) {
            state.SkipWithError("open failed");
            break;
        }
        const qint64 opened = t.nsecsElapsed();
        services.drawNs = 0;
        const bool read = doc.FinishReading();
        const qint64 readAll = t.nsecsElapsed();
        if (!read || !doc.ExportPdf(target)) {
            state.SkipWithError("export failed");
            break;
        }
        const qint64 all = t.nsecsElapsed();
        openMs += opened / 1e6;
        readMs += (readAll - opened) / 1e6;
        drawMs += services.drawNs / 1e6;
        writeMs += (all - opened) / 1e6;
    }
    FileNode::SetExportServices(nullptr);
    const double runs = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["open_ms"] = openMs / runs;
    state.counters["rest_read_ms"] = readMs / runs;
    state.counters["draw_threads_ms"] = drawMs / runs;
    state.counters["export_ms"] = writeMs / runs;
    state.counters["pdf_bytes"] = double(QFileInfo(target).size());
    state.counters["cores"] = double(QThread::idealThreadCount());
}

void ExportToPdf(benchmark::State& state, int pages, int strokes, bool handwriting = false)
{
    const QString source = StrokeFile(pages, strokes, handwriting);
    if (source.isEmpty()) {
        state.SkipWithError("the stroke file was not written");
        return;
    }
    ExportFileToPdf(state, source, BenchTemp().path() + QStringLiteral("/out_%1.pdf").arg(pages), pages);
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

// The strokes of the side-by-side measure (target: three times as fast as Xournal++'s
// command-line export of the same strokes, at most 30 MB).
void BM_InkdToPdf_50Pages1000Handwriting(benchmark::State& state)
{
    ExportToPdf(state, 50, 1000, true);
}
BENCHMARK(BM_InkdToPdf_50Pages1000Handwriting)->Unit(benchmark::kMillisecond)->UseRealTime();

// A document of one's own, such as the side-by-side measure's s50x1k.inkd: its path in
// INKORA_BENCH_PDF_SOURCE, the PDF into INKORA_BENCH_PDF_OUT when set (to look at).
void BM_InkdToPdf_File(benchmark::State& state)
{
    const QString out = qEnvironmentVariable("INKORA_BENCH_PDF_OUT");
    ExportFileToPdf(state, qEnvironmentVariable("INKORA_BENCH_PDF_SOURCE"),
                    out.isEmpty() ? BenchTemp().path() + QStringLiteral("/out_file.pdf") : out, 0);
}
[[maybe_unused]] const bool fileCase = !qEnvironmentVariableIsEmpty("INKORA_BENCH_PDF_SOURCE") &&
                      benchmark::RegisterBenchmark("BM_InkdToPdf_File", BM_InkdToPdf_File)
                          ->Unit(benchmark::kMillisecond)
                          ->UseRealTime();

} // namespace
