// The main window's pointer input: mouse and touch turned into PenDown, PenMove and PenUp,
// dispatched by the current tool.
#include "TessaroDlg.h"

#include "CaptureUtils.h"
#include "Clock.h"
#include "Language.h"
#include "PenNodeCover.h"
#include "PenNodeCurve.h"
#include "Erasers.h"
#include "LassoPath.h"
#include "PenNodeFactory.h"
#include "DocumentServices.h"
#include "PenNodeText.h"
#include "TrailList.h"
#include "VirEdit.h"
#include "WidgetEvents.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

#include <cmath>

namespace {

bool IsShapedTool(int tool)
{
    return (tool >= ToolId::TriFigure && tool <= ToolId::MathsFigure) || tool == ToolId::Cover ||
           tool == ToolId::Stroke;
}

bool IsTrackedStroke(int tool)
{
    return tool == ToolId::Curve || tool == ToolId::Brush || tool == ToolId::Semitransparent ||
           tool == ToolId::Writingbrush || tool == ToolId::Texture || tool == ToolId::Laser;
}

// A press and release closer than this is a tap (as for the click through a transparent page).
constexpr double kTapDistance = 10.0;

bool IsBeyondTap(PointI down, int x, int y)
{
    return std::hypot(double(x - down.x), double(y - down.y)) >= kTapDistance;
}

// A box from the press to (x, y) that leaves no ink: a tap's, within the tap distance
// both ways, or one of no width or no height. A thin box is a figure.
bool IsEmptyBox(PointI down, int x, int y)
{
    const int w = std::abs(x - down.x);
    const int h = std::abs(y - down.y);
    return (w < kTapDistance && h < kTapDistance) || w == 0 || h == 0;
}

RectLTRB Spanned(PointI a, PointI b)
{
    return RectLTRB(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// A release of the mouse, or of a finger with a tool that draws nothing.
void ReleasePointer(CTessaroDlg& w, int x, int y)
{
    w.PenUp(x, y);
    // The page thumbnails follow every pen-up.
    w.RefreshResourcePanel();
}

} // namespace

// ---- Qt events ----

void CTessaroDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        OnLButtonDown(p.x(), p.y());
    }
}

void CTessaroDlg::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    OnMouseMove(p.x(), p.y());
}

void CTessaroDlg::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(p.x(), p.y());
    else if (e->button() == Qt::RightButton)
        OnRButtonUp(p.x(), p.y());
}

void CTessaroDlg::OnRButtonUp(int x, int y)
{
    ShowNodeMenu(x, y);
}

void CTessaroDlg::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        OnLButtonDblClk(p.x(), p.y());
    }
}

bool CTessaroDlg::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        OnTouchEvent(static_cast<QTouchEvent*>(e));
        e->accept();
        return true;
    case QEvent::WindowBlocked:
        // A modal box takes the pointer: the release would never come here, and the next
        // press would drop what was drawn. It ends on its page now, as a release ends it.
        EndPointerStroke();
        break;
    default:
        break;
    }
    if (e->type() == FunctionButtonEvent::eventType()) {
        e->accept();
        OnFunctionButton(static_cast<FunctionButtonEvent*>(e)->id());
        return true;
    }
    return QWidget::event(e);
}

void CTessaroDlg::OnTouchEvent(QTouchEvent* e)
{
    std::vector<TouchInput> inputs;
    for (const QEventPoint& point : e->points()) {
        TouchInput in;
        const QPointF pos = point.position();
        in.x = int(std::lround(pos.x() * 100.0));
        in.y = int(std::lround(pos.y() * 100.0));
        // Qt numbers contacts from 0, and 0 is never a contact for the document.
        in.id = point.id() + 1;
        if (e->type() == QEvent::TouchCancel || point.state() == QEventPoint::Released)
            in.flags = TouchUp;
        else if (point.state() == QEventPoint::Pressed)
            in.flags = TouchDown;
        else
            in.flags = TouchMove;
        inputs.push_back(in);
    }
    OnTouchInputs(inputs);
}

// ---- mouse ----

bool CTessaroDlg::IsMouseSuppressed()
{
    if (!m_touchSuppress)
        return false;
    if (uint32_t(Tick() - m_touchTick) <= 100)
        return true;
    m_touchSuppress = 0;
    return false;
}

