#include "TessaroApp.h"

#include "BaseHelpers.h"
#include "ProgramFonts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The transparent page, click-through and screen captures need X11: under a Wayland
    // session the program runs on XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    ApplyPictureAllocationLimit();
    // Read beside Qt's own start.
    PrepareFontConfiguration();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkora"));
    // Closing the message box or a dialog must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CTessaroApp inkora;
    return inkora.InitInstance(QCoreApplication::arguments());
}
