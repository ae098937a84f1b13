/*
 * The hidraw library is loaded on first use; HidrawBackend finds board-key devices through it and
 * opens them. Start runs Run on a thread of its own. Each pass of Run checks the stop flag under
 * the mutex, rescans at most once per m_rescanMs and opens paths it does not yet hold. It then
 * reads each open device with a timeout and queues every report to the reader's own thread for the
 * sink. Stop sets the flag, wakes a waiting scan and joins.
 */
#include "BoardKeyReader.h"

#include "SystemLibrary.h"

#include <QMetaObject>

#include <hidapi/hidapi.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace {

// The hidraw library, and udev behind it, is loaded when the reader first looks for a
// board, on its own thread: the program starts without mapping either.
constexpr const char* kHidrawLibrary = "libhidapi-hidraw.so.0";

struct HidApi {
    decltype(&hid_init) init = nullptr;
    decltype(&hid_enumerate) enumerate = nullptr;
    decltype(&hid_free_enumeration) freeEnumeration = nullptr;
    decltype(&hid_open_path) openPath = nullptr;
    decltype(&hid_read_timeout) readTimeout = nullptr;
    decltype(&hid_close) close = nullptr;
};

// Loaded and initialised once per process, kept to its end; null, after one warning, when
// the library or one of its functions is missing, and the board's keys stay off.
const HidApi* Hid()
{
    // A function-local static is initialised once even when threads race. Every later call returns
    // the same pointer, a null one included, so a missing library warns only once.
    static const HidApi* const api = []() -> const HidApi* {
        void* library = OpenSystemLibrary(kHidrawLibrary, "The board's keys are off");
        if (!library)
            return nullptr;
        // Static so the table outlives the lambda that fills it.
        static HidApi loaded;
        if (!ResolveFunction(library, "hid_init", loaded.init) ||
            !ResolveFunction(library, "hid_enumerate", loaded.enumerate) ||
            !ResolveFunction(library, "hid_free_enumeration", loaded.freeEnumeration) ||
            !ResolveFunction(library, "hid_open_path", loaded.openPath) ||
            !ResolveFunction(library, "hid_read_timeout", loaded.readTimeout) ||
            !ResolveFunction(library, "hid_close", loaded.close)) {
            SayLibraryLacksAFunction(kHidrawLibrary, "The board's keys are off");
            return nullptr;
        }
        // hid_init returns 0 on success; any other value leaves the keys off.
        if (loaded.init() != 0) {
            qWarning("The board's keys are off: %s could not start", kHidrawLibrary);
            return nullptr;
        }
        return &loaded;
    }();
    return api;
}

constexpr unsigned short kUsagePageDigitizer = 0x0D;
constexpr unsigned short kUsageBoardKeys = 0x04;
// Longer than any board report, so a report is never cut.
constexpr size_t kReadBuffer = 256;

class HidrawDevice : public IHidDevice {
public:
    HidrawDevice(const HidApi* api, hid_device* device) : m_api(api), m_device(device) {}
    ~HidrawDevice() override { m_api->close(m_device); }
    int Read(uint8_t* buf, size_t size, int timeoutMs) override
    {
        return m_api->readTimeout(m_device, buf, size, timeoutMs);
    }

private:
    const HidApi* m_api;
    hid_device* m_device;
};

// The library stays initialised for the life of the process: another reader may come.
class HidrawBackend : public IHidBackend {
public:
    std::vector<std::string> FindBoardKeyDevices() override
    {
        std::vector<std::string> paths;
        const HidApi* api = Hid();
        if (!api)
            return paths;
        // Zero vendor and product ids list every device.
        hid_device_info* all = api->enumerate(0, 0);
        for (hid_device_info* d = all; d; d = d->next) {
            // One entry per top-level collection: a device may list several usages.
            if (d->usage_page == kUsagePageDigitizer && d->usage == kUsageBoardKeys && d->path &&
                std::find(paths.begin(), paths.end(), d->path) == paths.end())
                paths.emplace_back(d->path);
        }
        // The list is freed only after the matching paths are copied into strings.
        api->freeEnumeration(all);
        return paths;
    }
    std::unique_ptr<IHidDevice> Open(const std::string& path) override
    {
        const HidApi* api = Hid();
        if (!api)
            return nullptr;
        hid_device* device = api->openPath(path.c_str());
        if (!device)
            return nullptr;
        return std::make_unique<HidrawDevice>(api, device);
    }
};

} // namespace