void CTessaroDlg::MarkTouchInput()
{
    m_touchSuppress = 1;
    m_touchTick = Tick();
}

void CTessaroDlg::OnLButtonDown(int x, int y)
{
    if (IsMouseSuppressed())
        return;
    PenDown(x, y);
}

void CTessaroDlg::OnMouseMove(int x, int y)
{
    if (IsMouseSuppressed())
        return;
    PenMove(x, y);
}

void CTessaroDlg::OnLButtonUp(int x, int y)
{
    if (IsMouseSuppressed())
        return;
    if (m_dblClickMark) {
        m_dblClickMark = 0;
        if (uint32_t(Tick() - m_dblClickTick) < 20) {
            // The release of the double click itself: the stroke it began ends here too,
            // or hovering would go on drawing without contact.
            ActiveObject().reset();
            m_penDown = 0;
            m_lastPenUpTick = Tick();
            return;
        }
    }
    ReleasePointer(*this, x, y);
}

void CTessaroDlg::OnLButtonDblClk(int x, int y)
{
    if (!IsDrawingTool()) {
        EditTextObject(x, y);
        PageNode* page = GetCurrentPage();
        if (page)
            for (const auto& object : page->Objects())
                if (object->GetType() == ToolId::Stroke && object->GetState() == 1) {
                    StartStrokeOrder();
                    break;
                }
        return;
    }
    if (IsMouseSuppressed())
        return;
    PenDown(x, y);
    m_dblClickMark = 1;
    m_dblClickTick = Tick();
}

void CTessaroDlg::SwitchToSelectTool()
{
    const int tool = GetTool();
    // What the pen is drawing is the teacher's: it ends as the release would end it. A drag
    // or a rubber band of Select goes on.
    if (tool != ToolId::Select)
        EndPointerStroke();
    if (tool != ToolId::Select && tool != ToolId::Pan)
        m_previousTool = tool;
    // The tool to return to is the one in hand before the first of a run of such keys; a
    // teacher already in Select stays there.
    if (tool != ToolId::Select) {
        m_selectReturnFlag = 1;
        m_selectReturnTool = tool;
    }
    if (m_selectReturnFlag)
        m_selectReturnTick = Tick();
    FileNode::SetTool(ToolId::Select);
}

void CTessaroDlg::RestoreToolAfterSelect()
{
    if (m_selectReturnFlag && uint32_t(Tick() - m_selectReturnTick) > 500) {
        m_selectReturnFlag = 0;
        // A tool chosen meanwhile is the teacher's: it stays.
        if (GetTool() == ToolId::Select)
            FileNode::SetTool(m_selectReturnTool);
    }
}

void CTessaroDlg::ReturnFromPickUp(int x, int y)
{
    PageNode* page = GetCurrentPage();
    if (!m_selectReturns || GetTool() != ToolId::Select || !page)
        return;
    // A press on the picked-up objects goes on with them; any other press, also one after
    // they were deleted, is the pan tool's again.
    if (CountSelected() > 0 && page->HitTestSelected(x, y, 0) != 0)
        return;
    SetTool(m_pickUpReturnTool);
    DeselectAll();
    m_selectReturns = 0;
    Redraw();
}

// ---- the pointer operations ----

