#pragma once
// The fraction program: one practice window, run modally; the program ends when it closes.

#include <QIcon>

class CPartiloRunApp {
public:
    // Runs the practice window; returns the program's exit code.
    int InitInstance();
    int ExitInstance();
};

// The program icon, drawn: a small colour wheel.
QIcon ProgramIcon();
