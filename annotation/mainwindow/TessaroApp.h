#pragma once
// The annotation program's application object: one instance per user, language, document
// type, then the main window until it ends.

#include <QStringList>

class CTessaroApp {
public:
    // The lock file that keeps one instance per user.
    static constexpr const char* kMutexName = "_TVR_SOFT_20070603_";

    // Runs the program inside a constructed QApplication; the process's exit code.
    // A second instance ends at once with 0, showing nothing.
    int InitInstance(const QStringList& arguments);
};
