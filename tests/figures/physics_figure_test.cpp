// Physics apparatus: size rules per kind, records, handles, the movable parts and the
// pixels of the slider, the lens hatch and the micrometer's labels, and scales wider than
// the page built only where they show.

#include "SubjectFigureTesting.h"

#include "PenNodePhysicalFigure.h"
#include "PenNodeType.h"
#include "SubjectFigureParts.h"

#include "DrawingAdapter.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace subjecttest;

namespace {

struct Physics : ::testing::Test {
    void SetUp() override { RegisterFigureKinds(); }

    static std::unique_ptr<PenNode_PhysicalFigure> Make(int kind, int l, int t, int r, int b)
    {
        auto f = std::make_unique<PenNode_PhysicalFigure>();
        f->SetKind(kind);
        f->SetColor(Color(0, 0, 0));
        f->SetFigureRect(l, t, r, b);
        return f;
    }
    static void Build(PenNode_PhysicalFigure& f)
    {
        PathBuilder p;
        f.BuildPath(p);
    }
    static void Drag(PenNode_PhysicalFigure& f, int code, int dx, int dy)
    {
        f.OnHandleClick(code);
        f.DragHandle(300, 300, 300 + dx, 300 + dy);
    }
};

TEST_F(Physics, FactoryMakesTheClassWithItsDefaults)
{
    auto node = CreatePenNode(PenNodeType::PhysicalFigure);
    auto* f = dynamic_cast<PenNode_PhysicalFigure*>(node.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetType(), 14);
    EXPECT_EQ(f->GetKind(), 0);
    EXPECT_FLOAT_EQ(f->GetPenWidth(), 1.0f);
    EXPECT_EQ(f->GetAdjustPoint(0).x, 0);
    EXPECT_EQ(f->GetAdjustPoint(1).y, 0);
}

TEST_F(Physics, SizeRulesPerKind)
{
    // A 50 x 50 drag, then the first build; and a drag that trips the kind's own rule.
    struct Case {
        int kind;
        int smallW, smallH;
        QRect drag;
        int w, h;
    };
    const Case cases[] = {
        {0, 70, 70, {100, 100, 300, 120}, 300, 120},
        {1, 80, 70, {100, 100, 100, 200}, 210, 200},     // widened to its height plus 10
        {2, 150, 70, {100, 100, 200, 100}, 210, 100},    // widened to twice its height plus 20
        {3, 70, 220, {100, 100, 100, 100}, 100, 100},    // placeholder, checked below
        {4, 70, 70, {100, 100, 200, 100}, 200, 200},     // square on the larger side
        {5, 70, 80, {100, 100, 300, 300}, 300, 80},      // always 80 high
        {6, 70, 70, {100, 100, 90, 150}, 90, 150},
        {7, 70, 70, {100, 100, 90, 150}, 90, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto f = Make(c.kind, 100, 100, 150, 150);
        EXPECT_EQ(f->GetBounds().Width, 70);
        EXPECT_EQ(f->GetBounds().Height, 70);
        Build(*f);
        EXPECT_EQ(f->GetBounds().Width, c.smallW);
        EXPECT_EQ(f->GetBounds().Height, c.smallH);
        if (c.kind == 3)
            continue;
        auto g = Make(c.kind, c.drag.x(), c.drag.y(), c.drag.x() + c.drag.width(), c.drag.y() + c.drag.height());
        Build(*g);
        EXPECT_EQ(g->GetBounds().Width, c.w);
        EXPECT_EQ(g->GetBounds().Height, c.h);
        Build(*g);   // a second build keeps the size
        EXPECT_EQ(g->GetBounds().Width, c.w);
    }
}

TEST_F(Physics, BalanceHeightFollowsWidthAndPointer)
{
    auto f = Make(3, 0, 0, 110, 300);   // inner width 100
    Build(*f);
    // Pointer at its zero mark: (7 x 100) / 2 + 10.
    EXPECT_EQ(f->GetBounds().Height, 360);
    const int zero = f->GetAdjustPoint(0).y;
    Drag(*f, 104, 0, 40);
    Build(*f);
    EXPECT_EQ(f->GetAdjustPoint(0).y, zero + 40);
    EXPECT_EQ(f->GetBounds().Height, 400);
}

TEST_F(Physics, CaliperVernierStaysOnTheBeam)
{
    auto f = Make(2, 0, 0, 400, 100);   // inner 390 x 90, vw 135
    f->SetAdjustPoint(0, PointI(1, 50));
    Build(*f);
    EXPECT_EQ(f->GetAdjustPoint(0).x, 5 + 135 / 10 + 5);
    f->SetAdjustPoint(0, PointI(1000, 50));
    Build(*f);
    EXPECT_EQ(f->GetAdjustPoint(0).x, 395 - (9 * 135) / 10);
    EXPECT_EQ(f->GetAdjustPoint(0).y, 95 - 18 / 2);
}

TEST_F(Physics, RecordHoldsBothAdjustPointsAndClonesIdentically)
{
    auto f = Make(1, 10, 20, 300, 120);
    f->SetAdjustPoint(0, PointI(0x01020304, -2));
    f->SetAdjustPoint(1, PointI(7, 0x7fffffff));
    const QByteArray bytes = Record(*f);
    // The two points close the record, little-endian.
    EXPECT_EQ(testsupport::hex(bytes.right(16)),
              testsupport::hex(testsupport::bytes({4, 3, 2, 1, 0xfe, 0xff, 0xff, 0xff, 7, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f})));
    auto back = Reload(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Record(*back), bytes);
    auto copy = f->Clone();
    EXPECT_EQ(Record(*copy), bytes);
    for (int n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(Reload(bytes.left(n)), nullptr) << n;
}

TEST_F(Physics, HandlesInTestOrder)
{
    auto f = Make(0, 100, 100, 300, 200);
    f->SetState(StateSelected);
    Build(*f);
    // Left edge midpoint (100, 150); an adjust point put on it loses to the edge handle.
    f->SetAdjustPoint(1, PointI(100, 150));
    EXPECT_EQ(f->HitTestHandle(100, 150), 100);
    // The top handle is shifted down: it spans y - 5 to y + 15.
    EXPECT_EQ(f->HitTestHandle(200, 112), 101);
    EXPECT_NE(f->HitTestHandle(200, 92), 101);
    EXPECT_EQ(f->HitTestHandle(300, 150), 102);
    EXPECT_EQ(f->HitTestHandle(200, 200), 103);
    const PointI a = f->GetAdjustPoint(0);
    EXPECT_EQ(f->HitTestHandle(a.x, a.y + 5), 104);
    f->SetAdjustPoint(1, PointI(250, 180));
    EXPECT_EQ(f->HitTestHandle(255, 182), 105);
}

TEST_F(Physics, EdgeDragsIgnoredWholeAndPointsSnapInside)
{
    auto f = Make(0, 100, 100, 300, 200);   // 200 x 100
    Drag(*f, 102, -130, 0);                 // would leave 70: ignored
    EXPECT_EQ(f->GetBounds().Width, 200);
    Drag(*f, 100, 130, 0);
    EXPECT_EQ(f->GetBounds().X, 100);
    Drag(*f, 103, 0, -30);                  // would leave 70
    EXPECT_EQ(f->GetBounds().Height, 100);
    f->SetAdjustPoint(0, PointI(290, 190));
    Drag(*f, 102, -100, 0);                 // right edge to 200: the point is outside
    EXPECT_EQ(f->GetBounds().Width, 100);
    EXPECT_EQ(f->GetAdjustPoint(0).x, 150);
    EXPECT_EQ(f->GetAdjustPoint(0).y, 190);
    Drag(*f, 101, 0, 95);                   // top to 195 leaves 105 x 5: ignored
    EXPECT_EQ(f->GetBounds().Y, 100);
    Drag(*f, 101, 0, 20);
    EXPECT_EQ(f->GetBounds().Y, 120);
    EXPECT_EQ(f->GetAdjustPoint(0).y, 190);
}

TEST_F(Physics, AdjustPointMovesOnlyInsideTheInnerBounds)
{
    auto f = Make(0, 100, 100, 300, 200);
    f->SetAdjustPoint(0, PointI(150, 150));
    Drag(*f, 104, 40, 200);    // y would leave the bounds: only x moves
    EXPECT_EQ(f->GetAdjustPoint(0).x, 190);
    EXPECT_EQ(f->GetAdjustPoint(0).y, 150);
    Drag(*f, 104, 105, 0);     // x 295 is not strictly inside 105..295
    EXPECT_EQ(f->GetAdjustPoint(0).x, 190);
}

TEST_F(Physics, RheostatSliderFollowsItsHandle)
{
    auto f = Make(0, 100, 100, 400, 250);
    Build(*f);
    auto darkAt = [&](int x) {
        const QImage img = Render(*f);
        int dark = 0;
        for (int y = 125; y < 180; ++y)
            dark += qGray(img.pixel(x, y)) < 200;
        return dark;
    };
    const int x0 = f->GetAdjustPoint(0).x;
    EXPECT_GT(darkAt(x0), 40);
    EXPECT_EQ(darkAt(x0 + 60), 0);
    Drag(*f, 104, 60, 0);
    EXPECT_EQ(darkAt(x0), 0);
    EXPECT_GT(darkAt(x0 + 60), 40);
}

TEST_F(Physics, LensesAreHatchedBackwardDiagonal)
{
    for (int kind : {6, 7}) {
        auto f = Make(kind, 100, 100, 300, 400);
        f->SetColor(Color(0, 0, 255));
        const QImage img = Render(*f);
        int blue = 0, white = 0, diagonal = 0;
        for (int y = 200; y < 300; ++y)
            for (int x = 195; x < 205; ++x) {
                const QRgb c = img.pixel(x, y);
                if (qBlue(c) > 200 && qRed(c) < 60) {
                    ++blue;
                    const QRgb up = img.pixel(x + 1, y - 1);
                    diagonal += qBlue(up) > 200 && qRed(up) < 60;
                } else if (IsWhite(c)) {
                    ++white;
                }
            }
        EXPECT_GT(blue, 50) << kind;
        EXPECT_GT(white, 300) << kind;   // transparent between the hatch lines
        EXPECT_GT(diagonal, blue * 8 / 10) << kind;
    }
}

// Points of the built path that fall inside a rectangle.
int ElementsIn(const QPainterPath& path, const QRectF& r)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += r.contains(QPointF(path.elementAt(i).x, path.elementAt(i).y));
    return n;
}

TEST_F(Physics, MicrometerThimbleWrapsFrom49To0)
{
    // Inner height 100: u = 2, so a reading 81 below the top gives k = 40.
    auto f = Make(1, 0, 0, 400, 110);
    f->SetAdjustPoint(0, PointI(300, 5 + 81));
    PathBuilder built;
    f->BuildPath(built);
    const QPainterPath path = built.path();
    const int t = 5, d = 10, step = (100 - 2 * d) / 15, lx = 395 - 60;
    auto labelRect = [&](int j) { return QRectF(lx, t + d + (j + 1) * step - 10, 20, 20); };
    auto expected = [&](const char* text, int j) {
        PathBuilder one;
        subject::AddLabel(one, QString::fromLatin1(text), labelRect(j), 10, true);
        return one.path().elementCount();
    };
    // Only divisions 0, 5 and 10 are labelled, with 40, 45 and 0.
    const QRectF column(lx - 1, 10, 26, 70);   // right of the thimble's ticks
    EXPECT_EQ(ElementsIn(path, column), expected("40", 0) + expected("45", 5) + expected("0", 10));
    EXPECT_EQ(ElementsIn(path, labelRect(0).adjusted(0, 5, 0, -5)), expected("40", 0));
    EXPECT_EQ(ElementsIn(path, labelRect(10).adjusted(0, 5, 0, -5)), expected("0", 10));
}

// Builds the outline as a draw on dc would, to count what the build makes.
struct ViewedFigure : PenNode_PhysicalFigure {
    int ElementsBuiltFor(const QPainter& dc)
    {
        SetBuildView(ViewOn(dc));
        PathBuilder built;
        BuildPath(built);
        SetBuildView(std::nullopt);
        return built.path().elementCount();
    }
};

// How the figure looked when every mark was built whatever showed: the whole outline,
// stroked as the figure strokes it.
void DrawWhole(QPainter& dc, PenNode_PhysicalFigure& f)
{
    dc.save();
    drawing::SetHighQuality(dc);
    drawing::PenSpec pen;
    pen.color = f.GetColor();
    pen.width = f.GetPenWidth();
    drawing::DrawPath(dc, f.OutlinePath(), pen);
    dc.restore();
}

TEST_F(Physics, ScalesShowTheSamePixelsWhereverTheyAreSeen)
{
    struct View {
        QTransform page;     // the painter's transform
        QRect clip;          // empty: none
    };
    struct Case {
        const char* name;
        int kind;
        QRect rect;
        float degrees;       // the figure's own rotation about its centre
        std::vector<View> views;
    };
    const QTransform none;
    const Case cases[] = {
        {"caliper", 2, {40, 60, 500, 110}, 0.0f, {{none, {}}, {none, {100, 0, 200, 400}}}},
        {"wide caliper", 2, {0, 60, 30000, 110}, 0.0f,
         {{QTransform::fromTranslate(-12000, 0), {}}, {QTransform::fromTranslate(-12037, 0), {}},
          {QTransform::fromTranslate(-29800, 0), {}}, {none, {}}, {none, {333, 0, 120, 400}}}},
        {"wide caliper zoomed", 2, {0, 60, 30000, 110}, 0.0f,
         {{QTransform::fromScale(2.5, 2.5) * QTransform::fromTranslate(-9000, -100), {}},
          {QTransform::fromScale(0.3, 0.3), {}}}},
        {"turned wide caliper", 2, {0, 60, 30000, 110}, 33.0f,
         {{QTransform::fromTranslate(-14700, 115), {}}}},
        {"wide micrometer", 1, {0, 60, 30000, 160}, 0.0f,
         {{QTransform::fromTranslate(-6000, 0), {}}, {QTransform::fromTranslate(-27, 0), {}}}},
    };
    for (const Case& c : cases) {
        auto f = Make(c.kind, c.rect.left(), c.rect.top(), c.rect.right(), c.rect.bottom());
        if (c.degrees != 0.0f)
            f->RotateAt(c.degrees, QPointF(c.rect.center()));
        for (size_t v = 0; v < c.views.size(); ++v) {
            SCOPED_TRACE(std::string(c.name) + " view " + std::to_string(v));
            const View& view = c.views[v];
            QImage drawn(600, 400, QImage::Format_ARGB32), whole(600, 400, QImage::Format_ARGB32);
            for (QImage* img : {&drawn, &whole}) {
                img->fill(Qt::white);
                QPainter p(img);
                p.setTransform(view.page);
                if (!view.clip.isEmpty())
                    p.setClipRect(view.page.inverted().mapRect(QRectF(view.clip)));
                if (img == &drawn)
                    f->Draw(p);
                else
                    DrawWhole(p, *f);
            }
            // Some of the scale shows, and exactly as it did.
            int ink = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    ink += !IsWhite(drawn.pixel(x, y));
            EXPECT_GT(ink, 200);
            EXPECT_TRUE(drawn == whole);
        }
    }
}

TEST_F(Physics, AScaleWiderThanAnyPageBuildsWhatTheScreenShows)
{
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        ViewedFigure f;
        f.SetKind(kind);
        f.SetColor(Color(0, 0, 0));
        f.SetFigureRect(0, 0, 4000000, 60);
        PathBuilder all;
        f.BuildPath(all);
        QImage screen(1920, 1080, QImage::Format_ARGB32);
        QPainter p(&screen);
        const int shown = f.ElementsBuiltFor(p);
        // Thousands of marks and hundreds of labels on the whole; a screenful here.
        EXPECT_GT(all.path().elementCount(), 20000);
        EXPECT_LT(shown, all.path().elementCount() / 3);
        // Scrolled past the last mark: the frame and the vernier or thimble only.
        p.setTransform(QTransform::fromTranslate(-1000000, 0));
        EXPECT_LT(f.ElementsBuiltFor(p), 1000);
    }
}

TEST_F(Physics, HostileSizesDrawNothingOrQuickly)
{
    const RectLTRB rects[] = {{0, 0, 0, 0}, {0, 0, 8, 8}, {0, 0, 2000000, 60}, {-2000000000, 0, 2000000000, 100},
                              {0, 0, 100, 2000000}};
    for (int kind = 0; kind < 9; ++kind)
        for (const RectLTRB& r : rects) {
            PenNode_PhysicalFigure f;
            f.SetKind(kind);
            f.SetFigureRect(r.left, r.top, r.right, r.bottom);
            f.SetAdjustPoint(0, PointI(-2147483647, 2147483647));
            const auto start = std::chrono::steady_clock::now();
            QImage img(64, 64, QImage::Format_ARGB32);
            QPainter p(&img);
            f.SetState(StateSelected);
            f.Draw(p);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << kind;
        }
}

} // namespace
