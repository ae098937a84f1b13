/*
 * Tests the language module against language files written into a scratch program folder: choosing
 * a file at start-up from the stored setting or the user language, looking texts up, storing the
 * chosen identifier, reading UTF-16 files, taking a font from the file, and translating widgets by
 * control id. The module keeps one current file, font and settings path that every call shares.
 * The LanguageTest fixture therefore resets that state and points the program folder and settings
 * file at scratch paths before each test, and drops the overrides afterwards. Tests write their
 * files with AddFiles first, then start with InitLangFile, StartInitLangFile or LoadLangFile, and
 * only then look texts up.
 */
#include "Folders.h"
#include "IniFile.h"
#include "LangId.h"
#include "Language.h"
#include "testsupport.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct LangFileSpec {
    const char* name;
    const char* content;
};

// A file that cannot be opened reads as an empty array. Where "no file" must differ from "empty
// file", the caller checks QFile::exists instead.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT inside a void helper returns only from the helper; the calling test carries on, with
// the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A program folder holding the given language files, and a settings path beside it.
class LanguageTest : public ::testing::Test {
protected:
    // The state is reset before the overrides are set, so no current file or font from an earlier
    // test is seen.
    void SetUp() override
    {
        ResetLanguageState();
        m_program = testsupport::scratchDir();
        m_settings = testsupport::scratchDir() + "/Language.ini";
        SetProgramFolderForTests(m_program);
        SetLangSettingsFile(m_settings);
    }
    // Clearing the overrides lets the tests outside this fixture, such as LangId, see the real
    // user language and program folder.
    void TearDown() override
    {
        ResetLanguageState();
        SetProgramFolderForTests(QString());
        SetUserDefaultLangIdForTests(std::nullopt);
    }
    void AddFiles(const std::vector<LangFileSpec>& files)
    {
        for (const LangFileSpec& f : files)
            WriteFile(m_program + "/" + f.name, f.content);
    }
    // The name is everything after the last '/', e.g. "<folder>/Chinese.lng" gives "Chinese.lng".
    // An empty path gives an empty name, which is how "no file current" is compared.
    QString CurrentName() const
    {
        const QString path = GetLangFilePath();
        return path.isEmpty() ? QString() : path.mid(path.lastIndexOf('/') + 1);
    }

    QString m_program;
    QString m_settings;
};

// English and Chinese declare 1033 and 2052. NoId has no Language section, so it is never matched
// at start-up, yet it can still be loaded by name.
const std::vector<LangFileSpec> kFiles = {
    {"English.lng", "[Language]\nLanguage=1033\n[Text]\n270=Save this file?\n"},
    {"Chinese.lng", "[Language]\nLanguage=2052\nFontName=WenQuanYi Zen Hei\nFontSize=12\n[Text]\n270=\xE4\xBF\x9D\xE5\xAD\x98\xE6\x96\x87\xE4\xBB\xB6\xEF\xBC\x9F\n"},
    {"NoId.lng", "[Text]\n270=never picked\n"},
};

struct StartCase {
    const char* name;
    const char* settingsBefore;   // nullptr: no Language.ini
    uint16_t userLang;
    // These are written after kFiles, for cases that need another identifier or a second file with
    // the same one.
    std::vector<LangFileSpec> extraFiles;
    const char* expectedCurrent;  // "" for none
    const char* settingsAfter;    // nullptr: still no Language.ini
};

class LanguageStartup : public LanguageTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LanguageStartup, PicksTheFirstMatchingFile)
{
    const StartCase& c = GetParam();
    AddFiles(kFiles);
    AddFiles(c.extraFiles);
    SetUserDefaultLangIdForTests(c.userLang);
    // Made at once, or on a worker whose choice the first lookup takes.
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "on a worker" : "at once");
        // Each pass resets the state and deletes the settings file. The worker pass thus starts
        // from the same conditions as the immediate one, not from the choice the first pass
        // stored.
        ResetLanguageState();
        SetLangSettingsFile(m_settings);
        QFile::remove(m_settings);
        if (c.settingsBefore)
            WriteFile(m_settings, c.settingsBefore);

        // On the worker path, the GetLangFilePath inside CurrentName is the first lookup, so it is
        // what takes the worker's choice.
        if (onWorker)
            StartInitLangFile();
        else
            InitLangFile();

        EXPECT_EQ(CurrentName().toStdString(), c.expectedCurrent);
        // A null settingsAfter means a start that matched no file must not create Language.ini at
        // all.
        if (c.settingsAfter)
            EXPECT_EQ(ReadFile(m_settings).toStdString(), c.settingsAfter);
        else
            EXPECT_FALSE(QFile::exists(m_settings));
    }
}

