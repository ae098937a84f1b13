// Composing and presenting the page, the page number and icons, and page transitions.
#include "DocHost.h"
#include "RichDocument.h"

#include "PageTransition.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Fixture for the drawing tests. The screen is 320x240, so the corner strip at x 240..319 holds
// the page number and marks. Ink counts the pixels in a rectangle that differ from the background.
class Rendering : public ::testing::Test {
protected:
    void SetUp() override { SetScreenSizeForTests(QSize(320, 240)); }
    // Both test overrides go back to their defaults, so the screen size and program folder set
    // here do not reach later tests.
    void TearDown() override
    {
        SetScreenSizeForTests(QSize());
        SetProgramFolderForTests(QString());
    }
    // Counts pixels inside r whose colour differs from background. For example, QRect(240, 10, 80,
    // 30) covers x 240..319 and y 10..39, which is 2400 pixels at most.
    static int Ink(const QImage& img, QRect r, QRgb background)
    {
        int n = 0;
        // Clipping to the image keeps pixel() within range when a rectangle reaches past the edge.
        r = r.intersected(img.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += (img.pixel(x, y) | 0xFF000000u) != (background | 0xFF000000u) ? 1 : 0;
        return n;
    }
    FakeClock clock;
};

TEST_F(Rendering, PageNumberTextAndPlace)
{
    // The index is zero-based and the text is one-based: index 2 of 12 pages reads "3  /  12". The
    // rectangle is the last 80 columns of a 1920-wide screen, rows 10..69.
    EXPECT_EQ(FileNode::PageNumberText(2, 12), QStringLiteral("3  /  12"));
    const QRect r = FileNode::PageNumberRect(1920);
    EXPECT_EQ(r.left(), 1840);
    EXPECT_EQ(r.right(), 1919);
    EXPECT_EQ(r.top(), 10);
    EXPECT_EQ(r.bottom(), 69);
}

// On a blank page, ink appears only in the number's band (rows 10..39 of the corner). The band
// below it (rows 40..69) has ink only while recording.
TEST_F(Rendering, PageNumberAndRecordMarkAreDrawnInTheCorner)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.Redraw();
    const QImage& bb = doc.GetBackBuffer();
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_GT(Ink(bb, QRect(240, 10, 80, 30), white), 0);
    EXPECT_EQ(Ink(bb, QRect(240, 40, 80, 30), white), 0);
    EXPECT_EQ(Ink(bb, QRect(0, 0, 240, 240), white), 0);

    doc.StartRecording();
    doc.Redraw();
    EXPECT_GT(Ink(doc.GetBackBuffer(), QRect(240, 40, 80, 30), white), 0);
    doc.StopRecorder();
    doc.Redraw();
    EXPECT_EQ(Ink(doc.GetBackBuffer(), QRect(240, 40, 80, 30), white), 0);
}

