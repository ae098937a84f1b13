/*
 * Byte fixtures from integer lists, their upper-case spaced hex for failure messages, and scratch
 * folders for tests.
 */
#include "testsupport.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace testsupport {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

QString hex(const QByteArray& data)
{
    return QString::fromLatin1(data.toHex(' ').toUpper());
}

QString scratchDir()
{
    // The static list keeps each folder alive until the process exits, when its destructor removes
    // it.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

} // namespace testsupport
