// What start-up and the user's choices write: only what changed, and a choice that cannot
// be stored is said, on a really full disk and in a folder closed to the user.

#include "MainWindowFixture.h"

#include "IniFile.h"
#include "SettingDlg.h"
#include "Settings.h"
#include "TessaroApp.h"
#include "TipPopDlg.h"
#include "XmlWrapper.h"
#include "fullfs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <cerrno>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

const QByteArray kTestLanguage = "[Language]\nLanguage=1234\n[Text]\n1=x\n";

// The ini text padded by a section of its own to exactly one 4 KiB block.
QByteArray FillingItsBlock(const QByteArray& text)
{
    QByteArray padded = text + "[Padding]\nP=";
    padded += QByteArray(4096 - 1 - padded.size(), 'x');
    return padded + '\n';
}

// The dialog run as a user runs it: the autosave period typed in, then Save.
void SaveSettingsDialog(CTessaroDlg& w, const QString& minutes)
{
    QTimer::singleShot(0, [minutes] {
        auto* dlg = qobject_cast<CSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        qobject_cast<QComboBox*>(dlg->Control(1028))->setEditText(minutes);
        qobject_cast<QAbstractButton*>(dlg->Control(1029))->click();
    });
    w.ShowSettingsDialog();
}

class StoreTest : public MainWindowTest {
protected:
    void WriteProgramFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = root + "/prog/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(testsupport::WritePlain(path, bytes));
    }
};

// The settings and the language chosen on a full disk: both stay in use for this run, and
// the user is told, with the reason, that the next start will not have them. The files keep
// what they held. Saving what is already stored needs no room and says nothing.
TEST_F(StoreTest, ChoicesOnAFullDiskAreUsedAndSaidNotStored)
{
    testsupport::SmallFileSystem small;
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString docs = small.Path() + "/docs";
    ASSERT_TRUE(QDir().mkpath(docs + "/Inkora"));
    SetDocumentsFolderForTests(docs);
    const QString settings = docs + "/Inkora/Setting.ini";
    const QString language = docs + "/Inkora/Language.ini";
    // Each fills its disk block to the last byte: a full disk still takes a change that fits
    // in the blocks the file holds, in place, but not one that grows it.
    const QByteArray storedSettings = FillingItsBlock("[SettingData]\nStartupPage=0\nReturnPage=0\nGusture=0\n"
                                                      "RecordSound=0\nAutoSaveTime=5\nRecTime=800\nRecLanguage=\n");
    const QByteArray storedLanguage = FillingItsBlock("[Main]\nLanguage=0\n");
    ASSERT_TRUE(testsupport::WritePlain(settings, storedSettings));
    ASSERT_TRUE(testsupport::WritePlain(language, storedLanguage));
    WriteProgramFile("Test.lng", kTestLanguage);
    SetLangSettingsFile(language);
    InitLangFile();

    CTessaroDlg& w = Start();
    ASSERT_TRUE(small.Fill());
    asked.clear();

    SaveSettingsDialog(w, "20");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, SettingsNotStoredText(ENOSPC));
    EXPECT_TRUE(asked[0].first.endsWith("\nThe disk is full.")) << asked[0].first.toStdString();
    EXPECT_EQ(asked[0].second, MB_SET_OK);
    EXPECT_EQ(w.Settings().AutoSaveTime, 20);
    EXPECT_EQ(w.Timers().Interval(kTimerAutoSave), 20 * 60000);
    EXPECT_EQ(testsupport::ReadWhole(settings), storedSettings);

    asked.clear();
    w.ChangeLanguage("Test");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, LanguageNotStoredText(ENOSPC));
    EXPECT_TRUE(GetLangFilePath().endsWith("/Test.lng")) << "the language chosen is in use";
    EXPECT_EQ(testsupport::ReadWhole(language), storedLanguage);

    // Back to what is stored: nothing to write, nothing to say.
    asked.clear();
    SaveSettingsDialog(w, "5");
    EXPECT_TRUE(asked.empty()) << asked.front().first.toStdString();
    EXPECT_EQ(w.Settings().AutoSaveTime, 5);
    EXPECT_EQ(testsupport::ReadWhole(settings), storedSettings);
}

