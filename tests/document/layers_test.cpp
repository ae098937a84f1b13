// The cached page pictures and the banded drawing: whatever a command, an eraser, undo or
// an animation step does, a redraw from the cache shows exactly the pixels of a fresh
// full render, and bands drawn on worker threads match one painter.
#include "DocHost.h"
#include "RichDocument.h"

#include "Erasers.h"
#include "LassoPath.h"
#include "PageLayers.h"
#include "PenNodeCurve.h"
#include "PenNodeLine.h"
#include "PenNodeType.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QImage Fresh(TestDoc& doc)
{
    QImage img(doc.GetBackBuffer().size(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(doc.GetBackBuffer().devicePixelRatio());
    img.fill(Qt::transparent);
    QPainter p(&img);
    doc.RenderPage(p);
    return img;
}

// The number of pixels that differ (0: identical).
int Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            n += p[col] != q[col] ? 1 : 0;
    }
    return n;
}

class LayerCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenSizeForTests(QSize(320, 240));
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { SetScreenSizeForTests(QSize()); }

    // A page with every object kind spread over it and strokes crossing each other.
    void FillPage(TestDoc& doc, int pageKind)
    {
        switch (pageKind) {
        case PageKind_Image: {
            doc.NewImagePage(QString());
            const QImage background = richdoc::Picture(16, 12);
            static_cast<PageNode_Image*>(doc.GetCurrentPage())->SetImage(&background);
            break;
        }
        case PageKind_Screen: {
            doc.screen = richdoc::Picture(320, 240);
            doc.NewScreenPage();
            break;
        }
        case PageKind_Transparent: doc.NewTransparentPage(); break;
        default: doc.NewPage(Color(255, 250, 240, 230)); break;
        }
        int i = 0;
        for (auto& obj : richdoc::EveryObject(folder.path())) {
            obj->Translate(float(15 * (i % 12)), float(9 * (i % 17)));
            doc.AddObjectToPage(std::move(obj));
            ++i;
        }
        for (int tag : {1, 2, 3, 5, 1, 31})
            doc.AddObjectToPage(richdoc::Freehand(tag, 20 + 25 * (i++ % 9), 60 + 10 * (i % 7), 30));
        for (const auto& obj : doc.GetCurrentPage()->Objects())
            obj->SetPenWidth(obj->GetType() == PenNodeType::Writingbrush ? 9.0f : 4.0f);
    }

    // Selects the objects whose boxes lie wholly in the rectangle.
    static void Select(TestDoc& doc, RectLTRB r) { doc.SelectInRect(r); }

    QTemporaryDir folder;
    FakeClock clock;
};

struct Command {
    const char* name;
    std::function<void(TestDoc&)> run;
};

