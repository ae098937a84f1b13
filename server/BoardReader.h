#pragma once
// The board reader: connect queries, touch decoding, the touch state machine that drives
// the pointer, gestures, edge zones and board events, and the calibration capture.

#include "BoardProtocol.h"
#include "Gestures.h"
#include "PointerInjector.h"
#include "ServerInterfaces.h"
#include "ServerState.h"

#include <atomic>

class BoardReader {
public:
    // A contact has ended at this many no-contact reports in a row.
    static constexpr int kLiftReports = 4;

    struct Deps {
        IBoardTransport& link;
        IClock& clock;
        IInputInjector& injector;
        IBoardEventSink& events;
        IServerUi& ui;
        ServerState& state;
    };
    explicit BoardReader(const Deps& deps);

    // Queries (run only while the reader loop is not running).
    bool QueryPresence();
    bool QueryHardwareId();
    bool QueryBoardInfo();
    // Opens the link and runs the three queries; on success LinkState is 1. The caller
    // starts the reader loop afterwards.
    bool ConnectBoard();

    // The reader loop; returns when the board is lost, LinkState becomes 0 or a stop was
    // requested. A held left button is released on the way out.
    void run();
    void requestStop() { stop_ = true; }
    bool stopRequested() const { return stop_; }
    void resetStop() { stop_ = false; }

    uint8_t ReadTouchReport(board::TouchReport& out);
    // Captures targets 1 to 4; commits only when all four were taken.
    void RunCalibration();

    PointerInjector& pointer() { return pointer_; }
    GestureAnalyzer& gestures() { return gestures_; }
    EdgeZones& edges() { return edges_; }
    void setDoubleClickTime(int ms) { pointer_.setDoubleClickTime(ms); }

private:
    bool query(uint8_t code, board::Frame& reply);
    void handleOne(const board::TouchReport& r, uint32_t t);
    void handleTwo(const board::TouchReport& r, uint32_t t);
    void handleRelease(const board::TouchReport& r, uint8_t status);
    void waitForLift(uint8_t status, uint32_t t);
    void releaseHeld();
    void endLoop();

    Deps d_;
    PointerInjector pointer_;
    GestureAnalyzer gestures_;
    EdgeZones edges_;
    board::PenTray tray_;
    std::atomic<bool> stop_{false};
    bool linkGone_ = false;
    // A calibration run has ended, however, and the finger may still rest on its last
    // target: nothing presses until the board has seen it leave. Kept across a reconnect,
    // for a run the board's loss ended.
    bool awaitLift_ = false;

    // One loop run's locals.
    struct Touch {
        double downX = 0, downY = 0;
        uint32_t downTick = 0;
        double lastX = 0, lastY = 0;
        double maxDev = 0;
        bool leftDown = false;
        bool released = true;
        bool gestureActive = false;
        int singleCount = 0;
        int twoCount = 0;
        int releaseCount = 0;
        uint8_t prevStatus = board::kStatusNone1;
        uint32_t lastValid = 0;
    } s_;
};