std::unique_ptr<IHidBackend> CreateHidrawBackend()
{
    return std::make_unique<HidrawBackend>();
}

BoardKeyReader::BoardKeyReader(std::unique_ptr<IHidBackend> backend, ReportSink sink, int rescanMs, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_sink(std::move(sink)), m_rescanMs(std::max(1, rescanMs))
{
}

BoardKeyReader::~BoardKeyReader()
{
    Stop();
}

void BoardKeyReader::Start()
{
    // A second Start while the thread runs, or a reader with no backend, does nothing.
    if (m_thread.joinable() || !m_backend)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared under the mutex, so the flag left by an earlier Stop does not end the new thread
        // at once.
        m_stop = false;
    }
    m_thread = std::thread([this] { Run(); });
}

void BoardKeyReader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex before the notify, so a WaitForStop about to sleep cannot miss it.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool BoardKeyReader::WaitForStop(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // True when a stop came within ms, false on timeout; the predicate also catches a stop set
    // before the wait began.
    return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void BoardKeyReader::Run()
{
    struct Open {
        std::string path;
        std::unique_ptr<IHidDevice> device;
    };
    std::vector<Open> open;
    std::set<std::string> refused;   // reported once, tried again on every scan
    // Backdated, so the first pass scans at once.
    auto lastScan = std::chrono::steady_clock::now() - std::chrono::hours(1);
    uint8_t buf[kReadBuffer];

    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastScan >= std::chrono::milliseconds(m_rescanMs)) {
            lastScan = now;
            for (const std::string& path : m_backend->FindBoardKeyDevices()) {
                if (std::any_of(open.begin(), open.end(), [&](const Open& o) { return o.path == path; }))
                    continue;
                if (auto device = m_backend->Open(path)) {
                    open.push_back({path, std::move(device)});
                    // A path that opens again is forgotten as refused, so a later refusal warns
                    // again.
                    refused.erase(path);
                } else if (refused.insert(path).second) {
                    qWarning("The board's keys at %s cannot be read (no access?)", path.c_str());
                }
            }
            // Atomic, so tests may read it from another thread.
            m_openCount = int(open.size());
        }
        if (open.empty()) {
            // With nothing open the thread sleeps one rescan interval, but a Stop wakes it at
            // once.
            if (WaitForStop(m_rescanMs))
                break;
            continue;
        }
        // With one board a read waits long; with several each gets a short turn.
        const int timeout = open.size() == 1 ? 200 : 20;
        for (size_t i = 0; i < open.size();) {
            const int n = open[i].device->Read(buf, sizeof buf, timeout);
            // A negative read drops the device, and its destructor closes it. i stays put because
            // the next device has moved into its place.
            if (n < 0) {
                open.erase(open.begin() + long(i));
                m_openCount = int(open.size());
                continue;
            }
            if (n > 0) {
                // The bytes are copied out before the buffer is reused for the next device's read.
                const QByteArray report(reinterpret_cast<const char*>(buf), n);
                // Queued to the thread that owns the reader, so the sink never runs on the reading
                // thread; the report is captured by value.
                QMetaObject::invokeMethod(
                    this,
                    [this, report] {
                        if (m_sink)
                            m_sink(report);
                    },
                    Qt::QueuedConnection);
            }
            ++i;
        }
    }
    // Devices are closed on the reading thread before it ends.
    open.clear();
    m_openCount = 0;
}
