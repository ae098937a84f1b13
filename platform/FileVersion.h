#pragma once
// Whether two looks at one open file saw the same bytes: a write in place moves the file's
// modification and change times (change time too, since a copy may set the modification
// time back), a new file has another inode. Two files' bytes must never make one document.

#include <sys/stat.h>

inline bool SameFileVersion(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}
