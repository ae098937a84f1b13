/*
 * Builds the toolbar's attribute popups. CPenPopup sizes a tool window from its skin and renders
 * it into a layered frame. It also turns Qt mouse, Esc and deactivation events into the virtual
 * OnLButtonDown, OnMouseMove, OnLButtonUp and OnKillFocus calls. CSliderPopup gives each press
 * first to its virtual slider and otherwise to six preset cells, keeps the result in m_value and
 * hands it to the IPenAttributes target on every left-button release. ShowBelow places the popup
 * by its current width, so OnInitDialog must size it first.
 */
#include "PenPopup.h"

#include "Folders.h"
#include "Language.h"
#include "SkinImage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// ---- the popups' common frame ----

CPenPopup::CPenPopup(QWidget* parent, IPenAttributes* target, const QString& skinName, QSize plainSize)
    : LayeredWindow(parent, Qt::Tool), m_target(target), m_skin(LoadSkinImage(IconPath(skinName))),
      m_plainSize(plainSize)
{
    // Kept above the board's other windows; StrongFocus lets the popup take key focus so that Esc
    // reaches keyPressEvent.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFocusPolicy(Qt::StrongFocus);
}

QString CPenPopup::IconPath(const QString& name)
{
    return ProgramFolder() + QStringLiteral("/UI/Icon/") + name;
}

void CPenPopup::OnInitDialog()
{
    // The window takes the skin's size, or plainSize when the skin failed to load (214 by 100 for
    // the slider popups); the top-left corner stays where it is.
    const QSize size = m_skin.isNull() ? m_plainSize : m_skin.size();
    const RectLTRB now = GetWindowRect();
    MoveWindow(RectLTRB(now.left, now.top, now.left + size.width(), now.top + size.height()));
    Render();
}

void CPenPopup::Render()
{
    QImage frame = NewFrame();
    if (frame.isNull())
        return;
    {
        // The painter lives only in this block, so it has finished with the frame before Present
        // receives it.
        QPainter g(&frame);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        PaintSkin(g, m_skin);
        PaintOver(g);
    }
    Present(frame);
}

void CPenPopup::PaintSkin(QPainter& g, const QImage& skin)
{
    if (!skin.isNull()) {
        g.drawImage(QRect(0, 0, width(), height()), skin);
        return;
    }
    // Without its skin the popup is a plain opaque box, so every cell still takes clicks.
    g.setPen(QPen(QColor(120, 120, 120), 1));
    g.setBrush(QColor(245, 245, 245));
    // The half-pixel offset puts the 1-pixel outline exactly on the outermost pixels under
    // antialiasing.
    g.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

void CPenPopup::ShowBelow(QPoint point)
{
    // Centred on the point horizontally: a 214-wide popup for the point (300, 50) gets the origin
    // (193, 50).
    const QPoint origin = OriginBelow(point, width());
    MoveWindow(RectLTRB(origin.x(), origin.y(), origin.x() + width(), origin.y() + height()));
    show();
    raise();
    activateWindow();
    Render();
}

void CPenPopup::OnKillFocus()
{
    hide();
}

void CPenPopup::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(int(e->position().x()), int(e->position().y()));
}

void CPenPopup::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(int(e->position().x()), int(e->position().y()));
}

void CPenPopup::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(int(e->position().x()), int(e->position().y()));
}

void CPenPopup::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Goes through the virtual OnKillFocus so a subclass can release its own state before the
        // popup hides.
        OnKillFocus();
        return;
    }
    LayeredWindow::keyPressEvent(e);
}

bool CPenPopup::event(QEvent* e)
{
    // Losing activation to another window hides a shown popup; the event still reaches the base
    // class afterwards.
    if (e->type() == QEvent::WindowDeactivate && isVisible())
        OnKillFocus();
    return LayeredWindow::event(e);
}

// ---- width and transparency ----

const RectLTRB CSliderPopup::kSliderRect(12, 32, 202, 52);
// Six 29-by-32 preset cells side by side, 3 pixels apart, below the slider track.
const RectLTRB CSliderPopup::kCells[6] = {
    RectLTRB(12, 59, 41, 91),   RectLTRB(44, 59, 73, 91),   RectLTRB(76, 59, 105, 91),
    RectLTRB(108, 59, 137, 91), RectLTRB(140, 59, 169, 91), RectLTRB(172, 59, 201, 91),
};

const CSliderPopup::Kind CLineWidthDlg::kKind = {
    "LineWidthDlg.png", 1, 50, {1, 3, 5, 9, 15, 20}, 132, "Line Width", true};
const CSliderPopup::Kind CTransparenceSettingDlg::kKind = {
    "TransparenceDlg.png", 0, 100, {1, 30, 50, 70, 90, 100}, 136, "Transparency", false};

