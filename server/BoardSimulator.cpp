/*
 * Plays the part of a touch board for the server's tests. Script calls and query replies queue
 * frames and timed silences behind one mutex. SimulatedTransport::read takes them off in order and
 * moves the fake clock forward by a frame interval, a silence or a 100 ms empty wait.
 * SimulatedTransport::write hands host bytes to receive, which records every command and queues a
 * reply only for valid presence, hardware-id and board-info commands that no fault suppresses. An
 * unplug seen by read or write closes the link until open is called again.
 */
#include "BoardSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace board;

BoardSimulator::BoardSimulator()
{
    info.lenX = 384;
    info.lenY = 255;
    info.hardwareVer = 2;
    info.softwareVer = 7;
    info.penSlots = {kSlotPen, kSlotPen, kSlotPen, kSlotPen};
    tray_ = info.penSlots;
}

void BoardSimulator::setUnplugged(bool u)
{
    std::lock_guard lock(mutex_);
    unplugged_ = u;
}

bool BoardSimulator::unplugged() const
{
    std::lock_guard lock(mutex_);
    return unplugged_;
}

// Takes no lock of its own: every caller already holds mutex_, and pushReply is reached only
// through receive.
void BoardSimulator::push(const Frame& f)
{
    queue_.push_back(Item{std::vector<uint8_t>(f.begin(), f.end()), 0});
}

void BoardSimulator::pushReply(Frame f)
{
    // The touch frame is queued ahead of the reply, so the reader meets a report before the answer
    // it waits for.
    if (touchBeforeReply)
        push(MakeSingleTouch(100, 100, 3, info.lenX, tray_));
    // Raises byte 3 by one, wrapping at 255, for every reply while the flag stays set.
    if (badChecksum)
        f[3] = uint8_t(f[3] + 1);
    Item item{std::vector<uint8_t>(f.begin(), f.end()), 0};
    if (shortReplies)
        item.bytes.resize(6);
    queue_.push_back(std::move(item));
}

void BoardSimulator::receive(const uint8_t* bytes, int length)
{
    std::lock_guard lock(mutex_);
    // Every command is recorded, even invalid or unanswered ones; a negative length records an
    // empty command.
    commands_.emplace_back(bytes, bytes + std::max(0, length));
    if (!IsValidCommand(bytes, length) || noReply || bytes[1] == failQuery)
        return;
    switch (bytes[1]) {
    case kCmdPresence: pushReply(MakePresenceReply()); break;
    case kCmdHardwareId: pushReply(MakeHardwareIdReply(hardId)); break;
    case kCmdBoardInfo: pushReply(MakeBoardInfoReply(info)); break;
    default: break;
    }
}

std::vector<std::vector<uint8_t>> BoardSimulator::commandsReceived() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

void BoardSimulator::touch(int x, int y, int spread, int frames)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < frames; ++i)
        push(MakeSingleTouch(x, y, spread, info.lenX, tray_));
}

void BoardSimulator::twoTouch(int x1, int y1, int x2, int y2, int frames)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < frames; ++i)
        push(MakeTwoTouch(x1, y1, x2, y2, info.lenX, tray_));
}

void BoardSimulator::release(int frames)
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < frames; ++i)
        push(MakeNoTouch(tray_));
}

void BoardSimulator::silence(int ms)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{{}, ms});
}

void BoardSimulator::setTray(const std::array<uint8_t, 4>& tray)
{
    std::lock_guard lock(mutex_);
    // The no-contact frame carries the new tray bytes, so the reader sees the change without any
    // touch.
    tray_ = tray;
    push(MakeNoTouch(tray_));
}

void BoardSimulator::raw(const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(Item{bytes, 0});
}

void BoardSimulator::stroke(int x0, int y0, int x1, int y1, int steps, int spread)
{
    std::lock_guard lock(mutex_);
    // Clamping to at least 1 keeps the divisions below from dividing by zero.
    steps = std::max(1, steps);
    // Emits steps + 1 frames including both ends; integer division truncates, e.g. 0 to 10 in 3
    // steps gives 0, 3, 6, 10.
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (x1 - x0) * i / steps;
        const int y = y0 + (y1 - y0) * i / steps;
        push(MakeSingleTouch(x, y, spread, info.lenX, tray_));
    }
}

bool BoardSimulator::next(Item& item)
{
    std::lock_guard lock(mutex_);
    if (queue_.empty())
        return false;
    item = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool BoardSimulator::idle() const
{
    std::lock_guard lock(mutex_);
    return queue_.empty();
}

std::array<uint8_t, 4> BoardSimulator::tray() const
{
    std::lock_guard lock(mutex_);
    return tray_;
}

bool SimulatedTransport::open()
{
    // An unplugged simulator or failOpen refuses the open and leaves the link closed.
    open_ = !failOpen && !sim_.unplugged();
    return open_;
}

int SimulatedTransport::read(uint8_t* buffer, int length)
{
    if (!open_)
        return 0;
    // The unplug is noticed on the next read, which closes the link and reports -1; later reads on
    // the closed link return 0.
    if (sim_.unplugged()) {
        open_ = false;
        return -1;
    }
    BoardSimulator::Item item;
    if (!sim_.next(item)) {
        // An empty queue behaves like a read that timed out after its full 100 ms wait.
        clock_.advance(100);
        return 0;
    }
    if (item.bytes.empty()) {
        // Silence: the reads of that stretch all time out.
        clock_.advance(std::max(item.silenceMs, 1));
        return 0;
    }
    clock_.advance(interval_);
    // A frame longer than the buffer is cut to the buffer's length, and its remaining bytes are
    // dropped.
    const int n = std::min<int>(length, int(item.bytes.size()));
    std::memcpy(buffer, item.bytes.data(), size_t(n));
    return n;
}

int SimulatedTransport::write(const uint8_t* buffer, int length)
{
    if (!open_)
        return 0;
    if (sim_.unplugged()) {
        open_ = false;
        return -1;
    }
    sim_.receive(buffer, length);
    return length;
}
