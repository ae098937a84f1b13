/*
 * Exercises the BaseHelpers functions on scratch folders, in-memory images and painter paths. It
 * covers folder creation and existence checks, encoder lookup by MIME type, PNG encoding and
 * decoding, alpha changes, text measurement, fitting a picture into a rectangle, dashed lines with
 * and without a view, and rounded-rectangle outlines. Decoded images are compared after conversion
 * to ARGB32, so the format a decoder picks does not matter. Paths are read back element by
 * element, either as dash segments or as the full list of points.
 */
#include "BaseHelpers.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // An ASSERT here returns only from this helper, so the calling test carries on. The file is
    // closed when f leaves scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QImage sampleImage()
{
    // Every pixel differs in red, green and alpha, so swapped axes or a lost alpha show up. The
    // values stay in range: red peaks at 160, green at 180 and alpha at 50+4*40 = 210.
    QImage img(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, qRgba(x * 40, y * 60, 200, 50 + x * 40));
    return img;
}

// Each dash of a path as its start and end point.
std::vector<std::pair<QPointF, QPointF>> dashes(const QPainterPath& path)
{
    std::vector<std::pair<QPointF, QPointF>> out;
    // Counts a MoveTo that is directly followed by a LineTo as one dash. Any further LineTo in a
    // chain is not counted, so a polyline shows only its first segment.
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        const auto n = path.elementAt(i + 1);
        if (e.isMoveTo() && n.isLineTo())
            out.push_back({QPointF(e), QPointF(n)});
    }
    return out;
}

} // namespace

TEST(BaseHelpers, CreateFolderTreeTakesALastComponentWithAPointForAFile)
{
    // A last component that holds a point, such as file.ext or folder.v2, is taken as a file name
    // and is not created. A point in a middle component, as in dir.d, still gets folders made
    // under it.
    struct Case { const char* path; const char* mustExist; const char* mustNotExist; } cases[] = {
        {"x/y/file.ext", "x/y", "x/y/file.ext"},
        {"m/dir.d/sub", "m/dir.d/sub", nullptr},
        {"v/folder.v2", "v", "v/folder.v2"},
        {"plain/a/b", "plain/a/b", nullptr},
    };
    const QString root = testsupport::scratchDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(CreateFolderTree(root + '/' + QLatin1String(c.path)));
        EXPECT_TRUE(QFileInfo(root + '/' + QLatin1String(c.mustExist)).isDir());
        if (c.mustNotExist) {
            EXPECT_FALSE(QFileInfo::exists(root + '/' + QLatin1String(c.mustNotExist)));
        }
    }
    // An existing file is left alone.
    writeFile(root + QStringLiteral("/x/y/kept"), "k");
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/x/y")).isDir());
    // The name kept has no point, so it would be taken as a folder name; the file already standing
    // there must stay a file.
    CreateFolderTree(root + QStringLiteral("/x/y/kept"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/x/y/kept")).isFile());
}

TEST(BaseHelpers, FileExistsExactAndPattern)
{
    const QString dir = testsupport::scratchDir();
    writeFile(dir + QStringLiteral("/pic.png"), "x");
    writeFile(dir + QStringLiteral("/a*b"), "x");
    // Names with * or ? are matched as wildcards inside the folder, and other names must match
    // exactly. The file literally named a*b is found either way.
    struct Case { const char* name; bool exists; } cases[] = {
        {"pic.png", true}, {"missing.png", false}, {"*.png", true}, {"*.jpg", false}, {"p?c.png", true},
        {"a*b", true}, {"", true /* the folder itself */},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExists(dir + '/' + QLatin1String(c.name)), c.exists);
    }
    // An empty path reports false, unlike the folder path with a trailing slash.
    EXPECT_FALSE(FileExists(QString()));
}

TEST(BaseHelpers, EncoderIndexByMimeType)
{
    // A known MIME type gives a non-negative index and any other gives -1, with case significant.
    EXPECT_GE(GetEncoderClsid(QStringLiteral("image/png")), 0);
    EXPECT_GE(GetEncoderClsid(QStringLiteral("image/jpeg")), 0);
    EXPECT_EQ(GetEncoderClsid(QStringLiteral("image/x-none")), -1);
    EXPECT_EQ(GetEncoderClsid(QStringLiteral("IMAGE/PNG")), -1);   // exact match only
}

