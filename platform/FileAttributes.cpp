#include "FileAttributes.h"

#include <cerrno>

#include <sys/xattr.h>

namespace {

// Through list(buffer, size) and get(name, buffer, size), which answer as listxattr and
// getxattr do: every attribute, or nothing when one cannot be read. A file system without
// attributes gives none.
template <typename List, typename Get>
std::optional<Attributes> ReadAttributes(const List& list, const Get& get)
{
    // A call with too small a buffer fails with ERANGE when the value grew meanwhile.
    auto whole = [](const auto& call, QByteArray& into) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const ssize_t size = call(nullptr, 0);
            if (size < 0)
                return false;
            if (size == 0) {
                into.clear();
                return true;
            }
            into.resize(qsizetype(size));
            const ssize_t got = call(into.data(), size_t(size));
            if (got >= 0) {
                into.resize(qsizetype(got));
                return true;
            }
            if (errno != ERANGE)
                return false;
        }
        return false;
    };
    QByteArray names;
    if (!whole(list, names))
        return errno == ENOTSUP ? std::optional<Attributes>(Attributes{}) : std::nullopt;
    Attributes attributes;
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value;
        if (whole([&](char* buffer, size_t size) { return get(name.constData(), buffer, size); }, value))
            attributes[name] = value;
        else if (errno != ENODATA)   // removed meanwhile
            return std::nullopt;
    }
    return attributes;
}

} // namespace

std::optional<Attributes> AttributesAt(const QByteArray& path)
{
    return ReadAttributes([&](char* names, size_t size) { return ::llistxattr(path.constData(), names, size); },
                          [&](const char* name, char* value, size_t size) {
                              return ::lgetxattr(path.constData(), name, value, size);
                          });
}

std::optional<Attributes> AttributesOf(int fd)
{
    return ReadAttributes([&](char* names, size_t size) { return ::flistxattr(fd, names, size); },
                          [&](const char* name, char* value, size_t size) { return ::fgetxattr(fd, name, value, size); });
}

void GiveAttributes(int fd, const Attributes& wanted)
{
    const std::optional<Attributes> present = AttributesOf(fd);
    if (!present)
        return;
    // One inherited from the folder's default ACL goes too.
    for (const auto& [name, value] : *present)
        if (!wanted.count(name))
            (void)::fremovexattr(fd, name.constData());
    for (const auto& [name, value] : wanted) {
        const auto there = present->find(name);
        if (there == present->end() || there->second != value)
            (void)::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0);
    }
}
