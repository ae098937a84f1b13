#pragma once
// A document file being opened in parts (FileNode::OpenDocumentFile, LoadFileInParts): the
// whole file goes into one stream, read in the order and with the checks of a whole read;
// only the pages after the first wait. Their reading, the file's tail included, runs on a
// worker while the first page is shown (FileNode::ReadRestOnWorker), or on the thread that
// needs them first. Every part comes from the one descriptor, and only while it still reads
// the file the start came from.

#include "DataStream.h"
#include "FileNode.h"

#include <QStringList>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

struct FileNode::PendingRead {
    PendingRead() : restDone(restRead.get_future().share()) {}
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;
    ~PendingRead() { StopRest(); }

    // Puts the file's rest into the stream once; false when the file could not be read whole.
    bool ReadTail();
    bool ReadMore(int64_t n);
    // Whether the descriptor is still on the file as it was when opened: an in-place write
    // moves its times, and two files' bytes must never make one document.
    bool Unchanged() const;
    // The worker reading the rest stops after its page and is waited for.
    void StopRest();

    DataStream ds;
    int fd = -1;
    struct stat opened {};    // the file when opened
    int64_t size = 0;         // the file's size when opened
    int64_t readFrom = 0;     // where the bytes not yet in the stream start
    bool restPending = false; // the file's rest is not in the stream yet
    bool readOk = true;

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

    // The rest: the pages after those read and the recording, read by one thread (the
    // worker, or the document's own) into these, which the document takes in afterwards.
    std::vector<std::unique_ptr<PageNode>> restPages;
    StepList restSteps;
    bool restOk = false;
    std::thread restWorker;
    std::atomic<bool> restStop{false};
    std::promise<void> restRead;
    // Ready once the rest is read; a copy may wait on it after this is gone.
    std::shared_future<void> restDone;
    bool RestRead() const
    {
        return restDone.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
};
