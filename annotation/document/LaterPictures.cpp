#include "LaterPictures.h"

#include "BaseHelpers.h"
#include "DataStream.h"

#include <QObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// Set by tests while workers run: each worker takes its own copy under the lock.
std::mutex g_decodePauseMutex;
std::function<void()> g_decodePause;

std::function<void()> DecodePause()
{
    const std::lock_guard<std::mutex> lock(g_decodePauseMutex);
    return g_decodePause;
}
bool g_off = false;

struct Decoded {
    QByteArray stored;
    QImage pixels;
    bool wanted = false;
};

Decoded DecodeOne(const QByteArray& stored)
{
    Decoded done{stored, QImage(), PictureWanted(stored)};
    if (!done.wanted)
        return done;
    if (const auto image = ImageFromMemory(reinterpret_cast<const uint8_t*>(stored.constData()), int(stored.size())))
        done.pixels = *image;
    // As a picture decoded while read: a save writes its bytes again.
    KeepPictureBytes(done.pixels, stored);
    return done;
}

} // namespace

struct LaterPictures::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    std::vector<Decoded> done;
    // Bytes of the pictures being decoded (by the worker or a waiter), and of those being
    // given on the owner's thread.
    std::vector<const char*> decoding;
    std::vector<const char*> giving;
    bool stop = false;   // the owner is going: nothing is given any more
    LaterPictures* owner = nullptr;

    // The rest under the lock.
    static void Drop(std::vector<const char*>& keys, const QByteArray& stored)
    {
        if (const auto it = std::find(keys.begin(), keys.end(), stored.constData()); it != keys.end())
            keys.erase(it);
    }
    bool Pending(const QByteArray& stored) const
    {
        const char* key = stored.constData();
        const auto same = [key](const QByteArray& other) { return other.constData() == key; };
        return std::any_of(queue.begin(), queue.end(), same)
               || std::find(decoding.begin(), decoding.end(), key) != decoding.end()
               || std::any_of(done.begin(), done.end(), [&](const Decoded& d) { return same(d.stored); })
               || std::find(giving.begin(), giving.end(), key) != giving.end();
    }
    // A picture decoded, to be given on the owner's thread.
    void Finished(Decoded decoded)
    {
        Drop(decoding, decoded.stored);
        if (stop) {
            ForgetPicture(decoded.stored);
        } else {
            done.push_back(std::move(decoded));
            // The context lives until the owner sets stop, which waits for this lock.
            QMetaObject::invokeMethod(owner->context_.get(), [owner = owner] { owner->Deliver(); },
                                      Qt::QueuedConnection);
        }
        changed.notify_all();
    }
};

LaterPictures::LaterPictures(std::function<void()> beforeFill, std::function<void(int undecoded)> arrived)
    : shared_(std::make_shared<Shared>()),
      beforeFill_(std::move(beforeFill)),
      arrived_(std::move(arrived)),
      context_(std::make_unique<QObject>())
{
    shared_->owner = this;
}

LaterPictures::~LaterPictures()
{
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
        for (const QByteArray& stored : shared_->queue)
            ForgetPicture(stored);
        shared_->queue.clear();
    }
    shared_->changed.notify_all();
    if (worker_.joinable())
        worker_.join();
    // Queued deliveries go with their context.
    context_.reset();
    for (const Decoded& done : shared_->done)
        ForgetPicture(done.stored);
}

void LaterPictures::SetDecodePauseForTests(std::function<void()> pause)
{
    const std::lock_guard<std::mutex> lock(g_decodePauseMutex);
    g_decodePause = std::move(pause);
}

void LaterPictures::SetOffForTests(bool off)
{
    g_off = off;
}

bool LaterPictures::IsOff()
{
    return g_off;
}

void LaterPictures::Decode(const QByteArray& stored)
{
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->queue.push_back(stored);
    }
    shared_->changed.notify_all();
    if (worker_.joinable())
        return;
    // One worker for as long as this lives: it waits while there is nothing to decode.
    worker_ = std::thread([shared = shared_] {
        for (;;) {
            QByteArray stored;
            {
                std::unique_lock<std::mutex> lock(shared->mutex);
                shared->changed.wait(lock, [&] { return shared->stop || !shared->queue.empty(); });
                if (shared->stop)
                    return;
                stored = shared->queue.front();
                shared->queue.pop_front();
                shared->decoding.push_back(stored.constData());
            }
            if (const std::function<void()> pause = DecodePause())
                pause();
            Decoded done = DecodeOne(stored);
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->Finished(std::move(done));
        }
    });
}

bool LaterPictures::Busy() const
{
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return !shared_->decoding.empty() || !shared_->queue.empty() || !shared_->done.empty();
}

std::function<bool(const std::function<bool()>&)> LaterPictures::Waiter(std::vector<QByteArray> stored) const
{
    return [shared = shared_, stored = std::move(stored)](const std::function<bool()>& cancelled) {
        const auto wanted = [&](const QByteArray& bytes) {
            return std::any_of(stored.begin(), stored.end(),
                               [&](const QByteArray& one) { return one.constData() == bytes.constData(); });
        };
        std::unique_lock<std::mutex> lock(shared->mutex);
        for (;;) {
            if (shared->stop || (cancelled && cancelled()))
                return false;
            // One the worker has not begun is decoded here, beside the worker's.
            if (const auto next = std::find_if(shared->queue.begin(), shared->queue.end(), wanted);
                next != shared->queue.end()) {
                const QByteArray one = *next;
                shared->queue.erase(next);
                shared->decoding.push_back(one.constData());
                lock.unlock();
                Decoded done = DecodeOne(one);
                lock.lock();
                shared->Finished(std::move(done));
                continue;
            }
            if (std::none_of(stored.begin(), stored.end(), [&](const QByteArray& one) { return shared->Pending(one); }))
                return true;
            shared->changed.wait_for(lock, std::chrono::milliseconds(20));
        }
    };
}

void LaterPictures::SetReading(bool reading)
{
    reading_ = reading;
    // What came meanwhile is given from the event loop, as it would have been.
    if (!reading)
        QMetaObject::invokeMethod(context_.get(), [this] { Deliver(); }, Qt::QueuedConnection);
}

void LaterPictures::Deliver()
{
    if (reading_)
        return;
    std::vector<Decoded> done;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        done.swap(shared_->done);
        for (const Decoded& picture : done)
            shared_->giving.push_back(picture.stored.constData());
    }
    if (done.empty())
        return;
    if (beforeFill_)
        beforeFill_();
    int undecoded = 0;
    for (const Decoded& picture : done) {
        if (picture.wanted && PictureWanted(picture.stored) && picture.pixels.isNull())
            ++undecoded;
        GivePicture(picture.stored, picture.pixels);
    }
    // Given: a waiter may draw them from now on (what arrived does may wait for events).
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        for (const Decoded& picture : done)
            Shared::Drop(shared_->giving, picture.stored);
    }
    shared_->changed.notify_all();
    if (arrived_)
        arrived_(undecoded);
}
