#include "FormaviaApp.h"

#include "FormaviaDlg.h"

int CFormaviaApp::InitInstance()
{
    CFormaviaDlg dlg;
    dlg.exec();
    return 0;
}
