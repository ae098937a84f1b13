#pragma once
// A full-screen window paints into shared memory the size of the screen, which the system
// maps page by page on first touch. Mapping 8 MB that way is a large part of the wait for
// the first frame, and nothing the window draws needs it before the first paint: a worker
// maps it while start-up goes on.

#include <QObject>
#include <QPointer>
#include <QSize>

#include <thread>

class QWidget;

class WindowMemoryWarmer : public QObject {
public:
    WindowMemoryWarmer() = default;
    ~WindowMemoryWarmer() override;
    WindowMemoryWarmer(const WindowMemoryWarmer&) = delete;
    WindowMemoryWarmer& operator=(const WindowMemoryWarmer&) = delete;

    // Makes the window's native window and its backing store at the window's present size,
    // then has a worker map the store's memory. Call it before the window is first shown,
    // on a store nothing has painted yet: the worker writes the zero that fresh memory
    // holds, so the first paint finds what it would have found, and the window's first
    // exposure or update waits for the worker. Does nothing for a window without a size,
    // for one that has been shown or has its native window already, or whose store is not
    // an image in memory (a platform without one).
    void Start(QWidget* window);
    // Waits for the worker, if one runs. Nothing may paint the window before this returns,
    // and the window must not be destroyed before it: the worker writes into its store.
    // A warmer that is a member of its window finishes as the window's end begins.
    void Finish();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::thread worker_;
    QSize size_;   // of the window and its store when the worker began
    QPointer<QObject> watchedWidget_;
    QPointer<QObject> watchedWindow_;
};
