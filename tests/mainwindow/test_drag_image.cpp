// The dragged resource item: its states, the drop hand-over and the picture's square.

#include "DragImageHelper.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One recorded OnDrop call. Only the picture's size is kept, so the record stays meaningful after
// the call returns; a null picture would be recorded as an invalid QSize.
struct Drop {
    int kind;
    QSize imageSize;
    QVariant data;
    int x, y;
};

// Collects every drop in arrival order, so a test can count them and prove that a drop is handed
// over exactly once, or not at all.
struct Sink : IDragEvent {
    std::vector<Drop> drops;
    void OnDrop(int kind, const QImage* image, const QVariant& data, int x, int y) override
    {
        drops.push_back({kind, image ? image->size() : QSize(), data, x, y});
    }
};

// A 400 by 300 owner painted white gives the drag a known window: the background handed back by
// BeginDrag has the owner's size, and any frame pixel the picture does not cover reads (255, 255,
// 255).
struct Owner : QWidget {
    Owner() { resize(400, 300); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 255, 255)); }
};

// A single-colour ARGB32 picture, so the fitted copy can be found in a frame by its colour alone.
QImage Solid(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// A helper that was never started is idle, with a square of 100 and kind 0.
TEST(DragImage, StartsIdleWithSize100)
{
    Owner owner;
    Sink sink;
    CDragImageHelper helper(&owner, &sink);
    EXPECT_FALSE(helper.IsDragging());
    EXPECT_EQ(helper.GetImageSize(), 100);
    EXPECT_EQ(helper.GetKind(), 0);
}

// Without BeginDrag, both DragTo and Drop return false and the sink receives nothing.
TEST(DragImage, DropWithoutADragCallsNothing)
{
    Owner owner;
    Sink sink;
    CDragImageHelper helper(&owner, &sink);
    EXPECT_FALSE(helper.Drop(10, 10));
    EXPECT_FALSE(helper.DragTo(10, 10));
    EXPECT_TRUE(sink.drops.empty());
}

TEST(DragImage, DropHandsOverKindDataAndPointOnce)
{
    Owner owner;
    Sink sink;
    int shown = 0;
    // The third argument is called with each frame that is shown; one DragTo shows one frame, so
    // shown ends at 1.
    CDragImageHelper helper(&owner, &sink, [&](const QImage&) { ++shown; });
    const QImage picture = Solid(30, 20, Qt::blue);
    // BeginDrag hands back the frozen copy of the owner, the same 400 by 300 as the widget.
    const QImage background = helper.BeginDrag(2, &picture, QVariant(QStringLiteral("item")));
    EXPECT_EQ(background.size(), QSize(400, 300));
    EXPECT_TRUE(helper.DragTo(50, 60));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(helper.Drop(70, 80));
    ASSERT_EQ(sink.drops.size(), 1u);
    EXPECT_EQ(sink.drops[0].kind, 2);
    EXPECT_EQ(sink.drops[0].imageSize, QSize(30, 20));
    EXPECT_EQ(sink.drops[0].data.toString(), "item");
    EXPECT_EQ(sink.drops[0].x, 70);
    EXPECT_EQ(sink.drops[0].y, 80);
    // The drop ends the drag, so a second Drop at the same point returns false and the sink still
    // holds one record.
    EXPECT_FALSE(helper.IsDragging());
    EXPECT_FALSE(helper.Drop(70, 80));
    EXPECT_EQ(sink.drops.size(), 1u);
}

TEST(DragImage, EndDragStopsDrawing)
{
    Owner owner;
    Sink sink;
    CDragImageHelper helper(&owner, &sink);
    const QImage picture = Solid(10, 10, Qt::red);
    helper.BeginDrag(1, &picture, {});
    // EndDrag cancels the drag: it releases the last frame and the background, and no drop
    // follows.
    helper.EndDrag();
    EXPECT_FALSE(helper.DragTo(5, 5));
    EXPECT_TRUE(helper.LastFrame().isNull());
    EXPECT_TRUE(helper.Background().isNull());
    EXPECT_FALSE(helper.Drop(5, 5));
    EXPECT_TRUE(sink.drops.empty());
}

TEST(DragImage, SecondBeginDragReplacesThePicture)
{
    Owner owner;
    Sink sink;
    CDragImageHelper helper(&owner, &sink);
    const QImage first = Solid(10, 10, Qt::red);
    const QImage second = Solid(40, 10, Qt::green);
    // A second BeginDrag without an end in between replaces the kind, the picture and the data:
    // the one drop reports kind 3, 40 by 10 and data 2.
    helper.BeginDrag(1, &first, 1);
    helper.BeginDrag(3, &second, 2);
    helper.Drop(0, 0);
    ASSERT_EQ(sink.drops.size(), 1u);
    EXPECT_EQ(sink.drops[0].kind, 3);
    EXPECT_EQ(sink.drops[0].imageSize, QSize(40, 10));
    EXPECT_EQ(sink.drops[0].data.toInt(), 2);
}

TEST(DragImage, WithoutAPictureThereIsNothingToShowOrDrop)
{
    Owner owner;
    Sink sink;
    CDragImageHelper helper(&owner, &sink);
    // With a null picture the helper still counts as dragging, but it neither draws nor drops.
    helper.BeginDrag(5, nullptr, {});
    EXPECT_TRUE(helper.IsDragging());
    EXPECT_FALSE(helper.DragTo(1, 1));
    EXPECT_FALSE(helper.Drop(1, 1));
    EXPECT_TRUE(sink.drops.empty());
}

TEST(DragImage, WidePictureIsFittedAndCentredInTheSquare)
{
    Owner owner;
    Sink sink;
    CDragImageHelper helper(&owner, &sink);
    // Worked case: square 200, picture 300 by 100; scaled by 200/300 it becomes 200 by about 66.7
    // and is centred on the cursor at (200, 150), so it covers x 100 to 299 and y about 117 to
    // 183.
    helper.SetImageSize(200);
    const QImage picture = Solid(300, 100, QColor(0, 0, 255));
    helper.BeginDrag(1, &picture, {});
    ASSERT_TRUE(helper.DragTo(200, 150));
    const QImage frame = helper.LastFrame();
    ASSERT_EQ(frame.size(), QSize(400, 300));
    // Blue covers (100, 117) to (300, 183): 200 wide, about 67 high, centred on y = 150.
    int top = -1, bottom = -1, left = -1, right = -1;
    // Finds the bounding box of strongly blue pixels; the loose thresholds accept the blended
    // pixels at the edges of the scaled picture.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            if (qBlue(p) > 200 && qRed(p) < 50) {
                if (top < 0) top = y;
                bottom = y;
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
            }
        }
    EXPECT_EQ(left, 100);
    EXPECT_EQ(right, 299);
    EXPECT_NEAR(bottom - top + 1, 67, 1);
    EXPECT_NEAR((top + bottom) / 2.0, 150, 2);   // whole-pixel placement
    // Outside the square the frozen window shows unchanged.
    EXPECT_EQ(frame.pixel(10, 10), qRgb(255, 255, 255));
}

} // namespace
