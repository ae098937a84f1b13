// The outside programs' side: the PDF writer read back with Poppler, placements, printing
// into a PDF file, the mail program and the converter's time limit.

#include "DesktopExportServices.h"
#include "FlatOdf.h"
#include "MailProgram.h"
#include "OfficeConverter.h"
#include "PdfPages.h"
#include "PdfPictures.h"
#include "Printing.h"

#include "Folders.h"
#include "ExportFixture.h"
#include "../document/RichDocument.h"
#include "fullfs.h"
#include "testsupport.h"
#include "xsupport.h"

#include <poppler-qt6.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPrinter>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

namespace {

// RGB32 filled with one colour. The default blue is what BlueBox looks for.
QImage Solid(int w, int h, QColor c = Qt::blue)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Gives null both when Poppler cannot load the file and when it is locked, so callers test only
// the pointer.
std::unique_ptr<Poppler::Document> Load(const QString& path)
{
    auto document = Poppler::Document::load(path);
    return document && !document->isLocked() ? std::move(document) : nullptr;
}

// The box of the bluish pixels of a page drawn at 72 dpi: the picture, in points.
QRect BlueBox(Poppler::Page& page)
{
    // At 72 dpi one pixel is one point, so the box comes out in points measured from the page's
    // top.
    const QImage image = page.renderToImage(72.0, 72.0);
    // Starts as a null rect, which the union with the first match replaces. The box grows to the
    // bounding rectangle of all matches and stays empty when no pixel matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only strongly blue pixels count, so the black header text and the white page stay
            // out of the box.
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Writes a shell script and makes it readable, writable and executable by the owner only. It
// returns the path so it can be handed to SetProgram or run directly.
QString WriteScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(PdfPages, PicturesArePlacedByTheirLargerRatio)
{
    // The numbers imply an area 515 points wide from x 40 and 740 high from y 60, centred on x
    // 297.5 and y 490. For 1000x1400, 515/1000 = 0.515 is below 740/1400 ≈ 0.529, so the width
    // rule applies and the height is 721. Centring would put the top at 490 + 360.5 = 850.5, past
    // 800, so y becomes 800 - 721 = 79.
    struct Case {
        int w, h;
        double x, y, scale;
    } cases[] = {
        {1024, 768, 40.0, 490.0 - 768 * (515.0 / 1024) / 2, 515.0 / 1024},   // width-limited
        {600, 1200, 297.5 - 600 * (740.0 / 1200) / 2, 60.0, 740.0 / 1200},   // height-limited
        {515, 740, 40.0, 60.0, 1.0},                                          // equal ratios: width rule, in the area
        {103, 148, 40.0, 60.0, 5.0},                                          // small: enlarged to the area
        {1000, 1400, 40.0, 800.0 - 1400 * 0.515, 0.515},                      // nearly equal: kept below the top
        {100, 10, 40.0, 490.0 - 51.5 / 2, 5.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const PdfPlacement at = PlacePdfPicture(c.w, c.h);
        EXPECT_NEAR(at.x, c.x, 1e-6);
        EXPECT_NEAR(at.y, c.y, 1e-6);
        EXPECT_NEAR(at.scale, c.scale, 1e-9);
    }
    // A zero width gives a scale of 0 instead of a division by zero.
    EXPECT_EQ(PlacePdfPicture(0, 10).scale, 0.0);
}

TEST(PdfPages, PicturesAreDrawnAtTwoPixelsAPointOfTheSizeTheyArePlacedAt)
{
    // The drawn size is twice the placed size in points, rounded. For 1920x1080 the scale is
    // 515/1920, so 1080 × 515/1920 ≈ 289.7 points, doubled to 579 pixels. For 1024x768 it is
    // 386.25 doubled to 772.5, which gives 773.
    struct Case {
        QSize page, drawn;
    } cases[] = {
        {{1920, 1080}, {1030, 579}},   // the area's width, 515 points
        {{1024, 768}, {1030, 773}},
        {{600, 1200}, {740, 1480}},    // the area's height, 740 points
        {{103, 148}, {1030, 1480}},    // small: enlarged as it is placed
        {{0, 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page.width()) + "x" + std::to_string(c.page.height()));
        EXPECT_EQ(PdfPictureSize(c.page.width(), c.page.height()), c.drawn);
        // The free function and the desktop services' method must give the same size.
        EXPECT_EQ(DesktopExportServices().PdfPictureSize(c.page), c.drawn);
        if (!c.drawn.isEmpty()) {
            // Placing the drawn size again must give half a point per pixel; the rounding above
            // keeps it within 0.001.
            EXPECT_NEAR(PlacePdfPicture(c.drawn.width(), c.drawn.height()).scale, 0.5, 0.001);
        }
    }
}

TEST(PdfPages, PagesReadBackWithHeadersAndPictureBoxes)
{
    const QString path = testsupport::scratchDir() + "/out.pdf";
    // 1024 x 768, 600 x 1200, a small one, an unreadable one.
    const QList<QImage> pictures{Solid(1024, 768), Solid(600, 1200), Solid(103, 148), QImage()};
    // The null fourth picture still yields a page, with its header but no picture.
    ASSERT_TRUE(WritePdfPages(path, int(pictures.size()), [&](int i) { return pictures[i]; }));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(8).startsWith("%PDF-1.4"));
    auto document = Load(path);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 4);
    // Boxes in points from the top: PDF y from the bottom, less the height.
    const double s1 = 515.0 / 1024, s2 = 740.0 / 1200;
    const QRectF expected[] = {
        {40, 842 - (490 + 768 * s1 / 2), 515, 768 * s1},
        {297.5 - 600 * s2 / 2, 842 - 60 - 740, 600 * s2, 740},
        {40, 842 - 60 - 740, 515, 740},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto page = document->page(i);
        ASSERT_TRUE(page);
        // 595 x 842 points is A4.
        EXPECT_EQ(page->pageSizeF(), QSizeF(595, 842));
        // Each page carries its number and the total, and the first text box sits near x 510,
        // toward the right edge.
        const QString header = QStringLiteral("Page:%1 / 4").arg(i + 1);
        EXPECT_TRUE(page->text(QRectF()).contains(header)) << page->text(QRectF()).toStdString();
        const auto boxes = page->textList();
        ASSERT_FALSE(boxes.empty());
        EXPECT_NEAR(boxes.front()->boundingBox().left(), 510.0, 1.5);
        const QRect box = BlueBox(*page);
        if (i == 3) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        EXPECT_NEAR(box.left(), expected[i].left(), 1.5);
        EXPECT_NEAR(box.top(), expected[i].top(), 1.5);
        EXPECT_NEAR(box.width(), expected[i].width(), 2.0);
        EXPECT_NEAR(box.height(), expected[i].height(), 2.0);
    }
}

// An empty list never calls the function and still writes a loadable PDF. A path in a folder that
// does not exist makes the write return false.
TEST(PdfPages, AnEmptyListGivesAPdfWithoutPagesAndBadPathsFail)
{
    const QString dir = testsupport::scratchDir();
    ASSERT_TRUE(WritePdfPages(dir + "/empty.pdf", 0, {}));
    auto document = Load(dir + "/empty.pdf");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->numPages(), 0);
    EXPECT_FALSE(WritePdfPages(dir + "/no/such/folder/x.pdf", 1, [](int) { return Solid(10, 10); }));
}

