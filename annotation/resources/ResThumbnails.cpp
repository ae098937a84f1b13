#include "ResThumbnails.h"

#include "BaseHelpers.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<int> g_decodes{0};

// What the kept thumbnails may take together, in KiB (some hundreds of cells).
constexpr qsizetype kKeptKiB = 48 << 10;

} // namespace

// Where the workers hand their thumbnails in: the receiver while the list lives, so that
// none arrives after it.
struct PictureThumbnails::Inbox {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

PictureThumbnails::PictureThumbnails(std::function<void()> arrived)
    : m_arrived(std::move(arrived)), m_made(kKeptKiB), m_receiver(std::make_unique<QObject>()),
      m_inbox(std::make_shared<Inbox>())
{
    m_inbox->receiver = m_receiver.get();
    // A second thread keeps a folder of photos coming while one large picture decodes.
    m_pool.setMaxThreadCount(2);
}

PictureThumbnails::~PictureThumbnails()
{
    m_pool.clear();
    {
        const std::lock_guard<std::mutex> lock(m_inbox->mutex);
        m_inbox->receiver = nullptr;
    }
    m_pool.waitForDone();
}

PictureThumbnails::State PictureThumbnails::Get(const QString& path, QSize box, QImage& thumbnail)
{
    const QFileInfo info(path);
    // The path joined last: a "%1" in a file's name must not take an argument's place.
    const QString key = QStringLiteral("%1 %2 %3x%4 ")
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(box.width())
                            .arg(box.height()) +
                        path;
    if (const QImage* made = m_made.object(key)) {
        thumbnail = *made;
        return made->isNull() ? State::Failed : State::Ready;
    }
    if (!m_asked.contains(key)) {
        m_asked.insert(key);
        const std::shared_ptr<Inbox> inbox = m_inbox;
        m_pool.start([this, inbox, key, path, box] {
            ++g_decodes;
            const QImage decoded = LoadThumbnailFromFile(path, box);
            const std::lock_guard<std::mutex> lock(inbox->mutex);
            // While the receiver lives, so does this list: it is gone only after the
            // receiver is cleared here, and a call queued to it goes with it.
            if (inbox->receiver)
                QMetaObject::invokeMethod(inbox->receiver, [this, key, decoded] { Take(key, decoded); },
                                          Qt::QueuedConnection);
        });
    }
    return State::Coming;
}

QImage PictureThumbnails::Shown(const QString& path, QSize box)
{
    QImage thumbnail;
    switch (Get(path, box, thumbnail)) {
    case State::Ready: return thumbnail;
    case State::Coming: return PlaceholderCard(box.width(), box.height());
    case State::Failed: break;
    }
    return {};
}

void PictureThumbnails::Take(const QString& key, const QImage& thumbnail)
{
    m_asked.remove(key);
    m_made.insert(key, new QImage(thumbnail), std::max<qsizetype>(1, thumbnail.sizeInBytes() >> 10));
    if (m_arrived)
        m_arrived();
}

void PictureThumbnails::DropWaiting()
{
    m_pool.clear();
    // Those under way still come and are kept; the dropped ones are asked for again when
    // their cells show.
    m_asked.clear();
}

void PictureThumbnails::Finish()
{
    m_pool.waitForDone();
    QCoreApplication::sendPostedEvents(m_receiver.get());
}

int PictureThumbnails::Decodes()
{
    return g_decodes.load();
}

QImage PlaceholderCard(int width, int height)
{
    QImage card(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    card.fill(QColor(226, 230, 236));
    return card;
}
