// The server's windows on a real X server without a compositor: what the screen shows.

#include "Folders.h"
#include "Injectors.h"
#include "ServerDialog.h"

#include "testsupport.h"
#include "x11_target.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Runs Qt's event loop for ms milliseconds, in slices of at most 20 ms. This lets shown or moved
// windows be mapped and painted, and lets X events arrive, before the test reads pixels or buttons
// from the X server.
void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// The hold indicator is shown at (300, 300) on an X server with no compositor. Its ring must be
// painted, and the points 2 and 61 pixels in from its corners must still show what the screen
// showed before, so the window cannot be a square filled with the colour key 0xFF00FF.
TEST(HoldIndicatorX11Test, RoundWithoutACompositor)
{
    // Under any other Qt platform the pixels read through x11test::Target would not be this
    // process's windows.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    x11test::Target screen;
    ASSERT_TRUE(screen.open(qgetenv("DISPLAY").constData()));
    // Scratch folders take every file the dialog writes, so neither the user's folders nor other
    // tests are touched; the two folder overrides are cleared at the end.
    SetRuntimeFolderForTests(testsupport::scratchDir());
    SetProgramFolderForTests(testsupport::scratchDir());
    qputenv("XDG_CONFIG_HOME", testsupport::scratchDir().toLocal8Bit());
    qputenv("XDG_DATA_HOME", testsupport::scratchDir().toLocal8Bit());
    {
        CTVR_ServerDlg::Options o;
        o.boardSocket = testsupport::scratchDir() + QStringLiteral("/none.sock");
        // A recording injector keeps the dialog from sending any input to the X server while the
        // pixels are read.
        o.injector = std::make_unique<RecordingInjector>();
        o.documentsFolder = testsupport::scratchDir();
        CTVR_ServerDlg dlg(std::move(o));
        dlg.OnInitDialog();
        EXPECT_NE(dlg.slideShowDetector(), nullptr) << "board events look for a slide show in front";
        QWidget* hold = dlg.holdIndicator();
        ASSERT_NE(hold, nullptr);
        hold->move(300, 300);
        Settle(100);
        const QPoint corners[] = {{2, 2}, {61, 2}, {2, 61}, {61, 61}};
        // The corners are read before show(), since afterwards the window itself lies over them.
        long before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = screen.pixel(300 + corners[i].x(), 300 + corners[i].y());
        hold->show();
        // 400 ms gives the server time to map and paint the window; the position is checked next
        // because every read below is relative to it.
        Settle(400);
        const QPoint at = hold->geometry().topLeft();
        ASSERT_EQ(at, QPoint(300, 300));
        // The ring is drawn; outside it the screen shows what was there.
        const long ring = screen.pixel(at.x() + 32, at.y() + 12);
        // The ring's top, 32 pixels across and 12 down, may show either of two ring colours.
        EXPECT_TRUE(ring == 0x14328C || ring == 0x286EE6) << "top of the ring: " << std::hex << ring;
        for (int i = 0; i < 4; ++i) {
            const long p = screen.pixel(at.x() + corners[i].x(), at.y() + corners[i].y());
            EXPECT_NE(p, 0xFF00FF) << "corner " << i << " shows the colour key";
            EXPECT_EQ(p, before[i]) << "corner " << i;
        }
        hold->hide();
    }
    SetProgramFolderForTests(QString());
    SetRuntimeFolderForTests(QString());
}

// An XTestInjector that pressed the left button and was destroyed without a release leaves the X
// server holding it. A dialog started afterwards must release that button, and the pointer must
// stay where it was.
TEST(StartUpX11Test, AButtonLeftDownByAKilledServerIsReleased)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    x11test::Target screen;
    ASSERT_TRUE(screen.open(qgetenv("DISPLAY").constData()));
    {
        // A server pressing for the board, ended without its release: its connection closes
        // as a killed one's does, and the X server keeps the button down.
        XTestInjector killed;
        ASSERT_TRUE(killed.available());
        killed.setScreenRect(0, 0, screen.screenSize().width(), screen.screenSize().height());
        // An absolute move with the left button down; the injector ends with the block, and no
        // button-up is ever sent.
        killed.mouse(30000, 30000, kMouseAbsolute | kMouseMove | kMouseLeftDown);
    }
    // The press must reach the X server before the button state and pointer position are read.
    Settle(100);
    ASSERT_EQ(screen.buttons(), 1u) << "the left button is held";
    const QPoint at = screen.pointer();

    SetRuntimeFolderForTests(testsupport::scratchDir());
    SetProgramFolderForTests(testsupport::scratchDir());
    qputenv("XDG_CONFIG_HOME", testsupport::scratchDir().toLocal8Bit());
    qputenv("XDG_DATA_HOME", testsupport::scratchDir().toLocal8Bit());
    {
        // Without an injector in the options the dialog uses the system's own, so its release
        // reaches the same X server that holds the button.
        CTVR_ServerDlg::Options o; // the system's own injector
        o.boardSocket = testsupport::scratchDir() + QStringLiteral("/none.sock");
        o.documentsFolder = testsupport::scratchDir();
        CTVR_ServerDlg dlg(std::move(o));
        dlg.OnInitDialog();
        Settle(100);
        EXPECT_EQ(screen.buttons(), 0u) << "released at start";
        EXPECT_EQ(screen.pointer(), at) << "the release leaves the pointer where it was";
    }
    SetProgramFolderForTests(QString());
    SetRuntimeFolderForTests(QString());
}
