// The function dispatch of the toolbars and the main menu: one table from function id to
// action, and one from main-menu item to action.
#include "TessaroDlg.h"

#include "DialogResults.h"
#include "FontSettingDlg.h"
#include "IniFile.h"
#include "Language.h"
#include "MainMenuDlg.h"
#include "PendingCommands.h"
#include "ResIndexDlg.h"
#include "Settings.h"
#include "TessaroFunctions.h"

#include <QFileInfo>

namespace {

using Act = void (*)(CTessaroDlg&);

} // namespace

// Built once, on the first call, by the lambda below and then reused. Each row pairs a function id
// with a flag, which makes OnFunctionButton skip the row while the window is hidden, and a
// captureless lambda, which converts to the Act pointer that add stores.
const std::vector<FunctionAction>& CTessaroDlg::FunctionTable()
{
    static const std::vector<FunctionAction> table = [] {
        std::vector<FunctionAction> t;
        // Rows are appended in the order written; lookup is a linear scan, so the order of rows
        // does not affect which action runs for a given id.
        auto add = [&t](int id, bool shownOnly, Act act) { t.push_back({id, shownOnly, act}); };

        // Pages.
        add(11, true, [](CTessaroDlg& w) { w.NewPage(Color(255, 250, 250, 255)); w.RefreshResourcePanel(); });
        // Ids 11, 12 and 13 differ only in the colour handed to NewPage. OnFunctionButton
        // refreshes the resource panel again after each action, so these page rows refresh it
        // twice.
        add(12, false, [](CTessaroDlg& w) { w.NewPage(Color(255, 0, 0, 0)); w.RefreshResourcePanel(); });
        add(13, false, [](CTessaroDlg& w) { w.NewPage(Color(255, 0, 70, 15)); w.RefreshResourcePanel(); });
        add(14, true, [](CTessaroDlg& w) { w.NewTransparentPage(); w.RefreshResourcePanel(); });
        add(15, true, [](CTessaroDlg& w) { w.NewScreenPage(); w.RefreshResourcePanel(); });
        add(16, true, [](CTessaroDlg& w) { w.NewBackgroundPages(); w.RefreshResourcePanel(); });
        add(117, true, [](CTessaroDlg& w) { w.PrevPage(); });
        add(118, true, [](CTessaroDlg& w) { w.NextPage(); });
        // Clearing is recorded as an undo step right after it, so it can be undone.
        add(120, true, [](CTessaroDlg& w) { w.ClearPage(); w.SaveUndoStep(); });
        add(121, true, [](CTessaroDlg& w) { w.DeleteCurrentPage(); });

        // Pens.
        add(20, false, [](CTessaroDlg& w) { w.SetTool(ToolId::Curve); });
        // Several ids share one action: 20 and 21 both give Curve, 30 and 31 Line, 70 and 71
        // LassoEraser.
        add(21, false, [](CTessaroDlg& w) { w.SetTool(ToolId::Curve); });
        add(22, false, [](CTessaroDlg& w) { w.SetTool(ToolId::Brush); });
        add(23, false, [](CTessaroDlg& w) { w.SetTool(ToolId::Semitransparent); });
        // The stamp image, 0 for Texture and 1 for Stamp, is chosen before the tool is switched
        // to.
        add(24, true, [](CTessaroDlg& w) { w.ChooseStampImage(0); w.SetTool(ToolId::Texture); });
        add(25, true, [](CTessaroDlg& w) { w.SetTool(ToolId::Writingbrush); });
        add(26, true, [](CTessaroDlg& w) { w.SetTool(ToolId::Intelligence); });
        add(27, true, [](CTessaroDlg& w) { w.ChooseStampImage(1); w.SetTool(ToolId::Stamp); });
        // Besides the tool, the laser starts kTimerLaser with 600 on the window's timer set.
        add(28, true, [](CTessaroDlg& w) { w.SetTool(ToolId::Laser); w.m_timers.SetTimer(kTimerLaser, 600); });

        // Lines and figures.
        add(30, false, [](CTessaroDlg& w) { w.SetTool(ToolId::Line); });
        add(31, false, [](CTessaroDlg& w) { w.SetTool(ToolId::Line); });
        // The figure index does not follow the id: 38 selects figure 3 and 37 figure 4, while 50
        // selects figure 9.
        add(32, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(0); });
        add(33, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(1); });
        add(34, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(2); });
        add(38, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(3); });
        add(37, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(4); });
        add(39, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(5); });
        add(40, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(6); });
        add(41, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(7); });
        add(42, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(8); });
        add(50, false, [](CTessaroDlg& w) { w.SelectTriFigureTool(9); });
        // Here too ids are out of order: 47 gives 2, 44 gives 3, 46 gives 4 and 45 gives 5.
        add(35, false, [](CTessaroDlg& w) { w.SelectFixFigureTool(0); });
        add(36, false, [](CTessaroDlg& w) { w.SelectFixFigureTool(1); });
        add(47, false, [](CTessaroDlg& w) { w.SelectFixFigureTool(2); });
        add(44, false, [](CTessaroDlg& w) { w.SelectFixFigureTool(3); });
        add(46, false, [](CTessaroDlg& w) { w.SelectFixFigureTool(4); });
        add(45, false, [](CTessaroDlg& w) { w.SelectFixFigureTool(5); });
        // Arc and angle tools: 48 gives 0, 49 gives 1 and 43 gives 2.
        add(48, false, [](CTessaroDlg& w) { w.SelectArcAndAngleTool(0); });
        add(49, false, [](CTessaroDlg& w) { w.SelectArcAndAngleTool(1); });
        add(43, false, [](CTessaroDlg& w) { w.SelectArcAndAngleTool(2); });

        // Insertion.
        add(61, true, [](CTessaroDlg& w) { w.InsertPictures(); });
        // The font dialog is shown first, and the text tool is set after it returns.
        add(62, true, [](CTessaroDlg& w) { w.ShowFontDialog(); w.SetTool(ToolId::Text); });
        add(63, true, [](CTessaroDlg& w) { w.InsertVideo(); });
        add(64, true, [](CTessaroDlg& w) { w.InsertFlash(); });
        add(65, true, [](CTessaroDlg& w) { w.InsertOfficeFile(); });
        // The cover image is set before the cover tool is taken up.
        add(66, true, [](CTessaroDlg& w) { w.SetCoverImage(); w.SetTool(ToolId::Cover); });
        add(68, false, [](CTessaroDlg& w) { w.ShowTableDialog(); });
        add(69, false, [](CTessaroDlg& w) { w.ShowChartDialog(nullptr); });
        add(321, false, [](CTessaroDlg& w) { w.CombineTable(); });

        // Erasers and fill.
        add(70, false, [](CTessaroDlg& w) { w.SetTool(ToolId::LassoEraser); });
        add(71, false, [](CTessaroDlg& w) { w.SetTool(ToolId::LassoEraser); });
        // Ids 72, 73 and 74 share the rectangle eraser and differ only in size: 20, 40 and 60.
        add(72, false, [](CTessaroDlg& w) { w.SetTool(ToolId::RectEraser); w.SetEraserSize(20); });
        add(73, false, [](CTessaroDlg& w) { w.SetTool(ToolId::RectEraser); w.SetEraserSize(40); });
        add(74, false, [](CTessaroDlg& w) { w.SetTool(ToolId::RectEraser); w.SetEraserSize(60); });
        add(75, false, [](CTessaroDlg& w) { w.SetTool(ToolId::CoverEraser); });
        add(91, false, [](CTessaroDlg& w) { w.SetTool(ToolId::Fill); });

        // Outside programs.
        add(81, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("Spotlight")); });
        // Each of these rows hands a fixed program name to LaunchToolProgram; 89, 94 and 95 below
        // go through their own starters instead.
        add(82, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("ScreenCurtain")); });
        add(83, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("Magnifier")); });
        add(85, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("Ruler")); });
        add(86, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("Protractor")); });
        add(87, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("Compasses")); });
        add(88, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("SetSquares")); });
        add(90, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("CameraViewer")); });
        add(92, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("Dice")); });
        add(93, false, [](CTessaroDlg& w) { w.LaunchToolProgram(QStringLiteral("MathTool")); });
        add(89, false, [](CTessaroDlg& w) { w.LaunchRecorder(); });
        add(94, false, [](CTessaroDlg& w) { w.StartKeyboard(); });
        add(95, false, [](CTessaroDlg& w) { w.TakeWebcamPhoto(); });

        // The writing recorder and the document file.
        add(101, true, [](CTessaroDlg& w) { w.StartRecording(); });
        add(102, true, [](CTessaroDlg& w) { w.PlayRecording(); });
        add(103, true, [](CTessaroDlg& w) { w.PauseReplay(); });
        add(104, true, [](CTessaroDlg& w) { w.StopRecorder(); });
        add(105, true, [](CTessaroDlg& w) { w.SaveAs(); });
        // Playback starts only when OpenDocument returns true; a cancelled save question or a
        // failed open plays nothing.
        add(106, true, [](CTessaroDlg& w) {
            if (w.OpenDocument())
                w.PlayRecording();
        });

        // View, undo and select.
        add(111, false, [](CTessaroDlg& w) { w.ZoomStep(true); });
        add(112, false, [](CTessaroDlg& w) { w.ZoomStep(false); });
        // m_panReturns is reset to 0 each time the pan tool is picked from here.
        add(113, false, [](CTessaroDlg& w) { w.m_panReturns = 0; w.SetTool(ToolId::Pan); });
        add(114, false, [](CTessaroDlg& w) { w.ResetPan(); });
        add(115, true, [](CTessaroDlg& w) { w.Undo(); });
        add(116, true, [](CTessaroDlg& w) { w.Redo(); });
        add(119, true, [](CTessaroDlg& w) { w.SetTool(ToolId::Select); });
        add(137, false, [](CTessaroDlg& w) { w.SetTool(ToolId::ReadAloud); });

        // Windows, popups and menus.
        add(122, false, [](CTessaroDlg& w) { w.ToggleBoardDesktop(); });
        add(130, false, [](CTessaroDlg& w) { w.SaveNotesToOffice(); });
        add(131, false, [](CTessaroDlg& w) { w.ToggleResourcePanel(); });
        // The popups and the capture functions get their own function id as the argument, so one
        // method serves several rows.
        add(132, false, [](CTessaroDlg& w) { w.ShowPopup(132); });
        add(133, false, [](CTessaroDlg& w) { w.ShowPopup(133); });
        add(135, false, [](CTessaroDlg& w) { w.ShowPopup(135); });
        add(136, false, [](CTessaroDlg& w) { w.ShowPopup(136); });
        add(170, false, [](CTessaroDlg& w) { w.ShowPopup(170); });
        add(84, false, [](CTessaroDlg& w) { w.RunCaptureFunction(84); });
        add(160, false, [](CTessaroDlg& w) { w.RunCaptureFunction(160); });
        add(161, false, [](CTessaroDlg& w) { w.RunCaptureFunction(161); });
        add(162, false, [](CTessaroDlg& w) { w.RunCaptureFunction(162); });
        add(163, false, [](CTessaroDlg& w) { w.RunCaptureFunction(163); });
        add(164, false, [](CTessaroDlg& w) { w.RunCaptureFunction(164); });

        // Pen colours: the drawing default only.
        add(300, false, [](CTessaroDlg& w) { w.SetDefaultPenColor(Color(0xFFFF0000u)); });
        add(301, false, [](CTessaroDlg& w) { w.SetDefaultPenColor(Color(0xFF000000u)); });
        add(302, false, [](CTessaroDlg& w) { w.SetDefaultPenColor(Color(125, 248, 244, 0)); });
        add(303, false, [](CTessaroDlg& w) { w.SetDefaultPenColor(Color(0xFF0000FFu)); });
        add(304, false, [](CTessaroDlg& w) { w.SetDefaultPenColor(Color(0xFF008000u)); });
        add(305, false, [](CTessaroDlg& w) { w.SetDefaultPenColor(Color(0xFF800080u)); });
        return t;
    }();
    return table;
}