void CTessaroDlg::PenDown(int x, int y)
{
    if (IsPlaying())
        return;
    if (m_editor && m_editor->OnLButtonDown(x, y))
        return;
    if (ObjectMenuPointer(0, x, y))
        return;
    ReturnFromPickUp(x, y);
    PageNode* page = GetCurrentPage();
    m_downInTextEntry = m_editor && m_editor->IsVisible() && IsRecognizerReady();
    if (!IsRecognizerReady())
        CommitTextInput();
    RestoreToolAfterSelect();
    m_penDown = 1;
    m_movedFromDown = false;
    m_downPoint = m_lastPoint = PointI(x, y);
    const int tool = GetTool();
    if (tool != ToolId::Select && CountSelected() > 0) {
        DeselectAll();
        // The frame and handles were drawn into the page picture; it goes with them.
        Redraw();
    }

    switch (tool) {
    // Tool 0 starts nothing: its move and release act only on an object already being drawn.
    case ToolId::Curve: case ToolId::Brush: case ToolId::Semitransparent:
    case ToolId::Stamp: case ToolId::Writingbrush: case ToolId::Texture: case ToolId::Intelligence:
    case ToolId::Laser:
        BeginObject(ActiveObject(), 0);
        AddPointToActiveObject(x, y);
        break;
    case ToolId::Line:
        InsertLine();
        AddPointToActiveObject(x, y);
        break;
    case ToolId::TriFigure: InsertTriFigure(); break;
    case ToolId::FixFigure: InsertFixFigure(); break;
    case ToolId::ArcAndAngle: InsertArcAndAngle(); break;
    case ToolId::ChemicalFigure: InsertChemicalFigure(); break;
    case ToolId::PhysicalFigure: InsertPhysicalFigure(); break;
    case ToolId::PhyMovement: InsertPhyMovement(); break;
    case ToolId::MathsFigure: InsertMathsFigure(); break;
    case ToolId::Cover: InsertCover(); break;
    case ToolId::Text:
        if (!IsRecognizerReady())
            BeginTextInput(x, y);
        break;
    case ToolId::Select:
        // While the recogniser is ready the press writes ink for it, not a selection.
        if (!IsRecognizerReady() && CountSelected() > 0) {
            m_pressedHit = page ? page->HitTestSelected(x, y, 1) : 0;
            if (m_pressedHit == 0) {
                DeselectAll();
                Redraw();
            } else {
                RefreshCursor();
                if (m_pressedHit == 2)
                    ShowDustbin(true);
            }
        }
        break;
    case ToolId::LassoEraser:
        if (!m_lasso)
            m_lasso = std::make_unique<LassoPath>();
        m_lasso->Clear();
        m_lasso->AddPoint(x, y);
        break;
    case ToolId::RectEraser:
        if (!m_eraser)
            m_eraser = std::make_unique<EraserRect>(this);
        m_eraser->CenterOn(x, y);
        break;
    case ToolId::Pan:
        if (SelectInRect(RectLTRB(x, y, x, y)) > 0 && CountSelected() > 0) {
            m_pressedHit = page ? page->HitTestSelected(x, y, 0) : 0;
            // The press goes on as a drag of the object: not a tool change that ends it.
            FileNode::SetTool(ToolId::Select);
            RefreshCursor();
            m_selectReturns = 1;
            // A pan tool the teacher chose comes back; a finger's pan gives back the tool
            // it stood in for.
            m_pickUpReturnTool = m_panReturns ? m_previousTool : ToolId::Pan;
            if (m_pressedHit == 2 && page) {
                page->HitTestSelected(x, y, 1);
                ShowDustbin(true);
            }
        } else {
            m_selectReturns = 0;
        }
        break;
    case ToolId::MotionPath:
        if (!m_trail)
            m_trail = std::make_unique<CTrailList>();
        m_trail->RemoveAll();
        m_trail->AddPoint(x, y);
        break;
    case ToolId::CoverEraser:
        if (!m_coverEraser)
            m_coverEraser = std::make_unique<CoverEraser>(this);
        m_coverEraser->CenterOn(x, y);
        break;
    default:
        break;
    }
}

