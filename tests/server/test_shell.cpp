/*
 * Drives the touch-board server's dialog, its second-start requests, its key ring, its
 * animated-picture control and its input injector through their public calls, and checks state,
 * drawn pixels, message boxes and written files. Most tests build a ShellRig, which points every
 * folder and the XDG config and data homes at scratch folders. It also gives the dialog an
 * unreachable board socket and a recording injector, so the dialog starts disconnected and its
 * injected events can be read back. Tests that count message boxes close any left open first,
 * because the boxes are top-level widgets that outlive a rig.
 */
#include "Injectors.h"
#include "KeyRing.h"
#include "PictureEx.h"
#include "ServerDialog.h"
#include "ShellRequest.h"

#include "Folders.h"
#include "IniFile.h"
#include "Messaging.h"
#include "testsupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails the content checks
// instead of the test stopping.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A dialog on a board socket that does not exist, with private folders.
struct ShellRig {
    // Member initialisers run before the constructor body, so docs already holds its folder when
    // cfg1() is used to write the start-up settings file.
    QString docs = testsupport::scratchDir();
    QString config = testsupport::scratchDir();
    RecordingInjector* injector = nullptr;
    std::unique_ptr<CTVR_ServerDlg> dlg;

    QString data = testsupport::scratchDir();

    // tvr1: the settings file the server finds at start, when not empty.
    explicit ShellRig(const QString& configHome = {}, const QByteArray& tvr1 = {})
    {
        // The file is written before the dialog exists so that OnInitDialog's first load reads it.
        // With an empty tvr1 nothing is written, and the start sees no file.
        if (!tvr1.isEmpty()) {
            QFile f(cfg1());
            if (f.open(QIODevice::WriteOnly))
                f.write(tvr1);
        }
        // The folders and environment are set before the dialog is built, so its constructor and
        // OnInitDialog already see the scratch locations. A given configHome replaces the rig's
        // own config folder, which lets a test pass a path the dialog cannot use.
        SetRuntimeFolderForTests(testsupport::scratchDir());
        SetProgramFolderForTests(testsupport::scratchDir());
        qputenv("XDG_CONFIG_HOME", (configHome.isEmpty() ? config : configHome).toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        CTVR_ServerDlg::Options o;
        o.boardSocket = testsupport::scratchDir() + QStringLiteral("/none.sock");
        // The rig keeps a raw pointer to the injector while the dialog takes ownership. The
        // pointer is only valid while dlg is alive.
        auto inj = std::make_unique<RecordingInjector>();
        injector = inj.get();
        o.injector = std::move(inj);
        o.documentsFolder = docs;
        dlg = std::make_unique<CTVR_ServerDlg>(std::move(o));
        dlg->OnInitDialog();
    }
    ~ShellRig()
    {
        // The dialog goes first, before the folder overrides are cleared.
        dlg.reset();
        SetProgramFolderForTests(QString());
        SetRuntimeFolderForTests(QString());
    }
    QString cfg1() const { return docs + QStringLiteral("/tvr1.cfg"); }
    QString cfg() const { return docs + QStringLiteral("/tvr.cfg"); }
};

} // namespace

TEST(ServerShellTest, StartsDisconnectedAndAnswersClients)
{
    ShellRig r;
    EXPECT_EQ(r.dlg->state().linkState.load(), 0);
    EXPECT_EQ(r.dlg->trayIconState(), 0);
    EXPECT_EQ(r.dlg->trayToolTip(), QStringLiteral("DisConnect!"));
    // Registration answers 1 for the first client even while disconnected. The second call's
    // answer follows linkState: 0 at link state 0 and 1 at link state 1.
    EXPECT_EQ(r.dlg->OnRegisterClient(101, 0), 1);
    EXPECT_EQ(r.dlg->OnRegisterClient(102, 1234), 0);
    r.dlg->state().linkState = 1;
    EXPECT_EQ(r.dlg->OnRegisterClient(102, 1234), 1);
    r.dlg->SetTrayState(1);
    EXPECT_EQ(r.dlg->trayToolTip(), QStringLiteral("Connected!"));
    r.dlg->OnResumeFromSuspend();
    EXPECT_EQ(r.dlg->state().linkState.load(), 0) << "a resume drops the link for a fresh connect";
    EXPECT_EQ(r.dlg->windowTitle(), QStringLiteral("TVR_Server"));
    // No board after start: the first load found no file and warned, options are all off.
    EXPECT_EQ(r.dlg->state().shortCutKeys.load(), 0);
}

