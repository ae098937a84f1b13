// The main window's video player, document viewer and dustbin: links and media open only in
// the program's own windows, the windows join the mask, a page change closes them, and a
// selection released over the dustbin, by the mouse or by a finger, is deleted and comes back
// with undo.
#include "MainWindowFixture.h"
#include "SpyViewers.h"

#include "DustbinDlg.h"
#include "FileContainer.h"
#include "OfficeConverter.h"
#include "PageNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "ResCategories.h"
#include "ResIndexDlg.h"
#include "SafeOpener.h"
#include "VideoDlg.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>

namespace {

// Records the source it is given and whether it plays; it shows no view and ignores the error
// sink, so tests read the video dialog's calls from source and playing.
class FakePlayer : public IVideoPlayer {
public:
    void SetSource(const QString& file) override { source = file; }
    bool HasSource() const override { return !source.isEmpty(); }
    void Play() override { playing = true; }
    void Pause() override { playing = false; }
    void Stop() override { playing = false; }
    bool IsPlaying() const override { return playing; }
    QWidget* View() override { return nullptr; }
    void SetErrorSink(std::function<void(const QString&)>) override {}
    QString source;
    bool playing = false;
};

// At 72 dpi the units are points: page one gets a black block and page two a blue one, both 300 by
// 200 at (50,50). The file is finished when the painter goes out of scope.
void WriteTwoPagePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(50, 50, 300, 200), Qt::black);
    writer.newPage();
    painter.fillRect(QRect(50, 50, 300, 200), Qt::blue);
}

// Puts the resource library under the test root, records each URL sent to the desktop opener
// instead of opening it, and gives each video dialog a FakePlayer, so tests see where a file went.
class ViewerTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetResLibFolderForTests(root + "/lib");
        SetDesktopOpenerForTests([this](const QUrl& url) {
            desktop.push_back(url);
            return true;
        });
        CVideoDlg::SetPlayerFactoryForTests([] { return std::make_unique<FakePlayer>(); });
        Start();
        dlg->resize(800, 600);
        dlg->show();
    }
    void TearDown() override
    {
        // The hooks are static, so they are cleared before the base teardown and the next test
        // starts with none.
        CTessaroDlg::SetMediaViewers(nullptr);
        CVideoDlg::SetPlayerFactoryForTests({});
        SetDesktopOpenerForTests({});
        SetResLibFolderForTests({});
        MainWindowTest::TearDown();
    }
    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A stroke from (300,300) to (380,340), selected, on the current page.
    void AddSelectedStroke()
    {
        // The stroke is added straight to the page with no undo state saved; tests that need one
        // call SaveUndoState afterwards.
        std::unique_ptr<PenNode> node = CreatePenNode(PenNodeType::Curve);
        node->AddPointXY(300, 300, 1, 10);
        node->AddPointXY(380, 340, 0, 20);
        node->RecalcBounds();
        node->SetState(StateSelected);
        dlg->GetCurrentPage()->AddObject(std::move(node));
    }
    // Both are found among the window's children, so each is null until first opened.
    CFileContainer* Viewer() const { return dlg->findChild<CFileContainer*>(); }
    CVideoDlg* Player() const { return dlg->findChild<CVideoDlg*>(); }
    std::vector<QUrl> desktop;
};

} // namespace

TEST_F(ViewerTest, VideosAndDocumentsOfLinksOpenOnlyInTheProgramsWindows)
{
    SpyViewers spy;
    CTessaroDlg::SetMediaViewers(&spy);
    struct Case {
        const char* file;
        int videos;
        int documents;
    };
    const Case cases[] = {
        {"talk.mp4", 1, 0}, {"clip.avi", 1, 0}, {"old.swf", 1, 0},  {"notes.pdf", 0, 1},
        {"plan.docx", 0, 1}, {"sums.xls", 0, 1}, {"show.pptx", 0, 1},
        // The windows compare extensions exactly: an upper-case one is shown nowhere, and
        // not handed to the desktop either.
        {"LOUD.PDF", 0, 0},
    };
    // Each file is written fresh and opened as a link; the spy counts what reached the video and
    // document windows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        spy.videos.clear();
        spy.documents.clear();
        const QString path = root + "/" + c.file;
        Write(path, "content");
        dlg->OpenLink(path);
        EXPECT_EQ(spy.videos.size(), c.videos);
        EXPECT_EQ(spy.documents.size(), c.documents);
    }
    // Checked once after all cases: no file, the upper-case one included, went to the desktop
    // opener.
    EXPECT_TRUE(desktop.empty()) << "a document went to the desktop's opener";
    // A missing document opens nothing.
    spy.documents.clear();
    dlg->OpenLink(root + "/gone.pdf");
    EXPECT_TRUE(spy.documents.isEmpty());
}

