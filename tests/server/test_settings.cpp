/*
 * Tests the settings store, the language files and the autostart entries, each on files written
 * into a fresh scratch folder. StoredFile builds tvr1.cfg as SaveSettings would write it, with
 * single keys changed, left out or cut off, and Calibrate puts the same values into a ServerState.
 * Each settings test writes a file, loads it into a ServerState whose screen size is set first,
 * then checks the state and the SettingsLoad flags screenChanged, damaged and autoRunLost. The
 * damaged-file cases also connect a simulated board through ReaderRig, to show what touches do
 * after such a load.
 */
#include "ServerLanguage.h"
#include "ServerSettings.h"
#include "ReaderRig.h"

#include "Folders.h"
#include "IniFile.h"
#include "fullfs.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty expectation.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folder first. A failed ASSERT here returns only from this helper, and the
// calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

namespace {

// One edit to the StoredFile text: the key to change and its new value.
struct Change {
    const char* key;
    const char* value; // nullptr: the key's line is left out
};

// tvr1.cfg as SaveSettings writes it for an upright 384 x 255 board on 1024 x 768, with
// changes; cutAfter ends the file after that key's line, as a write cut off would.
QByteArray StoredFile(std::initializer_list<Change> changes = {}, const char* cutAfter = nullptr)
{
    // The keys in the order SaveSettings writes them; the values are the same ones Calibrate sets.
    const std::pair<const char*, const char*> keys[] = {
        {"LenX", "384"},
        {"LenY", "255"},
        {"ScreenX", "1024"},
        {"ScreenY", "768"},
        {"NFlip", "1"},
        {"NSize", "0"},
        {"CheckPointX1", "60.000000"},
        {"CheckPointX2", "324.000000"},
        {"CheckPointX3", "324.000000"},
        {"CheckPointX4", "60.000000"},
        {"CheckPointY1", "50.000000"},
        {"CheckPointY2", "50.000000"},
        {"CheckPointY3", "205.000000"},
        {"CheckPointY4", "205.000000"},
    };
    QByteArray out = "[CheckPointData]\n";
    // Every change is checked for each key, so when one key is changed twice the last change wins.
    for (const auto& [key, value] : keys) {
        const char* v = value;
        for (const Change& c : changes)
            if (qstrcmp(c.key, key) == 0)
                v = c.value;
        // A null value drops the line; an empty string still writes "key=".
        if (v)
            out += QByteArray(key) + '=' + v + '\n';
        // The cut is checked after the line, whether or not it was written. For example, cutAfter
        // "CheckPointX3" ends the file after X3, with no Y points and no [Setting] block.
        if (cutAfter && qstrcmp(cutAfter, key) == 0)
            return out;
    }
    // The options block: edge zones on, right click on, autorun off.
    return out + "[Setting]\nShortCutKeys=1\nRightClick=1\nAutoRun=0\n";
}

// The calibration of StoredFile, as a run leaves it to be saved.
void Calibrate(ServerState& st)
{
    st.lenX = 384;
    st.lenY = 255;
    st.screenX = 1024;
    st.screenY = 768;
    CheckPoints cp;
    cp.x = {60, 324, 324, 60};
    cp.y = {50, 50, 205, 205};
    st.setCheckPoints(cp);
}

} // namespace

