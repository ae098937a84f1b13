#pragma once
// The annotation program's application object: one instance per user, language, document
// type, then the main window until it ends.

#include <QString>
#include <QStringList>

class CTessaroApp {
public:
    // The lock file that keeps one instance per user.
    static constexpr const char* kMutexName = "_TVR_SOFT_20070603_";
    // How long a second start waits for the running program to take its document.
    static constexpr int kHandOverWaitMs = 15000;

    // Runs the program inside a constructed QApplication; the process's exit code.
    // A second start hands the document it was given to the running program (exit code
    // 0 once taken; 1, said in a message box, when not) and otherwise ends at once with
    // 0, showing nothing. A lock that cannot be made at all (a full disk) ends with 1,
    // said on standard error and in a message box.
    int InitInstance(const QStringList& arguments);

    // What the box says when the lock cannot be made; error is the system's reason or 0.
    static QString LockFailureText(int error);

    // What a second start says when the running program did not take its document (it
    // answered no, or did not answer at all, or cannot be reached for want of room, the
    // system's reason in noRoom): fits the message box whole.
    static QString HandOverFailureText(bool answered, const QString& path, int noRoom = 0);

private:
    static int HandOverDocument(const QString& path);
    static int LockFailed(const QString& why, int error);
};
