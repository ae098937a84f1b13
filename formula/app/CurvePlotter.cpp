/*
 * Hosts the curve dialog. CMathCurveDlg owns a CCurvePlotter that splits its rectangle into a
 * formula strip at the top, the graph below it, a settings panel that can be shown or hidden, and
 * a "setting" button along the bottom. On every paint the plotter copies the eight axis values
 * from the settings into the graph and places the graph above the settings when they are visible,
 * so edits show at the next redraw. Clicks go to the button first, then to the strip's hit test,
 * then to the settings; keys go only to the settings. The dialog is the owner the plotter asks for
 * redraws through OnRedraw.
 */
#include "CurvePlotter.h"

#include "FormulaRecord.h"
#include "MathNode.h"
#include "MathText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// ---- plotter --------------------------------------------------------------------------

CCurvePlotter::CCurvePlotter(IMathEvent* owner, const RectLTRB& rect)
    : rect_(rect),
      button_(rect.left, rect.bottom - 20, rect.right, rect.bottom),
      owner_(owner),
      strip_(owner),
      settings_(owner, 14, RectLTRB(rect.left, rect.bottom - 190, rect.right, rect.bottom - 20)),
      graph_(owner, RectLTRB(rect.left, rect.top + 100, rect.right, rect.bottom - 20))
{
    // The strip takes the top 80 pixels; the graph starts 100 pixels down.
    strip_.SetRect(RectLTRB(rect.left, rect.top, rect.right, rect.top + 80));
    // Sizes the graph for the settings panel's visibility at start.
    PlaceGraph();
}

void CCurvePlotter::PlaceGraph()
{
    // A visible panel (bottom - 190 to bottom - 20) cuts the graph off at its top; otherwise the
    // graph ends just above the 20-pixel button.
    const int bottom = settings_.IsVisible() ? settings_.GetRect().top : rect_.bottom - 20;
    graph_.SetRect(RectLTRB(rect_.left, rect_.top + 100, rect_.right, bottom));
}

void CCurvePlotter::ApplySettings()
{
    // Values are copied unchecked; the graph's CheckRanges refuses bad ones when it draws.
    graph_.XMin = settings_.GetValue(QStringLiteral("XMin"));
    graph_.XMax = settings_.GetValue(QStringLiteral("XMax"));
    graph_.XStep = settings_.GetValue(QStringLiteral("XStep"));
    graph_.XZero = settings_.GetValue(QStringLiteral("XZero"));
    graph_.YMin = settings_.GetValue(QStringLiteral("YMin"));
    graph_.YMax = settings_.GetValue(QStringLiteral("YMax"));
    graph_.YStep = settings_.GetValue(QStringLiteral("YStep"));
    graph_.YZero = settings_.GetValue(QStringLiteral("YZero"));
}

void CCurvePlotter::Draw(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect all(rect_.left, rect_.top, rect_.Width(), rect_.Height());
    painter.fillRect(all, Qt::white);
    painter.setPen(QPen(QColor(Qt::black), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(all);
    painter.drawRect(QRect(button_.left, button_.top, button_.Width(), button_.Height()));
    const QFont font = CurveTextFont(11);
    DrawMathText(painter, QStringLiteral("setting"), Color(0xFF000000u), true, button_.left, button_.top, button_.right,
                 button_.bottom, &font);
    painter.restore();

    // Settings are applied and the graph placed on each draw, before the parts draw, so typed
    // values take effect at once.
    ApplySettings();
    PlaceGraph();
    strip_.Draw(painter);
    graph_.Draw(painter);
    settings_.Draw(painter);
}

int CCurvePlotter::OnClick(int x, int y)
{
    const PointI p{x, y};
    // Returns 0 only for clicks outside the plotter; every click inside is reported as handled.
    if (!rect_.PtInRect(p))
        return 0;
    if (button_.PtInRect(p)) {
        // The button toggles the panel and the graph is resized to match before the redraw.
        settings_.Show(!settings_.IsVisible());
        PlaceGraph();
        if (owner_)
            owner_->OnRedraw();
        return 1;
    }
    if (strip_.GetRecord()) {
        CRowNode* root = strip_.GetRecord()->GetRoot();
        CMathNode* hit = root ? root->HitTest(p) : nullptr;
        // A click that hits no node clears the highlight and then falls through to the settings.
        strip_.SetHighlighted(hit);
        if (owner_)
            owner_->OnRedraw();
        if (hit)
            return 1;
    }
    settings_.OnClick(p);
    return 1;
}

// ---- dialog ---------------------------------------------------------------------------

CMathCurveDlg::CMathCurveDlg(const FormulaRecord& formula, QWidget* parent)
    : QDialog(parent), formula_(formula.Clone())
{
    // The dialog works on its own clone of the formula, not the caller's.
    setObjectName(QStringLiteral("CMathCurveDlg"));
    setWindowTitle(QStringLiteral("Curve"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    // paintEvent fills the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    OnInitDialog();
}

CMathCurveDlg::~CMathCurveDlg() = default;

void CMathCurveDlg::OnInitDialog()
{
    plotter_ = std::make_unique<CCurvePlotter>(this, RectLTRB(1, 1, kClientWidth - 1, kClientHeight - 1));
    CFormulaView& strip = plotter_->Strip();
    strip.SetHighlighted(nullptr);
    // The graph's copy must be taken before the strip takes formula_, since the move leaves
    // formula_ empty.
    std::unique_ptr<FormulaRecord> graphCopy = formula_ ? formula_->Clone() : nullptr;
    strip.SetRecord(std::move(formula_));
    strip.Layout();
    plotter_->Graph().SetFormula(std::move(graphCopy));
    OnRedraw();
}

void CMathCurveDlg::OnRedraw()
{
    update();
}

void CMathCurveDlg::paintEvent(QPaintEvent*)
{
    // No plotter exists before OnInitDialog has run.
    if (!plotter_)
        return;
    // Qt's backing store already gives the off-screen picture.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    plotter_->Draw(painter);
}

void CMathCurveDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Only left clicks the plotter reports as handled are consumed; others go to QDialog.
    if (event->button() == Qt::LeftButton && plotter_ && plotter_->OnClick(p.x(), p.y()) == 1) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CMathCurveDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys the settings take are consumed; any other key goes on to QDialog.
    if (plotter_ && plotter_->Settings().OnTypedKey(event->key()) == 1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMathCurveDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Moves inside the plotter are consumed without further action.
    if (plotter_ && plotter_->GetRect().PtInRect({event->position().toPoint().x(), event->position().toPoint().y()})) {
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CMathCurveDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases inside the plotter are likewise consumed without action.
    if (plotter_ && plotter_->GetRect().PtInRect({event->position().toPoint().x(), event->position().toPoint().y()})) {
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
