// The main window's side of the resource library: the panel's toggle, dropped items of
// kinds 1 to 4, resource files by extension, files dropped from a file manager, links and
// the mask of visible windows.
#include "MainWindowFixture.h"
#include "SpyViewers.h"

#include "DataStream.h"
#include "FigureKinds.h"
#include "PageNode.h"
#include "PenNodeFactory.h"
#include "PenNodeImage.h"
#include "PenNodeType.h"
#include "PendingCommands.h"
#include "ResIndexDlg.h"
#include "ResReaders.h"
#include "SafeOpener.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <functional>

namespace {

// The fixture points the resource library at root/lib and replaces the desktop opener with one
// that records each URL. It installs SpyViewers as the media viewers, then starts the window at
// 800x600. TearDown undoes these static hooks before the base TearDown runs.
class ResourceHostTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetResLibFolderForTests(root + "/lib");
        SetDesktopOpenerForTests([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        // The viewers are set through a static call and point at this fixture's member. TearDown
        // sets them back to nullptr so the pointer does not outlive the fixture.
        CTessaroDlg::SetMediaViewers(&viewers);
        Start();
        dlg->resize(800, 600);
    }
    void TearDown() override
    {
        CTessaroDlg::SetMediaViewers(nullptr);
        SetDesktopOpenerForTests({});
        SetResLibFolderForTests({});
        MainWindowTest::TearDown();
    }
    // Creates any missing parent folders, then writes the bytes as given. An ASSERT in a void
    // helper returns only from the helper, so the calling test goes on.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Writes a solid blue PNG of w by h pixels, creating its folder first.
    static void WritePng(const QString& path, int w, int h)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(path));
    }
    // The newest object on the current page. Callers check ObjectCount first, because back() on an
    // empty list is undefined.
    PenNode* Last() const { return dlg->GetCurrentPage()->Objects().back().get(); }
    static RectXYWH BoundsOf(const PenNode* node)
    {
        RectXYWH b;
        node->GetTransformedBounds(b);
        return b;
    }
    // A two-point curve from (x0, y0) to (x1, y1). RecalcBounds runs so the bounds match the
    // points before the node is saved or dropped.
    static std::unique_ptr<PenNode> Stroke(int x0, int y0, int x1, int y1)
    {
        std::unique_ptr<PenNode> node = CreatePenNode(PenNodeType::Curve);
        node->AddPointXY(x0, y0, 1, 10);
        node->AddPointXY(x1, y1, 0, 20);
        node->RecalcBounds();
        return node;
    }
    std::vector<QUrl> opened;
    SpyViewers viewers;
};

} // namespace

// No command 131 or board event 821 or 900 is pending at the start. Button 131 creates and shows
// the panel, which sets bit 0x40 of the visible-windows mask. Board event 821 then hides the panel
// and 900 shows it again.
TEST_F(ResourceHostTest, LibraryButtonAndBoardKeysToggleThePanel)
{
    EXPECT_FALSE(IsPendingCommand(CommandSource::FunctionButton, 131));
    EXPECT_FALSE(IsPendingCommand(CommandSource::BoardEvent, 821));
    EXPECT_FALSE(IsPendingCommand(CommandSource::BoardEvent, 900));
    dlg->show();
    dlg->OnFunctionButton(131);
    ASSERT_NE(dlg->ResourcePanel(), nullptr);
    EXPECT_TRUE(dlg->ResourcePanel()->isVisible());
    EXPECT_EQ(dlg->GetVisibleWindowsMask() & 0x40, 0x40);
    dlg->OnBoardEvent(821);
    EXPECT_FALSE(dlg->ResourcePanel()->isVisible());
    // The repeat guard is reset between the two board events, because the test needs 900 to act
    // right after 821.
    CTessaroDlg::ResetKeyRepeatGuard();
    dlg->OnBoardEvent(900);
    EXPECT_TRUE(dlg->ResourcePanel()->isVisible());
    // The user's library is made from the program folder's on first opening.
    EXPECT_TRUE(QFileInfo(root + "/lib").isDir());
}

