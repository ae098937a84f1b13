/*
 * Turns touch samples into key presses and board events. GestureAnalyzer keeps every sample it is
 * given and judges each new one from the next-to-last and third-to-last samples against the first.
 * It checks, in order, a two-finger swipe, a long still hold, a pinch and a parallel drag. The
 * gestureDone flag in ServerState limits the swipe, hold and drag branches to one action until it
 * is cleared. EdgeZones maps a raw touch near the board's edge to a UI action or a numbered board
 * event, according to the layout, mounting and sensor counts in ServerState.
 */
#include "Gestures.h"

#include "ServerState.h"

#include <cmath>

void GestureAnalyzer::AddGestureSample(uint8_t kind, float x1, float y1, float x2, float y2, int32_t tick)
{
    history_.push_back(B7DATA{kind, x1, y1, x2, y2, tick});
}

void GestureAnalyzer::tap(InjectKey k)
{
    // Always a down-and-up pair: a lone key-down would autorepeat on X11.
    out_.key(k, true);
    out_.key(k, false);
}

void GestureAnalyzer::ctrlChord(InjectKey k)
{
    out_.key(InjectKey::Ctrl, true);
    out_.key(k, true);
    out_.key(k, false);
    out_.key(InjectKey::Ctrl, false);
}

bool GestureAnalyzer::AnalyzeGesture()
{
    const size_t n = history_.size();
    if (n < 3)
        return false;
    // The newest sample is never read; the analysis lags one sample behind.
    const B7DATA& b = history_[n - 2];
    const B7DATA& h = history_[n - 3];
    const B7DATA& first = history_[0];
    // A zero coordinate for the second contact in either sample means no two-contact reading, and
    // the call returns false.
    if (b.x2 == 0 || b.y2 == 0 || h.x2 == 0 || h.y2 == 0)
        return false;

    const double P = std::sqrt(double(b.x2 - b.x1) * (b.x2 - b.x1) + double(b.y2 - b.y1) * (b.y2 - b.y1));
    const double N = b.x1 - first.x1, O = b.y1 - first.y1;
    const double dx1 = b.x1 - h.x1, dy1 = b.y1 - h.y1, dx2 = b.x2 - h.x2, dy2 = b.y2 - h.y2;
    // The third sample fixes both reference distances for the pinch and drag tests.
    if (n == 3)
        startDistance_ = lastDistance_ = P;

    const bool done = state_.gestureDone.load();
    if (P >= 10 && P <= 20 && !done && (std::fabs(N) > 20 || std::fabs(O) > 20)) {
        enum { None, SLeft, SRight, SUp, SDown } swipe = None;
        if (N < -20 && std::fabs(O) < 10)
            swipe = SLeft;
        else if (N > 20 && std::fabs(O) < 10)
            swipe = SRight;
        else if (std::fabs(N) < 10 && O < -20)
            swipe = SUp;
        else if (std::fabs(N) < 10 && O > 20)
            swipe = SDown;
        // A diagonal move returns without a key and without setting gestureDone, so a later sample
        // can still swipe.
        if (swipe == None) {
            lastDistance_ = P;
            return true;
        }
        const int f = state_.nFlip.load();
        if (f >= 1 && f <= 8) {
            bool forward; // true: the first column's key of the table
            if (swipe == SLeft || swipe == SRight) {
                // For example, f = 1 with a left swipe is forward and taps Left, while f = 3 with
                // a left swipe taps Right.
                const bool plain = f == 1 || f == 2 || f == 7 || f == 8;
                forward = (swipe == SLeft) == plain;
            } else {
                const bool plain = f == 1 || f == 4 || f == 5 || f == 8;
                forward = (swipe == SUp) == plain;
            }
            tap(forward ? InjectKey::Left : InjectKey::Right);
        }
        lastDistance_ = P;
        state_.gestureDone = true;
        return true;
    }

    // Casting the tick difference to int32_t keeps the elapsed time right across a wrap of the
    // tick counter.
    if (int32_t(b.tick - first.tick) > 1500 && P >= 10 && P < 20 && std::fabs(N) <= 3 && std::fabs(O) <= 3 && !done) {
        tap(InjectKey::Escape);
        lastDistance_ = P;
        state_.gestureDone = true;
        return true;
    }

    // This branch ignores gestureDone. The first qualifying sample only counts, and the second
    // taps; e.g. a start of 12 and P = 18 gives KpPlus, and 18 then becomes the new start.
    if (P > 8 && n > 3 && (P - startDistance_ > 5 || P - startDistance_ < -5)) {
        const InjectKey k = P - startDistance_ > 5 ? InjectKey::KpPlus : InjectKey::KpMinus;
        ++steps_;
        if (steps_ < 2) {
            lastDistance_ = P;
            return true;
        }
        tap(k);
        startDistance_ = P;
        state_.gestureDone = true;
        steps_ = 0;
        lastDistance_ = P;
        return true;
    }

    // steps_ is shared with the pinch branch, so counts from either branch carry into the other.
    if (P > 12 && std::fabs(P - lastDistance_) < 4 && n > 5 && !state_.gestureDone.load()) {
        bool have = true;
        InjectKey k = InjectKey::K;
        // Positive motion on either axis is tested first and wins over negative motion on the
        // other.
        if (dy1 + dy2 > 1 || dx1 + dx2 > 1)
            k = InjectKey::K;
        else if (dy1 + dy2 < -1 || dx1 + dx2 < -1)
            k = InjectKey::L;
        else
            have = false; // still fingers: no direction, no key
        if (have && ++steps_ > 2) {
            ctrlChord(k);
            state_.gestureDone = true;
            steps_ = 0;
        }
    }
    lastDistance_ = P;
    return true;
}