void CTessaroDlg::PenMove(int x, int y)
{
    if (IsPlaying())
        return;
    ShowPageIconTip(x, y);
    if (ObjectMenuPointer(1, x, y))
        return;
    if (m_editor && m_editor->OnMouseMove(x, y)) {
        if (m_hoverHit != 0) {
            m_hoverHit = 0;
            RefreshCursor();
        }
        return;
    }
    if (m_dragHelper && m_dragHelper->DragTo(x, y))
        return;
    PageNode* page = GetCurrentPage();
    const int tool = GetTool();
    if (m_penDown && !m_movedFromDown && IsBeyondTap(m_downPoint, x, y))
        m_movedFromDown = true;
    if (m_penDown) {
        if (tool == ToolId::Select) {
            if (IsRecognizerReady()) {
                // Ink for the recogniser: no drag, no rubber band.
            } else if (page && CountSelected() > 0) {
                page->DragSelectedHandle(m_lastPoint.x, m_lastPoint.y, x, y);
                if (IsMotionRunning()) {
                    Redraw();
                } else {
                    // The selected objects are drawn over a picture without them: one that
                    // still held them would leave their old place showing.
                    if (!m_staticLayerShown)
                        RenderStaticLayer();
                    m_staticLayerShown = true;
                    RenderSelectedLayer();
                }
            } else {
                ShowRubberBand(m_downPoint.x, m_downPoint.y, x, y);
            }
        } else if (tool == ToolId::Polyline || tool == ToolId::Stamp || tool == ToolId::Intelligence ||
                   tool == ToolId::Line) {
            AddPointToActiveObject(x, y);
            UpdateActiveObject();
        } else if (IsTrackedStroke(tool)) {
            TrackObject(ActiveObject(), PointI(x, y), 0);
            UpdateActiveObject();
        } else if (IsShapedTool(tool)) {
            SetCreatedObjectRect(m_downPoint.x, m_downPoint.y, x, y);
            UpdateActiveObject();
        } else if (tool == ToolId::LassoEraser && m_lasso) {
            m_lasso->AddPoint(x, y);
            m_lasso->Draw(this, &GetBackBuffer());
        } else if (tool == ToolId::RectEraser && m_eraser) {
            m_eraser->CenterOn(x, y);
            m_eraser->ErasePoints(page);
        } else if (tool == ToolId::Pan) {
            PanPage(m_lastPoint.x, m_lastPoint.y, x, y);
            Redraw();
        } else if (tool == ToolId::MotionPath && m_trail) {
            m_trail->AddPoint(x, y);
            m_trail->Draw(this, &GetBackBuffer());
        } else if (tool == ToolId::CoverEraser && m_coverEraser) {
            m_coverEraser->CenterOn(x, y);
            m_coverEraser->EraseCovers(page);
            m_coverEraser->Draw(this, &GetBackBuffer());
        }
        m_lastPoint = PointI(x, y);
    } else if (tool == ToolId::Select && page) {
        m_hoverHit = page->HitTestSelected(x, y, 0);
        RefreshCursor();
    }
}

void CTessaroDlg::CommitActiveStroke()
{
    PenNode* committed = AddObjectToPage(std::move(ActiveObject()));
    ActiveObject().reset();
    DrawIntoBackBuffer(committed);
    DrawActiveObjects();
    if (committed)
        Present(GetBackBuffer());
}

void CTessaroDlg::EndPointerStroke()
{
    // A tool change or a key while the pointer is down: what the pointer drags out ends as
    // its release would end it, and the release that follows does nothing.
    const bool touchStrokes = TouchStroke(1) || TouchStroke(2);
    if (!m_penDown && !touchStrokes)
        return;
    if (touchStrokes) {
        CommitTouchStrokes();
        Present(GetBackBuffer());
    }
    if (m_penDown) {
        m_penDown = 0;
        const int tool = GetTool();
        if (!FinishDraggedOut(tool, m_lastPoint.x, m_lastPoint.y)) {
            // Nothing is made: the lasso, the rubber band, a dragged selection's layers and
            // the eraser's frame leave the screen, and the dustbin goes.
            if (tool == ToolId::Select) {
                if (PageNode* page = GetCurrentPage())
                    page->ClearHandleStates();
                ShowDustbin(false);
                ResetDragOffset();
            }
            Redraw();
        }
    }
    SaveUndoStep();
}

