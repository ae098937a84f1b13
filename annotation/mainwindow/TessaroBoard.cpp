// Board events: the codes of the server, of the board's own keys and of the key chords,
// mapped to actions in one place, and the program-wide repeat guard.
#include "TessaroDlg.h"

#include "BoardKeyReport.h"
#include "Clock.h"
#include "MainToolBar.h"

namespace {

// The tick of the last guarded event, shared by board keys, chords and shortcut keys.
uint32_t g_lastGuardTick = 0;

std::function<std::unique_ptr<IHidBackend>()>& BoardKeySource()
{
    static std::function<std::unique_ptr<IHidBackend>()> source = [] { return CreateHidrawBackend(); };
    return source;
}

constexpr Color kOpaqueBlack{255, 0, 0, 0};
constexpr Color kOpaqueWhite{255, 255, 255, 255};
constexpr Color kOpaqueRed{255, 255, 0, 0};
constexpr Color kOpaqueBlue{255, 0, 0, 255};
constexpr Color kHighlighter{125, 248, 244, 0};
constexpr Color kGreenBoard{255, 0, 70, 15};

} // namespace

bool CTessaroDlg::IsKeyRepeat()
{
    const uint32_t now = Tick();
    const bool repeat = uint32_t(now - g_lastGuardTick) < 30;
    g_lastGuardTick = now;
    return repeat;
}

void CTessaroDlg::ResetKeyRepeatGuard()
{
    g_lastGuardTick = 0;
}

void CTessaroDlg::SetBoardKeySource(std::function<std::unique_ptr<IHidBackend>()> source)
{
    BoardKeySource() = std::move(source);
}

void CTessaroDlg::RegisterRawBoardInput()
{
    if (m_boardKeys || !BoardKeySource())
        return;
    std::unique_ptr<IHidBackend> backend = BoardKeySource()();
    if (!backend)
        return;
    m_boardKeys = std::make_unique<BoardKeyReader>(std::move(backend),
                                                   [this](const QByteArray& report) { OnBoardKeyReport(report); });
    m_boardKeys->Start();
}

void CTessaroDlg::RotateSelection(float angle)
{
    SwitchToSelectTool();
    if (CountSelected() > 0) {
        RotateSelected(angle);
        Redraw();
        SaveUndoStep();
    }
}

void CTessaroDlg::OnBoardKeyReport(const QByteArray& report)
{
    // The board's keys are input like any other, which a long work's box holds back.
    if (IsBusy())
        return;
    FinishFirstPicture();
    const BoardKeyAction action =
        DecodeBoardKeyReport(reinterpret_cast<const uint8_t*>(report.constData()), size_t(report.size()));
    if (action.kind == BoardKeyAction::None || IsKeyRepeat())
        return;
    switch (action.kind) {
    case BoardKeyAction::Event:
        OnBoardEvent(action.code, 0);
        break;
    case BoardKeyAction::ZoomIn:
        SwitchToSelectTool();
        ZoomStep(true);
        break;
    case BoardKeyAction::ZoomOut:
        SwitchToSelectTool();
        ZoomStep(false);
        break;
    case BoardKeyAction::Rotate:
        RotateSelection(action.angle);
        break;
    case BoardKeyAction::None:
        break;
    }
}

int32_t CTessaroDlg::OnBoardEvent(int32_t code, int32_t lParam)
{
    (void)lParam;
    // Input like any other, which a long work's box holds back: what these open or change
    // (the desktop, the panels, the pages) must not come under it.
    if (IsBusy())
        return 0;
    // Most events act only on the board; with the window hidden the teacher is on the desktop.
    const bool visible = isVisible();
    switch (code) {
    case 2:   // a finger on the board
        if (visible && m_settings.Gusture != 0) {
            if (GetTool() != ToolId::Pan && GetTool() != ToolId::Select)
                m_previousTool = GetTool();
            m_panReturns = 1;
            SetTool(ToolId::Pan);
            if (m_mainToolBar)
                m_mainToolBar->SetDocked(1);
        }
        break;
    case 20:   // a palm, or tray slot 1 lifted
        if (visible) {
            if (GetTool() != ToolId::LassoEraser)
                m_previousTool = GetTool();
            SetTool(ToolId::LassoEraser);
        }
        break;
    case 21:
        if (visible) {
            SetDefaultPenColor(kOpaqueRed);
            SetTool(ToolId::Curve);
        }
        break;
    case 22:
        if (visible) {
            // Black on the light default board, white on anything else.
            const PageNode* page = GetCurrentPage();
            const bool light = page && page->GetKind() == PageKind_Board && page->GetBackgroundColor() == kStartPageColor;
            SetDefaultPenColor(light ? kOpaqueBlack : kOpaqueWhite);
            SetTool(ToolId::Curve);
        }
        break;
    case 23:
        SetDefaultPenColor(kOpaqueBlue);
        SetTool(ToolId::Curve);
        break;
    case 800: case 910:
        // The toolbar's board/desktop button, as if it were clicked.
        if (m_mainToolBar)
            m_mainToolBar->OnButtonClick(CMainToolBar::kBoardDesktopToggle);
        break;
    case 801: case 909:
        if (visible)
            NewPage(kStartPageColor);
        break;
    case 802: case 907:
        if (visible)
            NewPage(kGreenBoard);
        break;
    case 803: case 908:
        if (visible)
            NewPage(kOpaqueBlack);
        break;
    case 804: case 911:
        if (visible)
            SetTool(ToolId::LassoEraser);
        break;
    case 805: case 912:
        if (visible)
            SetTool(ToolId::Curve);
        break;
    case 806: case 913:
        if (visible)
            SetTool(ToolId::Brush);
        break;
    case 807: case 914:
        if (visible)
            SetTool(ToolId::Writingbrush);
        break;
    case 808: case 915:
        if (visible)
            SetTool(ToolId::Semitransparent);
        break;
    case 809: case 916: SetDefaultPenColor(kOpaqueBlack); break;
    case 810: SetDefaultPenColor(kHighlighter); break;
    case 811: case 917: SetDefaultPenColor(kOpaqueBlue); break;
    case 812: case 918: SetDefaultLineWidth(1.0f); break;
    case 813: SetDefaultLineWidth(3.0f); break;
    case 814: case 919: SetDefaultLineWidth(5.0f); break;
    case 815: case 905:
        if (visible)
            NextPage();
        break;
    case 816: case 906:
        if (visible)
            PrevPage();
        break;
    case 817: case 903: ZoomStep(true); break;
    case 818: case 904:
        if (visible)
            ZoomStep(false);
        break;
    case 819: case 901:
        m_panReturns = 0;
        SetTool(ToolId::Pan);
        break;
    case 820: case 902: ResetPan(); break;
    case 821: case 900: ToggleResourcePanel(); break;
    case 822: case 920: StartKeyboard(); break;
    default:
        // Tool returned (24) and every code without an entry.
        SetTool(m_previousTool);
        break;
    }
    return 0;
}