CSliderPopup::CSliderPopup(QWidget* parent, IPenAttributes* target, const Kind& kind)
    : CPenPopup(parent, target, QString::fromLatin1(kind.skin), QSize(214, 100)), m_kind(kind),
      m_thumb(LoadSkinImage(IconPath(QStringLiteral("Slider.png"))))
{
    m_slider.Init(this, kSliderRect.left, kSliderRect.top, kSliderRect.right, kSliderRect.bottom, kind.min,
                  kind.max);
    m_slider.SetValue(m_value);
}

int CSliderPopup::CellAt(int x, int y)
{
    for (int i = 0; i < 6; ++i)
        if (kCells[i].PtInRect({x, y}))
            return i;
    return -1;
}

void CSliderPopup::TakeSliderValue()
{
    m_value = m_slider.GetValue();
    // The slider repaints before the value is copied: show the value just chosen.
    Render();
}

bool CSliderPopup::TakePreset(int x, int y)
{
    const int cell = CellAt(x, y);
    if (cell < 0)
        return false;
    // A click at (50, 70) in the width popup falls in cell 1 and picks 3.
    m_value = m_kind.presets[cell];
    m_slider.SetValue(m_value);
    Render();
    return true;
}

void CSliderPopup::OnLButtonDown(int x, int y)
{
    // The slider gets the press first; only a press it does not take can pick a preset, and its
    // pressed state is cleared first.
    if (m_slider.OnLButtonDown(x, y)) {
        TakeSliderValue();
        return;
    }
    m_slider.SetPressed(0);
    TakePreset(x, y);
}

void CSliderPopup::OnMouseMove(int x, int y)
{
    if (m_slider.OnMouseMove(x, y))
        TakeSliderValue();
    else
        m_slider.SetPressed(0);
}

void CSliderPopup::OnLButtonUp(int x, int y)
{
    // Same order as the press; whatever was picked, the release hands m_value to the target, even
    // when it fell on no cell.
    if (m_slider.OnLButtonUp(x, y)) {
        TakeSliderValue();
    } else {
        m_slider.SetPressed(0);
        TakePreset(x, y);
    }
    Apply();
}

void CSliderPopup::OnKillFocus()
{
    // A drag cut short by hiding must not leave the slider pressed for the next showing.
    m_slider.SetPressed(0);
    CPenPopup::OnKillFocus();
}

void CSliderPopup::Apply()
{
    if (!m_target)
        return;
    if (m_kind.width)
        m_target->SetLineWidth(float(m_value));
    else
        m_target->SetAlphaOfSelected(m_value);
}

void CSliderPopup::PaintOver(QPainter& g)
{
    if (!HasSkin()) {
        // The plain box still shows where the track and the presets are.
        g.setPen(QPen(QColor(90, 90, 90), 2));
        g.drawLine(kSliderRect.left, 42, kSliderRect.right, 42);
        g.setPen(QPen(QColor(150, 150, 150), 1));
        g.setBrush(Qt::NoBrush);
        for (int i = 0; i < 6; ++i) {
            g.drawRect(kCells[i].toQRect());
            DrawTextInRect(g, Color(255, 0, 0, 0), QString::number(m_kind.presets[i]), 9.0f, kCells[i], true);
        }
    }
    const PointI thumb = m_slider.GetThumbPoint();
    // The thumb picture is centred on the slider's thumb point; without it a 10-by-20 box is
    // centred there instead.
    if (!m_thumb.isNull()) {
        g.drawImage(QPoint(thumb.x - m_thumb.width() / 2, thumb.y - m_thumb.height() / 2), m_thumb);
    } else {
        g.setPen(QPen(QColor(60, 60, 60), 1));
        g.setBrush(QColor(220, 220, 220));
        g.drawRect(QRectF(thumb.x - 5, thumb.y - 10, 10, 20));
    }
    const Color black(255, 0, 0, 0);
    DrawTextInRect(g, black, GetLanguageText(m_kind.titleKey, QString::fromLatin1(m_kind.title)), 9.0f,
                   RectLTRB(20, 10, 201, 27), false);
    DrawTextInRect(g, black, QString::number(m_value), 9.0f, RectLTRB(174, 12, 201, 27), true);
    for (int i = 0; i < 6; ++i) {
        // Only the first preset equal to m_value is marked, grown by a pixel on each side; a value
        // between presets marks none.
        if (m_kind.presets[i] != m_value)
            continue;
        const RectLTRB c = kCells[i];
        const QRectF r(c.left - 1, c.top - 1, c.Width() + 2, c.Height() + 2);
        g.fillRect(r, QColor(234, 213, 162, 100));
        g.setPen(QPen(QColor(234, 213, 162, 255), 1));
        g.setBrush(Qt::NoBrush);
        g.drawRect(r);
        break;
    }
}
