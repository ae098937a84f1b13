// Opening a document in parts: the first page is read and shown, the others on a worker
// meanwhile, or when needed first. Every page is read from the one stream in file order with
// the checks of a whole read, so the document, and what it saves, is the same as after
// reading it at once; a page that cannot be read fails the open as a whole, only later, and
// so does a file changed on disk before its rest was read.
#include "PendingRead.h"

#include "FileVersion.h"
#include "Language.h"
#include "LaterPictures.h"
#include "PlainPages.h"
#include "RecordLimits.h"
#include "Worker.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <iterator>
#include <limits>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is read before the first page is tried.
constexpr int kReadAhead = 64 << 10;
// The reading's box, once up, stays at least this long: a box that flashes and took the
// teacher's input would have taken it unseen.
constexpr auto kReadingBoxShownAtLeast = std::chrono::milliseconds(500);
int g_readAheadForTests = 0;
// Set by tests while workers run: each worker takes its own copy under the lock.
std::mutex g_readPauseMutex;
std::function<void()> g_readPause;

std::function<void()> ReadPause()
{
    const std::lock_guard<std::mutex> lock(g_readPauseMutex);
    return g_readPause;
}

int ReadAhead()
{
    return g_readAheadForTests > 0 ? g_readAheadForTests : kReadAhead;
}