TEST(ServerShellTest, TargetScreenAndEscape)
{
    ShellRig r;
    // The event is checked for acceptance after sending, to see that the dialog consumed it.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Outside calibration Esc is swallowed and changes nothing.
    QCoreApplication::sendEvent(r.dlg.get(), &esc);
    EXPECT_TRUE(esc.isAccepted());
    EXPECT_EQ(r.dlg->state().linkState.load(), 0);
    EXPECT_FALSE(r.dlg->StartCalibration()) << "no board";

    r.dlg->state().linkState = 1;
    ASSERT_TRUE(r.dlg->StartCalibration());
    EXPECT_EQ(r.dlg->state().linkState.load(), 2);
    // Only the screen-sized area is grabbed, and each grab paints once, as paintCounter shows.
    // Target 1's cross and ring sit around (100, 100); target 2, near the top-right at (w - 100,
    // 100), appears only from link state 3.
    const int w = r.dlg->state().screenX.load(), h = r.dlg->state().screenY.load();
    const QImage shot = r.dlg->grab(QRect(0, 0, w, h)).toImage();
    EXPECT_EQ(r.dlg->paintCounter(), 1);
    EXPECT_EQ(QColor(shot.pixel(100, 100)), QColor(Qt::white)) << "cross centre of target 1";
    EXPECT_EQ(QColor(shot.pixel(100, 120)), QColor(Qt::white)) << "outer circle";
    EXPECT_EQ(QColor(shot.pixel(50, 50)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(w - 100, 100)), QColor(Qt::black)) << "target 2 not drawn yet";

    r.dlg->state().linkState = 3;
    const QImage second = r.dlg->grab(QRect(0, 0, w, h)).toImage();
    EXPECT_EQ(QColor(second.pixel(w - 100, 100)), QColor(Qt::white));
    EXPECT_EQ(r.dlg->paintCounter(), 2);

    QKeyEvent esc2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(r.dlg.get(), &esc2);
    // During calibration Esc cancels: the state moves to 6 and the target screen hides.
    EXPECT_EQ(r.dlg->state().linkState.load(), 6);
    EXPECT_FALSE(r.dlg->isVisible());
}

TEST(ServerShellTest, SecondStartOptions)
{
    const struct {
        QStringList args;
        ServerShellRequest request;
    } cases[] = {
        {{"VelmoraServer"}, kShellNone},
        {{"VelmoraServer", "--calibrate"}, kShellCalibrate},
        {{"VelmoraServer", "--board-socket", "/tmp/b", "--menu"}, kShellMenu},
        {{"VelmoraServer", "--calibrat"}, kShellNone},
    };
    // Matching is on whole words. "--calibrat" yields no request, and an option with its own value
    // before "--menu" does not hide it.
    for (const auto& c : cases)
        EXPECT_EQ(ShellRequestFromArguments(c.args), c.request) << c.args.join(u' ').toStdString();
}

TEST(ServerShellTest, RequestsOfASecondStart)
{
    ShellRig r;
    // Without a board: nothing starts, and the screen says why.
    EXPECT_EQ(AskRunningServer(kShellCalibrate, 0), std::optional<int32_t>(0));
    EXPECT_EQ(r.dlg->state().linkState.load(), 0);
    ASSERT_NE(r.dlg->statusWindow(), nullptr);
    EXPECT_TRUE(r.dlg->statusWindow()->isVisible());
    EXPECT_EQ(r.dlg->statusText(), QStringLiteral("DisConnect!"));

    r.dlg->state().linkState = 1;
    EXPECT_EQ(AskRunningServer(kShellCalibrate, 0), std::optional<int32_t>(1));
    EXPECT_EQ(r.dlg->state().linkState.load(), 2) << "target 1 is up";
    EXPECT_TRUE(r.dlg->isVisible());

    EXPECT_EQ(AskRunningServer(kShellMenu, 0), std::optional<int32_t>(1));
    EXPECT_TRUE(r.dlg->trayMenu()->isVisible());
    r.dlg->trayMenu()->hide();
    // An unknown request value is answered with 0.
    EXPECT_EQ(r.dlg->OnShellRequest(7), 0);
    // Register and ping keep their own meaning on the same endpoint.
    EXPECT_EQ(SendToWindow(QStringLiteral("TVR_Server"), 2045, 101, 0), std::optional<int32_t>(1));
}

