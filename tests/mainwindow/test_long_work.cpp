// A long work (Import File here) holds the program under its box until it ends: Esc and the
// box's close leave the box up, nothing is asked under it, and the end asked for meanwhile
// is asked once the work is over.

#include "../document/LaterPicturesLesson.h"
#include "BaseHelpers.h"
#include "ColorPopup.h"
#include "FeatureModule.h"
#include "MainWindowFixture.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "PenNodeCurve.h"
#include "PageNode.h"
#include "PenNodeImage.h"
#include "ResCategories.h"
#include "ResIndexDlg.h"
#include "picturefixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

// Holds the worker until the test opens it.
class Latch {
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    void Close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

class LongWorkTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        latch.Open();
        FileNode::SetPictureDecodePauseForTests({});
        MainWindowTest::TearDown();
    }

    QStringList Pictures(int count, const QString& name)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor(20 * i, 90, 160));
            files << root + QStringLiteral("/%1%2.png").arg(name).arg(i);
            EXPECT_TRUE(picture.save(files.back()));
        }
        return files;
    }

    // Runs start; during runs once its box shows, from the event loop start serves.
    static void WhileTheBoxShows(const std::function<void()>& start, const std::function<void(QProgressDialog&)>& during)
    {
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!box || ran)
                return;
            ran = true;
            poll.stop();
            during(*box);
        });
        poll.start(10);
        start();
        EXPECT_TRUE(ran);
    }

    // Imports the pictures while their decoding waits; during runs once the box shows, and
    // the work goes on when it returns.
    void ImportWhile(const QStringList& files, const std::function<void(QProgressDialog&)>& during)
    {
        DecodeWhile([&] { dlg->ImportFiles(files); }, during);
    }
    // The same for any work that decodes picture files.
    void DecodeWhile(const std::function<void()>& work, const std::function<void(QProgressDialog&)>& during)
    {
        latch.Close();
        FileNode::SetPictureDecodePauseForTests([this](int) { latch.Wait(); });
        WhileTheBoxShows(work, [&](QProgressDialog& box) {
            during(box);
            latch.Open();
        });
    }

    // A key as the window system gives it: a window under a modal box never has it.
    static void PressEscape(QWidget& window)
    {
        ASSERT_NE(window.windowHandle(), nullptr);
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    }

    Latch latch;
};

} // namespace

TEST_F(LongWorkTest, NothingComesUpUnderTheBoxAndTheEndAskedForMeanwhileIsAskedAfter)
{
    CTessaroDlg& w = Start();
    w.show();
    Stroke({{10, 10}, {100, 100}});
    ASSERT_TRUE(w.IsModified());
    const int pages = w.GetPageCount();
    ImportWhile(Pictures(3, "a"), [&](QProgressDialog& box) {
        for (int i = 0; i < 3; ++i) {
            PressEscape(box);
            PressEscape(w);
        }
        box.close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &box);
        // What timers, the board and the tray bring: nothing opens, nothing changes the pages.
        w.OnWindowMessage(WM_BOARD_EVENT, 801, 0, {});
        w.OnTrayIcon();
        w.OnTimer(kTimerAutoSave);
        w.WaitForAutoSave();
        EXPECT_EQ(w.ShowMessage(QStringLiteral("Said later."), MB_SET_OK), IDOK);
        EXPECT_EQ(w.ShowMessage(QStringLiteral("Asked now?"), MB_SET_YESNO), IDCANCEL);
        // A second long work does not start inside the first.
        w.ImportFiles(Pictures(1, "b"));
        QCoreApplication::processEvents();
        EXPECT_EQ(w.GetPageCount(), pages);
        EXPECT_TRUE(asked.empty());
        EXPECT_FALSE(QFileInfo::exists(AutoSavePath()));
        EXPECT_FALSE(w.IsQuitRequested());
        EXPECT_TRUE(box.isVisible());
    });
    EXPECT_EQ(w.GetPageCount(), pages + 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Once the work is over: the notice, the autosave and one exit question, Cancel answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 2; }));
    QTest::qWait(150);
    ASSERT_EQ(asked.size(), 2u);
    int notices = 0, exits = 0;
    for (const auto& [text, set] : asked) {
        notices += text == "Said later." && set == MB_SET_OK;
        exits += text == "Save this file?" && set == MB_SET_YESNOCANCEL;
    }
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(exits, 1);
    // Written on a worker, with no box of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.IsAutoSaving() && QFileInfo::exists(AutoSavePath()); }));
    EXPECT_FALSE(w.IsQuitRequested());
    // The program answers: Esc asks again, and No ends it.
    asked.clear();
    answers = {IDNO};
    PressEscape(w);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Save this file?");
    EXPECT_TRUE(w.IsQuitRequested());
}

