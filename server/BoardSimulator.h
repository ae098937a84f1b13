#pragma once
// A touch board in software: answers the three queries with the exact frames of the
// protocol, plays scripted touches and tray changes, and misbehaves on request.

#include "BoardProtocol.h"
#include "Clocks.h"
#include "ServerInterfaces.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class BoardSimulator {
public:
    struct Item {
        std::vector<uint8_t> bytes; // a frame (possibly short or malformed)
        int silenceMs = 0;          // or a stretch without frames
    };

    BoardSimulator();

    // Board identity.
    int hardId = 0x1234;
    board::BoardInfo info;

    // Faults, each for every following query until cleared.
    bool badChecksum = false;     // replies carry a checksum off by one
    bool noReply = false;         // queries are not answered
    bool touchBeforeReply = false; // a touch report precedes each reply
    bool shortReplies = false;    // replies are cut to 6 bytes
    int failQuery = 0;            // command code never answered (0: none)

    void setUnplugged(bool u);
    bool unplugged() const;

    // Host command bytes arrive here; replies are queued.
    void receive(const uint8_t* bytes, int length);
    std::vector<std::vector<uint8_t>> commandsReceived() const;

    // Script. Touch frames carry the current tray bytes.
    void touch(int x, int y, int spread = 3, int frames = 1);
    void twoTouch(int x1, int y1, int x2, int y2, int frames = 1);
    void release(int frames = 4);
    void silence(int ms);
    void setTray(const std::array<uint8_t, 4>& tray); // queues one no-contact frame
    void raw(const std::vector<uint8_t>& bytes);
    // A straight single-contact stroke of `steps` frames from (x0,y0) to (x1,y1).
    void stroke(int x0, int y0, int x1, int y1, int steps, int spread = 3);

    bool next(Item& item);
    bool idle() const;
    std::array<uint8_t, 4> tray() const;

private:
    void push(const board::Frame& f);
    void pushReply(board::Frame f);

    mutable std::mutex mutex_;
    std::deque<Item> queue_;
    std::array<uint8_t, 4> tray_{};
    std::vector<std::vector<uint8_t>> commands_;
    bool unplugged_ = false;
};

// In-process link to a simulator on a fake clock: every frame read takes
// `frameIntervalMs`, an empty read the full 100 ms wait.
class SimulatedTransport : public IBoardTransport {
public:
    SimulatedTransport(BoardSimulator& sim, FakeClock& clock, int frameIntervalMs = 5)
        : sim_(sim), clock_(clock), interval_(frameIntervalMs) {}
    bool open() override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    int read(uint8_t* buffer, int length) override;
    int write(const uint8_t* buffer, int length) override;
    bool failOpen = false;

private:
    BoardSimulator& sim_;
    FakeClock& clock_;
    int interval_;
    bool open_ = false;
};