TEST(ServerShellTest, CalibrationAskedBeforeTheBoardIsUp)
{
    ShellRig r;
    // Asked while disconnected, nothing starts. Once linkState is 1, the same call opens target 1
    // (state 2).
    r.dlg->CalibrateWhenConnected();
    EXPECT_EQ(r.dlg->state().linkState.load(), 0);
    r.dlg->state().linkState = 1;
    r.dlg->CalibrateWhenConnected();
    EXPECT_EQ(r.dlg->state().linkState.load(), 2);
}

TEST(ServerShellTest, TimedOutCalibrationSaysNothingChanged)
{
    ShellRig r;
    r.dlg->OnCalibrationTimedOut();
    ASSERT_NE(r.dlg->statusWindow(), nullptr);
    EXPECT_TRUE(r.dlg->statusWindow()->isVisible());
    EXPECT_EQ(r.dlg->statusText(), QStringLiteral("No touch for 30 seconds: calibration ended, nothing was changed."));
}

namespace {

// The message boxes shown and not yet closed, by name.
QStringList OpenBoxes(const QString& name)
{
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == name)
            texts << box->text();
    return texts;
}

void CloseBoxes()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ServerShellTest, StartReleasesTheButtonsAKilledServerMayHold)
{
    ShellRig r;
    // Only the release of both buttons is expected at start, as one mouse event with both up
    // flags.
    const auto events = r.injector->events();
    ASSERT_FALSE(events.empty());
    // Only the releases: without a move, the pointer stays where it is.
    EXPECT_EQ(events.front().kind, InjectedEvent::Mouse);
    EXPECT_EQ(events.front().flags, unsigned(kMouseLeftUp | kMouseRightUp));
    EXPECT_EQ(events.size(), 1u) << "nothing else is injected without a board";
}

TEST(ServerShellTest, StartAsksForACalibrationOnlyOnceWhenTheFileIsDamaged)
{
    // Boxes from earlier tests would otherwise be counted.
    CloseBoxes();
    struct Case {
        const char* name;
        QByteArray file;
        const char* box;
        QString text;
    } cases[] = {
        {"no file", "", "SettingChangedBox", QStringLiteral("Setting be changed,Recalibrate!")},
        {"points cut off",
         "[CheckPointData]\nLenX=384\nLenY=255\nScreenX=1024\nScreenY=768\nNFlip=1\nNSize=0\nCheckPointX1=60\n"
         "CheckPointX2=324\nCheckPointX3=32",
         "CalibrationDamagedBox",
         QStringLiteral("The stored calibration is damaged and is not used. Please calibrate the board again.")},
    };
    for (const auto& c : cases) {
        ShellRig r({}, c.file);
        EXPECT_EQ(OpenBoxes(QString::fromLatin1(c.box)), QStringList{c.text}) << c.name;
        // Both box names are counted together, so a start that asked twice, once per box, would
        // fail.
        const int boxes = OpenBoxes(QStringLiteral("SettingChangedBox")).size() +
                          OpenBoxes(QStringLiteral("CalibrationDamagedBox")).size();
        EXPECT_EQ(boxes, 1) << c.name;
        // Only the empty-file case ends with a homography; the cut-off points leave none.
        EXPECT_EQ(r.dlg->state().calibration.hasHomography(), c.file.isEmpty()) << c.name;
        CloseBoxes();
    }
}

