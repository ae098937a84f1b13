// Pages: kinds, backgrounds, taking and selecting objects, zoom and pan, handles,
// copies and image export.

#include "TestHost.h"

#include "Clock.h"
#include "DocumentServices.h"
#include "FileNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Pins the screen to 200 x 100 before each test and restores an empty size afterwards. The exports
// below expect 200 x 100 pictures, and the zoom test expects a zoom centre of (100, 50), which is
// half that size.
class ScreenSize200x100 : public testing::Test {
protected:
    void SetUp() override { SetScreenSizeForTests(QSize(200, 100)); }
    void TearDown() override { SetScreenSizeForTests(QSize()); }
};

// Builds a curve whose two points sit 5 inside the given box, so the arguments read as the
// object's outer edges. For example, Obj(100, 100, 150, 130) puts points at (105, 105) and (145,
// 125), and the page then reports bounds of x 100, y 100, width 50, height 30.
std::unique_ptr<PenNode> Obj(int l, int t, int r, int b)
{
    auto n = CreatePenNode(PenNodeType::Curve);
    n->AddPointXY(l + 5, t + 5, 1, 0);
    n->AddPointXY(r - 5, b - 5, 1, 0);
    return n;
}

// A table-tagged node that also offers ITableCells, so DeselectAll can reach its cell selection.
// The field cleared counts the calls to ClearCellSelection, and every other cell setter does
// nothing.
class FakeTable : public PenNode, public ITableCells {
public:
    FakeTable() { SetTypeTag(PenNodeType::Table); }
    int ClearCellSelection() override { ++cleared; return 4; }
    void SetRowsCols(int, int) override {}
    void SetRowHeight(int, int) override {}
    void SetColumnWidth(int, int) override {}
    void SetTitle(const QString&) override {}
    bool SetSelectedCellText(const QString&) override { return false; }
    int cleared = 0;
};

} // namespace

using PageTest = ScreenSize200x100;

TEST_F(PageTest, TheFactoryMakesTheFourKinds)
{
    // Kinds 0 to 3 exist, while 4 and -1 give no page. Color takes alpha first, so kind 3's
    // background is white with alpha 1, which the background test reads back as a pixel alpha of
    // 1.
    struct Case {
        int kind;
        bool made;
        Color background;
    } cases[] = {{0, true, Color(255, 255, 255, 255)}, {1, true, Color(255, 255, 255, 255)},
                 {2, true, Color(255, 255, 255, 255)}, {3, true, Color(1, 255, 255, 255)},
                 {4, false, Color()},                  {-1, false, Color()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto p = CreatePageNode(c.kind);
        // ASSERT rather than EXPECT, because the checks that follow dereference the page.
        ASSERT_EQ(bool(p), c.made);
        if (!p)
            continue;
        EXPECT_EQ(p->GetKind(), c.kind);
        EXPECT_EQ(p->GetBackgroundColor(), c.background);
        EXPECT_EQ(p->GetZoom(), 1.0f);
        // Kinds 1 and 2 are both image pages, and only kind 2 is also a screen page.
        EXPECT_EQ(bool(dynamic_cast<PageNode_Image*>(p.get())), c.kind == 1 || c.kind == 2);
        EXPECT_EQ(bool(dynamic_cast<PageNode_Screen*>(p.get())), c.kind == 2);
    }
}

TEST_F(PageTest, BackgroundsFillThePageSize)
{
    FakeHost host;
    // The host's page is 64 x 48, so the nearly transparent fill reaches (63, 47) but not (70, 55)
    // of the larger 80 x 60 image.
    PageNode* transparent = host.AddPage(3);
    QImage img(80, 60, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        transparent->Draw(p);
    }
    EXPECT_EQ(qAlpha(img.pixel(10, 10)), 1);
    EXPECT_EQ(qAlpha(img.pixel(63, 47)), 1);
    EXPECT_EQ(qAlpha(img.pixel(70, 55)), 0);   // beyond the host's 64 x 48 page

    PageNode* board = host.AddPage(0);
    // Color is (alpha, red, green, blue), so (255, 0, 0, 255) is opaque blue, which is the pixel
    // the check expects.
    board->SetBackgroundColor(Color(255, 0, 0, 255));
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        board->Draw(p);
    }
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 255));

    // An image page is white under its image, whatever its colour.
    auto imagePage = CreatePageNode(1);
    // The picture is already filled white, so the first check only shows that the red set on the
    // page is not drawn. After SetImage, the green 20 x 10 picture reaches the centre pixel (100,
    // 50) of the 200 x 100 target.
    imagePage->SetBackgroundColor(Color(255, 0, 0, 255));
    QImage big(200, 100, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        imagePage->Draw(p);
    }
    EXPECT_EQ(big.pixel(100, 50), qRgb(255, 255, 255));
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(qRgb(0, 255, 0));
    static_cast<PageNode_Image*>(imagePage.get())->SetImage(&picture);
    {
        QPainter p(&big);
        imagePage->Draw(p);
    }
    EXPECT_EQ(big.pixel(100, 50), qRgb(0, 255, 0));
}

