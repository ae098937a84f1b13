#pragma once
// A board reader wired to the simulator, a fake clock, a recording injector, a recording
// event sink and a fake shell.

#include "BoardReader.h"
#include "BoardSimulator.h"
#include "Clocks.h"
#include "Injectors.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

inline void PrintTo(PointsFault f, std::ostream* os)
{
    static const char* const names[] = {"None", "OutOfRange", "TooClose", "OnOneLine", "NotLikeTargets"};
    *os << names[int(f)];
}

struct RecordingSink : IBoardEventSink {
    explicit RecordingSink(IClock& c) : clock(c) {}
    void postBoardEvent(int code) override
    {
        codes.push_back(code);
        ticks.push_back(clock.tick());
    }
    IClock& clock;
    std::vector<int> codes;
    std::vector<uint32_t> ticks;
};

struct FakeUi : IServerUi {
    void setTrayState(int s) override { trayStates.push_back(s); }
    void repaint() override { ++repaints; }
    void startCalibration() override { actions.push_back("calibrate"); }
    void showOnScreenKeyboard() override { actions.push_back("keyboard"); }
    void toggleRightClick() override { actions.push_back("rightclick"); }
    void connectStateChanged(int c) override { connectStates.push_back(c); }
    void calibrationCommitted() override { ++commits; }
    void calibrationTimedOut() override { ++timeOuts; }
    void calibrationRefused(PointsFault fault) override { refusals.push_back(fault); }
    std::vector<int> trayStates;
    std::vector<int> connectStates;
    std::vector<std::string> actions;
    int repaints = 0;
    int commits = 0;
    int timeOuts = 0;
    std::vector<PointsFault> refusals;
};

struct ReaderRig {
    FakeClock clock;
    BoardSimulator sim;
    SimulatedTransport link{sim, clock};
    RecordingInjector injector;
    RecordingSink sink{clock};
    FakeUi ui;
    ServerState state;
    BoardReader reader{BoardReader::Deps{link, clock, injector, sink, ui, state}};

    // Raw board 384 x 255 on a 1024 x 768 screen; the board reaches past the screen on every side,
    // so raw 0 to 8 from an edge is off the screen area.
    void calibrate()
    {
        CheckPoints cp;
        cp.x = {60, 324, 324, 60};
        cp.y = {50, 50, 205, 205};
        state.screenX = 1024;
        state.screenY = 768;
        state.setCheckPoints(cp);
        state.calibration.ComputeHomography(cp, 1024, 768);
    }
    // Connected and calibrated, ready to run the loop.
    void connect()
    {
        calibrate();
        if (!reader.ConnectBoard())
            throw std::runtime_error("connect failed");
        sim.commandsReceived();
    }
    std::string abs(double x, double y) const
    {
        int X, Y;
        state.calibration.MapRawPoint(x, y, X, Y);
        X = std::clamp(X, 0, 65535);
        Y = std::clamp(Y, 0, 65535);
        return std::to_string(X) + "," + std::to_string(Y);
    }
    int ax(double x) const
    {
        int X, Y;
        state.calibration.MapRawPoint(x, 0, X, Y);
        return std::clamp(X, 0, 65535);
    }
    int ay(double y) const
    {
        int X, Y;
        state.calibration.MapRawPoint(0, y, X, Y);
        return std::clamp(Y, 0, 65535);
    }
    // The jump filter on one axis.
    static int jf(int prev, int next) { return std::abs(next - prev) >= 100 ? prev + (next - prev) / 2 : next; }
    static std::string ev(const char* what, int x, int y) { return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y); }
    // Runs the loop until the scripted frames are used up and the board is dropped.
    void run() { reader.run(); }
};