// Reads up to n bytes at offset; the count read (less at the end of the file), -1 on an error.
int64_t ReadAt(int fd, uint8_t* into, int64_t n, int64_t offset)
{
    int64_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, into + got, size_t(std::min<int64_t>(n - got, 1 << 30)), off_t(offset + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

} // namespace

bool FileNode::PendingRead::Unchanged() const
{
    struct stat now {};
    return fd >= 0 && ::fstat(fd, &now) == 0 && SameFileVersion(now, opened);
}

bool FileNode::PendingRead::ReadTail()
{
    if (restPending) {
        restPending = false;
        const int64_t wanted = size - readFrom;
        const int64_t got = Unchanged() ? ReadAt(fd, ds.GetBuffer(int(readFrom)), wanted, readFrom) : -1;
        readOk = got == wanted && Unchanged() && ds.Extend(int(got));
        readFrom = readOk ? size : readFrom;
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    return readOk;
}

void FileNode::PendingRead::StopRest()
{
    restStop.store(true, std::memory_order_relaxed);
    if (restWorker.joinable())
        restWorker.join();
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// n more bytes of the file into the stream, on this thread; false when the file changed.
bool FileNode::PendingRead::ReadMore(int64_t n)
{
    n = std::min(n, size - readFrom);
    if (!Unchanged())
        return false;
    const int64_t got = ReadAt(fd, ds.GetBuffer(int(readFrom)), n, readFrom);
    if (got != n || !Unchanged() || !ds.Extend(int(got)))
        return false;
    readFrom += got;
    if (readFrom >= size)
        return ReadTail();
    return true;
}

void FileNode::SetReadAheadForTests(int bytes)
{
    g_readAheadForTests = bytes;
}

void FileNode::SetReadPauseForTests(std::function<void()> pause)
{
    const std::lock_guard<std::mutex> lock(g_readPauseMutex);
    g_readPause = std::move(pause);
}

bool FileNode::StartReading(PendingRead& read, const QString& path, std::unique_ptr<PageNode>& first)
{
    DataStream& ds = read.ds;
    read.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat& st = read.opened;
    if (read.fd < 0 || ::fstat(read.fd, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    if (!S_ISREG(st.st_mode)) {
        // A pipe tells no size: read whole, as a whole read does.
        if (!ds.LoadFile(path))
            return false;
    } else {
        const int64_t size = st.st_size;
        if (size < 0 || uint64_t(size) > uint64_t(std::numeric_limits<int32_t>::max()))
            return false;
        ds.Allocate(int(size));
        if (size > 0 && !ds.GetBuffer())
            return false;
        AskForLargePages(ds.GetBuffer(), size);
        read.size = size;
        read.restPending = true;
        if (!read.ReadMore(ReadAhead()))
            return false;
    }
    // The start and the first page from what is read so far; when they run past it, again
    // over twice as much, up to the whole file (a whole read then decides). Only what the
    // first page needs is read now, however large it is: the rest waits for the worker, and
    // fresh memory costs a fault per page. Trying again over each doubling reads the page's
    // bytes at most about twice.
    for (;;) {
        const bool whole = !read.restPending;
        int32_t version = 0;
        ds.ReadInt(version);
        if (!ds.Failed() && version != kVersion && version != kOldVersion)
            return false;
        int32_t count = 0;
        ds.ReadInt(count);
        bool ok = record::CheckCount(ds, count, 8);   // the smallest page: its kind and no objects
        // One page is most of its file: read whole at once, not tried over growing parts.
        if (ok && count == 1 && !whole) {
            if (!read.ReadTail())
                return false;
            ds.Rewind();
            continue;
        }
        if (ok && count > 0) {
            first = LoadPageNode(ds, pageHost_, objectHandler_);
            ok = first && !ds.Failed();
        }
        if (ok) {
            read.count = count;
            read.next = count > 0 ? 1 : 0;
            return true;
        }
        first.reset();
        if (whole)
            return false;
        if (!read.ReadMore(read.readFrom))
            return false;
        ds.Rewind();
    }
}

std::unique_ptr<FileNode::PendingRead> FileNode::BeginReading(const QString& path,
                                                              std::unique_ptr<PageNode>& first)
{
    FinishReading();
    auto read = std::make_unique<PendingRead>();
    if (StartReading(*read, path, first)) {
        // A lesson opened afresh says its own pictures that do not decode.
        picturesKeptSaid_ = false;
        return read;
    }
    DiscardExtractionFolder(read->ds);
    return nullptr;
}

LaterPictures& FileNode::laterPictures()
{
    if (!laterPictures_)
        laterPictures_ = std::make_unique<LaterPictures>(
            [this] { layers_.FinishDrawingAhead(); },
            [this](int undecoded) {
                // Pages drawn without the pictures are drawn again.
                ++picturesCame_;
                layers_.Clear();
                Redraw();
                OnPicturesCame();
                if (undecoded > 0)
                    NoteLaterPicturesKept();
            });
    return *laterPictures_;
}

std::function<bool()> FileNode::PicturesWait(const std::vector<const PageNode*>& pages)
{
    if (!ArePicturesComing())
        return {};
    // What a page stores is every picture it draws.
    std::vector<QByteArray> toCome;
    DataStream walk(64 * 1024);
    walk.SetIdentityOnly(true);
    walk.SetPictureWatch([&](const QImage* image) {
        if (IsPictureToCome(image))
            toCome.push_back(static_cast<const UndecodedPicture*>(image)->Stored());
    });
    for (const PageNode* page : pages) {
        if (!page)
            continue;
        // Writing does not change the page.
        SavePageNode(walk, const_cast<PageNode*>(page));
        walk.Clear();
    }
    if (toCome.empty())
        return {};
    return [waiter = laterPictures_->Waiter(std::move(toCome))] { return waiter([] { return IsWorkCancelled(); }); };
}

bool FileNode::AwaitPictures(const std::vector<const PageNode*>& pages)
{
    workCut_ = false;
    const std::function<bool()> wait = PicturesWait(pages);
    return !wait || RunLongWork(ExportingText(), [&](WorkProgress&) { return wait(); });
}

void FileNode::NoteLaterPicturesKept()
{
    if (!std::exchange(picturesKeptSaid_, true))
        TellNotice(PicturesKeptText());
}

bool FileNode::ArePicturesComing() const
{
    return laterPictures_ && laterPictures_->Busy();
}

bool FileNode::KeepReading(std::unique_ptr<PendingRead> read)
{
    pending_ = std::move(read);
    // The first page is shown with its pictures; those of the pages after it come later.
    if (!LaterPictures::IsOff()) {
        laterPictures().SetReading(true);
        // Called on whichever thread reads the rest.
        pending_->ds.SetDecodeLater([later = laterPictures_.get()](const QByteArray& stored) { later->Decode(stored); },
                                    LaterPictures::kFromPixels);
    }
    // With no page left to read (none at all, or only the first), the read ends at once, as
    // a whole read does.
    return pending_->next < pending_->count || FinishReadingQuietly();
}

bool FileNode::OpenDocumentFile(const QString& path)
{
    std::unique_ptr<PageNode> first;
    auto read = BeginReading(path, first);
    if (!read) {
        ShowMessage(OpenFailedText(), ButtonsOk);
        return false;
    }
    EmptySlots();
    read->replace = true;
    read->previousPages = std::move(pages_);
    read->previousIndex = currentIndex_;
    read->previousSteps = recorder_.TakeSteps();
    read->previousFolders = std::exchange(extractionFolders_, QStringList());
    read->previousModified = modified_;
    ClearPages();
    pages_.resize(size_t(read->count));
    if (first)
        pages_[0] = std::move(first);
    if (!KeepReading(std::move(read))) {
        ShowMessage(OpenFailedText(), ButtonsOk);
        return false;
    }
    if (pages_.empty())
        NewPage(Color(255, 255, 255, 255));
    SelectReadPage(0);
    Redraw();
    return true;
}

bool FileNode::LoadFileInParts(const QString& path)
{
    std::unique_ptr<PageNode> first;
    auto read = BeginReading(path, first);
    if (!read)
        return false;
    read->offset = int(pages_.size());
    read->previousIndex = currentIndex_;
    pages_.resize(size_t(read->offset + read->count));
    if (first)
        pages_[size_t(read->offset)] = std::move(first);
    const int offset = read->offset;
    if (!KeepReading(std::move(read)))
        return false;
    if (offset < int(pages_.size()))
        SelectReadPage(offset);
    return true;
}

void FileNode::SelectReadPage(int index)
{
    if (index >= 0 && index < int(pages_.size()) && pages_[size_t(index)])
        layers_.DrawAhead(pages_[size_t(index)].get(), backBuffer_);
    SelectPage(index);
    if (!keepDrawingAhead_) {
        layers_.FinishDrawingAhead();
    } else if (layers_.IsDrawingAhead()) {
        // The page number is laid out meanwhile: the first frame finds its font set up.
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&scratch);
        DrawPageNumber(p);
    }
}

void FileNode::ReadRest(PendingRead& read, IPageEventHandler* host, IPenEventHandler* handler)
{
    DataStream& ds = read.ds;
    const auto stopped = [&read] { return read.restStop.load(std::memory_order_relaxed); };
    bool ok = read.ReadTail();
    const int wanted = read.count - read.next;
    std::vector<std::unique_ptr<PageNode>>& pages = read.restPages;
    while (ok && int(pages.size()) < wanted && !stopped()) {
        // Runs of pages of plain strokes on several threads, any other page on its own.
        std::vector<std::unique_ptr<PageNode>> plain =
            ReadPlainPages(ds, wanted - int(pages.size()), host, handler, QThread::idealThreadCount());
        if (!plain.empty()) {
            std::move(plain.begin(), plain.end(), std::back_inserter(pages));
            continue;
        }
        std::unique_ptr<PageNode> page = LoadPageNode(ds, host, handler);
        ok = page && !ds.Failed();
        if (ok)
            pages.push_back(std::move(page));
    }
    if (ok && !stopped()) {
        // The stored current page is not taken: the first page is already shown.
        int32_t index = 0;
        ds.ReadInt(index);
        ok = !ds.Failed() && CStepRecorder::LoadSteps(ds, read.restSteps, host, handler);
    }
    read.restOk = ok && !stopped();
    read.restRead.set_value();
}

void FileNode::ReadRestOnWorker()
{
    if (!pending_ || pending_->restWorker.joinable() || pending_->RestRead())
        return;
    if (!readAnswers_)
        readAnswers_ = std::make_unique<QObject>();
    PendingRead& read = *pending_;
    // Its end is taken in from the event loop; the context goes only after the worker.
    read.restWorker = std::thread([this, &read, host = pageHost_, handler = objectHandler_] {
        if (const std::function<void()> pause = ReadPause())
            pause();
        ReadRest(read, host, handler);
        QMetaObject::invokeMethod(readAnswers_.get(), [this] {
            if (pending_ && pending_->RestRead())
                FinishReading();
        }, Qt::QueuedConnection);
    });
}

bool FileNode::FinishReadingWithin(int ms)
{
    layers_.FinishDrawingAhead();
    if (!pending_)
        return true;
    ReadRestOnWorker();
    const std::shared_future<void> read = pending_->restDone;
    if (read.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready) {
        // A failed open that replaced a lesson puts it back, and the input acts on it. One
        // that added its pages (a restore, a lesson given at start) leaves a board whose next
        // state its failure's box decides: the input is that box's, never drawn and then
        // thrown away.
        const bool replaced = pending_->replace;
        return FinishReading() || replaced;
    }
    // Another long work's box is up, and took the input.
    if (busy_)
        return false;
    // Longer: the window answers meanwhile, behind the box, which takes the input and stands
    // long enough to be seen.
    workCut_ = false;
    RunLongWork(OpeningText(), [read](WorkProgress&) {
        const auto shownUntil = std::chrono::steady_clock::now() + kReadingBoxShownAtLeast;
        while (read.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready
               || std::chrono::steady_clock::now() < shownUntil)
            if (IsWorkCancelled())
                return false;
        return true;
    });
    // Cut short by the program's end: the reading ends with the document.
    if (!workCut_)
        FinishReading();
    return false;
}

void FileNode::TakeRestIn()
{
    PendingRead& read = *pending_;
    if (read.restWorker.joinable())
        read.restWorker.join();
    if (!read.restOk) {
        EndReading(true);
        return;
    }
    for (auto& page : read.restPages)
        pages_[size_t(read.offset + read.next++)] = std::move(page);
    read.restPages.clear();
    recorder_.AppendSteps(std::move(read.restSteps));
    EndReading(false);
}

void FileNode::EndReading(bool failed)
{
    std::unique_ptr<PendingRead> read = std::move(pending_);
    read->StopRest();
    if (failed) {
        DiscardExtractionFolder(read->ds);
        if (read->replace) {
            EmptySlots();
            ClearPages();
            pages_ = std::move(read->previousPages);
            recorder_.ClearSteps();
            recorder_.AppendSteps(std::move(read->previousSteps));
            extractionFolders_ = read->previousFolders;
            modified_ = read->previousModified;
        } else {
            if (currentIndex_ >= read->offset) {
                currentPage_ = nullptr;
                currentIndex_ = -1;
            }
            pages_.resize(size_t(read->offset));
        }
        if (read->previousIndex >= 0 && read->previousIndex < int(pages_.size()))
            SelectPage(read->previousIndex);
        DropPageLayer();
        Redraw();
    } else {
        if (read->replace) {
            extractionFolders_ += read->previousFolders;
            DropExtractionFolders();
        }
        KeepExtractionFolder(read->ds);
    }
    // Once for the open; an open that failed says only that. Pictures decoded later that do
    // not decode are said when they come (NoteLaterPicturesKept).
    const bool kept = !failed && !picturesKeptSaid_ && read->ds.UndecodedPictures() > 0;
    picturesKeptSaid_ = picturesKeptSaid_ || kept || failed;
    const bool replaced = read->replace;
    read.reset();
    if (laterPictures_)
        laterPictures_->SetReading(false);
    readFailed_ = failed;
    if (!(failed && quietFailure_))
        OnReadingEnded(failed, replaced, kept);
}

void FileNode::OnReadingEnded(bool failed, bool replaced, bool picturesKept)
{
    (void)replaced;
    if (failed)
        ShowMessage(OpenFailedText(), ButtonsOk);
    else if (picturesKept)
        TellNotice(PicturesKeptText());
}

void FileNode::CancelReading()
{
    if (!pending_)
        return;
    std::unique_ptr<PendingRead> read = std::move(pending_);
    read->StopRest();
    DiscardExtractionFolder(read->ds);
    // The document that was open goes with the pages; its files with the document's own.
    extractionFolders_ += read->previousFolders;
    read.reset();
    if (laterPictures_)
        laterPictures_->SetReading(false);
}

void FileNode::EnsureRead(int index)
{
    if (pending_ && index >= pending_->offset + pending_->next && index < pending_->offset + pending_->count)
        FinishReading();
}

bool FileNode::FinishReading()
{
    layers_.FinishDrawingAhead();
    if (!pending_)
        return true;
    readFailed_ = false;
    PendingRead& read = *pending_;
    // Here, unless a worker reads it already: then its end is waited for.
    if (!read.restWorker.joinable() && !read.RestRead())
        ReadRest(read, pageHost_, objectHandler_);
    read.restDone.wait();
    TakeRestIn();
    return !readFailed_;
}

bool FileNode::FinishReadingQuietly()
{
    quietFailure_ = true;
    const bool ok = FinishReading();
    quietFailure_ = false;
    return ok;
}