std::vector<Command> Commands()
{
    const RectLTRB middle(0, 0, 200, 200);
    auto sel = [middle](TestDoc& d) { d.SelectInRect(middle); };
    auto top = [](TestDoc& d) {
        d.DeselectAll();
        d.GetCurrentPage()->Objects()[3]->SetState(StateSelected);
    };
    static const QImage picture = richdoc::Picture(10, 10);
    return {
        {"select", sel},
        {"select one low in the stack", top},
        {"deselect", [sel](TestDoc& d) { sel(d); d.Redraw(); d.DeselectAll(); }},
        {"drag and revert", [sel](TestDoc& d) {
             sel(d);
             d.OnNodeTransformed(2, 12, 7, 1, 1, 0);
             d.RevertDragOffset();
         }},
        {"drag handle move", [sel](TestDoc& d) { sel(d); d.OnNodeTransformed(2, 12, 7, 1, 1, 0); }},
        {"drag handle scale", [sel](TestDoc& d) { sel(d); d.OnNodeTransformed(4, 0, 0, 1.2f, 0.8f, 0); }},
        {"drag handle rotate", [sel](TestDoc& d) { sel(d); d.OnNodeTransformed(1, 0, 0, 1, 1, 20); }},
        {"drag copy", [sel](TestDoc& d) {
             sel(d);
             d.OnNodeTransformed(2, 30, 5, 1, 1, 0);
             d.DragCopySelected();
         }},
        {"two fingers", [sel](TestDoc& d) {
             sel(d);
             d.TwoFingerStart(PointI(10, 10), PointI(100, 100));
             d.TwoFingerTransform(PointI(20, 10), PointI(130, 120));
         }},
        {"rotate", [sel](TestDoc& d) { sel(d); d.RotateSelected(30); }},
        {"bring to front", [top](TestDoc& d) { top(d); d.BringToFront(); }},
        {"send to back", [top](TestDoc& d) { top(d); d.SendToBack(); }},
        {"bring forward", [top](TestDoc& d) { top(d); d.BringForward(); }},
        {"send backward", [top](TestDoc& d) { top(d); d.SendBackward(); }},
        {"flip horizontal", [sel](TestDoc& d) { sel(d); d.FlipHorizontal(); }},
        {"flip vertical", [sel](TestDoc& d) { sel(d); d.FlipVertical(); }},
        {"mirror horizontal", [sel](TestDoc& d) { sel(d); d.MirrorHorizontal(); }},
        {"mirror vertical", [sel](TestDoc& d) { sel(d); d.MirrorVertical(); }},
        {"copy and paste", [sel](TestDoc& d) { sel(d); d.Copy(); d.Paste(); }},
        {"cut", [sel](TestDoc& d) { sel(d); d.Cut(); }},
        {"cut and paste", [sel](TestDoc& d) { sel(d); d.Cut(); d.Redraw(); d.Paste(); }},
        {"clone", [sel](TestDoc& d) { sel(d); d.CloneSelectedOffset(); }},
        {"lock", [sel](TestDoc& d) { sel(d); d.SetLockSelected(1); }},
        {"delete", [sel](TestDoc& d) { sel(d); d.DeleteSelected(); }},
        {"delete one low in the stack", [top](TestDoc& d) { top(d); d.DeleteSelected(); }},
        {"clear page", [](TestDoc& d) { d.ClearPage(); }},
        {"group", [sel](TestDoc& d) { sel(d); d.InsertCombination(); }},
        {"group and ungroup", [sel](TestDoc& d) { sel(d); d.InsertCombination(); d.Redraw(); d.Ungroup(); }},
        {"pen colour", [sel](TestDoc& d) { sel(d); d.SetPenColor(Color(255, 0, 160, 0)); }},
        {"line width", [sel](TestDoc& d) { sel(d); d.SetLineWidth(7.0f); }},
        {"dash", [sel](TestDoc& d) { sel(d); d.ApplyDashKind(3); }},
        {"cap", [sel](TestDoc& d) { sel(d); d.ApplyCapKind(2); }},
        {"transparency", [sel](TestDoc& d) { sel(d); d.SetAlphaOfSelected(50); }},
        {"fill colour of the selection", [sel](TestDoc& d) { sel(d); d.SetFillColor(Color(255, 0, 0, 200)); }},
        {"fill colour of the page", [](TestDoc& d) { d.DeselectAll(); d.SetFillColor(Color(255, 10, 90, 10)); }},
        {"image of the selection", [sel](TestDoc& d) { sel(d); d.SetImageOfSelected(&picture); }},
        {"image of the page", [](TestDoc& d) { d.DeselectAll(); d.SetImageOfSelected(&picture); }},
        {"texture", [sel](TestDoc& d) { sel(d); d.SetTextureOfSelected(&picture); }},
        {"zoom in", [](TestDoc& d) { d.ZoomIn(); }},
        {"zoom out the selection", [sel](TestDoc& d) { sel(d); d.ZoomOut(); }},
        {"pan", [](TestDoc& d) { d.PanPage(0, 0, 17, -9); }},
        {"pan and reset", [](TestDoc& d) { d.PanPage(0, 0, 17, -9); d.Redraw(); d.ResetPan(); }},
        {"rectangle eraser", [](TestDoc& d) {
             EraserRect eraser(&d);
             eraser.SetSize(40);
             for (int x = 0; x < 320; x += 20) {
                 eraser.CenterOn(x, 80);
                 eraser.ErasePoints(d.GetCurrentPage());
             }
         }},
        {"lasso eraser", [](TestDoc& d) {
             LassoPath lasso;
             for (PointI p : {PointI(0, 0), PointI(160, 0), PointI(160, 130), PointI(0, 130), PointI(0, 0)})
                 lasso.AddPoint(p.x, p.y);
             lasso.EraseObjects(d.GetCurrentPage());
         }},
        {"cover eraser", [](TestDoc& d) {
             CoverEraser eraser(&d);
             for (int x = 0; x < 200; x += 10) {
                 eraser.CenterOn(x, 20);
                 eraser.EraseCovers(d.GetCurrentPage());
             }
         }},
        {"laser colours", [](TestDoc& d) {
             for (const auto& obj : d.GetCurrentPage()->Objects())
                 if (obj->GetType() == PenNodeType::Laser)
                     obj->SetRandomColor();
         }},
        {"new stroke", [](TestDoc& d) { d.AddObjectToPage(richdoc::Freehand(2, 40, 40, 25)); }},
        {"undo", [](TestDoc& d) {
             d.SaveUndoState();
             d.AddObjectToPage(richdoc::Freehand(1, 40, 40, 25));
             d.SaveUndoState();
             d.Redraw();
             d.Undo();
         }},
        {"undo and redo", [sel](TestDoc& d) {
             d.SaveUndoState();
             sel(d);
             d.DeleteSelected();
             d.SaveUndoState();
             d.Redraw();
             d.Undo();
             d.Redraw();
             d.Redo();
         }},
        {"another page and back", [](TestDoc& d) {
             d.NewPage(Color(255, 0, 0, 0));
             d.Redraw();
             d.AddObjectToPage(richdoc::Freehand(1, 40, 40, 25));
             d.GotoPage(0);
         }},
    };
}

