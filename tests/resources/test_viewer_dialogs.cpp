// The video player and document viewer windows on their own: sizes, buttons, moving and
// resizing, the copy in "TempFiles", files they cannot show, PDF pages and conversions.
#include "FileContainer.h"
#include "Folders.h"
#include "VideoDlg.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// Records what the dialog asks of its player without playing anything: the source it was given,
// whether it is playing, how many Play calls came, and how many of those came while no source was
// set.
class FakePlayer : public IVideoPlayer {
public:
    void SetSource(const QString& file) override { source = file; }
    bool HasSource() const override { return !source.isEmpty(); }
    void Play() override
    {
        ++plays;
        playedWithoutSource += source.isEmpty();
        playing = true;
    }
    void Pause() override { playing = false; }
    void Stop() override { playing = false; }
    bool IsPlaying() const override { return playing; }
    QWidget* View() override { return nullptr; }
    void SetErrorSink(std::function<void(const QString&)> sink) override { error = std::move(sink); }
    QString source;
    bool playing = false;
    int plays = 0;
    int playedWithoutSource = 0;
    // Filled when the dialog hands over its sink. A test calls it to report a playback failure;
    // calling it while it is still empty throws std::bad_function_call.
    std::function<void(const QString&)> error;
};

// At 72 dots per inch one unit is one PDF point, so each page's rectangle spans points 50 to 350
// across and 50 to 250 down. Even pages are black and odd ones blue.
void WritePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i)
            writer.newPage();
        painter.fillRect(QRect(50, 50, 300, 200), i % 2 ? Qt::blue : Qt::black);
    }
}

// A failed ASSERT_TRUE returns only from this helper, so the calling test goes on after the
// failure is recorded.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Mouse events with the button state a real drag has.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const QPoint global = w->geometry().topLeft() + at;
    // A move names NoButton as the changing button while `buttons` still holds the left one, as in
    // a real drag. Press and release both name the left button.
    QMouseEvent e(type, QPointF(at), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Drag(QWidget* w, QPoint from, QPoint to)
{
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Each test gets a scratch root whose tmp folder is the private temp folder, so copies land under
// root/tmp/TempFiles. It also gets a player factory that makes FakePlayers.
class ViewerDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::scratchDir();
        EnsurePrivateFolder(root + "/tmp");
        SetPrivateTempFolderForTests(root + "/tmp/");
        // The lambda captures the fixture. `player` does not own the player; it goes to whoever
        // takes the returned unique_ptr, and `player` points at the latest one made.
        CVideoDlg::SetPlayerFactoryForTests([this] {
            auto p = std::make_unique<FakePlayer>();
            player = p.get();
            return p;
        });
    }
    void TearDown() override
    {
        // Both are reset so later tests neither call a factory whose captured fixture is gone nor
        // write into this test's scratch folder.
        CVideoDlg::SetPlayerFactoryForTests({});
        SetPrivateTempFolderForTests({});
    }
    QString root;
    FakePlayer* player = nullptr;
};

} // namespace

TEST_F(ViewerDialogs, TheHeightFollowsTheWidth)
{
    CVideoDlg video(nullptr);
    // Every pair fits 20 plus four fifths of the width, rounded down. 401 gives 320.8, kept as
    // 320, so the height is 340 as for 400; 405 gives 324 + 20 = 344.
    const std::pair<int, int> cases[] = {{400, 340}, {401, 340}, {405, 344}, {800, 660}};
    for (const auto& [width, height] : cases) {
        video.MoveTo(30, 40, width);
        EXPECT_EQ(video.geometry(), QRect(30, 40, width, height)) << width;
        EXPECT_EQ(video.GripRect(), RectLTRB(width - 40, height - 40, width, height));
        // Stop keeps x 90 to 125 and sits 2 px above the bottom edge, so it follows the height and
        // not the width.
        EXPECT_EQ(video.GetButtonRect(CVideoDlg::kStop), RectLTRB(90, height - 37, 125, height - 2));
    }
}

