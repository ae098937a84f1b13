// Large pictures chosen or shown in the main window: how long the window does not answer
// (the longest gap between turns of its event loop, which a timer every 50 ms marks).
//
// The resource library's picture tab opened on a folder of one 6000 x 6000 PNG and four
// phone-size (4000 x 3000) JPEGs, until every thumbnail has come, with a large drawing (an
// SVG of 300,000 circles, some 14 MB) beside them or not, and the custom tab opened on the
// same, painted again as each thumbnail comes; a 6000 x 6000 PNG chosen for the picture
// pen, as a stamp through its key and as the texture of a selected stroke through the colour
// popup; and a large drawing of few pixels (an SVG of 600,000 circles over 800 x 600, some
// 29 MB) put on the page from either tab of the library or chosen as the pen's stamp. The
// pictures are noise, made once.

#include "BaseHelpers.h"
#include "BenchMain.h"
#include "BenchWindow.h"
#include "ColorPopup.h"
#include "LongestHold.h"
#include "PageNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "ResCategories.h"
#include "ResIndexDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A drawing of that many circles, scattered over width x height.
QString DrawingFile(const QTemporaryDir& made, int circles, int width = 4000, int height = 3000)
{
    const QString path = made.filePath(QStringLiteral("drawing.svg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QRandomGenerator rng(11);
    QByteArray text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                                     "viewBox=\"0 0 %1 %2\">\n")
                          .arg(width)
                          .arg(height)
                          .toLatin1();
    for (int i = 0; i < circles; ++i) {
        text += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"#%4\"/>\n")
                    .arg(rng.bounded(double(width)), 0, 'f', 1)
                    .arg(rng.bounded(double(height)), 0, 'f', 1)
                    .arg(1 + rng.bounded(20.0), 0, 'f', 1)
                    .arg(rng.bounded(0x1000000), 6, 16, QLatin1Char('0'))
                    .toLatin1();
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    text += "</svg>\n";
    file.write(text);
    return path;
}

QPoint Middle(const RectLTRB& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Argument 0: the tab, Res_Image or Res_Custom; argument 1: whether the large drawing lies
// beside the photos.
void BM_PictureTabOpens(benchmark::State& state)
{
    const int tab = int(state.range(0));
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString pictures =
        dir.filePath(tab == Res_Custom ? QStringLiteral("ResLib/CustomRes/Default") : QStringLiteral("ResLib/PicRes"));
    QDir().mkpath(pictures);
    QStringList made = NoiseFiles(dir, 6000, 6000, 1, "png", 3) + NoiseFiles(dir, 4000, 3000, 4, "jpg", 5);
    if (state.range(1))
        made << DrawingFile(dir, 300000);
    for (const QString& file : made)
        QFile::rename(file, pictures + QLatin1Char('/') + QFileInfo(file).fileName());
    SetResLibFolderForTests(dir.filePath(QStringLiteral("ResLib")));
    double longest = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        ShowWindow(dlg);
        dlg.ToggleResourcePanel();
        CResIndexDlg* panel = dlg.ResourcePanel();
        QCoreApplication::processEvents();
        const QPoint at = Middle(panel->TabRect(tab));
        // Asked for only once the tab has opened: the first ask lists the folder.
        const auto busy = [&] {
            CBaseRes* shown = panel->GetResource(tab);
            return tab == Res_Custom ? static_cast<CCustomRes*>(shown)->Thumbnails().Busy()
                                     : static_cast<CImageRes*>(shown)->Thumbnails().Busy();
        };
        // Until the thumbnails have come and been painted.
        const auto [took, gap] = TimedTurns([&] {
            panel->OnLButtonDown(at.x(), at.y());
            panel->OnLButtonUp(at.x(), at.y());
        }, 500, busy);
        state.SetIterationTime(took / 1000.0);
        longest += gap;
        state.counters["listed"] = panel->GetResource(tab)->GetCount();
    }
    SetResLibFolderForTests({});
    state.counters["longest_gap_ms"] = longest / double(state.iterations());
}
BENCHMARK(BM_PictureTabOpens)
    ->Args({Res_Image, 0})
    ->Args({Res_Image, 1})
    ->Args({Res_Custom, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Argument 0: the stamp of the picture pen (its key); 1: the texture of a selected stroke
// (the colour popup).
void BM_PicturePenLargePng(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QStringList large = NoiseFiles(dir, 6000, 6000, 1, "png", 9);
    CTessaroDlg::SetFilesDialogHook([&](const QString&, const QString&) { return large; });
    double longest = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        ShowWindow(dlg);
        std::unique_ptr<PenNode> stroke = CreatePenNode(PenNodeType::Texture);
        stroke->AddPointXY(100, 100, 1, 10);
        stroke->AddPointXY(400, 300, 0, 20);
        stroke->RecalcBounds();
        stroke->SetState(StateSelected);
        dlg.GetCurrentPage()->AddObject(std::move(stroke));
        CColorSettingDlg popup(&dlg, dlg.PenAttributes());
        const QPoint texture = Middle(CColorSettingDlg::CellRect(22));
        const auto [took, gap] = TimedTurns([&] {
            if (state.range(0) == 0)
                dlg.ChooseStampImage(1);
            else
                popup.OnLButtonUp(texture.x(), texture.y());
        }, 500);
        state.SetIterationTime(took / 1000.0);
        longest += gap;
    }
    CTessaroDlg::SetFilesDialogHook({});
    state.counters["longest_gap_ms"] = longest / double(state.iterations());
}
BENCHMARK(BM_PicturePenLargePng)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Argument 0: dragged off the picture tab, 1: off the custom tab, 2: chosen as the picture
// pen's stamp.
void BM_LargeDrawingPut(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString drawing = DrawingFile(dir, 600000, 800, 600);
    CTessaroDlg::SetFilesDialogHook([&](const QString&, const QString&) { return QStringList{drawing}; });
    double longest = 0;
    for (auto _ : state) {
        CTessaroDlg dlg;
        ShowWindow(dlg);
        const auto [took, gap] = TimedTurns([&] {
            if (state.range(0) == 0)
                dlg.OnDrop(ResDrag_Picture, nullptr, QVariant(drawing), 400, 300);
            else if (state.range(0) == 1)
                dlg.OnDrop(ResDrag_File, nullptr, QVariant(drawing), 400, 300);
            else
                dlg.ChooseStampImage(1);
        }, 500);
        state.SetIterationTime(took / 1000.0);
        longest += gap;
        state.counters["objects"] = double(dlg.GetCurrentPage()->Objects().size());
    }
    CTessaroDlg::SetFilesDialogHook({});
    state.counters["longest_gap_ms"] = longest / double(state.iterations());
}
BENCHMARK(BM_LargeDrawingPut)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // As the program does first thing.
    ApplyPictureAllocationLimit();
    return RunBenchmarks<QApplication>(argc, argv);
}