TEST(ServerShellTest, DamagedFileKeepsTheCornerAndTheStartUpEntryTrue)
{
    CloseBoxes();
    // The NUL bytes make the file unreadable as settings although AutoRun=1 appears in it.
    const QByteArray binary = QByteArray("[CheckPointData]\nLenX=384\n") + QByteArray(3, '\0') + "[Setting]\nAutoRun=1\n";
    for (const bool entry : {false, true}) {
        const QString config = testsupport::scratchDir();
        if (entry) {
            // When entry is true, a start-up entry exists before the start. AutoRun is expected to
            // follow that entry and not the damaged file.
            ASSERT_TRUE(Autostart(config + QStringLiteral("/autostart")).CreateShortcut());
        }
        ShellRig r(config, binary);
        EXPECT_EQ(OpenBoxes(QStringLiteral("CalibrationDamagedBox")).size(), 1) << entry;
        EXPECT_EQ(r.dlg->state().shortCutKeys.load(), 1) << "the top-left corner starts the calibration the box asks for";
        EXPECT_EQ(r.dlg->state().autoRun.load(), entry ? 1 : 0) << "AutoRun says whether the server starts with the session";
        CloseBoxes();
    }
}

TEST(ServerShellTest, ResumeDuringCalibrationTakesTheTargetScreenDown)
{
    ShellRig r;
    r.dlg->state().linkState = 1;
    ASSERT_TRUE(r.dlg->StartCalibration());
    EXPECT_TRUE(r.dlg->isVisible());
    r.dlg->OnResumeFromSuspend();
    EXPECT_EQ(r.dlg->state().linkState.load(), 0);
    EXPECT_FALSE(r.dlg->isVisible());
}

TEST(ServerShellTest, RefusedCalibrationSaysWhy)
{
    ShellRig r;
    const struct {
        PointsFault fault;
        QString text;
    } cases[] = {
        {PointsFault::NotLikeTargets,
         QStringLiteral("Calibration not taken: the four touches do not lie like the targets. The previous calibration is kept.")},
        {PointsFault::OutOfRange,
         QStringLiteral("Calibration not taken: the four touches do not lie like the targets. The previous calibration is kept.")},
        {PointsFault::OnOneLine,
         QStringLiteral("Calibration not taken: the four touches lie on one line. The previous calibration is kept.")},
        {PointsFault::TooClose,
         QStringLiteral("Calibration not taken: the four touches are too close together. The previous calibration is kept.")},
    };
    for (const auto& c : cases) {
        // The same rig is reused: each refusal must replace the status text. NotLikeTargets and
        // OutOfRange expect the same text.
        r.dlg->OnCalibrationRefused(c.fault);
        ASSERT_NE(r.dlg->statusWindow(), nullptr);
        EXPECT_TRUE(r.dlg->statusWindow()->isVisible());
        EXPECT_EQ(r.dlg->statusText(), c.text);
    }
}

TEST(ServerShellTest, CalibrationThatCannotBeSavedIsSaid)
{
    const QString saved = QStringLiteral("The calibration could not be saved: it is lost when the server ends.");
    {
        CloseBoxes();
        ShellRig r;
        // The settings folder's place is taken by a file, which goes again with the test:
        // the scratch folder's own removal takes folders only.
        ASSERT_TRUE(QDir(r.docs).removeRecursively());
        const auto removeBlocker = qScopeGuard([&] { QFile::remove(r.docs); });
        QFile blocker(r.docs);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        r.dlg->OnCalibrationCommitted();
        EXPECT_EQ(OpenBoxes(QStringLiteral("CalibrationNotSavedBox")), QStringList{saved});
        CloseBoxes();
    }
    {
        ShellRig r;
        r.dlg->OnCalibrationCommitted();
        EXPECT_TRUE(OpenBoxes(QStringLiteral("CalibrationNotSavedBox")).isEmpty()) << "saved: nothing to say";
        // The second rig keeps its folder, so the commit writes tvr1.cfg and opens no box.
        EXPECT_TRUE(QFile::exists(r.cfg1()));
        CloseBoxes();
        // The system's reason follows on a line of its own.
        const struct {
            int error;
            QString reason;
        } reasons[] = {
            {ENOSPC, QStringLiteral("\nThe disk is full.")},      {EDQUOT, QStringLiteral("\nThe disk is full.")},
            {EACCES, QStringLiteral("\nYou may not write there.")}, {EPERM, QStringLiteral("\nYou may not write there.")},
            {EROFS, QStringLiteral("\nThe disk is read-only.")},  {ENAMETOOLONG, QStringLiteral("\nThe name is too long.")},
            {0, QString()},                                      {EIO, QString()},
        };
        // Each listed errno adds its reason after a newline; 0 and EIO add nothing, giving the
        // bare sentence.
        for (const auto& c : reasons)
            EXPECT_EQ(r.dlg->NotSavedText(c.error), saved + c.reason) << c.error;
    }
}

