/*
 * Draws one windowless button and turns pointer events inside its rectangle into IBtEvent calls. A
 * press marks it Down and pressed; a release over it while still pressed makes it Selected,
 * repaints and then reports the click; hovering reports its text and centre. Draw puts the state's
 * image over the sink's backdrop, or a filled, outlined rectangle with the text when no normal
 * image loaded.
 */
#include "VirButton.h"

#include "SkinImage.h"
#include "DrawingHelpers.h"

#include <QPainterPath>

int CVirButton::Init(const QString& text, const RectLTRB& rect, int id)
{
    m_text = text;
    m_rect = rect;
    m_id = id;
    return 1;
}

void CVirButton::SetImages(const QString& normal, const QString& down, const QString& selected,
                           const QString& disabled)
{
    m_normal = LoadSkinImage(normal);
    m_down = LoadSkinImage(down);
    m_selected = LoadSkinImage(selected);
    m_disabled = LoadSkinImage(disabled);
}

bool CVirButton::HitTest(int x, int y) const
{
    return m_rect.PtInRect({x, y});
}

int CVirButton::OnLButtonDown(int x, int y)
{
    // With no sink the press is still taken but never recorded, so no later release can click.
    if (!m_visible || !HitTest(x, y))
        return 0;
    if (m_sink) {
        // Sink first: when the sink is a CVirToolBar its OnButtonDown resets every button to
        // Normal, so this one alone ends up Down.
        m_sink->OnButtonDown(m_id);
        m_state = Down;
        m_pressed = 1;
        m_sink->Redraw();
    }
    return 1;
}

int CVirButton::OnLButtonUp(int x, int y)
{
    // Only a release that follows this button's own press counts.
    if (!m_visible || !HitTest(x, y) || !m_pressed)
        return 0;
    if (!m_sink)
        return 1;
    // Same order as a press, with the click reported last, after the repaint already shows
    // Selected.
    m_sink->OnButtonDown(m_id);
    m_state = Selected;
    m_pressed = 0;
    m_sink->Redraw();
    m_sink->OnButtonClick(m_id);
    return 1;
}

int CVirButton::OnMouseMove(int x, int y)
{
    if (!m_visible || !HitTest(x, y))
        return 0;
    if (m_sink) {
        // The anchor is the rectangle's centre: left 10 and right 50 give x 30.
        m_sink->OnButtonHover(m_id, m_text, (m_rect.left + m_rect.right) / 2,
                              (m_rect.top + m_rect.bottom) / 2, m_rect);
    }
    return 1;
}

void CVirButton::Draw(QPainter& painter)
{
    if (!m_visible)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF rect = m_rect.toQRectF();
    if (!m_normal.isNull()) {
        const QImage* back = nullptr;
        const QImage* own = nullptr;
        // Normal draws its backdrop and image right here and leaves own null; the other states
        // fall through to the block below.
        switch (m_state) {
        case Normal:
            back = m_sink ? m_sink->GetNormalBackImage(m_imageIndex) : nullptr;
            if (back && !back->isNull())
                painter.drawImage(rect, *back);
            painter.drawImage(rect, m_normal);
            break;
        case Down:
            own = &m_down;
            back = m_sink ? m_sink->GetDownBackImage(m_imageIndex) : nullptr;
            break;
        case Selected:
            own = &m_selected;
            back = m_sink ? m_sink->GetSelectedBackImage(m_imageIndex) : nullptr;
            break;
        case Disabled:
            own = &m_disabled;
            back = m_sink ? m_sink->GetDisabledBackImage(m_imageIndex) : nullptr;
            break;
        default:
            break;
        }
        if (own) {
            if (!own->isNull()) {
                painter.drawImage(rect, *own);
            } else {
                // A state image that did not load falls back to that state's backdrop, one pixel
                // wider, under the normal image.
                if (back && !back->isNull())
                    painter.drawImage(rect.adjusted(0, 0, 1, 0), *back);
                painter.drawImage(rect, m_normal);
            }
        }
    } else {
        QPainterPath path;
        path.addRect(rect);
        AddTextToPath(path, m_text, 12.0f, m_rect, true);
        Color fill;
        switch (m_state) {
        case Down: fill = Color(150, 125, 125, 125); break;
        case Selected: fill = Color(200, 125, 125, 125); break;
        case Disabled: fill = Color(125, 0, 0, 0); break;
        default: fill = Color(120, 10, 225, 225); break;
        }
        painter.fillRect(rect, fill.toQColor());
        painter.setPen(QPen(Color(255, 0, 0, 255).toQColor(), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}