// The mark comes and goes on the window with the command, not at some later repaint.
TEST_F(Rendering, TheRecordMarkIsShownAsRecordingStartsAndEnds)
{
    // Recording can end in two ways: by stopping it or by replaying it. Both must remove the mark
    // from the presented picture right away, without a Redraw.
    const QRgb white = qRgb(255, 255, 255);
    const QRect markRow(240, 40, 80, 30);
    struct Case {
        const char* name;
        void (*end)(TestDoc&);
    } cases[] = {
        {"stop", [](TestDoc& d) { d.StopRecorder(); }},
        {"replay", [](TestDoc& d) { d.PlayRecording(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        doc.keepPictures = true;
        ManualTimer timer;
        // The recorder uses the test's manual timer as its scheduler, so the replay case depends
        // on no real timer.
        doc.Recorder().SetScheduler(timer.Scheduler());
        doc.NewPage(Color(255, 255, 255, 255));
        // Clearing first means the checks below see only what StartRecording itself presented.
        doc.shown.clear();
        doc.StartRecording();
        ASSERT_FALSE(doc.shown.empty());
        EXPECT_GT(Ink(doc.shown.back().picture, markRow, white), 0);
        EXPECT_GT(Ink(doc.shown.back().picture, QRect(240, 10, 80, 30), white), 0) << "the number stays";
        doc.shown.clear();
        c.end(doc);
        ASSERT_FALSE(doc.shown.empty());
        EXPECT_EQ(Ink(doc.shown.back().picture, markRow, white), 0);
        EXPECT_GT(Ink(doc.shown.back().picture, QRect(240, 10, 80, 30), white), 0);
        // Stopping again changes nothing on the window.
        doc.StopRecorder();
        doc.shown.clear();
        doc.StopRecorder();
        EXPECT_TRUE(doc.shown.empty());
    }
}

// The icons are read from UI/Icon under the program folder. Solid green and blue files make each
// icon's pixels recognisable. Before a link or an animation exists, (290, 70) is page white.
TEST_F(Rendering, LinkAndAnimationIcons)
{
    const QString dir = testsupport::scratchDir();
    QDir().mkpath(dir + "/UI/Icon");
    QImage green(40, 40, QImage::Format_ARGB32);
    green.fill(qRgb(0, 200, 0));
    QImage blue(40, 40, QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 200));
    ASSERT_TRUE(green.save(dir + "/UI/Icon/PageLinker.png"));
    ASSERT_TRUE(blue.save(dir + "/UI/Icon/Animation.png"));
    SetProgramFolderForTests(dir);

    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.Redraw();
    EXPECT_EQ(doc.GetBackBuffer().pixel(290, 70), qRgb(255, 255, 255));
    // The page gets a link sound and, through a selected freehand, an animation step. Each adds
    // its icon in the corner.
    doc.GetCurrentPage()->SetLinkSound(dir + "/sound.wav");
    doc.AddObjectToPage(richdoc::Freehand(1, 10, 150, 4))->SetState(StateSelected);
    doc.GetCurrentPage()->AddAnimationStep(3);
    doc.Redraw();
    EXPECT_EQ(doc.GetBackBuffer().pixel(290, 70), qRgb(0, 200, 0));    // link icon at y 50
    EXPECT_EQ(doc.GetBackBuffer().pixel(290, 120), qRgb(0, 0, 200));   // animation icon at y 100
    // x 265 lies left of the icons, so it stays white.
    EXPECT_EQ(doc.GetBackBuffer().pixel(265, 70), qRgb(255, 255, 255));
}

TEST_F(Rendering, LayeredOnlyOnTransparentPages)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    ASSERT_FALSE(doc.shown.empty());
    EXPECT_FALSE(doc.shown.back().layered);
    doc.NewTransparentPage();
    EXPECT_TRUE(doc.shown.back().layered);
    EXPECT_TRUE(doc.IsLayered());
    // The desktop shows through where nothing is drawn.
    EXPECT_LT(qAlpha(doc.GetBackBuffer().pixel(10, 200)), 255);
    doc.GotoPage(0);
    EXPECT_FALSE(doc.shown.back().layered);
    EXPECT_EQ(qAlpha(doc.GetBackBuffer().pixel(10, 200)), 255);

    // Once window is false, Redraw must not add to shown.
    doc.window = false;   // nothing is shown without a window
    const size_t n = doc.shown.size();
    doc.Redraw();
    EXPECT_EQ(doc.shown.size(), n);
}

// On an opaque page, the segment being drawn goes to the window once and the back buffer stays as
// it was. On a transparent page, the back buffer is redrawn and presented once instead.
TEST_F(Rendering, NewestSegmentGoesStraightToTheWindowOnOpaquePages)
{
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        TestDoc doc;
        if (transparent)
            doc.NewTransparentPage();
        else
            doc.NewPage(Color(255, 255, 255, 255));
        // This is a separate copy of the pixels, used to compare the buffer after drawing.
        const QImage before = doc.GetBackBuffer().copy();
        doc.shown.clear();
        doc.BeginObject(doc.ActiveObject(), 0);
        doc.AddPointToActiveObject(20, 20);
        doc.TrackObject(doc.ActiveObject(), PointI(80, 60), 0);
        doc.UpdateActiveSegment();
        if (transparent) {
            EXPECT_TRUE(doc.drawnOnWindow.empty());
            EXPECT_EQ(doc.shown.size(), 1u);
            EXPECT_NE(doc.GetBackBuffer(), before);
        } else {
            ASSERT_EQ(doc.drawnOnWindow.size(), 1u);
            EXPECT_TRUE(doc.shown.empty());
            EXPECT_EQ(doc.GetBackBuffer(), before);
        }
    }
}

