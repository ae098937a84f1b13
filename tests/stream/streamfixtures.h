#pragma once
// Hand-built byte fixtures for records: every item is spelled out from the encoding table
// so a test compares the writer's bytes against an independent construction.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>

namespace fixture {

inline QByteArray le32(uint32_t v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// int32 count of UTF-16 units, then the units low byte first.
inline QByteArray str(const QString& s)
{
    QByteArray out = le32(uint32_t(s.size()));
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

inline QByteArray blob(const QByteArray& data)
{
    return le32(uint32_t(data.size())) + data;
}

inline QByteArray cat(std::initializer_list<QByteArray> parts)
{
    QByteArray out;
    for (const QByteArray& p : parts)
        out += p;
    return out;
}

} // namespace fixture