TEST_F(PageTest, TakingObjectsSetsOwnerBoundsAndPlace)
{
    FakeHost host;
    PageNode* page = host.AddPage(0);
    // Three small objects go in first, so the later insertions have positions to land between.
    for (int i = 0; i < 3; ++i)
        page->AddObject(Obj(0, 0, 20, 20));
    auto extra = Obj(100, 100, 150, 130);
    PenNode* raw = extra.get();
    // Index 100 is past the end, and the object lands last. Index -5 later puts the other object
    // first, so out-of-range indexes go to the nearest end.
    page->InsertObject(std::move(extra), 100);
    ASSERT_EQ(page->Objects().size(), 4u);
    EXPECT_EQ(page->Objects()[3].get(), raw);
    // Taking an object sets its owner to the page's host and fills in its bounds.
    EXPECT_EQ(raw->GetOwner(), &host);
    EXPECT_EQ(raw->GetBounds(), RectXYWH(100, 100, 50, 30));
    auto first = Obj(0, 0, 10, 10);
    PenNode* firstRaw = first.get();
    page->InsertObject(std::move(first), -5);
    EXPECT_EQ(page->Objects()[0].get(), firstRaw);
    // A null object is dropped, and the count stays at five.
    page->AddObject(nullptr);
    EXPECT_EQ(page->Objects().size(), 5u);
    // Objects are looked up by creation tick, and an unknown id gives null.
    EXPECT_EQ(page->FindObjectById(raw->GetCreationTick()), raw);
    EXPECT_EQ(page->FindObjectById(-12345), nullptr);
    page->ClearObjects();
    EXPECT_TRUE(page->Objects().empty());
}

TEST_F(PageTest, SelectionSkipsHiddenObjectsAndClearsTableCells)
{
    FakeHost host;
    PageNode* page = host.AddPage(0);
    page->AddObject(Obj(0, 0, 100, 100));
    page->AddObject(Obj(0, 0, 100, 100));
    // The upper object (index 1) is hidden, so SelectAt falls through to the one beneath it. The
    // return value is the number of objects selected.
    page->Objects()[1]->SetState(StateHidden);
    EXPECT_EQ(page->SelectAt(50, 50), 1);
    EXPECT_EQ(page->Objects()[0]->GetState(), StateSelected);
    EXPECT_EQ(page->Objects()[1]->GetState(), StateHidden);
    EXPECT_EQ(page->SelectAt(180, 180), 0);
    // A point in a handle square just outside the corner still selects.
    page->Objects()[0]->SetState(StateNormal);
    // The bounds run from 0 to 100, so (105, 105) lies outside them and is reached only through
    // the corner handle.
    EXPECT_EQ(page->SelectAt(105, 105), 1);

    auto table = std::make_unique<FakeTable>();
    FakeTable* t = table.get();
    t->SetState(StateSelected);
    page->AddObject(std::move(table));
    // The curve selected by SelectAt and the table count; the hidden curve does not.
    EXPECT_EQ(page->CountSelected(), 2);
    // DeselectAll returns 3 here, with two objects selected, and asks the table exactly once to
    // clear its cell selection.
    EXPECT_EQ(page->DeselectAll(), 3);
    EXPECT_EQ(t->cleared, 1);
    EXPECT_EQ(page->CountSelected(), 0);

    page->Objects()[1]->SetState(StateNormal);
    // With the hidden curve made normal again, the rectangle catches both curves and the table.
    EXPECT_EQ(page->SelectInRect(-10, -10, 110, 110), 3);
    // The link sound is set on the selection and read back from it. Once nothing is selected, the
    // getter gives an empty string.
    page->SetSelectedLinkSound("/s.wav");
    EXPECT_EQ(page->GetSelectedLinkSound(), "/s.wav");
    page->DeselectAll();
    EXPECT_EQ(page->GetSelectedLinkSound(), "");
}

