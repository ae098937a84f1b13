#pragma once
// The formula program: runs its main dialog and ends when it closes. Several may run at once.

class CFormaviaApp {
public:
    // Runs the main dialog; returns the program's exit code.
    int InitInstance();
};
