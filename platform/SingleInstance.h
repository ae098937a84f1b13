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
    QString errorString() const { return error_; }
    bool isLocked() const;
    void unlock();

    // The lock file's path, empty for an unusable name.
    QString lockFilePath() const;

private:
    // False when what stands at path stays: a folder (said in errorString()), or a file
    // that may be a lock, which judgeFiles set asks to be looked into.
    bool removeNonLock(const QString& path, bool judgeFiles);

    QString name_;
    QString error_;
    std::unique_ptr<QLockFile> lock_;
};
