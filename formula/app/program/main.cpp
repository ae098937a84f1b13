#include "FormaviaApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Formavia"));
    CFormaviaApp formavia;
    return formavia.InitInstance();
}
