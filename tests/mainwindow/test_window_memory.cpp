// The window's backing store made and mapped before the first paint.

#include "WindowMemory.h"

#include <QBackingStore>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class SolidWindow : public QWidget {
public:
    explicit SolidWindow(QColor colour, bool translucent) : colour_(colour)
    {
        if (translucent)
            setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), colour_);
        ++paints;
    }

private:
    QColor colour_;
};

TEST(WindowMemory, TheStoreIsMadeAtTheWindowSizeAndTheFirstFrameIsUnchanged)
{
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        const QColor colour(30, 120, 200);
        SolidWindow window(colour, translucent);
        window.setGeometry(0, 0, 640, 400);
        WindowMemoryWarmer warmer;
        warmer.Start(&window);
        ASSERT_NE(window.backingStore(), nullptr);
        EXPECT_EQ(window.backingStore()->size(), QSize(640, 400));
        // The store the first paint uses is the one made here, not a second one. The
        // window is shown while the worker may still run: its first paint waits for it.
        const QPaintDevice* made = window.backingStore()->paintDevice();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }));
        EXPECT_EQ(window.backingStore()->paintDevice(), made);
        const QImage shown = window.grab().toImage();
        ASSERT_FALSE(shown.isNull());
        for (const QPoint at : {QPoint(0, 0), QPoint(639, 399), QPoint(320, 200)})
            EXPECT_EQ(shown.pixelColor(at).rgb(), colour.rgb()) << at.x() << "," << at.y();
        // What was flushed to the window is the painted picture, the first pixel of each
        // page of memory too.
        const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        ASSERT_NE(store, nullptr);
        for (const QPoint at : {QPoint(0, 0), QPoint(1024, 0), QPoint(639, 399)}) {
            if (store->rect().contains(at)) {
                EXPECT_EQ(store->pixelColor(at).rgb(), colour.rgb()) << at.x() << "," << at.y();
            }
        }
        warmer.Finish();
    }
}

TEST(WindowMemory, NothingToMapIsHarmless)
{
    WindowMemoryWarmer warmer;
    warmer.Start(nullptr);
    warmer.Finish();
    // A window without a size has no store to map yet; a second start while one runs, and a
    // second finish, change nothing.
    QWidget empty;
    empty.resize(0, 0);
    warmer.Start(&empty);
    warmer.Finish();
    QWidget window;
    window.setGeometry(0, 0, 200, 100);
    warmer.Start(&window);
    warmer.Start(&window);
    warmer.Finish();
    warmer.Finish();
    EXPECT_EQ(window.backingStore()->size(), QSize(200, 100));
    // A child widget paints into its window's store: nothing is made for it.
    QWidget child(&window);
    child.setGeometry(10, 10, 50, 50);
    WindowMemoryWarmer forChild;
    forChild.Start(&child);
    forChild.Finish();
    EXPECT_EQ(window.backingStore()->size(), QSize(200, 100));
}

TEST(WindowMemory, AWindowAlreadyShownKeepsWhatItPainted)
{
    const QColor colour(200, 40, 40);
    SolidWindow window(colour, true);
    window.setGeometry(0, 0, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }));
    const int paints = window.paints;
    WindowMemoryWarmer warmer;
    warmer.Start(&window);
    warmer.Finish();
    // Flushed without a new paint: the store still holds the window's picture.
    window.backingStore()->flush(QRegion(0, 0, 300, 200));
    EXPECT_EQ(window.paints, paints);
    const auto* store = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(store, nullptr);
    // The first pixel of every page of memory too.
    for (const QPoint at : {QPoint(0, 0), QPoint(150, 100), QPoint(299, 199)})
        EXPECT_EQ(store->pixelColor(at).rgb(), colour.rgb()) << at.x() << "," << at.y();
}

// Resized before its first frame, the window gets a new store: the worker has ended before the
// old one goes (the sanitizer build sees any write into freed memory), and the frame is whole.
TEST(WindowMemory, AResizeBeforeTheFirstFrameEndsTheWorkerFirst)
{
    const QColor colour(60, 160, 90);
    SolidWindow window(colour, true);
    window.setGeometry(0, 0, 800, 600);
    WindowMemoryWarmer warmer;
    warmer.Start(&window);
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }));
    const QImage shown = window.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(500, 300));
    for (const QPoint at : {QPoint(0, 0), QPoint(499, 299), QPoint(250, 150)})
        EXPECT_EQ(shown.pixelColor(at).rgb(), colour.rgb()) << at.x() << "," << at.y();
    warmer.Finish();
}

} // namespace