TEST_F(PageTest, HandlesOfTheTopSelectedObjectReportDrags)
{
    FakeHost host;
    PageNode* page = host.AddPage(0);
    page->AddObject(Obj(0, 0, 100, 100));
    page->AddObject(Obj(50, 50, 150, 150));
    // Nothing is selected yet, so the hit test gives 0 and the following drag records no transform
    // on the host.
    EXPECT_EQ(page->HitTestSelected(60, 60, 1), 0);
    page->DragSelectedHandle(0, 0, 5, 5);
    EXPECT_TRUE(host.transforms.empty());
    for (auto& o : page->Objects())
        o->SetState(StateSelected);
    // The point (60, 60) lies inside both objects, but only the upper one, index 1, takes handle
    // state 2; the lower one keeps 0.
    EXPECT_EQ(page->HitTestSelected(60, 60, 1), 2);
    EXPECT_EQ(page->Objects()[1]->GetHandleState(), 2);
    EXPECT_EQ(page->Objects()[0]->GetHandleState(), 0);
    // The drag reaches the host as one transform whose kind equals the handle state that was hit.
    page->DragSelectedHandle(60, 60, 70, 65);
    ASSERT_EQ(host.transforms.size(), 1u);
    EXPECT_EQ(host.transforms[0].kind, 2);
    // ClearHandleStates returns 2 and resets the hit object's handle state to 0.
    EXPECT_EQ(page->ClearHandleStates(), 2);
    EXPECT_EQ(page->Objects()[1]->GetHandleState(), 0);
}

TEST_F(PageTest, ZoomScalesAllObjectsOrOnlyTheSelection)
{
    FakeHost host;
    PageNode* page = host.AddPage(0);
    page->AddObject(Obj(0, 0, 40, 40));
    page->AddObject(Obj(150, 50, 190, 90));
    // Every object scaled by the page's zoom about the zoom centre (100, 50), which stays.
    auto scaledBy = [&](double zoom) {
        EXPECT_NEAR(page->GetZoom(), zoom, 1e-6);
        for (auto& o : page->Objects()) {
            float m[6];
            o->GetMatrix().GetElements(m);
            EXPECT_NEAR(m[0], zoom, 1e-5);
            EXPECT_NEAR(m[3], zoom, 1e-5);
            EXPECT_NEAR(o->GetMatrix().Map(QPointF(100, 50)).x(), 100.0, 1e-3);
            // With zoom 1.1 the origin maps to 100 - 110 = -10. The centre x stays at 100 and
            // distances from it grow by the zoom.
            EXPECT_NEAR(o->GetMatrix().Map(QPointF(0, 0)).x(), 100.0 - 100.0 * zoom, 1e-3);
        }
    };
    // One ZoomIn multiplies the zoom by 1.1, and each zoom step asks the host for one redraw.
    page->ZoomIn();
    scaledBy(1.1);
    EXPECT_EQ(host.redraws, 1);
    // ZoomOut divides back to exactly 1.0, so one step in and one step out cancel.
    page->ZoomOut();
    scaledBy(1.0);
    EXPECT_EQ(host.redraws, 2);

    FakeHost host2;
    PageNode* p2 = host2.AddPage(0);
    p2->AddObject(Obj(0, 0, 40, 40));
    p2->AddObject(Obj(150, 50, 190, 90));
    // With a selection, zooming scales only the selected objects about their own centre. The page
    // zoom and the unselected objects stay unchanged.
    p2->Objects()[1]->SetState(StateSelected);
    p2->ZoomIn();
    EXPECT_EQ(p2->GetZoom(), 1.0f);
    EXPECT_TRUE(p2->Objects()[0]->GetMatrix().IsIdentity());
    QPointF c;
    // Frame point 4 stays at x 170, the middle of bounds 150 to 190. Frame point 0 moves from 150
    // to 170 - 20 x 1.1 = 148.
    p2->Objects()[1]->GetFramePoint(c, 4);
    EXPECT_NEAR(c.x(), 170.0, 1e-3);
    QPointF tl;
    p2->Objects()[1]->GetFramePoint(tl, 0);
    EXPECT_NEAR(tl.x(), 148.0, 1e-3);

    // A page without an object handler zooms without calling one.
    auto lone = CreatePageNode(0);
    lone->AddObject(Obj(0, 0, 10, 10));
    lone->ZoomIn();
    // There is no host, so nothing is called on one, yet the zoom value still steps to 1.1.
    EXPECT_NEAR(lone->GetZoom(), 1.1f, 1e-6);
}

