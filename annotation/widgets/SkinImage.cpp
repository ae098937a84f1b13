#include "SkinImage.h"

#include "BaseHelpers.h"

#include <QHash>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

QImage Decode(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    std::unique_ptr<QImage> image = LoadImageFromFile(path);
    return image ? *image : QImage();
}

struct Preloaded {
    std::mutex mutex;
    std::condition_variable decoded;
    // Named but not yet decoded: no value. Kept once decoded, since several windows share pictures.
    QHash<QString, std::optional<QImage>> images;
    // Until the worker has named its pictures, a path may still be among them.
    bool naming = false;
    // Last, so that it ends first: the worker is joined before what it uses goes.
    std::jthread worker;
};

Preloaded& Cache()
{
    static Preloaded cache;
    return cache;
}

} // namespace

QImage LoadSkinImage(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    Preloaded& c = Cache();
    {
        std::unique_lock<std::mutex> lock(c.mutex);
        c.decoded.wait(lock, [&] { return !c.naming; });
        if (c.images.contains(path)) {
            c.decoded.wait(lock, [&] { return c.images.value(path).has_value(); });
            return *c.images.value(path);
        }
    }
    return Decode(path);
}

void PreloadSkinImages(std::function<QStringList()> paths)
{
    Preloaded& c = Cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    if (c.worker.joinable() || !paths)
        return;
    c.naming = true;
    c.worker = std::jthread([&c, paths = std::move(paths)] {
        const QStringList named = paths();
        {
            const std::lock_guard<std::mutex> lock(c.mutex);
            for (const QString& path : named)
                if (!path.isEmpty() && !c.images.contains(path))
                    c.images.insert(path, std::nullopt);
            c.naming = false;
        }
        c.decoded.notify_all();
        for (const QString& path : named) {
            {
                const std::lock_guard<std::mutex> lock(c.mutex);
                const auto it = c.images.constFind(path);
                if (it == c.images.constEnd() || it->has_value())
                    continue;
            }
            QImage image = Decode(path);
            {
                const std::lock_guard<std::mutex> lock(c.mutex);
                c.images[path] = std::move(image);
            }
            c.decoded.notify_all();
        }
    });
}
