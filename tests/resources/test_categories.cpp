// The categories on a temporary library: listings, drags, opening, the page index on a
// real document, figure sets and custom selections, and the classification popups.
#include "FigureKinds.h"
#include "FileNode.h"
#include "PageNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "ResFixture.h"
#include "ResIndexDlg.h"
#include "ResReaders.h"
#include "SafeOpener.h"
#include "picturefixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QPainter>

namespace {

std::unique_ptr<PenNode> Stroke(int x0, int y0, int x1, int y1)
{
    std::unique_ptr<PenNode> node = CreatePenNode(PenNodeType::Curve);
    node->AddPointXY(x0, y0, 1, 10);
    node->AddPointXY(x1, y1, 0, 20);
    node->RecalcBounds();
    return node;
}

class CategoryTest : public ResTest {
protected:
    template <class T>
    std::unique_ptr<T> Make(FileNode* document = nullptr)
    {
        auto res = std::make_unique<T>();
        res->SetOwner(&sink, document);
        res->SetRect(RectLTRB(25, 35, 1895, 170));
        res->Load();
        return res;
    }
    // Press on a cell, move out of it and release: one drag.
    void DragOut(CBaseRes& res, int index)
    {
        const RectLTRB cell = res.GetItemRect(index);
        res.OnLButtonDown(cell.left + 10, cell.top + 10);
        res.OnMouseMove(cell.left + 10, 5);
        res.OnLButtonUp(cell.left + 10, 5);
    }
};

} // namespace

TEST_F(CategoryTest, ToolsListProgramsThenShortcutsAndStartOnPress)
{
    const QString tools = lib + "/AuxiliaryToolsRes";
    for (const char* name : {"Ruler.Lnk", "Notes.lnk", "Calc.exe", "Big.EXE", "Other.LNK", "readme.txt"})
        Write(tools + "/" + name, "[Shortcut]\nTarget=Formavia\n");
    auto res = Make<CAuxiliaryTools>();
    EXPECT_EQ(res->Items(), QStringList({"Calc.exe", "Notes.lnk", "Ruler.Lnk"}));
    EXPECT_EQ(res->ProgramOf(0), tools + "/Calc.exe");
    EXPECT_EQ(res->ProgramOf(1), root + "/prog/Formavia");

    const RectLTRB cell = res->GetItemRect(1);
    res->OnLButtonDown(cell.left + 10, cell.top + 10);
    res->OnMouseMove(cell.left + 10, 2);   // no drag for tools
    res->OnLButtonUp(cell.left + 10, 2);
    res->OnLButtonDown(cell.left + 10, cell.top + 10);   // again, while selected
    res->OnLButtonUp(cell.left + 10, cell.top + 10);
    ASSERT_EQ(sink.launched.size(), 2u);
    EXPECT_EQ(sink.launched[0], root + "/prog/Formavia");
    EXPECT_TRUE(sink.drags.empty());

    // The delete icon of the selected tool deletes it without starting it.
    const RectLTRB zone = CBaseRes::DeleteZone(cell);
    res->OnLButtonDown(zone.left + 2, zone.top + 2);
    EXPECT_EQ(sink.launched.size(), 2u);
    EXPECT_EQ(res->Items(), QStringList({"Calc.exe", "Ruler.Lnk"}));
    EXPECT_FALSE(QFileInfo::exists(tools + "/Notes.lnk"));
}

