#include "WindowMemory.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif

WindowMemoryWarmer::~WindowMemoryWarmer()
{
    Finish();
}

void WindowMemoryWarmer::Start(QWidget* window)
{
#if defined(__linux__)
    if (!window || !window->isWindow() || worker_.joinable() || window->size().isEmpty())
        return;
    // The backing store exists once the native window does; sized now, the first paint
    // finds it at the size it wants and keeps it.
    window->winId();
    QBackingStore* store = window->backingStore();
    if (!store)
        return;
    if (store->size() != window->size())
        store->resize(window->size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull())
        return;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    const auto begin = reinterpret_cast<uintptr_t>(image->constBits()) & ~uintptr_t(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(image->constBits()) + uintptr_t(image->sizeInBytes());
    // Mapping for writing neither reads nor changes a byte; a kernel without it (before
    // 5.14) refuses, and the first paint maps the pages as before.
    worker_ = std::thread([begin, end] {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    });
#else
    (void)window;
#endif
}

void WindowMemoryWarmer::Finish()
{
    if (worker_.joinable())
        worker_.join();
}
