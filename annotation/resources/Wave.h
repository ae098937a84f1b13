#pragma once
// PCM sound and the wave devices the sound recorder records and plays through: a device
// name, a block of sample frames, a sound that is stored as a RIFF WAVE file, and the
// output and input that stream it in rotating blocks (see WaveDriver.h).

#include "WaveDriver.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

class CWaveDevice {
public:
    explicit CWaveDevice(int id = kWaveMapper) : id_(id) {}
    virtual ~CWaveDevice() = default;
    int GetId() const { return id_; }
    bool CanPlay(const class CWave& wave) const;
    bool CanRecord(const class CWave& wave) const;

private:
    int id_;
};

// Owns count frames of frameSize bytes.
class CWaveBuffer {
public:
    CWaveBuffer() = default;
    virtual ~CWaveBuffer() = default;
    CWaveBuffer(const CWaveBuffer&) = delete;
    CWaveBuffer& operator=(const CWaveBuffer&) = delete;

    void SetBuffer(std::unique_ptr<uint8_t[]> data, uint32_t count, uint32_t frameSize);
    void Alloc(uint32_t count, uint32_t frameSize);
    // Takes count frames of frameSize from source into the held block (allocated first
    // when none is held), never past the held bytes.
    void CopyIn(const uint8_t* source, uint32_t count, uint32_t frameSize);
    uint32_t GetCount() const { return count_; }
    uint32_t GetFrameSize() const { return frameSize_; }
    uint8_t* GetData() const { return data_.get(); }

private:
    uint32_t frameSize_ = 0;
    std::unique_ptr<uint8_t[]> data_;
    uint32_t count_ = 0;
};

class CWave {
public:
    CWave();
    CWave(const CWave& other) { *this = other; }
    CWave& operator=(const CWave& other);

    uint32_t GetDataSize() const { return samples_.GetCount() * format_.blockAlign; }
    uint32_t GetNumSamples() const { return samples_.GetCount(); }
    uint8_t* GetData() const { return samples_.GetData(); }
    WaveFormat GetFormat() const { return format_; }
    // PCM of the given shape; empties the samples.
    void BuildFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample);
    // The sample frames (whole frames of the format's block align).
    void SetSamples(const std::vector<uint8_t>& bytes);

    // The 44-byte canonical header and the samples.
    bool Store(QIODevice& file) const;
    // False, with the cause in error, for a file that is no PCM WAVE of the canonical
    // layout; nothing of this sound changes then.
    bool Load(QIODevice& file, QString* error = nullptr);

private:
    CWaveBuffer samples_;
    WaveFormat format_;
};

// Plays a copy of a sound through a device in 4096-byte chunks, three in the driver at once;
// each chunk returned by the driver queues the next.
class CWaveOut {
public:
    CWaveOut() = default;
    virtual ~CWaveOut();
    void SetWave(const CWave& wave) { wave_ = wave; }
    void SetDevice(const CWaveDevice& device) { device_ = device; }
    bool Open();
    // Frames start to end (-1: the first, the last). False when fewer than three chunks
    // could be queued, which a short sound still plays.
    bool Play(int start = -1, int end = -1);
    bool Reset();
    bool Close();
    bool IsPlaying() const;
    bool IsOpen() const { return out_ != nullptr; }

private:
    bool QueueNextChunk();
    uint32_t GetChunkLength() const;
    bool IsEndReached() const { return curPos_ >= endPos_; }
    void WaveOutProc(WaveHeader* header);   // on the driver's thread

    uint32_t endPos_ = 0;
    uint32_t curPos_ = 0;
    const uint32_t chunkSize_ = 4096;
    std::unique_ptr<IWaveOutDriver> out_;
    int headerIndex_ = 2;
    WaveHeader headers_[3];
    CWave wave_;
    CWaveDevice device_;
    mutable std::mutex mutex_;   // the driver's thread against the caller's
};

// Records from a device into two rotating buffers; every buffer the driver returns with
// data becomes a captured block, kept until the next recording.
class CWaveIn {
public:
    CWaveIn() = default;
    virtual ~CWaveIn();
    void SetFormat(const WaveFormat& format);
    void SetDevice(const CWaveDevice& device) { device_ = device; }
    bool Open();
    bool Record(uint32_t bufferSize);
    bool Stop();
    bool Close();
    bool IsRecording() const;
    bool IsStopping() const { return stop_; }
    bool IsOpen() const { return in_ != nullptr; }
    // The captured blocks joined in capture order, in the recording's format.
    CWave JoinBlocks() const;
    size_t BlockCount() const;

private:
    bool QueueBuffer();
    void AddBlock(const WaveHeader& header);
    void ClearBlocks();
    void FreeHeaderData();
    void WaveInProc(WaveHeader* header);   // on the driver's thread

    std::atomic<bool> stop_{true};
    std::unique_ptr<IWaveInDriver> in_;
    std::vector<std::unique_ptr<CWaveBuffer>> blocks_;
    int headerIndex_ = 1;
    uint32_t bufferSize_ = 0;
    WaveHeader headers_[2];
    std::unique_ptr<uint8_t[]> headerData_[2];
    CWave wave_;
    CWaveDevice device_;
    mutable std::mutex mutex_;   // the driver's thread against the caller's
};
