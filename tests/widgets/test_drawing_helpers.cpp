/*
 * Tests the drawing helpers: nine-grid splitting and drawing, text centring and the bound on drawn
 * text size, layered presentation, and LayeredWindow's click mask. NineGridParts returns ordered
 * (source, destination) pairs. In the cases its s, t, r and b are the inner edges measured from
 * the destination's top-left; source borders are as wide as the destination's. The text tests
 * check where ink lands or that none does. The mask tests draw into the frame LayeredWindow hands
 * out and present it back.
 */
#include "BaseHelpers.h"
#include "DrawingHelpers.h"
#include "ProgramFonts.h"
#include "widget_fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

using Parts = std::vector<std::pair<QRect, QRect>>;

struct GridCase {
    const char* name;
    QSize image;
    RectLTRB rect;
    int s, t, r, b;
    Parts expected;
};

TEST(NineGrid, PartsTable)
{
    // The parts' order is compared, not just their set. For four borders that order is the left
    // column, the right column, then the top, bottom and centre: 10 x 10 corners, edges stretched
    // to 40, centre 40 x 40.
    const GridCase cases[] = {
        {"no borders: the whole image stretched", {10, 10}, {0, 0, 100, 50}, 0, 0, 100, 50,
         {{QRect(0, 0, 10, 10), QRect(0, 0, 100, 50)}}},
        {"side borders of 5", {20, 10}, {10, 20, 110, 70}, 5, 0, 95, 50,
         {{QRect(0, 0, 5, 10), QRect(10, 20, 5, 50)},
          {QRect(15, 0, 5, 10), QRect(105, 20, 5, 50)},
          {QRect(5, 0, 10, 10), QRect(15, 20, 90, 50)}}},
        {"all four borders", {30, 30}, {0, 0, 60, 60}, 10, 10, 50, 50,
         {{QRect(0, 0, 10, 10), QRect(0, 0, 10, 10)},
          {QRect(0, 20, 10, 10), QRect(0, 50, 10, 10)},
          {QRect(0, 10, 10, 10), QRect(0, 10, 10, 40)},
          {QRect(20, 0, 10, 10), QRect(50, 0, 10, 10)},
          {QRect(20, 20, 10, 10), QRect(50, 50, 10, 10)},
          {QRect(20, 10, 10, 10), QRect(50, 10, 10, 40)},
          {QRect(10, 0, 10, 10), QRect(10, 0, 40, 10)},
          {QRect(10, 20, 10, 10), QRect(10, 50, 40, 10)},
          {QRect(10, 10, 10, 10), QRect(10, 10, 40, 40)}}},
        // The bar's split: left 343 columns, then the image's last columns, no middle.
        {"left part and right end", {800, 10}, {0, 0, 500, 10}, 343, 0, 343, 10,
         {{QRect(0, 0, 343, 10), QRect(0, 0, 343, 10)}, {QRect(643, 0, 157, 10), QRect(343, 0, 157, 10)}}},
        // A skin narrower than its borders must not read outside the image.
        {"undersized image", {8, 8}, {0, 0, 100, 100}, 15, 40, 85, 60,
         {}},
    };
    for (const GridCase& c : cases) {
        const Parts parts = NineGridParts(c.image, c.rect, c.s, c.t, c.r, c.b);
        EXPECT_EQ(parts, c.expected) << c.name;
        for (const auto& [src, dst] : parts)
            EXPECT_TRUE(QRect(QPoint(0, 0), c.image).contains(src)) << c.name;
    }
}

