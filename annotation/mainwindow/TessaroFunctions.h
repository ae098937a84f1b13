#pragma once
// One row of the function dispatch: what a function id does, and whether only while the
// main window is shown.

class CTessaroDlg;

struct FunctionAction {
    int id;
    bool shownOnly;
    void (*act)(CTessaroDlg& w);
};
