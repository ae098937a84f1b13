// Board frames from the wire: reply validation and decoding, touch decoding, the pen tray,
// and the reader's whole state machine fed with the bytes as a frame stream.

#include "BoardProtocol.h"
#include "BoardReader.h"
#include "BoardSimulator.h"
#include "Clocks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct NullInjector : IInputInjector {
    void mouse(int, int, unsigned) override {}
    void key(InjectKey, bool) override {}
};
struct NullSink : IBoardEventSink {
    void postBoardEvent(int) override {}
};
struct NullUi : IServerUi {
    void setTrayState(int) override {}
    void repaint() override {}
    void startCalibration() override {}
    void showOnScreenKeyboard() override {}
    void toggleRightClick() override {}
    void connectStateChanged(int) override {}
    void calibrationCommitted() override {}
    void calibrationTimedOut() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace board;
    const int len = int(size < 64 ? size : 64);
    for (uint8_t code : {kCmdPresence, kCmdHardwareId, kCmdBoardInfo}) {
        IsValidReply(data, len, code);
        int id;
        DecodeHardwareId(data, len, id);
        BoardInfo info;
        if (DecodeBoardInfo(data, len, info) && (info.lenX <= 0 || info.lenY <= 0))
            __builtin_trap();
    }
    TouchReport r;
    DecodeTouchReport(data, len, 384, false, r);
    DecodeTouchReport(data, len, 384, true, r);
    IsValidCommand(data, len);

    // The bytes as a stream of 32-byte frames through a connected reader.
    FakeClock clock;
    BoardSimulator sim;
    SimulatedTransport link(sim, clock);
    NullInjector injector;
    NullSink sink;
    NullUi ui;
    ServerState state;
    BoardReader reader(BoardReader::Deps{link, clock, injector, sink, ui, state});
    CheckPoints cp;
    cp.x = {60, 324, 324, 60};
    cp.y = {50, 50, 205, 205};
    state.calibration.ComputeHomography(cp, 1024, 768);
    state.shortCutKeys = 1;
    if (!reader.ConnectBoard())
        return 0;
    if (size > 0)
        state.nSize = data[0] % 6;
    for (size_t at = 0; at < size; at += kReportSize) {
        const size_t n = size - at < size_t(kReportSize) ? size - at : size_t(kReportSize);
        sim.raw(std::vector<uint8_t>(data + at, data + at + n));
    }
    reader.run();
    if (reader.pointer().leftDown())
        __builtin_trap(); // a held button must be released when the board is lost
    return 0;
}
