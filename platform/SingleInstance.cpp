#include "SingleInstance.h"

#include "Folders.h"
#include "Messaging.h"

#include <QLockFile>

SingleInstance::SingleInstance(const QString& mutexName) : name_(mutexName)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    // Same naming rules as window titles: a plain name, never a path.
    if (!IsValidEndpointTitle(name_))
        return {};
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + name_ + QStringLiteral(".lock");
}

bool SingleInstance::tryLock()
{
    if (isLocked())
        return true;
    const QString path = lockFilePath();
    if (path.isEmpty())
        return false;
    auto lock = std::make_unique<QLockFile>(path);
    // A running instance holds the lock for hours: never judge it stale by age, only by
    // its process being gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}

bool SingleInstance::isLocked() const
{
    return lock_ && lock_->isLocked();
}

void SingleInstance::unlock()
{
    lock_.reset(); // unlocks and removes the file
}