// A settings folder the user may not add files to, its files writable: a choice is either
// stored, or the user is told that it was not and why; never taken for stored. As an
// ordinary user, since root may write anywhere.
TEST_F(StoreTest, AClosedSettingsFolderIsNeverTakenForStored)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as an ordinary user";
    WriteProgramFile("Test.lng", kTestLanguage);
    const QString folder = root + "/closed";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString settings = folder + "/Setting.ini";
    const QString language = folder + "/Language.ini";
    const QByteArray storedSettings = "[SettingData]\nAutoSaveTime=5\n";
    const QByteArray storedLanguage = "[Main]\nLanguage=0\n";
    ASSERT_TRUE(testsupport::WritePlain(settings, storedSettings));
    ASSERT_TRUE(testsupport::WritePlain(language, storedLanguage));
    for (const QString& path : {settings, language}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    for (const QString& open : {root, root + "/prog"})
        ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    SetLangSettingsFile(language);

    const auto told = [](bool stored, const QString& text, const QString& path, const QByteArray& before,
                         const QByteArray& after) {
        const QByteArray now = testsupport::ReadWhole(path);
        if (stored)
            return now == after;
        std::fprintf(stderr, "told: %s\n", qPrintable(text));
        return now == before && text.endsWith("\nYou may not write there.");
    };
    EXPECT_EQ(testsupport::RunAsNobody([&] {
        InkoraSettings s;
        s.Load(settings);
        s.AutoSaveTime = 20;
        const bool stored = s.Save(settings);
        const QString text = stored ? QString() : SettingsNotStoredText(IniFile::LastError());
        InkoraSettings back;
        back.Load(settings);
        return told(stored, text, settings, storedSettings, testsupport::ReadWhole(settings)) &&
               (stored ? back.AutoSaveTime == 20 : back.AutoSaveTime == 5);
    }), std::optional<bool>(true));
    EXPECT_EQ(testsupport::RunAsNobody([&] {
        const bool stored = LoadLangFile("Test");
        const QString text = stored ? QString() : LanguageNotStoredText(IniFile::LastError());
        return told(stored, text, language, storedLanguage, "[Main]\nLanguage=1234\n");
    }), std::optional<bool>(true));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Every start read the language and the toolbar's layout and wrote both back unchanged: a
// sync and a rename each. Only what changed is written.
TEST_F(StoreTest, AStartWritesNothingThatDidNotChange)
{
    WriteProgramFile("Test.lng", kTestLanguage);
    WriteProgramFile("UI/MainToolBar.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MainToolBar X=\"10\" Y=\"20\" Back=\"none.png\">\n"
                     "\t<Button Tip=\"Pen\" Id=\"1\" X=\"0\" Y=\"0\" W=\"30\" H=\"30\" A=\"a.png\" B=\"b.png\" "
                     "C=\"c.png\" D=\"d.png\"/>\n</MainToolBar>\n");
    const QString language = root + "/docs/Inkora/Language.ini";
    const QString layout = root + "/docs/Inkora/MainToolBar.xml";
    QDir().mkpath(root + "/docs/Inkora");
    ASSERT_TRUE(testsupport::WritePlain(language, "[Main]\nLanguage=1234\n"));
    SetLangSettingsFile(language);
    InitLangFile();
    ASSERT_TRUE(GetLangFilePath().endsWith("/Test.lng"));
    Start();
    ASSERT_TRUE(QFile::exists(layout)) << "the first start keeps a copy of the layout";
    const QByteArray layoutBytes = testsupport::ReadWhole(layout);
    const testsupport::FileStamp languageStamp = testsupport::AgedStamp(language);
    const testsupport::FileStamp layoutStamp = testsupport::AgedStamp(layout);

    dlg.reset();
    ResetLanguageState();
    SetLangSettingsFile(language);
    InitLangFile();
    Start();
    EXPECT_TRUE(GetLangFilePath().endsWith("/Test.lng"));
    EXPECT_EQ(testsupport::StampOf(language), languageStamp) << "Language.ini was written again";
    EXPECT_EQ(testsupport::StampOf(layout), layoutStamp) << "MainToolBar.xml was written again";
    EXPECT_EQ(testsupport::ReadWhole(layout), layoutBytes);

    // A real change is still written: another language, another layout.
    ASSERT_TRUE(LoadLangFile("English"));
    EXPECT_EQ(testsupport::ReadWhole(language), QByteArray("[Main]\nLanguage=0\n"));
    CXmlDocumentWrapper doc;
    ASSERT_TRUE(doc.Load(layout));
    doc.AsNode().SetValue("X", "11");
    ASSERT_TRUE(doc.Save());
    EXPECT_NE(testsupport::StampOf(layout), layoutStamp);
    EXPECT_TRUE(testsupport::ReadWhole(layout).contains("X=\"11\""));
}

// A start whose single-instance lock cannot be made (its folder is gone, the disk is full)
// is no second start: it says why on standard error and in a box, and ends with 1.
TEST_F(StoreTest, AStartWithoutItsLockSaysWhyAndFails)
{
    SetRuntimeFolderForTests(root + "/run/gone");
    bool boxShown = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<CTipPopDlg*>(QApplication::activeModalWidget());
        boxShown = box != nullptr;
        if (box)
            box->done(IDOK);
    });
    testing::internal::CaptureStderr();
    CTessaroApp app;
    const int code = app.InitInstance({"Inkora"});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(boxShown);
    EXPECT_NE(said.find("Inkora: cannot start:"), std::string::npos) << said;
    EXPECT_NE(said.find("_TVR_SOFT_20070603_.lock"), std::string::npos) << said;
    EXPECT_EQ(dlg, nullptr);
}

// The box that ends a start whose lock cannot be made names the reason where the system
// gave one.
TEST(LockFailure, TheBoxNamesTheReason)
{
    ResetLanguageState();
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOSPC, "Inkora cannot start without its lock file.\nThe disk is full."},
        {EACCES, "Inkora cannot start without its lock file.\nYou may not write there."},
        {EROFS, "Inkora cannot start without its lock file.\nThe disk is read-only."},
        {0, "Inkora cannot start without its lock file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTessaroApp::LockFailureText(c.error).toStdString(), c.text) << c.error;
}

} // namespace
