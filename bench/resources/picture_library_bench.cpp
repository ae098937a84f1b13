// Large pictures chosen or shown in the main window: how long the window does not answer
// (the longest gap between turns of its event loop, which a timer every 50 ms marks).
//
// The resource library's picture tab opened on a folder of one 6000 x 6000 PNG and four
// phone-size (4000 x 3000) JPEGs, until every thumbnail has come; and a 6000 x 6000 PNG
// chosen for the picture pen, as a stamp through its key and as the texture of a selected
// stroke through the colour popup. The pictures are noise, made once.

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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {


QPoint Middle(const RectLTRB& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void BM_PictureTabOpens(benchmark::State& state)
{
    QTemporaryDir dir;
    const BenchWindowSetting setting(dir);
    const QString pictures = dir.filePath(QStringLiteral("ResLib/PicRes"));
    QDir().mkpath(pictures);
    QStringList made = NoiseFiles(dir, 6000, 6000, 1, "png", 3) + NoiseFiles(dir, 4000, 3000, 4, "jpg", 5);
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
        const QPoint tab = Middle(panel->TabRect(Res_Image));
        // Until the thumbnails have come and been painted.
        const auto [took, gap] = TimedTurns([&] {
            panel->OnLButtonDown(tab.x(), tab.y());
            panel->OnLButtonUp(tab.x(), tab.y());
        }, 500, [&] { return static_cast<CImageRes*>(panel->GetResource(Res_Image))->Thumbnails().Busy(); });
        state.SetIterationTime(took / 1000.0);
        longest += gap;
        state.counters["listed"] = panel->GetResource(Res_Image)->GetCount();
    }
    SetResLibFolderForTests({});
    state.counters["longest_gap_ms"] = longest / double(state.iterations());
}
BENCHMARK(BM_PictureTabOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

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

} // namespace

int main(int argc, char** argv)
{
    // As the program does first thing.
    ApplyPictureAllocationLimit();
    return RunBenchmarks<QApplication>(argc, argv);
}
