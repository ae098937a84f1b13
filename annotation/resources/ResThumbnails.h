#pragma once
// Thumbnails of the library's picture files, decoded scaled on workers and kept: neither
// listing nor painting a folder of large photos holds the window. Each is known by its
// file's path, size and time of change and the box it fits, so that a changed file is
// drawn afresh.

#include <QCache>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

class QObject;

class PictureThumbnails {
public:
    // arrived runs on this thread whenever thumbnails asked for have come.
    explicit PictureThumbnails(std::function<void()> arrived);
    // The decodes under way end first; those not begun are dropped.
    ~PictureThumbnails();
    PictureThumbnails(const PictureThumbnails&) = delete;
    PictureThumbnails& operator=(const PictureThumbnails&) = delete;

    // What shows of the file's picture: its thumbnail, a placeholder card of box's size while
    // that is decoded, or a null QImage for a file that gives none.
    QImage Shown(const QString& path, QSize box);
    // Drops the decodes asked for and not begun (another folder shows).
    void DropWaiting();
    // Tests and benchmarks: whether decodes are asked for or under way, and waiting for
    // them to end and their thumbnails to be taken in.
    bool Busy() const { return !m_asked.isEmpty(); }
    void Finish();
    // How many pictures were decoded for thumbnails, all lists together.
    static int Decodes();

private:
    enum class State { Coming, Ready, Failed };
    // The file's picture fitted into box: Ready with it; Failed for a file that gives none;
    // Coming while it is decoded (asked for now if it was not).
    State Get(const QString& path, QSize box, QImage& thumbnail);
    struct Inbox;
    void Take(const QString& key, const QImage& thumbnail);

    std::function<void()> m_arrived;
    QCache<QString, QImage> m_made;
    QSet<QString> m_asked;
    std::unique_ptr<QObject> m_receiver;
    std::shared_ptr<Inbox> m_inbox;
    QThreadPool m_pool;
};

// What shows of a picture while its thumbnail is decoded: a light grey card.
QImage PlaceholderCard(int width, int height);
