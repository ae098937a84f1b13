#pragma once
// The large pictures of an open's later pages, decoded on a worker while the window
// answers. The reader leaves them as pictures to come (DataStream::SetDecodeLater); each is
// decoded over its own bytes, and the pixels are given to every picture holding those bytes
// on the thread that made this, by a queued call. Pictures no one holds any more (their
// document closed) are skipped, and a result that comes after this is gone is dropped.

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QObject;

class LaterPictures {
public:
    // Pictures of at least this many pixels are decoded here.
    static constexpr int64_t kFromPixels = int64_t(1) << 20;

    // beforeFill runs on this thread before pictures are filled in (nothing may draw them
    // on another thread meanwhile); arrived after, with how many of them did not decode.
    LaterPictures(std::function<void()> beforeFill, std::function<void(int undecoded)> arrived);
    LaterPictures(const LaterPictures&) = delete;
    LaterPictures& operator=(const LaterPictures&) = delete;
    // Waits for the worker's picture being decoded (whose result is dropped, as a waiter's
    // is once done); the others are not.
    ~LaterPictures();

    void Decode(const QByteArray& stored);
    // Whether pictures are still to come.
    bool Busy() const;
    // The wait for the pictures of stored (bytes given to Decode), for another thread while
    // this one serves its events: it decodes those the worker has not begun, waits for the
    // ones being decoded, and answers true once every one was given on this thread; false
    // once cancelled (asked between pictures and about every 20 ms) says so, or this went
    // first.
    std::function<bool(const std::function<bool()>& cancelled)> Waiter(std::vector<QByteArray> stored) const;
    // While on (the file they come from is still being read, maybe on another thread),
    // pictures decoded wait to be given: the pages being read are not filled in meanwhile,
    // and every picture of the same bytes read later (a reference to an earlier record) is
    // there when they are.
    void SetReading(bool reading);

    // Tests: runs on the worker before each picture is decoded (an empty function: none).
    static void SetDecodePauseForTests(std::function<void()> pause);
    // Benchmarks: with off, readers decode every picture as they read it (the way before).
    static void SetOffForTests(bool off);
    static bool IsOff();

private:
    struct Shared;
    void Deliver();
    std::shared_ptr<Shared> shared_;
    std::function<void()> beforeFill_;
    std::function<void(int)> arrived_;
    std::unique_ptr<QObject> context_;
    std::thread worker_;
    bool reading_ = false;
};