// However often and about whichever centre: as many steps out as in (or in as out) give
// back the view that was, for the whole page and for a selection alike.
TEST_F(PageTest, ZoomingInAndOutAsOftenComesBackToTheSameView)
{
    // A 1920 x 1080 screen leaves room for the large pans and for objects far from the zoom
    // centre.
    SetScreenSizeForTests(QSize(1920, 1080));
    // Each case runs twice, zooming in first and then out first. The pan moves the centre, and the
    // optional selection limits the zoom to the first object.
    struct Case {
        int steps;
        QPoint pan;   // moves the zoom centre
        bool selection;
    } cases[] = {
        {1, {0, 0}, false},   {2, {0, 0}, false},     {4, {0, 0}, false},      {4, {-437, 211}, false},
        {7, {610, -333}, false}, {10, {0, 0}, false}, {10, {-900, 500}, false}, {4, {0, 0}, true},
        {10, {120, 40}, true},
    };
    for (const Case& c : cases) {
        for (const bool inFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.steps << " steps, pan " << c.pan.x() << "," << c.pan.y()
                                            << (c.selection ? ", selection" : "") << (inFirst ? ", in first" : ", out first"));
            FakeHost host;
            PageNode* page = host.AddPage(0);
            page->AddObject(Obj(1300, 700, 1500, 820));
            page->AddObject(Obj(40, 30, 90, 60));
            page->AddObject(Obj(900, 500, 1020, 580));
            // Panning from (0, 0) to the case's point shifts the zoom centre by that amount before
            // any zoom.
            page->Pan(0, 0, c.pan.x(), c.pan.y());
            if (c.selection)
                page->Objects()[0]->SetState(StateSelected);
            // Collects every point of every object mapped through that object's matrix, which is
            // where the point shows on screen.
            auto ends = [&] {
                std::vector<QPointF> out;
                for (const auto& o : page->Objects())
                    for (const PointNode& p : o->GetPoints())
                        out.push_back(o->GetMatrix().Map(QPointF(p.x, p.y)));
                return out;
            };
            const std::vector<QPointF> before = ends();
            const float zoom = page->GetZoom();
            for (int i = 0; i < c.steps; ++i)
                inFirst ? page->ZoomIn() : page->ZoomOut();
            // Guards against a vacuous pass: the first point must move by more than a pixel, or
            // the round trip would prove nothing.
            ASSERT_GT(std::abs(ends()[0].x() - before[0].x()), 1.0) << "the view did change";
            for (int i = 0; i < c.steps; ++i)
                inFirst ? page->ZoomOut() : page->ZoomIn();
            const std::vector<QPointF> after = ends();
            ASSERT_EQ(after.size(), before.size());
            // The 0.01 pixel tolerance means that up to ten steps each way must not let rounding
            // drift build up.
            for (size_t i = 0; i < after.size(); ++i) {
                EXPECT_NEAR(after[i].x(), before[i].x(), 0.01) << "point " << i;
                EXPECT_NEAR(after[i].y(), before[i].y(), 0.01) << "point " << i;
            }
            EXPECT_NEAR(page->GetZoom(), zoom, 1e-6);
        }
    }
}

