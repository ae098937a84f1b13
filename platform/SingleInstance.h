#pragma once
// One running instance per user of a program, by a lock file named after the program's
// mutex name in RuntimeFolder(). The lock of a program that died is taken over.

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
    bool isLocked() const;
    void unlock();

    // The lock file's path, empty for an unusable name.
    QString lockFilePath() const;

private:
    QString name_;
    std::unique_ptr<QLockFile> lock_;
};
