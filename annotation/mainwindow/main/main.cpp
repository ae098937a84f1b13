#include "TessaroApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Inkora"));
    // Closing the message box or a dialog must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CTessaroApp inkora;
    return inkora.InitInstance(QCoreApplication::arguments());
}