// A media object that would play nothing says why: a sound inserted as a video, or a file
// that is gone.
TEST_F(ViewerTest, AMediaObjectThatCannotPlaySaysWhy)
{
    // A WAV header under the test root; gone.mp4 is never written.
    Write(root + "/bell.wav", "RIFF0000WAVEfmt ");
    const struct {
        QString path;
        QString text;
    } cases[] = {
        {root + "/bell.wav", "Not a video or document: bell.wav"},
        {root + "/gone.mp4", "File not found: gone.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        asked.clear();
        // asked holds the message boxes the fixture caught; each case must raise exactly one, with
        // an OK button, and leave no visible player.
        dlg->OpenMedia(c.path, 100, 100, 500, 400);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, c.text);
        EXPECT_EQ(asked[0].second, MB_SET_OK);
        EXPECT_TRUE(!Player() || !Player()->isVisible());
    }
    EXPECT_TRUE(desktop.empty());
}

TEST_F(ViewerTest, ThePdfViewerShowsBothPagesJoinsTheMaskAndClosesOnAPageChange)
{
    WriteTwoPagePdf(root + "/two.pdf");
    dlg->OpenLink(root + "/two.pdf");
    CFileContainer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->ViewerKind(), 1);
    ASSERT_EQ(viewer->PdfView()->PageCount(), 2);
    // Page index 1 is the second page.
    const QImage second = viewer->PdfView()->RenderPage(1);
    ASSERT_FALSE(second.isNull());
    // The blue block of the second page, at the page's scale.
    const double scale = double(second.width()) / 612.0;
    EXPECT_EQ(second.pixelColor(int(100 * scale), int(100 * scale)), QColor(Qt::blue));
    // The copy was shown, never the file itself.
    EXPECT_TRUE(QFileInfo(root + "/tmp/TempFiles/two.pdf").isFile());
    // Bit 0x10 of the visible-windows mask is the document viewer: clearing it hides the viewer
    // and setting it shows it again.
    EXPECT_EQ(dlg->GetVisibleWindowsMask() & 0x10, 0x10);
    dlg->ShowWindowsByMask(dlg->GetVisibleWindowsMask() & ~0x10);
    EXPECT_FALSE(viewer->isVisible());
    dlg->ShowWindowsByMask(dlg->GetVisibleWindowsMask() | 0x10);
    EXPECT_TRUE(viewer->isVisible());
    dlg->OnPageChanged();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_TRUE(desktop.empty());
}

TEST_F(ViewerTest, TheVideoPlayerJoinsTheMaskAndStopsOnAPageChange)
{
    Write(root + "/talk.mp4", "not really a video");
    dlg->OpenMedia(root + "/talk.mp4", 100, 100, 500, 400);
    CVideoDlg* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->width(), 400);
    EXPECT_EQ(player->height(), 340);
    // The factory made a FakePlayer, so the downcast reads what the dialog did: playback started
    // on the copy under tmp/TempFiles, not on the file.
    auto& fake = static_cast<FakePlayer&>(player->Player());
    EXPECT_TRUE(fake.playing);
    EXPECT_EQ(fake.source, root + "/tmp/TempFiles/talk.mp4");
    // Bit 0x08 of the mask is the video player; a page change then hides it, stops playback and
    // clears the source.
    EXPECT_EQ(dlg->GetVisibleWindowsMask() & 0x08, 0x08);
    dlg->OnPageChanged();
    EXPECT_FALSE(player->isVisible());
    EXPECT_FALSE(fake.playing);
    EXPECT_TRUE(fake.source.isEmpty());
}

TEST_F(ViewerTest, AnOfficeDocumentIsShownOnceConvertedAndAFailedConversionIsSaid)
{
    WriteTwoPagePdf(root + "/made.pdf");
    Write(root + "/letter.docx", "PK");
    Write(root + "/broken.docx", "PK");
    // The first open creates the viewer, so its converter can be replaced; the second open
    // converts with that converter.
    dlg->OpenLink(root + "/letter.docx");
    CFileContainer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    const QString made = root + "/made.pdf";
    // Returns the prepared two-page PDF for letter.docx and an empty string for anything else,
    // which the viewer reports as a failed conversion.
    viewer->SetConverter([made](const QString& source, const QString&) {
        return source.endsWith("letter.docx") ? made : QString();
    });
    QSignalSpy done(viewer, &CFileContainer::conversionFinished);
    dlg->OpenLink(root + "/letter.docx");
    EXPECT_TRUE(viewer->IsConverting());
    // conversionFinished carries success as its first argument; wait runs the event loop for up to
    // 10 seconds.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(done.takeFirst().at(0).toBool());
    EXPECT_EQ(viewer->ViewerKind(), 0);
    EXPECT_EQ(viewer->PdfView()->PageCount(), 2);
    EXPECT_TRUE(viewer->Notice().isEmpty());

    dlg->OpenLink(root + "/broken.docx");
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(done.takeFirst().at(0).toBool());
    EXPECT_EQ(viewer->PdfView()->PageCount(), 0);
    EXPECT_FALSE(viewer->Notice().isEmpty());
    EXPECT_TRUE(desktop.empty());
}