namespace {
QStringList g_warnings;
void CollectWarnings(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_warnings << text;
}
} // namespace

TEST(ServerShellTest, TrayIconHasItsPictureBeforeItShows)
{
    ShellRig r;
    g_warnings.clear();
    // The handler is installed only around AddTrayIcon and restored at once, so only that call's
    // warnings are collected.
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    r.dlg->AddTrayIcon();
    qInstallMessageHandler(previous);
    ASSERT_NE(r.dlg->trayIcon(), nullptr);
    EXPECT_FALSE(r.dlg->trayIcon()->icon().isNull());
    EXPECT_EQ(r.dlg->trayIcon()->toolTip(), QStringLiteral("DisConnect!"));
    EXPECT_FALSE(g_warnings.join(u'\n').contains(QStringLiteral("No Icon set"))) << g_warnings.join(u'\n').toStdString();
}

TEST(ServerShellTest, DesktopEntriesOfferCalibrateAndTheMenu)
{
    ShellRig r;
    // This platform has no tray: the menu entry is written at start.
    const QByteArray menuEntry = ReadAll(r.data + QStringLiteral("/applications/velmora-server.desktop"));
    r.dlg->OnCommand(menuid::kAutoRun);
    const QByteArray startup = ReadAll(r.config + QStringLiteral("/autostart/Server.desktop"));
    // The program path is written quoted on every Exec line, and each action appends its own
    // option after it.
    const QByteArray exec = "Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"";
    for (const QByteArray& text : {menuEntry, startup}) {
        EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.constData();
        EXPECT_TRUE(text.contains("\nActions=Calibrate;Menu;\n")) << text.constData();
        EXPECT_TRUE(text.contains("[Desktop Action Calibrate]\nName=Calibrate\n" + exec + " --calibrate\n"))
            << text.constData();
        EXPECT_TRUE(text.contains("[Desktop Action Menu]\nName=TVR Server\n" + exec + " --menu\n")) << text.constData();
    }
    // The menu entry must stay listed, while the start-up entry carries NoDisplay=true.
    EXPECT_FALSE(menuEntry.contains("NoDisplay")) << "the menu entry is listed";
    EXPECT_TRUE(startup.contains("\nNoDisplay=true\n"));
    // The actions' Exec lines do not confuse which program the start-up entry starts.
    EXPECT_EQ(Autostart::GetShortcutTarget(r.config + QStringLiteral("/autostart/Server.desktop")),
              QCoreApplication::applicationFilePath());
}

