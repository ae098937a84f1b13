// On a real X display: the board maps while its first page is made, showing the board's
// colour from the server until its first frame, where nothing has to come before it.

#include "MainToolBar.h"
#include "MainWindowFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

// X11 last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class XStartUpTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        MainWindowTest::TearDown();
    }

    // Watched from a connection of its own: this one's events, and so any paint of the
    // window, wait meanwhile.
    bool WaitViewable(Window w)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable)
                return true;
            QThread::msleep(10);
        }
        return false;
    }
    unsigned long PixelAt(Window w, int x, int y)
    {
        XImage* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0ul;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }

    Display* display = nullptr;
};

TEST_F(XStartUpTest, TheBoardMapsBeforeItsFirstPageOnlyWhereNothingMustComeFirst)
{
    struct Case {
        const char* settings;
        const char* autosave;   // the file of the last session's work, if any
        bool early;
    };
    const Case cases[] = {
        {"", nullptr, true},                  // the plain start page
        {"StartupPage=3\n", nullptr, true},   // the start picture
        {"StartupPage=1\n", nullptr, false},  // a transparent page settles the alpha first
        {"StartupPage=2\n", nullptr, false},  // a screen page captures the desktop alone
        // The question about the last session comes first, about an older autosave too.
        {"", "AutoSave.inkd", false},
        {"", "AutoSave.older.inkd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + (c.autosave ? c.autosave : ""));
        WriteSettings(c.settings);
        const QString autosave = c.autosave ? QFileInfo(AutoSavePath()).path() + "/" + c.autosave : QString();
        if (c.autosave)
            WriteDocument(autosave, 1);
        CTessaroDlg& w = StartBeforeFirstFrame();
        EXPECT_EQ(w.isVisible(), c.early);
        if (c.early) {
            // Mapped after the board, so kept above it.
            ASSERT_NE(w.MainToolBar(), nullptr);
            EXPECT_TRUE(w.MainToolBar()->isVisible());
        }
        dlg.reset();
        if (c.autosave)
            QFile::remove(autosave);
    }
}

TEST_F(XStartUpTest, TheServerShowsTheBoardColourUntilTheFirstFrameAndNothingAfterIt)
{
    CTessaroDlg& w = StartBeforeFirstFrame();
    ASSERT_TRUE(w.isVisible());
    const auto id = Window(w.winId());
    ASSERT_TRUE(WaitViewable(id));
    const QColor board = CTessaroDlg::kStartPageColor.toQColor();
    const unsigned long boardPixel = (unsigned long)(board.red() << 16 | board.green() << 8 | board.blue());
    // Not painted yet: the window's events have not been served.
    EXPECT_EQ(PixelAt(id, 400, 300), boardPixel);
    EXPECT_EQ(PixelAt(id, 700, 500), boardPixel);

    // After the first frame an exposure keeps what is there until the window paints it:
    // black drawn by another client survives a clearing.
    w.FinishStartUp();
    XSync(display, False);
    GC gc = XCreateGC(display, id, 0, nullptr);
    XSetForeground(display, gc, 0);
    XFillRectangle(display, id, gc, 0, 200, 800, 200);
    XClearArea(display, id, 0, 200, 800, 200, False);
    XFreeGC(display, gc);
    XSync(display, False);
    EXPECT_EQ(PixelAt(id, 400, 300), 0ul);
}

} // namespace
