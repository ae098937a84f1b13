// The handwriting recogniser over zinnia and the installed tegaki model, and its ink collector.

#include "HWRecognizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Builds a straight stroke of steps + 1 evenly spaced points, both ends included. For example,
// Line({100, 200}, {400, 200}) with the default 12 steps puts a point every 25 pixels along x.
InkStroke Line(QPointF from, QPointF to, int steps = 12)
{
    InkStroke s;
    for (int i = 0; i <= steps; ++i)
        s.push_back(from + (to - from) * (double(i) / steps));
    return s;
}

// Every test here is skipped when InstalledModels is empty, so the tests need a model on the
// machine. window_ is the 600x400 widget handed to Create as the surface the ink is written on.
class Recognizer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (CHWRecognizer::InstalledModels().empty())
            GTEST_SKIP() << "no tegaki zinnia model installed";
        window_.resize(600, 400);
    }
    QWidget window_;
};

TEST_F(Recognizer, WritesOfOneAndTenAreRecognised)
{
    struct Case {
        const char* want;
        std::vector<InkStroke> strokes;
    };
    // Each case pairs the expected top candidate with its ink. 一 is one nearly horizontal line. 十
    // is a horizontal line crossed at (250, 200) by a vertical one.
    const Case cases[] = {
        {"一", {Line({100, 200}, {400, 205})}},
        {"十", {Line({100, 200}, {400, 200}), Line({250, 60}, {250, 360})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Each case builds its own recogniser, so ink from the previous case cannot reach it even
        // if Clear misbehaved.
        CHWRecognizer r;
        // Create returns 1 only with a window and a model. A fresh recogniser is expected to start
        // on the "Simplified Chinese" model.
        ASSERT_EQ(r.Create(&window_), 1);
        EXPECT_EQ(r.IsReady(), 1);
        EXPECT_EQ(r.CurrentModel(), QStringLiteral("Simplified Chinese"));
        for (const InkStroke& s : c.strokes)
            r.Collector()->AddStroke(s);
        // The cap bounds the list from above only. The checks below want one to five candidates,
        // with the best match first.
        r.SetMaxAlternates(5);
        QStringList candidates;
        r.Recognize(candidates);
        ASSERT_FALSE(candidates.isEmpty());
        EXPECT_LE(candidates.size(), 5);
        EXPECT_EQ(candidates.front(), QString::fromUtf8(c.want));
        // The strokes stay until the caller clears them.
        EXPECT_EQ(r.Collector()->Strokes().size(), c.strokes.size());
        r.Clear();
        EXPECT_TRUE(r.Collector()->Strokes().empty());
    }
}

TEST_F(Recognizer, NoStrokesOneAlternateAndNames)
{
    CHWRecognizer r;
    ASSERT_EQ(r.Create(&window_), 1);
    QStringList candidates;
    // With no strokes, RecognizeInto reports false and adds nothing to the list.
    EXPECT_FALSE(r.RecognizeInto(candidates));
    EXPECT_TRUE(candidates.isEmpty());
    r.Collector()->AddStroke(Line({100, 200}, {400, 200}));
    // With a cap of one, the list holds exactly one candidate, not an empty one.
    r.SetMaxAlternates(1);
    r.Recognize(candidates);
    EXPECT_EQ(candidates.size(), 1);
    // An unknown name keeps the current model and still answers true.
    EXPECT_TRUE(r.SelectRecognizerByName(QStringLiteral("Klingon")));
    EXPECT_EQ(r.CurrentModel(), QStringLiteral("Simplified Chinese"));
    QStringList names;
    // The installed model's name must appear among the names listed.
    r.ListRecognizers(names);
    EXPECT_TRUE(names.contains(QStringLiteral("Simplified Chinese")));
}

// Two ways to fail. With a null window, Create returns 0, nothing is ready and Recognize leaves
// the list empty. With the model folder pointed at an empty directory, Create fails even with a
// window, no names are listed and even a known name cannot be selected.
TEST_F(Recognizer, WithoutAWindowOrModelNothingIsReady)
{
    CHWRecognizer r;
    EXPECT_EQ(r.Create(nullptr), 0);
    EXPECT_EQ(r.IsReady(), 0);
    QStringList candidates;
    r.Recognize(candidates);
    EXPECT_TRUE(candidates.isEmpty());
    QTemporaryDir empty;
    CHWRecognizer::SetModelFolderForTests(empty.path());
    CHWRecognizer none;
    EXPECT_EQ(none.Create(&window_), 0);
    QStringList names;
    none.ListRecognizers(names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(none.SelectRecognizerByName(QStringLiteral("Simplified Chinese")));
    // The folder is set through a static call, so it is put back before the test ends. Otherwise
    // later recognisers in the same run would see the empty folder.
    CHWRecognizer::SetModelFolderForTests(QString());
}

TEST_F(Recognizer, TheCollectorGathersMouseInkByMode)
{
    CHWRecognizer r;
    ASSERT_EQ(r.Create(&window_), 1);
    // One stroke: press at (10, 10), one move with the left button held to (50, 60), release
    // there. The move is sent by hand so that it carries the held button.
    auto write = [&] {
        QTest::mousePress(&window_, Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 60), QPointF(50, 60), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&window_, &move);
        QTest::mouseRelease(&window_, Qt::LeftButton, {}, QPoint(50, 60));
    };
    // Modes 1, 5 and 0 each keep the written stroke, whole, ending at the release point.
    for (int mode : {1, 5, 0}) {
        SCOPED_TRACE(mode);
        r.SetMode(mode);
        // Clearing before each write makes the count of one belong to this mode alone.
        r.Clear();
        write();
        ASSERT_EQ(r.Collector()->Strokes().size(), 1u);
        EXPECT_EQ(r.Collector()->Strokes()[0].back(), QPointF(50, 60));
    }
    r.SetMode(2);   // gestures only: no ink
    r.Clear();
    write();
    EXPECT_TRUE(r.Collector()->Strokes().empty());
}

// Pressing to place the caret, to end an entry or to open a new box is no ink: a dot
// in the recogniser's eyes. Only a stroke that leaves its starting point is kept.
TEST(InkCollector, TapsAreNoInk)
{
    QWidget window;
    window.resize(600, 400);
    CInkCollector collector(&window);
    collector.SetEnabled(true);
    // Each case is a mouse path, from press to release, and the number of strokes it should leave.
    struct Case {
        const char* name;
        std::vector<QPoint> path;
        size_t strokes;
    } cases[] = {
        {"a tap", {{100, 100}, {100, 100}}, 0},
        {"a tap that shook by a few pixels", {{100, 100}, {104, 103}, {97, 101}, {102, 100}}, 0},
        {"a short dot of a character", {{100, 100}, {106, 106}, {110, 112}}, 1},
        {"a stroke", {{100, 100}, {150, 100}, {200, 100}}, 1},
        {"a stroke ending where it began", {{100, 100}, {130, 100}, {101, 100}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The collector is shared by all cases, so its strokes are deleted first.
        collector.DeleteStrokes();
        // The first point is the press, the points in between are moves and the last point is the
        // release. The shaking tap strays at most 4 pixels from its start. The returning stroke
        // ends 1 pixel from its start but went 30 pixels away, so how far the path travels is what
        // counts.
        QTest::mousePress(&window, Qt::LeftButton, {}, c.path.front());
        for (size_t i = 1; i < c.path.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, QPointF(c.path[i]), QPointF(c.path[i]), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(&window, &move);
        }
        QTest::mouseRelease(&window, Qt::LeftButton, {}, c.path.back());
        EXPECT_EQ(collector.Strokes().size(), c.strokes);
    }
}

} // namespace
