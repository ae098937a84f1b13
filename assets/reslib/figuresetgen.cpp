// Writes the resource library's figure sets into the folder given (the program folder's
// "ResLib/VirtualClassRes").

#include "MathsFigureSet.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: wb_figuresetgen <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!WriteMathsFigureSet(QDir(folder).filePath(QStringLiteral("Maths.dat")))) {
        std::fprintf(stderr, "wb_figuresetgen: cannot write Maths.dat in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