TEST_F(Rendering, RubberBandAndSelectedLayerLeaveTheBackBuffer)
{
    TestDoc doc;
    doc.keepPictures = true;
    doc.NewPage(Color(255, 255, 255, 255));
    doc.AddObjectToPage(richdoc::Freehand(1, 30, 100, 8))->SetState(StateSelected);
    doc.RenderStaticLayer();
    const QImage staticLayer = doc.GetBackBuffer().copy();
    // The static layer leaves out the selected freehand, so its area is still white.
    EXPECT_EQ(Ink(staticLayer, QRect(0, 90, 200, 60), qRgb(255, 255, 255)), 0);
    doc.RenderSelectedLayer();
    EXPECT_GT(Ink(doc.shown.back().picture, QRect(0, 90, 200, 60), qRgb(255, 255, 255)), 0);
    // The band appears only in the presented picture. A point on its edge is clearly red (red
    // exceeds green by more than 60). A point inside stays white, and the back buffer still equals
    // the static layer.
    doc.ShowRubberBand(150, 20, 100, 60);
    const QImage& band = doc.shown.back().picture;
    EXPECT_GT(qRed(band.pixel(101, 20)), qGreen(band.pixel(101, 20)) + 60);
    EXPECT_EQ(band.pixel(125, 40), qRgb(255, 255, 255));
    EXPECT_EQ(doc.GetBackBuffer(), staticLayer);
}

TEST_F(Rendering, GotoPagePlaysTheNewPagesTransition)
{
    struct Case {
        int effect;
        int waits;
    };
    // 240 rows: effect 1 steps by 10 (24 frames), 12 by 5 (50 frames); 0 and 14 play nothing.
    for (const Case& c : {Case{0, 0}, Case{1, 24}, Case{12, 50}, Case{14, 0}}) {
        SCOPED_TRACE(c.effect);
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.NewPage(Color(255, 0, 0, 0));
        doc.SetPageTransitionEffect(c.effect);
        // The effect is set on the second page. Going back to page 0 and clearing waits means only
        // the turn to page 1 is counted.
        doc.GotoPage(0);
        doc.waits.clear();
        doc.GotoPage(1);
        EXPECT_EQ(int(doc.waits.size()), c.waits);
        for (int w : doc.waits)
            EXPECT_EQ(w, 10);
    }
}

// ---- the effects themselves ----

