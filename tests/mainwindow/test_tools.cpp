// The tools other than the pen on the main window's pointer path.

#include "MainWindowFixture.h"

#include <vector>
#include "PenNodeText.h"
#include "VirEdit.h"

#include <QTest>

namespace {

// The rectangle eraser is dragged down across the horizontal stroke at x = 200. The stroke stays
// one object, and some of its points get flag 0, which the test counts as lifted. Any lifted point
// passes, so the test does not pin down which points lie under the eraser.
TEST_F(MainWindowTest, RectangleEraserLiftsThePenOffPointsUnderIt)
{
    CTessaroDlg& w = Start();
    Stroke({{100, 300}, {150, 300}, {200, 300}, {250, 300}, {300, 300}});
    ASSERT_EQ(ObjectCount(), 1u);
    // The pointer is taken before erasing and read after it, so the test expects the eraser to
    // change this same stroke rather than put a new object in its place.
    const PenNode* stroke = w.GetCurrentPage()->Objects().front().get();
    w.SetTool(ToolId::RectEraser);
    Stroke({{200, 280}, {200, 300}, {200, 320}});
    int lifted = 0;
    for (const auto& p : stroke->GetPoints())
        lifted += p.flag == 0 ? 1 : 0;
    EXPECT_GT(lifted, 0);
}

// One stroke lies inside the loop (x 150 to 350, y 150 to 300) and one lies far outside it at x
// 600 to 660, so exactly one object should be left.
TEST_F(MainWindowTest, LassoEraserRemovesTheObjectsInsideTheLoop)
{
    CTessaroDlg& w = Start();
    Stroke({{200, 200}, {230, 210}, {260, 220}});
    Stroke({{600, 400}, {630, 410}, {660, 420}});
    ASSERT_EQ(ObjectCount(), 2u);
    w.SetTool(ToolId::LassoEraser);
    // The loop ends where it began, which closes it.
    Stroke({{150, 150}, {350, 150}, {350, 300}, {150, 300}, {150, 150}});
    EXPECT_EQ(ObjectCount(), 1u);
}

// After the stroke is selected and a move-path effect is added, the tool becomes MotionPath. The
// next drag becomes the path of the page's only animation step and gives Select back. The path's
// first and last x must match the drag's ends, 100 and 300.
TEST_F(MainWindowTest, MotionPathBecomesThePagesAnimationPath)
{
    CTessaroDlg& w = Start();
    Stroke({{400, 400}, {450, 420}, {500, 440}});
    w.SelectInRect(RectLTRB(0, 0, 800, 600));
    w.AddAnimationEffect(CAnimationNode::MovePath);
    EXPECT_EQ(w.GetTool(), ToolId::MotionPath);
    Stroke({{100, 100}, {200, 150}, {300, 100}});
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    const PageAnimation* animation = w.GetCurrentPage()->GetAnimation();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->GetStepCount(), 1);
    const PointList& path = animation->GetStep(0)->Path();
    // At least two points are required, so that front and back below are two different ends of the
    // path.
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path.front().x, 100);
    EXPECT_EQ(path.back().x, 300);
}

// Each figure tool draws one object of its own type from a 200 by 120 drag; a fresh window is used
// per tool.
TEST_F(MainWindowTest, ShapedToolsPlaceTheirObjectSelectedAndSwitchToSelect)
{
    const int tools[] = {ToolId::Line, ToolId::TriFigure, ToolId::FixFigure, ToolId::ArcAndAngle};
    for (int tool : tools) {
        SCOPED_TRACE(tool);
        CTessaroDlg& w = Start();
        w.SetTool(tool);
        Stroke({{100, 100}, {200, 160}, {300, 220}});
        ASSERT_EQ(ObjectCount(), 1u);
        EXPECT_EQ(w.GetCurrentPage()->Objects().front()->GetType(), tool);
        // For the line only the object's type is checked; the tool and selection afterwards are
        // left unchecked.
        if (tool != ToolId::Line) {
            EXPECT_EQ(w.GetTool(), ToolId::Select);
            EXPECT_EQ(w.CountSelected(), 1);
        }
    }
}

