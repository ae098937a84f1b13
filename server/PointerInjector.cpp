/*
 * Maps raw board points through the calibration to absolute 0..65535 mouse events and tracks one
 * left-button contact: the press position and time, whether the contact has moved, and the last
 * point sent. InjectPointer dispatches on the event type; only the left-button cases use this
 * state, and right-button events and plain moves pass straight through.
 */
#include "PointerInjector.h"

#include "Calibration.h"

#include <algorithm>
#include <cstdlib>

void PointerInjector::send(int x, int y, unsigned flags)
{
    out_.mouse(x, y, flags | kMouseAbsolute);
}

void PointerInjector::jumpFilter(int& x, int& y) const
{
    // Acts only while the left button is down: a step of 100 or more units on an axis is halved,
    // so a previous x of 1000 and a new x of 1300 sends 1150.
    if (!leftDown_ || moveCount_ <= 0)
        return;
    if (std::abs(x - prevX_) >= 100)
        x = prevX_ + (x - prevX_) / 2;
    if (std::abs(y - prevY_) >= 100)
        y = prevY_ + (y - prevY_) / 2;
}

bool PointerInjector::InjectPointer(double rawX, double rawY, int type)
{
    if (type < 0 || type > kPlainMove)
        return false;
    int x, y;
    calibration_.MapRawPoint(rawX, rawY, x, y);
    x = std::clamp(x, 0, 65535);
    y = std::clamp(y, 0, 65535);
    // Distances are measured in raw board units from the last recorded press; 9 is a 3-unit radius
    // squared.
    const double dx = rawX - pressRawX_, dy = rawY - pressRawY_;
    const double dist2 = dx * dx + dy * dy;

    switch (type) {
    case kLeftPress: {
        leftDown_ = true;
        prevX_ = x;
        prevY_ = y;
        moveCount_ = 1;
        const uint32_t now = clock_.tick();
        // Unsigned subtraction keeps the interval right across a tick wrap-around; the snapped
        // press leaves the stored press point and time unchanged.
        if (hasPress_ && now - pressTick_ <= uint32_t(doubleClickMs_) && !moved_ && dist2 < 9) {
            // A second press near the first lands on the first, so the system sees a double click.
            send(std::min(pressX_ + 20, 65535), pressY_, kMouseLeftDown | kMouseMove);
            moved_ = false;
            return true;
        }
        send(x, y, kMouseLeftDown | kMouseMove);
        pressX_ = x;
        pressY_ = y;
        pressRawX_ = rawX;
        pressRawY_ = rawY;
        pressTick_ = now;
        hasPress_ = true;
        moved_ = false;
        return true;
    }
    case kMove:
        if (!moved_ && dist2 > 9)
            moved_ = true;
        if (!leftDown_)
            return true; // a contact that never pressed moves nothing
        jumpFilter(x, y);
        prevX_ = x;
        prevY_ = y;
        ++moveCount_;
        send(x, y, kMouseMove);
        return true;
    case kLeftRelease:
        jumpFilter(x, y);
        leftDown_ = false;
        prevX_ = prevY_ = 0;
        moveCount_ = 0;
        // A contact that has not moved is released at its press point, so jitter during a tap does
        // not drag.
        if (!moved_)
            send(pressX_, pressY_, kMouseLeftUp | kMouseMove);
        else
            send(x, y, kMouseLeftUp | kMouseMove);
        return true;
    case kRightPress:
        send(x, y, kMouseRightDown | kMouseMove);
        return true;
    case kRightRelease:
        send(x, y, kMouseRightUp | kMouseMove);
        return true;
    case kPlainMove:
        send(x, y, kMouseMove);
        return true;
    }
    return false;
}
