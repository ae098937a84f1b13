// The flood fill against a plain breadth-first reference fill, and the capture helpers.

#include "CaptureUtils.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace {

// Colours here are in RgbOf's packing, red | green << 8 | blue << 16 (see the capture test), so
// kFill stands for pure red and qRgb(255, 0, 0) compares equal to it.
constexpr uint32_t kFill = 0x0000FF;   // red, red in the low byte

// Pictures drawn from rows of characters: '#' black, '.' white, 'g' green.
QImage Picture(const std::vector<std::string>& rows)
{
    // The width comes from the first row, so every row must be the same length; any character
    // other than '#' and 'g' draws white.
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[y][x];
            image.setPixel(x, y, c == '#' ? qRgb(0, 0, 0) : c == 'g' ? qRgb(0, 200, 0) : qRgb(255, 255, 255));
        }
    return image;
}

// The reference result: every filled pixel in image coordinates, and the inclusive bounding box
// around them.
struct Reference {
    std::set<std::pair<int, int>> filled;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// A 4-connected breadth-first fill over the pixels whose RgbOf equals the seed's. A pixel is
// marked when it is queued, so each one enters the queue at most once. The bounds are widened as
// pixels leave the queue, and since every marked pixel leaves it, the box covers the whole region.
Reference BfsFill(const QImage& image, int sx, int sy)
{
    Reference ref;
    // Colours are compared through RgbOf, so alpha is ignored, the same as in the fill under test.
    const uint32_t target = RgbOf(image.pixel(sx, sy));
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    ref.filled.insert({sx, sy});
    ref.minX = ref.maxX = sx;
    ref.minY = ref.maxY = sy;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        ref.minX = std::min(ref.minX, x);
        ref.maxX = std::max(ref.maxX, x);
        ref.minY = std::min(ref.minY, y);
        ref.maxY = std::max(ref.maxY, y);
        const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (auto [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height())
                continue;
            if (RgbOf(image.pixel(nx, ny)) != target || ref.filled.count({nx, ny}))
                continue;
            ref.filled.insert({nx, ny});
            queue.push_back({nx, ny});
        }
    }
    return ref;
}

// Runs the fill under test and compares it with the reference. The area goes in as the image's
// width and height and comes back as the region's inclusive bounds. The result must be cropped to
// exactly that box, and be opaque in the fill colour at every region pixel and only there.
void ExpectMatchesReference(const QImage& image, int sx, int sy)
{
    const Reference ref = BfsFill(image, sx, sy);
    // Worked case "one pixel": 3 by 3 with the seed at (1, 1) goes in as (0, 0, 3, 3) and must
    // come back as (1, 1, 1, 1) with a 1 by 1 result.
    RectLTRB area(0, 0, image.width(), image.height());
    auto result = FloodFillRegion(image, sx, sy, kFill, area);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(area, RectLTRB(ref.minX, ref.minY, ref.maxX, ref.maxY));
    ASSERT_EQ(result->width(), ref.maxX - ref.minX + 1);
    ASSERT_EQ(result->height(), ref.maxY - ref.minY + 1);
    for (int y = 0; y < result->height(); ++y)
        for (int x = 0; x < result->width(); ++x) {
            const QRgb p = result->pixel(x, y);
            const bool inRegion = ref.filled.count({x + ref.minX, y + ref.minY}) > 0;
            // Full alpha marks a filled pixel, so any pixel inside the box but outside the region,
            // such as a corner of an outline, must not be opaque.
            ASSERT_EQ(qAlpha(p) == 255, inRegion) << "at " << x + ref.minX << "," << y + ref.minY;
            if (inRegion) {
                ASSERT_EQ(RgbOf(p), kFill);
            }
        }
}

struct FillCase {
    const char* name;
    std::vector<std::string> rows;
    int x, y;
};

