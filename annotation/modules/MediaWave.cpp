// The media module's sound devices: the system's default ones through Qt Multimedia. Each open device has a thread
// of its own with an event loop: the sink or source lives there, blocks are moved in and
// out there, and the done callback runs there.

#include "MediaModuleParts.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <deque>
#include <mutex>

namespace {

// Takes only formatTag 1 with nonzero channels and rate and 8, 16 or 32 bits. The block alignment
// must match Qt's bytes per frame, so 2 channels of 16 bits need blockAlign 4.
bool ToAudioFormat(const WaveFormat& wave, QAudioFormat& format)
{
    if (wave.formatTag != 1 || wave.channels == 0 || wave.samplesPerSec == 0)
        return false;
    format.setSampleRate(int(wave.samplesPerSec));
    format.setChannelCount(wave.channels);
    switch (wave.bitsPerSample) {
    case 8: format.setSampleFormat(QAudioFormat::UInt8); break;
    case 16: format.setSampleFormat(QAudioFormat::Int16); break;
    case 32: format.setSampleFormat(QAudioFormat::Int32); break;
    default: return false;
    }
    return format.bytesPerFrame() == wave.blockAlign;
}

bool Supported(const QAudioDevice& device, const WaveFormat& wave)
{
    QAudioFormat format;
    return !device.isNull() && ToAudioFormat(wave, format) && device.isFormatSupported(format);
}

// Blocks queued by the caller's thread and handed back on the device's thread.
class HeaderQueue {
public:
    explicit HeaderQueue(WaveDoneCallback done) : done_(std::move(done)) {}
    // Marks the block as queued under the lock; blocks come back in the order they were pushed.
    void Push(WaveHeader* h)
    {
        std::lock_guard lock(mutex_);
        h->flags |= kWaveHeaderInQueue;
        queue_.push_back(h);
    }
    WaveHeader* Front()
    {
        std::lock_guard lock(mutex_);
        return queue_.empty() ? nullptr : queue_.front();
    }
    // Hands back the front block, outside the lock: the callback queues the next one.
    void ReturnFront()
    {
        WaveHeader* h = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return;
            h = queue_.front();
            queue_.pop_front();
        }
        h->flags = (h->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
        done_(h);
    }
    // Gives back every queued block in order, through the same done callback, each marked done.
    void ReturnAll()
    {
        while (Front())
            ReturnFront();
    }

private:
    std::mutex mutex_;
    std::deque<WaveHeader*> queue_;
    WaveDoneCallback done_;
};

// Runs work on the device's thread and waits for it; direct when already there.
void OnThread(QObject* context, const std::function<void()>& work)
{
    // A blocking queued call from the context's own thread would wait on itself, so work runs
    // directly there.
    if (QThread::currentThread() == context->thread())
        work();
    else
        QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
}

class QtWaveOut final : public IWaveOutDriver {
public:
    // The thread starts before the sink is made, so the sink, its IO device and the 10 ms pump
    // timer are created on the device's thread and belong to it. Device and format can be captured
    // by reference because OnThread waits for the work.
    QtWaveOut(const QAudioDevice& device, const QAudioFormat& format, WaveDoneCallback done)
        : queue_(std::move(done))
    {
        thread_.setObjectName(QStringLiteral("audio out"));
        context_.moveToThread(&thread_);
        thread_.start();
        OnThread(&context_, [&] {
            sink_ = new QAudioSink(device, format);
            io_ = sink_->start();
            pump_ = new QTimer;
            pump_->setInterval(10);
            QObject::connect(pump_, &QTimer::timeout, [this] { Feed(); });
            pump_->start();
        });
    }
    // The timer and sink are deleted on their own thread before that thread is stopped; the pump
    // goes first so no Feed runs on a sink being removed.
    ~QtWaveOut() override
    {
        OnThread(&context_, [&] {
            delete pump_;
            sink_->stop();
            delete sink_;
        });
        thread_.quit();
        thread_.wait();
    }
    // Write only queues the block; the pump timer on the device's thread does the writing, and
    // false comes when the sink gave no IO device.
    bool Write(WaveHeader* header) override
    {
        if (!io_)
            return false;
        queue_.Push(header);
        return true;
    }
    bool Reset() override
    {
        // Drops what the sink holds and starts it again for a new IO device. The progress into the
        // front block is forgotten, and every queued block is returned, played or not.
        OnThread(&context_, [&] {
            sink_->reset();
            io_ = sink_->start();
            offset_ = 0;
            queue_.ReturnAll();
        });
        return io_ != nullptr;
    }

private:
    // A block counts as played once the sink has taken all of it.
    void Feed()
    {
        // Each tick writes as much of the front block as the sink has room for, and offset_
        // carries the progress across ticks. With 4096-byte blocks and 1000 bytes free, the first
        // write covers bytes 0 to 999; the block goes back once offset_ reaches 4096.
        while (WaveHeader* h = queue_.Front()) {
            const qint64 free = sink_->bytesFree();
            if (free <= 0 || !io_)
                return;
            const qint64 n = std::min<qint64>(free, qint64(h->bufferLength) - offset_);
            const qint64 written = io_->write(reinterpret_cast<const char*>(h->data) + offset_, n);
            if (written <= 0)
                return;
            offset_ += written;
            if (offset_ >= qint64(h->bufferLength)) {
                offset_ = 0;
                queue_.ReturnFront();
            }
        }
    }