// The first row whose id matches runs. A shownOnly row does nothing while the window is hidden,
// and an unknown id does nothing at all. After an action the resource panel is refreshed. The
// result is 0 on every path.
int CTessaroDlg::OnFunctionButton(int id)
{
    for (const FunctionAction& row : FunctionTable()) {
        if (row.id != id)
            continue;
        if (row.shownOnly && !isVisible())
            return 0;
        row.act(*this);
        RefreshResourcePanel();
        return 0;
    }
    return 0;
}

// Object-menu tags go to OnObjectMenu; any other tag that is not the main menu's is ignored, as
// are unknown main-menu items.
void CTessaroDlg::OnMenu(int menuTag, int itemId)
{
    if (menuTag == kObjectMenuTag || menuTag == kObjectSubmenuTag) {
        OnObjectMenu(menuTag, itemId);
        return;
    }
    if (menuTag != CMainMenuDlg::kMenuTag)
        return;
    switch (itemId) {
    case 101:
        // The text being entered belongs to the document that may be saved, not to the new one.
        EndTextEntry();
        // A redraw follows so the new, empty document is what is shown.
        NewFile();
        Redraw();
        break;
    case 102: OpenDocument(); break;
    case 103: Import(); break;
    case 104: SavePageImage(); break;
    case 105: SaveAs(); break;
    case 106: Export(); break;
    case 107: PrintCurrent(); break;
    case 108: PrintAll(); break;
    case 109: SendByMail(); break;
    case 111: ShowSettingsDialog(); break;
    case 112: ShowHelp(); break;
    case 113: ShowAboutBox(); break;
    // ExitApplication may return with the program still running: on Cancel, on a failed save, or
    // while a long work is busy.
    case 114: ExitApplication(); break;
    case 115: ShowUserDialog(); break;
    default: break;   // 110 opens its submenu itself
    }
}

