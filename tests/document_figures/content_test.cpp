// Images, texts, media and file objects, covers and combinations: fitting, bounds,
// handles, the owner calls they make, erasing and grouping.

#include "FigureSupport.h"

#include "PenNodeCombination.h"
#include "PenNodeCover.h"
#include "PenNodeCurve.h"
#include "PenNodeImage.h"
#include "PenNodeMedia.h"
#include "PenNodeText.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace figtest;

namespace {

class MediaHost : public FakeHost {
public:
    void OpenMedia(const QString& path, int l, int t, int r, int b) override
    {
        opened.push_back(path);
        rect = RectLTRB(l, t, r, b);
    }
    std::vector<QString> opened;
    RectLTRB rect;
};

std::unique_ptr<PenNode_Image> ImageOf(int w, int h)
{
    auto n = std::make_unique<PenNode_Image>();
    QImage img = Checker(w, h);
    n->SetProperty(9, {&img});
    return n;
}

std::unique_ptr<PenNode_Cover> CoverAt(int l, int t, int r, int b)
{
    auto n = std::make_unique<PenNode_Cover>();
    QImage pattern = Checker(8, 8);
    n->SetProperty(6, {&pattern});
    SetRect(*n, l, t, r, b);
    n->BuildCoverImage();
    return n;
}

std::unique_ptr<PenNode> Stroke(PointI a, PointI b)
{
    auto n = CreatePenNode(1);
    n->AddPointXY(a.x, a.y, 1, 0);
    n->AddPointXY(b.x, b.y, 1, 0);
    n->RecalcBounds();
    return n;
}

// Cleared (fully transparent) pixels of a cover's curtain as one rectangle.
QRect ClearedArea(const PenNode_Cover& c)
{
    QRect r;
    const QImage& img = *c.GetCoverImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(Images, FitIntoTheirRectangle)
{
    struct Case {
        const char* name;
        QSize image;
        RectLTRB rect;
        RectXYWH bounds;
    };
    // The picture is drawn 5 pixels inside its bounds: the picture, fitted into the
    // rectangle less that margin, keeps its shape (290 x 145 for 400 x 200), not its frame.
    const Case cases[] = {
        {"landscape centred vertically", {400, 200}, {0, 0, 300, 300}, {0, 72, 300, 155}},
        {"portrait centred horizontally", {100, 200}, {0, 0, 300, 300}, {72, 0, 155, 300}},
        {"offset rectangle", {50, 50}, {100, 20, 200, 220}, {100, 70, 100, 100}},
        {"thin line, one pixel high", {4000, 1}, {0, 0, 300, 300}, {0, 144, 300, 11}},
        {"no room inside the margin", {50, 50}, {0, 0, 10, 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = ImageOf(c.image.width(), c.image.height());
        SetRect(*n, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        EXPECT_EQ(n->GetBounds(), c.bounds);
        n->RecalcBounds();   // points do not matter
        EXPECT_EQ(n->GetBounds(), c.bounds);
    }
    // A path that is no picture leaves no image, and the bounds do not follow.
    PenNode_Image none;
    QString path = testsupport::scratchDir() + "/not-an-image.png";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    f.close();
    none.SetProperty(8, {&path});
    EXPECT_EQ(none.GetImage(), nullptr);
    SetRect(none, 0, 0, 100, 100);
    EXPECT_EQ(none.GetBounds(), RectXYWH());
}

TEST(Images, AlphaZeroLeavesVisiblePixelsJustVisible)
{
    auto n = ImageOf(4, 4);
    QImage img = *n->GetImage();
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    n->SetProperty(9, {&img});
    n->SetAlpha(0);
    EXPECT_EQ(qAlpha(n->GetImage()->pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(n->GetImage()->pixel(2, 1)), 1);
    n->SetAlpha(99);
    EXPECT_EQ(qAlpha(n->GetImage()->pixel(2, 1)), 99);
}

TEST(Texts, BoundsFollowTheAnchor)
{
    PenNode_Text n;
    QString text = "Hello";
    PointI at(100, 50);
    n.SetProperty(10, {&text});
    n.SetProperty(12, {&at});
    n.RecalcBounds();
    const RectXYWH b = n.GetBounds();
    EXPECT_EQ(b.X, 95);
    EXPECT_EQ(b.Y, 45);
    EXPECT_GT(b.Width, 10);
    EXPECT_GT(b.Height, 10);
    PointI moved(300, 200);
    n.SetProperty(12, {&moved});
    n.RecalcBounds();
    EXPECT_EQ(n.GetPointCount(), 1);
    EXPECT_EQ(n.GetBounds(), RectXYWH(295, 195, b.Width, b.Height));
    EXPECT_EQ(n.GetText(), "Hello");
    // A null font is ignored; the default font stays.
    n.SetProperty(11, {nullptr});
    ASSERT_NE(n.GetFont(), nullptr);
    EXPECT_EQ(n.GetFont()->family, "Tahoma");
    EXPECT_EQ(n.GetFont()->emSize, 12.0f);
}

TEST(Media, HandleTable)
{
    struct Case {
        const char* name;
        PointI at;
        int code;
    };
    // Frame (0, 0, 200, 100): the play square is 80..119 x 30..69.
    const Case cases[] = {
        {"centre", {100, 50}, 6},
        {"play square, first pixel", {80, 30}, 6},
        {"play square, last pixel", {119, 69}, 6},
        {"just right of it: body", {120, 50}, HandleBody},
        {"menu handle", {200, 0}, HandleMenu},
        {"outside", {300, 300}, HandleNone},
    };
    PenNode_Media n;
    SetRect(n, 0, 0, 200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(n.HitTestHandle(c.at.x, c.at.y), c.code);
    }
    n.SetState(StateHidden);
    EXPECT_EQ(n.HitTestHandle(100, 50), HandleNone);
}

TEST(Media, PlayOpensTheFileOverTheObjectAndOnlyMovesAndScalesAreReported)
{
    MediaHost host;
    PenNode_File n;
    QString path = "/tmp/some/report.docx";
    n.SetProperty(17, {&path});
    SetRect(n, 10, 20, 210, 120);
    n.Translate(5, 0);
    n.SetOwner(&host, 1);
    n.OnHandleClick(6);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], path);
    EXPECT_EQ(host.rect, RectLTRB(15, 20, 215, 120));
    EXPECT_EQ(n.GetHandleState(), 6);

    struct Case {
        int code;
        int reportedKind;   // 0: nothing reported
    };
    const Case cases[] = {{HandleRotate, 0}, {HandleBody, 2}, {HandleScale, 4}, {HandleMenu, 0}, {6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        host.transforms.clear();
        n.OnHandleClick(c.code);
        n.DragHandle(215, 120, 260, 160);
        if (c.reportedKind == 0) {
            EXPECT_TRUE(host.transforms.empty());
        } else {
            ASSERT_EQ(host.transforms.size(), 1u);
            EXPECT_EQ(host.transforms[0].kind, c.reportedKind);
        }
    }
    // Alpha does not apply to the frame.
    n.SetAlpha(10);
    EXPECT_EQ(n.GetColor().GetA(), 255);
}

TEST(Covers, EraseTable)
{
    struct Case {
        const char* name;
        RectLTRB erase;
        QRect cleared;   // in curtain pixels; empty: nothing
        bool redraw;
    };
    // A cover 200 x 100 at (50, 50).
    const Case cases[] = {
        {"corner overlap", {0, 0, 60, 60}, {0, 0, 10, 10}, true},
        {"inside", {100, 80, 110, 85}, {50, 30, 10, 5}, true},
        {"left of the cover", {0, 60, 50, 80}, {}, false},
        {"above the cover", {60, 0, 80, 50}, {}, false},
        {"past the right edge", {240, 140, 400, 400}, {190, 90, 10, 10}, true},
        {"beyond the bottom right", {300, 200, 400, 400}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        auto n = CoverAt(50, 50, 250, 150);
        n->SetOwner(&host, 1);
        n->EraseRect(c.erase.left, c.erase.top, c.erase.right, c.erase.bottom);
        EXPECT_EQ(ClearedArea(*n), c.cleared);
        EXPECT_EQ(host.redraws, c.redraw ? 1 : 0);
    }
}

TEST(Covers, HolesMoveWithTheCoverAndCopiesKeepThem)
{
    auto n = CoverAt(50, 50, 250, 150);
    n->EraseRect(0, 0, 60, 60);
    n->Translate(100, 0);
    // The same page rectangle now lies left of the moved cover.
    n->EraseRect(0, 0, 60, 60);
    EXPECT_EQ(ClearedArea(*n), QRect(0, 0, 10, 10));
    n->EraseRect(150, 50, 155, 55);
    EXPECT_EQ(ClearedArea(*n), QRect(0, 0, 10, 10));   // (150, 50) is the curtain's (0, 0)

    auto copy = n->Clone();
    auto* c = static_cast<PenNode_Cover*>(copy.get());
    ASSERT_NE(c->GetCoverImage(), nullptr);
    ASSERT_NE(c->GetPatternImage(), nullptr);
    EXPECT_EQ(ClearedArea(*c), QRect(0, 0, 10, 10));
    EXPECT_EQ(*c->GetPatternImage(), *n->GetPatternImage());
}

TEST(Covers, OnlyMoveAndCurtainlessCoversStayUntouched)
{
    auto n = CoverAt(0, 0, 100, 100);
    const Matrix before = n->GetMatrix();
    n->Scale(2, 2);
    n->Rotate(45);
    n->SetAlpha(10);
    EXPECT_TRUE(n->GetMatrix().IsEqual(before));
    EXPECT_EQ(n->GetColor().GetA(), 255);
    EXPECT_EQ(n->HitTestHandle(50, 50), HandleBody);
    EXPECT_EQ(n->HitTestHandle(100, 50), HandleNone);
    EXPECT_EQ(n->HitTestHandle(99, 0), HandleBody);

    // Never built (or loaded without its curtain): erasing changes nothing.
    FakeHost host;
    PenNode_Cover bare;
    SetRect(bare, 0, 0, 100, 100);
    bare.SetOwner(&host, 1);
    bare.EraseRect(0, 0, 50, 50);
    EXPECT_EQ(bare.GetCoverImage(), nullptr);
    EXPECT_EQ(host.redraws, 0);
    // Without pattern there is no curtain; empty bounds make none either.
    bare.BuildCoverImage();
    EXPECT_EQ(bare.GetCoverImage(), nullptr);
    auto empty = CoverAt(10, 10, 10, 40);
    EXPECT_EQ(empty->GetCoverImage(), nullptr);
}

TEST(Combinations, GroupingTakesTheUnionOfItsChildren)
{
    auto a = Stroke({100, 100}, {200, 150});
    auto b = Stroke({300, 50}, {320, 90});
    auto c = Stroke({0, 400}, {10, 410});
    b->Translate(10, 10);
    PenNode_Combination g;
    for (PenNode* n : {a.get(), b.get(), c.get()})
        g.SetProperty(18, {n});
    g.SetProperty(18, {nullptr});
    ASSERT_EQ(g.GetChildCount(), 3);
    // Clones, not the objects themselves.
    EXPECT_NE(g.GetChild(0), a.get());
    g.Translate(3, 3);
    g.RecalcBounds();
    EXPECT_TRUE(g.GetMatrix().IsIdentity());
    // Union of (98,98)-(208,158), (308,58)-(338,108) and (-2,398)-(18,418) after the move.
    EXPECT_EQ(g.GetBounds(), RectXYWH(-2, 58, 340, 360));
    // The rectangle property does not apply to a group.
    SetRect(g, 0, 0, 5, 5);
    EXPECT_EQ(g.GetBounds(), RectXYWH(-2, 58, 340, 360));

    // An empty group (as a file may hold) takes no room and catches no click.
    PenNode_Combination none;
    none.RecalcBounds();
    EXPECT_EQ(none.GetBounds(), RectXYWH());
    EXPECT_EQ(none.HitTest(0, 0), 0);
    EXPECT_EQ(none.HitTest(500, 300), 0);
}

TEST(Combinations, TransformsColourAndAlphaReachEveryChild)
{
    auto a = Stroke({0, 0}, {100, 0});
    auto b = Stroke({0, 100}, {100, 100});
    PenNode_Combination g;
    g.AddChild(a.get());
    g.AddChild(b.get());
    g.RecalcBounds();
    QPointF centre;
    g.GetFramePoint(centre, 4);
    g.Rotate(90.0f);
    // Every child turned about the group's centre: child 0's first point (0, 0) lands at
    // centre + rotate(-centre).
    PointI p;
    g.GetChild(0)->GetTransformedPoint(p, 0);
    EXPECT_NEAR(p.x, centre.x() + centre.y(), 1);
    EXPECT_NEAR(p.y, centre.y() - centre.x(), 1);
    g.SetColor(Color(255, 0, 128, 0));
    g.SetAlpha(40);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g.GetChild(i)->GetColor(), Color(40, 0, 128, 0));
    }
    g.Scale(2.0f, 2.0f);
    RectXYWH cb;
    g.GetChild(1)->GetTransformedBounds(cb);
    EXPECT_GT(std::max(cb.Width, cb.Height), 200);

    // Dissolving hands the children over.
    auto kids = g.TakeChildren();
    EXPECT_EQ(kids.size(), 2u);
    EXPECT_EQ(g.GetChildCount(), 0);
}

TEST(Combinations, HandlesAlsoWhileHiddenAndNoLinkIconOwnership)
{
    auto a = Stroke({0, 0}, {100, 100});
    PenNode_Combination g;
    g.AddChild(a.get());
    g.RecalcBounds();
    g.SetState(StateHidden);
    EXPECT_EQ(g.HitTestHandle(50, 50), HandleBody);
    EXPECT_EQ(g.GetState(), StateHidden);
    // Clones own their children: deleting the copy leaves the group whole.
    {
        auto copy = g.Clone();
        EXPECT_EQ(static_cast<PenNode_Combination*>(copy.get())->GetChildCount(), 1);
    }
    EXPECT_EQ(g.GetChildCount(), 1);
    EXPECT_EQ(g.GetChild(0)->GetPointCount(), 2);
}