TEST(NineGrid, DrawsTheCornersUnscaled)
{
    // Each pixel encodes its column, which ColumnOf reads back.
    const QImage skin = ColumnCodedImage(40, 40);
    QImage out(200, 100, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    DrawImageNineGrid(painter, skin, RectLTRB(0, 0, 200, 100), 15, 15, 185, 85);
    painter.end();
    EXPECT_EQ(ColumnOf(out.pixel(3, 3)), 3);
    // Corners are copied unscaled. Output column 196 is 11 into the 15-wide right border, so it
    // reads source column 40 - 15 + 11 = 36.
    EXPECT_EQ(ColumnOf(out.pixel(196, 3)), 36);
    EXPECT_EQ(ColumnOf(out.pixel(196, 96)), 36);
}

TEST(DrawText, VerticallyCentredInATallRectangle)
{
    const QFont font = CreateTimesFont(12.0f);
    const QSize m = MeasureText("Hg", font, RectLTRB(0, 0, 200, 200));
    QImage out(200, 200, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    DrawTextInRectEx(painter, Color(255, 0, 0, 0), "Hg", font, RectLTRB(0, 0, 200, 200), true);
    painter.end();
    int top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (qAlpha(out.pixel(x, y)) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The expected box is the measured text height centred in 200 rows, plus 2.
    const int boxTop = 2 + (200 - m.height()) / 2;
    EXPECT_GE(top, boxTop);
    EXPECT_LE(bottom, boxTop + m.height());
}

TEST(DrawText, PathTextStaysInsideItsBox)
{
    QPainterPath path;
    AddTextToPath(path, "OK", 12.0f, RectLTRB(0, 0, 60, 30), true);
    ASSERT_FALSE(path.isEmpty());
    const QRectF bounds = path.boundingRect();
    // In a 60-wide box the path stays within 10..50 and is centred on 30 within 3 pixels.
    EXPECT_GT(bounds.left(), 10);
    EXPECT_LT(bounds.right(), 50);
    EXPECT_NEAR(bounds.center().x(), 30, 3);
    QPainterPath same;
    DrawTextBlock(same, "OK", 12.0f, RectLTRB(0, 0, 60, 30), true);
    // DrawTextBlock builds the same path as AddTextToPath for the same arguments.
    EXPECT_EQ(same, path);
}

// Counts pixels with any alpha, however faint.
int InkedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

// A text stretched past any screen by its figure's transform (a damaged record) is not
// drawn: the font engine's glyph for it cannot be allocated. Sizes a screen shows are drawn.
TEST(DrawText, SizesPastAnyScreenAreNotDrawn)
{
    struct Case {
        const char* name;
        QTransform transform;
        bool shown;
    };
    const double nan = std::nan("");
    // A zoom of 100 still draws, while 10,000 does not. A huge stretch on one axis, a far shear or
    // a NaN scale makes the size unshowable.
    const Case cases[] = {
        {"plain", QTransform(), true},
        {"zoomed 100 times", QTransform::fromScale(100, 100), true},
        {"zoomed out", QTransform::fromScale(0.01, 0.01), true},
        {"zoomed 10,000 times", QTransform::fromScale(1e4, 1e4), false},
        {"flattened: wide and thin", QTransform::fromScale(1e7, 1e-7), false},
        {"sheared far", QTransform(1, 0, 1e6, 1, 0, 0), false},
        {"not a number", QTransform(nan, 0, 0, 1, 0, 0), false},
    };
    const QFont font = CreateTimesFont(12.0f);
    for (const Case& c : cases) {
        EXPECT_EQ(TextSizeShown(TextPixels(font, c.transform)), c.shown) << c.name;
        QImage out(64, 64, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setTransform(c.transform);
        // Around the origin, so the part of a drawn text nearest it lands on the picture.
        DrawTextInRectEx(painter, Color(255, 0, 0, 0), "HHHH", font, RectLTRB(-2, -2, 2, 2), true);
        painter.end();
        // Only the refused sizes are checked for ink; a shown text may fall outside the 64 x 64
        // picture.
        if (!c.shown)
            EXPECT_EQ(InkedPixels(out), 0) << c.name;
    }
    // The same bound in path units for text added to a path.
    QPainterPath path;
    AddTextToPath(path, "OK", float(kMaxTextPixels * 2), RectLTRB(0, 0, 60, 30), true);
    EXPECT_TRUE(path.isEmpty());
    AddTextToPath(path, "OK", 100.0f, RectLTRB(0, 0, 60, 30), true);
    EXPECT_FALSE(path.isEmpty());
}

// A box whose sides are further apart than an int holds (a damaged table cell) still
// centres its text: the sides' distance is taken in 64 bits.
TEST(DrawText, BoxesWiderThanAnIntStillCentreTheText)
{
    QImage out(64, 64, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.translate(32, 32);
    DrawTextInRectEx(painter, Color(255, 0, 0, 0), "HH", CreateTimesFont(12.0f),
                     RectLTRB(-2000000000, -2000000000, 2000000000, 2000000000), true);
    painter.end();
    EXPECT_GT(InkedPixels(out), 0);
}

TEST(Presenting, UpdateLayeredIgnoresMissingArguments)
{
    struct Surface : ILayeredSurface {
        int presented = 0;
        void Present(const QImage&) override { ++presented; }
    } surface;
    // A null surface or a null image presents nothing.
    UpdateLayered(nullptr, CreateArgbBitmap(2, 2));
    UpdateLayered(&surface, QImage());
    EXPECT_EQ(surface.presented, 0);
    UpdateLayered(&surface, CreateArgbBitmap(2, 2));
    EXPECT_EQ(surface.presented, 1);
    EXPECT_TRUE(CreateArgbBitmap(0, 5).isNull());
    // A new bitmap of zero width is null; a nonzero one starts with every pixel 0.
    EXPECT_EQ(CreateArgbBitmap(3, 4).pixel(1, 1), 0u);
}

} // namespace

#include "LayeredWindow.h"

namespace {

TEST(LayeredWindowMask, ClicksPassOnlyWhereNothingIsDrawn)
{
    LayeredWindow window;
    window.MoveWindow(RectLTRB(10, 10, 50, 30));
    QImage frame = window.NewFrame();
    ASSERT_EQ(frame.size(), QSize(40, 20));
    // The frame is in window coordinates, 40 x 20, so the fill covers columns and rows 5..14.
    QPainter painter(&frame);
    painter.fillRect(QRect(5, 5, 10, 10), QColor(255, 0, 0, 30));
    painter.end();
    window.Present(frame);
    // Even an alpha of 30 counts as drawn and takes clicks.
    EXPECT_TRUE(window.mask().contains(QPoint(6, 6)));
    EXPECT_TRUE(window.mask().contains(QPoint(14, 14)));
    EXPECT_FALSE(window.mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(window.mask().contains(QPoint(30, 10)));
    // Present keeps the frame, so lastFrame returns its pixels.
    EXPECT_EQ(window.lastFrame().pixel(6, 6), frame.pixel(6, 6));
}

} // namespace

namespace {

TEST(LayeredWindowMask, AnEmptyPictureShowsAndTakesNothing)
{
    LayeredWindow window;
    window.MoveWindow(RectLTRB(10, 10, 50, 30));
    window.Present(window.NewFrame());
    // In Qt an empty region means no mask at all, so the mask is kept non-empty yet lies entirely
    // outside the window's 40 x 20 area.
    EXPECT_FALSE(window.mask().isEmpty());
    EXPECT_FALSE(window.mask().intersects(QRect(0, 0, 40, 20)));
}

} // namespace