// Which stored values a load keeps. Without a calibrated file the state gets the defaults, 896 x
// 448 with points 89, 806 and 403, and a warning. Both screen dimensions changed also keeps the
// defaults and warns, while only 1024 x 600 against 768 loads the file. NFlip 5.7 becomes 5, and
// NSize 261 becomes 5, its low byte (261 = 256 + 5).
TEST(ServerSettingsTest, LoadTable)
{
    struct Case {
        const char* name;
        QByteArray file;
        int screenW, screenH;
        bool warn;
        int lenX, lenY, nFlip, nSize;
        float x1, x2, y3;
        int rightClick;
    } cases[] = {
        {"no file: defaults, the zero screen differs", "", 1024, 768, true, 896, 448, 1, 0, 89, 806, 403, 0},
        {"options only, never calibrated: as without a file", "[Setting]\nRightClick=1\n", 1024, 768, true, 896, 448, 1, 0,
         89, 806, 403, 1},
        {"both dimensions changed keep the board values", StoredFile({{"NFlip", "3"}, {"NSize", "2"}}), 1280, 1024, true, 896,
         448, 1, 0, 60, 324, 205, 1},
        {"one dimension changed loads the values", StoredFile({{"NFlip", "3"}, {"NSize", "2"}}), 1024, 600, false, 384, 255, 3,
         2, 60, 324, 205, 1},
        {"NFlip 5.7 loads as 5, 261 keeps its low byte", StoredFile({{"NFlip", "5.7"}, {"NSize", "261"}}), 1024, 768, false,
         384, 255, 5, 5, 60, 324, 205, 1},
        {"stored points win, blanks around them allowed",
         StoredFile({{"CheckPointX1", " 12.500000 "}, {"CheckPointX2", "300.25"}, {"CheckPointY3", "199.000000"}}), 1024, 768,
         false, 384, 255, 1, 0, 12.5f, 300.25f, 199, 1},
    };
    for (const auto& c : cases) {
        const QString dir = testsupport::scratchDir();
        ServerSettings s(dir);
        // An empty file field writes nothing at all, so the first case loads with no file on disk.
        if (!c.file.isEmpty())
            WriteFile(s.settingsPath(), c.file);
        ServerState st;
        // The screen size is set before loading because the load compares it with ScreenX and
        // ScreenY in the file.
        st.screenX = c.screenW;
        st.screenY = c.screenH;
        const SettingsLoad loaded = s.LoadSettings(st);
        EXPECT_EQ(loaded.screenChanged, c.warn) << c.name;
        EXPECT_FALSE(loaded.damaged) << c.name;
        EXPECT_EQ(st.lenX.load(), c.lenX) << c.name;
        EXPECT_EQ(st.lenY.load(), c.lenY) << c.name;
        EXPECT_EQ(st.nFlip.load(), c.nFlip) << c.name;
        EXPECT_EQ(st.nSize.load(), c.nSize) << c.name;
        const CheckPoints cp = st.checkPoints();
        EXPECT_FLOAT_EQ(cp.x[0], c.x1) << c.name;
        EXPECT_FLOAT_EQ(cp.x[1], c.x2) << c.name;
        EXPECT_FLOAT_EQ(cp.y[2], c.y3) << c.name;
        EXPECT_EQ(st.rightClick.load(), c.rightClick) << c.name;
        // The expected edge-zone option follows the case's text: on only where the file holds
        // ShortCutKeys=1.
        EXPECT_EQ(st.shortCutKeys.load(), c.file.contains("ShortCutKeys=1") ? 1 : 0) << c.name;
        // Every case, defaults included, must leave the state with a homography to map touches.
        EXPECT_TRUE(st.calibration.hasHomography()) << c.name;
    }
}