// A large picture file chosen or dropped is decoded behind the box, and gives what it gave
// before: the picture pen's stamp, a selected stroke's texture from the colour popup, and a
// picture of the library dropped on the page, upright as its EXIF orientation asks.
TEST_F(LongWorkTest, ALargePictureChosenOrDroppedIsDecodedBehindTheBox)
{
    using namespace picturefix;
    CTessaroDlg& w = Start();
    w.show();
    SetResLibFolderForTests(root + "/lib");
    // More pixels than decode in a moment.
    const QString large = root + "/lib/PicRes/large.jpg";
    QDir().mkpath(root + "/lib/PicRes");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(JpegWithOrientation(Encoded(Quarters(1800, 1200), "jpeg", 90), 6));
    }
    const std::unique_ptr<QImage> shown = LoadImageFromFile(large);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), QSize(1200, 1800));
    CTessaroDlg::SetFilesDialogHook([&](const QString&, const QString&) { return QStringList{large}; });

    DecodeWhile([&] { EXPECT_EQ(w.ChooseStampImage(1), 1); }, [](QProgressDialog&) {});
    ASSERT_NE(w.GetStampImage(), nullptr);
    EXPECT_EQ(*w.GetStampImage(), shown->convertToFormat(QImage::Format_ARGB32));

    // A stroke of another stamp, given the picture as its texture.
    QImage other(8, 8, QImage::Format_ARGB32);
    other.fill(Qt::black);
    w.SetStampImage(&other);
    w.SetTool(ToolId::Texture);
    Stroke({{10, 10}, {100, 100}});
    w.SetTool(ToolId::Select);
    PenNode* stroke = w.GetCurrentPage()->Objects().back().get();
    auto* textured = dynamic_cast<PenNode_Texture*>(stroke);
    ASSERT_NE(textured, nullptr);
    ASSERT_NE(textured->GetImage(), nullptr);
    EXPECT_EQ(textured->GetImage()->size(), QSize(8, 8));
    stroke->SetState(StateSelected);
    CColorSettingDlg popup(&w, w.PenAttributes());
    const RectLTRB cell = CColorSettingDlg::CellRect(22);
    DecodeWhile([&] { popup.OnLButtonUp((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2); },
                [](QProgressDialog&) {});
    ASSERT_NE(textured->GetImage(), nullptr);
    EXPECT_EQ(*textured->GetImage(), shown->convertToFormat(QImage::Format_ARGB32));

    // Dragged off the picture tab with its thumbnail, read where it lands.
    w.ToggleResourcePanel();
    CResIndexDlg* panel = w.ResourcePanel();
    ASSERT_NE(panel, nullptr);
    CBaseRes* pictures = panel->GetResource(Res_Image);
    ASSERT_EQ(pictures->GetCount(), 1);
    const size_t objects = ObjectCount();
    DecodeWhile([&] { w.OnDrop(ResDrag_Picture, &*shown, QVariant(large), 300, 200); }, [](QProgressDialog&) {});
    ASSERT_EQ(ObjectCount(), objects + 1);
    const auto* dropped = dynamic_cast<const PenNode_Image*>(w.GetCurrentPage()->Objects().back().get());
    ASSERT_NE(dropped, nullptr);
    ASSERT_NE(dropped->GetImage(), nullptr);
    EXPECT_EQ(*dropped->GetImage(), *shown);

    // Dropped from a file manager: larger than the screen, it becomes a page of its own.
    const int pages = w.GetPageCount();
    DecodeWhile([&] { EXPECT_TRUE(w.OnDropFiles({large})); }, [](QProgressDialog&) {});
    ASSERT_EQ(w.GetPageCount(), pages + 1);
    const auto* page = dynamic_cast<const PageNode_Image*>(w.GetCurrentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetImage(), nullptr);
    EXPECT_EQ(*page->GetImage(), *shown);
    CTessaroDlg::SetFilesDialogHook({});
    SetResLibFolderForTests({});
}

