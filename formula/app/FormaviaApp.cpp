/*
 * Installs the program fonts, runs the main dialog, then returns 0.
 */
#include "FormaviaApp.h"

#include "FormaviaDlg.h"
#include "ProgramFonts.h"

int CFormaviaApp::InitInstance()
{
    InstallProgramFonts();
    CFormaviaDlg dlg;
    dlg.exec();
    return 0;
}