// Each file here is a calibration that must not be used: numbers out of range or not finite, text
// after a number, missing or cut-off keys, bad sensor or screen values, points past the board, a
// first target at its centre, a self-crossing or collinear set, or NUL bytes. The load must flag
// it as damaged and keep no homography. A connected board must then press nothing, while the edge
// zones still work.
TEST(ServerSettingsTest, DamagedCalibrationGivesNoMappingAndNoPress)
{
    struct Case {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"check points all one point",
         StoredFile({{"CheckPointX1", "100"}, {"CheckPointX2", "100"}, {"CheckPointX3", "100"}, {"CheckPointX4", "100"},
                     {"CheckPointY1", "100"}, {"CheckPointY2", "100"}, {"CheckPointY3", "100"}, {"CheckPointY4", "100"}})},
        {"1e39 and -1e300", StoredFile({{"CheckPointX2", "1e39"}, {"CheckPointY3", "-1e300"}})},
        {"beyond a double", StoredFile({{"CheckPointX2", "1e999"}})},
        {"cut off after CheckPointX3", StoredFile({}, "CheckPointX3")},
        {"cut off inside the last line", StoredFile({{"CheckPointY4", "20"}}, "CheckPointY4")},
        {"nan", StoredFile({{"CheckPointX1", "nan"}})},
        {"inf", StoredFile({{"CheckPointY4", "inf"}})},
        {"-infinity", StoredFile({{"CheckPointY1", "-infinity"}})},
        {"a number with more after it", StoredFile({{"CheckPointX1", "60.5abc"}})},
        {"an empty value", StoredFile({{"CheckPointY2", ""}})},
        {"a missing point", StoredFile({{"CheckPointY2", nullptr}})},
        {"a missing screen size", StoredFile({{"ScreenY", nullptr}})},
        {"a sensor count of 0", StoredFile({{"LenX", "0"}})},
        {"a sensor count that is no whole number", StoredFile({{"LenY", "255.5"}})},
        {"a screen size that is no number", StoredFile({{"ScreenX", "wide"}})},
        {"NFlip that is no number", StoredFile({{"NFlip", "x"}})},
        {"a point past the board", StoredFile({{"CheckPointX2", "400"}, {"CheckPointX3", "400"}})},
        {"target 1 touched at the centre", StoredFile({{"CheckPointX1", "192"}, {"CheckPointY1", "127.5"}})},
        {"self-crossing", StoredFile({{"CheckPointX3", "60"}, {"CheckPointX4", "324"}})},
        {"binary", QByteArray("[CheckPointData]\nLenX=384\n") + QByteArray(3, '\0') + StoredFile()},
        {"on one line", StoredFile({{"CheckPointY3", "50"}, {"CheckPointY4", "50"}, {"CheckPointX3", "250"}, {"CheckPointX4", "120"}})},
    };
    for (const auto& c : cases) {
        const QString dir = testsupport::scratchDir();
        ServerSettings s(dir);
        WriteFile(s.settingsPath(), c.file);
        // ReaderRig supplies the state, a reader, the simulated board, a recording injector and a
        // UI that records actions.
        ReaderRig r;
        r.state.screenX = 1024;
        r.state.screenY = 768;
        const SettingsLoad loaded = s.LoadSettings(r.state);
        EXPECT_TRUE(loaded.damaged) << c.name;
        EXPECT_FALSE(loaded.screenChanged) << c.name << ": one request to calibrate is enough";
        EXPECT_FALSE(r.state.calibration.hasHomography()) << c.name;
        // Nothing of the block is used: the board values are the constructed ones.
        EXPECT_EQ(r.state.lenX.load(), 896) << c.name;
        EXPECT_EQ(r.state.nFlip.load(), 1) << c.name;
        // A cut-off file lost the options too, and a binary one is not read at all: those
        // take the values that keep the board usable, edge zones on.
        const bool options = c.file.contains("RightClick=1") && !c.file.contains('\0');
        EXPECT_EQ(r.state.rightClick.load(), options ? 1 : 0) << c.name << ": the options are read";
        EXPECT_EQ(r.state.shortCutKeys.load(), 1) << c.name;

        // The board connected: touches press nowhere, the edge zones still answer.
        ASSERT_TRUE(r.reader.ConnectBoard()) << c.name;
        // A touch and a stroke in the middle of the 384 x 255 board must inject nothing, since
        // there is no mapping.
        r.sim.touch(192, 127, 3, 5);
        r.sim.stroke(192, 127, 220, 140, 6);
        r.sim.release(4);
        // Only the corner zone should answer, so the UI records exactly one action, "calibrate".
        r.sim.touch(3, 3, 3, 3); // the top-left zone asks for a calibration
        r.sim.release(4);
        r.run();
        EXPECT_TRUE(r.injector.text().empty()) << c.name << ": " << r.injector.text().front();
        EXPECT_EQ(r.ui.actions, std::vector<std::string>{"calibrate"}) << c.name;
    }
}

