// Touch frames per second on one core: decoding alone, and decoding plus the reader's
// dispatch (state machine, mapping, injection into a null injector).

#include "BoardProtocol.h"
#include "BoardReader.h"
#include "Clocks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<board::Frame> StrokeFrames()
{
    using namespace board;
    const std::array<uint8_t, 4> tray{kSlotPen, kSlotPen, kSlotPen, kSlotPen};
    std::vector<Frame> frames;
    for (int s = 0; s < 8; ++s) {
        for (int i = 0; i < 40; ++i)
            frames.push_back(MakeSingleTouch(80 + i * 4 + s, 60 + i * 3, 3, 384, tray));
        for (int i = 0; i < 4; ++i)
            frames.push_back(MakeNoTouch(tray));
    }
    return frames;
}

// Replays frames for a fixed number of reads, then reports the device gone.
class ReplayTransport : public IBoardTransport {
public:
    ReplayTransport(const std::vector<board::Frame>& frames, FakeClock& clock) : frames_(frames), clock_(clock) {}
    bool open() override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    int read(uint8_t* buffer, int) override
    {
        if (left_-- <= 0)
            return -1;
        std::memcpy(buffer, frames_[next_].data(), board::kReportSize);
        next_ = (next_ + 1) % frames_.size();
        clock_.advance(5);
        return board::kReportSize;
    }
    int write(const uint8_t*, int length) override { return length; }
    void arm(long reads) { left_ = reads; open_ = true; }

private:
    const std::vector<board::Frame>& frames_;
    FakeClock& clock_;
    size_t next_ = 0;
    long left_ = 0;
    bool open_ = false;
};

struct NullInjector : IInputInjector {
    long events = 0;
    void mouse(int, int, unsigned) override { ++events; }
    void key(InjectKey, bool) override { ++events; }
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

void BM_DecodeTouchFrames(benchmark::State& st)
{
    const auto frames = StrokeFrames();
    size_t i = 0;
    for (auto _ : st) {
        board::TouchReport r;
        benchmark::DoNotOptimize(board::DecodeTouchReport(frames[i].data(), board::kReportSize, 384, false, r));
        benchmark::DoNotOptimize(r);
        i = (i + 1) % frames.size();
    }
    st.SetItemsProcessed(int64_t(st.iterations()));
}
BENCHMARK(BM_DecodeTouchFrames);

void BM_DecodeAndDispatchTouchFrames(benchmark::State& st)
{
    const auto frames = StrokeFrames();
    FakeClock clock;
    ReplayTransport link(frames, clock);
    NullInjector injector;
    NullSink sink;
    NullUi ui;
    ServerState state;
    CheckPoints cp;
    cp.x = {60, 324, 324, 60};
    cp.y = {50, 50, 205, 205};
    state.calibration.ComputeHomography(cp, 1024, 768);
    state.lenX = 384;
    state.lenY = 255;
    BoardReader reader(BoardReader::Deps{link, clock, injector, sink, ui, state});
    const long perRun = 100000;
    for (auto _ : st) {
        link.arm(perRun);
        state.linkState = kLinkRunning;
        reader.run();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * perRun);
    st.counters["injected"] = double(injector.events);
}
BENCHMARK(BM_DecodeAndDispatchTouchFrames)->Unit(benchmark::kMillisecond);

} // namespace