QImage Filled(QSize s, QRgb c)
{
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// A picture whose every pixel differs, so a misplaced copy shows.
QImage Gradient(QSize s)
{
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return img;
}

TEST(PageTransitions, StepsAndPicturesPerEffect)
{
    // Indexed by effect: 0 and 14 have step 0, and so does any effect outside 0..14, such as -1.
    const int steps[] = {0, 10, 12, 10, 10, 10, 10, 20, 20, 20, 20, 10, 5, 10, 0};
    for (int e = 0; e <= 14; ++e) {
        EXPECT_EQ(transition::StepOf(e), steps[e]) << e;
        EXPECT_EQ(transition::UsesOldPicture(e), (e >= 3 && e <= 8) || e == 11) << e;
    }
    EXPECT_EQ(transition::StepOf(-1), 0);
}

// For effect 1 on 1024x768 with step 10, there are 76 waiting frames (768 / 10 = 76.8) and one
// final frame, 77 in all. Effects 11 to 13 have no extra final frame. Zero-sized areas and effects
// 0, 14 and -1 plan nothing.
TEST(PageTransitions, FrameCounts)
{
    struct Case {
        int effect, w, h, waiting, total;
    };
    const Case cases[] = {
        {1, 1024, 768, 76, 77},
        {2, 100, 50, 8, 9},       // 0, 12, .. 84
        {7, 100, 50, 40, 41},     // two passes of 20
        {9, 100, 50, 4, 5},       // under three steps high: only the finish shows bands' absence
        {11, 100, 50, 25, 25},    // a = 0 .. 240
        {12, 100, 50, 12, 12},    // s = 0 .. 55
        {13, 100, 50, 5, 5},
        {0, 100, 50, 0, 0},
        {14, 100, 50, 0, 0},
        {-1, 100, 50, 0, 0},
        {4, 0, 0, 0, 0},
        {13, 0, 50, 0, 0},
        {11, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        // Each effect is planned with its own step from StepOf.
        const auto frames = transition::Plan(c.effect, QRect(0, 0, c.w, c.h), transition::StepOf(c.effect));
        int waiting = 0;
        for (const auto& f : frames)
            waiting += f.wait ? 1 : 0;
        EXPECT_EQ(waiting, c.waiting);
        EXPECT_EQ(int(frames.size()), c.total);
    }
}

TEST(PageTransitions, ScansAndSlidesEndWithTheWholeNewPicture)
{
    const QSize size(97, 53);   // not a multiple of any step
    const QImage oldPic = Filled(size, qRgb(0, 0, 0));
    const QImage newPic = Gradient(size);
    // Effects 1 to 10 on an area of 97x53, which is not a multiple of any step, must still leave
    // exactly the new picture as the last frame presented.
    for (int e = 1; e <= 10; ++e) {
        SCOPED_TRACE(e);
        QImage last;
        int shown = transition::Play(
            e, oldPic, newPic, QRect(QPoint(0, 0), size), 10, transition::StepOf(e),
            [&](const QImage& w) { last = w.copy(); }, [](int) {});
        EXPECT_GT(shown, 0);
        EXPECT_EQ(last, newPic);
    }
}

TEST(PageTransitions, GridsOnSmallWindowsShowOnlyTheFinish)
{
    for (int e : {9, 10}) {
        SCOPED_TRACE(e);
        // With step 20, a size of 59 is under three steps (60). Effect 9 is checked on a short
        // area and effect 10 on a narrow one.
        const QRect area = e == 9 ? QRect(0, 0, 200, 59) : QRect(0, 0, 59, 200);
        for (const auto& f : transition::Plan(e, area, 20))
            if (f.wait)
                EXPECT_TRUE(f.copies.empty());
    }
}

TEST(PageTransitions, SlidesMoveTheOldPictureOut)
{
    // Move Right after two frames: the new picture's right 10 columns on the left, the old
    // picture shifted right by 10.
    const QSize size(60, 20);
    const QImage oldPic = Gradient(size);
    const QImage newPic = Filled(size, qRgb(9, 9, 9));
    std::vector<QImage> frames;
    transition::Play(4, oldPic, newPic, QRect(QPoint(0, 0), size), 10, 10,
                     [&](const QImage& w) { frames.push_back(w.copy()); }, [](int) {});
    ASSERT_GE(frames.size(), 2u);
    const QImage& f = frames[1];
    // Columns 0..9 of the second frame hold the new picture. The old picture starts at column 10,
    // so column 15 shows old column 5 and column 59 shows old column 49.
    EXPECT_EQ(f.pixel(5, 5), qRgb(9, 9, 9));
    EXPECT_EQ(f.pixel(15, 5), oldPic.pixel(5, 5));
    EXPECT_EQ(f.pixel(59, 7), oldPic.pixel(49, 7));
}

TEST(PageTransitions, FadeNeverShowsTheNewPictureFullyItself)
{
    const QSize size(30, 20);
    const QImage oldPic = Filled(size, qRgb(0, 0, 0));
    const QImage newPic = Filled(size, qRgb(250, 250, 250));
    std::vector<QImage> frames;
    transition::Play(11, oldPic, newPic, QRect(QPoint(0, 0), size), 10, 10,
                     [&](const QImage& w) { frames.push_back(w.copy()); }, [](int) {});
    // With a running from 0 to 240 in steps of 10, there are 25 frames. Each frame must be at
    // least as bright as the one before and none may equal the new picture, yet the last must pass
    // 200.
    ASSERT_EQ(frames.size(), 25u);
    int previous = -1;
    for (const QImage& f : frames) {
        EXPECT_NE(f, newPic);
        const int level = qRed(f.pixel(3, 3));
        EXPECT_GE(level, previous);
        previous = level;
    }
    EXPECT_GT(previous, 200);
}

TEST(PageTransitions, RaindropsAndSpreadReachTheWholePicture)
{
    const QSize size(40, 30);
    const QImage oldPic = Filled(size, qRgb(0, 0, 0));
    const QImage newPic = Gradient(size);
    for (int e : {12, 13}) {
        SCOPED_TRACE(e);
        QImage last;
        transition::Play(e, oldPic, newPic, QRect(QPoint(0, 0), size), 10, transition::StepOf(e),
                         [&](const QImage& w) { last = w.copy(); }, [](int) {});
        // The spread grows in the window's proportions and stops once it is as wide as
        // the window: with 7-row steps the top and bottom rows wait for the redraw.
        const int top = e == 13 ? 1 : 0, bottom = e == 13 ? 29 : 30;
        // Counts the pixels in rows top..bottom-1 that are not yet the new picture's. For effect
        // 13, rows 0 and 29 are left out.
        int wrong = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < size.width(); ++x)
                wrong += last.pixel(x, y) != newPic.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
