// Pictures whose pixels are decoded on a worker while they already sit in a document. They
// are found by the stored bytes they share, so that copies made meanwhile (undo's, a
// clone of their page) get the pixels too.
#include "DataStream.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Fresh memory costs a fault per page, and faults are taken as well on several threads.
void CopyOnThreads(char* into, const char* from, size_t n)
{
    // Splits the copy into parts of at least 16 MB, no more parts than the ideal thread count: 40
    // MB on 8 threads gives 3 parts of about 13.3 MB each, while 16 MB or less is one plain
    // memcpy.
    constexpr size_t kPart = size_t(16) << 20;
    const size_t parts = std::min<size_t>((n + kPart - 1) / kPart, size_t(std::max(1, QThread::idealThreadCount())));
    if (parts < 2) {
        std::memcpy(into, from, n);
        return;
    }
    const size_t each = (n + parts - 1) / parts;
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < parts; ++i) {
        const size_t at = i * each;
        // The last part is clipped by min(each, n - at), since each is rounded up.
        helpers.emplace_back([=] { std::memcpy(into + at, from + at, std::min(each, n - at)); });
    }
    // The calling thread copies the first part while the helpers copy theirs, and the joins below
    // make sure every byte is in place before returning.
    std::memcpy(into, from, each);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

// Keyed by the address of the stored bytes' data, which copies of that QByteArray share; each
// entry lists the live UndecodedPictures of those bytes, so GivePicture can fill them all.
struct PicturesToCome {
    struct Entry {
        QByteArray stored;   // held, so that its address names no other bytes meanwhile
        std::vector<UndecodedPicture*> holders;
    };
    std::mutex mutex;
    std::unordered_map<const char*, Entry> entries;
    // Mirrors entries.size(), so attach and detach skip the lock while nothing is awaited.
    std::atomic<size_t> count{0};

    static PicturesToCome& Get()
    {
        // Never destroyed: pictures may outlive every static.
        static auto* const toCome = new PicturesToCome;
        return *toCome;
    }
    // Under the lock.
    Entry* find(const QByteArray& stored)
    {
        // Empty bytes never match an entry; AwaitPicture never adds them.
        const auto it = stored.isEmpty() ? entries.end() : entries.find(stored.constData());
        return it == entries.end() ? nullptr : &it->second;
    }
    void erase(const QByteArray& stored)
    {
        entries.erase(stored.constData());
        count.store(entries.size(), std::memory_order_release);
    }
    void attach(UndecodedPicture* picture)
    {
        // A picture made before AwaitPicture for its bytes is not attached and never receives
        // pixels.
        if (count.load(std::memory_order_acquire) == 0)
            return;
        const std::lock_guard<std::mutex> lock(mutex);
        if (Entry* entry = find(picture->stored_))
            entry->holders.push_back(picture);
    }
    static void fill(UndecodedPicture* picture, const QImage& pixels) { picture->take(pixels); }
    void detach(UndecodedPicture* picture)
    {
        if (count.load(std::memory_order_acquire) == 0)
            return;
        const std::lock_guard<std::mutex> lock(mutex);
        if (Entry* entry = find(picture->stored_))
            std::erase(entry->holders, picture);
    }
};

UndecodedPicture::UndecodedPicture(QByteArray stored) : stored_(std::move(stored))
{
    PicturesToCome::Get().attach(this);
}

UndecodedPicture::UndecodedPicture(const UndecodedPicture& other)
    : QImage(other), stored_(other.stored_), filled_(other.filled_)
{
    PicturesToCome::Get().attach(this);
}

// Leaves the entry of its old bytes before joining the entry of the new ones, so no entry keeps a
// pointer to a picture that no longer holds its bytes.
UndecodedPicture& UndecodedPicture::operator=(const UndecodedPicture& other)
{
    if (this == &other)
        return *this;
    PicturesToCome::Get().detach(this);
    QImage::operator=(other);
    stored_ = other.stored_;
    filled_ = other.filled_;
    PicturesToCome::Get().attach(this);
    return *this;
}

UndecodedPicture::~UndecodedPicture()
{
    PicturesToCome::Get().detach(this);
}

// filled_ keeps the key of the pixels as given; once they are changed the key differs, HoldsStored
// turns false and the picture no longer saves as its stored bytes.
void UndecodedPicture::take(const QImage& pixels)
{
    QImage::operator=(pixels);
    filled_ = cacheKey();
}

const UndecodedPicture* StoredOnly(const QImage* image)
{
    const auto* undecoded = dynamic_cast<const UndecodedPicture*>(image);
    return undecoded && undecoded->HoldsStored() ? undecoded : nullptr;
}

void AwaitPicture(const QByteArray& stored)
{
    if (stored.isEmpty())
        return;
    PicturesToCome& toCome = PicturesToCome::Get();
    const std::lock_guard<std::mutex> lock(toCome.mutex);
    // A second call for the same bytes keeps the first entry and its holders.
    toCome.entries.try_emplace(stored.constData(), PicturesToCome::Entry{stored, {}});
    toCome.count.store(toCome.entries.size(), std::memory_order_release);
}

bool IsPictureToCome(const QImage* image)
{
    const auto* undecoded = dynamic_cast<const UndecodedPicture*>(image);
    // A picture that already has pixels is no longer to come.
    if (!undecoded || !undecoded->isNull())
        return false;
    PicturesToCome& toCome = PicturesToCome::Get();
    const std::lock_guard<std::mutex> lock(toCome.mutex);
    return toCome.find(undecoded->Stored()) != nullptr;
}

bool PictureWanted(const QByteArray& stored)
{
    PicturesToCome& toCome = PicturesToCome::Get();
    const std::lock_guard<std::mutex> lock(toCome.mutex);
    const PicturesToCome::Entry* entry = toCome.find(stored);
    return entry && !entry->holders.empty();
}

void GivePicture(const QByteArray& stored, const QImage& pixels)
{
    PicturesToCome& toCome = PicturesToCome::Get();
    const std::lock_guard<std::mutex> lock(toCome.mutex);
    PicturesToCome::Entry* entry = toCome.find(stored);
    if (!entry)
        return;
    // Null pixels leave every holder undecoded, but the entry is erased either way, so pictures
    // made later are not attached.
    if (!pixels.isNull())
        for (UndecodedPicture* holder : entry->holders)
            PicturesToCome::fill(holder, pixels);
    toCome.erase(stored);
}

void ForgetPicture(const QByteArray& stored)
{
    PicturesToCome& toCome = PicturesToCome::Get();
    const std::lock_guard<std::mutex> lock(toCome.mutex);
    if (toCome.find(stored))
        toCome.erase(stored);
}

std::unique_ptr<QImage> DataStream::pictureToCome(const QByteArray& png, int64_t pixels)
{
    // nullptr tells the reader to decode the picture at once.
    if (!decodeLater_ || pixels < decodeLaterFrom_)
        return nullptr;
    // Bytes of its own: the stream's buffer goes when the reading ends.
    QByteArray stored(png.size(), Qt::Uninitialized);
    AskForLargePages(stored.data(), stored.size());
    CopyOnThreads(stored.data(), png.constData(), size_t(png.size()));
    // Registered before the picture is made, so its constructor attaches it, and before the worker
    // is handed the bytes, so a quick GivePicture cannot find the entry without this holder.
    AwaitPicture(stored);
    auto image = std::make_unique<UndecodedPicture>(stored);
    decodeLater_(stored);
    return image;
}