// Every lookup after a start on a worker sees the file it chose, with its font.
TEST_F(LanguageTest, AChoiceMadeOnAWorkerIsWhatEveryLookupSees)
{
    AddFiles(kFiles);
    SetUserDefaultLangIdForTests(2052);
    StartInitLangFile();
    // The very first lookup already returns the Chinese text for key 270, so it waited for the
    // worker's choice rather than falling back to the default.
    EXPECT_EQ(GetLanguageText(270, "default"), QString::fromUtf8("\xE4\xBF\x9D\xE5\xAD\x98\xE6\x96\x87\xE4\xBB\xB6\xEF\xBC\x9F"));
    ASSERT_NE(GetLanguageFont(), nullptr);
    EXPECT_EQ(GetLanguageFont()->family(), "WenQuanYi Zen Hei");
    EXPECT_EQ(CurrentName(), "Chinese.lng");
    // A later choice replaces it as before.
    LoadLangFile("English");
    EXPECT_EQ(GetLanguageText(270, "default"), "Save this file?");
}

// The cases show the following. A stored 0 makes no file current and is kept. A stored section and
// key in lower case with CRLF endings still win, and the file is left byte for byte. An empty
// stored value falls back to the user language and is then rewritten. Of two files with one
// identifier, A.lng beats b.lng. An upper-case ".LNG" extension matches. A stored identifier with
// no file leaves nothing current and the setting untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageStartup,
    ::testing::Values(
        StartCase{"first start, user language has a file", nullptr, 2052, {}, "Chinese.lng", "[Main]\nLanguage=2052\n"},
        StartCase{"first start, no file for the user language", nullptr, 1031, {}, "", nullptr},
        StartCase{"stored 0 means English texts", "[Main]\nLanguage=0\n", 2052, {}, "", "[Main]\nLanguage=0\n"},
        StartCase{"stored choice beats the user language", "[main]\r\nlanguage=1033\r\n", 2052, {}, "English.lng",
                  "[main]\r\nlanguage=1033\r\n"},
        StartCase{"stored empty value falls back to the user language", "[Main]\nLanguage=\n", 2052, {},
                  "Chinese.lng", "[Main]\nLanguage=2052\n"},
        StartCase{"same identifier twice: first in name order", nullptr, 1041,
                  {{"b.lng", "[Language]\nLanguage=1041\n"}, {"A.lng", "[Language]\nLanguage=1041\n"}}, "A.lng",
                  "[Main]\nLanguage=1041\n"},
        StartCase{"extension without case", nullptr, 1042, {{"Korean.LNG", "[Language]\nLanguage=1042\n"}},
                  "Korean.LNG", "[Main]\nLanguage=1042\n"},
        StartCase{"no match leaves the setting alone", "[Main]\nLanguage=1049\n", 2052, {}, "",
                  "[Main]\nLanguage=1049\n"}));

TEST_F(LanguageTest, LookupFollowsTheCurrentFile)
{
    // 1100 characters is longer than the cut that case 174 expects, so the cut shows.
    QByteArray longText(1100, 'x');
    AddFiles({{"T.lng", "[Language]\nLanguage=7\n[Text]\n171=Nouveau\n172=\n173=\"  quoted  \"\n174=" + longText + "\n"}});

    EXPECT_EQ(GetLanguageText(171, "New File"), "New File") << "nothing current yet";
    LoadLangFile("T");
    const struct {
        int key;
        const char* def;
        QString expected;
    } cases[] = {
        {171, "New File", "Nouveau"},
        {172, "Open File", "Open File"},   // present but empty: the default
        {999, "Missing", "Missing"},
        {173, "x", "  quoted  "},
        {174, "x", QString(1023, 'x')},    // cut to the text buffer's size
    };
    // Case 173 shows that surrounding double quotes are stripped while the spaces inside them are
    // kept.
    for (const auto& c : cases)
        EXPECT_EQ(GetLanguageText(c.key, c.def), c.expected) << c.key;
}