// A press and release at one point, or a tap that trembles by a few pixels, leaves no figure
// of no size; the tool stays for the drag that follows.
TEST_F(MainWindowTest, ATapWithAFigureToolLeavesNothing)
{
    // Every tool drawn by a drag is listed here, the figure families and the cover included.
    const int tools[] = {ToolId::Line,           ToolId::TriFigure,      ToolId::FixFigure,
                         ToolId::ArcAndAngle,    ToolId::ChemicalFigure, ToolId::PhysicalFigure,
                         ToolId::PhyMovement,    ToolId::MathsFigure,    ToolId::Cover};
    // One tap is a single point; the other drifts by 5 pixels right and 4 down and still counts as
    // a tap.
    const std::vector<QPoint> taps[] = {{{400, 300}}, {{400, 300}, {403, 302}, {405, 304}}};
    for (int tool : tools) {
        for (const auto& tap : taps) {
            SCOPED_TRACE(testing::Message() << "tool " << tool << ", " << tap.size() << " points");
            CTessaroDlg& w = Start();
            w.SetTool(tool);
            w.OnLButtonDown(tap.front().x(), tap.front().y());
            for (size_t i = 1; i < tap.size(); ++i) {
                tick += 10;
                w.OnMouseMove(tap[i].x(), tap[i].y());
            }
            tick += 10;
            // The release comes where the last point was, so no movement arrives with the release.
            w.OnLButtonUp(tap.back().x(), tap.back().y());
            EXPECT_EQ(ObjectCount(), 0u);
            // The tool is unchanged, unlike after a real figure, which switches to Select.
            EXPECT_EQ(w.GetTool(), tool);
            EXPECT_FALSE(w.IsModified());
            // The same tool must still draw afterwards: a 200 by 120 drag gives one object wider
            // than 100, so the tap left nothing half begun.
            Stroke({{100, 100}, {200, 160}, {300, 220}});
            EXPECT_EQ(ObjectCount(), 1u);
            // This stops the test before back() is called on an empty object list.
            if (ObjectCount() == 0)
                continue;
            RectXYWH bounds;
            w.GetCurrentPage()->Objects().back()->GetTransformedBounds(bounds);
            EXPECT_GT(bounds.Width, 100);
        }
    }
}

// With no object to play, the stroke order tool leaves the page empty and stays chosen.
TEST_F(MainWindowTest, StrokeOrderToolWithoutAnObjectPlacesNothing)
{
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Stroke);
    Stroke({{100, 100}, {200, 200}});
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_EQ(w.GetTool(), ToolId::Stroke);
}

TEST_F(MainWindowTest, FilledPictureCoversExactlyTheFilledArea)
{
    const QRgb blue = qRgb(0, 0, 255);
    auto isBlue = [&](const QImage& image, int x, int y) { return image.pixel(x, y) == blue; };
    // Boxes of several proportions: the picture must not be squeezed to a square.
    const QRect boxes[] = {{100, 100, 200, 150}, {100, 100, 120, 300}, {150, 150, 160, 160}};
    for (const QRect& box : boxes) {
        SCOPED_TRACE(testing::Message() << box.width() << "x" << box.height());
        CTessaroDlg& w = Start();
        // A black outline 4 pixels wide gives the fill a closed border that differs from the blue
        // fill colour.
        w.SetPenColor(Color(0xFF000000u));
        w.SetLineWidth(4.0f);
        const QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()};
        for (int i = 0; i < 4; ++i) {
            // The tool is chosen again before each side, so every side is a line whatever tool the
            // previous drag left.
            w.SetTool(ToolId::Line);
            Stroke({corners[i], corners[i + 1]});
        }
        ASSERT_EQ(ObjectCount(), 4u);
        // This snapshot without the fill is what the reference flood fill below runs on. Both
        // pictures are converted to RGB32, so their pixel values compare directly.
        const QImage outline = w.FrontImage().convertToFormat(QImage::Format_RGB32);
        w.SetPenColor(Color(0xFF0000FFu));
        w.SetTool(ToolId::Fill);
        const QPoint centre = box.center();
        // A press and release at the centre with no move between them.
        w.OnLButtonDown(centre.x(), centre.y());
        w.OnLButtonUp(centre.x(), centre.y());
        ASSERT_EQ(ObjectCount(), 5u);
        // The fill is the fifth object, and the fill tool stays for the next press.
        EXPECT_EQ(w.GetTool(), ToolId::Fill);
        w.DeselectAll();
        w.Redraw();
        const QImage shown = w.FrontImage().convertToFormat(QImage::Format_RGB32);
        // The pixels of the pressed colour 4-connected to the press are blue now, and no
        // others: the drawn picture is the filled area, pixel for pixel.
        const QRgb seed = outline.pixel(centre);
        // One flag per pixel of the snapshot, indexed y times width plus x.
        std::vector<char> expected(size_t(outline.width() * outline.height()), 0);
        // An explicit stack instead of recursion. A point is skipped if it is off the image,
        // already marked, or not the seed colour. It is marked before its four neighbours are
        // pushed, so each pixel is marked at most once.
        std::vector<QPoint> todo{centre};
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            if (!outline.rect().contains(p) || expected[size_t(p.y() * outline.width() + p.x())] ||
                outline.pixel(p) != seed)
                continue;
            expected[size_t(p.y() * outline.width() + p.x())] = 1;
            todo.insert(todo.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
        }
        int filled = 0;
        // The scan reaches 10 pixels past the box, so blue leaking outside the outline fails as
        // well as blue missing inside it.
        for (int y = box.top() - 10; y <= box.bottom() + 10; ++y)
            for (int x = box.left() - 10; x <= box.right() + 10; ++x) {
                const bool in = expected[size_t(y * outline.width() + x)];
                ASSERT_EQ(isBlue(shown, x, y), in) << x << "," << y;
                filled += in;
            }
        // For the 200 by 150 box, the filled count must exceed 192 × 142 = 27264 and stay under
        // 30000. The 8 leaves room for the outline on both sides.
        EXPECT_GT(filled, (box.width() - 8) * (box.height() - 8));
        EXPECT_LT(filled, box.width() * box.height());
    }
}

