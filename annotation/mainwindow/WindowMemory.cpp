#include "WindowMemory.h"

#include <QBackingStore>
#include <QEvent>
#include <QResizeEvent>
#include <QImage>
#include <QWidget>
#include <QWindow>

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
    // A window with a native window may have painted into its store already.
    if (window->isVisible() || window->testAttribute(Qt::WA_WState_Created))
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
    const uintptr_t first = reinterpret_cast<uintptr_t>(image->constBits());
    const auto step = uintptr_t(page);
    // The pages are mapped for writing in one call (a kernel before 5.14 refuses, and the
    // writes below map them), then written once each: under a hypervisor that shadows page
    // tables, a page's first write costs as much again as its mapping. Fresh store memory
    // is zero and a zero is written: nothing the first paint finds changes. Nothing else
    // reaches the store until Finish.
    size_ = window->size();
    worker_ = std::thread([begin, end, first, step] {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
        for (uintptr_t at = first; at < end; at = (at & ~(step - 1)) + step)
            *reinterpret_cast<volatile unsigned char*>(at) = 0;
    });
    // The window is mapped without waiting; it is painted only once exposed or updated.
    watchedWidget_ = window;
    watchedWindow_ = window->windowHandle();
    watchedWidget_->installEventFilter(this);
    if (watchedWindow_)
        watchedWindow_->installEventFilter(this);
#else
    (void)window;
#endif
}

void WindowMemoryWarmer::Finish()
{
    if (worker_.joinable())
        worker_.join();
    if (watchedWidget_)
        watchedWidget_->removeEventFilter(this);
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWidget_.clear();
    watchedWindow_.clear();
}

bool WindowMemoryWarmer::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Resize:
        // The first showing delivers the size the window had when the worker began: the
        // store keeps its memory, and the worker may go on while the window is mapped.
        if (static_cast<QResizeEvent*>(e)->size() != size_)
            Finish();
        break;
    case QEvent::Expose:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
    case QEvent::Hide:
    case QEvent::PlatformSurface:   // the native window and its store are about to go
        Finish();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