// How options are kept when the file is damaged. A binary or cut-off file loses them: edge zones
// are turned on, the other options off, and autoRunLost is set. A value that is not a number
// counts the same way, so "AutoRun=on" sets the flag while RightClick=1 is still read. Damaged
// points alone leave the options as stored.
TEST(ServerSettingsTest, OptionsLostToDamageKeepTheBoardUsable)
{
    struct Case {
        const char* name;
        QByteArray file;
        int shortCutKeys, rightClick, autoRun;
        bool autoRunLost;
    } cases[] = {
        {"no file: all off", "", 0, 0, 0, false},
        {"never calibrated, one option stored: the others off", "[Setting]\nRightClick=1\n", 0, 1, 0, false},
        {"stored whole", StoredFile().replace("AutoRun=0", "AutoRun=1"), 1, 1, 1, false},
        {"stored whole, edge zones off", StoredFile().replace("ShortCutKeys=1", "ShortCutKeys=0"), 0, 1, 0, false},
        {"binary", QByteArray("[CheckPointData]\nLenX=384\n") + QByteArray(3, '\0') + StoredFile(), 1, 0, 0, true},
        {"cut off after the points", StoredFile({}, "CheckPointY4"), 1, 0, 0, true},
        {"cut off after ShortCutKeys", StoredFile().replace("RightClick=1\nAutoRun=0\n", ""), 1, 0, 0, true},
        {"values that are no numbers", StoredFile().replace("ShortCutKeys=1", "ShortCutKeys=\x01\x02").replace("AutoRun=0", "AutoRun=on"),
         1, 1, 0, true},
        {"damaged points, options read", StoredFile({{"CheckPointX1", "nan"}}).replace("ShortCutKeys=1", "ShortCutKeys=0"), 0, 1, 0,
         false},
    };
    for (const auto& c : cases) {
        const QString dir = testsupport::scratchDir();
        ServerSettings s(dir);
        if (!c.file.isEmpty())
            WriteFile(s.settingsPath(), c.file);
        ServerState st;
        st.screenX = 1024;
        st.screenY = 768;
        const SettingsLoad loaded = s.LoadSettings(st);
        EXPECT_EQ(st.shortCutKeys.load(), c.shortCutKeys) << c.name;
        EXPECT_EQ(st.rightClick.load(), c.rightClick) << c.name;
        EXPECT_EQ(st.autoRun.load(), c.autoRun) << c.name;
        EXPECT_EQ(loaded.autoRunLost, c.autoRunLost) << c.name;
    }
}

// Saving over a file with NUL bytes replaces it with one that loads cleanly and holds the new
// points. Success reports error 0.
TEST(ServerSettingsTest, CalibrationReplacesAFileThatIsNoSettings)
{
    const QString dir = testsupport::scratchDir();
    ServerSettings s(dir);
    WriteFile(s.settingsPath(), QByteArray("[CheckPointData]\nLenX=384\n") + QByteArray(3, '\0') + StoredFile());
    ServerState st;
    Calibrate(st);
    int error = -1;
    ASSERT_TRUE(s.SaveSettings(st, &error));
    EXPECT_EQ(error, 0);
    ServerState back;
    back.screenX = 1024;
    back.screenY = 768;
    EXPECT_FALSE(s.LoadSettings(back).damaged);
    EXPECT_EQ(back.checkPoints(), st.checkPoints());

    // A folder in the file's place is no damaged calibration: it stays, and the reason is given.
    ServerSettings blocked(testsupport::scratchDir());
    // mkpath on the file's own path puts a folder there, so the save must fail with a nonzero
    // error and leave the folder in place.
    ASSERT_TRUE(QDir().mkpath(blocked.settingsPath()));
    EXPECT_FALSE(blocked.SaveSettings(st, &error));
    EXPECT_NE(error, 0);
    EXPECT_TRUE(QFileInfo(blocked.settingsPath()).isDir());
}

TEST(ServerSettingsTest, SaveWritesEveryKeyInOrderUnderAnyLocale)
{
    // The name is copied because the pointer setlocale returns may be overwritten by the next
    // call.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // This locale writes decimals with a comma, yet the expected file holds dots. If the locale is
    // not installed, the call fails and only the key order and values are tested.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QString dir = testsupport::scratchDir();
    ServerSettings s(dir);
    ServerState st;
    st.lenX = 384;
    st.lenY = 255;
    st.screenX = 1024;
    st.screenY = 768;
    st.nFlip = 1;
    st.nSize = 0;
    st.shortCutKeys = 1;
    st.rightClick = 0;
    st.autoRun = 0;
    CheckPoints cp;
    cp.x = {12.5f, 300, 301, 13};
    cp.y = {20, 21, 230.75f, 231};
    st.setCheckPoints(cp);
    ASSERT_TRUE(s.SaveSettings(st));
    // The old locale is restored before the file is read back and loaded, so those steps run as in
    // the other tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    const QByteArray text = ReadAll(s.settingsPath());
    // Carriage returns are removed so either line ending passes; the floats are written with six
    // decimals.
    EXPECT_EQ(QString::fromUtf8(text).remove(u'\r'),
              QStringLiteral("[CheckPointData]\nLenX=384\nLenY=255\nScreenX=1024\nScreenY=768\nNFlip=1\nNSize=0\n"
                             "CheckPointX1=12.500000\nCheckPointX2=300.000000\nCheckPointX3=301.000000\nCheckPointX4=13.000000\n"
                             "CheckPointY1=20.000000\nCheckPointY2=21.000000\nCheckPointY3=230.750000\nCheckPointY4=231.000000\n"
                             "[Setting]\nShortCutKeys=1\nRightClick=0\nAutoRun=0\n"));
    ServerState back;
    back.screenX = 1024;
    back.screenY = 768;
    const SettingsLoad loaded = s.LoadSettings(back);
    EXPECT_FALSE(loaded.screenChanged);
    EXPECT_FALSE(loaded.damaged);
    EXPECT_EQ(back.checkPoints(), cp);
}