bool CTessaroDlg::FinishDraggedOut(int tool, int x, int y)
{
    const PointI at(x, y);
    // A figure is drawn by its box: a tap's or one of no width or height would leave an
    // outline nobody sees, yet Select picks it up. A line is drawn by its ends: only a tap
    // makes none. The tool stays, ready for the drag.
    const bool box = IsShapedTool(tool);
    const bool nothing = ActiveObject() && ((box && IsEmptyBox(m_downPoint, x, y)) ||
                                            (tool == ToolId::Line && !IsBeyondTap(m_downPoint, x, y)));
    if (nothing) {
        ActiveObject().reset();
        Redraw();
    } else if (IsTrackedStroke(tool)) {
        TrackObject(ActiveObject(), at, 0);
        if (tool == ToolId::Semitransparent) {
            AddObjectToPage(std::move(ActiveObject()));
            ActiveObject().reset();
            Redraw();
        } else {
            CommitActiveStroke();
        }
    } else if (tool == ToolId::Stamp) {
        AddPointToActiveObject(x, y);
        CommitActiveStroke();
    } else if (tool == ToolId::Intelligence || tool == ToolId::Line) {
        AddPointToActiveObject(x, y);
        AddObjectToPage(std::move(ActiveObject()));
        ActiveObject().reset();
        Redraw();
    } else if (tool == ToolId::Polyline) {
        TrackObject(ActiveObject(), at, 0);
        DrawActiveObjects();
        ActiveObject().reset();
    } else if (box) {
        // Only an object that is being drawn can be placed (the stroke-order tool makes
        // none on the press, and a page change drops it).
        if (ActiveObject()) {
            SetCreatedObjectRect(m_downPoint.x, m_downPoint.y, x, y);
            ActiveObject()->SetState(1);
            if (tool == ToolId::Cover)
                if (auto* cover = dynamic_cast<PenNode_Cover*>(ActiveObject().get()))
                    cover->BuildCoverImage();
            AddObjectToPage(std::move(ActiveObject()));
            ActiveObject().reset();
            Redraw();
            SetTool(ToolId::Select);
        }
    } else if (tool == ToolId::MotionPath && m_trail) {
        m_trail->AddPoint(x, y);
        Redraw();
        SetTool(ToolId::Select);
        PointList path;
        m_trail->CopyTo(path);
        if (PageNode* page = GetCurrentPage())
            page->SetAnimationPath(path);
    } else {
        return false;
    }
    return true;
}

void CTessaroDlg::PenUp(int x, int y)
{
    m_lastPenUpTick = Tick();
    if (IsPlaying())
        return;
    if (m_editor && m_editor->OnLButtonUp(x, y))
        return;
    if (ObjectMenuPointer(2, x, y))
        return;
    if (m_dragHelper && m_dragHelper->Drop(x, y))
        return;
    ClickPageIcon(x, y);
    if (!m_penDown)
        return;
    m_penDown = 0;
    if (TapEndsTextEntry(x, y))
        return;
    PageNode* page = GetCurrentPage();
    const PointI at(x, y);
    if (page && page->GetKind() == PageKind_Transparent) {
        if (!IsBeyondTap(m_downPoint, x, y)) {
            // A tap goes through to the desktop below.
            SetTopmost(1);
            SetClickThrough(true);
            m_timers.SetTimer(kTimerClickThrough, 800);
        }
    }
    const int tool = GetTool();
    if (FinishDraggedOut(tool, x, y)) {
        // A stroke, line, figure or path: made as drawn.
    } else if (tool == ToolId::Select) {
        // While the recogniser is ready the release ends ink for it: the selection stays.
        if (!IsRecognizerReady()) {
            if (CountSelected() == 0)
                SelectInRect(Spanned(m_downPoint, at));
            else if (!DropOnDustbin(x, y) && !DropOnResourcePanel(x, y) && GetDragCopy())
                DragCopySelected();
        }
        if (page)
            page->ClearHandleStates();
        ShowDustbin(false);
        Redraw();
        ResetDragOffset();
    } else if (tool == ToolId::LassoEraser && m_lasso) {
        m_lasso->AddPoint(x, y);
        m_lasso->EraseObjects(page);
        Redraw();
    } else if (tool == ToolId::RectEraser && m_eraser) {
        m_eraser->CenterOn(x, y);
        m_eraser->ErasePoints(page);
        Redraw();
    } else if (tool == ToolId::CoverEraser && m_coverEraser) {
        m_coverEraser->CenterOn(x, y);
        m_coverEraser->EraseCovers(page);
        Redraw();
    } else if (tool == ToolId::Pan) {
        PanPage(m_lastPoint.x, m_lastPoint.y, x, y);
        if (m_panReturns)
            SetTool(m_previousTool);
        Redraw();
    } else if (tool == ToolId::ReadAloud) {
        ReadTextAloud(x, y);
    } else if (tool == ToolId::Fill) {
        FillRegion(x, y, GetPenColor().ToCOLORREF());
        DeselectAll();
        Redraw();
    }
    SaveUndoStep();
}