TEST(FlatOdf, SlidesPlacePicturesByTheirLargerRatio)
{
    // The slide is 720x540 points. 1440x540 is limited by width at scale 0.5, so it is 270 high
    // and centred at y 270 - 135 = 135. 360x540 fills the height and is centred at x 180.
    struct Case {
        QSize picture;
        QRectF frame;
    } cases[] = {
        {{1440, 540}, {0, 270 - 540 / 4.0, 720, 270}},   // twice as wide as the slide: full width
        {{360, 540}, {360 - 180, 0, 360, 540}},          // narrow: full height
        {{720, 540}, {0, 0, 720, 540}},                  // equal ratios
        {{72, 54}, {0, 0, 720, 540}},                    // small: enlarged
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlidePlacement(c.picture), c.frame);
    // An empty picture size gives a null frame.
    EXPECT_TRUE(SlidePlacement(QSize()).isNull());
}

TEST(FlatOdf, DocumentsCarryOnlyPicturesThatLoad)
{
    const QString dir = testsupport::scratchDir();
    Solid(64, 48).save(dir + "/a.png");
    // An empty file that no image reader can load.
    QFile(dir + "/bad.png").open(QIODevice::WriteOnly);
    // Starting at -1 shows that both counts were written by the calls.
    int slides = -1, pages = -1;
    const QByteArray fodp = FlatPresentation({dir + "/a.png", dir + "/bad.png", dir + "/a.png"}, &slides);
    const QByteArray fodt = FlatTextDocument({dir + "/bad.png", dir + "/a.png"}, &pages);
    EXPECT_EQ(slides, 2);
    EXPECT_EQ(pages, 1);
    // Only loadable pictures count: 2 of 3 slides and 1 of 2 text pages. The 64x48 picture's frame
    // is 17 cm wide and 17 × 48/64 = 12.75 cm high.
    EXPECT_EQ(fodp.count("<draw:page "), 2);
    EXPECT_EQ(fodt.count("<draw:frame "), 1);
    EXPECT_TRUE(fodt.contains("svg:width=\"17.000cm\" svg:height=\"12.750cm\""));
    FlatPresentation({dir + "/bad.png"}, &slides);
    EXPECT_EQ(slides, 0);
}

