/*
 * Declares the pointer injector, which takes a calibration for mapping raw points to the screen, a
 * clock for double-click timing and an injector for output. It holds all three by reference, so
 * each must outlive it. Type lists the event codes InjectPointer accepts, and any value outside
 * 0..5 is refused.
 */
#pragma once
// Turns the reader's press/move/release decisions into absolute mouse events, with the
// jump filter and double-click snapping.

#include "ServerInterfaces.h"

class Calibration;

class PointerInjector {
public:
    enum Type { kLeftPress = 0, kMove = 1, kLeftRelease = 2, kRightPress = 3, kRightRelease = 4, kPlainMove = 5 };

    PointerInjector(const Calibration& calibration, IClock& clock, IInputInjector& out)
        : calibration_(calibration), clock_(clock), out_(out) {}

    void setDoubleClickTime(int ms) { doubleClickMs_ = ms; }
    int doubleClickTime() const { return doubleClickMs_; }

    bool InjectPointer(double rawX, double rawY, int type);

    bool leftDown() const { return leftDown_; }
    int moveCount() const { return moveCount_; }

private:
    void send(int x, int y, unsigned flags);
    void jumpFilter(int& x, int& y) const;

    const Calibration& calibration_;
    IClock& clock_;
    IInputInjector& out_;
    // Stays 400 ms until setDoubleClickTime replaces it.
    int doubleClickMs_ = 400;

    bool leftDown_ = false;
    int moveCount_ = 0;
    int prevX_ = 0, prevY_ = 0;
    int pressX_ = 0, pressY_ = 0;
    double pressRawX_ = 0, pressRawY_ = 0;
    uint32_t pressTick_ = 0;
    bool hasPress_ = false;
    bool moved_ = false;
};