TEST_F(CategoryTest, WebShortcutsOpenTheirAddressOnly)
{
    Write(lib + "/NetRes/News.url", "[InternetShortcut]\nURL=https://news.example/\n");
    Write(lib + "/NetRes/Evil.url", "[InternetShortcut]\nURL=file:///bin/sh\n");
    std::vector<QUrl> opened;
    SetDesktopOpenerForTests([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    auto res = Make<CNetRes>();
    ASSERT_EQ(res->Items(), QStringList({"Evil.url", "News.url"}));
    res->OnLButtonDown(1800, 60);   // empty space opens nothing
    const RectLTRB news = res->GetItemRect(1);
    res->OnLButtonDown(news.left + 10, news.top + 10);
    const RectLTRB evil = res->GetItemRect(0);
    res->OnLButtonDown(evil.left + 10, evil.top + 10);
    SetDesktopOpenerForTests({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://news.example/"));
    EXPECT_EQ(sink.errors.size(), 1u);
}

// A picture drags with its thumbnail (a blank card until that has come) and its path: the
// picture itself is read where it is dropped.
TEST_F(CategoryTest, PicturesDragByValue)
{
    WritePng(lib + "/PicRes/b.png", 210, 100);
    Write(lib + "/PicRes/a.png", "not a picture");
    auto res = Make<CImageRes>();
    ASSERT_EQ(res->Items(), QStringList({"b.png"}));
    DragOut(*res, 0);
    ASSERT_EQ(sink.drags.size(), 1u);
    EXPECT_EQ(sink.drags[0].first, ResDrag_Picture);
    EXPECT_EQ(sink.drags[0].second.toString(), lib + "/PicRes/b.png");
    // The cell of 160 x 90 on this screen fits the picture in 145 x 75.
    EXPECT_EQ(sink.lastImageSize, QSize(145, 75));
    res->Thumbnails().Finish();
    DragOut(*res, 0);
    ASSERT_EQ(sink.drags.size(), 2u);
    EXPECT_EQ(sink.drags[1].second.toString(), lib + "/PicRes/b.png");
    EXPECT_EQ(sink.lastImageSize, QSize(145, 69));
}

namespace {

// The strip's picture: its cells drawn on white.
QImage DrawnStrip(CBaseRes& res)
{
    QImage canvas(1920, 170, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter g(&canvas);
    res.DrawItems(g);
    return canvas;
}

// The colour in the middle of a cell.
QColor CellMiddle(const QImage& strip, const RectLTRB& cell)
{
    return strip.pixelColor((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
}

// Across a drawing of red and green halves, inside its cell's frame: red, green and white
// only but for the pixel or two of each edge, as no small picture enlarged shows.
void ExpectSharpHalves(const QImage& strip, const RectLTRB& cell)
{
    int red = 0, green = 0, between = 0;
    for (int x = cell.left + 3; x < cell.right - 3; ++x) {
        const QColor c = strip.pixelColor(x, cell.top + 20);
        red += c == QColor(Qt::red);
        green += c == QColor(Qt::green);
        between += c != QColor(Qt::red) && c != QColor(Qt::green) && c != QColor(Qt::white);
    }
    EXPECT_GE(red, 55);
    EXPECT_GE(green, 55);
    EXPECT_LE(between, 3);
}

} // namespace

// Each thumbnail is decoded once, on a worker, and kept across loads of the folder; a
// changed file is decoded afresh. Meanwhile the cell shows a blank card. A drawing's is
// drawn there too, to fill its box sharp however small the drawing is.
TEST_F(CategoryTest, PictureThumbnailsAreMadeOnceAndKeptUntilTheirFileChanges)
{
    WritePng(lib + "/PicRes/a.png", 300, 200);
    WritePng(lib + "/PicRes/b.png", 120, 80);
    Write(lib + "/PicRes/c.svg", picturefix::QuartersDrawing("width=\"16\" height=\"10\" viewBox=\"0 0 64 40\""));
    auto res = Make<CImageRes>();
    ASSERT_EQ(res->GetCount(), 3);
    const int before = PictureThumbnails::Decodes();
    const QImage coming = DrawnStrip(*res);
    EXPECT_EQ(CellMiddle(coming, res->GetItemRect(0)), PlaceholderCard(1, 1).pixelColor(0, 0));
    EXPECT_EQ(CellMiddle(coming, res->GetItemRect(2)), PlaceholderCard(1, 1).pixelColor(0, 0));
    const int refreshes = sink.refreshes;
    res->Thumbnails().Finish();
    EXPECT_GT(sink.refreshes, refreshes) << "the panel is drawn again when thumbnails come";
    const QImage come = DrawnStrip(*res);
    EXPECT_EQ(CellMiddle(come, res->GetItemRect(0)), QColor(Qt::red));
    ExpectSharpHalves(come, res->GetItemRect(2));
    EXPECT_EQ(PictureThumbnails::Decodes(), before + 3);

    res->Load();
    DrawnStrip(*res);
    res->SetPath(res->GetPath());
    const QImage again = DrawnStrip(*res);
    EXPECT_FALSE(res->Thumbnails().Busy());
    EXPECT_EQ(PictureThumbnails::Decodes(), before + 3);
    EXPECT_EQ(CellMiddle(again, res->GetItemRect(1)), QColor(Qt::red));

    // The same name with other pixels and another time of change.
    {
        QImage blue(120, 80, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(blue.save(lib + "/PicRes/b.png"));
        QFile file(lib + "/PicRes/b.png");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    res->Load();
    DrawnStrip(*res);
    res->Thumbnails().Finish();
    EXPECT_EQ(PictureThumbnails::Decodes(), before + 4);
    const QImage changed = DrawnStrip(*res);
    EXPECT_EQ(CellMiddle(changed, res->GetItemRect(0)), QColor(Qt::red));
    EXPECT_EQ(CellMiddle(changed, res->GetItemRect(1)), QColor(Qt::blue));
}

// A picture is listed by its header, its pixels unread: one damaged after its header is
// listed and shows no thumbnail, starts no drag; files that are no picture, or announce
// more than any picture may be, are not listed. The custom tab draws them as files. A
// drawing's header is its start: one cut off after its root element is listed by it.
TEST_F(CategoryTest, PicturesAreListedByTheirHeader)
{
    using namespace picturefix;
    const QByteArray jpeg = Encoded(Quarters(64, 40), "jpeg", 90);
    struct File {
        const char* name;
        QByteArray bytes;
        bool listed;
    } files[] = {
        {"damaged.png", PngDamagedAfterHeader(6000, 6000), true},
        {"huge.png", PngDamagedAfterHeader(100000, 100000), false},
        {"cut.jpg", JpegWithoutScan(jpeg), true},
        {"empty.png", {}, false},
        {"text.jpg", "no picture at all", false},
        {"cut.svg", CutAfterRoot(QuartersDrawing()), true},
        {"huge.svg", CutAfterRoot(QuartersDrawing("width=\"100000\" height=\"100000\"")), false},
        {"page.svg", "<?xml version=\"1.0\"?>\n<html><svg width=\"64\" height=\"40\"/></html>\n", false},
        {"far.svg", QuartersDrawing("viewBox=\"0 0 64 40\"", "<!--" + QByteArray(70 * 1024, 'x') + "-->"), false},
    };
    QStringList listed;
    for (const File& file : files) {
        Write(lib + "/PicRes/" + file.name, file.bytes);
        Write(lib + "/CustomRes/Default/" + file.name, file.bytes);
        if (file.listed)
            listed << file.name;
    }
    listed.sort();
    auto res = Make<CImageRes>();
    EXPECT_EQ(res->Items(), listed);
    DrawnStrip(*res);
    res->Thumbnails().Finish();
    const QImage strip = DrawnStrip(*res);
    for (int i = 0; i < res->GetCount(); ++i) {
        SCOPED_TRACE(res->Items()[i].toStdString());
        EXPECT_EQ(CellMiddle(strip, res->GetItemRect(i)), QColor(Qt::white));
        DragOut(*res, i);
    }
    EXPECT_TRUE(sink.drags.empty());

    auto custom = Make<CCustomRes>();
    ASSERT_EQ(custom->GetCount(), int(std::size(files)));
    DrawnStrip(*custom);
    custom->Thumbnails().Finish();
    for (int i = 0; i < custom->GetCount(); ++i)
        EXPECT_FALSE(custom->RenderItem(custom->GetItemRect(i), custom->Items()[i]).isNull()) << i;
}

// The custom tab reads its files when it lists them, never while it paints: which are
// pictures is judged then, and a figure is read and drawn once. Files changed after the
// listing show as listed until the folder is listed again.
TEST_F(CategoryTest, TheCustomTabReadsItsFilesWhenItListsThemNotWhenItPaints)
{
    RegisterFigureKinds();
    PageNode page;
    std::unique_ptr<PenNode> line = CreatePenNode(PenNodeType::Line);
    line->AddPointXY(300, 200, 1, 0);
    line->AddPointXY(400, 260, 1, 0);
    line->SetColor(Color(0, 0, 0));
    line->SetPenWidth(8.0f);
    line->RecalcBounds();
    line->SetState(StateSelected);
    page.AddObject(std::move(line));
    const QString folder = lib + "/CustomRes/Default/";
    WritePng(folder + "a.png", 120, 80);
    Write(folder + "b.png", "not a picture");
    auto res = Make<CCustomRes>();
    res->AddSelection(&page);
    ASSERT_EQ(res->GetCount(), 3);
    const QString figure = res->Items()[2];
    DrawnStrip(*res);
    res->Thumbnails().Finish();
    const QImage listed = DrawnStrip(*res);
    auto cellOf = [&res](const QImage& strip, int index) {
        const RectLTRB cell = res->GetItemRect(index);
        return strip.copy(cell.left, cell.top, cell.Width(), cell.Height());
    };
    ASSERT_EQ(CellMiddle(listed, res->GetItemRect(0)), QColor(Qt::red));
    const QImage figureCell = cellOf(listed, 2);
    int ink = 0;
    for (int y = 3; y < figureCell.height() - 3; ++y)
        for (int x = 3; x < figureCell.width() - 3; ++x)
            ink += figureCell.pixelColor(x, y).lightness() < 128;
    ASSERT_GT(ink, 100) << "the figure shows";

    // Each file now holds what another held.
    const QByteArray picture = [&] {
        QFile file(folder + "a.png");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    Write(folder + "a.png", "not a picture");
    Write(folder + "b.png", picture);
    ASSERT_TRUE(QFile::remove(figure));
    const QImage repainted = DrawnStrip(*res);
    // a.png is still a picture, its thumbnail asked for afresh; b.png is still a file.
    EXPECT_EQ(CellMiddle(repainted, res->GetItemRect(0)), PlaceholderCard(1, 1).pixelColor(0, 0));
    EXPECT_EQ(cellOf(repainted, 1), cellOf(listed, 1));
    EXPECT_EQ(cellOf(repainted, 2), cellOf(listed, 2));
    res->Thumbnails().Finish();

    res->Load();
    ASSERT_EQ(res->GetCount(), 2);
    DrawnStrip(*res);
    res->Thumbnails().Finish();
    EXPECT_EQ(CellMiddle(DrawnStrip(*res), res->GetItemRect(1)), QColor(Qt::red));
}

TEST_F(CategoryTest, TextLinesLoadDragAndKeepTheirFileOnABadChoice)
{
    Write(lib + "/TextRes/Animals.txt", "Cat\nDog\n");
    Write(lib + "/TextRes/Birds.txt", "Owl\n");
    auto res = Make<CTextRes>();
    EXPECT_EQ(res->GetCellWidth(), 120);
    EXPECT_EQ(res->GetItemsPerPage(), (1870 - 10) / 125);
    ASSERT_EQ(res->Items(), QStringList({"Cat", "Dog"}));
    res->SetPath(lib + "/TextRes/Birds");
    EXPECT_EQ(res->Items(), QStringList({"Owl"}));
    res->SetPath(lib + "/TextRes/Nothing");
    EXPECT_EQ(res->Items(), QStringList({"Owl"}));
    DragOut(*res, 0);
    ASSERT_EQ(sink.drags.size(), 1u);
    EXPECT_EQ(sink.drags[0].first, ResDrag_Text);
    EXPECT_EQ(sink.drags[0].second.toString(), "Owl");
}

TEST_F(CategoryTest, FigureSetsGrowFromSelectionsAndShrinkOnDelete)
{
    RegisterFigureKinds();
    PageNode page;
    page.AddObject(Stroke(300, 200, 400, 260));
    page.AddObject(Stroke(10, 10, 20, 20));
    auto res = Make<CVirtualClass>();
    EXPECT_EQ(res->GetCount(), 0);
    res->AddSelection(&page);   // nothing selected
    EXPECT_EQ(res->GetCount(), 0);
    EXPECT_EQ(sink.refreshes, 0);
    EXPECT_FALSE(QFileInfo::exists(res->SetFile()));

    page.Objects()[0]->SetState(StateSelected);
    res->AddSelection(&page);
    ASSERT_EQ(res->GetCount(), 1);
    RectXYWH b;
    res->Figures()[0]->GetTransformedBounds(b);
    EXPECT_EQ(b.X, 0);
    EXPECT_EQ(b.Y, 0);
    EXPECT_EQ(res->Figures()[0]->GetState(), int(StateNormal));
    EXPECT_EQ(sink.refreshes, 1);

    page.Objects()[1]->SetState(StateSelected);
    res->AddSelection(&page);
    ASSERT_EQ(res->GetCount(), 2);
    EXPECT_EQ(res->Figures()[1]->GetType(), int(PenNodeType::Combination));
    // The page keeps its objects as they were.
    EXPECT_EQ(page.CountSelected(), 2);

    auto again = Make<CVirtualClass>();
    ASSERT_EQ(again->GetCount(), 2);
    EXPECT_TRUE(again->Figures()[1]->IsEqual(res->Figures()[1].get()));
    again->DeleteItem(0);
    auto third = Make<CVirtualClass>();
    ASSERT_EQ(third->GetCount(), 1);
    EXPECT_EQ(third->Figures()[0]->GetType(), int(PenNodeType::Combination));

    // A figure drags as a value the receiver owns.
    DragOut(*third, 0);
    ASSERT_EQ(sink.drags.size(), 1u);
    EXPECT_EQ(sink.drags[0].first, ResDrag_Figure);
    const ResFigure figure = sink.drags[0].second.value<ResFigure>();
    ASSERT_TRUE(figure);
    EXPECT_NE(figure.get(), third->Figures()[0].get());
}

TEST_F(CategoryTest, CustomSelectionsOfOneSecondGetTheirOwnFiles)
{
    RegisterFigureKinds();
    PageNode page;
    page.AddObject(Stroke(300, 200, 400, 260));
    page.Objects()[0]->SetState(StateSelected);
    WritePng(lib + "/CustomRes/Default/pic.png", 50, 40);
    Write(lib + "/CustomRes/Default/doc.pdf", "%PDF-1.4\n");
    auto res = Make<CCustomRes>();
    ASSERT_EQ(res->GetCount(), 2);
    for (int i = 0; i < 3; ++i)
        res->AddSelection(&page);
    ASSERT_EQ(res->GetCount(), 5);
    QStringList names;
    for (const QString& p : res->Items())
        names.append(QFileInfo(p).fileName());
    names.sort();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 5);
    for (const QString& p : res->Items())
        EXPECT_TRUE(QFileInfo::exists(p)) << qPrintable(p);

    // Each kind of item draws a picture; dragging hands kind 4 with the full path.
    for (int i = 0; i < res->GetCount(); ++i)
        EXPECT_FALSE(res->RenderItem(res->GetItemRect(i), res->Items()[i]).isNull()) << i;
    const int pdf = int(res->Items().indexOf(lib + "/CustomRes/Default/doc.pdf"));
    ASSERT_GE(pdf, 0);
    DragOut(*res, pdf);
    ASSERT_EQ(sink.drags.size(), 1u);
    EXPECT_EQ(sink.drags[0].first, ResDrag_File);
    EXPECT_EQ(sink.drags[0].second.toString(), lib + "/CustomRes/Default/doc.pdf");

    // A damaged selection draws nothing and starts no drag.
    Write(lib + "/CustomRes/Default/bad.dat", "\x05\x00\x00\x00\x01");
    EXPECT_TRUE(res->RenderItem(res->GetItemRect(0), lib + "/CustomRes/Default/bad.dat").isNull());
}

TEST_F(CategoryTest, PageIndexFollowsTheDocument)
{
    FileNode doc;
    for (int i = 0; i < 5; ++i)
        doc.NewPage(Color(255, 255, 255, 255));
    doc.GotoPage(0);
    std::vector<PageNode*> pages;
    for (int i = 0; i < 5; ++i)
        pages.push_back(doc.GetPage(i));
    auto res = Make<CPageIndex>(&doc);
    ASSERT_EQ(res->GetCount(), 5);
    auto press = [&](int index, bool release = true) {
        const RectLTRB c = res->GetItemRect(index);
        res->OnLButtonDown(c.left + 10, c.top + 10);
        if (release)
            res->OnLButtonUp(c.left + 10, c.top + 10);
    };
    press(0);
    press(2);
    EXPECT_EQ(doc.GetCurrentIndex(), 2);
    // Press thumbnail 0, release over thumbnail 3: they swap and page 3 is shown.
    press(0, false);
    const RectLTRB c3 = res->GetItemRect(3);
    res->OnMouseMove(c3.left + 10, c3.top + 10);
    res->OnLButtonUp(c3.left + 10, c3.top + 10);
    EXPECT_EQ(doc.GetPage(0), pages[3]);
    EXPECT_EQ(doc.GetPage(3), pages[0]);
    EXPECT_EQ(doc.GetCurrentIndex(), 3);
    EXPECT_EQ(res->GetSelected(), 3);
    EXPECT_GE(sink.cursors, 1);

    // The delete icon deletes the page and selects the one before.
    const RectLTRB zone = CBaseRes::DeleteZone(res->GetItemRect(3));
    res->OnLButtonDown(zone.left + 2, zone.top + 2);
    res->OnLButtonUp(zone.left + 2, zone.top + 2);
    EXPECT_EQ(doc.GetPageCount(), 4);
    EXPECT_EQ(res->GetSelected(), 2);
}

TEST_F(CategoryTest, ThumbnailsAreDrawnAgainOnlyWhenTheirPageChanges)
{
    FileNode doc;
    for (int i = 0; i < 3; ++i)
        doc.NewPage(Color(255, 255, 255, 255));
    auto res = Make<CPageIndex>(&doc);
    QImage canvas(1920, 170, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&canvas);
    res->DrawItems(g);
    EXPECT_EQ(res->ThumbnailsDrawn(), 3);
    res->DrawItems(g);
    EXPECT_EQ(res->ThumbnailsDrawn(), 3);
    doc.GotoPage(1);
    std::unique_ptr<PenNode> stroke;
    doc.BeginObject(stroke, 0);
    for (int i = 0; i <= 10; ++i)
        doc.TrackObject(stroke, PointI(100 + 150 * i, 100 + 80 * i), 0);
    doc.AddObjectToPage(std::move(stroke));
    res->DrawItems(g);
    EXPECT_EQ(res->ThumbnailsDrawn(), 4);
    // The stroke shows in the thumbnail.
    const QImage& thumb = res->Thumbnail(doc.GetPage(1));
    bool inked = false;
    for (int y = 0; y < thumb.height() && !inked; ++y)
        for (int x = 0; x < thumb.width() && !inked; ++x)
            inked = thumb.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}

// A photo page whose picture comes after its thumbnail was drawn (decoded on a worker) is
// drawn again with it.
TEST_F(CategoryTest, APhotoPagesThumbnailFollowsItsPicture)
{
    FileNode doc;
    QImage none;
    ASSERT_TRUE(doc.NewImagePage(QImage(64, 48, QImage::Format_RGB32)));
    auto* photo = static_cast<PageNode_Image*>(doc.GetPage(0));
    photo->SetImage(&none);
    auto res = Make<CPageIndex>(&doc);
    QImage canvas(1920, 170, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&canvas);
    res->DrawItems(g);
    EXPECT_EQ(res->ThumbnailsDrawn(), 1);
    QImage came(64, 48, QImage::Format_RGB32);
    came.fill(Qt::red);
    photo->SetImage(&came);
    res->DrawItems(g);
    EXPECT_EQ(res->ThumbnailsDrawn(), 2);
    const QImage& thumb = res->Thumbnail(photo);
    EXPECT_EQ(thumb.pixelColor(thumb.width() / 2, thumb.height() / 2), QColor(Qt::red));
}

TEST_F(CategoryTest, SelectionsDropOntoAnotherPagesThumbnail)
{
    FileNode doc;
    for (int i = 0; i < 3; ++i)
        doc.NewPage(Color(255, 255, 255, 255));
    PageNode* source = doc.GetPage(0);
    for (int i = 0; i < 3; ++i) {
        source->AddObject(Stroke(10 * i, 0, 10 * i + 5, 5));
        source->Objects().back()->SetState(StateSelected);
    }
    auto res = Make<CPageIndex>(&doc);
    sink.origin = RectLTRB(0, 910, 1920, 1080);
    const RectLTRB own = res->GetItemRect(0);
    sink.cursor = PointI(own.left + 10, 910 + own.top + 10);
    res->DropSelection(source);
    EXPECT_EQ(source->Objects().size(), 3u);
    const RectLTRB other = res->GetItemRect(2);
    sink.cursor = PointI(other.left + 10, 910 + other.top + 10);
    res->DropSelection(source);
    ASSERT_EQ(doc.GetPage(2)->Objects().size(), 3u);
    EXPECT_EQ(doc.GetPage(2)->CountSelected(), 0);
    EXPECT_EQ(source->CountSelected(), 3);
}

TEST_F(CategoryTest, ClassificationPopupsListFoldersAndOpenTheRealOne)
{
    QDir().mkpath(lib + "/PicRes/Animals/Birds");
    QDir().mkpath(lib + "/PicRes/Animals/Fish");
    QDir().mkpath(lib + "/PicRes/Plants");
    QDir().mkpath(lib + "/PicRes/My.Trips");
    WritePng(lib + "/PicRes/Animals/Fish/carp.png", 20, 20);
    WritePng(lib + "/PicRes/My.Trips/sea.png", 20, 20);
    Write(lib + "/TextRes/Animals.txt", "Cat\n");
    Write(lib + "/TextRes/Birds.txt", "Owl\n");
    QDir().mkpath(lib + "/TextRes/Poems");
    Write(lib + "/TextRes/Poems/Spring.txt", "Rain\n");
    Write(lib + "/VirtualClassRes/Physics.dat", QByteArray(4, '\0'));
    Write(lib + "/VirtualClassRes/Chemical.dat", QByteArray(4, '\0'));

    SetScreenSizeForTests(QSize(1024, 768));
    FileNode doc;
    CResIndexDlg panel(nullptr, &doc, ResPanelHost());
    const RectLTRB arrow = panel.ArrowRect(Res_Image);
    panel.OnLButtonDown(arrow.left + 5, 20);
    panel.OnLButtonUp(arrow.left + 5, 20);
    CResClassifyDlg* popup = panel.ClassifyPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->Items().size(), 3u);
    EXPECT_EQ(popup->Items()[0]->text, "Animals");
    EXPECT_EQ(popup->Items()[0]->hasSubmenu, 1);
    EXPECT_EQ(popup->Items()[1]->text, "My");
    EXPECT_EQ(popup->Items()[2]->text, "Plants");
    EXPECT_EQ(popup->Items()[2]->hasSubmenu, 0);
    // Centred on the arrow, its bottom on the panel's top edge.
    const RectLTRB r = popup->GetWindowRect();
    EXPECT_EQ(r.bottom, panel.GetWindowRect().top);
    EXPECT_NEAR((r.left + r.right) / 2, (arrow.left + arrow.right) / 2, 1);

    // The dotted folder opens by its real name.
    popup->OnItem(1003, popup->Items()[1]->id);
    EXPECT_EQ(panel.GetResource(Res_Image)->GetPath(), lib + "/PicRes/My.Trips");
    EXPECT_EQ(panel.GetResource(Res_Image)->GetCount(), 1);

    // Animals opens the sub popup; Fish shows the fish.
    popup->OnItem(1003, popup->Items()[0]->id);
    CSubResClassify* sub = popup->SubPopup();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->Items().size(), 2u);
    EXPECT_EQ(sub->Items()[0]->text, "Birds");
    EXPECT_EQ(sub->GetWindowRect().left, popup->GetWindowRect().right);
    sub->OnItem(1004, sub->Items()[1]->id);
    EXPECT_EQ(panel.GetResource(Res_Image)->GetPath(), lib + "/PicRes/Animals/Fish");
    EXPECT_EQ(panel.GetResource(Res_Image)->GetCount(), 1);

    // Texts: subfolders first, then the files without extension.
    panel.ShowClassifyPopup(100, 500, Res_Text);
    ASSERT_EQ(popup->Items().size(), 3u);
    EXPECT_EQ(popup->Items()[0]->text, "Poems");
    EXPECT_EQ(popup->Items()[1]->text, "Animals");
    EXPECT_EQ(popup->Items()[2]->text, "Birds");
    // Figure sets: every ".dat" without extension.
    panel.ShowClassifyPopup(100, 500, Res_VirtualClass);
    ASSERT_EQ(popup->Items().size(), 2u);
    EXPECT_EQ(popup->Items()[0]->text, "Chemical");
    EXPECT_EQ(popup->Items()[1]->text, "Physics");
    popup->hide();
}

// Every figure of the starter library's drawn sets and selections shows some ink.
TEST(StarterLibrary, DrawnFiguresShowInk)
{
    RegisterFigureKinds();
    const QString lib = QCoreApplication::applicationDirPath() + "/ResLib";
    if (!QFileInfo(lib).isDir())
        GTEST_SKIP() << "no starter library in this build";
    auto inked = [](const PenNode& figure) {
        const QImage picture = RenderFigure(figure);
        int ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ink += picture.pixelColor(x, y) != QColor(Qt::white);
        return ink;
    };
    QFile set(lib + "/VirtualClassRes/Geometry.dat");
    ASSERT_TRUE(set.open(QIODevice::ReadOnly));
    std::vector<std::unique_ptr<PenNode>> figures;
    ASSERT_EQ(ReadFigureSet(set.readAll(), figures), SetReadResult::Complete);
    ASSERT_FALSE(figures.empty());
    for (const auto& figure : figures)
        EXPECT_GT(inked(*figure), 50);
    QFile selection(lib + "/CustomRes/Default/2012-8-23-14-5-9.dat");
    ASSERT_TRUE(selection.open(QIODevice::ReadOnly));
    std::unique_ptr<PenNode> star = ReadSingleFigure(selection.readAll());
    ASSERT_TRUE(star);
    EXPECT_GT(inked(*star), 50);
}