// A drawing's cost is its markup, not its pixels: one of more markup than decodes in a
// moment (a compressed one, however small its file) is decoded behind the box when it is
// dropped off either tab of the library or chosen for the picture pen, few as its pixels
// are; a small one is decoded at once, no box coming up.
TEST_F(LongWorkTest, ALargeDrawingIsDecodedBehindTheBoxAndASmallOneAtOnce)
{
    using namespace picturefix;
    CTessaroDlg& w = Start();
    w.show();
    const QByteArray small = QuartersDrawing();
    const QByteArray large = small + "<!--" + QByteArray(kQuickDrawingBytes, 'x') + "-->";
    struct Drawing {
        const char* name;
        QByteArray bytes;
        bool behindTheBox;
    };
    const Drawing drawings[] = {
        {"small.svg", small, false}, {"large.svg", large, true}, {"large.svgz", Gzipped(large), true}};
    QString chosen;
    CTessaroDlg::SetFilesDialogHook([&](const QString&, const QString&) { return QStringList{chosen}; });
    const auto dropped = [&] {
        const auto* picture = dynamic_cast<const PenNode_Image*>(w.GetCurrentPage()->Objects().back().get());
        return picture ? picture->GetImage() : nullptr;
    };
    struct Way {
        const char* name;
        std::function<void()> put;
        std::function<const QImage*()> picture;
        bool onThePage;
    };
    const Way ways[] = {
        {"the picture tab", [&] { w.OnDrop(ResDrag_Picture, nullptr, QVariant(chosen), 300, 200); }, dropped, true},
        {"the custom tab", [&] { w.OnDrop(ResDrag_File, nullptr, QVariant(chosen), 300, 200); }, dropped, true},
        {"the picture pen's stamp", [&] { EXPECT_EQ(w.ChooseStampImage(1), 1); },
         [&] { return w.GetStampImage(); }, false},
    };
    for (const Drawing& drawing : drawings) {
        chosen = root + QLatin1Char('/') + QLatin1String(drawing.name);
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(drawing.bytes);
        file.close();
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(drawing.name) + " from " + way.name);
            w.SetStampImage(nullptr);
            const size_t objects = ObjectCount();
            if (drawing.behindTheBox) {
                DecodeWhile(way.put, [](QProgressDialog&) {});
            } else {
                bool decodedOnAWorker = false;
                FileNode::SetPictureDecodePauseForTests([&](int) { decodedOnAWorker = true; });
                way.put();
                FileNode::SetPictureDecodePauseForTests({});
                EXPECT_FALSE(decodedOnAWorker);
            }
            EXPECT_EQ(ObjectCount(), objects + way.onThePage);
            const QImage* picture = way.picture();
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->size(), QSize(64, 40));
            EXPECT_EQ(Corners(*picture), "RGBW");
        }
    }
    CTessaroDlg::SetFilesDialogHook({});
}

TEST_F(LongWorkTest, TheProgramsEndCutsTheWorkShortAndAsksNothing)
{
    CTessaroDlg& w = Start();
    w.show();
    Stroke({{10, 10}, {100, 100}});
    const int pages = w.GetPageCount();
    // The end asked for by Esc meanwhile is not asked about after the signal's end.
    ImportWhile(Pictures(2, "a"), [&](QProgressDialog& box) {
        PressEscape(box);
        PressEscape(w);
        w.EndOnSignal();
    });
    EXPECT_TRUE(w.IsQuitRequested());
    EXPECT_EQ(w.GetPageCount(), pages);
    QTest::qWait(150);
    EXPECT_TRUE(asked.empty());
    // The signal's end keeps the unsaved work for the next start.
    EXPECT_TRUE(QFileInfo::exists(AutoSavePath()));
}