TEST_F(ViewerTest, ASelectionReleasedOverTheDustbinIsDeletedAndUndoBringsItBack)
{
    const QSize screen = ScreenSize();
    // The stroke is added and a state saved, so an undo after the drop has a state holding it.
    AddSelectedStroke();
    dlg->SaveUndoState();
    dlg->SetTool(ToolId::Select);
    const size_t before = ObjectCount();
    // A drag that ends beside the bin moves the object and keeps it.
    dlg->PenDown(340, 320);
    // A press on the selected stroke's body shows the dustbin.
    ASSERT_NE(dlg->Dustbin(), nullptr);
    EXPECT_TRUE(dlg->Dustbin()->isVisible());
    dlg->PenMove(360, 330);
    dlg->PenUp(360, 330);
    EXPECT_FALSE(dlg->Dustbin()->isVisible());
    EXPECT_EQ(ObjectCount(), before);

    // Into the bin: gone.
    const RectLTRB bin = dlg->Dustbin()->GetWindowRect();
    // The bin's lower-right corner sits 5 pixels in from the screen's.
    EXPECT_EQ(bin.right, screen.width() - 5);
    EXPECT_EQ(bin.bottom, screen.height() - 5);
    // The bin's centre in screen coordinates, mapped into the window for the pen calls.
    const QPoint target = dlg->mapFromGlobal(QPoint((bin.left + bin.right) / 2, (bin.top + bin.bottom) / 2));
    // The first drag moved the stroke by (360-340, 330-320) = (20,10), so the press at (362,332)
    // is again on its body.
    dlg->PenDown(362, 332);
    EXPECT_TRUE(dlg->Dustbin()->isVisible());
    dlg->PenMove(target.x(), target.y());
    dlg->PenUp(target.x(), target.y());
    EXPECT_FALSE(dlg->Dustbin()->isVisible());
    EXPECT_EQ(ObjectCount(), before - 1);
    dlg->Undo();
    EXPECT_EQ(ObjectCount(), before);

    // An object dropped from the library has no undo state of its own: undo still brings
    // it back, where it lay before the drag.
    dlg->DeselectAll();
    // This stroke gets no SaveUndoState of its own, yet one undo after dropping it in the bin must
    // restore it with its bounds from before the drag.
    AddSelectedStroke();
    RectXYWH placed;
    dlg->GetCurrentPage()->Objects().back()->GetTransformedBounds(placed);
    dlg->PenDown(340, 320);
    dlg->PenMove(target.x(), target.y());
    dlg->PenUp(target.x(), target.y());
    // Back to before: the earlier stroke was restored by undo, and this one is gone.
    EXPECT_EQ(ObjectCount(), before);
    dlg->Undo();
    ASSERT_EQ(ObjectCount(), before + 1);
    RectXYWH back;
    dlg->GetCurrentPage()->Objects().back()->GetTransformedBounds(back);
    EXPECT_EQ(back, placed);

    // A press beside the selection shows no bin.
    dlg->GetCurrentPage()->Objects().back()->SetState(StateSelected);
    // The stroke lies around x 300 to 400, so a press at (20,20) misses it.
    dlg->PenDown(20, 20);
    EXPECT_FALSE(dlg->Dustbin()->isVisible());
    dlg->PenUp(20, 20);
}

TEST(DustbinPlace, TheIconSitsInTheLowerRightCorner)
{
    // Right is 1024-5 = 1019 and bottom 768-5 = 763; subtracting the 64x64 size gives left 955 and
    // top 699.
    EXPECT_EQ(CDustbinDlg::PlaceFor(QSize(1024, 768), QSize(64, 64)), RectLTRB(955, 699, 1019, 763));
}

