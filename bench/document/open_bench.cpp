// Opening large documents until the first page is drawn: 1,000 pages of 200 strokes against
// the same first page alone (apart, and taking turns in one run), and one page of 50,000
// strokes. The files are written page by
// page, so the benchmark never holds a whole 300 MB document while it writes one.

#include "../../tests/document/RichDocument.h"

#include "BenchDocument.h"
#include "DataStream.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kPoints = 50;

void Cores(benchmark::State& state)
{
    state.counters["cores"] = double(QThread::idealThreadCount());
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        state.counters["load"] = loadavg.readAll().split(' ').value(0).toDouble();
}

// A handwriting-like stroke: a smooth random walk of kPoints points on the screen.
std::unique_ptr<PenNode> Walk(std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::unique_ptr<PenNode> n = CreatePenNode(1);
    double x = 40 + u(rng) * 1840, y = 40 + u(rng) * 1000, heading = u(rng) * 6.283;
    for (int i = 0; i < kPoints; ++i) {
        n->AddPointXY(int(x), int(y), 1, 1000 + 8 * i);
        heading += (u(rng) - 0.5) * 1.2;
        const double step = 2.5 + u(rng) * 4.5;
        x = std::clamp(x + step * std::cos(heading), 0.0, 1919.0);
        y = std::clamp(y + step * std::sin(heading), 0.0, 1079.0);
    }
    n->RecalcBounds();
    return n;
}

// pages pages of strokesPerPage strokes each, written one page at a time.
QString WriteDocument(const QString& name, int pages, int strokesPerPage)
{
    const QString path = BenchTemp().path() + QLatin1Char('/') + name;
    if (QFileInfo::exists(path))
        return path;
    DataStream tail;
    {
        BenchDoc empty;
        empty.SaveToStream(tail);   // version, no pages, current page, recording
    }
    DataStream ds(1 << 20);
    ds.WriteInt(FileNode::kVersion);
    ds.WriteInt(pages);
    std::mt19937 rng(7);
    for (int p = 0; p < pages; ++p) {
        BenchDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        for (int s = 0; s < strokesPerPage; ++s)
            doc.AddObjectToPage(Walk(rng));
        SavePageNode(ds, doc.GetPage(0));
    }
    // The empty document's record after its page count: current page and recording.
    for (int i = 8; i < tail.GetLength(); ++i)
        ds.WriteByte(*tail.GetBuffer(i));
    if (ds.WriteFailed() || !ds.SaveFile(path))
        return {};
    return path;
}