TEST_F(ResourceHostTest, DroppedItemsLandOnTheDropPoint)
{
    RegisterFigureKinds();
    const size_t before = ObjectCount();
    QImage picture(300, 150, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    // A picture of the library is read from its file where it lands.
    WritePng(root + "/lib/PicRes/x.png", 300, 150);
    // A library picture dropped at (400, 300) becomes an image object whose bounds are centred
    // within 2 pixels of that point.
    dlg->OnDrop(ResDrag_Picture, &picture, QVariant(root + "/lib/PicRes/x.png"), 400, 300);
    ASSERT_EQ(ObjectCount(), before + 1);
    RectXYWH b = BoundsOf(Last());
    EXPECT_NEAR(b.X + b.Width / 2, 400, 2);
    EXPECT_NEAR(b.Y + b.Height / 2, 300, 2);
    EXPECT_EQ(Last()->GetType(), int(PenNodeType::Image));

    // Dropped text becomes a text object centred in x within 6 pixels of the drop point, and the
    // tool switches to Select.
    dlg->OnDrop(ResDrag_Text, &picture, QVariant(QStringLiteral("Giraffe")), 200, 100);
    ASSERT_EQ(ObjectCount(), before + 2);
    EXPECT_EQ(Last()->GetType(), int(PenNodeType::Text));
    b = BoundsOf(Last());
    EXPECT_NEAR(b.X + b.Width / 2, 200, 6);
    EXPECT_EQ(dlg->GetTool(), int(ToolId::Select));

    // A figure of a 100x60 stroke lands centred on (500, 400), already selected, and is the only
    // selected object on the page.
    const ResFigure figure(Stroke(0, 0, 100, 60).release());
    dlg->OnDrop(ResDrag_Figure, &picture, QVariant::fromValue(figure), 500, 400);
    ASSERT_EQ(ObjectCount(), before + 3);
    b = BoundsOf(Last());
    EXPECT_NEAR(b.X + b.Width / 2, 500, 2);
    EXPECT_NEAR(b.Y + b.Height / 2, 400, 2);
    EXPECT_EQ(Last()->GetState(), int(StateSelected));
    EXPECT_EQ(dlg->GetCurrentPage()->CountSelected(), 1);

    // A figure without data inserts nothing.
    dlg->OnDrop(ResDrag_Figure, &picture, QVariant(), 500, 400);
    EXPECT_EQ(ObjectCount(), before + 3);
}

// A library picture keeps its own shape where it lands, centred on the drop point: from the
// picture tab as large as the drag's 200-pixel square holds, from the custom tab as large as
// its 200-pixel frame holds; a thin line still shows one pixel high.
TEST_F(ResourceHostTest, DroppedLibraryPicturesKeepTheirShape)
{
    // Each case gives a file, its size on disk and the drawn size expected from each tab. Worked
    // from the table: 1600x1200 fits the 200 square as 200x150, and the custom tab's 190 width
    // gives 1200 * 190 / 1600 = 142.5, drawn as 143. The 2000x1 line keeps its one-pixel height.
    struct Case {
        const char* file;
        QSize size;
        QSize pictureTab, customTab;   // the picture as drawn
    } cases[] = {
        {"wide.jpg", {1600, 1200}, {200, 150}, {190, 143}},
        {"tall.jpg", {1200, 1600}, {150, 200}, {143, 190}},
        {"small.bmp", {400, 300}, {200, 150}, {190, 143}},
        {"square.png", {300, 300}, {200, 200}, {190, 190}},
        {"line.png", {2000, 1}, {200, 1}, {190, 1}},
    };
    // The thumbnail is only the drag's picture. The drawn size comes from the file, never from
    // this 20x20 image.
    QImage thumbnail(20, 20, QImage::Format_ARGB32);
    thumbnail.fill(Qt::red);
    for (const Case& c : cases) {
        const QString path = root + "/lib/PicRes/" + c.file;
        QDir().mkpath(root + "/lib/PicRes");
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(path));
        // Each file is dropped twice: from the picture tab with the thumbnail, and from the custom
        // tab as a plain file with no image.
        for (const bool customTab : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (customTab ? " from the custom tab" : " from the picture tab"));
            const size_t before = ObjectCount();
            if (customTab)
                dlg->DropResourceItem(ResDrag_File, nullptr, QVariant(path), 400, 300);
            else
                dlg->DropResourceItem(ResDrag_Picture, &thumbnail, QVariant(path), 400, 300);
            ASSERT_EQ(ObjectCount(), before + 1);
            ASSERT_EQ(Last()->GetType(), int(PenNodeType::Image));
            RectXYWH drawn = BoundsOf(Last());
            // The frame is stripped from the bounds so the comparison sees only the picture.
            drawn.Inflate(-PenNode_Image::kMargin, -PenNode_Image::kMargin);
            EXPECT_EQ(QSize(drawn.Width, drawn.Height), customTab ? c.customTab : c.pictureTab);
            // The centre is computed in floating point so a one-pixel odd size does not skew it by
            // truncation.
            EXPECT_NEAR(drawn.X + drawn.Width / 2.0, 400, 1);
            EXPECT_NEAR(drawn.Y + drawn.Height / 2.0, 300, 1);
        }
    }
}

