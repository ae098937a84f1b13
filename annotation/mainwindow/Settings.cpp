/*
 * Loads and saves the user settings as text keys of one INI section, and builds the messages shown
 * when a setting could not be written. Integers go through ReadInt, which takes the stored text or
 * the default and then the leading-number rule; AutoSavePeriodMs turns the stored minutes into a
 * timer period.
 */
#include "Settings.h"

#include "BaseHelpers.h"
#include "FileNode.h"
#include "IniFile.h"
#include "Language.h"
#include "PathUtils.h"

namespace {
const QString kSection = QStringLiteral("SettingData");

constexpr int kTextSettingsNotStored = 410;
constexpr int kTextLanguageNotStored = 411;

int ReadInt(const IniFile& ini, const char* key, int defaultValue)
{
    // As the private-profile reader: the default text when the key is missing, else the
    // value's leading number ("" and "abc" read as 0).
    const QString text = ini.GetString(kSection, QString::fromLatin1(key), QString::number(defaultValue));
    // Only the first 260 characters of the value are parsed.
    return IniFile::ParseProfileInt(text.left(260));
}
} // namespace

QString InkoraSettings::DefaultPath()
{
    return GetUserDataFolder() + QStringLiteral("/Setting.ini");
}

void InkoraSettings::Load(const QString& path)
{
    IniFile ini;
    ini.Load(path);
    StartupPage = ReadInt(ini, "StartupPage", 0);
    ReturnPage = ReadInt(ini, "ReturnPage", 0);
    Gusture = ReadInt(ini, "Gusture", 0);
    RecordSound = ReadInt(ini, "RecordSound", 0);
    AutoSaveTime = ReadInt(ini, "AutoSaveTime", 5);
    RecTime = ReadInt(ini, "RecTime", 800);
    // The recogniser name is cut to 260 characters, the same limit as the numbers.
    RecLanguage = ini.GetString(kSection, QStringLiteral("RecLanguage"), QString()).left(260);
}

bool InkoraSettings::Save(const QString& path) const
{
    CreateFolderTree(path);
    IniFile ini;
    // A file that cannot be loaded stops the save before any key is written.
    if (!ini.Load(path))
        return false;
    // Every key is attempted even after one fails; ok only records whether any failed.
    bool ok = true;
    ok &= ini.WriteString(kSection, QStringLiteral("StartupPage"), QString::number(StartupPage));
    ok &= ini.WriteString(kSection, QStringLiteral("ReturnPage"), QString::number(ReturnPage));
    ok &= ini.WriteString(kSection, QStringLiteral("Gusture"), QString::number(Gusture));
    ok &= ini.WriteString(kSection, QStringLiteral("RecordSound"), QString::number(RecordSound));
    ok &= ini.WriteString(kSection, QStringLiteral("AutoSaveTime"), QString::number(AutoSaveTime));
    ok &= ini.WriteString(kSection, QStringLiteral("RecTime"), QString::number(RecTime));
    ok &= ini.WriteString(kSection, QStringLiteral("RecLanguage"), RecLanguage);
    return ini.Save(path) && ok;
}

QString WithWriteFailureReason(const QString& text, int error)
{
    // The document's failure text names the reason on its second line, if at all.
    const QString reason = error == 0 ? QString() : FileNode::SaveFailedText(error).section(QLatin1Char('\n'), 1);
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

QString SettingsNotStoredText(int error)
{
    return WithWriteFailureReason(GetLanguageText(kTextSettingsNotStored,
                                      QStringLiteral("These settings are lost when Inkora ends.")),
                      error);
}

QString LanguageNotStoredText(int error)
{
    return WithWriteFailureReason(GetLanguageText(kTextLanguageNotStored,
                                      QStringLiteral("This language choice is lost when Inkora ends.")),
                      error);
}

int AutoSavePeriodMs(int minutes)
{
    if (minutes <= 0 || minutes > kMaxAutoSaveMinutes)
        minutes = kDefaultAutoSaveMinutes;
    // 10 minutes gives 600000 ms; the largest allowed, 35791, gives 2147460000, just under the
    // 32-bit limit.
    return minutes * 60000;
}