TEST_F(PageTest, PanMovesEveryObjectAndResetMovesThemBack)
{
    auto page = CreatePageNode(0);
    page->AddObject(Obj(0, 0, 40, 40));
    page->AddObject(Obj(50, 50, 90, 90));
    // The pan is the end point minus the start point: (40 - 10, 30 - 10) = (30, 20). The zoom
    // centre moves from the screen centre (100, 50) to (130, 70).
    page->Pan(10, 10, 40, 30);
    EXPECT_EQ(page->GetPanX(), 30.0f);
    EXPECT_EQ(page->GetPanY(), 20.0f);
    EXPECT_EQ(page->GetZoomCenter(), QPointF(130, 70));
    // Panning shifts every object's matrix offset by the pan, even on a page with no host.
    for (auto& o : page->Objects()) {
        EXPECT_EQ(o->GetMatrix().OffsetX(), 30.0f);
        EXPECT_EQ(o->GetMatrix().OffsetY(), 20.0f);
    }
    // ResetPan zeroes the pan and removes the offsets, leaving every matrix as the identity.
    page->ResetPan();
    EXPECT_EQ(page->GetPanX(), 0.0f);
    for (auto& o : page->Objects())
        EXPECT_TRUE(o->GetMatrix().IsIdentity());
}

TEST_F(PageTest, ClonesCarryObjectsIdentityAndAnimation)
{
    FakeHost host;
    PageNode* page = host.AddPage(0);
    page->AddObject(Obj(0, 0, 40, 40));
    page->Objects()[0]->SetState(StateSelected);
    page->AddAnimationStep(CAnimationNode::FadeOut);
    page->SetTransitionEffect(3);
    page->SetLinkSound("/a.wav");
    // The clone keeps the page id, the transition effect and the link sound.
    auto copy = page->Clone();
    EXPECT_EQ(copy->GetPageId(), page->GetPageId());
    EXPECT_EQ(copy->GetTransitionEffect(), 3);
    EXPECT_EQ(copy->GetLinkSound(), "/a.wav");
    ASSERT_EQ(copy->Objects().size(), 1u);
    // The objects are new instances but keep their creation tick, so lookups by id match across
    // the copy.
    EXPECT_NE(copy->Objects()[0].get(), page->Objects()[0].get());
    EXPECT_EQ(copy->Objects()[0]->GetCreationTick(), page->Objects()[0]->GetCreationTick());
    // The animation is copied and compares equal to the original.
    ASSERT_TRUE(copy->GetAnimation());
    EXPECT_EQ(copy->GetAnimation()->Equals(page->GetAnimation()), 1);
    EXPECT_EQ(copy->HasAnimation(), 1);

    auto imagePage = CreatePageNode(2);
    QImage pic(3, 3, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    static_cast<PageNode_Image*>(imagePage.get())->SetImage(&pic);
    // A screen page clones as a screen page, and its picture is copied with the same pixels.
    auto imageCopy = imagePage->Clone();
    ASSERT_TRUE(dynamic_cast<PageNode_Screen*>(imageCopy.get()));
    EXPECT_EQ(*static_cast<PageNode_Image*>(imageCopy.get())->GetImage(), pic);
}

TEST_F(PageTest, BackgroundSourcesFollowThePageKind)
{
    // The 5 x 5 file on disk and the host's 7 x 7 capture differ in width, so the image width
    // shows which source was used.
    const QString dir = testsupport::scratchDir();
    QImage pic(5, 5, QImage::Format_ARGB32);
    pic.fill(Qt::blue);
    ASSERT_TRUE(pic.save(dir + "/bg.png"));
    struct CaptureHost : FakeHost {
        std::unique_ptr<QImage> CaptureScreen() override
        {
            auto img = std::make_unique<QImage>(7, 7, QImage::Format_ARGB32);
            img->fill(Qt::green);
            return img;
        }
    } host;
    // Kind 1 takes a picture only from source 1 with exactly one readable file; two files, no
    // files, or a missing file leave no image. Kind 2 takes the host's capture only for source 2
    // with no files; a file, or source 1, leaves no image.
    struct Case {
        int kind;
        int source;
        QStringList files;
        int imageWidth;   // 0: no image
    } cases[] = {
        {1, 1, {dir + "/bg.png"}, 5},
        {1, 1, {dir + "/bg.png", dir + "/bg.png"}, 0},
        {1, 2, {}, 0},
        {1, 1, {dir + "/missing.png"}, 0},
        {2, 2, {}, 7},
        {2, 2, {dir + "/bg.png"}, 0},
        {2, 1, {dir + "/bg.png"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.source << "/" << c.files.size());
        auto page = CreatePageNode(c.kind);
        // The page needs a host to capture the screen from.
        page->SetHost(&host, 1);
        page->SetBackgroundSource(c.source, c.files);
        const QImage* img = static_cast<PageNode_Image*>(page.get())->GetImage();
        EXPECT_EQ(img ? img->width() : 0, c.imageWidth);
    }
    auto screen = CreatePageNode(2);
    // Without a host, capturing leaves no image.
    static_cast<PageNode_Screen*>(screen.get())->CaptureScreen();
    EXPECT_EQ(static_cast<PageNode_Image*>(screen.get())->GetImage(), nullptr);
}

TEST_F(PageTest, ExportWritesOnlyKnownExtensions)
{
    const QString dir = testsupport::scratchDir();
    // A folder whose name contains a dot checks that only the file name decides whether a path
    // already has an extension.
    QDir().mkpath(dir + "/a.b");
    auto page = CreatePageNode(0);
    page->AddObject(Obj(10, 10, 90, 60));
    // Upper-case "JPG" is refused while "jpg" writes JPEG. A path that already has an extension,
    // such as p3.x, is written as given; otherwise ".ext" is appended. "emf" writes PNG contents,
    // and "svg" is refused.
    struct Case {
        QString path;
        QString ext;
        QString written;   // empty: nothing
        QByteArray format;
    } cases[] = {
        {dir + "/p1", "JPG", "", ""},
        {dir + "/p2", "jpg", dir + "/p2.jpg", "jpeg"},
        {dir + "/p3.x", "png", dir + "/p3.x", "png"},
        {dir + "/p4", "bmp", dir + "/p4.bmp", "bmp"},
        {dir + "/p5", "emf", dir + "/p5.emf", "png"},
        {dir + "/a.b/p6", "png", dir + "/a.b/p6.png", "png"},
        {dir + "/p7", "tif", dir + "/p7.tif", "tiff"},
        {dir + "/p8", "svg", "", ""},
        {dir + "/p9", "gif", dir + "/p9.gif", "gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + c.ext.toStdString());
        const bool ok = ExportPageImage(page.get(), c.path, c.ext);
        EXPECT_EQ(ok, !c.written.isEmpty());
        if (c.written.isEmpty()) {
            // A refused export leaves no file under the name it would have used.
            EXPECT_FALSE(QFile::exists(c.path + "." + c.ext));
            continue;
        }
        QImageReader reader(c.written);
        EXPECT_EQ(reader.format(), c.format);
        // Without a size argument, the picture takes the screen's 200 x 100.
        EXPECT_EQ(reader.size(), QSize(200, 100));
    }
    // Exporting leaves the screen rect as the fixture set it.
    EXPECT_EQ(GetScreenRect(), RectLTRB(0, 0, 200, 100));
}

// Each type is written the way its files usually are: the lossless ones compressed and
// with the very pixels of the page, JPEG at full quality, BMP plain.
TEST_F(PageTest, PagePicturesAreTheSizeOfTheirTypeWithThePixelsKept)
{
    const QString dir = testsupport::scratchDir();
    const QSize size(1920, 1080);
    // raw is the 24-bit size, 1920 x 1080 x 3 = 6,220,800 bytes. PNG must fit in raw / 50 =
    // 124,416 bytes, and TIFF and JPEG in raw / 20 = 311,040.
    const qint64 raw = qint64(size.width()) * size.height() * 3;
    auto page = CreatePageNode(0);
    page->SetBackgroundColor(Color(255, 255, 255, 255));
    page->AddObject(Obj(300, 200, 900, 700));
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    {
        QPainter p(&drawn);
        page->Draw(p);
    }
    // The emf and wmf files are held to the PNG bound and read back pixel for pixel, like the
    // other lossless types. BMP must lie between raw and raw + 4096.
    struct Case {
        const char* ext;
        const char* file;
        bool samePixels;
        qint64 atMost;   // bytes
        qint64 atLeast;
    } cases[] = {
        {"png", "p.png", true, raw / 50, 0},
        {"emf", "p.emf", true, raw / 50, 0},
        {"wmf", "p.wmf", true, raw / 50, 0},
        {"tif", "p.tif", true, raw / 20, 0},
        {"gif", "p.gif", true, raw / 50, 0},
        {"jpg", "p.jpg", false, raw / 20, 0},
        {"bmp", "p.bmp", true, raw + 4096, raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // Here ExportPageImage gets an explicit size, which the later size check on the file
        // confirms.
        ASSERT_TRUE(ExportPageImage(page.get(), dir + "/p", c.ext, size));
        const QString file = dir + "/" + c.file;
        const qint64 bytes = QFileInfo(file).size();
        EXPECT_LE(bytes, c.atMost);
        EXPECT_GE(bytes, c.atLeast);
        // Converting to RGB32 lets the file compare with drawn whatever format it was stored in.
        const QImage read = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(read.size(), size);
        if (c.samePixels) {
            EXPECT_EQ(read, drawn);
        } else {
            double off = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb a = read.pixel(x, y), b = drawn.pixel(x, y);
                    off += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                }
            // off / (3 x pixels) is the mean difference per colour channel, on the 0 to 255 scale,
            // and it must stay under 0.05.
            EXPECT_LT(off / (3.0 * size.width() * size.height()), 0.05) << "full quality stays close to the page";
        }
    }
}

// A picture of the page shows what is on it: the frame and handles of a selection stay on
// screen, and the selection itself is still there afterwards.
TEST_F(PageTest, PicturesOfThePageLeaveTheSelectionOut)
{
    const QString dir = testsupport::scratchDir();
    auto page = CreatePageNode(0);
    page->AddObject(Obj(20, 20, 120, 80));
    page->AddObject(Obj(60, 10, 180, 90));
    // The unselected page rendered for a file; it must match the screen drawing on black.
    const QImage plain = FileNode::RenderPageImage(page.get());
    ASSERT_FALSE(plain.isNull());

    auto drawn = [&] {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        page->Draw(p);
        return image;
    };
    auto written = [&](const QString& name) {
        EXPECT_TRUE(ExportPageImage(page.get(), dir + "/" + name, "png"));
        return QImage(dir + "/" + name + ".png").convertToFormat(QImage::Format_RGB32);
    };
    const QImage plainFile = written("plain");
    EXPECT_EQ(drawn(), plain) << "unselected, every picture is the page on screen";

    struct Case {
        const char* name;
        std::vector<int> selected;
    } cases[] = {{"first", {0}}, {"second", {1}}, {"both", {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting changes the screen drawing but neither the rendered picture nor the exported
        // file. Afterwards, the chosen objects are still selected and the others are normal.
        for (int i : c.selected)
            page->Objects()[size_t(i)]->SetState(StateSelected);
        ASSERT_NE(drawn(), plain) << "the screen shows the selection";
        EXPECT_EQ(FileNode::RenderPageImage(page.get()), plain);
        EXPECT_EQ(written(c.name), plainFile);
        for (int i = 0; i < 2; ++i) {
            const bool chosen = std::find(c.selected.begin(), c.selected.end(), i) != c.selected.end();
            EXPECT_EQ(page->Objects()[size_t(i)]->GetState(), chosen ? StateSelected : StateNormal);
        }
        // Deselect so the next case starts from no selection.
        page->DeselectAll();
    }
}