// Whatever is being drawn is ended first; then a modified document is asked about. Yes saves, and
// a failed save stops the open; No goes on; any other answer stops it. An empty path goes through
// Open(), any other path through OpenDocumentFile. Only a successful open clears the modified flag
// and goes on to KeepReadingPages. The result is false whenever the open did not happen.
bool CTessaroDlg::OpenDocument(const QString& path)
{
    // What is being drawn belongs to the document that may be saved.
    EndPointerStroke();
    if (IsModified()) {
        const int answer = ShowMessage(GetLanguageText(270, QStringLiteral("Save this file?")), MB_SET_YESNOCANCEL);
        if (answer == IDYES) {
            if (!SaveAs())
                return false;
        } else if (answer != IDNO) {
            return false;
        }
    }
    if (!(path.isEmpty() ? Open() : OpenDocumentFile(path)))
        return false;
    SetModified(0);
    KeepReadingPages();
    return true;
}

void CTessaroDlg::ChangeLanguage(const QString& name)
{
    // The load's error code is read straight after the call, before the menus and panel below are
    // rebuilt, and is used only if the language was not stored.
    const bool stored = LoadLangFile(name);
    const int error = IniFile::LastError();
    if (m_mainMenu)
        m_mainMenu->Popup();
    // The font popup is made once and kept: its texts change with the language.
    if (m_fontDlg)
        m_fontDlg->Translate();
    // The object menu is rebuilt only if it already exists; otherwise it will be built in the new
    // language when it is first needed.
    if (m_objectMenu)
        BuildObjectMenu();
    // The panel's tab labels are measured in the new language.
    if (m_resPanel)
        m_resPanel->Relayout();
    // Said in the new language: it is in use, only the next start will not have it.
    if (!stored)
        ShowMessage(LanguageNotStoredText(error), MB_SET_OK);
}
