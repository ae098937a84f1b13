#pragma once
// The owner callback of the formula program's self-drawn parts: formula views and the
// curve plotter ask their window to repaint, keypads report their keys.

class IMathEvent {
public:
    virtual ~IMathEvent() = default;
    // Repaint the host's drawing.
    virtual void OnRedraw() {}
    // A key of an on-screen keypad was pressed (1 to 13).
    virtual void OnKey(int /*key*/) {}
    // Kept for the slot order; nothing overrides or calls it.
    virtual void OnReserved() {}
};
