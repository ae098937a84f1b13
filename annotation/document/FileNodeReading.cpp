// Opening a document in parts: the first page is read and shown, the others when needed.
// Every page is read from the one stream in file order with the checks of a whole read, so
// the document, and what it saves, is the same as after reading it at once; a page that
// cannot be read fails the open as a whole, only later, and so does a file changed on disk
// before its rest was read.
#include "PendingRead.h"

#include "FileVersion.h"
#include "Language.h"
#include "LaterPictures.h"
#include "PlainPages.h"
#include "RecordLimits.h"
#include "Worker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cerrno>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is read before the first page is tried.
constexpr int kReadAhead = 64 << 10;
// A first page that needs more than this waits for the whole file.
constexpr int64_t kWholeAfter = 1 << 20;
int g_readAheadForTests = 0;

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

// The worker's part: the file from readFrom to its size, all of it from the file as opened.
void FileNode::PendingRead::ReadRest(uint8_t* into, int64_t size)
{
    const int64_t wanted = size - readFrom;
    const int64_t got = Unchanged() ? ReadAt(fd, into, wanted, readFrom) : -1;
    readOk = got == wanted && Unchanged();
    readBytes = readOk ? got : 0;
    readDone.store(true, std::memory_order_release);
}

void FileNode::PendingRead::StartReader()
{
    if (!restPending || reader.joinable() || readDone.load(std::memory_order_acquire))
        return;
    uint8_t* rest = ds.GetBuffer(int(readFrom));
    reader = std::thread([this, rest] { ReadRest(rest, size); });
}

bool FileNode::PendingRead::JoinReader()
{
    if (reader.joinable())
        reader.join();
    else if (restPending && !readDone.load(std::memory_order_acquire))
        ReadRest(ds.GetBuffer(int(readFrom)), size);   // needed now: no worker to wait for
    if (restPending) {
        restPending = false;
        if (readOk)
            readOk = ds.Extend(int(readBytes));
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    return readOk;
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
        return JoinReader();
    return true;
}

void FileNode::SetReadAheadForTests(int bytes)
{
    g_readAheadForTests = bytes;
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
    // over twice as much, and at last over the whole file (a whole read then decides). Only
    // what the first page needs is read now: fresh memory costs a fault per page.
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
            if (!read.JoinReader())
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
        const int64_t have = read.readFrom;
        if (have < kWholeAfter ? !read.ReadMore(have) : !read.JoinReader())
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
        picturesKeptFound_ = false;
        picturesKeptSaid_ = false;
        return read;
    }
    read->JoinReader();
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
    // While the reading goes on, its end says it, with what the reader found.
    if (pending_) {
        picturesKeptFound_ = true;
        return;
    }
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
        laterPictures().SetKeep(true);
        pending_->ds.SetDecodeLater([this](const QByteArray& stored) { laterPictures().Decode(stored); },
                                    LaterPictures::kFromPixels);
        pending_->ds.SetPreparedPictures([this](int32_t offset, uint32_t n, QByteArray& bytes) {
            return laterPictures().Prepared(offset, n, bytes);
        });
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

bool FileNode::ReadStep()
{
    PendingRead& read = *pending_;
    if (!read.JoinReader()) {
        EndReading(true);
        return false;
    }
    DataStream& ds = read.ds;
    if (read.next < read.count) {
        std::unique_ptr<PageNode> page = LoadPageNode(ds, pageHost_, objectHandler_);
        if (!page || ds.Failed()) {
            EndReading(true);
            return false;
        }
        pages_[size_t(read.offset + read.next)] = std::move(page);
        ++read.next;
        return true;
    }
    // The stored current page is not taken: the first page is already shown.
    int32_t index = 0;
    ds.ReadInt(index);
    StepList steps;
    if (ds.Failed() || !CStepRecorder::LoadSteps(ds, steps, pageHost_, objectHandler_)) {
        EndReading(true);
        return false;
    }
    recorder_.AppendSteps(std::move(steps));
    EndReading(false);
    return false;
}

void FileNode::ReadPagesAtOnce(int index)
{
    if (!pending_)
        return;
    PendingRead& read = *pending_;
    const int wanted = std::min(index, read.offset + read.count - 1) - (read.offset + read.next) + 1;
    // A file that could not be read whole fails at ReadStep, as it would have.
    if (wanted < 2 || !read.JoinReader())
        return;
    std::vector<std::unique_ptr<PageNode>> pages =
        ReadPlainPages(read.ds, wanted, pageHost_, objectHandler_, QThread::idealThreadCount());
    for (auto& page : pages)
        pages_[size_t(read.offset + read.next++)] = std::move(page);
}

void FileNode::EndReading(bool failed)
{
    std::unique_ptr<PendingRead> read = std::move(pending_);
    if (laterPictures_)
        laterPictures_->StopPreparing();   // before the stream's bytes go
    read->JoinReader();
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
    // Once for the open, whoever found them; an open that failed says only that.
    const bool kept =
        !failed && !picturesKeptSaid_ && (read->ds.UndecodedPictures() > 0 || picturesKeptFound_);
    picturesKeptSaid_ = picturesKeptSaid_ || kept || failed;
    const bool replaced = read->replace;
    read.reset();
    if (laterPictures_)
        laterPictures_->SetKeep(false);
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
    if (laterPictures_)
        laterPictures_->StopPreparing();
    read->JoinReader();
    DiscardExtractionFolder(read->ds);
    // The document that was open goes with the pages; its files with the document's own.
    extractionFolders_ += read->previousFolders;
    read.reset();
    if (laterPictures_)
        laterPictures_->SetKeep(false);
}

void FileNode::EnsureRead(int index)
{
    while (pending_ && index >= 0) {
        const PendingRead& read = *pending_;
        if (index < read.offset + read.next || index >= read.offset + read.count)
            return;
        ReadPagesAtOnce(index);
        if (pending_ && index >= pending_->offset + pending_->next)
            ReadStep();
    }
}

bool FileNode::IsWaitingForFile() const
{
    return pending_ && (!pending_->ReaderDone() || (laterPictures_ && laterPictures_->Preparing()));
}

bool FileNode::ReadPendingPages(int budgetMs)
{
    if (!pending_)
        return false;
    pending_->StartReader();
    if (!pending_->ReaderDone())
        return true;
    // The large pictures' bytes are copied ahead first: reading a page then waits for none.
    PendingRead& read = *pending_;
    if (!read.copying && !LaterPictures::IsOff() && read.JoinReader()) {
        read.copying = true;
        laterPictures().Prepare(read.ds.GetBuffer(), read.ds.GetPosition(), read.ds.GetLength());
    }
    if (laterPictures_ && laterPictures_->Preparing())
        return true;
    QElapsedTimer clock;
    clock.start();
    while (pending_ && ReadStep() && clock.elapsed() < budgetMs) {
    }
    return bool(pending_);
}

bool FileNode::FinishReading()
{
    layers_.FinishDrawingAhead();
    if (!pending_)
        return true;
    readFailed_ = false;
    while (pending_) {
        ReadPagesAtOnce(pending_->offset + pending_->count - 1);
        ReadStep();
    }
    return !readFailed_;
}

bool FileNode::FinishReadingQuietly()
{
    quietFailure_ = true;
    const bool ok = FinishReading();
    quietFailure_ = false;
    return ok;
}
