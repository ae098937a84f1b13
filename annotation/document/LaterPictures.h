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
#include <utility>
#include <vector>

class QObject;

// Where the bytes of picture records of at least fromBytes begin in [from, to) of buffer,
// and how many: flag 1, the u32 length, then bytes that begin as a PNG's or a JPEG's. A
// walk over the bytes that only proposes: the reader takes a record only where it reads one.
std::vector<std::pair<int32_t, uint32_t>> LargePictureRecords(const uint8_t* buffer, int32_t from, int32_t to,
                                                              uint32_t fromBytes);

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
    // While on (the file they come from is still being read), pixels given are kept for
    // pictures of the same bytes read later (a reference to an earlier record).
    void SetKeep(bool keep);

    // Copies the bytes of the large picture records in [from, to) of buffer on a worker of
    // its own, for the reader to take (Prepared): so that reading them costs the window
    // nothing either. The buffer must stay until StopPreparing.
    void Prepare(const uint8_t* buffer, int32_t from, int32_t to);
    bool Preparing() const;
    // The copy of the record whose bytes start at offset (n of them), when made.
    bool Prepared(int32_t offset, uint32_t n, QByteArray& bytes);
    // Stops the worker (waiting for the part of a copy under way) and forgets every copy
    // not taken.
    void StopPreparing();

    // Tests: runs on the worker before each picture is decoded (an empty function: none).
    static void SetDecodePauseForTests(std::function<void()> pause);
    // Benchmarks: with off, readers decode every picture as they read it (the way before).
    static void SetOffForTests(bool off);
    static bool IsOff();

private:
    struct Shared;
    struct Copies;
    void Deliver();
    std::shared_ptr<Copies> copies_;
    std::thread copier_;
    std::shared_ptr<Shared> shared_;
    std::function<void()> beforeFill_;
    std::function<void(int)> arrived_;
    std::unique_ptr<QObject> context_;
    std::thread worker_;
    bool keep_ = false;
    std::vector<QByteArray> kept_;
};
