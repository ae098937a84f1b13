#include "LaterPictures.h"

#include "BaseHelpers.h"
#include "DataStream.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace {

std::function<void()> g_decodePause;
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
    bool decoding = false;
    bool stop = false;
};

LaterPictures::LaterPictures(std::function<void()> beforeFill, std::function<void(int undecoded)> arrived)
    : shared_(std::make_shared<Shared>()),
      beforeFill_(std::move(beforeFill)),
      arrived_(std::move(arrived)),
      context_(std::make_unique<QObject>())
{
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
    for (const QByteArray& stored : kept_)
        ForgetPicture(stored);
}

void LaterPictures::SetDecodePauseForTests(std::function<void()> pause)
{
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
    worker_ = std::thread([shared = shared_, context = context_.get(), this] {
        for (;;) {
            QByteArray stored;
            {
                std::unique_lock<std::mutex> lock(shared->mutex);
                shared->changed.wait(lock, [&] { return shared->stop || !shared->queue.empty(); });
                if (shared->stop)
                    return;
                stored = shared->queue.front();
                shared->queue.pop_front();
                shared->decoding = true;
            }
            if (g_decodePause)
                g_decodePause();
            Decoded done = DecodeOne(stored);
            {
                const std::lock_guard<std::mutex> lock(shared->mutex);
                shared->done.push_back(std::move(done));
                shared->decoding = false;
            }
            shared->changed.notify_all();
            // The context lives until this thread is joined.
            QMetaObject::invokeMethod(context, [this] { Deliver(); }, Qt::QueuedConnection);
        }
    });
}

bool LaterPictures::Busy() const
{
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->decoding || !shared_->queue.empty() || !shared_->done.empty();
}

void LaterPictures::Finish()
{
    std::deque<QByteArray> left;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        left.swap(shared_->queue);
    }
    std::vector<Decoded> here;
    for (const QByteArray& stored : left)
        here.push_back(DecodeOne(stored));
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->changed.wait(lock, [&] { return !shared_->decoding; });
        for (Decoded& done : here)
            shared_->done.push_back(std::move(done));
    }
    Deliver();
}

void LaterPictures::SetKeep(bool keep)
{
    keep_ = keep;
    if (keep)
        return;
    for (const QByteArray& stored : kept_)
        ForgetPicture(stored);
    kept_.clear();
}

void LaterPictures::Deliver()
{
    std::vector<Decoded> done;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        done.swap(shared_->done);
    }
    if (done.empty())
        return;
    if (beforeFill_)
        beforeFill_();
    int undecoded = 0;
    for (const Decoded& picture : done) {
        const bool given = picture.wanted && PictureWanted(picture.stored);
        if (given && picture.pixels.isNull())
            ++undecoded;
        const bool keep = keep_ && given && !picture.pixels.isNull();
        GivePicture(picture.stored, picture.pixels, keep);
        if (keep)
            kept_.push_back(picture.stored);
    }
    if (arrived_)
        arrived_(undecoded);
}