// Save as PDF at once after opening a lesson whose large pictures are still to come waits
// for them behind the box, as every long work: Esc there asks about the end once the PDF
// is written (Cancel keeps the program), and the program's end cuts the wait short, asks
// nothing and writes no PDF.
TEST_F(LongWorkTest, AnExportWaitingForPicturesIsLongWork)
{
    const QString lesson = root + "/photos.inkd";
    ASSERT_TRUE(laterlesson::SaveLesson(lesson));
    QString pdf;
    CTessaroDlg::SetExportDialogHook([&](const QString&, const QString&, QString&) { return pdf; });
    // The program's end comes last: nothing runs an event loop after it.
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end ? "the program's end" : "Esc, then Cancel");
        pdf = root + (end ? "/docs/cut.pdf" : "/docs/lesson.pdf");
        CTessaroDlg& w = Start();
        w.show();
        laterlesson::DecodeGate gate;
        ASSERT_TRUE(w.OpenDocument(lesson));
        w.FinishReading();
        ASSERT_TRUE(gate.Held());
        Stroke({{10, 10}, {100, 100}});
        ASSERT_TRUE(w.IsModified());
        asked.clear();
        WhileTheBoxShows([&] { w.Export(); }, [&](QProgressDialog& box) {
            EXPECT_TRUE(w.ArePicturesComing());
            PressEscape(box);
            PressEscape(w);
            if (end)
                w.EndOnSignal();
            else
                gate.Open();
        });
        if (end) {
            EXPECT_TRUE(w.IsQuitRequested());
            EXPECT_FALSE(QFileInfo::exists(pdf));
            QTest::qWait(150);
            EXPECT_TRUE(asked.empty());
            EXPECT_TRUE(QFileInfo::exists(AutoSavePath()));
        } else {
            EXPECT_GT(QFileInfo(pdf).size(), 0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }));
            QTest::qWait(150);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].first, "Save this file?");
            EXPECT_FALSE(w.IsQuitRequested());
        }
    }
    CTessaroDlg::SetExportDialogHook({});
}

TEST_F(LongWorkTest, AnIconifiedBoxOrBoardComesBackAndTheBoardIsInFrontAfterTheWork)
{
    // A window manager may iconify the box (openbox draws a minimize button whatever the box
    // asks for, and iconifies its owner with it), or the board under the box.
    struct Case {
        const char* name;
        bool box, board;
    };
    for (const Case& c : {Case{"the box", true, false}, Case{"the board", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const int pages = w.GetPageCount();
        ImportWhile(Pictures(2, c.name), [&](QProgressDialog& box) {
            EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
            if (c.box)
                box.showMinimized();
            if (c.board)
                w.showMinimized();
            // Both come back while the work goes on, the box in front.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !box.isMinimized() && !w.isMinimized(); }));
            EXPECT_TRUE(box.isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &box);
        });
        EXPECT_EQ(w.GetPageCount(), pages + 2);
        // After the work: the board shown, not iconified, not made full screen, and active.
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.isMinimized());
        EXPECT_FALSE(w.isFullScreen());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        EXPECT_TRUE(asked.empty());
        dlg.reset();
    }
}

TEST_F(LongWorkTest, AFeatureWhoseModuleIsMissingSaysSoInOneBox)
{
    // No module is found: the feature's own failure would blame a good file or the printer.
    // The loader tells a module's notice only once; each request still says it once.
    SetFeatureModuleFoldersForTests({root + "/prog"});
    CTessaroDlg& w = Start();
    w.SayMissingModules();
    w.show();
    const QString pdf = root + "/good.pdf";
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("A good page"));
    }
    struct Case {
        const char* feature;
        const char* module;
        std::function<void()> use;
    };
    const Case cases[] = {
        {"Import File of a PDF", "libInkoraPdf.so", [&] { w.ImportFiles({pdf}); }},
        {"Print this Page", "libInkoraPrint.so", [&] { w.PrintCurrent(); }},
        {"Print all", "libInkoraPrint.so", [&] { w.PrintAll(); }},
        {"the camera's photo", "libInkoraMedia.so", [&] { w.TakeWebcamPhoto(); }},
    };
    // Each request, the first and the next, says it in one box.
    const auto request = [&](const Case& c) {
        asked.clear();
        const int pages = w.GetPageCount();
        c.use();
        EXPECT_EQ(w.GetPageCount(), pages);
        // Nothing said at once: the module's notice comes from the event loop.
        EXPECT_TRUE(asked.empty()) << asked.front().first.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(asked.size(), 1u) << asked.back().first.toStdString();
        EXPECT_TRUE(asked[0].first.contains(QLatin1String(c.module))) << asked[0].first.toStdString();
        EXPECT_EQ(asked[0].second, MB_SET_OK);
    };
    for (const Case& c : cases) {
        for (const char* time : {"first", "again"}) {
            SCOPED_TRACE(std::string(c.feature) + ", " + time);
            request(c);
        }
    }
    SetFeatureModuleNotice({});
    SetFeatureModuleFoldersForTests({});
}
