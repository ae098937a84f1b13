// Import File of nine 7800 x 7800 pictures into the main window: how long the window does
// not answer meanwhile (the longest gap between turns of its event loop, which a timer
// every 50 ms marks; target well under a second), besides the import's whole time. The
// pictures are JPEGs of noise made once, or those of the folder INKORA_BENCH_PICTURES (in
// name order). The lesson takes what fits of them (eight of nine) and says the rest is
// left out, as it does for the user.
//
// Saving large imported pictures: Save File twice and an autosave after Import File of one
// 8000 x 6000 picture and of eight 8000 x 8000 ones (PNGs of noise, the worst case for
// encoding), each with the longest time the window does not answer and the file's size.
//
// The autosave of a lesson of 50 pages of 1,000 strokes: the longest time the window does
// not answer while it is made and written.
//
// Opening a lesson whose later pages hold large pictures: the longest time the window does
// not answer while the pages after the first are read and their pictures decoded, after the
// teacher's first click at once after the open (and whether a stroke at once draws, or how
// long the box that took it stood), while Save as PDF or Save Page as PNG runs
// at once after it, while a second start hands another lesson over, and while such a lesson
// is restored as the last session's work.

#include "../../tests/document/RichDocument.h"

#include "BaseHelpers.h"
#include "BenchMain.h"
#include "BenchMemory.h"
#include "BenchWindow.h"
#include "LaterPictures.h"
#include "LongestHold.h"
#include "MessageFrame.h"
#include "PageNode.h"
#include "StartupServices.h"
#include "TessaroDlg.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPictures = 9;
constexpr int kSide = 7800;