// Touch positions are in hundredths of a pixel, as with the finger strokes built elsewhere, so the
// fingers start at x 320 and 380 on y 320, over the stroke.
TEST_F(MainWindowTest, TwoFingersWithTheSelectToolTransformOnEveryFourthMove)
{
    CTessaroDlg& w = Start();
    Stroke({{300, 300}, {350, 320}, {400, 340}, {350, 360}, {300, 340}});
    w.SetTool(ToolId::Select);
    w.SelectInRect(RectLTRB(0, 0, 800, 600));
    ASSERT_EQ(w.CountSelected(), 1);
    const PenNode* object = w.GetCurrentPage()->Objects().front().get();
    // Both fingers on the object, moving apart.
    w.OnTouchInputs({{32000, 32000, 1, TouchDown}, {38000, 32000, 2, TouchDown}});
    // What the object looks like: its matrix and bounds.
    auto look = [object] {
        float m[6];
        object->GetMatrix().GetElements(m);
        const RectXYWH b = object->GetBounds();
        return QString("%1 %2 %3 %4 %5 %6 | %7 %8 %9 %10")
            .arg(m[0]).arg(m[1]).arg(m[2]).arg(m[3]).arg(m[4]).arg(m[5])
            .arg(b.X).arg(b.Y).arg(b.Width).arg(b.Height);
    };
    const QString start = look();
    std::vector<QString> scales;
    // Each move spreads the fingers by 200 units, 2 pixels, each way.
    for (int i = 1; i <= 8; ++i) {
        w.OnTouchInputs({{32000 - i * 200, 32000, 1, TouchMove}, {38000 + i * 200, 32000, 2, TouchMove}});
        scales.push_back(look());
    }
    // Moves 1 and 5 act; 2 to 4 and 6 to 8 leave the object as it was.
    EXPECT_NE(scales[0], start);
    EXPECT_EQ(scales[1], scales[0]);
    EXPECT_EQ(scales[3], scales[0]);
    EXPECT_NE(scales[4], scales[3]);
    EXPECT_EQ(scales[7], scales[4]);
    // One finger lifts while the other still moves. This ends the gesture, and the selection is
    // expected to be gone.
    w.OnTouchInputs({{30400, 32000, 1, TouchUp}, {39600, 32000, 2, TouchMove}});
    EXPECT_EQ(w.CountSelected(), 0);
}

