#pragma once
// Windowless horizontal slider: an integer chosen by the pointer's x over a track.
// It draws nothing; the host draws the thumb at GetThumbPoint.

#include "WidgetEvents.h"

class CVirSlider {
public:
    void Init(ISliderEvent* sink, int left, int top, int right, int bottom, int min, int max);
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }
    void SetPressed(int pressed) { m_pressed = pressed; }
    int IsPressed() const { return m_pressed; }
    PointI GetThumbPoint() const;
    RectLTRB GetRect() const { return m_rect; }

    int OnLButtonDown(int x, int y);
    int OnMouseMove(int x, int y);
    int OnLButtonUp(int x, int y);

private:
    void SetFromPoint(int x);

    int m_min = 0;
    int m_max = 1;
    int m_value = 0;
    RectLTRB m_rect;
    int m_pressed = 0;
    ISliderEvent* m_sink = nullptr;
};
