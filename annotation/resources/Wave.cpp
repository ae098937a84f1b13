/*
 * CWave holds a PCM format with its frames in a CWaveBuffer, and reads and writes 44-byte
 * canonical WAVE files. CWaveOut plays a wave in chunks through WaveDriver, keeping up to three
 * headers queued and re-queueing from the driver callback until endPos_. CWaveIn records into two
 * alternating buffers and copies each returned one into blocks_ until stop_ is set; JoinBlocks
 * then concatenates them. Callbacks run from the driver, so positions, headers and blocks are
 * guarded by mutex_, while Reset and Start are called outside it. The required order is format and
 * device, Open, then Play or Record; Close resets and then drops the handle.
 */
#include "Wave.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

bool CWaveDevice::CanPlay(const CWave& wave) const
{
    return WaveDriver().CanPlay(id_, wave.GetFormat());
}

bool CWaveDevice::CanRecord(const CWave& wave) const
{
    return WaveDriver().CanRecord(id_, wave.GetFormat());
}

// ---- CWaveBuffer ----

void CWaveBuffer::SetBuffer(std::unique_ptr<uint8_t[]> data, uint32_t count, uint32_t frameSize)
{
    data_ = std::move(data);
    count_ = count;
    frameSize_ = frameSize;
}

void CWaveBuffer::Alloc(uint32_t count, uint32_t frameSize)
{
    const size_t bytes = size_t(count) * frameSize;
    // A zero size still allocates one byte, so data_ is never null after Alloc.
    SetBuffer(std::unique_ptr<uint8_t[]>(new uint8_t[bytes ? bytes : 1]), count, frameSize);
}

void CWaveBuffer::CopyIn(const uint8_t* source, uint32_t count, uint32_t frameSize)
{
    // Without a buffer one is sized to the input; otherwise the existing count_ is kept and the
    // copy is fitted into it.
    if (!data_)
        Alloc(count, frameSize);
    const size_t held = size_t(count_) * frameSize_;
    // For example, a buffer of 4 frames of 2 bytes (8 bytes) fed 10 frames of 2 copies only 8
    // bytes.
    const size_t bytes = std::min(size_t(std::min(count_, count)) * frameSize, held);
    if (bytes == 0)
        return;
    // Zeroing first leaves silence after a short source.
    std::memset(data_.get(), 0, held);
    std::memcpy(data_.get(), source, bytes);
}

// ---- CWave ----

CWave::CWave()
{
    // Format tag 1 is PCM in the WAVE format.
    format_.formatTag = 1;
}

CWave& CWave::operator=(const CWave& other)
{
    if (this == &other)
        return *this;
    format_ = other.format_;
    // Allocating first gives data_ the source's size, so CopyIn copies every frame.
    samples_.Alloc(other.GetNumSamples(), format_.blockAlign);
    samples_.CopyIn(other.GetData(), other.GetNumSamples(), format_.blockAlign);
    return *this;
}

void CWave::BuildFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample)
{
    format_.formatTag = 1;
    format_.channels = channels;
    format_.samplesPerSec = samplesPerSec;
    format_.bitsPerSample = bitsPerSample;
    // For example, 1 channel at 8000 Hz and 16 bits gives 16000 bytes per second and blockAlign 2;
    // the 64-bit product avoids overflow.
    format_.avgBytesPerSec = uint32_t(uint64_t(channels) * samplesPerSec * bitsPerSample / 8);
    format_.blockAlign = uint16_t(channels * bitsPerSample / 8);
    // Each new format empties the samples.
    samples_.Alloc(0, format_.blockAlign);
}

void CWave::SetSamples(const std::vector<uint8_t>& bytes)
{
    // A trailing partial frame is dropped: 5 bytes at blockAlign 2 give 2 frames. A zero frame
    // size gives no frames.
    const uint32_t frames = format_.blockAlign ? uint32_t(bytes.size() / format_.blockAlign) : 0;
    samples_.Alloc(frames, format_.blockAlign);
    samples_.CopyIn(bytes.data(), frames, format_.blockAlign);
}