TEST_F(ViewerDialogs, AVideoPlaysFromItsCopyAndStopKeepsTheMediaPath)
{
    Write(root + "/talk.mp4", "video bytes");
    CVideoDlg video(nullptr);
    video.Show(true);
    video.Play(root + "/talk.mp4");
    // Play copies the file into TempFiles under the private temp folder and gives the copy, not
    // the original, to the player.
    const QString copy = root + "/tmp/TempFiles/talk.mp4";
    EXPECT_EQ(video.MediaPath(), copy);
    EXPECT_EQ(player->source, copy);
    EXPECT_TRUE(player->playing);
    EXPECT_TRUE(video.Notice().isEmpty());
    video.OnButtonClick(CVideoDlg::kPause);
    EXPECT_FALSE(player->playing);
    video.OnButtonClick(CVideoDlg::kPlay);
    EXPECT_TRUE(player->playing);
    video.OnButtonClick(CVideoDlg::kStop);
    EXPECT_FALSE(video.isVisible());
    EXPECT_TRUE(player->source.isEmpty());
    EXPECT_EQ(video.MediaPath(), copy);
    // Play after Stop asks the player to play with no file set.
    video.PlayCurrent();
    EXPECT_EQ(player->playedWithoutSource, 1);
}

TEST_F(ViewerDialogs, WhatCannotBePlayedIsSaidAndNothingPlays)
{
    // One file that exists but cannot be played, and one path that does not exist. Each must set a
    // notice and leave the player untouched.
    Write(root + "/old.swf", "FWS");
    CVideoDlg video(nullptr);
    for (const QString& path : {root + "/old.swf", root + "/missing.mp4"}) {
        SCOPED_TRACE(path.toStdString());
        player->plays = 0;
        video.Play(path);
        EXPECT_FALSE(video.Notice().isEmpty());
        EXPECT_EQ(player->plays, 0);
        EXPECT_TRUE(player->source.isEmpty());
        EXPECT_TRUE(video.MediaPath().isEmpty());
    }
    // The player's own failure is said as well.
    Write(root + "/ok.mp4", "x");
    video.Play(root + "/ok.mp4");
    EXPECT_TRUE(video.Notice().isEmpty());
    // Calls the sink the dialog registered, as the player would on a failure after playback has
    // started.
    player->error("broken stream");
    EXPECT_FALSE(video.Notice().isEmpty());
}

TEST_F(ViewerDialogs, TheBodyMovesTheGripResizesAndButtonsOnlyClick)
{
    CVideoDlg video(nullptr);
    video.MoveTo(100, 100, 400);
    video.show();
    // A press on Play plays and does not move the window.
    Write(root + "/a.mp4", "x");
    video.Play(root + "/a.mp4");
    video.Pause();
    // The press lands 20 px above the bottom of the 340 px window at x 27, where the test expects
    // Play. The 3 px drag must not move the window.
    Drag(&video, QPoint(27, 340 - 20), QPoint(30, 322));
    EXPECT_EQ(video.pos(), QPoint(100, 100));
    EXPECT_TRUE(player->playing);
    // The body moves it.
    Drag(&video, QPoint(200, 100), QPoint(230, 90));
    EXPECT_EQ(video.pos(), QPoint(130, 90));
    // The grip widens it, the height following.
    Drag(&video, QPoint(390, 330), QPoint(490, 300));
    EXPECT_EQ(video.size(), QSize(500, 420));
    EXPECT_FALSE(video.IsResizing());

    CFileContainer viewer(nullptr);
    viewer.Layout(10, 10, 600, 400);
    viewer.show();
    // The press at (590, 390) falls in the viewer's 30 px corner grip. Unlike the video, both
    // sizes follow the drag of (-50, +30).
    Drag(&viewer, QPoint(590, 390), QPoint(540, 420));
    EXPECT_EQ(viewer.geometry(), QRect(10, 10, 550, 430));
    EXPECT_EQ(viewer.GripRect(), RectLTRB(520, 400, 550, 430));
    // (100, 415) lies in the bottom strip, left of the grip, so the drag moves the viewer by (10,
    // 10).
    Drag(&viewer, QPoint(100, 415), QPoint(110, 425));
    EXPECT_EQ(viewer.pos(), QPoint(20, 20));
}

