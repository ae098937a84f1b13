// On a real X display: tool programs raised when running and started when not, and the
// board/desktop toggle with each ReturnPage.

#include "FontSettingDlg.h"
#include "MainWindowFixture.h"
#include "TopLevelWindows.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>

// X11 last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Fixture whose start-program hook records each requested path in `started` and reports success,
// so the tests can see which program would have been run without launching any.
class XProgramsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CTessaroDlg::SetStartProgramHook([this](const QString& path) {
            started << path;
            return true;
        });
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // Cleared after the base teardown so the static hook, which appends to this fixture's
        // list, does not outlive the fixture.
        CTessaroDlg::SetStartProgramHook({});
    }
    QStringList started;
};

TEST_F(XProgramsTest, RunningToolIsRaisedInsteadOfStartedAgain)
{
    CTessaroDlg& w = Start();
    QWidget stub;
    stub.setWindowTitle("Spotlight");
    stub.setGeometry(100, 100, 200, 150);
    stub.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stub));
    QWidget other;
    other.setWindowTitle("Something else");
    other.setGeometry(120, 120, 200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The other window is made active first, so the stub becoming active afterwards can only come
    // from the button.
    other.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &other, 3000);

    // A window titled as the stub is already shown, so button 81 is expected to activate it and
    // leave `started` empty.
    w.OnFunctionButton(81);
    EXPECT_TRUE(started.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &stub, 3000);

    // Another tool has no window: it is started from the program folder.
    w.OnFunctionButton(92);
    // No window matches this tool, so its path is built from the program folder under the test
    // root.
    EXPECT_EQ(started, QStringList{root + "/prog/Dice"});
}

TEST_F(XProgramsTest, MissingWindowStartsTheProgramFile)
{
    // The recording hook is dropped here, so the button really runs the script written below.
    CTessaroDlg::SetStartProgramHook({});
    const QString marker = root + "/started";
    const QString tool = root + "/prog/Ruler";
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script's only effect is to write the marker file, whose appearance proves the program
    // ran.
    script.write(QStringLiteral("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CTessaroDlg& w = Start();
    w.OnFunctionButton(85);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    EXPECT_TRUE(asked.empty());
    // A file that cannot run is named in a message box.
    QFile::remove(marker);
    // Without the owner's execute bit the start fails: exactly one message naming the tool is
    // expected, and no marker.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    w.OnFunctionButton(85);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Cannot start: Ruler");
    EXPECT_FALSE(QFile::exists(marker));
}

// A running on-screen keyboard, known by its program's name in WM_CLASS, comes to the front
// from the font popup's KB button, and no second one starts.
TEST_F(XProgramsTest, TheFontPopupsKeyboardButtonRaisesARunningKeyboard)
{
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    // Made on a connection of its own, this window carries the WM_CLASS instance "onboard" and
    // class "Onboard", standing in for a running keyboard.
    const Window keyboard = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 400, 300, 100, 0, 0, 0xFFFFFF);
    char instance[] = "onboard";
    char cls[] = "Onboard";
    XClassHint hint{instance, cls};
    XSetClassHint(d, keyboard, &hint);
    XStoreName(d, keyboard, "Keyboard");
    XMapWindow(d, keyboard);
    XSync(d, False);
    auto focused = [d] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus;
    };
    int starts = 0;
    // The second hook counts keyboard starts; the test expects it to stay at zero.
    CTessaroDlg::SetKeyboardHooks({}, [&] {
        ++starts;
        return true;
    });
    CTessaroDlg& w = Start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.OnFunctionButton(62);
    ASSERT_NE(w.FontDialog(), nullptr);
    w.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &w, 3000);
    // The keyboard's own name, in any case, finds it; another program's does not.
    EXPECT_FALSE(RaiseWindowByClass({QStringLiteral("florence")}));
    // The upper-case name still finds the window, so the class match ignores case.
    EXPECT_TRUE(RaiseWindowByClass({QStringLiteral("ONBOARD")}));
    QTRY_COMPARE_WITH_TIMEOUT(focused(), keyboard, 3000);
    w.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(focused() != keyboard, 3000);
    // With the keyboard running but no longer focused, the popup's KB button must not start
    // another one.
    w.FontDialog()->OnKeyboard();
    EXPECT_EQ(starts, 0);
    CTessaroDlg::SetKeyboardHooks({}, {});
    XDestroyWindow(d, keyboard);
    XCloseDisplay(d);
}

TEST_F(XProgramsTest, BoardDesktopToggleByReturnPage)
{
    struct Case {
        int returnPage;
        int addedPages;
        int kind;
    };
    // Each case is ReturnPage, the pages added by one round trip, and the page kind afterwards;
    // for example, ReturnPage=1 adds one page of kind 3.
    const Case cases[] = {{0, 0, 0}, {1, 1, 3}, {2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnPage);
        WriteSettings(QByteArray("ReturnPage=") + QByteArray::number(c.returnPage) + "\n");
        CTessaroDlg& w = Start();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_NE(w.MainToolBar(), nullptr);
        const int pages = w.GetPageCount();
        // Button 122 hides the board and leaves the toolbar shown without auto-hide; a second
        // press brings the board back with auto-hide on.
        w.OnFunctionButton(122);
        EXPECT_FALSE(w.isVisible()) << "the desktop";
        EXPECT_FALSE(w.MainToolBar()->IsAutoHide());
        EXPECT_TRUE(w.MainToolBar()->isVisible());
        w.OnFunctionButton(122);
        EXPECT_TRUE(w.MainToolBar()->IsAutoHide());
        EXPECT_TRUE(w.isVisible()) << "back on the board";
        EXPECT_EQ(w.GetPageCount(), pages + c.addedPages);
        EXPECT_EQ(w.GetPageKind(), c.kind);
    }
}

} // namespace