TEST(PdfPictures, PagesFitTheScreen)
{
    // The page is scaled by the smaller of the two screen-to-page ratios. For 595x842 on
    // 1920x1080, 1080/842 ≈ 1.283 gives a width of 763.2, which becomes 763. A zero, infinite or
    // empty input gives an empty size. In the last row the width would round to 0 but is kept at
    // 1.
    struct Case {
        QSizeF page;
        QSize screen, fitted;
    } cases[] = {
        {{595, 842}, {1920, 1080}, {763, 1080}},
        {{720, 540}, {1920, 1080}, {1440, 1080}},
        {{1000, 100}, {1920, 1080}, {1920, 192}},
        {{0, 842}, {1920, 1080}, {}},
        {{595, std::numeric_limits<double>::infinity()}, {1920, 1080}, {}},
        {{595, 842}, {}, {}},
        {{1e-9, 1e9}, {100, 100}, {1, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPageToScreen(c.page, c.screen), c.fitted);
}

// Three A4 pages fitted to 320x240 are 240 × 595/842 ≈ 169.6, so 170 wide. The callback gets a
// page index from 0 and returns the path to write.
TEST(PdfPictures, EveryPageBecomesANamedPicture)
{
    const QString dir = testsupport::scratchDir();
    ASSERT_TRUE(WritePdfPages(dir + "/in.pdf", 3, [](int) { return Solid(100, 100); }));
    QStringList names;
    const int n = PdfToPictures(dir + "/in.pdf", QSize(320, 240), [&](int i) {
        names << dir + QStringLiteral("/p%1.jpg").arg(i + 1);
        return names.last();
    });
    EXPECT_EQ(n, 3);
    for (const QString& name : names)
        EXPECT_EQ(QImageReader(name).size(), QSize(170, 240)) << name.toStdString();
    // A missing file and bytes that are not a real PDF both give no pictures.
    EXPECT_EQ(PdfToPictures(dir + "/missing.pdf", QSize(320, 240), [](int) { return QString(); }), 0);
    EXPECT_EQ(PdfBytesToPictures("%PDF-1.4 garbage", QSize(320, 240), [](int) { return QString(); }), 0);
}

TEST(PdfPictures, PagesPastThePixelBudgetAreNotDrawn)
{
    const QString dir = testsupport::scratchDir();
    ASSERT_TRUE(WritePdfPages(dir + "/in.pdf", 10, [](int) { return Solid(100, 100); }));
    // One A4 page drawn for a 320x240 screen is 170 × 240 = 40800 pixels.
    const int64_t page = 170 * 240;
    struct Case {
        int64_t budget;
        int written, leftOut;
    } cases[] = {{-1, 10, 0}, {3 * page, 3, 7}, {3 * page - 1, 2, 8}, {0, 0, 10}};
    for (const Case& c : cases) {
        int drawn = 0;
        int leftOut = -1;
        EXPECT_EQ(PdfToPictures(dir + "/in.pdf", QSize(320, 240), [&](int i) {
            ++drawn;
            return dir + QStringLiteral("/p%1.jpg").arg(i);
        }, c.budget, &leftOut), c.written) << c.budget;
        EXPECT_EQ(drawn, c.written);
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

// The converter stands in for the office suite: it copies its input to the output asked for.
class DesktopExportTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        desktop.SetScreenSize(QSize(320, 240));
        desktop.Converter().SetProfileFolder(dir + "/profile");
        // After shift 7, $1 is the eighth argument (the format), $3 the tenth (the output folder)
        // and $4 the eleventh (the source). The script copies the source there under its own base
        // name with the format as extension.
        desktop.Converter().SetProgram(WriteScript(dir + "/tmp/office",
                                                   "shift 7\nf=$1\nout=$3\nin=$4\nb=$(basename \"$in\")\n"
                                                   "cp \"$in\" \"$out/${b%.*}.$f\"\n"));
        // Makes these desktop services the ones each FileNode in the test uses.
        FileNode::SetExportServices(&desktop);
    }
    DesktopExportServices desktop;
};

// A disk that fills up during a PDF or office export keeps the file that was there, byte for
// byte, and says so; with room the new file takes its place.
TEST_F(DesktopExportTest, PdfAndOfficeExportsKeepTheOldFileWhenTheDiskIsFull)
{
    AddPages(2);
    struct Case {
        const char* typed;
        int entry;
        const char* target;
    } cases[] = {
        {"x.pdf", 6, "x.pdf"}, {"deck", 7, "deck.ppt"}, {"deck", 8, "deck.pptx"},
        {"word", 9, "word.doc"}, {"word", 10, "word.docx"},
    };
    const QByteArray old = "the file that was there";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const QString target = dir + "/" + c.target;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        doc.messages.clear();
        // Only the target's disk is full: the work files are written.
        SetWholeFileSpaceForTests(64, "/" + QString(c.target));
        doc.exportName = dir + "/" + c.typed;
        doc.exportEntry = c.entry;
        doc.Export();
        SetWholeFileSpaceForTests(-1);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        f.close();
        EXPECT_EQ(doc.messages, QStringList{FileNode::SaveFailedText(ENOSPC)});
        // Nothing but the target itself may match its name, so no work copy is left beside it.
        EXPECT_EQ(QDir(dir).entryList({QString(c.target) + "*"}, QDir::Files), QStringList{c.target});

        doc.Export();
        // Messages are cleared only at the loop's start, so one message means the export with room
        // added none.
        EXPECT_TRUE(doc.messages.size() == 1);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        f.close();
        EXPECT_NE(now, old);
        // The copying script hands back the flat ODF work file, so office outputs contain its
        // office:document text.
        if (c.entry == 6)
            EXPECT_TRUE(now.startsWith("%PDF-1.4"));
        else
            EXPECT_TRUE(now.contains("office:document")) << now.left(200).toStdString();
    }
    // progress is never cleared across the ten exports, yet it must hold just these two texts, in
    // this order.
    EXPECT_EQ(doc.progress, (QStringList{FileNode::ExportingText(), FileNode::ConvertingText()}));
}

// Every way a page or the lesson leaves the program as another type, over the files that
// were there, on a small file system without a byte left: each says it failed, keeps every
// old file whole and leaves nothing beside them.
TEST_F(DesktopExportTest, EveryExportOnAFullFileSystemIsSaidAndKeepsTheOldFiles)
{
    testsupport::SmallFileSystem small(256);
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    // Pages drawn full: each picture takes more than the page of the disk an old file
    // holds, into which a picture could be written in place.
    for (int p = 0; p < 3; ++p) {
        // Eighty strokes per page, at spots spread by multiplying by 37 and 53 within 280 by 200.
        // They make each picture too large to fit where an old file was.
        doc.NewPage(Color(255, 250, 250, 255));
        for (int s = 0; s < 80; ++s)
            doc.AddObjectToPage(richdoc::Freehand(1, (s * 37) % 280, (s * 53) % 200, 8));
    }
    struct Case {
        const char* name;
        bool page;   // Save Page; else Save as
        const char* typed;
        int entry;
        QStringList replaced;
    } cases[] = {
        {"Save Page, PNG", true, "page.png", 6, {"page.png"}},
        {"Save Page, JPEG", true, "page", 2, {"page.jpg"}},
        {"Save as PNG", false, "p", 5, {"p_0.png", "p_1.png", "p_2.png"}},
        {"Save as BMP", false, "p", 1, {"p_0.bmp", "p_1.bmp", "p_2.bmp"}},
        {"Save as JPEG", false, "p", 2, {"p_0.jpg", "p_1.jpg", "p_2.jpg"}},
        {"Save as GIF", false, "p", 3, {"p_0.gif", "p_1.gif", "p_2.gif"}},
        {"Save as TIFF", false, "p", 4, {"p_0.tif", "p_1.tif", "p_2.tif"}},
        {"Save as HTML", false, "a.htm", 11, {"a.htm", "a-00.jpg", "a-01.jpg", "a-02.jpg"}},
        {"Save as PDF", false, "x.pdf", 6, {"x.pdf"}},
        {"Save as PowerPoint", false, "deck", 8, {"deck.pptx"}},
        {"Save as Word", false, "word", 10, {"word.docx"}},
    };
    // The exact listing expected after every case, hidden files included: each old file and the
    // .filler that is to be there after Fill.
    QStringList all{".filler"};
    for (const Case& c : cases)
        for (const QString& name : c.replaced) {
            ASSERT_TRUE(testsupport::WritePlain(small.Path() + "/" + name, "the old " + name.toUtf8()));
            all << name;
        }
    all.sort();
    // Fill takes every free byte, so any new write to the small file system runs out of room.
    ASSERT_TRUE(small.Fill());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.messages.clear();
        doc.exportName = small.Path() + "/" + c.typed;
        doc.exportEntry = c.entry;
        if (c.page)
            doc.SavePageImage();
        else
            doc.Export();
        // value() gives an empty string when there are no messages, so a silent failure fails the
        // comparison instead of indexing past the end.
        EXPECT_EQ(doc.messages.value(doc.messages.size() - 1), FileNode::SaveFailedText(ENOSPC));
        for (const QString& name : c.replaced)
            EXPECT_EQ(testsupport::ReadWhole(small.Path() + "/" + name), "the old " + name.toUtf8()) << name.toStdString();
        // The listing must match the one before, so no partly written or work file is left behind.
        EXPECT_EQ(QDir(small.Path()).entryList(QDir::Files | QDir::Hidden), all);
    }
}