TEST_F(ResourceHostTest, ResourceFilesByExtension)
{
    RegisterFigureKinds();
    const QString folder = root + "/lib/CustomRes/Default";
    {
        // sel.dat holds a stroke saved the same way the library stores objects. bad.dat holds
        // bytes that are not a saved object.
        DataStream ds(1024);
        std::unique_ptr<PenNode> node = Stroke(0, 0, 80, 40);
        SavePenNode(ds, node.get());
        Write(folder + "/sel.dat", ds.ToByteArray());
    }
    Write(folder + "/bad.dat", "\x63\x00\x00\x00garbage");
    WritePng(folder + "/pic.png", 40, 30);
    Write(folder + "/broken.png", "not a picture");
    Write(folder + "/notes.pdf", "%PDF-1.4\n");
    Write(folder + "/clip.avi", "RIFF....AVI ");
    Write(folder + "/run.sh", "#!/bin/sh\n");
    Write(folder + "/talk.mp4", "....ftypisom");
    Write(folder + "/LOUD.PDF", "%PDF-1.4\n");
    // Videos and documents open in the program's own viewers, never on the desktop.
    struct Case {
        const char* file;
        int added;
        int type;
        int shown;
        int said;   // messages
    };
    // Each case gives objects added, their type, viewer openings and messages. A bad .dat adds
    // nothing silently. A picture that will not load adds nothing and gives one message. PDF and
    // video files become objects and open in a viewer. The upper-case .PDF does nothing at all,
    // and the script gives one message.
    const Case cases[] = {
        {"sel.dat", 1, PenNodeType::Curve, 0, 0},
        {"bad.dat", 0, -1, 0, 0},
        {"pic.png", 1, PenNodeType::Image, 0, 0},
        {"broken.png", 0, -1, 0, 1},
        {"notes.pdf", 1, PenNodeType::File, 1, 0},
        {"clip.avi", 1, PenNodeType::Media, 1, 0},
        {"talk.mp4", 1, PenNodeType::Media, 1, 0},
        {"LOUD.PDF", 0, -1, 0, 0},
        {"run.sh", 0, -1, 0, 1},
    };
    for (const Case& c : cases) {
        const size_t before = ObjectCount();
        const int shownBefore = viewers.Shown();
        asked.clear();
        // Every file goes in as a plain file drop at the same point, (300, 200).
        dlg->OnDrop(ResDrag_File, nullptr, QVariant(folder + "/" + c.file), 300, 200);
        EXPECT_EQ(ObjectCount(), before + size_t(c.added)) << c.file;
        EXPECT_EQ(int(asked.size()), c.said) << c.file;
        // Only the unreadable picture's message is checked by its text.
        if (std::string(c.file) == "broken.png" && !asked.empty()) {
            EXPECT_EQ(asked[0].first, FileNode::OpenFailedText());
        }
        if (c.added) {
            EXPECT_EQ(Last()->GetType(), c.type) << c.file;
        }
        // Each file opens the program's viewers at most once.
        EXPECT_EQ(viewers.Shown(), shownBefore + c.shown) << c.file;
    }
    // The script was refused with a message, never opened.
    EXPECT_TRUE(opened.empty());
}

