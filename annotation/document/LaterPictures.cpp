#include "LaterPictures.h"

#include "BaseHelpers.h"
#include "DataStream.h"

#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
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

std::vector<std::pair<int32_t, uint32_t>> LargePictureRecords(const uint8_t* buffer, int32_t from, int32_t to,
                                                              uint32_t fromBytes)
{
    static constexpr char kPng[] = "\x89PNG\r\n\x1a\n";
    static constexpr char kJpeg[] = "\xff\xd8\xff";
    std::vector<std::pair<int32_t, uint32_t>> records;
    if (!buffer || from < 0)
        return records;
    constexpr int kHead = DataStream::kRecordHead;
    int64_t look = int64_t(from) + kHead;   // where a record's bytes may begin
    // Each signature's next place, searched again only once it is passed: one that never
    // comes is not looked for in the whole rest at every record.
    const uint8_t* png = nullptr;
    const uint8_t* jpeg = nullptr;
    bool pngGone = false;
    bool jpegGone = false;
    while (look < to) {
        if (!pngGone && png < buffer + look) {
            png = static_cast<const uint8_t*>(::memmem(buffer + look, size_t(to - look), kPng, 8));
            pngGone = !png;
        }
        if (!jpegGone && jpeg < buffer + look) {
            jpeg = static_cast<const uint8_t*>(::memmem(buffer + look, size_t(to - look), kJpeg, 3));
            jpegGone = !jpeg;
        }
        const uint8_t* found = png && jpeg ? std::min(png, jpeg) : png ? png : jpeg;
        if (!found)
            break;
        const int64_t at = found - buffer;
        const uint32_t n = uint32_t(found[-4]) | uint32_t(found[-3]) << 8 | uint32_t(found[-2]) << 16 |
                           uint32_t(found[-1]) << 24;
        if (found[-kHead] != DataStream::kPictureBytes || n < fromBytes || at + int64_t(n) > to) {
            look = at + 1;
            continue;
        }
        records.emplace_back(int32_t(at), n);
        look = at + int64_t(n) + kHead;
    }
    return records;
}

struct LaterPictures::Copies {
    static constexpr uint32_t kFromBytes = 1 << 20;
    static constexpr uint32_t kPart = 4 << 20;
    std::mutex mutex;
    std::unordered_map<int32_t, QByteArray> ready;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};

    void Make(const uint8_t* buffer, int32_t from, int32_t to)
    {
        for (const auto& [at, n] : LargePictureRecords(buffer, from, to, kFromBytes)) {
            if (stop.load(std::memory_order_relaxed))
                break;
            QByteArray bytes(qsizetype(n), Qt::Uninitialized);
            AskForLargePages(bytes.data(), bytes.size());
            // In parts: the reading may end meanwhile, and its end waits only for the part.
            for (uint32_t copied = 0; copied < n && !stop.load(std::memory_order_relaxed); copied += kPart)
                std::memcpy(bytes.data() + copied, buffer + at + copied, std::min(kPart, n - copied));
            if (stop.load(std::memory_order_relaxed))
                break;
            const std::lock_guard<std::mutex> lock(mutex);
            ready.emplace(at, std::move(bytes));
        }
        done.store(true, std::memory_order_release);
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
    StopPreparing();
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
    const std::lock_guard<std::mutex> lock(g_decodePauseMutex);
    g_decodePause = std::move(pause);
}

void LaterPictures::Prepare(const uint8_t* buffer, int32_t from, int32_t to)
{
    StopPreparing();
    if (!buffer || to - from < int32_t(Copies::kFromBytes))
        return;
    copies_ = std::make_shared<Copies>();
    copier_ = std::thread([copies = copies_, buffer, from, to] { copies->Make(buffer, from, to); });
}

bool LaterPictures::Preparing() const
{
    return copies_ && !copies_->done.load(std::memory_order_acquire);
}

bool LaterPictures::Prepared(int32_t offset, uint32_t n, QByteArray& bytes)
{
    if (!copies_)
        return false;
    const std::lock_guard<std::mutex> lock(copies_->mutex);
    const auto it = copies_->ready.find(offset);
    if (it == copies_->ready.end() || uint32_t(it->second.size()) != n)
        return false;
    bytes = std::move(it->second);
    copies_->ready.erase(it);
    return true;
}

void LaterPictures::StopPreparing()
{
    if (!copies_)
        return;
    copies_->stop = true;
    if (copier_.joinable())
        copier_.join();
    copies_.reset();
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
        for (const Decoded& picture : done)
            shared_->giving.push_back(picture.stored.constData());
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
