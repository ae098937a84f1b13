#pragma once
// One running instance per user of a program, by a lock file named after the program's
// mutex name in RuntimeFolder(). The lock of a program that died is taken over, and so is
// the place of anything there that is no lock (a link, a pipe, a file no program holds
// that names no process); a folder there is left, and said.

#include <QString>

#include <memory>

class QLockFile;

class SingleInstance {
public:
    explicit SingleInstance(const QString& mutexName);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (or already held it); false when another
    // live process holds it, or the name or the runtime folder is unusable. Never waits.
    bool tryLock();
    // Why the last tryLock() failed when no live process holds the lock; empty otherwise.
    // Every failure but another instance says why here: the lock file could not be made
    // (a full disk, a folder the user may not write) is no reason to end without a word.
    QString errorString() const { return error_; }
    // The system's reason behind errorString() (an errno value such as ENOSPC, EACCES,
    // EROFS), 0 when there is none or none is known.
    int errorNumber() const { return errno_; }
    bool isLocked() const;
    void unlock();

    // The lock file's path, empty for an unusable name.
    QString lockFilePath() const;

private:
    // False when what stands at path stays: a folder (said in errorString()), or a file
    // that may be a lock, which judgeFiles set asks to be looked into.
    bool removeNonLock(const QString& path, bool judgeFiles);

    // Says why the lock file could not be made in folder, which the system did not say.
    void setWriteError(const QString& path);

    QString name_;
    QString error_;
    int errno_ = 0;
    std::unique_ptr<QLockFile> lock_;
};
