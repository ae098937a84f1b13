/*
 * Supplies the program's millisecond tick and the primary screen size, each of which can be
 * replaced through a setter. One mutex guards both overrides. Tick copies the current source under
 * the lock and calls it after releasing the lock. ScreenSize returns a valid override first, then
 * the primary screen's logical size, and finally a fixed 1024 x 768.
 */
#include "Clock.h"

#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <memory>
#include <mutex>

namespace {

std::mutex g_mutex;
std::shared_ptr<std::function<uint32_t()>> g_tickSource;   // guarded by g_mutex
QSize g_screenOverride;                                    // guarded by g_mutex

} // namespace

uint32_t Tick()
{
    std::shared_ptr<std::function<uint32_t()>> source;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The copy keeps the function alive if SetTickSource resets it mid-call, and calling it
        // unlocked lets the source itself call Tick without deadlocking.
        source = g_tickSource;
    }
    if (source)
        return (*source)();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    // Narrowing keeps only the low 32 bits, so 4294967396 ms reads as 100.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void SetTickSource(std::function<uint32_t()> source)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (source)
        g_tickSource = std::make_shared<std::function<uint32_t()>>(std::move(source));
    else
        g_tickSource.reset();
}

QSize ScreenSize()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_screenOverride.isValid())
            return g_screenOverride;
    }
    // Without a QGuiApplication, for instance under a plain QCoreApplication, no screen is queried
    // and the fixed size is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Logical pixels, as widgets and the pointer use them; back buffers multiply by the
        // window's pixel ratio themselves.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->geometry().size();
    }
    return QSize(1024, 768);
}

void SetScreenSizeForTests(QSize size)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_screenOverride = size.isValid() ? size : QSize();
}
