// Drawing of each object kind into an image: the pixels that show the figure is drawn
// where it belongs, filled, capped, dashed, erased or left out.

#include "FigureSupport.h"

#include "PenNodeArcAndAngle.h"
#include "PenNodeCombination.h"
#include "PenNodeCover.h"
#include "PenNodeImage.h"
#include "PenNodeIntelligence.h"
#include "PenNodeLine.h"
#include "PenNodeMedia.h"
#include "PenNodeText.h"
#include "PenNodeTriFigure.h"

#include <gtest/gtest.h>

using namespace figtest;

namespace {

// Loose check for a red pixel: red above 150 with green and blue below 150, so anti-aliased edge
// pixels of a red stroke still pass while white (all 255) and strongly blue pixels do not.
bool Reddish(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qRed(p) > 150 && qGreen(p) < 150 && qBlue(p) < 150;
}

// Builds a default T and adds the points in the given order with AddPointXY(x, y, 1, 0); bounds
// are not recalculated here, so callers that need them call RecalcBounds themselves, as the
// selection test does.
template <typename T>
std::unique_ptr<T> WithPoints(std::initializer_list<PointI> pts)
{
    auto n = std::make_unique<T>();
    for (PointI p : pts)
        n->AddPointXY(p.x, p.y, 1, 0);
    return n;
}

} // namespace

