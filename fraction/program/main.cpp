/*
 * Starts Partilo: applies the allocation limit, creates and names the application, and returns
 * InitInstance's result as the exit code.
 */
#include "PartiloRunApp.h"

#include "BaseHelpers.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ApplyPictureAllocationLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Partilo"));
    CPartiloRunApp partilo;
    return partilo.InitInstance();
}