TEST(ServerShellTest, OptionTogglesWriteOnlyTheirKeys)
{
    ShellRig r;
    // A pre-existing file with both sections lets the check see that a toggle rewrites only its
    // own key: after ShortCutKeys the whole file must equal the original with that one value
    // changed.
    const QByteArray original = "[CheckPointData]\nLenX=384\nCheckPointX1=0.000000\n[Setting]\nShortCutKeys=0\nRightClick=0\n";
    {
        QFile f(r.cfg1());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    r.dlg->OnCommand(menuid::kShortCutKeys);
    EXPECT_EQ(ReadAll(r.cfg1()), QByteArray(original).replace("ShortCutKeys=0", "ShortCutKeys=1"));
    // The state is forced to 0 first so the toggle's direction is known: one command gives 1,
    // shows the status window and writes RightClick=1, leaving CheckPointX1's text as it was.
    r.dlg->state().rightClick = 0;
    r.dlg->OnCommand(menuid::kRightClick);
    EXPECT_EQ(r.dlg->state().rightClick.load(), 1);
    ASSERT_NE(r.dlg->statusWindow(), nullptr);
    EXPECT_TRUE(r.dlg->statusWindow()->isVisible());
    EXPECT_EQ(IniFile::ReadInt(r.cfg1(), "Setting", "RightClick", -1), 1);
    EXPECT_EQ(IniFile::ReadString(r.cfg1(), "CheckPointData", "CheckPointX1"), QStringLiteral("0.000000"));
}

TEST(ServerShellTest, AutoRunFollowsWhatHappened)
{
    {
        ShellRig r;
        // Two commands turn AutoRun on and off again, creating and then deleting the start-up
        // entry.
        r.dlg->OnCommand(menuid::kAutoRun);
        EXPECT_EQ(r.dlg->state().autoRun.load(), 1);
        EXPECT_TRUE(QFile::exists(r.config + QStringLiteral("/autostart/Server.desktop")));
        r.dlg->OnCommand(menuid::kAutoRun);
        EXPECT_EQ(r.dlg->state().autoRun.load(), 0);
        EXPECT_FALSE(QFile::exists(r.config + QStringLiteral("/autostart/Server.desktop")));
    }
    {
        // A config folder that cannot be created: the entry fails and AutoRun stays off.
        const QString blocker = testsupport::scratchDir() + QStringLiteral("/file");
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ShellRig r(blocker);
        r.dlg->OnCommand(menuid::kAutoRun);
        EXPECT_EQ(r.dlg->state().autoRun.load(), 0);
        EXPECT_EQ(IniFile::ReadInt(r.cfg1(), "Setting", "AutoRun", -1), 0);
    }
}

TEST(ServerShellTest, ExitWritesConnectStateAndShutdownEnds)
{
    ShellRig r;
    r.dlg->state().linkState = 1;
    r.dlg->OnExit();
    // OnExit writes the connect state to tvr.cfg, not tvr1.cfg.
    EXPECT_EQ(IniFile::ReadInt(r.cfg(), "ConnectStateData", "ConnectState", -1), 1);
    int finished = 0;
    QObject::connect(r.dlg.get(), &CTVR_ServerDlg::finished, [&] { ++finished; });
    // The second Shutdown must not emit finished again.
    r.dlg->Shutdown();
    EXPECT_EQ(finished, 1);
    r.dlg->Shutdown();
    EXPECT_EQ(finished, 1);
}

TEST(ServerShellTest, AboutText)
{
    ShellRig r;
    r.dlg->state().hardId = 4660;
    r.dlg->state().hardwareVer = 2;
    r.dlg->state().softwareVer = 7;
    r.dlg->state().lenX = 384;
    r.dlg->state().lenY = 255;
    EXPECT_EQ(r.dlg->AboutText(), QStringLiteral("Hard ID:4660 HardwareVer:2 SoftwareVer:7(X:384,Y:255)"));
}

TEST(KeyRingTest, OldestFirstAfterWrapping)
{
    // The ring holds 15 keys. After 14 or 15 pushes the oldest is still 1. After 20, the first
    // five are overwritten, so index 0 is 6 and index 14 holds the newest key, 20.
    struct Case { int pushed; std::vector<int> firstThree; } cases[] = {
        {14, {1, 2, 3}}, {15, {1, 2, 3}}, {20, {6, 7, 8}},
    };
    for (const auto& c : cases) {
        CKeyRing ring;
        for (int k = 1; k <= c.pushed; ++k)
            ring.Add(k);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ring.GetAt(i), c.firstThree[size_t(i)]) << c.pushed;
        // Index 14 is only checked once the ring is full.
        if (c.pushed >= 15) {
            EXPECT_EQ(ring.GetAt(14), c.pushed);
        }
    }
}

namespace {

// A 1 x 1 GIF of `delays.size()` frames; a delay below 0 leaves out the graphic control.
QByteArray TinyGif(const std::vector<int>& delays)
{
    // Each frame with d >= 0 gets a graphic-control block whose delay is stored low byte first.
    // The file ends with a single trailer byte after the last frame.
    QByteArray g("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    g.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (int d : delays) {
        if (d >= 0) {
            g.append("\x21\xF9\x04\x00", 4);
            g.append(char(d & 0xFF));
            g.append(char(d >> 8));
            g.append("\x00\x00", 2);
        }
        g.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        g.append("\x02\x02\x44\x01\x00", 5);
    }
    g.append(char(0x3B));
    return g;
}

} // namespace