TEST_F(LanguageTest, ChoosingAFileStoresItsIdentifier)
{
    AddFiles(kFiles);
    const struct {
        const char* name;
        const char* current;
        const char* stored;
    } cases[] = {
        {"Chinese", "Chinese.lng", "[Main]\nLanguage=2052\n"},
        {"NoId", "NoId.lng", "[Main]\nLanguage=0\n"},       // texts shown, English at the next start
        {"Missing", "Missing.lng", "[Main]\nLanguage=0\n"}, // need not exist
        {"../../elsewhere/English", "English.lng", "[Main]\nLanguage=1033\n"},
        {"..\\English", "English.lng", "[Main]\nLanguage=1033\n"},
    };
    // A name with folder parts, using either '/' or '\\', keeps only its last part, so the file
    // stays in the program folder. A file without an identifier, or one that does not exist,
    // stores 0.
    for (const auto& c : cases) {
        LoadLangFile(c.name);
        EXPECT_EQ(GetLangFilePath(), m_program + "/" + c.current) << c.name;
        EXPECT_EQ(ReadFile(m_settings).toStdString(), c.stored) << c.name;
    }
    // NoId's texts are used while it is current, even though 0 was stored for it.
    LoadLangFile("NoId");
    EXPECT_EQ(GetLanguageText(270, "Save this file?"), "never picked");
    // A current file that does not exist yields the defaults and no font.
    LoadLangFile("Missing");
    EXPECT_EQ(GetLanguageText(270, "Save this file?"), "Save this file?");
    EXPECT_EQ(GetLanguageFont(), nullptr);
}

TEST_F(LanguageTest, ReadsUtf16Files)
{
    const QString text = QString::fromUtf8("[Language]\r\nLanguage=2052\r\n[Text]\r\n184=\xE9\x80\x80\xE5\x87\xBA\r\n");
    // FF FE is the little-endian byte order mark. Each character is then written as one 16-bit
    // unit, low byte first, which is valid because every character here fits in one unit.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    WriteFile(m_program + "/Wide.lng", bytes);
    SetUserDefaultLangIdForTests(2052);
    // The file is picked by its identifier at start-up, so the identifier is read from a UTF-16
    // file too.
    InitLangFile();
    EXPECT_EQ(CurrentName(), "Wide.lng");
    EXPECT_EQ(GetLanguageText(184, "Exit"), QString::fromUtf8("\xE9\x80\x80\xE5\x87\xBA"));
}

