// The cover eraser's frame, the lasso and the motion path shown on the document's window:
// a small piece straight onto an opaque window, the whole picture on a layered one.

#include "EditDoc.h"

#include "Clock.h"
#include "Erasers.h"
#include "LassoPath.h"
#include "TrailList.h"

#include <gtest/gtest.h>

// On a transparent page the window becomes layered, and each tool presents the whole back buffer.
// On a plain page the eraser and the lasso draw only the rectangle they cover, while the trail
// still presents the whole picture in both cases.
TEST(ToolPictures, PieceOnAnOpaqueWindowWholePictureOnALayeredOne)
{
    // A fixed screen size keeps the back buffer and the drawn rectangles the same on every run.
    SetScreenSizeForTests(QSize(1920, 1080));
    struct Case {
        const char* name;
        int pageKind;
    } cases[] = {{"plain page", PageKind_Board}, {"transparent page", PageKind_Transparent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditDoc doc;
        if (c.pageKind == PageKind_Transparent)
            doc.NewTransparentPage();
        else
            doc.NewPage(Color(0xFFFFFFFFu));
        doc.Redraw();   // presents once, which makes the window layered or not
        // Only the transparent page is expected to make the window layered.
        const bool layered = c.pageKind == PageKind_Transparent;
        ASSERT_EQ(doc.IsLayered(), layered);

        CoverEraser eraser(&doc);
        eraser.CenterOn(200, 200);
        LassoPath lasso;
        for (PointI p : {PointI(100, 100), PointI(150, 120), PointI(200, 100)})
            lasso.AddPoint(p.x, p.y);
        CTrailList trail;
        trail.AddPoint(10, 10);
        trail.AddPoint(60, 10);

        // Presents are counted from here on, so the present made by Redraw is left out.
        const size_t shown = doc.shown.size();
        eraser.Draw(&doc, &doc.GetBackBuffer());
        lasso.Draw(&doc, &doc.GetBackBuffer());
        if (layered) {
            // On a layered window, the eraser and the lasso each present the whole back buffer
            // once, and nothing is drawn piece by piece.
            ASSERT_EQ(doc.shown.size(), shown + 2);
            EXPECT_TRUE(doc.shown.back().layered);
            EXPECT_EQ(doc.shown.back().rect, doc.GetBackBuffer().rect());
            EXPECT_TRUE(doc.drawn.empty());
        } else {
            EXPECT_EQ(doc.shown.size(), shown);
            ASSERT_EQ(doc.drawn.size(), 2u);
            EXPECT_EQ(doc.drawn[0], QRect(115, 115, 170, 170));   // the square and its 70-pixel margin
            EXPECT_EQ(doc.drawn[1], QRect(95, 95, 110, 30));      // the box of the newest points
        }
        // The trail presents the whole back buffer whether the window is layered or not.
        trail.Draw(&doc, &doc.GetBackBuffer());
        EXPECT_EQ(doc.shown.back().layered, layered);
        EXPECT_EQ(doc.shown.back().rect, doc.GetBackBuffer().rect());
        // The pixel at (30, 10) lies on the trail's segment from (10, 10) to (60, 10).
        EXPECT_EQ(doc.lastShown.pixel(30, 10), QColor(125, 125, 125).rgba());

        // Nothing is shown without a window picture.
        const size_t count = doc.shown.size() + doc.drawn.size();
        // Whether the picture is null or the document is null, none of the three tools may show or
        // draw anything.
        eraser.Draw(&doc, nullptr);
        lasso.Draw(nullptr, &doc.GetBackBuffer());
        trail.Draw(&doc, nullptr);
        EXPECT_EQ(doc.shown.size() + doc.drawn.size(), count);
    }
    SetScreenSizeForTests(QSize());
}

// The stroke has 41 points, one every 10 from 0 to 400 at y 100. The eraser centred on (200, 100)
// marks 3 of them by setting their flag to 0. This takes one redraw, and the marks survive a save
// and a reopen.
TEST(ToolPictures, ErasedStrokesSurviveSavingTheDocument)
{
    EditDoc doc;
    doc.NewPage(Color(0xFFFFFFFFu));
    auto stroke = CreatePenNode(PenNodeType::Curve);
    for (int x = 0; x <= 400; x += 10)
        stroke->AddPointXY(x, 100, 1, 0);
    stroke->RecalcBounds();
    doc.Add(std::move(stroke));
    EraserRect eraser(&doc);
    eraser.CenterOn(200, 100);
    const int redraws = doc.redraws;
    EXPECT_EQ(eraser.ErasePoints(doc.Page()), 3);
    EXPECT_EQ(doc.redraws, redraws + 1);
    // The undo state is saved first, so the document being saved includes the erased points.
    doc.SaveUndoState();
    auto opened = SavedAndOpened(doc);
    ASSERT_TRUE(opened);
    int erased = 0;
    for (const auto& p : opened->At(0)->GetPoints())
        erased += p.flag == 0;
    EXPECT_EQ(erased, 3);
}