TEST_F(ResourceHostTest, FilesDroppedFromAFileManager)
{
    const QSize screen = ScreenSize();
    WritePng(root + "/small.png", 100, 80);
    WritePng(root + "/large.png", screen.width() + 10, 90);
    Write(root + "/broken.png", "garbage");
    Write(root + "/doc.txt", "text");
    const int pages = dlg->GetPageCount();
    const size_t before = ObjectCount();
    // Two files are dropped together and one object is added. Its bounds are centred on the
    // screen, not on the 800x600 window.
    EXPECT_TRUE(dlg->OnDropFiles({root + "/small.png", root + "/large.png"}));
    ASSERT_EQ(ObjectCount(), before + 1);
    const RectXYWH b = BoundsOf(Last());
    EXPECT_NEAR(b.X + b.Width / 2, screen.width() / 2, 2);
    EXPECT_NEAR(b.Y + b.Height / 2, screen.height() / 2, 2);
    // Drawn at its own size, its frame around it.
    EXPECT_EQ(QSize(b.Width, b.Height), QSize(100, 80) + 2 * QSize(PenNode_Image::kMargin, PenNode_Image::kMargin));
    asked.clear();
    // An unreadable picture returns false with the open-failed message. A text file and an empty
    // list each return false without a message.
    EXPECT_FALSE(dlg->OnDropFiles({root + "/broken.png"}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, FileNode::OpenFailedText());
    EXPECT_FALSE(dlg->OnDropFiles({root + "/doc.txt"}));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(dlg->OnDropFiles({}));
    // After the two-file drop and the failed ones, the page count is still what it was at the
    // start.
    EXPECT_EQ(dlg->GetPageCount(), pages);
    // Dropped alone, a picture wider than the screen adds one page of the image kind instead of an
    // object.
    EXPECT_TRUE(dlg->OnDropFiles({root + "/large.png"}));
    EXPECT_EQ(dlg->GetPageCount(), pages + 1);
    EXPECT_EQ(dlg->GetCurrentPage()->GetKind(), int(PageKind_Image));
}

// Pictures dropped onto the board, from a file manager or the resource library, come only
// while the lesson can hold them; past that nothing is added and the user is told.
TEST_F(ResourceHostTest, DroppedPicturesStayWithinWhatALessonMayHold)
{
    const QSize screen = ScreenSize();
    WritePng(root + "/small.png", 100, 80);
    WritePng(root + "/large.png", screen.width() + 10, 90);
    WritePng(root + "/lib/CustomRes/Default/pic.png", 40, 30);
    WritePng(root + "/lib/PicRes/pic.png", 50, 50);
    QImage thumbnail(20, 20, QImage::Format_ARGB32);
    thumbnail.fill(Qt::red);
    struct Case {
        const char* name;
        int64_t pixels;
        std::function<void()> drop;
    } cases[] = {
        {"a small picture file", 100 * 80, [&] { dlg->OnDropFiles({root + "/small.png"}); }},
        {"a large picture file", int64_t(screen.width() + 10) * 90, [&] { dlg->OnDropFiles({root + "/large.png"}); }},
        {"a library picture file", 40 * 30,
         [&] {
             dlg->OnDrop(ResDrag_File, nullptr, QVariant(root + "/lib/CustomRes/Default/pic.png"), 300, 200);
         }},
        // Read from its file at each drop: a picture of its own each time.
        {"a library picture", 50 * 50,
         [&] { dlg->OnDrop(ResDrag_Picture, &thumbnail, QVariant(root + "/lib/PicRes/pic.png"), 300, 200); }},
    };
    for (const Case& c : cases) {
        for (const bool room : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (room ? ", with room" : ", without room"));
            const int64_t held = dlg->PicturePixels();
            // The budget is set to exactly what is held plus this picture, or one pixel less. For
            // the small file, with H held, H + 8000 accepts it and H + 7999 refuses it. The run
            // with room comes first, so the second run's held count includes the first picture.
            FileNode::SetPictureBudgetForTests(held + c.pixels + (room ? 0 : -1));
            const int pages = dlg->GetPageCount();
            const size_t objects = ObjectCount();
            asked.clear();
            c.drop();
            if (room) {
                // With room, the lesson grows by exactly the picture's pixels and nothing is said.
                // Without room, pixels, pages and objects stay as they were, and the too-much
                // message appears once.
                EXPECT_EQ(dlg->PicturePixels(), held + c.pixels);
                EXPECT_TRUE(asked.empty());
            } else {
                EXPECT_EQ(dlg->PicturePixels(), held);
                EXPECT_EQ(dlg->GetPageCount(), pages);
                EXPECT_EQ(ObjectCount(), objects);
                ASSERT_EQ(asked.size(), 1u);
                EXPECT_EQ(asked[0].first, FileNode::PictureTooMuchText());
            }
        }
    }
    // The budget is static, so it is put back before the test ends.
    FileNode::SetPictureBudgetForTests(0);
}