void EdgeZones::sideKeys(double e, double t0)
{
    // There are 20 bands, each 9.8 wide; a value on a shared border goes to the lower band, e.g.
    // t0 = 14 and e = 30 falls in 23.8..33.6 and posts 901.
    for (int n = 0; n < 20; ++n) {
        const double t = t0 + 9.8 * n;
        if (t <= e && e <= t + 9.8) {
            events_.postBoardEvent(900 + n);
            return;
        }
    }
}

static bool In(double v, double lo, double hi)
{
    return lo <= v && v <= hi;
}

void EdgeZones::HandleEdgeKey(double rawX, double rawY)
{
    // A zero value turns every edge zone off.
    if (state_.shortCutKeys.load() == 0)
        return;
    const int lenX = state_.lenX.load(), lenY = state_.lenY.load();
    // Mounting 5 mirrors the x axis, so left and right zones swap sides.
    const double d = state_.nFlip.load() == 5 ? lenX - rawX : rawX;
    const double e = rawY;
    const int size = state_.nSize.load();

    switch (size) {
    case 0: {
        if (In(d, 0, 8) && In(e, 0, 8))
            ui_.startCalibration();
        else if ((In(d, 0, 8) || In(d, lenX - 8, lenX)) && In(e, lenY - 8, lenY))
            ui_.showOnScreenKeyboard();
        else if (In(d, lenX - 8, lenX) && In(e, 0, 8))
            ui_.toggleRightClick();
        // This test runs after the corner actions, so a corner touch in a side strip can also post
        // a side key.
        if (In(d, 0, 8) || (lenX - 8 < d && d <= lenX))
            sideKeys(e, double(float((lenY - 196) * 0.5)));
        return;
    }
    case 1:
    case 2:
    case 3: {
        // Columns of the left strip, the keyboard's rows, the toggle's rows and the first key's top.
        double calLo = 0, calHi = 8, calELo = 0, calEHi = 8;
        double stripLo = 0, stripHi = 8, kbELo = lenY - 8, kbEHi = lenY, togELo = 0, togEHi = 6, t0 = 14;
        bool calUpperOpen = false;
        if (size == 1) {
            calLo = 32; calHi = 40; stripLo = 32; stripHi = 40; t0 = 30;
        } else if (size == 2) {
            kbELo = lenY - 40; kbEHi = lenY - 32;
        } else {
            calLo = 16; calHi = 24; calUpperOpen = true; calELo = 32; calEHi = 40;
            stripLo = 16; stripHi = 22; togELo = 32; togEHi = 38; t0 = 45;
        }
        // In layout 3 the calibration column excludes its upper bound.
        const bool inCal = (calUpperOpen ? (calLo <= d && d < calHi) : In(d, calLo, calHi)) && In(e, calELo, calEHi);
        const bool inStrip = In(d, stripLo, stripHi) || In(d, lenX - 8, lenX);
        if (inCal)
            ui_.startCalibration();
        else if (inStrip && In(e, kbELo, kbEHi))
            ui_.showOnScreenKeyboard();
        else if (In(d, lenX - 6, lenX) && In(e, togELo, togEHi))
            ui_.toggleRightClick();
        else if (inStrip)
            sideKeys(e, t0);
        return;
    }
    case 4: {
        if ((In(d, 0, 8) || In(d, lenX - 8, lenX)) && In(e, lenY - 8, lenY))
            ui_.showOnScreenKeyboard();
        if (In(e, lenY - 7, lenY)) {
            for (int n = 0; n < 22; ++n) {
                // Buttons are 12 wide starting at 9; a shared border goes to the lower button,
                // e.g. d = 30 lies in 21..33 and posts 801.
                if (In(d, 9 + 12 * n, 21 + 12 * n)) {
                    events_.postBoardEvent(800 + n);
                    break;
                }
            }
        }
        return;
    }
    default:
        return;
    }
}