TEST_F(ViewerTest, AWordDocumentOfALinkIsShownByTheOfficeSuitesConverter)
{
    // Skipped where no office suite is installed, since the real converter is used.
    if (!OfficeConverter().IsAvailable())
        GTEST_SKIP() << "needs the office suite";
    // Rich text under a Word name: the suite reads it by its content.
    Write(root + "/letter.doc", "{\\rtf1\\ansi Dear class,\\par the test is on Friday.\\par}");
    dlg->OpenLink(root + "/letter.doc");
    CFileContainer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // Conversion is already under way when OpenLink returns.
    EXPECT_TRUE(viewer->IsConverting());
    QSignalSpy done(viewer, &CFileContainer::conversionFinished);
    // The page stays usable while the suite works.
    const size_t before = ObjectCount();
    // Pen input while the suite converts still adds a stroke, so the page takes input during
    // conversion.
    dlg->SetTool(ToolId::Curve);
    dlg->PenDown(100, 100);
    dlg->PenMove(150, 120);
    dlg->PenUp(200, 140);
    EXPECT_EQ(ObjectCount(), before + 1);
    // The real suite may be slow: up to 120 seconds.
    ASSERT_TRUE(done.wait(120000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_EQ(viewer->PdfView()->PageCount(), 1);
    EXPECT_TRUE(desktop.empty());
}

TEST_F(ViewerTest, AFingerDragsASelectionToTheDustbinAsTheMouseDoes)
{
    // A test touch device; RegisterTouchInput must turn on touch events for the window.
    QPointingDevice* finger = QTest::createTouchDevice();
    dlg->RegisterTouchInput();
    ASSERT_TRUE(dlg->testAttribute(Qt::WA_AcceptTouchEvents));
    struct Driver {
        const char* name;
        std::function<void(QPoint)> press, move, release;
    };
    CTessaroDlg* w = dlg.get();
    // The same press, move and release sent as QTest mouse events or as touch events with point id
    // 0.
    const Driver drivers[] = {
        {"mouse", [w](QPoint p) { QTest::mousePress(w, Qt::LeftButton, {}, p); },
         [w](QPoint p) { QTest::mouseMove(w, p); }, [w](QPoint p) { QTest::mouseRelease(w, Qt::LeftButton, {}, p); }},
        {"finger", [w, finger](QPoint p) { QTest::touchEvent(w, finger).press(0, p); },
         [w, finger](QPoint p) { QTest::touchEvent(w, finger).move(0, p); },
         [w, finger](QPoint p) { QTest::touchEvent(w, finger).release(0, p); }},
    };
    // The page thumbnails are open: they follow the release.
    dlg->OnFunctionButton(131);
    CResIndexDlg* panel = dlg->ResourcePanel();
    ASSERT_NE(panel, nullptr);
    // Button 131 opened the page thumbnails in the resource panel.
    ASSERT_EQ(panel->GetCategory(), Res_PageIndex);
    dlg->SetTool(ToolId::Select);
    for (const Driver& d : drivers) {
        SCOPED_TRACE(d.name);
        AddSelectedStroke();
        dlg->SaveUndoState();
        const size_t before = ObjectCount();

        // Held on the body: the bin shows; let go beside it: the bin goes, the object stays.
        d.press(QPoint(340, 320));
        ASSERT_NE(dlg->Dustbin(), nullptr);
        EXPECT_TRUE(dlg->Dustbin()->isVisible());
        d.move(QPoint(360, 330));
        EXPECT_TRUE(dlg->Dustbin()->isVisible());
        d.release(QPoint(360, 330));
        EXPECT_FALSE(dlg->Dustbin()->isVisible());
        EXPECT_EQ(ObjectCount(), before);

        // Let go over the bin: gone, with the thumbnails told; undo brings it back.
        const RectLTRB bin = dlg->Dustbin()->GetWindowRect();
        const QPoint target = dlg->mapFromGlobal(QPoint((bin.left + bin.right) / 2, (bin.top + bin.bottom) / 2));
        // Pending refreshes are flushed first, so a higher paint count afterwards comes from the
        // delete.
        panel->FlushRefresh();
        const int paints = panel->PaintCount();
        d.press(QPoint(362, 332));
        EXPECT_TRUE(dlg->Dustbin()->isVisible());
        d.move(target);
        d.release(target);
        EXPECT_FALSE(dlg->Dustbin()->isVisible());
        EXPECT_EQ(ObjectCount(), before - 1);
        panel->FlushRefresh();
        EXPECT_GT(panel->PaintCount(), paints);
        dlg->Undo();
        EXPECT_EQ(ObjectCount(), before);

        // A press beside the selection shows no bin.
        dlg->GetCurrentPage()->Objects().back()->SetState(StateSelected);
        // (20,300) lies left of the stroke, so the press shows no bin.
        d.press(QPoint(20, 300));
        EXPECT_FALSE(dlg->Dustbin()->isVisible());
        d.release(QPoint(20, 300));
        // Deselected so the next driver's new stroke is the only selection.
        dlg->DeselectAll();
    }
}