void CTessaroDlg::SaveUndoStep()
{
    if (!m_editedText)
        SaveUndoState();
}

void CTessaroDlg::ZoomStep(bool in)
{
    if (in)
        ZoomIn();
    else
        ZoomOut();
    SaveUndoStep();
}

void CTessaroDlg::FillRegion(int x, int y, uint32_t rgb)
{
    PageNode* page = GetCurrentPage();
    if (!page || size().isEmpty())
        return;
    QImage preview(size(), QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    {
        QPainter p(&preview);
        p.setRenderHint(QPainter::Antialiasing);
        page->DrawPreview(p);
    }
    RectLTRB area(0, 0, width(), height());
    std::unique_ptr<QImage> filled = FloodFillRegion(preview, x, y, rgb, area);
    if (!filled)
        return;
    // The picture lies exactly over the filled pixels: at the bounds' top-left, one pixel
    // wider and taller than the bounds (whose right and bottom are the last filled pixels).
    const RectLTRB rect(area.left, area.top, area.right + 1, area.bottom + 1);
    // The fill's pointer-up records it once it is deselected.
    InsertStateHold hold(*this);
    InsertImageObject(filled.get(), rect);
    FileNode::SetTool(ToolId::Fill);
}

// ---- read aloud ----

IMediaServices*& MediaServices()
{
    static IMediaServices* services = nullptr;
    return services;
}

void CTessaroDlg::SetMediaServices(IMediaServices* services)
{
    MediaServices() = services;
}

void CTessaroDlg::ReadTextAloud(int x, int y)
{
    DeselectAll();
    PageNode* page = GetCurrentPage();
    if (!page)
        return;
    const ObjectList& objects = page->Objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        auto* text = dynamic_cast<PenNode_Text*>(it->get());
        if (!text || text->GetState() == 2 || text->HitTestHandle(x, y) == 0)
            continue;
        text->SetState(1);
        Redraw();
        if (MediaServices())
            MediaServices()->SpeakText(text->GetText());
        return;
    }
}

// ---- page icons ----

void CTessaroDlg::ShowPageIconTip(int x, int y)
{
    PageNode* page = GetCurrentPage();
    if (!page)
        return;
    const int w = ScreenSize().width();
    const RectLTRB link = LinkIconRect(w);
    const RectLTRB animation = AnimationIconRect(w);
    if (link.PtInRect(PointI(x, y)) && !page->GetLinkSound().isEmpty()) {
        const PointI c = link.CenterPoint();
        m_titleTip.Show(link, c.x, c.y, GetLanguageText(216, QStringLiteral("Hyperlink")), 10, 20);
    } else if (animation.PtInRect(PointI(x, y)) && page->HasAnimation()) {
        const PointI c = animation.CenterPoint();
        m_titleTip.Show(animation, c.x, c.y, GetLanguageText(217, QStringLiteral("Animation")), 10, 20);
    }
}

bool CTessaroDlg::ClickPageIcon(int x, int y)
{
    PageNode* page = GetCurrentPage();
    if (!page)
        return false;
    const int w = ScreenSize().width();
    if (LinkIconRect(w).PtInRect(PointI(x, y)) && !page->GetLinkSound().isEmpty()) {
        OpenLink(page->GetLinkSound());
        return true;
    }
    if (AnimationIconRect(w).PtInRect(PointI(x, y)) && page->HasAnimation()) {
        page->PlayAnimation();
        return true;
    }
    return false;
}

// ---- text entry ending on a tap ----

bool CTessaroDlg::TapEndsTextEntry(int x, int y)
{
    // Only while the recogniser takes the pointer: otherwise the press itself already
    // ended the entry.
    if (!m_downInTextEntry || !m_editor || !m_editor->IsVisible() || !IsRecognizerReady())
        return false;
    if (m_movedFromDown || IsBeyondTap(m_downPoint, x, y))
        return false;
    const int tool = GetTool();
    if (tool != ToolId::Text && tool != ToolId::Select)
        return false;
    CommitTextInput();
    ContinueAfterEntryTap(tool, m_downPoint.x, m_downPoint.y);
    SaveUndoState();
    return true;
}