TEST_F(LayerCache, EveryCommandRedrawsAsAFreshRender)
{
    for (int kind : {int(PageKind_Board), int(PageKind_Image), int(PageKind_Screen), int(PageKind_Transparent)}) {
        for (const Command& c : Commands()) {
            SCOPED_TRACE(testing::Message() << c.name << " on a page of kind " << kind);
            TestDoc doc;
            FillPage(doc, kind);
            doc.Redraw();
            ASSERT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
            c.run(doc);
            doc.Redraw();
            EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
            // The selection let go: its objects join the picture.
            doc.DeselectAll();
            doc.Redraw();
            EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
        }
    }
}

TEST_F(LayerCache, AnimationStepsRedrawAsAFreshRender)
{
    ManualTimer timer;
    SetAnimationScheduler(timer.Scheduler());
    for (int effect : {1, 2, 3, 5, 6}) {
        SCOPED_TRACE(effect);
        TestDoc doc;
        FillPage(doc, PageKind_Board);
        doc.SelectInRect(RectLTRB(0, 0, 200, 200));
        doc.AddAnimationEffect(effect);
        doc.DeselectAll();
        doc.Redraw();
        doc.GetCurrentPage()->PlayAnimation();
        int frames = 0;
        while (timer.Step() && frames < 400) {
            ++frames;
            if (frames % 7 != 0)
                continue;
            doc.Redraw();
            ASSERT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0) << "frame " << frames;
        }
        doc.Redraw();
        EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
    }
    SetAnimationScheduler(nullptr);
}

TEST_F(LayerCache, RedrawReusesThePictureAndAppendsNewStrokes)
{
    TestDoc doc;
    FillPage(doc, PageKind_Board);
    doc.Redraw();
    ASSERT_TRUE(doc.PageLayers().Has(doc.GetCurrentPage()));
    const int fresh = doc.PageLayers().FreshPictures();
    const QImage first = doc.GetBackBuffer().copy();
    doc.Redraw();
    EXPECT_EQ(Differences(doc.GetBackBuffer(), first), 0);
    doc.AddObjectToPage(richdoc::Freehand(1, 100, 100, 20));
    doc.Redraw();
    EXPECT_GT(Differences(doc.GetBackBuffer(), first), 0);
    EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
    // Selecting the newest object keeps the picture below it.
    doc.GetCurrentPage()->Objects().back()->SetState(StateSelected);
    doc.Redraw();
    doc.RenderStaticLayer();
    EXPECT_EQ(doc.PageLayers().FreshPictures(), fresh);
    // A change below the top draws it afresh.
    doc.GetCurrentPage()->Objects()[2]->Translate(3, 0);
    doc.Redraw();
    EXPECT_EQ(doc.PageLayers().FreshPictures(), fresh + 1);
    EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
}

TEST_F(LayerCache, StaticLayerMatchesBackgroundAndUnselectedObjects)
{
    TestDoc doc;
    FillPage(doc, PageKind_Image);
    doc.Redraw();
    doc.GetCurrentPage()->Objects()[5]->SetState(StateSelected);
    doc.GetCurrentPage()->Objects()[9]->SetState(StateSelected);
    doc.RenderStaticLayer();
    QImage expected(doc.GetBackBuffer().size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        doc.GetCurrentPage()->DrawBackground(p);
        doc.GetCurrentPage()->DrawUnselected(p);
    }
    EXPECT_EQ(Differences(doc.GetBackBuffer(), expected), 0);
}

TEST_F(LayerCache, OnlyTheChangedPageLosesItsPicture)
{
    TestDoc doc;
    FillPage(doc, PageKind_Board);
    doc.Redraw();
    PageNode* first = doc.GetCurrentPage();
    FillPage(doc, PageKind_Board);
    doc.Redraw();
    PageNode* second = doc.GetCurrentPage();
    ASSERT_TRUE(doc.PageLayers().Has(first));
    doc.ZoomIn();
    EXPECT_TRUE(doc.PageLayers().Has(first));
    doc.DeleteCurrentPage();
    doc.Redraw();
    EXPECT_FALSE(doc.PageLayers().Has(second));
    EXPECT_TRUE(doc.PageLayers().Has(first));
}