// A PDF import draws its pages at the page picture's size and stops where the document's
// pictures would pass their budget: the first pages come, the rest are refused with a word.
TEST_F(DesktopExportTest, APdfImportStopsAtThePicturesBudget)
{
    ASSERT_TRUE(WritePdfPages(dir + "/long.pdf", 12, [](int) { return Solid(100, 100); }));
    AddPages(1);
    const int64_t page = 170 * 240;
    // The budget is ten pixels over three pages of 40800. One more page would pass it, and
    // PicturePixels must come out at exactly three pages.
    FileNode::SetPictureBudgetForTests(3 * page + 10);
    doc.ImportFiles({dir + "/long.pdf"});
    // The existing page plus three imported gives four; 12 - 3 leaves 9 left out.
    EXPECT_EQ(doc.GetPageCount(), 4);
    EXPECT_EQ(desktop.PagesLeftOut(), 9);
    EXPECT_EQ(doc.PicturePixels(), 3 * page);
    EXPECT_EQ(doc.messages, QStringList{FileNode::PagesLeftOutText()});
    auto* first = dynamic_cast<PageNode_Image*>(doc.GetPage(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetImage()->size(), QSize(170, 240));
    // The import's work folder under tmp is removed afterwards.
    EXPECT_FALSE(QFileInfo::exists(dir + "/tmp/Inkora"));
}

TEST(DesktopServices, APdfImportsWithoutTheOfficeSuite)
{
    const QString dir = testsupport::scratchDir();
    // Work files go under the scratch folder; the empty value set at the end undoes this.
    SetPrivateTempFolderForTests(dir + "/");
    ASSERT_TRUE(WritePdfPages(dir + "/in.pdf", 3, [](int) { return Solid(100, 100); }));
    DesktopExportServices services;
    services.SetScreenSize(QSize(320, 240));
    services.Converter().SetProgram(dir + "/no-such-office");
    QDir().mkpath(dir + "/work");
    // A PDF is drawn without the office program, and returns 0. Later pages get "(2)" and "(3)"
    // before the extension, which sort ahead of "temp.jpg".
    EXPECT_EQ(services.ConvertDocument(dir + "/in.pdf", dir + "/work/temp.jpg"), 0);
    EXPECT_EQ(QDir(dir + "/work").entryList(QDir::Files),
              (QStringList{"temp(2).jpg", "temp(3).jpg", "temp.jpg"}));
    // Office documents need the suite: nothing, and no file.
    QFile(dir + "/in.odt").open(QIODevice::WriteOnly);
    // An office document needs the suite, so the missing program gives a non-zero result. The
    // calls that follow give 0 and create no file.
    EXPECT_NE(services.ConvertDocument(dir + "/in.odt", dir + "/work2/temp.jpg"), 0);
    EXPECT_EQ(services.PowerPointSlidesToImages(dir + "/in.ppt", dir + "/work/slide"), 0);
    EXPECT_EQ(services.PowerPointFromPages({dir + "/work/temp.jpg"}, dir + "/out.pptx", "pptx"), 0);
    EXPECT_EQ(services.WordRunAddPictures(dir + "/out.docx", "docx", {dir + "/work/temp.jpg"}), 0);
    EXPECT_FALSE(QFile::exists(dir + "/out.pptx"));
    EXPECT_FALSE(QFile::exists(dir + "/out.docx"));
    SetPrivateTempFolderForTests({});
}

TEST(Printing, PicturesFitThePrintableArea)
{
    // For a 200x300 area and a 400x100 picture the scale is 0.5, giving 200x50 centred at y (300 -
    // 50)/2 = 125. 100x600 also scales by 0.5, giving 50x300 at x 75. An empty area or picture
    // gives a null rect.
    struct Case {
        QRectF area;
        QSizeF picture;
        QRectF fitted;
    } cases[] = {
        {{0, 0, 200, 300}, {400, 100}, {0, 125, 200, 50}},      // wider: full width, centred vertically
        {{0, 0, 200, 300}, {100, 600}, {75, 0, 50, 300}},       // taller: full height, centred horizontally
        {{10, 20, 200, 100}, {20, 10}, {10, 20, 200, 100}},     // same proportions, enlarged
        {{0, 0, 200, 300}, {}, {}},
        {{}, {10, 10}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintFit(c.area, c.picture), c.fitted);
}

TEST(Printing, APagePrintsIntoAPdfFile)
{
    const QString path = testsupport::scratchDir() + "/printed.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    ASSERT_TRUE(PrintPictureOn(printer, Solid(1920, 1080)));
    auto document = Load(path);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 1);
    auto page = document->page(0);
    const QRect box = BlueBox(*page);
    // A4 less 20 mm margins: 481.9 points wide, the picture centred vertically.
    const double mm = 72.0 / 25.4;
    EXPECT_NEAR(box.left(), 20 * mm, 1.5);
    EXPECT_NEAR(box.width(), 170 * mm, 2.0);
    EXPECT_NEAR(box.height(), 170 * mm * 1080 / 1920, 2.0);
    EXPECT_NEAR(box.center().y(), 842 / 2.0, 2.0);
    // Printing a null image reports failure.
    EXPECT_FALSE(PrintPictureOn(printer, QImage()));
}

TEST(Mail, TheMailProgramGetsTheFileAsAnArgument)
{
    const QString dir = testsupport::scratchDir();
    // Written whole, then renamed, so the test never reads half of it.
    const QString stub = WriteScript(dir + "/xdg-email",
                                     "for a in \"$@\"; do echo \"$a\"; done > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\nexit 0\n");
    // The space, the semicolon and $(x) must reach the program inside one argument, unchanged.
    const QString file = dir + "/a b;$(x).inkd";
    QFile(file).open(QIODevice::WriteOnly);
    // 0 means the program was started.
    EXPECT_EQ(MailWithProgram(file, stub), 0u);
    QFile args(stub + ".args");
    testsupport::WaitFor([&] { return args.exists(); }, 10000);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), ("--attach\n" + file + "\n").toUtf8());

    // A path that does not exist and a name not found on the path both give kNoMailProgram.
    EXPECT_EQ(MailWithProgram(file, dir + "/none"), kNoMailProgram);
    EXPECT_EQ(MailWithProgram(file, "no-such-mail-program-here"), kNoMailProgram);
}