// The original file has CRLF line endings, a comment line and keys missing. Neither a calibration
// run that times out nor a change to one option may rewrite anything else in it.
TEST(ServerSettingsTest, OptionToggleAndCancelledRunLeaveCalibrationBytes)
{
    const QString dir = testsupport::scratchDir();
    ServerSettings s(dir);
    const QByteArray original = "[CheckPointData]\r\nLenX=384\r\nLenY=255\r\nScreenX=1024\r\nScreenY=768\r\nNFlip=3\r\n"
                                "CheckPointX1=60.000000\r\n; kept\r\n[Setting]\r\nShortCutKeys=0\r\n";
    WriteFile(s.settingsPath(), original);

    // A cancelled calibration run, then an option toggle.
    struct SavingUi : FakeUi {
        ServerSettings* s;
        ServerState* st;
        void calibrationCommitted() override { s->SaveSettings(*st); }
        void calibrationTimedOut() override {}
    };
    FakeClock clock;
    BoardSimulator sim;
    SimulatedTransport link(sim, clock);
    RecordingInjector inj;
    RecordingSink sink(clock);
    SavingUi ui;
    ServerState st;
    ui.s = &s;
    ui.st = &st;
    BoardReader reader(BoardReader::Deps{link, clock, inj, sink, ui, st});
    st.screenX = 1024;
    st.screenY = 768;
    s.LoadSettings(st);
    ASSERT_TRUE(reader.ConnectBoard());
    // The link state starts a calibration run waiting on target 1.
    st.linkState = kLinkTarget1;
    // 25 touches take target 1 at the stored first point (60, 50).
    for (int i = 0; i < 25; ++i)
        sim.touch(60, 50, 3);
    // 31 s pass with no touch for target 2. The UI's timeout handler does nothing, so only a
    // commit could change the file.
    sim.silence(31000); // target 2 never comes
    reader.run();
    EXPECT_EQ(ReadAll(s.settingsPath()), original);

    // SaveOption must change only that value; the CRLF endings, the comment and the missing keys
    // stay as they were.
    ASSERT_TRUE(s.SaveOption("ShortCutKeys", 1));
    QByteArray expected = original;
    expected.replace("ShortCutKeys=0", "ShortCutKeys=1");
    EXPECT_EQ(ReadAll(s.settingsPath()), expected);
}

// The folder is made read-only for everyone (0555), and the save runs as an ordinary user, since
// root would pass the permission check. The save must fail with EACCES and create no file.
TEST(ServerSettingsTest, SaveInAFolderClosedToTheUserGivesTheReason)
{
    if (!testsupport::CanRunAsOtherUsers())
        GTEST_SKIP() << "needs root, to act as an ordinary user";
    const QString dir = testsupport::scratchDir();
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
    ServerSettings s(dir);
    ServerState st;
    Calibrate(st);
    int error = -1;
    // The result is compared with an engaged true, so a run that reports nothing fails just as a
    // false does.
    EXPECT_EQ(testsupport::RunAsNobody([&] { return !s.SaveSettings(st, &error) && error == EACCES; }),
              std::optional<bool>(true));
    EXPECT_FALSE(QFile::exists(s.settingsPath()));
    ::chmod(QFile::encodeName(dir).constData(), 0700);
}

// The connection state and the language id both go to the connection file. Its [Usb] block is then
// read with hex and decimal numbers alike, and absent keys come back as -1 for the interface and 0
// for the out endpoint.
TEST(ServerSettingsTest, ConnectionFile)
{
    const QString dir = testsupport::scratchDir();
    ServerSettings s(dir);
    ASSERT_TRUE(s.SaveConnectState(1));
    ASSERT_TRUE(s.SaveLanguage(2052));
    EXPECT_EQ(IniFile::ReadInt(s.connectionPath(), "ConnectStateData", "ConnectState", -1), 1);
    EXPECT_EQ(s.StoredLanguage(0), 2052);
    WriteFile(s.connectionPath(), "[Usb]\nVendorId=0x1A2B\nProductId=4660\nInEndpoint=0x81\n");
    const UsbConfig u = s.usbConfig();
    EXPECT_EQ(u.vendorId, 0x1A2B);
    EXPECT_EQ(u.productId, 4660);
    EXPECT_EQ(u.interfaceNumber, -1);
    EXPECT_EQ(u.inEndpoint, 0x81);
    EXPECT_EQ(u.outEndpoint, 0);
}

