/*
 * Holds the state the UI thread and the board reader thread share: plain values are atomics that
 * either side reads or writes without a lock, while the check points and the four pen-slot bytes
 * sit behind one mutex and are only handed out or taken in as whole copies. linkState runs from
 * disconnected to running, through 2 to 5 while targets 1 to 4 are shown, to 6 once the run is
 * over. The options mirror tvr1.cfg, and the board values feed the About text and the target
 * screen.
 */
#pragma once
// State shared by the shell (UI thread) and the board reader thread.

#include "Calibration.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

enum LinkStateValue : int {
    kLinkDisconnected = 0,
    kLinkRunning = 1,
    kLinkTarget1 = 2, // 2 to 5: waiting for target 1 to 4
    kLinkTarget4 = 5,
    kLinkCalibrationDone = 6,
};

struct ServerState {
    std::atomic<int> linkState{kLinkDisconnected};
    std::atomic<bool> palmActive{false};
    std::atomic<bool> holdIndicatorShown{false};
    std::atomic<bool> gestureDone{false};

    // Options (tvr1.cfg [Setting]).
    std::atomic<int> rightClick{1};   // 1: right click by press-and-hold is off
    std::atomic<int> shortCutKeys{1}; // 1: edge zones on
    std::atomic<int> autoRun{1};

    // Board values.
    std::atomic<int> hardId{0};
    std::atomic<int> hardwareVer{0};
    std::atomic<int> softwareVer{0};
    std::atomic<int> lenX{896};
    std::atomic<int> lenY{448};
    std::atomic<int> nFlip{1};
    std::atomic<int> nSize{0};
    std::atomic<int> screenX{0};
    std::atomic<int> screenY{0};

    Calibration calibration;

    // The copy is taken under the lock, so the caller can use it afterwards without holding
    // anything.
    CheckPoints checkPoints() const
    {
        std::lock_guard lock(cpMutex_);
        return checkPoints_;
    }
    void setCheckPoints(const CheckPoints& cp)
    {
        std::lock_guard lock(cpMutex_);
        checkPoints_ = cp;
    }

    std::array<uint8_t, 4> penSlotState() const
    {
        std::lock_guard lock(cpMutex_);
        return penSlots_;
    }
    void setPenSlotState(const std::array<uint8_t, 4>& s)
    {
        std::lock_guard lock(cpMutex_);
        penSlots_ = s;
    }

    // For example, linkState 3 means waiting for target 2 and gives true, while 6 gives false.
    bool calibrating() const
    {
        const int s = linkState.load();
        return s >= kLinkTarget1 && s <= kLinkTarget4;
    }

private:
    // mutable so the const getters can lock it; this one mutex guards both the check points and
    // the pen slots.
    mutable std::mutex cpMutex_;
    CheckPoints checkPoints_;
    std::array<uint8_t, 4> penSlots_{};
};
