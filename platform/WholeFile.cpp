#include "WholeFile.h"

#include "Worker.h"

#include <QSaveFile>

#include <mutex>

namespace {

std::mutex g_mutex;
qint64 g_space = -1;
QString g_suffix;

qint64 SpaceFor(const QString& path)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_suffix.isEmpty() || path.endsWith(g_suffix) ? g_space : -1;
}

// Passes the bytes on to the file until the space given runs out, then refuses them.
class LimitedDevice final : public QIODevice {
public:
    LimitedDevice(QIODevice& out, qint64 space) : out_(out), space_(space) { open(QIODevice::WriteOnly); }
    bool Refused() const { return refused_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (refused_ || len > space_) {
            refused_ = true;
            return -1;
        }
        const qint64 n = out_.write(data, len);
        if (n != len) {
            refused_ = true;
            return -1;
        }
        space_ -= n;
        return n;
    }

private:
    QIODevice& out_;
    qint64 space_;
    bool refused_ = false;
};

} // namespace

void SetWholeFileSpaceForTests(qint64 bytes, const QString& suffix)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_space = bytes;
    g_suffix = suffix;
}

bool WriteFileWhole(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    if (path.isEmpty() || !write)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written = false;
    const qint64 space = SpaceFor(path);
    if (space >= 0) {
        LimitedDevice limited(file, space);
        written = write(limited) && !limited.Refused();
    } else {
        written = write(file);
    }
    // Work cancelled meanwhile (the program is ending) never replaces a file.
    if (!written || IsWorkCancelled()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes)
{
    return WriteFileWhole(path, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); });
}
