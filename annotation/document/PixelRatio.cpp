#include "PixelRatio.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pixels {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

void FreePicture(void* memory)
{
    std::free(memory);
}

// Bytes of a picture with 32 bits per pixel, and of the large pages that hold it.
qint64 PictureBytes(QSize device)
{
    return qint64(device.width()) * 4 * device.height();
}
size_t RoundedToLargePages(qint64 bytes)
{
    return (size_t(bytes) + kLargePage - 1) / kLargePage * kLargePage;
}

void* LargePageMemory(size_t rounded)
{
    void* memory = std::aligned_alloc(kLargePage, rounded);
#if defined(MADV_HUGEPAGE)
    if (memory)
        madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}

// The pictures made ahead. Taken under the lock; the worker adds each as it is mapped.
class PreparedPictures {
public:
    ~PreparedPictures() { Release(); }

    void Release()
    {
        std::thread worker;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            active_.store(false, std::memory_order_release);
            worker.swap(worker_);
        }
        if (worker.joinable())
            worker.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (void* memory : ready_)
            std::free(memory);
        ready_.clear();
        pending_ = 0;
        changed_.notify_all();
    }

    void Prepare(QSize device, int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (pending_ > 0 || !ready_.empty())
            return;
        // The worker of an earlier request whose pictures are all taken has ended, or is
        // about to.
        std::thread ended;
        ended.swap(worker_);
        lock.unlock();
        if (ended.joinable())
            ended.join();
        lock.lock();
        if (pending_ > 0 || !ready_.empty() || worker_.joinable())
            return;
        size_ = device;
        pending_ = count;
        active_.store(true, std::memory_order_release);
        const size_t rounded = RoundedToLargePages(PictureBytes(device));
        worker_ = std::thread([this, rounded, count] {
            for (int i = 0; i < count; ++i) {
                void* memory = LargePageMemory(rounded);
                if (memory) {
                    // Each page written once: under a hypervisor that shadows page tables a
                    // page's first write costs as much as its mapping, in large pages too.
                    for (size_t at = 0; at < rounded; at += 4096)
                        static_cast<volatile unsigned char*>(memory)[at] = 0;
                }
                std::lock_guard<std::mutex> lock(mutex_);
                --pending_;
                if (memory)
                    ready_.push_back(memory);
                changed_.notify_all();
            }
        });
    }

    // Memory for a picture of that size, or null when none was made for it.
    void* Take(QSize device)
    {
        if (!active_.load(std::memory_order_acquire))
            return nullptr;
        std::unique_lock<std::mutex> lock(mutex_);
        if (device != size_)
            return nullptr;
        changed_.wait(lock, [this] { return !ready_.empty() || pending_ == 0; });
        if (ready_.empty()) {
            active_.store(false, std::memory_order_release);
            return nullptr;
        }
        void* memory = ready_.back();
        ready_.pop_back();
        if (ready_.empty() && pending_ == 0)
            active_.store(false, std::memory_order_release);
        return memory;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> active_{false};
    QSize size_;
    int pending_ = 0;
    std::vector<void*> ready_;
    std::thread worker_;
};

PreparedPictures& Prepared()
{
    static PreparedPictures prepared;
    return prepared;
}

} // namespace

void ReleasePreparedPictures()
{
    Prepared().Release();
}

void PreparePictures(QSize device, int count)
{
    if (device.isEmpty() || count <= 0 || PictureBytes(device) < qint64(kLargePage) ||
        PictureBytes(device) > (qint64(1) << 31))
        return;
    Prepared().Prepare(device, count);
}

QImage NewPicture(QSize device, QImage::Format format)
{
    if (device.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    // Rows of whole 32-bit words, as QImage lays them out itself.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 rowBytes = ((qint64(device.width()) * depth + 31) / 32) * 4;
    const qint64 bytes = rowBytes * device.height();
    if (depth < 8 || bytes < qint64(kLargePage) || rowBytes > qint64(INT_MAX) || bytes > (qint64(1) << 31))
        return QImage(device, format);
    void* memory = depth == 32 ? Prepared().Take(device) : nullptr;
    if (!memory)
        memory = LargePageMemory(RoundedToLargePages(bytes));
    if (!memory)
        return QImage(device, format);
    QImage picture(static_cast<uchar*>(memory), device.width(), device.height(), qsizetype(rowBytes), format,
                   FreePicture, memory);
    if (picture.isNull())
        std::free(memory);
    return picture;
}

} // namespace pixels