    QThread thread_;
    QObject context_;
    HeaderQueue queue_;
    QAudioSink* sink_ = nullptr;
    QIODevice* io_ = nullptr;
    QTimer* pump_ = nullptr;
    qint64 offset_ = 0;
};

class QtWaveIn final : public IWaveInDriver {
public:
    QtWaveIn(const QAudioDevice& device, const QAudioFormat& format, WaveDoneCallback done)
        : queue_(std::move(done))
    {
        thread_.setObjectName(QStringLiteral("audio in"));
        context_.moveToThread(&thread_);
        thread_.start();
        // The source is made on the device's thread but not started; Start does that.
        OnThread(&context_, [&] { source_ = new QAudioSource(device, format); });
    }
    ~QtWaveIn() override
    {
        OnThread(&context_, [&] {
            source_->stop();
            delete source_;
        });
        thread_.quit();
        thread_.wait();
    }
    bool AddBuffer(WaveHeader* header) override
    {
        // bytesRecorded is cleared so a reused block is filled from its start.
        header->bytesRecorded = 0;
        queue_.Push(header);
        return true;
    }
    bool Start() override
    {
        bool ok = false;
        OnThread(&context_, [&] {
            io_ = source_->start();
            ok = io_ != nullptr;
            if (ok)
                QObject::connect(io_, &QIODevice::readyRead, &context_, [this] { Take(); });
        });
        return ok;
    }
    bool Reset() override
    {
        OnThread(&context_, [&] {
            // What the source still holds is read into blocks first, so a part-filled block keeps
            // its bytes before all blocks are handed back.
            if (io_)
                Take();
            source_->stop();
            io_ = nullptr;
            queue_.ReturnAll();
        });
        return true;
    }

private:
    // Fills the front block with what the source has; a full block goes back.
    void Take()
    {
        // Blocks are filled in queue order, and only a full one goes back while recording; a
        // part-filled one waits for more data or for Reset.
        while (io_ && io_->bytesAvailable() > 0) {
            WaveHeader* h = queue_.Front();
            if (!h) {
                io_->readAll();   // no block queued: the sound is dropped, as a driver would
                return;
            }
            const qint64 n = io_->read(reinterpret_cast<char*>(h->data) + h->bytesRecorded,
                                       qint64(h->bufferLength) - h->bytesRecorded);
            if (n <= 0)
                return;
            h->bytesRecorded += uint32_t(n);
            if (h->bytesRecorded >= h->bufferLength)
                queue_.ReturnFront();
        }
    }

    QThread thread_;
    QObject context_;
    HeaderQueue queue_;
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
};

class QtWaveDriver final : public IWaveDriver {
public:
    // The device index is not used: the system's default output or input is always the one checked
    // and opened.
    bool CanPlay(int, const WaveFormat& format) override { return Supported(QMediaDevices::defaultAudioOutput(), format); }
    bool CanRecord(int, const WaveFormat& format) override { return Supported(QMediaDevices::defaultAudioInput(), format); }
    std::unique_ptr<IWaveOutDriver> OpenOut(int, const WaveFormat& wave, WaveDoneCallback done) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        // Supported checks the device; ToAudioFormat is run again to fill the format the driver is
        // made with.
        if (!Supported(device, wave) || !ToAudioFormat(wave, format))
            return nullptr;
        return std::make_unique<QtWaveOut>(device, format, std::move(done));
    }
    std::unique_ptr<IWaveInDriver> OpenIn(int, const WaveFormat& wave, WaveDoneCallback done) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        QAudioFormat format;
        if (!Supported(device, wave) || !ToAudioFormat(wave, format))
            return nullptr;
        return std::make_unique<QtWaveIn>(device, format, std::move(done));
    }
};

} // namespace

// One driver object serves every caller; it holds no state, and each open device owns its own
// thread.
IWaveDriver& QtSystemWaveDriver()
{
    static QtWaveDriver system;
    return system;
}