namespace {

constexpr int kHeaderBytes = 44;

template <typename T>
void Put(uint8_t* at, T value)
{
    // WAVE fields are little-endian whatever the machine.
    qToLittleEndian(value, at);
}

template <typename T>
T Get(const uint8_t* at)
{
    return qFromLittleEndian<T>(at);
}

// The block queued last is still with the driver: the callback clears the flags of a
// returned block.
bool InDriver(const WaveHeader* headers, int index)
{
    // An index of -1, left when CWaveOut's first write fails, means nothing was queued.
    if (index < 0)
        return false;
    const uint32_t flags = headers[index].flags;
    // Flags of 0 mean never queued or already returned; the Done flag means the driver has
    // finished with the header.
    return flags != 0 && !(flags & kWaveHeaderDone);
}

} // namespace

bool CWave::Store(QIODevice& file) const
{
    uint8_t header[kHeaderBytes];
    const uint32_t dataBytes = GetDataSize();
    std::memcpy(header, "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
    // the data.
    Put<uint32_t>(header + 4, dataBytes + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    // A fmt chunk of 16 bytes is the plain PCM layout.
    Put<uint32_t>(header + 16, 16);
    Put<uint16_t>(header + 20, format_.formatTag);
    Put<uint16_t>(header + 22, format_.channels);
    Put<uint32_t>(header + 24, format_.samplesPerSec);
    Put<uint32_t>(header + 28, format_.avgBytesPerSec);
    Put<uint16_t>(header + 32, format_.blockAlign);
    Put<uint16_t>(header + 34, format_.bitsPerSample);
    std::memcpy(header + 36, "data", 4);
    Put<uint32_t>(header + 40, dataBytes);
    if (file.write(reinterpret_cast<const char*>(header), kHeaderBytes) != kHeaderBytes)
        return false;
    // A wave with no samples needs only the header.
    return dataBytes == 0 || file.write(reinterpret_cast<const char*>(GetData()), dataBytes) == qint64(dataBytes);
}

bool CWave::Load(QIODevice& file, QString* error)
{
    // The reason is stored only when the caller passed somewhere to put it.
    auto refuse = [&](const char* cause) {
        if (error)
            *error = QString::fromLatin1(cause);
        return false;
    };
    uint8_t header[kHeaderBytes];
    if (file.read(reinterpret_cast<char*>(header), kHeaderBytes) != kHeaderBytes)
        return refuse("the file is shorter than a WAVE header");
    if (std::memcmp(header, "RIFF", 4) != 0)
        return refuse("not a RIFF file");
    if (std::memcmp(header + 8, "WAVEfmt ", 8) != 0)
        return refuse("no WAVE format chunk");
    // Only the canonical layout, with the data chunk at byte 36, is accepted; a file with other
    // chunks in between is refused.
    if (std::memcmp(header + 36, "data", 4) != 0)
        return refuse("the sound data does not follow the format");
    // Starting from the current format keeps any WaveFormat fields that the header does not set.
    WaveFormat format = format_;
    format.formatTag = Get<uint16_t>(header + 20);
    format.channels = Get<uint16_t>(header + 22);
    format.samplesPerSec = Get<uint32_t>(header + 24);
    format.avgBytesPerSec = Get<uint32_t>(header + 28);
    format.blockAlign = Get<uint16_t>(header + 32);
    format.bitsPerSample = Get<uint16_t>(header + 34);
    if (format.blockAlign == 0)
        return refuse("the frame size is 0");
    // The stated size is not trusted: only the whole frames that are present are read.
    const uint32_t stated = Get<uint32_t>(header + 40);
    // A sequential device cannot report its size, so the stated size is the only limit there. For
    // example, stated 1000 bytes, 600 left and blockAlign 4 give 150 frames.
    const qint64 left = file.isSequential() ? qint64(stated) : std::max<qint64>(0, file.size() - file.pos());
    const uint32_t frames = uint32_t(std::min<qint64>(stated, left) / format.blockAlign);
    std::vector<uint8_t> bytes(size_t(frames) * format.blockAlign);
    const qint64 got = bytes.empty() ? 0 : file.read(reinterpret_cast<char*>(bytes.data()), qint64(bytes.size()));
    // A short read keeps whole frames only: 599 bytes at blockAlign 4 keep 596.
    bytes.resize(size_t(std::max<qint64>(got, 0)) / format.blockAlign * format.blockAlign);
    // format_ changes only after every check has passed, so a refused file leaves the wave as it
    // was.
    format_ = format;
    SetSamples(bytes);
    return true;
}

// ---- CWaveOut ----

CWaveOut::~CWaveOut()
{
    Close();
}

bool CWaveOut::Open()
{
    // Opening twice keeps the existing handle, and with it the format it was opened with.
    if (out_)
        return true;
    // The driver calls WaveOutProc through this lambda, so the object must outlive out_; the
    // destructor closes it first.
    out_ = WaveDriver().OpenOut(device_.GetId(), wave_.GetFormat(), [this](WaveHeader* h) { WaveOutProc(h); });
    return out_ != nullptr;
}

uint32_t CWaveOut::GetChunkLength() const
{
    // Each chunk is at most chunkSize_ bytes, and the rest before endPos_ forms a shorter last
    // chunk.
    return IsEndReached() ? 0 : std::min(chunkSize_, endPos_ - curPos_);
}

bool CWaveOut::QueueNextChunk()
{
    const uint32_t n = GetChunkLength();
    if (n == 0 || !out_)
        return false;
    // Three headers are used in rotation, and headerIndex_ names the one queued last.
    headerIndex_ = (headerIndex_ + 1) % 3;
    WaveHeader& h = headers_[headerIndex_];
    h = WaveHeader{};
    h.data = wave_.GetData() + curPos_;
    h.bufferLength = n;
    h.flags = kWaveHeaderPrepared;
    h.user = this;
    // On a failed write the header is cleared and the index stepped back, so IsPlaying looks at
    // the chunk queued before.
    if (!out_->Write(&h)) {
        h = WaveHeader{};
        --headerIndex_;
        return false;
    }
    curPos_ += n;
    return true;
}

bool CWaveOut::Play(int start, int end)
{
    if (!out_ || !Reset())
        return false;
    std::lock_guard lock(mutex_);
    const uint32_t align = wave_.GetFormat().blockAlign;
    // start and end count frames; a negative start plays from frame 0 and a negative end plays to
    // the end of the data, as in Play(-1, -1).
    curPos_ = start < 0 ? 0 : uint32_t(std::min<uint64_t>(uint64_t(start) * align, UINT32_MAX));
    endPos_ = end < 0 ? wave_.GetDataSize() : std::min(uint32_t(end), wave_.GetNumSamples()) * align;
    // Index 2 makes the first chunk go to header 0.
    headerIndex_ = 2;
    // A wave shorter than three chunks makes Play return false after queueing what it has.
    for (int i = 0; i < 3; ++i)
        if (!QueueNextChunk())
            return false;
    return true;
}

void CWaveOut::WaveOutProc(WaveHeader* header)
{
    if (!header || !header->user)
        return;
    std::lock_guard lock(mutex_);
    // Only headers that the driver has marked done are handled.
    if (!(header->flags & kWaveHeaderDone))
        return;
    // Clearing the flags marks the header as returned, which is what InDriver reads.
    header->flags = 0;
    header->data = nullptr;
    // After Reset, curPos_ equals endPos_, so the chunks the driver returns queue nothing more.
    if (!IsEndReached())
        QueueNextChunk();
}

bool CWaveOut::Reset()
{
    if (!out_)
        return true;
    {
        std::lock_guard lock(mutex_);
        curPos_ = endPos_;   // the callback queues nothing more
    }
    // Not under the lock: the driver returns the queued chunks through the callback.
    return out_->Reset();
}

bool CWaveOut::Close()
{
    if (!out_)
        return true;
    // A failed Reset keeps the handle and reports false.
    if (!Reset())
        return false;
    out_.reset();
    return true;
}

bool CWaveOut::IsPlaying() const
{
    std::lock_guard lock(mutex_);
    // Playing means the chunk queued last is still with the driver.
    return InDriver(headers_, headerIndex_);
}

// ---- CWaveIn ----

CWaveIn::~CWaveIn()
{
    // Closing first returns every buffer before blocks_ and the buffers are freed.
    Close();
    std::lock_guard lock(mutex_);
    blocks_.clear();
    FreeHeaderData();
}

void CWaveIn::SetFormat(const WaveFormat& format)
{
    // Only the channels, rate and bits are taken; the other fields are derived by BuildFormat.
    wave_.BuildFormat(format.channels, format.samplesPerSec, format.bitsPerSample);
}

bool CWaveIn::Open()
{
    if (in_)
        return true;
    in_ = WaveDriver().OpenIn(device_.GetId(), wave_.GetFormat(), [this](WaveHeader* h) { WaveInProc(h); });
    return in_ != nullptr;
}

bool CWaveIn::QueueBuffer()
{
    // Two headers alternate, and each has its own block in headerData_.
    headerIndex_ = (headerIndex_ + 1) % 2;
    WaveHeader& h = headers_[headerIndex_];
    std::unique_ptr<uint8_t[]>& block = headerData_[headerIndex_];
    // A block freed by WaveInProc is allocated anew, with at least one byte.
    if (!block)
        block.reset(new uint8_t[bufferSize_ ? bufferSize_ : 1]);
    // Zeroing makes any unrecorded bytes read as silence.
    std::memset(block.get(), 0, bufferSize_);
    h = WaveHeader{};
    h.data = block.get();
    h.bufferLength = bufferSize_;
    h.flags = kWaveHeaderPrepared;
    h.user = this;
    return in_ && in_->AddBuffer(&h);
}

bool CWaveIn::Record(uint32_t bufferSize)
{
    // Stopping first makes the driver return the previous recording's buffers before blocks_ is
    // cleared.
    if (!in_ || !Stop())
        return false;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        blocks_.clear();
        FreeHeaderData();
        // Rebuilding with the same format empties wave_'s samples and keeps the format.
        SetFormat(wave_.GetFormat());
        // Index 1 makes the first buffer go to header 0.
        headerIndex_ = 1;
        bufferSize_ = bufferSize;
        for (int i = 0; i < 2; ++i)
            if (!QueueBuffer())
                return false;
    }
    // Not under the lock: a driver may wait for its own thread, which calls back.
    return in_->Start();
}

void CWaveIn::AddBlock(const WaveHeader& header)
{
    const uint16_t align = wave_.GetFormat().blockAlign;
    if (align == 0)
        return;
    // Only whole frames are kept: 4095 recorded bytes at align 2 give 2047 frames.
    const uint32_t frames = std::min(header.bytesRecorded, header.bufferLength) / align;
    auto block = std::make_unique<CWaveBuffer>();
    // A fresh CWaveBuffer makes CopyIn allocate exactly frames × align bytes.
    block->CopyIn(header.data, frames, align);
    blocks_.push_back(std::move(block));
}

void CWaveIn::FreeHeaderData()
{
    for (int i = 0; i < 2; ++i) {
        headerData_[i].reset();
        headers_[i].data = nullptr;
    }
}

void CWaveIn::WaveInProc(WaveHeader* header)
{
    if (!header || !header->user)
        return;
    std::lock_guard lock(mutex_);
    if (!(header->flags & kWaveHeaderDone))
        return;
    header->flags = 0;
    if (header->bytesRecorded > 0)
        AddBlock(*header);
    // The header's position in headers_ finds its block, which is freed after the copy; the next
    // QueueBuffer allocates a new one.
    const int i = int(header - headers_);
    if (i >= 0 && i < 2)
        headerData_[i].reset();
    header->data = nullptr;
    // Once stop_ is set, returned buffers are not re-queued, so Reset empties the driver.
    if (!stop_)
        QueueBuffer();
}

bool CWaveIn::Stop()
{
    if (!in_)
        return true;
    // The flag stops the callback re-queueing; the driver then returns what it holds.
    stop_ = true;
    return in_->Reset();
}

bool CWaveIn::Close()
{
    if (!in_)
        return true;
    if (!Stop())
        return false;
    in_.reset();
    return true;
}

bool CWaveIn::IsRecording() const
{
    std::lock_guard lock(mutex_);
    // Recording means the buffer queued last is still with the driver.
    return InDriver(headers_, headerIndex_);
}

CWave CWaveIn::JoinBlocks() const
{
    std::lock_guard lock(mutex_);
    CWave joined;
    const WaveFormat f = wave_.GetFormat();
    joined.BuildFormat(f.channels, f.samplesPerSec, f.bitsPerSample);
    std::vector<uint8_t> bytes;
    for (const auto& block : blocks_)
        bytes.insert(bytes.end(), block->GetData(), block->GetData() + size_t(block->GetCount()) * block->GetFrameSize());
    // The joined wave takes wave_'s format, so playback matches the recording.
    joined.SetSamples(bytes);
    return joined;
}

size_t CWaveIn::BlockCount() const
{
    std::lock_guard lock(mutex_);
    return blocks_.size();
}