// Each ReturnPage value is tried on a hidden window: 1 and 2 add one page, while 0, 5 and -1 add
// none. The window must show itself in every case.
TEST_F(MainWindowTest, ReturnToBoardAddsThePageReturnPageAsksForAndShows)
{
    struct Case { int returnPage; int pagesAdded; };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {5, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.returnPage);
        CTessaroDlg& w = Start();
        w.Settings().ReturnPage = c.returnPage;
        w.hide();
        const int before = w.GetPageCount();
        w.ReturnToBoard();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.GetPageCount(), before + c.pagesAdded);
        w.hide();
    }
}

} // namespace

namespace {

// A non-text node gives an empty string, so a wrong object fails the comparison instead of
// dereferencing a null cast.
QString TextOf(const PenNode* node)
{
    const auto* text = dynamic_cast<const PenNode_Text*>(node);
    return text ? text->GetText() : QString();
}

TEST_F(MainWindowTest, TextToolTypesIntoTheEditorAndCommitsOnTheNextPress)
{
    CTessaroDlg& w = Start();
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(200, 150);
    w.OnLButtonUp(200, 150);
    ASSERT_NE(w.TextEditor(), nullptr);
    EXPECT_TRUE(w.TextEditor()->IsVisible());
    // Keys go to the window, and the open editor is expected to take them.
    QTest::keyClicks(&w, "Hi there");
    EXPECT_EQ(w.TextEditor()->GetText(), "Hi there");
    // Typed text stays in the editor until a press commits it.
    EXPECT_EQ(ObjectCount(), 0u);
    // A press outside the editor commits the text and opens a new editor there.
    w.OnLButtonDown(500, 400);
    w.OnLButtonUp(500, 400);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(TextOf(w.GetCurrentPage()->Objects().front().get()), "Hi there");
    EXPECT_TRUE(w.TextEditor()->IsVisible());
    EXPECT_EQ(w.TextEditor()->GetText(), "");
    // An empty editor commits nothing.
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(600, 500);
    EXPECT_EQ(ObjectCount(), 1u);
}

// The inserted text is expected to be selected already. A double-click 2 pixels inside its corner
// moves it off the page into the editor, so the count drops to 0. The typed "er" is appended, and
// a press elsewhere puts back "Older".
TEST_F(MainWindowTest, DoubleClickOnASelectedTextEditsIt)
{
    CTessaroDlg& w = Start();
    w.InsertText("Old", PointI(200, 200));
    ASSERT_EQ(ObjectCount(), 1u);
    w.SetTool(ToolId::Select);
    RectXYWH b;
    w.GetCurrentPage()->Objects().front()->GetTransformedBounds(b);
    ASSERT_EQ(w.CountSelected(), 1);
    w.OnLButtonDblClk(b.X + 2, b.Y + 2);
    EXPECT_EQ(w.GetTool(), ToolId::Text);
    ASSERT_NE(w.TextEditor(), nullptr);
    EXPECT_EQ(w.TextEditor()->GetText(), "Old");
    EXPECT_EQ(ObjectCount(), 0u);
    QTest::keyClicks(&w, "er");
    w.OnLButtonDown(700, 550);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(TextOf(w.GetCurrentPage()->Objects().front().get()), "Older");
}

// One window serves every case, so each SetTool call must set the cursor itself rather than rely
// on a fresh window.
TEST_F(MainWindowTest, CursorFollowsTheTool)
{
    struct Case { int tool; Qt::CursorShape shape; };
    const Case cases[] = {{ToolId::Curve, Qt::CrossCursor}, {ToolId::LassoEraser, Qt::PointingHandCursor},
                          {ToolId::RectEraser, Qt::PointingHandCursor}, {ToolId::Pan, Qt::OpenHandCursor},
                          {ToolId::Fill, Qt::UpArrowCursor}, {ToolId::Select, Qt::ArrowCursor},
                          {ToolId::Text, Qt::ArrowCursor}};
    CTessaroDlg& w = Start();
    for (const auto& c : cases) {
        w.SetTool(c.tool);
        EXPECT_EQ(w.cursor().shape(), c.shape) << c.tool;
    }
}

// Starting runs a 1000 ms timer; a step that finds nothing to advance stops it.
TEST_F(MainWindowTest, StrokeOrderTimerStopsWhenNothingAdvances)
{
    CTessaroDlg& w = Start();
    w.StartStrokeOrder();
    EXPECT_TRUE(w.Timers().IsActive(kTimerStrokeOrder));
    EXPECT_EQ(w.Timers().Interval(kTimerStrokeOrder), 1000);
    w.StepStrokeOrder();
    EXPECT_FALSE(w.Timers().IsActive(kTimerStrokeOrder));
}

} // namespace

