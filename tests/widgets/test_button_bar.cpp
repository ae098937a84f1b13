/*
 * Checks how CVirToolBar routes presses, releases and hovers to its fixed and custom buttons, and
 * how the bar and a single CVirButton paint. TestBar replaces a windowed bar: it logs redraw,
 * button-down and click calls into a list and composes its frame into an image. Routing runs as
 * one parameterised suite; the other tests add buttons with Add and check states, return values
 * and the log.
 */
#include "VirToolBar.h"
#include "widget_fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// A bar drawn into a picture of its own, without a window.
class TestBar : public CVirToolBar {
public:
    // Sets the bar's rect directly in place of a window, so ComposeFrame gives a w x h picture.
    explicit TestBar(int w = 200, int h = 60) { m_windowRect = RectLTRB(0, 0, w, h); }
    RecordingBtSink* host = nullptr;
    QStringList* log = nullptr;
    // Logs instead of painting, so tests see when the bar asks to be redrawn.
    void Redraw() override
    {
        if (log)
            *log << QStringLiteral("Redraw");
    }
    // Logged, then passed to the base so its handling still runs; a press and a release each log
    // this entry.
    void OnButtonDown(int id) override
    {
        if (log)
            *log << QStringLiteral("Down %1").arg(id);
        CVirToolBar::OnButtonDown(id);
    }
    void OnButtonClick(int id) override
    {
        if (log)
            *log << QStringLiteral("Click %1").arg(id);
    }
    void SetBackground(const QImage& image) { m_background = image; }
};

// Each button is named b<id>, reports to the bar itself and gets its four remaining arguments
// empty.
void Add(TestBar& bar, int id, RectLTRB r, bool custom = false)
{
    if (custom)
        bar.AddCustomButton(&bar, QStringLiteral("b%1").arg(id), id, r, {}, {}, {}, {});
    else
        bar.AddButton(&bar, QStringLiteral("b%1").arg(id), id, r, {}, {}, {}, {});
}

struct RouteCase {
    const char* name;
    int x, y;
    int taken;
    int pressedId;
};

// Fixed 1 (0..40) and 2 (20..60) overlap; custom 3 (50..90) lies over fixed 2's right part.
class BarRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(BarRouting, PressGoesToTheLastAddedFixedButtonThenCustom)
{
    const RouteCase c = GetParam();
    TestBar bar;
    Add(bar, 1, {0, 0, 40, 30});
    Add(bar, 2, {20, 0, 60, 30});
    Add(bar, 3, {50, 0, 90, 30}, true);
    Add(bar, 4, {100, 0, 130, 30});
    bar.ShowButton(4, 0);
    EXPECT_EQ(bar.OnLButtonDown(c.x, c.y), c.taken) << c.name;
    EXPECT_EQ(bar.GetPressedButtonId(), c.pressedId) << c.name;
    // Expected to be 1 even when the press hit nothing, as in the background case.
    EXPECT_EQ(bar.IsPressed(), 1) << c.name;
    // Only fixed buttons are checked: the pressed one must be Down and every other fixed one 0.
    for (const auto& b : bar.FixedButtons())
        EXPECT_EQ(b->GetState(), b->GetId() == c.pressedId ? int(CVirButton::Down) : 0) << c.name;
}

// At x 30 both fixed buttons cover the point and the later, 2, takes it; at x 55 fixed 2 beats
// custom 3; x 90 is custom 3's right edge and takes nothing.
INSTANTIATE_TEST_SUITE_P(Cases, BarRouting,
                         ::testing::Values(RouteCase{"only first", 5, 5, 1, 1}, RouteCase{"overlap: later wins", 30, 5, 1, 2},
                                           RouteCase{"fixed beats custom", 55, 5, 1, 2},
                                           RouteCase{"custom alone", 70, 5, 1, 3},
                                           RouteCase{"right edge excluded", 90, 5, 0, 0},
                                           RouteCase{"hidden takes nothing", 110, 5, 0, 0},
                                           RouteCase{"background", 150, 40, 0, 0}));