namespace {

// The language submenu comes first, so tray.actions()[0] is its entry, and it starts with a single
// "Default" item. The built-in items, About and Exit follow, each carrying its menu id as data.
QMenu* BuildTray(QMenu& tray, QMenu*& language)
{
    language = tray.addMenu(QStringLiteral("Language"));
    QAction* def = language->addAction(QStringLiteral("Default"));
    def->setData(menuid::kLanguageDefault);
    for (int id : {menuid::kAutoRun, menuid::kShortCutKeys, menuid::kRightClick, menuid::kCalibrate})
        tray.addAction(ServerLanguage::BuiltInMenuText(id, false))->setData(id);
    tray.addSeparator();
    tray.addAction(QStringLiteral("About..."))->setData(menuid::kAbout);
    tray.addAction(QStringLiteral("Exit"))->setData(menuid::kExit);
    return &tray;
}

// Gives the text of the first action whose data equals id, or an empty string if no action has it.
QString TextOf(QMenu* m, int id)
{
    for (QAction* a : m->actions())
        if (a->data().toInt() == id)
            return a->text();
    return {};
}

} // namespace

// Files L00 to L49 have Language 3000 + i, and a Zero.lng with Language 0 is never listed. Fifty
// files list 49. Listed entries take ids from 32776 up, after Default and a separator, so with two
// files the ids are 32776 and 32777. The stored language 3001 is L01, the second entry, hence
// 32777.
TEST(ServerLanguageTest, MenuListingAndTranslation)
{
    struct Case { const char* name; int files; int listed; } cases[] = {{"none", 0, 0}, {"two", 2, 2}, {"fifty", 50, 49}};
    for (const auto& c : cases) {
        const QString prog = testsupport::scratchDir();
        const QString docs = testsupport::scratchDir();
        for (int i = 0; i < c.files; ++i)
            WriteFile(JoinPath(prog, QStringLiteral("L%1.lng").arg(i, 2, 10, QChar(u'0'))),
                      QStringLiteral("[Language]\nLanguage=%1\n[128]\n|0|0=Sprache\n32774=Ende %d\n").arg(3000 + i).toUtf8());
        WriteFile(JoinPath(prog, QStringLiteral("Zero.lng")), "[Language]\nLanguage=0\n");
        ServerSettings s(docs);
        // With no files, 0 is stored and the menu keeps only Default.
        s.SaveLanguage(c.files ? 3001 : 0);
        ServerLanguage lang(s, prog);
        QMenu tray;
        QMenu* language = nullptr;
        BuildTray(tray, language);
        const int current = lang.BuildLanguageMenu(language);
        EXPECT_EQ(lang.listedFiles().size(), c.listed) << c.name;
        EXPECT_EQ(language->actions().size(), c.listed ? 2 + c.listed : 1) << c.name;
        if (c.listed) {
            EXPECT_TRUE(language->actions()[1]->isSeparator()) << c.name;
            EXPECT_EQ(current, 32777) << c.name;
            EXPECT_EQ(language->actions()[2]->data().toInt(), 32776);
            EXPECT_EQ(language->actions().back()->data().toInt(), 32775 + c.listed);
            lang.SelectLanguage(language, 32777);
            lang.TranslateMenu(&tray);
            // The [128] file's |0|0 text becomes the submenu entry's text. Exit takes the file's
            // text with "%d" kept as written, and About, which the file does not name, keeps its
            // built-in text.
            EXPECT_EQ(tray.actions()[0]->text(), QStringLiteral("Sprache")) << c.name;
            EXPECT_EQ(TextOf(&tray, menuid::kExit), QStringLiteral("Ende %d")) << c.name;
            EXPECT_EQ(TextOf(&tray, menuid::kAbout), QStringLiteral("About...")) << c.name;
            EXPECT_EQ(s.StoredLanguage(0), 3001);
            // "Default" restores the built-in texts.
            lang.SelectLanguage(language, menuid::kLanguageDefault);
            lang.TranslateMenu(&tray);
            EXPECT_EQ(tray.actions()[0]->text(), QStringLiteral("Language"));
            EXPECT_EQ(TextOf(&tray, menuid::kExit), QStringLiteral("Exit"));
            // Choosing Default stores 0 rather than removing the key; the -1 fallback would show a
            // missing key.
            EXPECT_EQ(s.StoredLanguage(-1), 0);
        } else {
            EXPECT_EQ(current, menuid::kLanguageDefault);
        }
    }
}