TEST_F(ResourceHostTest, LinksOpenOnlyWhenSafe)
{
    Write(root + "/sheet.pdf", "%PDF-1.4\n");
    Write(root + "/evil.desktop", "[Desktop Entry]\nExec=rm\n");
    dlg->OpenLink(QStringLiteral("https://example.org/"));
    // A document opens in the program's viewer, not on the desktop.
    dlg->OpenLink(root + "/sheet.pdf");
    // Only the https link reached the desktop opener. The PDF went to the program's viewer
    // instead.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(viewers.Shown(), 1);
    EXPECT_TRUE(asked.empty());
    dlg->OpenLink(root + "/evil.desktop");
    dlg->OpenLink(QStringLiteral("ftp://example.org/x"));
    dlg->OpenLink(QString());
    // The .desktop file, the ftp link and the empty link all stay off the desktop. Together they
    // give two messages.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(asked.size(), 2u);
    // A missing sound file does nothing at all.
    dlg->OpenLink(root + "/missing.wav");
    EXPECT_EQ(asked.size(), 2u);
}

// The sound functions as the player keeps them: a started sound counts as playing until it is
// stopped, also once it has played to its end.
struct SoundLog : IMediaServices {
    QStringList played;
    int stopped = 0;
    bool current = false;
    void PlaySoundFile(const QString& path) override { played << path, current = true; }
    bool IsSoundPlaying() const override { return current; }
    void StopSound() override { ++stopped, current = false; }
    void SpeakText(const QString&) override {}
    int OpenWebcam(QWidget*, int, int, int, int) override { return 0; }
    int IsWebcamOpen() const override { return 0; }
    void SaveWebcamFrame(const QString&, std::function<void(bool)>) override {}
    void CloseWebcam() override {}
};

// Opening a sound link plays it, opening it again while it plays stops it, a third time plays
// it from the start; a sound link opened while another sound plays stops that one first.
TEST_F(ResourceHostTest, ASecondOpeningOfASoundLinkStopsIt)
{
    // Media services are set through a static call and cleared at the end of the test.
    SoundLog media;
    CTessaroDlg::SetMediaServices(&media);
    const QString bell = root + "/bell.wav", song = root + "/song.mp3";
    Write(bell, "RIFF");
    Write(song, "ID3");
    // Each step gives running totals. Traced: bell plays (1, 0), bell again stops it (1, 1), bell
    // plays again (2, 1). Then the song, while the bell plays, only stops it (2, 2), and the song
    // opened once more plays (3, 2). A missing file changes nothing.
    struct Step {
        QString link;
        int played;
        int stopped;
    } steps[] = {
        {bell, 1, 0},
        {bell, 1, 1},
        {bell, 2, 1},
        {song, 2, 2},
        {song, 3, 2},
        {root + "/missing.wav", 3, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.link.toStdString());
        dlg->OpenLink(s.link);
        EXPECT_EQ(media.played.size(), s.played);
        EXPECT_EQ(media.stopped, s.stopped);
    }
    EXPECT_EQ(media.played, QStringList({bell, bell, song}));
    CTessaroDlg::SetMediaServices(nullptr);
}

TEST_F(ResourceHostTest, WindowsShowAndHideByMask)
{
    dlg->show();
    dlg->OnFunctionButton(131);
    const int mask = dlg->GetVisibleWindowsMask();
    // With the main window and the panel shown, the mask has both bits 0x01 and 0x40 set.
    EXPECT_EQ(mask & 0x41, 0x41);
    // Hiding everything with 0 and then showing the saved mask gives back exactly that mask.
    dlg->ShowWindowsByMask(0);
    EXPECT_EQ(dlg->GetVisibleWindowsMask(), 0);
    dlg->ShowWindowsByMask(mask);
    EXPECT_EQ(dlg->GetVisibleWindowsMask(), mask);
    // A mask without the panel leaves it hidden afterwards.
    dlg->ShowWindowsByMask(mask & ~0x40);
    EXPECT_FALSE(dlg->ResourcePanel()->isVisible());
}