TEST(PictureExTest, DelayRule)
{
    // Delays below 5 hundredths, including a missing one (-1), become 100 ms. From 5 on, the delay
    // is taken as hundredths times 10: 5 gives 50 ms, 25 gives 250 ms.
    struct Case { int hundredths, ms; } cases[] = {{-1, 100}, {0, 100}, {3, 100}, {4, 100}, {5, 50}, {10, 100}, {25, 250}};
    for (const auto& c : cases)
        EXPECT_EQ(CPictureEx::effectiveDelayMs(c.hundredths), c.ms) << c.hundredths;
}

TEST(PictureExTest, AnimatedStillAndBroken)
{
    CPictureEx pic;
    ASSERT_TRUE(pic.LoadFromMemory(TinyGif({3, 5, 20})));
    EXPECT_EQ(pic.frameCount(), 3);
    ASSERT_TRUE(pic.Draw());
    EXPECT_TRUE(pic.isAnimating());
    std::vector<int> delays;
    // Four steps over three frames wrap back to the first: 3, 5 and 20 hundredths give 100, 50 and
    // 200 ms, then 100 again.
    for (int i = 0; i < 4; ++i) {
        delays.push_back(pic.currentDelayMs());
        pic.advance();
    }
    EXPECT_EQ(delays, (std::vector<int>{100, 50, 200, 100}));
    // Releasing frames stops the animation and empties the frame list, so the same control can be
    // reloaded.
    pic.ReleaseFrames();
    EXPECT_FALSE(pic.isAnimating());
    EXPECT_EQ(pic.frameCount(), 0);

    // One frame, and a PNG: still pictures, no timer.
    ASSERT_TRUE(pic.LoadFromMemory(TinyGif({7})));
    pic.Draw();
    EXPECT_FALSE(pic.isAnimating());
    QImage png(4, 4, QImage::Format_ARGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    png.save(&buf, "PNG");
    ASSERT_TRUE(pic.LoadFromMemory(bytes));
    // The PNG is fully opaque red, so the magenta background must not show through at (1, 1).
    pic.SetBkColor(QColor(255, 0, 255));
    pic.Draw();
    EXPECT_FALSE(pic.isAnimating());
    EXPECT_EQ(QColor(pic.backBuffer().pixel(1, 1)), QColor(Qt::red));

    // Broken data leaves the control empty.
    EXPECT_FALSE(pic.LoadFromMemory(TinyGif({3, 5}).left(14)));
    EXPECT_EQ(pic.frameCount(), 0);
    EXPECT_FALSE(pic.Draw());
    EXPECT_FALSE(pic.LoadFromMemory(QByteArray("GIF89a")));
}

TEST(PictureExTest, HoldIndicatorAnimation)
{
    CPictureEx pic;
    ASSERT_TRUE(pic.LoadFromMemory(MakeHoldIndicatorGif()));
    EXPECT_EQ(pic.frameCount(), 8);
    pic.SetBkColor(QColor(255, 0, 255));
    pic.Draw();
    const QImage first = pic.backBuffer();
    EXPECT_EQ(first.size(), QSize(64, 64));
    // The corner keeps the background colour set before Draw; (32, 12) lies on the ring and must
    // differ from it.
    EXPECT_EQ(QColor(first.pixel(0, 0)), QColor(255, 0, 255)) << "the colour key around the ring";
    EXPECT_NE(QColor(first.pixel(32, 12)), QColor(255, 0, 255)) << "the ring itself";
    EXPECT_EQ(pic.currentDelayMs(), 100);
    pic.advance();
    // Advancing must change the back buffer, showing the eight frames differ.
    EXPECT_NE(pic.backBuffer(), first);
}

TEST(UInputInjectorTest, MissingDeviceIsUnavailableAndHarmless)
{
    // A device path that does not exist makes the injector unavailable. The mouse and key calls
    // that follow must return quietly, and the test passes just by reaching its end.
    UInputInjector u("/nonexistent/uinput");
    EXPECT_FALSE(u.available());
    u.mouse(100, 100, kMouseLeftDown | kMouseAbsolute);
    u.key(InjectKey::Escape, true);
}
