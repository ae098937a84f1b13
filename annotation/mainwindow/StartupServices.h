#pragma once
// What start-up needs of the system: the command line, the document type, the server's
// registration and the window timers by id.

#include "types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>

class QTimer;

// ---- command line ----

// The option that the desktop entry uses for the file a file manager passes.
inline constexpr const char* kDocumentOption = "--document";

struct CommandLineRequest {
    enum Kind { None, PenColour, Document };
    Kind kind = None;
    Color pen;       // PenColour
    QString path;    // Document
};

// The program's arguments (without the program name). A single "PenRed", "PenBlack" or
// "PenBlue" chooses the pen colour. Otherwise the first argument that names an ".inkd"
// file (the shell has already taken the quotes away; a pair of quotes still around it is
// removed) or the path after kDocumentOption names the document to open. Anything else
// asks for nothing.
CommandLineRequest ParseCommandLine(const QStringList& arguments);

// ---- a second start ----

// WM_COPYDATA dwData of a document that a second start hands to the running program's main
// window (wParam 0): the payload is the document's absolute path as one data-stream string,
// then, as two dwords (low, high), the time on the system's monotonic clock in milliseconds
// (QDeadlineTimer::deadline) after which the sender no longer waits for the answer. The
// answer is 1 when the path was taken, 0 when it was refused or came after that time.
inline constexpr int32_t kDocumentHandOver = 102;
// The longest path handed over.
inline constexpr int kMaxHandedPathLength = 4096;
// Empty for a path that cannot be handed over (empty, relative, too long, holding NUL).
// Without a time the sender waits for ever.
QByteArray EncodeDocumentHandOver(const QString& path, int64_t answerBy = std::numeric_limits<int64_t>::max());
// The path, or empty unless the payload is exactly one such path and its time; the time
// goes to answerBy when given.
QString DecodeDocumentHandOver(const QByteArray& payload, int64_t* answerBy = nullptr);
// Hands path to the window titled title, waiting at most waitMs for it to listen (a
// program that holds the single-instance lock listens a moment later) and to answer. The
// answer, or nullopt when none came. The message is sent once: a second copy after a
// time-out could open the document twice. A window that cannot listen for want of room in
// the runtime folder is not waited for: nullopt at once, with the system's reason (ENOSPC,
// EDQUOT) in noRoom, which is 0 otherwise.
std::optional<int32_t> HandDocumentToWindow(const QString& title, const QString& path, int waitMs,
                                            int* noRoom = nullptr);

// ---- document type ----

// Writes the per-user MIME type of ".inkd" ("Tessar Files") and the desktop entry that
// opens it with this program, each only when it is missing. dataHome is the XDG data
// folder (empty: the user's). Returns the number of files written.
int RegisterDocumentType(const QString& programPath, const QString& dataHome = {});
// The desktop entry's Exec value for the program with the document option.
QString DesktopExecLine(const QString& programPath);

// ---- calibration server ----

inline constexpr const char* kServerWindowTitle = "TVR_Server";
// Registers the window's handle with the server when one answers; its answer (1 with a
// board connected, 0 without), or -1 when there is no server.
int RegisterWithServer(uint32_t handle);

// ---- window timers ----

// Timers known by small ids, each restarted by SetTimer and stopped by KillTimer; every
// expiry calls the handler with the id.
class TimerHost {
public:
    explicit TimerHost(std::function<void(int)> handler);
    ~TimerHost();
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool IsActive(int id) const;
    // The period, -1 when the timer was never set.
    int Interval(int id) const;

private:
    std::function<void(int)> m_handler;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};