// A file text with %s, %n and %d in it: only the first %d is replaced by the number and the rest
// stay as written. A text the file lacks falls back to the built-in one, as does every text when
// the program folder has no language file.
TEST(ServerLanguageTest, TextsAreNeverFormats)
{
    const QString prog = testsupport::scratchDir();
    const QString docs = testsupport::scratchDir();
    WriteFile(JoinPath(prog, QStringLiteral("a.lng")), "[Language]\nLanguage=2052\n[Text]\n2=Punkt %s%n%d oben %d\n6=Verbunden\n");
    ServerSettings s(docs);
    ServerLanguage lang(s, prog);
    lang.InitLanguage(2052);
    EXPECT_EQ(lang.currentFile(), JoinPath(prog, QStringLiteral("a.lng")));
    EXPECT_EQ(lang.LoadLangTextNumber("2", servertext::kTarget[0], 7), QStringLiteral("Punkt %s%n7 oben %d"));
    EXPECT_EQ(lang.LoadLangText("6", servertext::kConnected), QStringLiteral("Verbunden"));
    EXPECT_EQ(lang.LoadLangText("7", servertext::kDisconnected), QStringLiteral("DisConnect!"));
    ServerLanguage none(s, testsupport::scratchDir());
    EXPECT_EQ(none.LoadLangTextNumber("3", servertext::kTarget[1], 0), QStringLiteral("Please check top right white dot!(Stat.0)"));
}

TEST(ServerLanguageTest, ItemTextCannotLeaveTheProgramFolder)
{
    const QString prog = testsupport::scratchDir();
    ServerSettings s(testsupport::scratchDir());
    WriteFile(JoinPath(prog, QStringLiteral("b.lng")), "[Language]\nLanguage=1031\n");
    ServerLanguage lang(s, prog);
    QMenu menu;
    menu.addAction(QStringLiteral("Default"))->setData(menuid::kLanguageDefault);
    lang.BuildLanguageMenu(&menu);
    // The last menu entry's text becomes a relative path that climbs out of the folder. Selecting
    // its id must still load a file from the program folder.
    menu.actions().back()->setText(QStringLiteral("../../etc/x"));
    lang.SelectLanguage(&menu, 32776);
    EXPECT_EQ(QFileInfo(lang.currentFile()).path(), prog);
}

// Removing the startup shortcuts deletes the program's own entry and any other entry whose Exec
// runs the program, quoted because its path has a space. An entry for another program stays.
// Reading its target gives the program path without arguments.
TEST(AutostartTest, CreateAndRemoveOwnEntriesOnly)
{
    const QString dir = testsupport::scratchDir();
    const QString program = testsupport::scratchDir() + QStringLiteral("/Velmora Server");
    WriteFile(program, "#!/bin/sh\n");
    Autostart a(dir, program);
    ASSERT_TRUE(a.CreateShortcut());
    EXPECT_EQ(Autostart::GetShortcutTarget(a.entryPath()), program);
    WriteFile(JoinPath(dir, QStringLiteral("other.desktop")), "[Desktop Entry]\nExec=/usr/bin/other --x\n");
    WriteFile(JoinPath(dir, QStringLiteral("again.desktop")),
              QStringLiteral("[Desktop Entry]\nExec=\"%1\"\n").arg(program).toUtf8());
    a.RemoveStartupShortcuts();
    EXPECT_FALSE(QFile::exists(a.entryPath()));
    EXPECT_FALSE(QFile::exists(JoinPath(dir, QStringLiteral("again.desktop"))));
    EXPECT_TRUE(QFile::exists(JoinPath(dir, QStringLiteral("other.desktop"))));
    EXPECT_EQ(Autostart::GetShortcutTarget(JoinPath(dir, QStringLiteral("other.desktop"))), QStringLiteral("/usr/bin/other"));
}