QStringList Pictures(const QTemporaryDir& made)
{
    const QString given = qEnvironmentVariable("INKORA_BENCH_PICTURES");
    if (given.isEmpty())
        return NoiseFiles(made, kSide, kSide, kPictures, "jpg", 7);
    QDir folder(given);
    QStringList files;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

void BM_ImportLargePictures(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QStringList pictures = Pictures(dir);
    if (pictures.isEmpty())
        state.SkipWithError("no pictures");
    double longest = 0, pages = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        ShowWindow(dlg);
        const int before = dlg.GetPageCount();
        // The new page's first paint comes after.
        const auto [imported, gap] = TimedTurns([&] { dlg.ImportFiles(pictures); }, 500);
        state.SetIterationTime(imported / 1000.0);
        longest += gap;
        pages += dlg.GetPageCount() - before;
    }
    state.counters["longest_gap_ms"] = longest / double(state.iterations());
    state.counters["pages"] = pages / double(state.iterations());
    state.counters["peak_MiB"] = StatusMiB("VmHWM:");
}
BENCHMARK(BM_ImportLargePictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveLargePictures(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QStringList pictures = NoiseFiles(dir, int(state.range(0)), int(state.range(1)), int(state.range(2)), "png", 11);
    if (pictures.isEmpty())
        state.SkipWithError("no pictures");
    const QString path = dir.filePath(QStringLiteral("saved.inkd"));
    for (auto _ : state) {
        CTessaroDlg dlg;
        ShowWindow(dlg);
        dlg.ImportFiles(pictures);
        QCoreApplication::processEvents();
        const auto first = TimedTurns([&] { dlg.SaveFileAsking(path); });
        const auto again = TimedTurns([&] { dlg.SaveFileAsking(path); });
        dlg.SetAutoSaveTimer(5);
        const auto autosave = TimedTurns([&] { dlg.AutoSave(); }, 0, [&] { return dlg.IsAutoSaving(); });
        state.SetIterationTime(first.first / 1000.0);
        state.counters["first_ms"] = first.first;
        state.counters["first_gap_ms"] = first.second;
        state.counters["again_ms"] = again.first;
        state.counters["again_gap_ms"] = again.second;
        state.counters["autosave_ms"] = autosave.first;
        state.counters["autosave_gap_ms"] = autosave.second;
        state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
        state.counters["autosave_MB"] = double(QFileInfo(dlg.AutoSavePath()).size()) / 1e6;
    }
    state.counters["peak_MiB"] = StatusMiB("VmHWM:");
}
BENCHMARK(BM_SaveLargePictures)
    ->Args({8000, 6000, 1})
    ->Args({8000, 8000, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The autosave of a lesson of 50 pages of 1,000 strokes: how long the window does not
// answer while it is made and written, and again when nothing has changed since.
void BM_AutoSaveStrokes50x1000(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    double gap = 0, unchangedGap = 0, took = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        ShowWindow(dlg);
        richdoc::FillStrokes(dlg, 50, 1000, 20);
        dlg.SetAutoSaveTimer(5);
        QCoreApplication::processEvents();
        const auto autosave = TimedTurns([&] { dlg.AutoSave(); }, 0, [&] { return dlg.IsAutoSaving(); });
        const auto unchanged = TimedTurns([&] { dlg.AutoSave(); }, 0, [&] { return dlg.IsAutoSaving(); });
        state.SetIterationTime(autosave.first / 1000.0);
        took += autosave.first;
        gap += autosave.second;
        unchangedGap += unchanged.second;
        state.counters["file_MB"] = double(QFileInfo(dlg.AutoSavePath()).size()) / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["autosave_ms"] = took / n;
    state.counters["autosave_gap_ms"] = gap / n;
    state.counters["unchanged_gap_ms"] = unchangedGap / n;
}
BENCHMARK(BM_AutoSaveStrokes50x1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A lesson of an 800 x 600 page, then that many 8000 x 8000 pages (PNGs of noise), in dir;
// with strokeFirst, a blank page with a stroke instead of the small picture page.
QString SaveLaterPicturesLesson(benchmark::State& state, const QTemporaryDir& dir, int large, bool strokeFirst = false,
                                int side = 8000)
{
    const QStringList first = strokeFirst ? QStringList() : NoiseFiles(dir, 800, 600, 1, "png", 13);
    const QStringList pictures = NoiseFiles(dir, side, side, large, "png", 17);
    if ((!strokeFirst && first.isEmpty()) || pictures.isEmpty())
        state.SkipWithError("no pictures");
    const QString path = dir.filePath(QStringLiteral("photos.inkd"));
    CTessaroDlg maker;
    ShowWindow(maker);
    maker.ImportFiles(first + pictures);
    if (strokeFirst) {
        maker.SelectPage(0);
        maker.AddObjectToPage(richdoc::Freehand(1, 100, 100, 60));
    } else {
        maker.DeletePage(0);   // the blank page the window started with
    }
    maker.SelectPage(0);
    if (!maker.SaveFile(path))
        state.SkipWithError("not saved");
    return path;
}

// The lesson opened from the menu in the window shown.
void OpenShown(benchmark::State& state, CTessaroDlg& dlg, const QString& path)
{
    ShowWindow(dlg);
    dlg.SetModified(0);   // nothing to ask about
    if (!dlg.OpenDocument(path))
        state.SkipWithError("not opened");
}

// Open a lesson of an 800 x 600 page, then 8000 x 8000 pages (PNGs of noise): the first
// page shows at once, the others are read while the window answers. The open's own time
// (it reads the file and shows the first page), then the longest time the window does not
// answer after it until every page is read and every picture shown.
// Arg 1 leaves every picture to be decoded as its page is read, as the build before did;
// arg 2 reads every page at once after the open, as whatever needs them all does.
void BM_OpenLaterLargePictures(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString path = SaveLaterPicturesLesson(state, dir, int(state.range(0)));
    LaterPictures::SetOffForTests(state.range(1) != 0);
    for (auto _ : state) {
        CTessaroDlg dlg;
        ShowWindow(dlg);
        dlg.SetModified(0);   // nothing to ask about
        bool read = false;
        // The open itself reads the file and shows its first page; then the rest.
        const auto [opened, openGap] = TimedTurns([&] { read = dlg.OpenDocument(path); });
        QElapsedTimer rest;
        rest.start();
        const double gap = TimedTurns([&] {
                               if (state.range(2) != 0)
                                   dlg.FinishReading();
                           }, 0, [&] { return dlg.IsReadingPages() || dlg.ArePicturesComing(); }).second;
        if (!read)
            state.SkipWithError("not opened");
        state.SetIterationTime((opened + double(rest.elapsed())) / 1000.0);
        state.counters["open_ms"] = opened;
        state.counters["longest_gap_ms"] = gap;
        int shown = 0;
        for (int i = 0; i < dlg.GetPageCount(); ++i)
            if (const auto* page = dynamic_cast<PageNode_Image*>(dlg.GetPage(i)); page && page->GetImage())
                shown += page->GetImage()->isNull() ? 0 : 1;
        state.counters["pictures_shown"] = shown;
    }
    LaterPictures::SetOffForTests(false);
    state.counters["peak_MiB"] = StatusMiB("VmHWM:");
}
BENCHMARK(BM_OpenLaterLargePictures)
    ->Args({2, 0, 0})
    ->Args({2, 1, 0})
    ->Args({2, 0, 1})
    ->Args({2, 1, 1})
    ->Args({8, 0, 1})   // several GB at its peak
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A click of the teacher's on the page 100 ms after opening a lesson of an 800 x 600 page
// and that many 8000 x 8000 pages (PNGs of noise), as the window system gives it: the
// longest time the window does not answer from the click until every page is read and
// every picture shown, and the time the click's delivery takes.
void BM_FirstInputAfterOpen(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString path = SaveLaterPicturesLesson(state, dir, int(state.range(0)));
    double longest = 0, click = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        OpenShown(state, dlg, path);
        for (QDeadlineTimer answering(100); !answering.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const auto [took, gap] = TimedTurns([&] {
            QElapsedTimer clicking;
            clicking.start();
            const QPointF at(100, 100);
            QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(&dlg, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, {});
            QApplication::sendEvent(&dlg, &release);
            click = std::max(click, double(clicking.elapsed()));
        }, 0, [&] { return dlg.IsReadingPages() || dlg.ArePicturesComing(); });
        state.SetIterationTime(took / 1000.0);
        longest = std::max(longest, gap);
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["click_ms"] = click;
    state.counters["peak_MiB"] = StatusMiB("VmHWM:");
}
BENCHMARK(BM_FirstInputAfterOpen)->Arg(3)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A stroke drawn at the window's first answer after opening from the menu a lesson of a page
// with a stroke and that many 3000 x 3000 pictures (PNGs of noise), as the window system
// gives it: whether it drew (drawn, of the runs), how long the reading's box stood when one
// took it (box_ms, the shortest and the longest), and the longest time the window did not
// answer from the press until every page is read and every picture shown.
void BM_StrokeAtFirstAnswer(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString path = SaveLaterPicturesLesson(state, dir, int(state.range(0)), true, 3000);
    double longest = 0, shortestBox = 0, longestBox = 0;
    int drawn = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        ShowWindow(dlg);
        dlg.SetTool(ToolId::Curve);
        OpenShown(state, dlg, path);
        const size_t before = dlg.GetCurrentPage() ? dlg.GetCurrentPage()->Objects().size() : 0;
        // The box, seen from the loop it serves.
        QElapsedTimer clock;
        clock.start();
        qint64 boxFrom = -1, boxTo = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                return;
            boxFrom = boxFrom < 0 ? clock.elapsed() : boxFrom;
            boxTo = clock.elapsed();
        });
        watch.start(5);
        const auto [took, gap] = TimedTurns([&] {
            const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
                QMouseEvent e(type, at, at, button, held, {});
                QApplication::sendEvent(&dlg, &e);
            };
            send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseMove, {150, 120}, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseMove, {200, 150}, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, {200, 150}, Qt::LeftButton, Qt::NoButton);
        }, 0, [&] { return dlg.IsReadingPages() || dlg.ArePicturesComing(); });
        state.SetIterationTime(took / 1000.0);
        longest = std::max(longest, gap);
        const size_t after = dlg.GetCurrentPage() ? dlg.GetCurrentPage()->Objects().size() : 0;
        drawn += after > before ? 1 : 0;
        if (boxFrom >= 0) {
            const double stood = double(boxTo - boxFrom);
            shortestBox = shortestBox > 0 ? std::min(shortestBox, stood) : stood;
            longestBox = std::max(longestBox, stood);
        }
        if (dlg.GetPageCount() != 1 + int(state.range(0)))
            state.SkipWithError("not read whole");
    }
    state.counters["drawn"] = drawn;
    state.counters["box_ms_shortest"] = shortestBox;
    state.counters["box_ms_longest"] = longestBox;
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_StrokeAtFirstAnswer)->Arg(3)->Arg(5)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A second start hands a small lesson over at once after a lesson of a page with a stroke and
// that many 8000 x 8000 pages was opened from the menu, while its rest is still read: the
// longest time the window does not answer until the handed lesson is open.
void BM_HandOverDuringReading(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString path = SaveLaterPicturesLesson(state, dir, int(state.range(0)), true);
    const QString small = dir.filePath(QStringLiteral("small.inkd"));
    {
        CTessaroDlg maker;
        ShowWindow(maker);
        maker.SetModified(0);
        if (!maker.SaveFile(small))
            state.SkipWithError("not saved");
    }
    double longest = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        OpenShown(state, dlg, path);
        const auto [took, gap] = TimedTurns([&] {
            dlg.OnWindowMessage(WM_COPYDATA, 0, kDocumentHandOver, EncodeDocumentHandOver(small));
        }, 0, [&] { return !dlg.HandedDocument().isEmpty() || dlg.IsReadingPages(); });
        state.SetIterationTime(took / 1000.0);
        longest = std::max(longest, gap);
        if (dlg.GetPageCount() != 1)
            state.SkipWithError("not handed over");
    }
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_HandOverDuringReading)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Yes to the last session's work, an autosave of a page with a stroke and three 8000 x 8000
// pages (as arg 1; arg 0: an 800 x 600 picture page first): the longest time the window does not answer from its start (whose own making is
// included) until every page is read and every picture shown.
void BM_RestoreLaterLargePictures(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString lesson = SaveLaterPicturesLesson(state, dir, 3, state.range(0) != 0);
    const QString autoSave = CTessaroDlg::DefaultAutoSavePath();
    CTessaroDlg::SetSystemQuestionHook([](const QString&, const QString&) { return true; });
    double longest = 0;
    for (auto _ : state) {
        QFile::remove(autoSave);
        if (!QFile::copy(lesson, autoSave))
            state.SkipWithError("no autosave");
        std::unique_ptr<CTessaroDlg> dlg;
        const auto [took, gap] = TimedTurns([&] {
            dlg = std::make_unique<CTessaroDlg>();
            dlg->OnInitDialog();
            dlg->show();
        }, 0, [&] { return dlg->IsReadingPages() || dlg->ArePicturesComing(); });
        state.SetIterationTime(took / 1000.0);
        longest = std::max(longest, gap);
        if (dlg->GetPageCount() != 4)
            state.SkipWithError("not restored");
    }
    CTessaroDlg::SetSystemQuestionHook({});
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_RestoreLaterLargePictures)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Save as PDF (arg 0) and Save Page as PNG of the first page (arg 1) at once after opening
// a lesson of an 800 x 600 page and two 8000 x 8000 pages, whose pictures are still being
// decoded: the longest time the window does not answer (of the runs) from the export's
// start until every picture is shown, and the export's own time.
void BM_ExportLaterLargePictures(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString path = SaveLaterPicturesLesson(state, dir, 2);
    const bool pdf = state.range(0) == 0;
    int run = 0;
    QString target;
    double exported = 0, longest = 0;
    CTessaroDlg::SetExportDialogHook([&](const QString&, const QString&, QString&) { return target; });
    for (auto _ : state) {
        CTessaroDlg dlg;
        OpenShown(state, dlg, path);
        target = dir.filePath(QStringLiteral("export%1.%2").arg(++run).arg(pdf ? "pdf" : "png"));
        // The click on the menu reads every page first, as any click at once after an open
        // (measured by BM_OpenLaterLargePictures): their pictures are on their way.
        dlg.FinishReading();
        QElapsedTimer exporting;
        const auto [took, gap] = TimedTurns([&] {
            exporting.start();
            pdf ? dlg.Export() : dlg.SavePageImage();
            exported += double(exporting.elapsed());
        }, 0, [&] { return dlg.IsReadingPages() || dlg.ArePicturesComing(); });
        state.SetIterationTime(took / 1000.0);
        longest = std::max(longest, gap);
        if (!QFileInfo(target).size())
            state.SkipWithError("nothing written");
    }
    CTessaroDlg::SetExportDialogHook({});
    state.counters["export_ms"] = exported / double(state.iterations());
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_ExportLaterLargePictures)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // As the program does first thing, or the pictures would not decode at all.
    ApplyPictureAllocationLimit();
    return RunBenchmarks<QApplication>(argc, argv);
}