// Gives the memory of a freed document back, so that the next open starts as in a fresh
// process: a heap still holding the freed pages of 1,000 had made the next open's first
// allocations 30 to 50 ms slower, at random.
void FreeDocument(std::unique_ptr<BenchDoc>& doc)
{
    doc.reset();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// One open, from nothing to the first page drawn into the back buffer, as a document given
// at start is opened; the document, still reading its other pages, in `doc`.
double OpenOnce(const QString& path, std::unique_ptr<BenchDoc>& doc, bool& ok)
{
    QElapsedTimer clock;
    clock.start();
    doc = std::make_unique<BenchDoc>(true);
    ok = doc->LoadFileInParts(path) && doc->GetPageCount() >= 1;
    doc->SelectPage(0);
    doc->Redraw();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Not counted: the first drawing starts the drawing threads.
void WarmUp(const QString& path)
{
    BenchDoc doc(true);
    doc.LoadFileInParts(path);
    doc.Redraw();
    doc.FinishReading();
}

// From the open to the first page drawn into the back buffer, as a document given at start
// is opened. rest_ms: reading the other pages after that, as the program does while idle
// (the first open's; the others are freed unread).
void OpenUntilDrawn(benchmark::State& state, const QString& path)
{
    if (path.isEmpty()) {
        state.SkipWithError("document not written");
        return;
    }
    WarmUp(path);
    double rest = -1;
    for (auto _ : state) {
        std::unique_ptr<BenchDoc> doc;
        bool ok = false;
        OpenOnce(path, doc, ok);
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("open failed");
        if (rest < 0) {
            QElapsedTimer clock;
            clock.start();
            if (!doc->FinishReading())
                state.SkipWithError("a later page failed");
            rest = double(clock.nsecsElapsed()) / 1e6;
        }
        // Freeing the document and its file's bytes belongs to no open.
        FreeDocument(doc);
        state.ResumeTiming();
    }
    state.counters["rest_ms"] = rest;
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    Cores(state);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_OpenFirstPageAlone(benchmark::State& state)
{
    OpenUntilDrawn(state, WriteDocument(QStringLiteral("first.inkd"), 1, 200));
}
BENCHMARK(BM_OpenFirstPageAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

// Target: within 1.5 times BM_OpenFirstPageAlone.
void BM_Open1000PagesUntilFirstDrawn(benchmark::State& state)
{
    OpenUntilDrawn(state, WriteDocument(QStringLiteral("pages1000.inkd"), 1000, 200));
}
BENCHMARK(BM_Open1000PagesUntilFirstDrawn)->Unit(benchmark::kMillisecond)->Iterations(5);

// The target's comparison in one run: opens of the 1,000-page file and of its first page
// alone take turns, so that the machine's drift falls on both alike, each as from a fresh
// process; both draw the same 200 strokes into the same back buffer. The figures are the
// medians of each side's opens; ratio (target: at most 1.5) is the one over the other.
void BM_Open1000PagesAgainstFirstPageAlone(benchmark::State& state)
{
    const QString many = WriteDocument(QStringLiteral("pages1000.inkd"), 1000, 200);
    const QString alone = WriteDocument(QStringLiteral("first.inkd"), 1, 200);
    if (many.isEmpty() || alone.isEmpty()) {
        state.SkipWithError("document not written");
        return;
    }
    WarmUp(many);
    WarmUp(alone);
    std::vector<double> manyMs, aloneMs;
    int round = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            // Each round starts with the other file.
            const bool first = (turn == 0) == (round % 2 == 0);
            std::unique_ptr<BenchDoc> doc;
            bool ok = false;
            const double ms = OpenOnce(first ? many : alone, doc, ok);
            if (!ok)
                state.SkipWithError("open failed");
            (first ? manyMs : aloneMs).push_back(ms);
            state.PauseTiming();
            FreeDocument(doc);
            state.ResumeTiming();
        }
        ++round;
    }
    const double m = Median(manyMs), a = Median(aloneMs);
    state.counters["pages1000_ms"] = m;
    state.counters["alone_ms"] = a;
    state.counters["ratio"] = a > 0 ? m / a : 0;
    Cores(state);
}
BENCHMARK(BM_Open1000PagesAgainstFirstPageAlone)->Unit(benchmark::kMillisecond)->Iterations(30);

// A document given at start, as the program opens it: the first page read and noted as
// shown while its picture is drawn on workers, then the first frame composed from it. Arg 1:
// the open returns with the picture still drawing, as at start while the window is made; 0:
// it waits. The side-by-side harness's 10,000 strokes of 50 points on one page.
void BM_Open10000StrokesAsAtStart(benchmark::State& state)
{
    const QString path = WriteDocument(QStringLiteral("strokes10k.inkd"), 1, 10000);
    if (path.isEmpty()) {
        state.SkipWithError("document not written");
        return;
    }
    WarmUp(path);
    double opened = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto doc = std::make_unique<BenchDoc>(true);
        doc->KeepDrawingAhead(state.range(0) != 0);
        if (!doc->LoadFileInParts(path) || doc->GetPageCount() != 1)
            state.SkipWithError("open failed");
        doc->KeepDrawingAhead(false);
        opened += double(clock.nsecsElapsed()) / 1e6;
        doc->Redraw();
        state.PauseTiming();
        FreeDocument(doc);
        state.ResumeTiming();
    }
    // Until the open returned: what the program's start waits before it makes its window.
    state.counters["open_ms"] = opened / double(state.iterations());
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    Cores(state);
}
BENCHMARK(BM_Open10000StrokesAsAtStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Target: under 2 s at idle.
void BM_Open50000StrokesUntilDrawn(benchmark::State& state)
{
    OpenUntilDrawn(state, WriteDocument(QStringLiteral("strokes50k.inkd"), 1, 50000));
}
BENCHMARK(BM_Open50000StrokesUntilDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