namespace {

TEST_F(MainWindowTest, PageIconsShowTheirTipsOnlyWhenThePageHasWhatTheyStandFor)
{
    CTessaroDlg& w = Start();
    // For an 800 pixel wide page the icons sit at the right edge, the animation icon 50 below the
    // link icon.
    const RectLTRB link = CTessaroDlg::LinkIconRect(800);
    EXPECT_EQ(link, RectLTRB(750, 50, 790, 90));
    EXPECT_EQ(CTessaroDlg::AnimationIconRect(800), RectLTRB(750, 100, 790, 140));
    // With no link sound on the page, hovering the icon shows no tip and clicking it does nothing.
    w.OnMouseMove(760, 60);
    EXPECT_EQ(w.TitleTip().GetText(), "");
    EXPECT_FALSE(w.ClickPageIcon(760, 60));
    w.GetCurrentPage()->SetLinkSound(root + "/docs/sound.wav");
    w.OnMouseMove(765, 65);
    EXPECT_EQ(w.TitleTip().GetText(), "Hyperlink");
    EXPECT_EQ(w.TitleTip().GetHotRect(), link);
    EXPECT_TRUE(w.ClickPageIcon(760, 60));
    // The animation icon's rectangle is clicked, but the page has no animation.
    EXPECT_FALSE(w.ClickPageIcon(760, 110));   // no animation on the page
}

} // namespace

namespace {

// Spoken text is recorded in order; every other media call does nothing, and no sound ever plays.
struct FakeMedia : IMediaServices {
    QStringList spoken;
    void PlaySoundFile(const QString&) override {}
    bool IsSoundPlaying() const override { return false; }
    void StopSound() override {}
    void SpeakText(const QString& text) override { spoken << text; }
    int OpenWebcam(QWidget*, int, int, int, int) override { return 0; }
    int IsWebcamOpen() const override { return 0; }
    void SaveWebcamFrame(const QString&, std::function<void(bool)>) override {}
    void CloseWebcam() override {}
};

TEST_F(MainWindowTest, ReadAloudSpeaksTheTopmostTextUnderThePoint)
{
    FakeMedia media;
    CTessaroDlg::SetMediaServices(&media);
    CTessaroDlg& w = Start();
    w.InsertText("Below", PointI(200, 200));
    w.InsertText("Above", PointI(205, 205));
    w.SetTool(ToolId::ReadAloud);
    // Both texts are expected under (212, 212); only the one inserted later, "Above", is spoken
    // and selected.
    w.OnLButtonDown(212, 212);
    w.OnLButtonUp(212, 212);
    EXPECT_EQ(media.spoken, QStringList({"Above"}));
    EXPECT_EQ(w.CountSelected(), 1);
    // A press on empty page speaks nothing more and clears the selection.
    w.OnLButtonDown(700, 500);
    w.OnLButtonUp(700, 500);
    EXPECT_EQ(media.spoken.size(), 1);
    EXPECT_EQ(w.CountSelected(), 0);
    // The fake is unset before the local FakeMedia is destroyed at the end of the test.
    CTessaroDlg::SetMediaServices(nullptr);
}

} // namespace

namespace {

// A double-click moves the text into the editor. Choosing Select again and pressing elsewhere must
// put it back as a text object unchanged and hide the editor.
TEST_F(MainWindowTest, TextEditLeftByAToolChangeKeepsTheText)
{
    CTessaroDlg& w = Start();
    w.InsertText("Keep me", PointI(200, 200));
    w.SetTool(ToolId::Select);
    RectXYWH b;
    w.GetCurrentPage()->Objects().front()->GetTransformedBounds(b);
    w.OnLButtonDblClk(b.X + 2, b.Y + 2);
    ASSERT_EQ(ObjectCount(), 0u);
    w.SetTool(ToolId::Select);
    w.OnLButtonDown(700, 550);
    w.OnLButtonUp(700, 550);
    ASSERT_EQ(ObjectCount(), 1u);
    const auto* text = dynamic_cast<const PenNode_Text*>(w.GetCurrentPage()->Objects().front().get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Keep me");
    EXPECT_FALSE(w.TextEditor()->IsVisible());
}

} // namespace