TEST_F(LanguageTest, FontComesFromTheFile)
{
    // LongName's family name has 36 characters and comes back cut to its first 31 (see below).
    // NoSize has no Language key, only a FontName.
    AddFiles({{"NoFont.lng", "[Language]\nLanguage=1\n"},
              {"Font.lng", "[Language]\nLanguage=2\nFontName=Liberation Serif\nFontSize=12\n"},
              {"NoSize.lng", "[Language]\nFontName=Liberation Serif\n"},
              {"LongName.lng", "[Language]\nFontName=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij\n"}});
    LoadLangFile("NoFont");
    EXPECT_EQ(GetLanguageFont(), nullptr);
    LoadLangFile("Font");
    ASSERT_NE(GetLanguageFont(), nullptr);
    EXPECT_EQ(GetLanguageFont()->family(), "Liberation Serif");
    // FontSize=12 gives a positive pixel size, unlike NoSize's -1.
    EXPECT_GT(GetLanguageFont()->pixelSize(), 0);
    LoadLangFile("NoSize");
    ASSERT_NE(GetLanguageFont(), nullptr);
    EXPECT_EQ(GetLanguageFont()->pixelSize(), -1) << "no size: the face's default";
    LoadLangFile("LongName");
    ASSERT_NE(GetLanguageFont(), nullptr);
    EXPECT_EQ(GetLanguageFont()->family(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    LoadLangFile("NoFont");
    EXPECT_EQ(GetLanguageFont(), nullptr) << "the previous font is dropped";
}

// The cases fit minus round(points * dpi / 72). For example, 11 * 96 / 72 = 14.67 gives -15, 10
// gives 13.33 and so -13, and 12 at 120 dpi gives -20. Negative points give a positive height.
// INT_MAX points hold at -2147483647 rather than overflowing.
TEST(LanguageFont, HeightFromPoints)
{
    const struct {
        int points, dpi, height;
    } cases[] = {{12, 96, -16}, {0, 96, 0}, {9, 96, -12}, {10, 96, -13}, {11, 96, -15}, {12, 120, -20},
                 {-12, 96, 16}, {2147483647, 96, -2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFontHeight(c.points, c.dpi), c.height) << c.points << "pt at " << c.dpi;
}

TEST(LangId, LocalesMapToIdentifiers)
{
    const struct {
        const char* locale;
        uint16_t id;
    } cases[] = {{"en_US", 1033}, {"en_GB", 2057}, {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076},
                 {"de_DE", 1031}, {"de_AT", 3079}, {"fr_FR", 1036}, {"ja_JP", 1041}, {"C", 1033},
                 {"sw_KE", 1033}};
    // Locales with no entry of their own, "C" and sw_KE, map to 1033.
    for (const auto& c : cases)
        EXPECT_EQ(LangIdForLocale(QLocale(c.locale)), c.id) << c.locale;
    // The override replaces whatever the locale would give until it is set back to nullopt.
    SetUserDefaultLangIdForTests(4100);
    EXPECT_EQ(UserDefaultLangId(), 4100);
    SetUserDefaultLangIdForTests(std::nullopt);
}

// A small dialog like the user dialog: keyed controls, one control without an id.
struct Dialog {
    QDialog window;
    QLabel* name = new QLabel("UserName:", &window);
    QGroupBox* keys = new QGroupBox("Keys:", &window);
    QPushButton* cancel = new QPushButton("Cancel", keys);   // a grandchild
    QPushButton* ok = new QPushButton("OK", &window);
    // This label has no id and keeps its text; only the font reaches it.
    QLabel* plain = new QLabel("no id", &window);
    Dialog()
    {
        window.setWindowTitle("User");
        SetCtrlId(name, 1052);
        SetCtrlId(keys, 1058);
        SetCtrlId(cancel, 1060);
        SetCtrlId(ok, 1061);
    }
};

TEST_F(LanguageTest, TranslateWindowSetsKeyedTextsAndTheFont)
{
    AddFiles({{"Zh.lng", "[Language]\nLanguage=2052\nFontName=WenQuanYi Zen Hei\nFontSize=9\n"
                         "[181]\n0=\xE7\x94\xA8\xE6\x88\xB7\n1052=\xE7\x94\xA8\xE6\x88\xB7\xE5\x90\x8D:\n"
                         "1058=\xE6\x8C\x89\xE9\x94\xAE:\n1060=\xE5\x8F\x96\xE6\xB6\x88\n"
                         "[182]\n1061=wrong section\n"}});
    Dialog d;
    const QFont before = d.plain->font();

    TranslateWindow(&d.window, 181u);   // nothing current: nothing changes, fonts neither
    EXPECT_EQ(d.name->text(), "UserName:");
    EXPECT_EQ(d.plain->font(), before);

    LoadLangFile("Zh");
    TranslateWindow(&d.window, 181u);
    // Key 0 of the section sets the window title.
    EXPECT_EQ(d.window.windowTitle(), QString::fromUtf8("\xE7\x94\xA8\xE6\x88\xB7")) << "key 0 is the dialog";
    EXPECT_EQ(d.name->text(), QString::fromUtf8("\xE7\x94\xA8\xE6\x88\xB7\xE5\x90\x8D:"));
    EXPECT_EQ(d.keys->title(), QString::fromUtf8("\xE6\x8C\x89\xE9\x94\xAE:"));
    EXPECT_EQ(d.cancel->text(), QString::fromUtf8("\xE5\x8F\x96\xE6\xB6\x88"));
    // 1061 stands only in [182], so the [181] pass leaves OK alone.
    EXPECT_EQ(d.ok->text(), "OK") << "key absent from this section";
    EXPECT_EQ(d.plain->text(), "no id");
    // The font goes to the window and to every child, including the control without an id.
    for (QWidget* w : {static_cast<QWidget*>(&d.window), static_cast<QWidget*>(d.plain), static_cast<QWidget*>(d.ok)})
        EXPECT_EQ(w->font().family(), "WenQuanYi Zen Hei");

    // A child QDialog is a window of its own, so TranslateWindow does not descend into it, even
    // though its button's id 1060 has a text in [181].
    QDialog popup(&d.window);   // a window of its own, translated when it initialises itself
    auto* popupButton = new QPushButton("Popup", &popup);
    SetCtrlId(popupButton, 1060);
    TranslateWindow(&d.window, 181u);
    EXPECT_EQ(popupButton->text(), "Popup");

    // TranslateControls takes explicit id-to-widget pairs and a section name, and fills in only
    // those widgets.
    TranslateControls({{1061u, d.ok}}, "182");
    EXPECT_EQ(d.ok->text(), "wrong section");
}

TEST_F(LanguageTest, TranslateWithoutFontKeepsFonts)
{
    AddFiles({{"T.lng", "[Language]\nLanguage=3\n[139]\n1029=Sichern\n"}});
    LoadLangFile("T");
    QDialog window;
    auto* save = new QPushButton("Save", &window);
    SetCtrlId(save, 1029);
    const QFont before = save->font();
    // The section can also be given as a string. With no FontName in the file, texts change but
    // fonts do not.
    TranslateWindow(&window, QString("139"));
    EXPECT_EQ(save->text(), "Sichern");
    EXPECT_EQ(save->font(), before);
    EXPECT_EQ(window.windowTitle(), QString()) << "no key 0";
}

} // namespace
