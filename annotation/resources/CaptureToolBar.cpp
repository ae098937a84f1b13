/*
 * Shows the screen-camera toolbar as a layered window and posts each button click to a target
 * object as a function event. The constructor loads the button backdrops. OnInitDialog sizes the
 * window from m_background, or from the fixed 168 by 80 layout when that image is null, and then
 * builds the buttons. Paint draws the background, the title and then the buttons. Buttons 163 and
 * 164 occupy one place and only one of them is visible, chosen by m_sourceFlag. A left press that
 * no button takes but that falls in the close area hides the bar, and so does losing activation.
 */
#include "CaptureToolBar.h"

#include "DrawingHelpers.h"
#include "Folders.h"
#include "FunctionTips.h"
#include "Language.h"
#include "ScreenCapture.h"
#include "SkinImage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

struct CaptureButton {
    int id;
    const char* tip;
    RectLTRB rect;
};

// 163 and 164 share one rectangle because CreateButtons and OnButtonClick show exactly one of them
// at a time.
constexpr CaptureButton kButtons[] = {
    {160, "Area", {11, 36, 45, 70}},
    {161, "Full Screen", {45, 36, 81, 70}},
    {162, "User_define Area", {81, 36, 117, 70}},
    {163, "Screen", {117, 36, 151, 70}},
    {164, "Page", {117, 36, 151, 70}},
};

// The bar is drawn at the size its buttons are laid out for.
constexpr int kDrawnWidth = 168;
constexpr int kDrawnHeight = 80;

QString Icons()
{
    return ProgramFolder() + QStringLiteral("/UI/Icon/");
}

// The function button's picture, as the other toolbars show it.
QString ButtonPicture(const CaptureButton& b)
{
    // For example, id 160 gives the file F160.png in the UI/Icon folder under the program folder.
    return Icons() + QStringLiteral("F%1.png").arg(b.id);
}

} // namespace

// With no function target, the parent receives the click events.
CCameraToolBarDlg::CCameraToolBarDlg(QWidget* parent, QObject* functionTarget)
    : LayeredWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_target(functionTarget ? functionTarget : parent)
{
    setWindowTitle(QStringLiteral("Screen Camera"));
    setProperty(CCameraDlg::kCaptureWindowProperty, true);
    const QString icons = Icons();
    m_selectedBk = LoadSkinImage(icons + QStringLiteral("SelectedBtBk.png"));
    m_normalBk = LoadSkinImage(icons + QStringLiteral("NormalBtBk.png"));
    m_downBk = LoadSkinImage(icons + QStringLiteral("DownBtBk.png"));
    m_disabledBk = LoadSkinImage(icons + QStringLiteral("DisableBtBk.png"));
    // The flag starts at 1, so the 163 button is the one shown first.
    m_sourceFlag = 1;
}

CCameraToolBarDlg::~CCameraToolBarDlg() = default;

void CCameraToolBarDlg::OnInitDialog()
{
    SetOwner(this, this);
    // When m_background is null, the window takes the 168 by 80 size that the button rectangles in
    // kButtons are laid out for.
    const int w = m_background.isNull() ? kDrawnWidth : m_background.width();
    const int h = m_background.isNull() ? kDrawnHeight : m_background.height();
    const RectLTRB at = GetWindowRect();
    MoveWindow(RectLTRB(at.left, at.top, at.left + w, at.top + h));
    resize(w, h);
    // Paint takes its width and height from this rectangle, not from the widget size.
    m_windowRect = RectLTRB(at.left, at.top, at.left + w, at.top + h);
    CreateButtons();
    Redraw();
}

void CCameraToolBarDlg::CreateButtons()
{
    RemoveAllButtons();
    for (const CaptureButton& b : kButtons)
        AddButton(this, QString::fromLatin1(b.tip), b.id, b.rect, ButtonPicture(b), QString(), QString(), QString());
    // Flag 1 shows 163 and hides 164; any other value does the reverse.
    ShowButton(163, m_sourceFlag == 1);
    ShowButton(164, m_sourceFlag != 1);
}

void CCameraToolBarDlg::OnButtonClick(int id)
{
    if (id == 163 || id == 164) {
        // Clicking 163, which is visible at flag 1, sets 0 and so swaps in 164; clicking 164 sets
        // 1 again. The id is still posted afterwards.
        m_sourceFlag = id == 163 ? 0 : 1;
        ShowButton(163, m_sourceFlag == 1);
        ShowButton(164, m_sourceFlag != 1);
        Redraw();
    }
    // The event is posted rather than sent, so the target handles it after this click returns; the
    // QPointer is null once the target has been deleted.
    if (m_target)
        QCoreApplication::postEvent(m_target, new FunctionButtonEvent(id));
}

void CCameraToolBarDlg::OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect)
{
    if (m_tip)
        m_tip->Show(rect, x, y, FunctionTip(id, tip), 10, 20);
}

void CCameraToolBarDlg::PaintBackground(QPainter& g, int w, int h) const
{
    if (!m_background.isNull()) {
        g.drawImage(QRect(0, 0, w, h), m_background);
        return;
    }
    QPainterPath body;
    // The half-pixel inset keeps the 1-pixel outline on whole pixels inside the window.
    body.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 8, 8);
    g.fillPath(body, QColor(245, 240, 228, 250));
    g.setPen(QPen(QColor(150, 130, 100), 1.0));
    g.drawPath(body);
    // The close mark in the close area.
    const RectLTRB c = kCloseArea;
    // The cross is centred in kCloseArea {127, 7, 157, 30}, which gives (142, 18.5), and its arms
    // reach 5 pixels each way.
    const QPointF mid((c.left + c.right) / 2.0, (c.top + c.bottom) / 2.0);
    g.setPen(QPen(QColor(90, 80, 70), 2.0));
    g.drawLine(mid + QPointF(-5, -5), mid + QPointF(5, 5));
    g.drawLine(mid + QPointF(-5, 5), mid + QPointF(5, -5));
}

void CCameraToolBarDlg::Paint(QPainter& painter)
{
    const int w = m_windowRect.Width();
    const int h = m_windowRect.Height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    PaintBackground(painter, w, h);
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const RectLTRB t = kTitleArea;
    painter.drawText(QRect(t.left, t.top, t.Width(), t.Height()), Qt::AlignLeft | Qt::AlignVCenter,
                     GetLanguageText(84, QStringLiteral("Screen Camera")));
    // Restoring here means the antialiasing hints and the 10-point font do not carry over to the
    // buttons.
    painter.restore();
    for (const auto& b : m_fixed)
        b->Draw(painter);
}

void CCameraToolBarDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    // OnLButtonDown returns false when no button took the press; only in that case does a press in
    // the close area hide the bar.
    if (!OnLButtonDown(x, y) && kCloseArea.PtInRect({x, y}))
        hide();
}

void CCameraToolBarDlg::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(int(e->position().x()), int(e->position().y()));
}

void CCameraToolBarDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(int(e->position().x()), int(e->position().y()));
}

bool CCameraToolBarDlg::event(QEvent* e)
{
    // Losing the focus closes the bar, as a popup does.
    if (e->type() == QEvent::WindowDeactivate) {
        // The tip is hidden as well so it does not stay on screen after the bar goes; the event
        // still reaches the base class.
        if (m_tip)
            m_tip->Hide();
        hide();
    }
    return LayeredWindow::event(e);
}
