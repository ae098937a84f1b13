#pragma once
// A document file being opened in parts (FileNode::OpenDocumentFile, LoadFileInParts): the
// whole file goes into one stream, read in the order and with the checks of a whole read;
// only the pages after the first wait until they are needed. The file's tail is read into
// the stream by a worker while the first page is read and shown. Every part comes from the
// one descriptor, and only while it still reads the file the start came from.

#include "DataStream.h"
#include "FileNode.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

struct FileNode::PendingRead {
    PendingRead() = default;
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;
    ~PendingRead() { JoinReader(); }

    // Waits for the worker and puts what it read into the stream; false when the file could
    // not be read whole.
    bool JoinReader();
    // Reads the rest on a worker, unless it is read already.
    void StartReader();
    void ReadRest(uint8_t* into, int64_t size);
    bool ReadMore(int64_t n);
    // Whether the descriptor is still on the file as it was when opened: an in-place write
    // moves its times, and two files' bytes must never make one document.
    bool Unchanged() const;
    // Whether the rest can be taken without waiting.
    bool ReaderDone() const { return !restPending || readDone.load(std::memory_order_acquire); }

    DataStream ds;
    int fd = -1;
    struct stat opened {};    // the file when opened
    std::thread reader;
    std::atomic<bool> readDone{false};
    // Written by the worker, read after it ended.
    int64_t size = 0;         // the file's size when opened
    int64_t readFrom = 0;     // where the rest starts
    int64_t readBytes = 0;    // bytes it read into the stream's buffer
    bool readOk = true;
    bool restPending = false; // the worker's bytes are not in the stream yet

    bool copying = false;   // large pictures' bytes are being copied ahead (LaterPictures)
    int count = 0;      // pages in the file
    int next = 0;       // the file's next page to read
    int offset = 0;     // slot of the file's first page in the page list
    bool replace = false;
    // The document before the open, back when a later page cannot be read.
    std::vector<std::unique_ptr<PageNode>> previousPages;
    StepList previousSteps;
    QStringList previousFolders;
    int previousIndex = -1;
    int previousModified = 0;
};