TEST(ButtonBar, PressAndReleaseReportInOrder)
{
    TestBar bar;
    QStringList log;
    bar.log = &log;
    Add(bar, 7, {0, 0, 30, 30});
    bar.OnLButtonDown(10, 10);
    bar.OnLButtonUp(12, 12);
    // Press and release each log Down 7 then Redraw; only the release clicks, leaving 7 Selected
    // and nothing pressed.
    EXPECT_EQ(log, (QStringList{"Down 7", "Redraw", "Down 7", "Redraw", "Click 7"}));
    EXPECT_EQ(bar.FindButton(7)->GetState(), int(CVirButton::Selected));
    EXPECT_EQ(bar.IsPressed(), 0);
    EXPECT_EQ(bar.GetPressedButtonId(), 0);
}

TEST(ButtonBar, ReleaseOverAnotherButtonClicksNothingAndKeepsTheFirstDown)
{
    TestBar bar;
    QStringList log;
    bar.log = &log;
    Add(bar, 1, {0, 0, 30, 30});
    Add(bar, 2, {40, 0, 70, 30});
    bar.OnLButtonDown(10, 10);
    log.clear();
    // Released over button 2: no click, no callback, and button 1 stays Down.
    EXPECT_EQ(bar.OnLButtonUp(50, 10), 0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(bar.FindButton(1)->GetState(), int(CVirButton::Down));
}

TEST(ButtonBar, StalePressCannotClickAButtonThatWasNotPressed)
{
    TestBar bar;
    QStringList log;
    bar.log = &log;
    Add(bar, 1, {0, 0, 30, 30});
    Add(bar, 2, {40, 0, 70, 30});
    bar.OnLButtonDown(10, 10);   // press on 1 ...
    bar.OnLButtonUp(50, 10);     // ... released over 2
    bar.OnLButtonDown(150, 50);  // a press on the background resets nothing
    log.clear();
    EXPECT_EQ(bar.OnLButtonUp(10, 10), 0);   // must not click 1
    EXPECT_FALSE(log.contains("Click 1"));
    EXPECT_EQ(bar.FindButton(1)->GetState(), int(CVirButton::Down));
}

TEST(ButtonBar, SecondClickResetsTheFirstSelection)
{
    TestBar bar;
    Add(bar, 1, {0, 0, 30, 30});
    Add(bar, 2, {40, 0, 70, 30}, true);
    bar.OnLButtonDown(10, 10);
    bar.OnLButtonUp(10, 10);
    bar.OnLButtonDown(50, 10);
    // Pressing another button clears the first one's Selected state before the release.
    EXPECT_EQ(bar.FindButton(1)->GetState(), 0);
    bar.OnLButtonUp(50, 10);
    EXPECT_EQ(bar.FindButton(2)->GetState(), int(CVirButton::Selected));
}

TEST(ButtonBar, HoverReportsTheCentreAndTip)
{
    TestBar bar;
    RecordingBtSink sink;
    // The centre of {10, 20, 41, 51} is ((10 + 41) / 2, (20 + 51) / 2) = (25, 35), halves dropped;
    // the sink gets id, tip and that point.
    bar.AddButton(&sink, "Undo", 115, {10, 20, 41, 51}, {}, {}, {}, {});
    EXPECT_EQ(bar.OnMouseMove(15, 25), 1);
    EXPECT_EQ(sink.calls, QStringList{"Hover 115 Undo 25,35"});
}

TEST(ButtonBar, FirstMatchOnlyAndUnknownIds)
{
    TestBar bar;
    Add(bar, 5, {0, 0, 10, 10}, true);
    Add(bar, 5, {20, 0, 30, 10});
    Add(bar, 5, {40, 0, 50, 10});
    // With three buttons of id 5, set and show reach only the first fixed one: the second fixed
    // keeps its rect and the earlier custom one stays visible.
    bar.SetButtonRect(5, 100, 100, 110, 110);
    bar.ShowButton(5, 0);
    EXPECT_EQ(bar.FixedButtons()[0]->GetRect(), RectLTRB(100, 100, 110, 110));
    EXPECT_EQ(bar.FixedButtons()[0]->IsVisible(), 0);
    EXPECT_EQ(bar.FixedButtons()[1]->GetRect(), RectLTRB(40, 0, 50, 10));
    EXPECT_EQ(bar.CustomButtons()[0]->IsVisible(), 1);
    EXPECT_EQ(bar.GetButtonRect(99), RectLTRB());
    EXPECT_EQ(bar.FindButton(99), nullptr);
    bar.SetButtonRect(99, 1, 2, 3, 4);   // ignored
}

TEST(ButtonBarPaint, WithoutBackgroundWhiteWithBlueFrame)
{
    TestBar bar(40, 20);
    const QImage frame = bar.ComposeFrame();
    EXPECT_EQ(frame.pixel(0, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(frame.pixel(39, 19), qRgba(0, 0, 255, 255));
    EXPECT_EQ(frame.pixel(20, 10), qRgba(255, 255, 255, 255));
}

TEST(ButtonBarPaint, BackgroundKeepsItsLeftPartAndShowsItsRightEnd)
{
    const QImage skin = ColumnCodedImage(800, 10);
    struct Case { bool custom; int split; };
    // The split column differs with a custom button present: 343 without one, 371 with one placed
    // off the bar.
    for (Case c : {Case{false, 343}, Case{true, 371}}) {
        TestBar bar(500, 10);
        bar.SetBackground(skin);
        if (c.custom)
            Add(bar, 1, {-10, -10, -5, -5}, true);
        const QImage frame = bar.ComposeFrame();
        // Right of the split, bar column x shows skin column 300 + x, so column 499 shows 799.
        for (int x : {0, 100, c.split - 1})
            EXPECT_EQ(ColumnOf(frame.pixel(x, 5)), x) << "split " << c.split << " x " << x;
        // After the split the bar shows the skin's last (500 - split) columns.
        for (int x : {c.split, 450, 499})
            EXPECT_EQ(ColumnOf(frame.pixel(x, 5)), 800 - 500 + x) << "split " << c.split << " x " << x;
    }
}

struct FillCase {
    int state;
    QRgb expected;
};

TEST(ButtonPaint, ButtonWithoutImagesFillsByState)
{
    // States 0, 2, 3 and 4 each expect their own fill, sampled at (4, 15) near the left edge, away
    // from the text.
    const FillCase cases[] = {{0, qRgba(10, 225, 225, 120)}, {2, qRgba(125, 125, 125, 150)},
                              {3, qRgba(125, 125, 125, 200)}, {4, qRgba(0, 0, 0, 125)}};
    for (const FillCase& c : cases) {
        CVirButton button;
        button.Init("OK", {0, 0, 60, 30}, 1);
        button.ResetState(c.state);
        QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        button.Draw(painter);
        painter.end();
        // Read back unpremultiplied; tolerances of 2 and 3 absorb the rounding of premultiplied
        // storage.
        const QRgb p = image.convertToFormat(QImage::Format_ARGB32).pixel(4, 15);
        EXPECT_NEAR(qAlpha(p), qAlpha(c.expected), 2) << c.state;
        EXPECT_NEAR(qRed(p), qRed(c.expected), 3) << c.state;
        EXPECT_NEAR(qGreen(p), qGreen(c.expected), 3) << c.state;
        EXPECT_NEAR(qBlue(p), qBlue(c.expected), 3) << c.state;
        // The glyphs of "OK" are outlined in blue near the middle.
        bool blue = false;
        for (int x = 15; x < 45 && !blue; ++x)
            for (int y = 5; y < 25 && !blue; ++y)
                blue = qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 80;
        EXPECT_TRUE(blue) << c.state;
    }
}

TEST(ButtonPaint, HiddenButtonDrawsNothing)
{
    CVirButton button;
    button.Init("OK", {0, 0, 20, 20}, 1);
    button.SetVisible(0);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    button.Draw(painter);
    painter.end();
    // The pixel stays fully transparent, and the hidden button also ignores a press and a move.
    EXPECT_EQ(image.pixel(10, 10), 0u);
    EXPECT_EQ(button.OnLButtonDown(10, 10), 0);
    EXPECT_EQ(button.OnMouseMove(10, 10), 0);
}

} // namespace
