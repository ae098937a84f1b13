#include "VirSlider.h"

#include <cassert>
#include <cstdint>

namespace {

// n / d to the nearest whole number, halves away from zero; d > 0.
int nearestQuotient(int64_t n, int64_t d)
{
    return int(n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)));
}

} // namespace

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

// The track's pixels run from left to right - 1 (its right edge takes no press), so the
// first pixel stands for the minimum and the last for the maximum, and each value in
// between for the pixel nearest to it. Both directions use the same scale, so on a track
// with a pixel for every value a press on the thumb gives back its value.
PointI CVirSlider::GetThumbPoint() const
{
    const int y = (m_rect.top + m_rect.bottom) / 2;
    const int last = m_rect.Width() - 1;
    if (last <= 0)
        return {m_rect.left, y};
    return {m_rect.left + nearestQuotient(int64_t(m_value - m_min) * last, m_max - m_min), y};
}

void CVirSlider::SetFromPoint(int x)
{
    const int last = m_rect.Width() - 1;
    if (last <= 0) {
        m_value = m_min;
        return;
    }
    m_value = m_min + nearestQuotient(int64_t(x - m_rect.left) * (m_max - m_min), last);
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
