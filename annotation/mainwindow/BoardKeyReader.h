#pragma once
// Reads the board's own key reports (HID usage page 0x0D, usage 0x04) on a thread of its
// own and hands each report to the UI thread. A board that goes away is looked for again
// every two seconds, so one that is plugged in later is opened then. The thread is
// stopped and joined when the reader goes.

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One open device.
class IHidDevice {
public:
    virtual ~IHidDevice() = default;
    // Bytes read into buf (report id first), 0 when nothing came within timeoutMs, below 0
    // when the device is gone.
    virtual int Read(uint8_t* buf, size_t size, int timeoutMs) = 0;
};

// Finds and opens the devices that carry board keys.
class IHidBackend {
public:
    virtual ~IHidBackend() = default;
    virtual std::vector<std::string> FindBoardKeyDevices() = 0;
    // Null when the device cannot be opened (gone, or no access).
    virtual std::unique_ptr<IHidDevice> Open(const std::string& path) = 0;
};

// The system's devices through hidapi's hidraw backend, which leaves the board to the kernel.
std::unique_ptr<IHidBackend> CreateHidrawBackend();

class BoardKeyReader : public QObject {
    Q_OBJECT
public:
    using ReportSink = std::function<void(const QByteArray&)>;

    // sink runs on the thread that made the reader, once per report.
    BoardKeyReader(std::unique_ptr<IHidBackend> backend, ReportSink sink, int rescanMs = 2000,
                   QObject* parent = nullptr);
    ~BoardKeyReader() override;

    void Start();
    // Stops and joins the thread; reports not yet delivered are dropped.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }
    // Devices open now (read by tests).
    int OpenDevices() const { return m_openCount.load(); }

private:
    void Run();
    bool WaitForStop(int ms);

    std::unique_ptr<IHidBackend> m_backend;
    ReportSink m_sink;
    const int m_rescanMs;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<int> m_openCount{0};
};
