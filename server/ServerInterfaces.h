#pragma once
// Seams of the server engine: the board link, the clock, system input, board-event
// delivery and the shell. The engine runs against fakes of each in tests.

#include "InputInjector.h"

#include <cstdint>

enum class PointsFault;

// Millisecond tick and sleep; the reader thread's only sense of time.
class IClock {
public:
    virtual ~IClock() = default;
    virtual uint32_t tick() = 0;
    virtual void sleep(int ms) = 0;
};

// The board's two pipes: 8-byte commands out, 32-byte frames in.
class IBoardTransport {
public:
    virtual ~IBoardTransport() = default;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Both wait at most 100 ms. Bytes transferred, 0 when nothing came in time,
    // -1 when the device is gone (the link is closed then).
    virtual int read(uint8_t* buffer, int length) = 0;
    virtual int write(const uint8_t* buffer, int length) = 0;
};

// Receives the board event codes (2, 20 to 25, 800 + n, 900 + n).
class IBoardEventSink {
public:
    virtual ~IBoardEventSink() = default;
    virtual void postBoardEvent(int code) = 0;
};

// What the reader asks of the shell. Called from the reader thread; the shell hands the
// work to its UI thread.
class IServerUi {
public:
    virtual ~IServerUi() = default;
    virtual void setTrayState(int state) = 0;
    // The target screen or the hold indicator must be brought up to date.
    virtual void repaint() = 0;
    virtual void startCalibration() = 0;
    virtual void showOnScreenKeyboard() = 0;
    virtual void toggleRightClick() = 0;
    // ConnectState must be written (1 connected, 0 not).
    virtual void connectStateChanged(int connected) = 0;
    // A calibration run completed: check points, NFlip, NSize and the homography
    // are committed and must be saved.
    virtual void calibrationCommitted() = 0;
    // A calibration run ended after 30 s without a touch; nothing was changed.
    virtual void calibrationTimedOut() = 0;
    // A calibration run took four points that cannot stand for the targets (a PointsFault);
    // nothing was changed. Shells with no one to tell leave it.
    virtual void calibrationRefused(PointsFault) {}
};