TEST(FloodFill, MatchesTheReferenceFill)
{
    // The cases sit where a run-and-seed fill can go wrong at an edge: a seed on the last row,
    // regions joined only through the first or last column or along the bottom row, a single row
    // or column, and a boundary colour other than black.
    const FillCase cases[] = {
        {"closed outline", {"..........", ".######...", ".#....#...", ".#....#...", ".######...", ".........."}, 3, 2},
        {"outside an outline", {"..........", ".######...", ".#....#...", ".######...", ".........."}, 0, 0},
        {"uniform", {".....", ".....", "....."}, 2, 1},
        {"seed on the last row", {"#...#", "#.#.#", "#.#.#", "##..#"}, 2, 3},
        {"one pixel", {"###", "#.#", "###"}, 1, 1},
        {"one pixel in the corner", {".#.", "##.", "..."}, 0, 0},
        {"joined only through column 0", {".####", ".#...", ".#.##", "...##"}, 4, 1},
        {"joined only through the last column", {"####.", "...#.", "##.#.", "##..."}, 0, 1},
        {"joined along the bottom row", {".#.#.", ".#.#.", "....."}, 0, 0},
        {"one row", {".....#..."}, 1, 0},
        {"one column", {".", ".", "#", "."}, 0, 0},
        {"colours other than black", {"ggggg", "g...g", "ggggg"}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMatchesReference(Picture(c.rows), c.x, c.y);
    }
}

TEST(FloodFill, SpiralNeedsMoreSeedsThanAFixedStackHeld)
{
    // Comb teeth: every tooth gap opens a new run in the row below, so thousands of
    // seeds are pending at once.
    const int W = 4001, H = 40;
    // Worked case: black teeth fill every odd column from row 1 to row 38. The 2001 even columns
    // are white and are joined only through rows 0 and 39, so the fill must carry thousands of
    // pending runs at once and still cover the whole comb.
    QImage image(W, H, QImage::Format_ARGB32);
    image.fill(qRgb(255, 255, 255));
    for (int x = 1; x < W; x += 2)
        for (int y = 1; y < H - 1; ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    ExpectMatchesReference(image, 0, 0);
}

// A red image seeded anywhere already has the fill colour, so nothing is filled, the result is
// null and the area is left as it was.
TEST(FloodFill, SeedAlreadyInTheFillColourOrOutsideGivesNothing)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgb(255, 0, 0));
    RectLTRB area(0, 0, 4, 4);
    EXPECT_EQ(FloodFillRegion(image, 1, 1, kFill, area), nullptr);
    EXPECT_EQ(area, RectLTRB(0, 0, 4, 4));
    image.fill(qRgb(255, 255, 255));
    // x = 4 equals the width and x = -1 is negative: both lie outside, so the result is null.
    EXPECT_EQ(FloodFillRegion(image, 4, 1, kFill, area), nullptr);
    EXPECT_EQ(FloodFillRegion(image, -1, 0, kFill, area), nullptr);
    // Only the area's width and height count; a point beyond them is outside.
    RectLTRB small(0, 0, 2, 2);
    // The point (3, 3) is inside the 4 by 4 image but outside the 2 by 2 area, so only the area's
    // size decides.
    EXPECT_EQ(FloodFillRegion(image, 3, 3, kFill, small), nullptr);
}

TEST(FloodFill, AlphaIsIgnoredWhenComparing)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(10, 20, 30, 0));
    image.setPixel(2, 0, qRgba(11, 20, 30, 255));
    RectLTRB area(0, 0, 3, 1);
    // Pixel 1 differs from the seed only in alpha and joins the region; pixel 2 differs by one in
    // red and stops it, so the bounds are (0, 0, 1, 0) and the result is 2 by 1.
    auto result = FloodFillRegion(image, 0, 0, kFill, area);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(area, RectLTRB(0, 0, 1, 0));
    EXPECT_EQ(result->size(), QSize(2, 1));
}

TEST(Capture, WindowBitmapIsTheClientArea)
{
    struct Painted : QWidget {
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(10, 200, 30)); }
    } widget;
    widget.resize(40, 30);
    // The capture renders the widget's client area at its own size; the expected value packs (10,
    // 200, 30) as RgbOf does, and a null widget gives a null image.
    const QImage image = CaptureWindowBitmap(&widget);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(RgbOf(image.pixel(20, 15)), 10u | (200u << 8) | (30u << 16));
    EXPECT_TRUE(CaptureWindowBitmap(nullptr).isNull());
}

TEST(Capture, BitmapFromDCCopiesFromTheOrigin)
{
    QImage source(10, 10, QImage::Format_RGB32);
    source.fill(qRgb(1, 2, 3));
    // Only the top-left 4 by 3 of the source is copied, and the copy is converted to ARGB32.
    const QImage copy = BitmapFromDC(source, 4, 3);
    EXPECT_EQ(copy.size(), QSize(4, 3));
    EXPECT_EQ(copy.format(), QImage::Format_ARGB32);
    EXPECT_EQ(copy.pixel(3, 2), qRgb(1, 2, 3));
}

} // namespace
