#pragma once
// Two-point gestures (swipe, hold, pinch, drag) to keys, and the board's edge zones.

#include "ServerInterfaces.h"

#include <atomic>
#include <vector>

struct ServerState;

struct B7DATA {
    uint8_t kind = 0; // 1 start, 0 move, 2 end
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t tick = 0;
};

class GestureAnalyzer {
public:
    GestureAnalyzer(ServerState& state, IInputInjector& out) : state_(state), out_(out) {}

    void AddGestureSample(uint8_t kind, float x1, float y1, float x2, float y2, int32_t tick);
    bool AnalyzeGesture();
    void clearHistory() { history_.clear(); }
    const std::vector<B7DATA>& history() const { return history_; }

private:
    void tap(InjectKey k);
    void ctrlChord(InjectKey k);

    ServerState& state_;
    IInputInjector& out_;
    std::vector<B7DATA> history_;
    double startDistance_ = 0;
    double lastDistance_ = 0;
    int steps_ = 0;
};

// Commands of the tray menu that the edge zones reach.
constexpr int kCmdRightClick = 32769;

class EdgeZones {
public:
    EdgeZones(ServerState& state, IServerUi& ui, IBoardEventSink& events) : state_(state), ui_(ui), events_(events) {}
    void HandleEdgeKey(double rawX, double rawY);

private:
    void sideKeys(double e, double t0);

    ServerState& state_;
    IServerUi& ui_;
    IBoardEventSink& events_;
};
