#include "VirSlider.h"

#include <cassert>

void CVirSlider::Init(ISliderEvent* sink, int left, int top, int right, int bottom, int min, int max)
{
    // A track of no width or an empty range would divide by zero below.
    assert(right > left && max > min);
    m_sink = sink;
    m_rect = RectLTRB(left, top, right, bottom);
    m_min = min;
    m_max = max > min ? max : min + 1;
    m_value = min;
    m_pressed = 0;
}

PointI CVirSlider::GetThumbPoint() const
{
    const int width = m_rect.Width();
    const double span = double(m_max - m_min);
    const int x = m_rect.left + (span > 0 ? int(double(width) * double(m_value - m_min) / span) : 0);
    return {x, (m_rect.top + m_rect.bottom) / 2};
}

void CVirSlider::SetFromPoint(int x)
{
    const int width = m_rect.Width();
    if (width <= 0)
        return;
    m_value = int(double(x - m_rect.left) / double(width) * double(m_max - m_min)) + m_min;
}

int CVirSlider::OnLButtonDown(int x, int y)
{
    if (!m_rect.PtInRect({x, y}))
        return 0;
    SetFromPoint(x);
    if (m_sink)
        m_sink->Redraw();
    m_pressed = 1;
    return 1;
}

int CVirSlider::OnMouseMove(int x, int y)
{
    if (!m_pressed || !m_rect.PtInRect({x, y}))
        return 0;
    SetFromPoint(x);
    if (m_sink)
        m_sink->Redraw();
    return 1;
}

int CVirSlider::OnLButtonUp(int x, int y)
{
    if (!m_pressed || !m_rect.PtInRect({x, y}))
        return 0;
    SetFromPoint(x);
    if (m_sink) {
        m_sink->Redraw();
        m_sink->OnSliderReleased();
    }
    m_pressed = 0;
    return 1;
}