TEST(BaseHelpers, PngRoundTripKeepsSizeAndPixels)
{
    const QImage img = sampleImage();
    QByteArray png;
    // On success the function returns 1 and fills the buffer.
    EXPECT_EQ(ImageToPngMemory(png, &img), 1);
    ASSERT_FALSE(png.isEmpty());
    auto back = ImageFromMemory(reinterpret_cast<const uint8_t*>(png.constData()), int(png.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), img);

    // A null image returns 0 and empties the buffer, even though it held the earlier PNG.
    EXPECT_EQ(ImageToPngMemory(png, nullptr), 0);
    EXPECT_TRUE(png.isEmpty());
    // Null data or a zero length give no image at all. Undecodable bytes of non-zero length give
    // an image object that is null.
    EXPECT_EQ(ImageFromMemory(nullptr, 5), nullptr);
    EXPECT_EQ(ImageFromMemory(reinterpret_cast<const uint8_t*>("x"), 0), nullptr);
    auto junk = ImageFromMemory(reinterpret_cast<const uint8_t*>("junk"), 4);
    ASSERT_NE(junk, nullptr);
    EXPECT_TRUE(junk->isNull());
}

// Pictures whose format the first bytes tell decode as the reader decodes them when it
// finds the format itself; a damaged one of them decodes to nothing either way.
TEST(BaseHelpers, PicturesOfEveryCommonFormatDecodeAsTheReaderFindsThem)
{
    const QImage img = sampleImage();
    for (const char* format : {"png", "jpeg", "gif", "bmp", "tiff"}) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!img.save(&buffer, format))
            continue;   // no writer for it here
        for (const bool whole : {true, false}) {
            // The second pass keeps only the first half of the encoded bytes. ImageFromMemory must
            // agree with QImage::fromData on whether that cut picture decodes.
            const QByteArray data = whole ? bytes : bytes.left(bytes.size() / 2);
            auto back = ImageFromMemory(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
            ASSERT_NE(back, nullptr);
            const QImage found = QImage::fromData(data);
            EXPECT_EQ(back->isNull(), found.isNull());
            // The missing half of a cut picture holds whatever its decoder leaves there.
            if (whole && !found.isNull())
                EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), found.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

TEST(BaseHelpers, LoadImageFromFileDoesNotKeepTheFile)
{
    const QString dir = testsupport::scratchDir();
    writeFile(dir + QStringLiteral("/text.png"), "just text");
    // A file named .png that holds only text is not taken for an image, so the check goes by
    // content.
    EXPECT_FALSE(IsImageFile(dir + QStringLiteral("/text.png")));
    EXPECT_EQ(LoadImageFromFile(dir + QStringLiteral("/text.png")), nullptr);
    EXPECT_EQ(LoadImageFromFile(dir + QStringLiteral("/none.png")), nullptr);

    const QString path = dir + QStringLiteral("/real.png");
    ASSERT_TRUE(sampleImage().save(path));
    EXPECT_TRUE(IsImageFile(path));
    auto img = LoadImageFromFile(path);
    ASSERT_NE(img, nullptr);
    // The removal happens before the pixels are checked, so the loaded image must not depend on
    // the file staying.
    EXPECT_TRUE(QFile::remove(path));
    EXPECT_EQ(img->size(), QSize(5, 4));
    EXPECT_EQ(img->convertToFormat(QImage::Format_ARGB32), sampleImage());
}

TEST(BaseHelpers, SetImageAlphaKeepsTransparentPixelsTransparent)
{
    // A pixel at alpha 0 stays at 0 and any other takes the new alpha, with its colour untouched.
    // A requested alpha of 0 becomes 1, so a visible pixel never turns fully clear.
    struct Case { QRgb before; int alpha; QRgb after; } cases[] = {
        {qRgba(10, 20, 30, 0), 128, qRgba(10, 20, 30, 0)},
        {qRgba(10, 20, 30, 255), 128, qRgba(10, 20, 30, 128)},
        {qRgba(10, 20, 30, 7), 200, qRgba(10, 20, 30, 200)},
        {qRgba(10, 20, 30, 255), 0, qRgba(10, 20, 30, 1)},
    };
    for (const auto& c : cases) {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setPixel(0, 0, c.before);
        SetImageAlpha(img, c.alpha);
        EXPECT_EQ(img.pixel(0, 0), c.after);
    }
    QImage rgb(2, 1, QImage::Format_RGB32);
    rgb.fill(qRgb(1, 2, 3));
    // The pointer form converts the RGB32 image to ARGB32 before setting alpha, and a null pointer
    // is accepted and ignored.
    SetImageAlpha(&rgb, 90);
    EXPECT_EQ(rgb.format(), QImage::Format_ARGB32);
    EXPECT_EQ(rgb.pixel(1, 0), qRgba(1, 2, 3, 90));
    SetImageAlpha(static_cast<QImage*>(nullptr), 5);   // nothing to do
}

TEST(BaseHelpers, MeasureTextCountsTrailingBlanksAndPads)
{
    FontSpec font{QStringLiteral("Tahoma"), 12.0f, 0, FontSpec::UnitPoint};
    // A default-built RectLTRB places no limit on the width or height.
    const RectLTRB unlimited;
    const QSize plain = MeasureText(QStringLiteral("Copy"), font, unlimited);
    const QSize blank = MeasureText(QStringLiteral("Copy "), font, unlimited);
    EXPECT_GT(plain.width(), 0);
    EXPECT_GT(plain.height(), 0);
    EXPECT_GT(blank.width(), plain.width());
    EXPECT_EQ(blank.height(), plain.height());
    EXPECT_EQ(MeasureText(QString(), font, unlimited), QSize(0, 0));

    // One sixth of the em size on each side.
    const QFontMetricsF fm(font.toQFont());
    // The lower bound is the advance of "Copy" plus pixelSize/3 (a sixth on each side), less 1 for
    // truncation to int.
    EXPECT_GE(plain.width(), int(fm.horizontalAdvance(QStringLiteral("Copy")) + font.pixelSize() / 3.0) - 1);

    const QSize twoLines = MeasureText(QStringLiteral("Copy\nPaste"), font, unlimited);
    // A second line must add more than half a line's height.
    EXPECT_GT(twoLines.height(), plain.height() * 3 / 2);

    // A narrow box wraps the words and bounds the width.
    const QString words = QStringLiteral("one two three four five six");
    const QSize wide = MeasureText(words, font, unlimited);
    // A zero bottom still leaves the height unlimited while the width wraps at half. A bottom of 5
    // caps the height at exactly 5.
    const QSize narrow = MeasureText(words, font, RectLTRB(0, 0, wide.width() / 2, 0));
    EXPECT_LE(narrow.width(), wide.width() / 2);
    EXPECT_GT(narrow.height(), wide.height());
    const QSize clipped = MeasureText(words, font, RectLTRB(0, 0, wide.width() / 2, 5));
    EXPECT_EQ(clipped.height(), 5);
}

TEST(BaseHelpers, ImageFitsWithOneFactorCentred)
{
    // The image takes the smaller of the two scale factors and is centred. For example, 100x50
    // into 200x200 scales by 2 to 200x100 at y 50, and 300x100 into 150x150 scales by 0.5 to
    // 150x50 at y 50. A zero image side, a zero width, or a rectangle with right and bottom left
    // of its origin gives an empty result.
    struct Case { QSize image; RectLTRB rect; RectXYWH fit; } cases[] = {
        {{100, 50}, {0, 0, 200, 200}, {0, 50, 200, 100}},
        {{50, 100}, {0, 0, 200, 200}, {50, 0, 100, 200}},
        {{100, 100}, {10, 20, 60, 70}, {10, 20, 50, 50}},
        {{300, 100}, {0, 0, 150, 150}, {0, 50, 150, 50}},
        {{0, 50}, {0, 0, 200, 200}, {}},
        {{100, 50}, {0, 0, 0, 200}, {}},
        {{100, 50}, {10, 10, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height());
        EXPECT_EQ(FitImageRect(c.image, c.rect), c.fit);
    }
}

// Into the 200 x 200 square around (400, 300): the longer side takes the square's side,
// the other its share rounded, however small or thin the picture is.
TEST(BaseHelpers, PicturesFitTheSquareWithTheirShape)
{
    const RectLTRB square(300, 200, 500, 400);
    // The tiny 30x10 scales by 200/30: its height of 66.7 rounds to 67, and (200-67)/2 = 66.5 puts
    // the top at 266. The thin 4000x1 would round to 0 but keeps 1 pixel, and its top lands at
    // 200+99. The 1000x999 rounds 199.8 up to a full 200.
    struct Case { const char* name; QSize picture; RectXYWH fit; } cases[] = {
        {"wide photo", {4000, 3000}, {300, 225, 200, 150}},
        {"tall photo", {3000, 4000}, {325, 200, 150, 200}},
        {"small bitmap, enlarged", {400, 300}, {300, 225, 200, 150}},
        {"tiny, rounded to the nearest pixel", {30, 10}, {300, 266, 200, 67}},
        {"almost square", {1000, 999}, {300, 200, 200, 200}},
        {"square", {640, 640}, {300, 200, 200, 200}},
        {"thin line across", {4000, 1}, {300, 299, 200, 1}},
        {"thin line down", {1, 4000}, {399, 200, 1, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitImageRect(c.picture, square), c.fit);
    }
    // Sizes no product of two sides could hold still fit.
    EXPECT_EQ(FitSize(QSizeF(1e300, 1e-300), QSize(200, 200)), QSize(200, 1));
    EXPECT_EQ(FitSize(QSizeF(1e-300, 1e300), QSize(200, 200)), QSize(1, 200));
}

TEST(BaseHelpers, DrawImageFitPaintsIntoTheFittedRectangle)
{
    QImage canvas(200, 200, QImage::Format_ARGB32);
    canvas.fill(0);
    QImage red(100, 50, QImage::Format_ARGB32);
    red.fill(qRgba(255, 0, 0, 255));
    {
        // The painter sits in its own block so that painting ends before the pixels are read.
        QPainter g(&canvas);
        DrawImageFit(g, &red, RectLTRB(0, 0, 200, 200));
        // The null and empty images draw nothing, so the red from the first call stays.
        DrawImageFit(g, nullptr, RectLTRB(0, 0, 200, 200));
        QImage empty;
        DrawImageFit(g, &empty, RectLTRB(0, 0, 200, 200));
    }
    // The 100x50 red image is scaled to 200x100 and drawn on rows 50 to 149 across the full width,
    // so rows 49 and 150 stay clear.
    EXPECT_EQ(qAlpha(canvas.pixel(100, 49)), 0);
    EXPECT_EQ(canvas.pixel(100, 50), qRgba(255, 0, 0, 255));
    EXPECT_EQ(canvas.pixel(0, 100), qRgba(255, 0, 0, 255));
    EXPECT_EQ(canvas.pixel(199, 149), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(canvas.pixel(100, 150)), 0);
}

TEST(BaseHelpers, DashedLinesAreMeasuredAlongX)
{
    using Dash = std::pair<QPointF, QPointF>;
    // Each period draws a dash over its first half, measured along x: for example, period 10 over
    // x 0 to 20 gives 0-5 and 10-15. A line given right to left is dashed left to right, and a
    // sloped line moves y in step, so 5 along x is 2.5 down. A vertical line is dashed along y in
    // the order given. A period of 0 or less, or a span of 4e9 at period 1, gives one solid
    // segment, and a zero-length line gives none.
    struct Case { const char* name; int x1, y1, x2, y2, period; std::vector<Dash> expected; } cases[] = {
        {"horizontal", 0, 0, 20, 0, 10, {{{0, 0}, {5, 0}}, {{10, 0}, {15, 0}}}},
        {"horizontal, given right to left", 20, 0, 0, 0, 10, {{{0, 0}, {5, 0}}, {{10, 0}, {15, 0}}}},
        {"last dash cut at the end", 0, 0, 12, 0, 10, {{{0, 0}, {5, 0}}, {{10, 0}, {12, 0}}}},
        {"vertical downwards", 3, 0, 3, 20, 10, {{{3, 0}, {3, 5}}, {{3, 10}, {3, 15}}}},
        {"vertical upwards", 3, 20, 3, 0, 10, {{{3, 20}, {3, 15}}, {{3, 10}, {3, 5}}}},
        {"sloped", 0, 0, 20, 10, 10, {{{0, 0}, {5, 2.5}}, {{10, 5}, {15, 7.5}}}},
        {"period 0 gives a solid line", 0, 0, 20, 0, 0, {{{0, 0}, {20, 0}}}},
        {"negative period gives a solid line", 0, 0, 20, 0, -4, {{{0, 0}, {20, 0}}}},
        {"more dashes than any screen shows", -2000000000, 0, 2000000000, 0, 1, {{{-2000000000, 0}, {2000000000, 0}}}},
        {"a point", 4, 4, 4, 4, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPainterPath path;
        DrawDashedLine(path, c.x1, c.y1, c.x2, c.y2, c.period);
        EXPECT_EQ(dashes(path), c.expected);
    }
}

// With a view, a dashed line keeps exactly the dashes of the whole line that reach into what
// shows, and gives one solid line where its dashes would show under a device pixel.
TEST(BaseHelpers, DashedLinesKeepOnlyWhatShows)
{
    using Dash = std::pair<QPointF, QPointF>;
    auto whole = [](int x1, int y1, int x2, int y2, int period) {
        QPainterPath path;
        DrawDashedLine(path, x1, y1, x2, y2, period);
        return dashes(path);
    };
    // The dashes of the whole line that reach into the area (in device pixels).
    auto reaching = [](const std::vector<Dash>& all, const DashView& view) {
        std::vector<Dash> out;
        for (const Dash& d : all) {
            // Maps a dash into device space and tests its bounding box against the area, edges
            // included, so a dash that only touches the border counts.
            const QRectF box = QRectF(view.toDevice.map(d.first), view.toDevice.map(d.second)).normalized();
            if (box.right() >= view.area.left() && box.left() <= view.area.right() && box.bottom() >= view.area.top() &&
                box.top() <= view.area.bottom())
                out.push_back(d);
        }
        return out;
    };
    const QTransform shifted = QTransform::fromTranslate(-100000, 0);
    // Each view pairs a transform into device pixels with the visible area. The shifted cases show
    // x 100000 to 101920 of the million-unit line.
    struct Case { const char* name; int x1, y1, x2, y2, period; DashView view; } cases[] = {
        {"horizontal, all shows", 0, 0, 200, 0, 10, {QTransform(), QRectF(-5, -5, 300, 10)}},
        {"horizontal, a window", 0, 0, 1000000, 0, 12, {shifted, QRectF(0, -5, 1920, 10)}},
        {"horizontal, given right to left", 1000000, 0, 0, 0, 12, {shifted, QRectF(0, -5, 1920, 10)}},
        {"sloped", 0, 0, 1000000, 300000, 12, {QTransform::fromTranslate(-200000, -59700), QRectF(0, 0, 1920, 1080)}},
        {"vertical downwards", 3, 0, 3, 1000000, 10, {QTransform::fromTranslate(0, -5003), QRectF(0, 0, 20, 100)}},
        {"vertical upwards", 3, 1000000, 3, 0, 10, {QTransform::fromTranslate(0, -5003), QRectF(0, 0, 20, 100)}},
        {"rotated", 0, 0, 1000000, 0, 12, {QTransform().rotate(90).translate(-400000, 0), QRectF(-10, 0, 20, 1080)}},
        {"nothing shows", 0, 0, 1000000, 0, 12, {shifted, QRectF(0, 100, 1920, 1080)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPainterPath path;
        DrawDashedLine(path, c.x1, c.y1, c.x2, c.y2, c.period, &c.view);
        const std::vector<Dash> kept = dashes(path);
        EXPECT_EQ(kept, reaching(whole(c.x1, c.y1, c.x2, c.y2, c.period), c.view));
        // A 1920 px window at period 12 holds about 160 periods, well under the 200 cap.
        EXPECT_LE(kept.size(), 200u);
    }

    // At scale 0.001 a 12-unit period covers 0.012 device pixels, and scale 0 collapses everything
    // to a point. Either way the dashes give way to one solid segment.
    struct Solid { const char* name; QTransform toDevice; } solids[] = {
        {"dashes under a pixel", QTransform::fromScale(0.001, 0.001)},
        {"flattened onto a point", QTransform::fromScale(0, 0)},
    };
    for (const auto& c : solids) {
        SCOPED_TRACE(c.name);
        const DashView view{c.toDevice, QRectF(0, 0, 1920, 1080)};
        QPainterPath path;
        DrawDashedLine(path, 0, 0, 1000000, 0, 12, &view);
        EXPECT_EQ(dashes(path), (std::vector<Dash>{{{0, 0}, {1000000, 0}}}));
    }
}

TEST(BaseHelpers, RoundRectPathElements)
{
    // At 20 percent, each corner takes 20% of each side: 20 of the width 100 and 10 of the height
    // 50. So the top edge runs from (20,0) to (80,0), and each corner is a single cubic curve with
    // its control points halfway along. For example, (90,0) and (100,5) lead to (100,10).
    struct Case { int percent; std::vector<QPointF> points; } cases[] = {
        // Degenerate corner curves add nothing to the outline: a plain rectangle.
        {0, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}},
        {20, {{20, 0}, {80, 0}, {90, 0}, {100, 5}, {100, 10}, {100, 40}, {100, 45}, {90, 50}, {80, 50},
              {20, 50}, {10, 50}, {0, 45}, {0, 40}, {0, 10}, {0, 5}, {10, 0}, {20, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        QPainterPath path;
        EXPECT_TRUE(DrawRoundRect(0, 0, 100, 50, c.percent, path));
        std::vector<QPointF> points;
        // Lists every element, control points included, so the whole outline is compared in order.
        for (int i = 0; i < path.elementCount(); ++i)
            points.push_back(QPointF(path.elementAt(i)));
        EXPECT_EQ(points, c.points);
        EXPECT_TRUE(path.elementAt(0).isMoveTo());
        EXPECT_TRUE(path.elementAt(1).isLineTo());
        // At 0 percent the third element is a plain LineTo, and only a positive percent puts a
        // curve there.
        if (c.percent > 0) {
            EXPECT_EQ(path.elementAt(2).type, QPainterPath::CurveToElement);
        }
    }
}
