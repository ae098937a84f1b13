#pragma once
// The process's own memory, as the benchmarks report it (Linux).

#include <QByteArray>
#include <QFile>
#include <QList>

// A field of /proc/self/status in MiB ("VmRSS:" resident now, "VmHWM:" its peak).
inline double StatusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

// The process's resident memory now.
inline double ResidentMegabytes()
{
    return StatusMiB("VmRSS:");
}

// Starts the peak ("VmHWM:") again from the resident memory now.
inline void ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