// Every kind of object and page, drawn in bands on worker threads and by one painter.
TEST_F(LayerCache, BandsMatchOnePainter)
{
    for (int kind : {int(PageKind_Board), int(PageKind_Image), int(PageKind_Screen), int(PageKind_Transparent)}) {
        for (qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " ratio " << ratio);
            TestDoc doc;
            FillPage(doc, kind);
            PageNode& page = *doc.GetCurrentPage();
            // Large and rotated strokes crossing every band.
            for (int i = 0; i < 12; ++i) {
                auto n = richdoc::Freehand(1 + i % 7, 5 + 20 * i, 5 + 15 * i, 40);
                n->SetPenWidth(float(1 + 3 * i));
                n->RotateAt(float(17 * i), QPointF(160, 120));
                doc.AddObjectToPage(std::move(n));
            }
            const int count = int(page.Objects().size());
            QImage one(QSize(320, 240) * ratio, QImage::Format_ARGB32_Premultiplied);
            one.setDevicePixelRatio(ratio);
            one.fill(Qt::transparent);
            pagelayers::DrawObjects(page, one, 0, count, true, 1);
            for (int bands : {2, 3, 7}) {
                QImage banded(one.size(), one.format());
                banded.setDevicePixelRatio(ratio);
                banded.fill(Qt::transparent);
                pagelayers::DrawObjects(page, banded, 0, count / 2, true, bands);
                pagelayers::DrawObjects(page, banded, count / 2, count, false, bands);
                EXPECT_EQ(Differences(one, banded), 0) << bands << " bands";
            }
        }
    }
}

// Strokes whose caps, miters or spline bulges reach just past a band's edge: each band
// must still draw them, for every plain pen style and width.
TEST_F(LayerCache, BandsDrawCapsAndMitersReachingPastTheirEdge)
{
    struct Style {
        int tag;
        int cap;
        int dash;
    };
    const Style styles[] = {
        {PenNodeType::Base, 0, 1},  {PenNodeType::Curve, 0, 1}, {PenNodeType::Curve, 1, 2},
        {PenNodeType::Curve, 2, 3}, {PenNodeType::Curve, 4, 1}, {PenNodeType::Curve, 5, 4},
        {PenNodeType::Curve, 6, 6}, {PenNodeType::Laser, 3, 1}, {PenNodeType::Line, 0, 1},
        {PenNodeType::Line, 4, 2},  {PenNodeType::Line, 6, 1},
    };
    for (qreal ratio : {1.0, 2.0}) {
        for (float width : {1.0f, 5.0f, 12.0f}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << " width " << width);
            TestDoc doc;
            doc.NewPage(Color(255, 255, 255, 255));
            PageNode& page = *doc.GetCurrentPage();
            // Seven bands of a 240-row picture end at rows 34, 68, 102, 137, 171 and 205.
            const int edges[] = {34, 68, 102, 137, 171, 205};
            int x = 4;
            for (const Style& style : styles) {
                for (int edge : edges) {
                    auto n = CreatePenNode(style.tag);
                    // A sharp V whose tip ends a pixel above the edge, pointing down, then
                    // a stroke rising away from it.
                    const int tip = edge - 1;
                    n->AddPointXY(x, tip - 30, 1, 1);
                    n->AddPointXY(x + 2, tip, 1, 2);
                    n->AddPointXY(x + 4, tip - 30, 1, 3);
                    if (style.tag == PenNodeType::Line)
                        n->AddPointXY(x + 4, tip, 1, 4);
                    n->SetPenWidth(width);
                    n->SetColor(Color(200, 20, 40, 160));
                    if (auto* curve = dynamic_cast<PenNode_Curve*>(n.get())) {
                        curve->SetCapKind(style.cap);
                        curve->SetDashKind(style.dash);
                    } else if (auto* line = dynamic_cast<PenNode_Line*>(n.get())) {
                        line->SetCapKind(style.cap);
                        line->SetDashKind(style.dash);
                    }
                    n->RecalcBounds();
                    doc.AddObjectToPage(std::move(n));
                    x = (x + 9) % 300;
                }
            }
            const int count = int(page.Objects().size());
            QImage one(QSize(320, 240) * ratio, QImage::Format_ARGB32_Premultiplied);
            one.setDevicePixelRatio(ratio);
            one.fill(Qt::transparent);
            pagelayers::DrawObjects(page, one, 0, count, true, 1);
            QImage banded(one.size(), one.format());
            banded.setDevicePixelRatio(ratio);
            banded.fill(Qt::transparent);
            pagelayers::DrawObjects(page, banded, 0, count, true, 7);
            EXPECT_EQ(Differences(one, banded), 0);
        }
    }
}

} // namespace