TEST_F(ResourceHostTest, ASelectionReleasedOverTheDisciplineTabGrowsTheSet)
{
    RegisterFigureKinds();
    dlg->show();
    dlg->OnFunctionButton(131);
    CResIndexDlg* panel = dlg->ResourcePanel();
    ASSERT_NE(panel, nullptr);
    const RectLTRB tab = panel->TabRect(Res_VirtualClass);
    // A press and release just inside the tab's left edge switch the panel to that category.
    panel->OnLButtonDown(tab.left + 4, 20);
    panel->OnLButtonUp(tab.left + 4, 20);
    ASSERT_EQ(panel->GetCategory(), Res_VirtualClass);

    dlg->GetCurrentPage()->AddObject(Stroke(300, 200, 400, 260));
    dlg->GetCurrentPage()->Objects().back()->SetState(StateSelected);
    dlg->SetTool(ToolId::Select);
    const RectLTRB area = panel->GetWindowRect();
    // The panel's rectangle is in screen coordinates, so the target point is mapped into the
    // window's own coordinates before the drop.
    const QPoint over = dlg->mapFromGlobal(QPoint(area.left + 300, area.top + 100));
    // The one selected stroke is written to the category's set file, which reads back complete
    // with exactly one figure.
    EXPECT_TRUE(dlg->DropOnResourcePanel(over.x(), over.y()));
    QFile set(root + "/lib/VirtualClassRes/Chemical.dat");
    ASSERT_TRUE(set.open(QIODevice::ReadOnly));
    std::vector<std::unique_ptr<PenNode>> figures;
    EXPECT_EQ(ReadFigureSet(set.readAll(), figures), SetReadResult::Complete);
    EXPECT_EQ(figures.size(), 1u);
    // Away from the panel nothing is handed over.
    EXPECT_FALSE(dlg->DropOnResourcePanel(10, 10));
}

TEST_F(ResourceHostTest, ALanguageChangeLaysThePanelsTabsOutAgain)
{
    QFile lang(root + "/prog/Test.lng");
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    // A language file whose text 142 is the short word "Img", so the tab it labels gets narrower.
    lang.write("[Language]\nLanguage=1036\n\n[Text]\n142=Img\n");
    lang.close();
    dlg->show();
    dlg->OnFunctionButton(131);
    CResIndexDlg* panel = dlg->ResourcePanel();
    ASSERT_NE(panel, nullptr);
    const int width = panel->TabRect(Res_Image).Width();
    const int next = panel->TabRect(Res_Text).left;
    const int paints = panel->PaintCount();
    dlg->ChangeLanguage("Test");
    // Flushing forces the pending relayout. The image tab shrinks, the next tab moves left and the
    // panel paints again.
    panel->FlushRefresh();
    EXPECT_LT(panel->TabRect(Res_Image).Width(), width);
    EXPECT_LT(panel->TabRect(Res_Text).left, next);
    EXPECT_GT(panel->PaintCount(), paints);
}

TEST_F(ResourceHostTest, TheDragCursorShowsWhileAnItemIsDragged)
{
    dlg->show();
    dlg->OnFunctionButton(131);
    CResIndexDlg* panel = dlg->ResourcePanel();
    ASSERT_NE(panel, nullptr);
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    // Starting a drag sets a bitmap cursor whose picture matches ResDragCursor.
    panel->OnItemDragged(ResDrag_Picture, &picture, QVariant(root + "/x.png"));
    ASSERT_TRUE(panel->IsItemDragging());
    EXPECT_EQ(panel->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(panel->cursor().pixmap().toImage(), ResDragCursor().pixmap().toImage());
    // Released over the panel: no drop, and the cursor is the panel's own again.
    const QPoint inside = panel->rect().center();
    // The release is sent straight to the panel, inside its own rectangle, so it ends the drag
    // without dropping anything.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(inside), QPointF(panel->mapToGlobal(inside)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &release);
    EXPECT_FALSE(panel->IsItemDragging());
    EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
}
