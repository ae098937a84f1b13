// Files embedded in a stream: written whole with their plain name, read out into a fresh
// private folder of their own.
#include "DataStream.h"

#include "BaseHelpers.h"
#include "Folders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

DataStream& DataStream::WriteFile(const QString& path)
{
    if (path.isEmpty()) {
        // No file: what an unreadable one gives, without asking the file system.
        if (!identityOnly_)
            return WriteByte(0);
        WriteByte(2);
        WriteString(path);
        for (qint64 v : {qint64(-1), qint64(0)}) {
            WriteInt(int32_t(uint32_t(uint64_t(v))));
            WriteInt(int32_t(uint32_t(uint64_t(v) >> 32)));
        }
        return *this;
    }
    // Read everything first, so an unreadable file leaves a consistent record (flag 0).
    const QFileInfo info(path);
    if (identityOnly_) {
        const qint64 size = info.isFile() ? info.size() : -1;
        const qint64 time = info.isFile() ? info.lastModified().toMSecsSinceEpoch() : 0;
        WriteByte(2);
        WriteString(path);
        for (qint64 v : {size, time}) {
            WriteInt(int32_t(uint32_t(uint64_t(v))));
            WriteInt(int32_t(uint32_t(uint64_t(v) >> 32)));
        }
        return *this;
    }
    QByteArray contents;
    bool readable = false;
    if (!path.isEmpty() && info.isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            contents = file.readAll();
            readable = file.error() == QFileDevice::NoError;
        }
    }
    const QString name = PlainFileName(path);
    if (!readable || uint64_t(contents.size()) > kMaxLength
        || !fits(1 + stringSize(name) + 4 + uint64_t(contents.size()))) {
        if (readable)
            writeFailed_ = true;   // too large for a stream: the file is left out
        return WriteByte(0);
    }
    WriteByte(1);
    WriteString(name);
    return WriteBlob(reinterpret_cast<const uint8_t*>(contents.constData()), int(contents.size()));
}

DataStream& DataStream::ReadFile(const QString& folder, QString& path)
{
    path.clear();
    uint8_t flag = 0;
    ReadByte(flag);
    if (flag == 0 || failed_)
        return *this;
    QString stored;
    ReadString(stored);
    // Written out from the stream's own buffer, without a copy of the contents.
    const uint8_t* contents = nullptr;
    uint32_t size = 0;
    readBlobBytes(contents, size);
    if (failed_)
        return *this;

    const QString name = PlainFileName(stored);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return *this;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return *this;

    // A fresh private folder per file: mkdtemp creates it exclusively with mode 0700.
    QByteArray dirTemplate = QFile::encodeName(JoinPath(folder, QStringLiteral("emb-XXXXXX")));
    if (!::mkdtemp(dirTemplate.data()))
        return *this;
    const QString dir = QFile::decodeName(dirTemplate);
    const QString target = JoinPath(dir, name);
    const QByteArray targetName = QFile::encodeName(target);
    const int fd = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::rmdir(dirTemplate.constData());
        return *this;
    }
    const bool ok = writeAll(fd, reinterpret_cast<const char*>(contents), qsizetype(size));
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        ::unlink(targetName.constData());
        ::rmdir(dirTemplate.constData());
        return *this;
    }
    path = target;
    return *this;
}

DataStream& DataStream::ReadFile(QString& path)
{
    if (extractFolder_.isEmpty()) {
        // Made only when a record really carries a file; a failed mkdtemp leaves the folder
        // empty and the record is still consumed below.
        const uint8_t* next = pos_ < length_ ? buffer_.get() + pos_ : nullptr;
        if (next && *next != 0) {
            const QString base = extractBase_.isEmpty() ? PrivateTempFolder() : extractBase_;
            if (!base.isEmpty() && QFileInfo(base).isDir()) {
                QByteArray templ = QFile::encodeName(
                    JoinPath(base, ProcessFolderPrefix(QLatin1String(kExtractionPrefix)) + QStringLiteral("XXXXXX")));
                if (::mkdtemp(templ.data()))
                    extractFolder_ = QFile::decodeName(templ);
            }
        }
    }
    return ReadFile(extractFolder_, path);
}