TEST(DrawShapes, RecognisedKindsDrawTheirFigure)
{
    struct Case {
        const char* name;
        int kind;
        std::vector<PointI> points;
        std::vector<PointI> ink;
        std::vector<PointI> blank;
    };
    // Ink points lie on the expected edges and blank points where only another kind would draw:
    // for the rectangle from (50, 50) to (150, 120), (100, 50), (150, 85) and (50, 100) sit on
    // three sides, and the centre (100, 85) stays white because the outline is not filled. (75,
    // 160) is the midpoint of the closing edge (50, 200)-(100, 120), so it is inked for the
    // triangle and blank for the polyline.
    const Case cases[] = {
        {"rectangle from its corners", 2, {{50, 50}, {150, 120}}, {{100, 50}, {150, 85}, {50, 100}}, {{100, 85}}},
        {"ellipse in its box", 5, {{50, 50}, {250, 150}}, {{150, 50}, {50, 100}, {250, 100}}, {{150, 100}, {55, 55}}},
        {"triangle is closed", 1, {{50, 200}, {150, 200}, {100, 120}}, {{75, 160}, {100, 200}}, {{100, 180}}},
        {"polyline stays open", 7, {{50, 200}, {150, 200}, {100, 120}}, {{100, 200}, {125, 160}}, {{75, 160}}},
        {"line", 6, {{20, 20}, {220, 20}}, {{120, 20}}, {{120, 30}}},
        {"unknown kind draws nothing", 9, {{50, 50}, {150, 120}}, {}, {{100, 50}, {150, 85}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenNode_Intelligence n;
        for (PointI p : c.points)
            n.AddPointXY(p.x, p.y, 1, 0);
        // The kind is set after the points have been added.
        n.SetShapeKind(c.kind);
        QImage canvas = Canvas();
        DrawOn(canvas, n);
        for (PointI p : c.ink)
            EXPECT_TRUE(Reddish(canvas, p.x, p.y)) << p.x << "," << p.y;
        for (PointI p : c.blank)
            EXPECT_TRUE(IsWhite(canvas, p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST(DrawLines, CapsShowAtTheEndsAndDashesLeaveGaps)
{
    auto arrow = WithPoints<PenNode_Line>({{50, 150}, {350, 150}});
    arrow->SetPenWidth(3.0f);
    arrow->SetCapKind(3);   // filled arrow at the end
    QImage canvas = Canvas();
    DrawOn(canvas, *arrow);
    // With a 3-pixel pen the shaft covers only about rows 149 to 151, so rows 155 to 160 can take
    // ink only from the arrow head, which sits near x 335 to 344; the same rows near the start
    // stay empty because that end has no head.
    EXPECT_TRUE(Reddish(canvas, 200, 150));
    // The head is wider than the line at its end only.
    EXPECT_GT(InkIn(canvas, QRect(335, 155, 10, 6)), 0);
    EXPECT_EQ(InkIn(canvas, QRect(60, 155, 10, 6)), 0);

    auto dashed = WithPoints<PenNode_Line>({{50, 150}, {350, 150}});
    // Property 16 picks the dash kind; kind 2 is expected to break the line into dashes.
    SetInt(*dashed, 16, 2);
    QImage d = Canvas();
    DrawOn(d, *dashed);
    // 200 pixels along y = 150 are sampled; more than 50 inked and fewer than 190 means the line
    // shows both dashes and gaps.
    int inked = 0;
    for (int x = 100; x < 300; ++x)
        inked += IsWhite(d, x, 150) ? 0 : 1;
    EXPECT_GT(inked, 50);
    EXPECT_LT(inked, 190);

    // Dash kind 0 is invisible.
    auto invisible = WithPoints<PenNode_Line>({{50, 150}, {350, 150}});
    SetInt(*invisible, 16, 0);
    QImage none = Canvas();
    DrawOn(none, *invisible);
    EXPECT_EQ(InkIn(none, none.rect()), 0);
}

TEST(DrawPolygons, FilledAndWithTheAskedCircles)
{
    PenNode_TriFigure rect;
    SetRect(rect, 50, 50, 150, 120);
    // Color takes alpha first, so this is opaque blue, and the centre must show exactly qRgb(0, 0,
    // 255) while the top edge at y = 50 carries the outline.
    rect.SetFillColor(Color(255, 0, 0, 255));
    QImage canvas = Canvas();
    DrawOn(canvas, rect);
    EXPECT_EQ(canvas.pixel(100, 85), qRgb(0, 0, 255));
    EXPECT_TRUE(IsWhite(canvas, 160, 85));
    EXPECT_FALSE(IsWhite(canvas, 100, 50));

    // Both checker greens (200 and 100) exceed 90 and have no red, so either square under the
    // centre pixel shows that the image fill replaced the colour fill.
    QImage tile = Checker(8, 8, qRgb(0, 200, 0), qRgb(0, 100, 0));
    rect.SetFillImage(&tile);
    QImage textured = Canvas();
    DrawOn(textured, rect);
    EXPECT_EQ(qRed(textured.pixel(100, 85)), 0);
    EXPECT_GT(qGreen(textured.pixel(100, 85)), 90);

    // A right triangle with a vertical leg: its inscribed circle touches that leg.
    for (int flags : {0, 1, 2}) {
        SCOPED_TRACE(flags);
        PenNode_TriFigure tri;
        SetInt(tri, 13, 1);
        SetRect(tri, 100, 50, 300, 250);
        // The expectations compare the presence of ink with the flag value, so flags 0 must leave
        // both probe rectangles empty, flag 1 must ink only the inscribed one and flag 2 only the
        // circumscribed one.
        tri.SetFigureFlags(flags);
        QImage t = Canvas();
        DrawOn(t, tri);
        // Inscribed circle: centre (158.6, 191.4), radius 58.6; its top lies near (158, 133).
        EXPECT_EQ(InkIn(t, QRect(150, 128, 16, 10)) > 0, flags == 1);
        // Circumscribed circle: centre (200, 150), radius 141; it passes (200, 291).
        EXPECT_EQ(InkIn(t, QRect(190, 285, 20, 12)) > 0, flags == 2);
    }
}

TEST(DrawFixedFigures, OutlineFillAndDashedHiddenEdges)
{
    PenNode_FixFigure ellipse;
    SetRect(ellipse, 50, 50, 250, 150);
    ellipse.SetFillColor(Color(255, 0, 255, 0));
    QImage canvas = Canvas();
    DrawOn(canvas, ellipse);
    // The fill uses the colour exactly, while (58, 58) lies inside the bounding box but outside
    // the ellipse of centre (150, 100) and half-axes 100 by 50, so the corners are left blank.
    EXPECT_EQ(canvas.pixel(150, 100), qRgb(0, 255, 0));
    EXPECT_TRUE(IsWhite(canvas, 58, 58));
    EXPECT_FALSE(IsWhite(canvas, 56, 100));

    PenNode_FixFigure cube;
    SetInt(cube, 13, 3);
    SetRect(cube, 0, 0, 100, 100);
    cube.SetColor(Color(255, 0, 0, 0));
    QImage c = Canvas();
    DrawOn(c, cube);
    // The hidden vertical edge at x = 27 is dashed: ink and gaps along it.
    int inked = 0;
    for (int y = 35; y < 70; ++y)
        inked += c.pixel(27, y) == qRgb(255, 255, 255) ? 0 : 1;
    // Of the 35 rows checked, more than 5 inked and fewer than 30 means the edge is neither
    // missing nor drawn solid.
    EXPECT_GT(inked, 5);
    EXPECT_LT(inked, 30);

    PenNode_FixFigure hidden;
    SetRect(hidden, 50, 50, 250, 150);
    hidden.SetState(StateHidden);
    QImage h = Canvas();
    DrawOn(h, hidden);
    // A hidden object draws nothing at all, not even its outline.
    EXPECT_EQ(InkIn(h, h.rect()), 0);
}

// A wide pen keeps every fixed figure within its outline grown by half the pen: sharp
// corners of the solids, their dashes and their contiguous pieces are not mitred into spikes.
TEST(DrawFixedFigures, WidePensStayWithinTheOutline)
{
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"ellipse", 0}, {"circle", 1}, {"rounded rectangle", 2}, {"cube", 3}, {"cone", 4}, {"cylinder", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PenNode_FixFigure n;
        SetInt(n, 13, c.kind);
        SetRect(n, 100, 100, 300, 300);
        n.SetPenWidth(20.0f);
        n.SetColor(Color(255, 0, 0, 0));
        QImage canvas = Canvas(400, 400);
        DrawOn(canvas, n);
        // Half the 20-pixel pen is 10, plus one pixel for anti-aliasing, gives the 11-pixel
        // growth; rounding outwards to whole pixels keeps partly covered edge pixels allowed.
        const QRect allowed = n.OutlinePath().boundingRect().adjusted(-11, -11, 11, 11).toAlignedRect();
        int beyond = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                beyond += !allowed.contains(x, y) && !IsWhite(canvas, x, y);
        EXPECT_EQ(beyond, 0);
        // Checking for some ink inside the allowed area keeps a figure that draws nothing from
        // passing.
        EXPECT_GT(InkIn(canvas, allowed), 0);
    }
}

// A hidden edge of the cube starts and ends with a dash at its corners, however wide the
// pen: the short slanting one is neither a lone stub nor one solid dash.
TEST(DrawFixedFigures, CubeHiddenEdgesAreDashedFromCornerToCorner)
{
    for (float width : {4.0f, 10.0f}) {
        SCOPED_TRACE(width);
        PenNode_FixFigure cube;
        SetInt(cube, 13, 3);
        SetRect(cube, 100, 100, 300, 300);
        cube.SetPenWidth(width);
        cube.SetColor(Color(255, 0, 0, 0));
        QImage canvas = Canvas(400, 400);
        DrawOn(canvas, cube);
        // d = (105, 105)-(295, 295); the slanting edge runs from (105, 295) to (152, 248).
        EXPECT_FALSE(IsWhite(canvas, 108, 292)) << "a dash at the front corner";
        EXPECT_FALSE(IsWhite(canvas, 144, 256)) << "a dash at the hidden corner";
        // Every sampled point satisfies x + y = 400, the line through (105, 295) and (152, 248),
        // so the samples run along the slanting hidden edge between its two end dashes; a single
        // white sample proves a gap.
        int blank = 0;
        for (int x = 112; x <= 140; ++x)
            blank += IsWhite(canvas, x, 400 - x);
        EXPECT_GT(blank, 0) << "a gap between";
    }
}

TEST(DrawArcs, ArcSectorAndAngleOnTheirSquare)
{
    // With centre (205, 155) and radius 100, the arc passes (305, 155) at 0 degrees, about (275,
    // 225) at 45 degrees and (205, 255) at 90 degrees; the sector adds the radii through (255,
    // 155) and (205, 205) but leaves (240, 190) unfilled, and the angle keeps the radii without
    // the arc.
    struct Case {
        const char* name;
        int kind;
        std::vector<PointI> ink;
        std::vector<PointI> blank;
    };
    // Square 200 at (105, 55): centre (205, 155), radius 100; 0 to 90 degrees clockwise.
    const Case cases[] = {
        {"arc", 0, {{275, 225}, {305, 155}, {205, 255}}, {{135, 85}, {255, 155}}},
        {"sector", 1, {{275, 225}, {255, 155}, {205, 205}}, {{135, 85}, {240, 190}}},
        {"angle", 2, {{255, 155}, {205, 205}}, {{275, 225}, {135, 85}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenNode_ArcAndAngle n;
        SetInt(n, 13, c.kind);
        // The 210-pixel rectangle, less 5 pixels on each side, gives the 200-pixel square with its
        // corner at (105, 55).
        SetRect(n, 100, 50, 310, 260);
        n.SetAngles(0.0f, 90.0f);
        QImage canvas = Canvas();
        DrawOn(canvas, n);
        for (PointI p : c.ink)
            EXPECT_GT(InkIn(canvas, QRect(p.x - 1, p.y - 1, 3, 3)), 0) << p.x << "," << p.y;
        for (PointI p : c.blank)
            EXPECT_TRUE(IsWhite(canvas, p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST(DrawContent, ImageInsideItsInsetBounds)
{
    PenNode_Image n;
    // The shape of the rectangle less the margin: it fills the bounds.
    QImage img(95, 45, QImage::Format_ARGB32);
    // 95 x 45 has the ratio of 190 x 90, which is 200 x 100 less the 5-pixel margin on each side,
    // so the picture scales by 2 to cover x 5 to 194 and y 5 to 94, and the bounds equal the whole
    // rectangle; (2, 2) and (197, 50) fall in the margin.
    img.fill(qRgb(10, 200, 30));
    n.SetProperty(9, {&img});
    SetRect(n, 0, 0, 200, 100);
    ASSERT_EQ(n.GetBounds(), RectXYWH(0, 0, 200, 100));
    QImage canvas = Canvas();
    DrawOn(canvas, n);
    EXPECT_EQ(canvas.pixel(100, 50), qRgb(10, 200, 30));
    EXPECT_EQ(canvas.pixel(6, 6), qRgb(10, 200, 30));
    EXPECT_TRUE(IsWhite(canvas, 2, 2));
    EXPECT_TRUE(IsWhite(canvas, 197, 50));
    // Moved with its matrix.
    n.Translate(100, 100);
    QImage moved = Canvas();
    DrawOn(moved, n);
    // After the move by (100, 100), (100, 50) lies above the picture and (200, 150) is the old
    // centre.
    EXPECT_TRUE(IsWhite(moved, 100, 50));
    EXPECT_EQ(moved.pixel(200, 150), qRgb(10, 200, 30));
}

TEST(DrawContent, TextAtItsAnchorAndNothingWhenEmpty)
{
    PenNode_Text n;
    QString text = "MMMM";
    PointI at(100, 100);
    n.SetProperty(10, {&text});
    n.SetProperty(12, {&at});
    n.SetColor(Color(255, 0, 0, 0));
    n.RecalcBounds();
    QImage canvas = Canvas();
    DrawOn(canvas, n);
    const RectXYWH b = n.GetBounds();
    EXPECT_GT(InkIn(canvas, QRect(b.X, b.Y, b.Width, b.Height)), 20);
    // Earlier tests show the bounds start 5 pixels above and left of the anchor (100, 100), so the
    // area up to (89, 89) must stay clear.
    EXPECT_EQ(InkIn(canvas, QRect(0, 0, 90, 90)), 0);

    QString empty;
    n.SetProperty(10, {&empty});
    QImage blank = Canvas();
    DrawOn(blank, n);
    // An empty text draws nothing.
    EXPECT_EQ(InkIn(blank, blank.rect()), 0);
}

TEST(DrawContent, MediaFrameAndName)
{
    PenNode_Media n;
    QString path = "C:\\lessons\\movie.swf";
    n.SetProperty(17, {&path});
    SetRect(n, 0, 0, 200, 100);
    QImage canvas = Canvas();
    DrawOn(canvas, n);
    const QRgb frame = canvas.pixel(5, 50);
    EXPECT_GT(qBlue(frame), 150);
    EXPECT_LT(qRed(frame), 150);
    // The frame is drawn a few pixels inside the rectangle, so x = 5 is blue while x = 2 stays
    // white.
    EXPECT_TRUE(IsWhite(canvas, 2, 50));
    // The name sits centred near the top of the frame.
    EXPECT_GT(InkIn(canvas, QRect(60, 10, 80, 16)), 10);
    // The lower part of the frame carries neither the name nor any other ink.
    EXPECT_EQ(InkIn(canvas, QRect(10, 60, 180, 30)), 0);
}

TEST(DrawContent, CoverHidesWhatLiesBelowExceptWhereErased)
{
    auto stroke = CreatePenNode(1);
    stroke->AddPointXY(0, 100, 1, 0);
    stroke->AddPointXY(300, 100, 1, 0);
    PenNode_Cover cover;
    QImage pattern = Checker(8, 8, qRgb(200, 200, 0), qRgb(150, 150, 0));
    cover.SetProperty(6, {&pattern});
    SetRect(cover, 50, 50, 250, 150);
    cover.BuildCoverImage();
    cover.EraseRect(0, 0, 60, 60);
    QImage canvas = Canvas();
    {
        QPainter p(&canvas);
        stroke->Draw(p);
        // The cover is drawn after the stroke, so its curtain hides the stroke wherever it has not
        // been cleared.
        cover.Draw(p);
    }
    EXPECT_EQ(qBlue(canvas.pixel(100, 100)), 0);   // the pattern over the stroke
    EXPECT_GT(qRed(canvas.pixel(100, 100)), 140);
    EXPECT_TRUE(IsWhite(canvas, 55, 55));           // the hole
    // Both pattern colours have no blue, so a blue of zero marks the pattern; (65, 65) lies just
    // past the cleared curtain pixels 0 to 9, which cover page pixels 50 to 59.
    EXPECT_EQ(qBlue(canvas.pixel(65, 65)), 0);
    EXPECT_FALSE(IsWhite(canvas, 20, 100));         // the stroke outside the cover

    // Without a curtain the pattern itself is drawn; without a pattern nothing.
    PenNode_Cover unbuilt;
    unbuilt.SetProperty(6, {&pattern});
    SetRect(unbuilt, 50, 50, 250, 150);
    QImage u = Canvas();
    DrawOn(u, unbuilt);
    // Without BuildCoverImage, EraseRect is never called here, so the pattern covers (55, 55) as
    // well.
    EXPECT_EQ(qBlue(u.pixel(55, 55)), 0);
    PenNode_Cover bare;
    SetRect(bare, 50, 50, 250, 150);
    QImage b = Canvas();
    DrawOn(b, bare);
    EXPECT_EQ(InkIn(b, b.rect()), 0);
}

TEST(DrawContent, CombinationDrawsEveryChild)
{
    auto a = WithPoints<PenNode_Line>({{20, 20}, {120, 20}});
    auto b = WithPoints<PenNode_Line>({{20, 200}, {120, 200}});
    PenNode_Combination g;
    g.AddChild(a.get());
    g.AddChild(b.get());
    g.RecalcBounds();
    QImage canvas = Canvas();
    DrawOn(canvas, g);
    EXPECT_TRUE(Reddish(canvas, 70, 20));
    EXPECT_TRUE(Reddish(canvas, 70, 200));
    g.SetState(StateHidden);
    QImage hidden = Canvas();
    DrawOn(hidden, g);
    // A hidden group draws none of its children.
    EXPECT_EQ(InkIn(hidden, hidden.rect()), 0);
}

TEST(DrawSelection, SelectedObjectsDrawWithoutTrouble)
{
    // Every kind draws its selection (handles, labels, icons) on top of itself.
    std::vector<std::unique_ptr<PenNode>> nodes;
    nodes.push_back(WithPoints<PenNode_Line>({{20, 20}, {120, 80}}));
    {
        auto t = std::make_unique<PenNode_TriFigure>();
        SetRect(*t, 50, 50, 150, 150);
        nodes.push_back(std::move(t));
    }
    {
        auto a = std::make_unique<PenNode_ArcAndAngle>();
        SetInt(*a, 13, 2);
        SetRect(*a, 50, 50, 160, 160);
        nodes.push_back(std::move(a));
    }
    {
        auto m = std::make_unique<PenNode_Media>();
        SetRect(*m, 50, 50, 250, 150);
        nodes.push_back(std::move(m));
    }
    for (auto& n : nodes) {
        SCOPED_TRACE(n->GetType());
        // RecalcBounds must run first because WithPoints leaves the bounds unset, and the
        // selection frame and handles are placed from them.
        n->RecalcBounds();
        n->SetState(StateSelected);
        QImage canvas = Canvas();
        DrawOn(canvas, *n);
        // The dashed red frame and blue handles show.
        int blue = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                blue += qBlue(canvas.pixel(x, y)) > 200 && qRed(canvas.pixel(x, y)) < 80 ? 1 : 0;
        EXPECT_GT(blue, 10);
    }
}
