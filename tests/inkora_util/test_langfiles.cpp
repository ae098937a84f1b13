// The language files shipped with the programs.
#include "Folders.h"
#include "IniFile.h"
#include "LangId.h"
#include "Language.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The folder is two levels above the data folder named by WB_TEST_DATA; absolutePath folds the
// ".." steps away. The start-up test hands this same string to SetProgramFolderForTests and builds
// its expected paths from it, so both sides spell the folder alike.
QString LangFolder()
{
    return QDir(qEnvironmentVariable("WB_TEST_DATA") + "/../../assets/lang").absolutePath();
}

// Failures here are EXPECTs, not ASSERTs, so the calling test goes on with whatever was read and
// reports each failed lookup with its key. The section check also catches a Load that reports
// success but parsed nothing.
IniFile LoadShipped(const char* name)
{
    IniFile ini;
    EXPECT_TRUE(ini.Load(LangFolder() + "/" + name)) << name;
    EXPECT_FALSE(ini.SectionNames().isEmpty()) << name << " missing or empty";
    return ini;
}

TEST(ShippedLanguageFiles, EnglishHoldsTheBuiltInTexts)
{
    const IniFile en = LoadShipped("English.lng");
    // 1033 is the identifier LangIdForLocale gives for en_US, so English.lng is the file picked
    // for that user language.
    EXPECT_EQ(en.GetInt("Language", "Language", 0), 1033);
    const struct {
        const char* section;
        const char* key;
        QString text;
    } cases[] = {
        {"Text", "0", "Setting be changed,Recalibrate!"},
        {"Text", "2", "Please check top left white dot!(Stat.%d)"},
        {"Text", "7", "DisConnect!"},
        {"Text", "84", "Screen Camera"},
        {"Text", "161", "Full Screen"},
        {"Text", "162", "User_define Area"},
        {"Text", "1010", "New page"},
        {"Text", "183", QString("About") + QChar(0x2026)},
        {"Text", "233", "Move Down"},
        {"Text", "243", "Rect Spread Effect"},
        {"Text", "278", "No being edited documents"},
        {"Text", "287", "Delete Current User?"},
        {"128", "|0|0", "Language"},
        {"128", "32771", "About..."},
        {"139", "1014", "Startup on White Page"},
        {"181", "1054", "Default File Path:"},
        {"187", "1010", "2D Histogram"},
    };
    // The default "<missing>" makes an absent key show up as that text in the failure message,
    // rather than as an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(en.GetString(c.section, c.key, "<missing>"), c.text) << c.section << "/" << c.key;
    // HasKey tells an absent key from one present with an empty value; GetString alone could not.
    EXPECT_FALSE(en.HasKey("Text", "178")) << "no text is known for it";
    // With no FontName, loading English sets no language font, as a file without FontName does in
    // FontComesFromTheFile.
    EXPECT_TRUE(en.GetString("Language", "FontName").isEmpty());
}

TEST(ShippedLanguageFiles, ChineseTranslatesEveryKey)
{
    const IniFile en = LoadShipped("English.lng");
    const IniFile zh = LoadShipped("Chinese.lng");
    EXPECT_EQ(zh.GetInt("Language", "Language", 0), 2052);
    EXPECT_FALSE(zh.GetString("Language", "FontName").isEmpty());
    // QStringList equality is order-sensitive, so both files must list the same sections in the
    // same order. ASSERT stops here because the loop below walks English's sections and would
    // otherwise flood the output with one failure per key.
    ASSERT_EQ(zh.SectionNames(), en.SectionNames());
    for (const QString& section : en.SectionNames()) {
        // The Language section is skipped because its keys differ: Chinese carries a FontName and
        // English has none, as checked above.
        if (section == "Language")
            continue;
        ASSERT_EQ(zh.KeyNames(section), en.KeyNames(section)) << section.toStdString();
        for (const QString& key : en.KeyNames(section)) {
            const QString e = en.GetString(section, key);
            const QString z = zh.GetString(section, key);
            EXPECT_FALSE(z.isEmpty()) << section.toStdString() << "/" << key.toStdString();
            // Texts used with a number keep the same conversions.
            EXPECT_EQ(z.count('%'), e.count('%')) << section.toStdString() << "/" << key.toStdString();
            // Counting "%d" apart from all '%' catches a translation that keeps the number of
            // conversions but changes their kind, e.g. "%d" into "%s".
            EXPECT_EQ(z.count("%d"), e.count("%d")) << section.toStdString() << "/" << key.toStdString();
        }
    }
    // Key 184 is the same text that the start-up test below expects when the Chinese file is
    // current.
    EXPECT_EQ(zh.GetString("Text", "184"), QString::fromUtf8("\xE9\x80\x80\xE5\x87\xBA"));
}

// A key written twice in a section would leave one of its texts unused: the reader takes one.
TEST(ShippedLanguageFiles, EveryKeyStandsOnceInItsSection)
{
    for (const char* name : {"English.lng", "Chinese.lng"}) {
        QFile file(LangFolder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name;
        // The section holds the whole trimmed header line, brackets included, and is declared
        // inside the file loop, so it starts empty for each file.
        QString section;
        QSet<QString> seen;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            const QString text = line.trimmed();
            if (text.startsWith('[')) {
                section = text;
                continue;
            }
            // eq <= 0 covers both a line with no '=' (-1) and one with nothing before it (0).
            const qsizetype eq = text.indexOf('=');
            if (text.isEmpty() || text.startsWith(';') || eq <= 0)
                continue;
            // The key is lowercased and prefixed with its header, e.g. "[Text]" and "184" give
            // "[Text]184", so the same number in two sections does not clash, while "Key" and
            // "key" count as one.
            const QString key = section + text.left(eq).trimmed().toLower();
            EXPECT_FALSE(seen.contains(key)) << name << ": " << key.toStdString();
            seen.insert(key);
        }
    }
}

TEST(ShippedLanguageFiles, StartUpPicksThemByLanguage)
{
    // The language state is global, so it is reset first; otherwise a file made current by an
    // earlier test would carry over.
    ResetLanguageState();
    SetProgramFolderForTests(LangFolder());
    // The settings file is redirected to a scratch path so the test never reads or writes a real
    // Language.ini.
    SetLangSettingsFile(testsupport::scratchDir() + "/Language.ini");
    const struct {
        uint16_t user;
        const char* file;
        QString exit;
    } cases[] = {{2052, "Chinese.lng", QString::fromUtf8("\xE9\x80\x80\xE5\x87\xBA")},
                 {1033, "English.lng", "Exit"},
                 {1031, "", "Exit"}};
    for (const auto& c : cases) {
        SetLangSettingsFile(testsupport::scratchDir() + "/Language.ini");
        // The user language is set before InitLangFile, which falls back to it when no stored
        // choice applies.
        SetUserDefaultLangIdForTests(c.user);
        InitLangFile();
        // No shipped file declares 1031, so nothing becomes current and the path is empty; *c.file
        // is false only for the empty name.
        EXPECT_EQ(GetLangFilePath(), *c.file ? LangFolder() + "/" + c.file : QString()) << c.user;
        // With no file current, the lookup returns the given default, "Exit".
        EXPECT_EQ(GetLanguageText(184, "Exit"), c.exit) << c.user;
    }
    // The overrides are undone so later tests see the real user language and program folder.
    SetUserDefaultLangIdForTests(std::nullopt);
    SetProgramFolderForTests(QString());
    ResetLanguageState();
}

} // namespace
