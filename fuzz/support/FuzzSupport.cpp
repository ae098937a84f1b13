#include "FuzzSupport.h"

#include "BaseHelpers.h"
#include "Folders.h"

#include <QGuiApplication>
#include <QTemporaryDir>

// Font lookups fill the font libraries' process-wide caches the first time a character
// or size is met; those caches live until exit and are not leaks of the code under test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libQt6Gui\n";
}

void StartHeadlessGui()
{
    if (QCoreApplication::instance())
        return;
    ApplyPictureAllocationLimit();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

QString UseScratchTempFolder()
{
    // Removed again when the run ends.
    static QTemporaryDir temp;
    static const QString path = [] {
        SetPrivateTempFolderForTests(temp.path() + "/");
        return temp.path();
    }();
    return path;
}