TEST_F(ViewerDialogs, APdfShowsItsPagesAndOthersAreRefusedOrSaid)
{
    WritePdf(root + "/two.pdf", 2);
    Write(root + "/broken.pdf", "%PDF-1.4 nothing more");
    QFile::copy(root + "/two.pdf", root + "/UPPER.PDF");
    CFileContainer viewer(nullptr);
    viewer.Layout(0, 0, 600, 500);
    viewer.OpenFile(root + "/two.pdf");
    EXPECT_EQ(viewer.ViewerKind(), 1);
    ASSERT_EQ(viewer.PdfView()->PageCount(), 2);
    EXPECT_TRUE(viewer.Notice().isEmpty());
    const QImage first = viewer.PdfView()->RenderPage(0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), viewer.PdfView()->PageWidth());
    // Pixels per point for a page 612 points wide. (100, 100) then lies inside the black rectangle
    // and (500, 500) outside it.
    const double scale = first.width() / 612.0;
    EXPECT_EQ(first.pixelColor(int(100 * scale), int(100 * scale)), QColor(Qt::black));
    EXPECT_EQ(first.pixelColor(int(500 * scale), int(500 * scale)), QColor(Qt::white));
    // The second page lies under the first.
    EXPECT_GT(viewer.PdfView()->PageRect(1).top(), viewer.PdfView()->PageRect(0).bottom());

    // An upper-case extension is not one the viewer knows: the pages stay.
    viewer.OpenFile(root + "/UPPER.PDF");
    EXPECT_EQ(viewer.PdfView()->PageCount(), 2);
    EXPECT_TRUE(viewer.Notice().isEmpty());
    // A damaged PDF is said.
    viewer.OpenFile(root + "/broken.pdf");
    // Unlike the upper-case name, a damaged file clears the earlier pages to none.
    EXPECT_EQ(viewer.PdfView()->PageCount(), 0);
    EXPECT_FALSE(viewer.Notice().isEmpty());

    // Enter and Esc do not close it; Exit does.
    viewer.show();
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&viewer, &press);
        EXPECT_TRUE(viewer.isVisible());
    }
    viewer.OnButtonClick(CFileContainer::kExit);
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(ViewerDialogs, OfficeDocumentsAreConvertedOnAWorkerAndALateAnswerIsDropped)
{
    WritePdf(root + "/made.pdf", 3);
    Write(root + "/letter.doc", "{\\rtf1 Hello}");
    const QString made = root + "/made.pdf";
    CFileContainer viewer(nullptr);
    viewer.Layout(0, 0, 600, 500);
    Qt::HANDLE worker = nullptr;
    QString outputFolder;
    // Records the thread it runs on and the output folder it is given. It returns made.pdf for
    // letter.doc and an empty path for anything else.
    viewer.SetConverter([&](const QString& source, const QString& output) {
        worker = QThread::currentThreadId();
        outputFolder = output;
        return source.endsWith("letter.doc") ? made : QString();
    });
    QSignalSpy done(&viewer, &CFileContainer::conversionFinished);
    viewer.OpenFile(root + "/letter.doc");
    EXPECT_TRUE(viewer.IsConverting());
    EXPECT_FALSE(viewer.Notice().isEmpty());   // says it is converting
    // wait runs the event loop for up to 10 s, so the worker's finish can be delivered on this
    // thread.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_NE(worker, QThread::currentThreadId());
    EXPECT_TRUE(outputFolder.startsWith(root + "/tmp/"));
    EXPECT_EQ(viewer.ViewerKind(), 0);
    EXPECT_EQ(viewer.PdfView()->PageCount(), 3);

    // Closed while converting: the answer shows nothing.
    done.clear();
    viewer.OpenFile(root + "/letter.doc");
    viewer.Close();
    // qWait runs the event loop for 300 ms, so an answer arriving after Close would have been
    // delivered by now.
    QTest::qWait(300);
    EXPECT_TRUE(done.isEmpty());
    EXPECT_FALSE(viewer.IsConverting());

    // Without a converter, or when it fails, it is said.
    CFileContainer bare(nullptr);
    QSignalSpy bareDone(&bare, &CFileContainer::conversionFinished);
    bare.OpenFile(root + "/letter.doc");
    // No wait is needed here, because the failure is signalled before OpenFile returns.
    ASSERT_EQ(bareDone.size(), 1);
    EXPECT_FALSE(bareDone.at(0).at(0).toBool());
    EXPECT_FALSE(bare.Notice().isEmpty());
}
