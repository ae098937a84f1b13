#pragma once
// The sound device layer under the wave classes: what they need of a driver, and the
// driver the program uses (Qt Multimedia's default input and output). Completion of a
// queued block is reported through the done callback on the driver's own thread.

#include <cstdint>
#include <functional>
#include <memory>

// A PCM format: the seven fields of the stored "fmt " chunk.
struct WaveFormat {
    uint16_t formatTag = 1;   // PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// One block handed to a driver. The driver sets kDone (and, for input, the bytes it
// recorded) when it returns the block.
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    uint32_t flags = 0;
    void* user = nullptr;
};
constexpr uint32_t kWaveHeaderDone = 0x1;
constexpr uint32_t kWaveHeaderPrepared = 0x2;
constexpr uint32_t kWaveHeaderInQueue = 0x10;

using WaveDoneCallback = std::function<void(WaveHeader*)>;

// An open output: plays queued blocks in order and returns each when it has been played.
class IWaveOutDriver {
public:
    virtual ~IWaveOutDriver() = default;
    virtual bool Write(WaveHeader* header) = 0;
    // Returns every queued block through the callback, played or not.
    virtual bool Reset() = 0;
};

// An open input: fills queued blocks in order once started and returns each when full.
class IWaveInDriver {
public:
    virtual ~IWaveInDriver() = default;
    virtual bool AddBuffer(WaveHeader* header) = 0;
    virtual bool Start() = 0;
    // Returns every queued block through the callback with what it holds so far.
    virtual bool Reset() = 0;
};

class IWaveDriver {
public:
    virtual ~IWaveDriver() = default;
    virtual bool CanPlay(int deviceId, const WaveFormat& format) = 0;
    virtual bool CanRecord(int deviceId, const WaveFormat& format) = 0;
    // Null when the device cannot be opened with that format.
    virtual std::unique_ptr<IWaveOutDriver> OpenOut(int deviceId, const WaveFormat& format, WaveDoneCallback done) = 0;
    virtual std::unique_ptr<IWaveInDriver> OpenIn(int deviceId, const WaveFormat& format, WaveDoneCallback done) = 0;
};

// The driver in use: the system's default devices unless a test set another.
IWaveDriver& WaveDriver();
void SetWaveDriverForTests(IWaveDriver* driver);   // null restores the system's

// Device -1: the system's preferred device.
constexpr int kWaveMapper = -1;
