// The resource library of the built program as a new user meets it, on an X server of the
// test's own with the openbox window manager: the toolbar's library button opens the band,
// the tabs switch, a picture and a ready-made figure dragged onto the page land there, the
// classification popups keep the focus through a choice in the sub popup and close when the
// page is clicked, and the starter library's PDF opens in the program's own viewer.

#include "Clock.h"
#include "FigureKinds.h"
#include "Folders.h"
#include "ResIndex.h"
#include "testsupport.h"
#include "xsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using testsupport::CountPixels;
using testsupport::Pause;
using testsupport::WaitFor;

class Session {
public:
    ~Session()
    {
        if (inkora.state() != QProcess::NotRunning) {
            inkora.terminate();
            if (!inkora.waitForFinished(3000)) {
                inkora.kill();
                inkora.waitForFinished(1000);
            }
        }
    }
    QString X(const QStringList& args) { return display.Run("xdotool", args); }
    // The visible window of the program with exactly that title, 0 when none.
    qulonglong Find(const QString& title) { return display.Window(inkora.processId(), title); }
    qulonglong WaitShown(const QString& title, int ms = testsupport::kStateWaitMs)
    {
        qulonglong id = 0;
        WaitFor([&] { return (id = Find(title)) != 0; }, ms);
        return id;
    }
    bool WaitGone(const QString& title, int ms = testsupport::kStateWaitMs)
    {
        return WaitFor([&] { return Find(title) == 0; }, ms);
    }
    QRect Geometry(qulonglong window)
    {
        return testsupport::ParseWindowGeometry(X({"getwindowgeometry", "--shell", QString::number(window)}));
    }
    void MoveTo(QPoint p)
    {
        X({"mousemove", QString::number(p.x()), QString::number(p.y())});
        Pause(150);
    }
    void Click(QPoint p)
    {
        MoveTo(p);
        X({"click", "1"});
        Pause(500);
    }
    void Drag(QPoint from, QPoint to)
    {
        MoveTo(from);
        X({"mousedown", "1"});
        for (int i = 1; i <= 16; ++i) {
            Pause(40);
            const QPoint at = from + (to - from) * i / 16;
            X({"mousemove", QString::number(at.x()), QString::number(at.y())});
        }
        Pause(300);
        X({"mouseup", "1"});
    }

    testsupport::PrivateDisplay display;   // outlives the program on it
    QProcess inkora;
};

// Pixels that are not the plain start page.
bool NotPage(const QColor& c)
{
    return std::abs(c.red() - 255) + std::abs(c.green() - 250) + std::abs(c.blue() - 250) > 60;
}

} // namespace