// The call returns while the program runs; its failure, however late, is handed on.
TEST(Mail, AFailureAfterTheStartComesLater)
{
    const QString dir = testsupport::scratchDir();
    const QString file = dir + "/a.inkd";
    QFile(file).open(QIODevice::WriteOnly);
    struct Case {
        const char* script;
        unsigned code;
    };
    // Each program waits until the test lets it go, so it is still running when the call returns.
    const QByteArray wait = "for i in $(seq 400); do [ -e \"$0.go\" ] && break; sleep 0.05; done\n";
    const Case cases[] = {{"exit 3\n", 3u}, {"exit 0\n", 0u}, {"kill -9 $$\n", kMailProgramCrashed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const QString program = WriteScript(dir + "/mailer", wait + c.script);
        QFile::remove(program + ".go");
        QList<unsigned> codes;
        // The call returns 0 while the script still waits. Later results go only to the callback.
        EXPECT_EQ(MailWithProgram(file, program, [&](unsigned code) { codes << code; }), 0u);
        // Events are served once and nothing may have arrived, since the program has not ended.
        QCoreApplication::processEvents();
        EXPECT_TRUE(codes.isEmpty());
        QFile(program + ".go").open(QIODevice::WriteOnly);
        // A failure gets up to 10 s to arrive. Exit 0 reports nothing, so the shorter 1.5 s wait
        // only confirms that silence. A kill -9 is reported as kMailProgramCrashed.
        testsupport::WaitFor([&] { return !codes.isEmpty(); }, c.code ? 10000 : 1500);
        EXPECT_EQ(codes, c.code ? QList<unsigned>{c.code} : QList<unsigned>{});
    }
}

// The program's own xdg-email on a desktop without a mail client or browser, from "Send
// Email" as the document runs it: the failure reaches the user as a message.
TEST(Mail, SendEmailWithoutAMailClientShowsTheFailure)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        GTEST_SKIP() << "needs xdg-email (xdg-utils)";
    const QString dir = testsupport::scratchDir();
    QDir().mkpath(dir + "/tmp");
    // Owner-only permissions on the private temp folder the mail file goes through.
    QFile::setPermissions(dir + "/tmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetPrivateTempFolderForTests(dir + "/tmp/");
    // These three values are saved here and put back at the end. HOME points into scratch, BROWSER
    // is a program that fails, and no desktop is named, so xdg-email has nothing to hand the mail
    // to.
    const QByteArray home = qgetenv("HOME"), browser = qgetenv("BROWSER"), desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("HOME", dir.toLocal8Bit());
    qputenv("BROWSER", "false");
    qunsetenv("XDG_CURRENT_DESKTOP");
    DesktopExportServices services;
    FileNode::SetExportServices(&services);
    {
        ExportDoc doc;
        doc.defaultFolder = dir;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.SendByMail();
        // Up to 60 s for the failure to come back as exactly one message with a non-zero code.
        EXPECT_TRUE(testsupport::WaitFor([&] { return !doc.messages.isEmpty(); }, 60000));
        ASSERT_EQ(doc.messages.size(), 1);
        EXPECT_TRUE(doc.messages[0].startsWith("CreateDispatch() failed w/error 0x")) << doc.messages[0].toStdString();
        EXPECT_NE(doc.messages[0], "CreateDispatch() failed w/error 0x00000000");
    }
    FileNode::SetExportServices(nullptr);
    SetPrivateTempFolderForTests({});
    qputenv("HOME", home);
    qputenv("BROWSER", browser);
    // A variable that was unset before stays unset.
    if (!desktop.isEmpty())
        qputenv("XDG_CURRENT_DESKTOP", desktop);
}

// Whether the process is gone (or a zombie) within a second.
bool ProcessEnds(pid_t pid)
{
    // 50 tries of 20 ms make the one second. kill with signal 0 fails once the process is gone.
    for (int i = 0; i < 50; ++i) {
        if (::kill(pid, 0) != 0)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // In /proc stat the state letter follows ") " after the command name; Z is a zombie.
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            return true;   // a zombie is dead already
        QThread::msleep(20);
    }
    return false;
}

TEST(OfficeConverterLimits, AHangingConverterIsKilledWithItsHelpers)
{
    const QString dir = testsupport::scratchDir();
    // It starts a helper in its own group and hangs; both must go.
    const QString hang = WriteScript(dir + "/soffice", "sleep 300 &\necho $! > \"$0.child\"\nsleep 300\n");
    QFile(dir + "/in.odt").open(QIODevice::WriteOnly);
    OfficeConverter converter;
    converter.SetProgram(hang);
    converter.SetProfileFolder(dir + "/profile");
    // 500 ms: the conversion must give nothing and report TimedOut well within 5 s.
    converter.SetTimeout(500);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(converter.Convert(dir + "/in.odt", "pdf", dir + "/out").isEmpty());
    EXPECT_TRUE(converter.TimedOut());
    EXPECT_LT(t.elapsed(), 5000);
    QFile child(hang + ".child");
    ASSERT_TRUE(child.open(QIODevice::ReadOnly));
    const pid_t pid = child.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ProcessEnds(pid));
    EXPECT_TRUE(QFileInfo(dir + "/profile").isDir());
    // The profile folder is created even for a failed run, and neither group nor others may read
    // it.
    EXPECT_EQ(QFileInfo(dir + "/profile").permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

// A conversion on a worker thread is stopped with its helpers when the program ends.
TEST(OfficeConverterLimits, StopAllEndsAConversionOnAnotherThread)
{
    const QString dir = testsupport::scratchDir();
    const QString hang = WriteScript(dir + "/soffice", "sleep 300 &\necho $! > \"$0.child\"\nsleep 300\n");
    QFile(dir + "/in.odt").open(QIODevice::WriteOnly);
    // A non-empty start value shows that Convert really returned and gave an empty result.
    QString result = QStringLiteral("unset");
    std::thread worker([&] {
        OfficeConverter converter;
        converter.SetProgram(hang);
        converter.SetProfileFolder(dir + "/profile");
        result = converter.Convert(dir + "/in.odt", "pdf", dir + "/out");
    });
    QFile child(hang + ".child");
    // Waits up to 250 × 20 ms for the helper's pid file, then 50 ms more so its number is fully
    // written.
    for (int i = 0; i < 250 && !child.exists(); ++i)
        QThread::msleep(20);
    QThread::msleep(50);
    ASSERT_TRUE(child.open(QIODevice::ReadOnly));
    const pid_t pid = child.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    QElapsedTimer t;
    t.start();
    // Called from another thread than the one converting; it must end the hanging program and its
    // helper so that join returns.
    OfficeConverter::StopAll();
    worker.join();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(ProcessEnds(pid));
}

TEST(OfficeConverterLimits, AConverterThatWritesNothingOrFailsGivesNothing)
{
    const QString dir = testsupport::scratchDir();
    QFile(dir + "/in.odt").open(QIODevice::WriteOnly);
    OfficeConverter converter;
    converter.SetProfileFolder(dir + "/profile");
    converter.SetProgram(WriteScript(dir + "/quiet", "exit 0\n"));
    EXPECT_TRUE(converter.Convert(dir + "/in.odt", "pdf", dir + "/out").isEmpty());
    // A file in the output folder does not count when the program exits non-zero.
    converter.SetProgram(WriteScript(dir + "/failing", "echo x > \"${10}/in.pdf\"\nexit 1\n"));
    EXPECT_TRUE(converter.Convert(dir + "/in.odt", "pdf", dir + "/out").isEmpty());
    // The arguments as a list: the output folder is the tenth, the source the eleventh.
    converter.SetProgram(WriteScript(dir + "/good", "shift 9\necho pdf > \"$1/in.pdf\"\nexit 0\n"));
    EXPECT_EQ(converter.Convert(dir + "/in.odt", "pdf", dir + "/out"), dir + "/out/in.pdf");
    converter.SetProgram(dir + "/none");
    // A program path that does not exist makes the converter unavailable, and Convert gives
    // nothing.
    EXPECT_FALSE(converter.IsAvailable());
    EXPECT_TRUE(converter.Convert(dir + "/in.odt", "pdf", dir + "/out").isEmpty());
}

// A conversion that outlasts its time is stopped, and the user is told so: on export and on
// import alike.
TEST_F(DesktopExportTest, AConversionThatTakesTooLongIsSaid)
{
    desktop.Converter().SetProgram(WriteScript(dir + "/tmp/slow-office", "sleep 30\n"));
    // 300 ms against a 30 s sleep, so both conversions are stopped.
    desktop.Converter().SetTimeout(300);
    AddPages(1);
    doc.exportName = dir + "/word";
    doc.exportEntry = 10;
    doc.Export();
    EXPECT_FALSE(QFileInfo::exists(dir + "/word.docx"));
    QFile(dir + "/lesson.odt").open(QIODevice::WriteOnly);
    doc.ImportFiles({dir + "/lesson.odt"});
    // The timed-out import adds no page, and the export and the import each add one timed-out
    // message.
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.messages, QStringList(2, FileNode::ConversionTimedOutText()));
}