// ---- touch ----

bool CTessaroDlg::OnSingleTouch(const TouchInput& input)
{
    const int x = input.x / 100;
    const int y = input.y / 100;
    if (input.flags & TouchDown) {
        if (IsPlaying())
            return true;
        if (m_editor && m_editor->OnLButtonDown(x, y))
            return true;
        ReturnFromPickUp(x, y);
        if (!IsRecognizerReady())
            CommitTextInput();
        RestoreToolAfterSelect();
        m_penDown = 1;
        m_downPoint = m_lastPoint = PointI(x, y);
        return false;
    }
    if (input.flags & TouchUp) {
        if (IsPlaying())
            return true;
        if (m_editor && m_editor->OnLButtonUp(x, y))
            return true;
        if (m_dragHelper && m_dragHelper->Drop(x, y))
            return true;
        ClickPageIcon(x, y);
        if (m_penDown) {
            m_penDown = 0;
            return false;
        }
        return true;
    }
    if (input.flags & TouchMove) {
        if (IsPlaying())
            return true;
        ShowPageIconTip(x, y);
        if (m_editor && m_editor->OnMouseMove(x, y)) {
            if (m_hoverHit != 0) {
                m_hoverHit = 0;
                RefreshCursor();
            }
            return true;
        }
        return m_dragHelper && m_dragHelper->DragTo(x, y);
    }
    return false;
}

void CTessaroDlg::OnTouchInputs(const std::vector<TouchInput>& inputs)
{
    if (inputs.empty() || IsPlaying())
        return;
    auto objectCount = [this] {
        PageNode* page = GetCurrentPage();
        return page ? page->Objects().size() : size_t(0);
    };
    const size_t before = objectCount();
    if (inputs.size() == 1) {
        const TouchInput& in = inputs.front();
        if (IsDrawingTool()) {
            MarkTouchInput();
            // The last contact of a two-finger stroke arrives alone: its stroke belongs to
            // the document whatever the pointer state says.
            auto owns = [&](PenNode* stroke) {
                auto* curve = dynamic_cast<PenNode_Curve*>(stroke);
                return curve && curve->GetContactId() == in.id;
            };
            const bool ownStroke = owns(TouchStroke(1)) || owns(TouchStroke(2));
            if (ownStroke && !(in.flags & TouchDown)) {
                if (in.flags & TouchUp)
                    OnSingleTouch(in);
                OnTouchPoint(in);
            } else if (!OnSingleTouch(in)) {
                OnTouchPoint(in);
            }
        } else {
            // Contacts taken as touches bring no mouse messages: a finger drives the mouse's
            // pointer path (a selection's drag with the dustbin, the rubber band, the pan).
            if (in.flags & TouchDown)
                PenDown(in.x / 100, in.y / 100);
            else if (in.flags & TouchUp)
                ReleasePointer(*this, in.x / 100, in.y / 100);
            else
                PenMove(in.x / 100, in.y / 100);
            return;
        }
    } else {
        MarkTouchInput();
        if (IsDrawingTool()) {
            for (const TouchInput& in : inputs)
                OnTouchPoint(in);
        } else {
            const bool anyDown = (inputs[0].flags & TouchDown) || (inputs[1].flags & TouchDown);
            const bool bothMove = (inputs[0].flags & TouchMove) && (inputs[1].flags & TouchMove);
            const bool anyUp = (inputs[0].flags & TouchUp) || (inputs[1].flags & TouchUp);
            const PointI p1(inputs[0].x / 100, inputs[0].y / 100);
            const PointI p2(inputs[1].x / 100, inputs[1].y / 100);
            if (anyDown) {
                TwoFingerStart(p1, p2);
            } else if (bothMove) {
                if (m_gestureCounter % 4 == 0)
                    TwoFingerTransform(p1, p2);
                ++m_gestureCounter;
            } else if (anyUp) {
                DeselectAll();
                Redraw();
                // No pointer-up follows a gesture: what it moved is a step of its own.
                SaveUndoStep();
            }
        }
    }
    // A touch stroke is undone on its own, like a mouse stroke.
    if (objectCount() > before) {
        Present(GetBackBuffer());
        SaveUndoState();
    }
}
