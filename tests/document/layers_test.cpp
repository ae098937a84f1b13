// The cached page pictures and the banded drawing: whatever a command, an eraser, undo or
// an animation step does, a redraw from the cache shows exactly the pixels of a fresh
// full render, and bands drawn on worker threads match one painter.
#include "LayerCheck.h"

#include "PageLayers.h"
#include "PenNodeCurve.h"
#include "PenNodeFixFigure.h"
#include "PenNodeLine.h"
#include "PenNodeType.h"
#include "StrokeRaster.h"

#include <atomic>
#include <optional>

namespace {

using namespace layercheck;

TEST_F(LayerCache, EveryCommandRedrawsAsAFreshRender)
{
    for (int kind : {int(PageKind_Board), int(PageKind_Image), int(PageKind_Screen), int(PageKind_Transparent)}) {
        for (const Command& c : Commands()) {
            SCOPED_TRACE(testing::Message() << c.name << " on a page of kind " << kind);
            ExpectFreshAfter(c.run, kind);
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

// A fixed figure changed through its own setters, unselected, is drawn afresh.
TEST_F(LayerCache, AFixedFiguresOwnSettersRedrawAsAFreshRender)
{
    const QImage pattern = richdoc::Picture(8, 8);
    const std::vector<std::pair<const char*, std::function<void(PenNode_FixFigure&)>>> changes = {
        {"kind", [](PenNode_FixFigure& f) { f.SetKind(PenNode_FixFigure::Circle); }},
        {"kind property", [](PenNode_FixFigure& f) { richdoc::SetInt(f, 13, 2); }},
        {"fill colour", [](PenNode_FixFigure& f) { f.SetFillColor(Color(255, 0, 160, 0)); }},
        {"fill picture", [&](PenNode_FixFigure& f) { f.SetFillImage(&pattern); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        auto figure = CreatePenNode(PenNodeType::FixFigure);
        richdoc::SetInt(*figure, 13, 0);
        richdoc::SetRect(*figure, 20, 20, 140, 90);
        auto* fixed = static_cast<PenNode_FixFigure*>(figure.get());
        doc.AddObjectToPage(std::move(figure));
        doc.AddObjectToPage(richdoc::Freehand(1, 30, 120, 10));
        doc.Redraw();
        change(*fixed);
        doc.Redraw();
        EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
    }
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

// A page drawn small with ThinPens, as a PDF page is: every band draws its thin pens as the
// thread that asked does, so bands give the pixels of one painter.
TEST_F(LayerCache, ThinPensReachEveryBand)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    PageNode& page = *doc.GetCurrentPage();
    for (int i = 0; i < 60; ++i) {
        auto n = richdoc::Freehand(PenNodeType::Curve, 3 + (i * 37) % 280, 2 + (i * 23) % 200, 12);
        n->SetPenWidth(float(2 + i % 3));
        n->RecalcBounds();
        doc.AddObjectToPage(std::move(n));
    }
    const int count = int(page.Objects().size());
    const double scale = 0.536;   // a screen's page at two pixels a point of its PDF place
    auto draw = [&](int bands, bool thin) {
        QImage picture(QSize(172, 129), QImage::Format_RGB32);
        picture.fill(Qt::white);
        std::optional<drawing::ThinPens> pens;
        if (thin)
            pens.emplace();
        pagelayers::DrawObjects(page, picture, 0, count, true, bands, scale);
        return picture;
    };
    const QImage one = draw(1, true);
    for (int bands : {2, 3})
        EXPECT_EQ(Differences(one, draw(bands, true)), 0) << bands << " bands";
    EXPECT_GT(Differences(one, draw(1, false)), 0);
}

// Bands chosen by the drawing itself, over pages of strokes as tall as the picture (drawn by
// one thread, as bands would redraw each whole), of short ones (spread over the bands) and
// of both: the pixels of one painter.
TEST_F(LayerCache, ChosenBandsMatchOnePainter)
{
    enum Mix { Tall, Short, Both };
    for (Mix mix : {Tall, Short, Both}) {
        SCOPED_TRACE(testing::Message() << "mix " << int(mix));
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        PageNode& page = *doc.GetCurrentPage();
        for (int i = 0; i < 160; ++i) {
            const bool tall = mix == Tall || (mix == Both && i % 2 == 0);
            auto n = CreatePenNode(i % 3 == 0 ? PenNodeType::Base : PenNodeType::Curve);
            for (int k = 0; k < 30; ++k)
                n->AddPointXY(3 + (i * 7 + k * 9) % 300, tall ? 2 + (i * 5 + k * 37) % 236 : 2 + (i * 11) % 220 + k % 6, 1,
                              1000 + 16 * k);
            n->SetPenWidth(float(1 + i % 5));
            n->SetColor(Color(uint8_t(120 + i % 100), uint8_t(i * 29), uint8_t(i * 53), 90));
            n->RecalcBounds();
            doc.AddObjectToPage(std::move(n));
        }
        const int count = int(page.Objects().size());
        QImage one(QSize(320, 240), QImage::Format_ARGB32_Premultiplied);
        one.fill(Qt::transparent);
        pagelayers::DrawObjects(page, one, 0, count, true, 1);
        QImage chosen(one.size(), one.format());
        chosen.fill(Qt::transparent);
        pagelayers::DrawObjects(page, chosen, 0, count, true, 0);
        EXPECT_EQ(Differences(one, chosen), 0);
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

// A fixed figure that tells, each time its outline is built, whether building knew what
// shows: without that, a huge cone or cylinder builds dashed pieces along its whole edge.
class WatchedFigure : public PenNode_FixFigure {
public:
    explicit WatchedFigure(std::atomic<int>* unbounded) : unbounded_(unbounded) {}
    void BuildPath(PathBuilder& path) override
    {
        if (!BuildView())
            ++*unbounded_;
        PenNode_FixFigure::BuildPath(path);
    }

private:
    std::atomic<int>* unbounded_;
};

// Drawing a page in bands builds the outlines of cones and cylinders only where they show,
// however large their stored bounds: the settling before the bands builds no dashed piece.
// A circle still has its bounds squared before the bands read them.
TEST_F(LayerCache, BandsBuildFixedFiguresOnlyWhereTheyShow)
{
    TestDoc doc;
    doc.NewPage(Color(255, 255, 255, 255));
    PageNode& page = *doc.GetCurrentPage();
    std::atomic<int> unbounded{0};
    for (int kind : {int(PenNode_FixFigure::Cone), int(PenNode_FixFigure::Cylinder), int(PenNode_FixFigure::Circle)}) {
        auto figure = std::make_unique<WatchedFigure>(&unbounded);
        figure->SetKind(kind);
        figure->SetFigureRect(-1000000000, 2, 1000000000, 200 + kind);
        doc.AddObjectToPage(std::move(figure));
    }
    auto* circle = dynamic_cast<PenNode_FixFigure*>(page.Objects().back().get());
    ASSERT_NE(circle, nullptr);
    QImage banded(QSize(320, 240), QImage::Format_ARGB32_Premultiplied);
    banded.fill(Qt::transparent);
    unbounded = 0;
    pagelayers::DrawObjects(page, banded, 0, int(page.Objects().size()), true, 4);
    EXPECT_EQ(unbounded.load(), 0);
    EXPECT_EQ(circle->GetBounds().Width, circle->GetBounds().Height);
}

// A page's picture drawn ahead on a worker while this thread reads the page (as an open
// notes the page shown meanwhile): the next redraw waits for it and keeps it, drawing
// nothing a second time, and shows the pixels of a fresh render. A page with an object that
// writes while drawn (a fixed figure) or draws only on the calling thread (text) is drawn
// as before, not ahead.
TEST_F(LayerCache, APictureDrawnAheadIsThePictureAFreshRedrawDraws)
{
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        TestDoc doc;
        if (transparent)
            doc.NewTransparentPage();
        else
            doc.NewPage(Color(255, 250, 240, 230));
        PageNode* page = doc.GetCurrentPage();
        for (int i = 0; i < 300; ++i) {
            auto n = richdoc::Freehand(1 + i % 3, (i * 37) % 300, (i * 23) % 220, 16);
            n->SetPenWidth(float(1 + i % 6));
            n->SetColor(Color(uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29), uint8_t(90 + i % 160)));
            n->RecalcBounds();
            doc.AddObjectToPage(std::move(n));
        }
        PageLayerCache& layers = doc.PageLayers();
        layers.Clear();
        const int fresh = layers.FreshPictures();
        ASSERT_TRUE(layers.DrawAhead(page, doc.GetBackBuffer()));
        EXPECT_TRUE(layers.Has(page));
        DataStream meanwhile;
        SavePageNode(meanwhile, page);
        doc.Redraw();
        EXPECT_FALSE(layers.IsDrawingAhead());
        EXPECT_EQ(layers.FreshPictures(), fresh + 1);
        EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
        // Dropped while it is drawn: waited for, then gone.
        ASSERT_TRUE(layers.DrawAhead(page, doc.GetBackBuffer()));
        doc.DropPageLayer();
        EXPECT_FALSE(layers.Has(page));
        doc.Redraw();
        EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
    }
    for (int tag : {int(PenNodeType::FixFigure), int(PenNodeType::Text)}) {
        SCOPED_TRACE(tag);
        TestDoc doc;
        doc.NewPage(Color(255, 255, 255, 255));
        doc.AddObjectToPage(richdoc::Freehand(1, 30, 120, 10));
        for (auto& n : richdoc::EveryObject(folder.path()))
            if (n->GetType() == tag)
                doc.AddObjectToPage(std::move(n));
        ASSERT_EQ(doc.GetCurrentPage()->Objects().size(), 2u);
        EXPECT_FALSE(doc.PageLayers().DrawAhead(doc.GetCurrentPage(), doc.GetBackBuffer()));
        EXPECT_FALSE(doc.PageLayers().IsDrawingAhead());
        doc.Redraw();
        EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
    }
}

} // namespace
