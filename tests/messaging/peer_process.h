#pragma once
// The peer program of the messaging tests, driven through its arguments and followed
// through the lines it prints.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

#include <ostream>

// Readable failures for QString comparisons.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace msgtest {

// Generous: only a broken layer waits this long.
constexpr int kWaitMs = 20000;

// Runs the event loop until pred holds or the time is up; the result of pred.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = kWaitMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

class PeerProcess {
public:
    PeerProcess() { process_.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~PeerProcess() { stop(); }

    bool start(const QStringList& args)
    {
        process_.start(QStringLiteral(MSG_TEST_PEER), args);
        return process_.waitForStarted(kWaitMs);
    }

    // All lines printed so far.
    QStringList lines()
    {
        pull();
        return lines_;
    }

    // The first line printed since index `from` that starts with prefix; empty after a
    // time-out or when the program ended without it.
    QString waitForLine(const QString& prefix, qsizetype from = 0)
    {
        QString found;
        waitUntil([&] {
            pull();
            for (qsizetype i = from; i < lines_.size(); ++i) {
                if (lines_[i].startsWith(prefix)) {
                    found = lines_[i];
                    return true;
                }
            }
            return process_.state() == QProcess::NotRunning && process_.bytesAvailable() == 0;
        });
        return found;
    }

    // Lines starting with prefix, once there are count of them (or the time is up).
    QStringList waitForLines(const QString& prefix, qsizetype count)
    {
        QStringList matching;
        waitUntil([&] {
            pull();
            matching = lines_.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix)));
            return matching.size() >= count;
        });
        return matching;
    }

    // Closes its input (its cue to end) and waits; the exit code, or -1.
    int finish()
    {
        process_.closeWriteChannel();
        return waitForExit();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    int waitForExit()
    {
        // waitForFinished() reports false for a process that has already ended.
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(kWaitMs))
            return -1;
        pull();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    void kill()
    {
        process_.kill();
        process_.waitForFinished(kWaitMs);
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kWaitMs))
            kill();
    }

private:
    void pull()
    {
        partial_ += process_.readAllStandardOutput();
        qsizetype cut;
        while ((cut = partial_.indexOf('\n')) >= 0) {
            lines_.append(QString::fromUtf8(partial_.left(cut)));
            partial_.remove(0, cut + 1);
        }
    }

    QProcess process_;
    QByteArray partial_;
    QStringList lines_;
};

} // namespace msgtest
