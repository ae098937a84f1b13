#include "ProgramFonts.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void InstallProgramFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* path : kProgramFontFiles) {
        const QString file = QString::fromLatin1(path);
        if (QFileInfo::exists(file) && QFontDatabase::addApplicationFont(file) < 0)
            qWarning("The font %s could not be registered", path);
    }
    for (const FontStandIn& entry : kFontStandIns) {
        QStringList faces;
        for (const char* face : entry.faces)
            if (face)
                faces << QString::fromUtf8(face);
        QFont::insertSubstitutions(QString::fromUtf8(entry.family), faces);
    }
}
