// INI and language-file reading: any bytes parse or are refused without a crash, an
// unchanged file writes back byte for byte, and a write reads back.
#include "Folders.h"
#include "IniFile.h"
#include "Language.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

QString ProgramDir()
{
    static QTemporaryDir dir;
    return dir.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    IniFile ini;
    if (ini.Parse(bytes)) {
        Check(ini.ToBytes() == bytes);
        for (const QString& section : ini.SectionNames().mid(0, 20))
            for (const QString& key : ini.KeyNames(section).mid(0, 50)) {
                Check(ini.HasKey(section, key));
                ini.GetInt(section, key, 0);
            }
        ini.GetString("Text", "270");
        if (ini.WriteString("Text", "270", QString("v1"))) {
            Check(ini.GetString("text", "270") == "v1");
            IniFile again;
            Check(again.Parse(ini.ToBytes()));
            Check(again.GetString("TEXT", "270") == "v1");
        }
        ini.WriteString("Language", "Language", std::nullopt);
        Check(!ini.HasKey("Language", "Language"));
        ini.DeleteSection("Main");
        Check(!ini.HasKey("Main", "Language"));
    }

    // The same bytes as the current language file.
    const QString dir = ProgramDir();
    QFile file(dir + "/Fuzz.lng");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    SetProgramFolderForTests(dir);
    SetLangSettingsFile(QString());   // the stored identifier is a number; no need to write it each run
    LoadLangFile("Fuzz");
    for (int key : {0, 84, 183, 270, 1023})
        Check(GetLanguageText(key, "default").size() <= 1023);
    GetLanguageFont();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
