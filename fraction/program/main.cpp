#include "PartiloRunApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Partilo"));
    CPartiloRunApp partilo;
    return partilo.InitInstance();
}
