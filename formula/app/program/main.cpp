/*
 * Program entry: applies the picture allocation limit before the Qt application exists, then
 * returns InitInstance's result.
 */
#include "FormaviaApp.h"

#include "BaseHelpers.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ApplyPictureAllocationLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Formavia"));
    CFormaviaApp formavia;
    return formavia.InitInstance();
}