TEST(InkoraLibraryEndToEnd, TabsDragsPopupsAndTheDocumentViewerUnderAWindowManager)
{
    Session s;
    if (!s.display.Start(true))
        GTEST_SKIP() << "needs Xvfb and openbox";
    const QString bin = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFile::exists(bin + "/Inkora"));
    const QString root = testsupport::scratchDir();
    const QString home = root + "/home";
    ASSERT_TRUE(QDir().mkpath(home));
    for (const char* sub : {"/tmp", "/run"})
        ASSERT_TRUE(EnsurePrivateFolder(home + sub));
    QProcessEnvironment env = s.display.env;
    env.insert("HOME", home);
    env.insert("TMPDIR", home + "/tmp");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    s.inkora.setProcessEnvironment(env);
    s.inkora.start(bin + "/Inkora", {});
    ASSERT_TRUE(s.inkora.waitForStarted());
    ASSERT_NE(s.WaitShown("Tessaro", 30000), 0u) << "no main window";
    Pause(1500);

    // The band's geometry as the program lays it out on this screen.
    SetProgramFolderForTests(bin);
    SetScreenSizeForTests(QSize(1024, 768));
    SetResLibFolderForTests(bin + "/ResLib");
    RegisterFigureKinds();   // the figure set's cells come from its figures
    CResIndex layout;
    const RectLTRB band = layout.PanelRect();
    auto tab = [&](int type) {
        const RectLTRB r = layout.TabRect(type);
        return QPoint(band.left + r.left + 12, band.top + (r.top + r.bottom) / 2);
    };
    auto arrow = [&](int type) {
        const RectLTRB r = layout.ArrowRect(type);
        return QPoint(band.left + (r.left + r.right) / 2, band.top + (r.top + r.bottom) / 2);
    };
    auto item = [&](int type, int index) {
        const RectLTRB r = layout.GetResource(type)->GetItemRect(index);
        return QPoint(band.left + (r.left + r.right) / 2, band.top + (r.top + r.bottom) / 2);
    };
    const QPoint firstPicture = item(Res_Image, 0);
    const QPoint firstFigure = item(Res_VirtualClass, 0);
    // The custom selection "Default": the selection, Flower.png, Worksheet.pdf.
    const QPoint worksheet = item(Res_Custom, 2);
    SetResLibFolderForTests({});
    SetScreenSizeForTests(QSize());
    SetProgramFolderForTests({});

    // The toolbar's library button opens the band.
    const qulonglong toolbar = s.WaitShown("Inkora");
    ASSERT_NE(toolbar, 0u) << "no toolbar";
    const QRect bar = s.Geometry(toolbar);
    s.Click(bar.topLeft() + QPoint(253 + 16, 10 + 16));
    const qulonglong panel = s.WaitShown("ResIndex");
    ASSERT_NE(panel, 0u) << "the library button opened no band";
    EXPECT_EQ(s.Geometry(panel), QRect(band.left, band.top, band.Width(), band.Height()));
    s.display.Shot("library_open");

    // Pictures: the first one dragged onto the page lands at the drop point.
    s.Click(tab(Res_Image));
    QImage shot = s.display.Shot("library_pictures");
    const QRect pictureArea(400, 200, 200, 200);
    const int before = CountPixels(shot, pictureArea, NotPage);
    s.Drag(firstPicture, QPoint(500, 300));
    shot = s.display.WaitForShot("library_picture_dropped",
                                 [&](const QImage& i) { return CountPixels(i, pictureArea, NotPage) > before + 5000; });
    EXPECT_GT(CountPixels(shot, pictureArea, NotPage), before + 5000) << "no picture at the drop point";

    // Figures of the discipline tab likewise.
    s.Click(tab(Res_VirtualClass));
    const QRect figureArea(150, 150, 200, 200);
    shot = s.display.Shot("library_figures");
    const int figureBefore = CountPixels(shot, figureArea, NotPage);
    s.Drag(firstFigure, QPoint(250, 250));
    shot = s.display.WaitForShot("library_figure_dropped",
                                 [&](const QImage& i) { return CountPixels(i, figureArea, NotPage) > figureBefore + 200; });
    EXPECT_GT(CountPixels(shot, figureArea, NotPage), figureBefore + 200) << "no figure at the drop point";

    // The picture popup: Animals opens the sub popup, whose Fish is chosen with a click; both
    // close and the band shows the fish.
    s.Click(arrow(Res_Image));
    const qulonglong popup = s.WaitShown("ResClassify");
    ASSERT_NE(popup, 0u) << "no classification popup";
    const QRect p = s.Geometry(popup);
    EXPECT_EQ(p.bottom() + 1, band.top);
    s.MoveTo(p.topLeft() + QPoint(30, 24 + 8));
    s.MoveTo(p.topLeft() + QPoint(32, 24 + 9));
    const qulonglong sub = s.WaitShown("SubClassify");
    ASSERT_NE(sub, 0u) << "hovering Animals opened no sub popup";
    const QRect q = s.Geometry(sub);
    s.display.Shot("library_popups");
    const int row = (q.height() - 28) / 2;   // Birds and Fish
    s.MoveTo(q.topLeft() + QPoint(20, 15 + row / 2));
    s.Click(q.topLeft() + QPoint(20, 15 + row + row / 2));
    EXPECT_TRUE(s.WaitGone("SubClassify"));
    EXPECT_TRUE(s.WaitGone("ResClassify")) << "the popup stayed after the choice";
    s.display.Shot("library_fish");

    // Opened again, the sub popup opened and closed by hovering Animals and then Plants, a
    // click on the page closes the popup.
    s.Click(arrow(Res_Image));
    ASSERT_NE(s.WaitShown("ResClassify"), 0u);
    const int rowHeight = (p.height() - 50) / 2;   // Animals and Plants
    s.MoveTo(p.topLeft() + QPoint(30, 24 + rowHeight / 2));
    s.MoveTo(p.topLeft() + QPoint(32, 24 + rowHeight / 2 + 1));
    EXPECT_NE(s.WaitShown("SubClassify"), 0u);
    s.MoveTo(p.topLeft() + QPoint(30, 24 + rowHeight + rowHeight / 2));
    EXPECT_TRUE(s.WaitGone("SubClassify"));
    Pause(500);
    s.Click(QPoint(700, 150));
    EXPECT_TRUE(s.WaitGone("ResClassify")) << "the popup stayed when the page was clicked";

    // The starter library's PDF, dragged from the custom tab, opens in the document viewer.
    s.Click(tab(Res_Custom));
    s.display.Shot("library_custom");
    s.Drag(worksheet, QPoint(600, 300));
    const qulonglong viewer = s.WaitShown("FileContainer");
    ASSERT_NE(viewer, 0u) << "the PDF opened no viewer";
    // A white page in the viewer.
    const QRect v = s.Geometry(viewer);
    auto whitePage = [&](const QImage& i) {
        return CountPixels(i, v.adjusted(20, 20, -40, -60), [](const QColor& c) { return c == Qt::white; });
    };
    shot = s.display.WaitForShot("library_pdf_viewer", [&](const QImage& i) { return whitePage(i) > v.width() * v.height() / 8; });
    EXPECT_GT(whitePage(shot), v.width() * v.height() / 8);
}
