/*
 * Checks that cached redraws match a full render. Fresh paints the current page into a transparent
 * image shaped like the back buffer, and Differences counts the pixels that disagree. The
 * LayerCache fixture sets the screen size, fills a page of a given kind and, in ExpectFreshAfter,
 * compares the back buffer against Fresh before a command, after it, and after deselecting.
 * Commands returns named commands that can be passed to ExpectFreshAfter one by one.
 */
#pragma once
// What the page picture suites share: a fresh full render to compare a cached redraw with,
// a page holding every object kind, and the table of commands run over it.
#include "DocHost.h"
#include "RichDocument.h"

#include "Erasers.h"
#include "LassoPath.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace layercheck {

inline QImage Fresh(TestDoc& doc)
{
    QImage img(doc.GetBackBuffer().size(), QImage::Format_ARGB32_Premultiplied);
    // Copying the pixel ratio makes the painter map page coordinates exactly as the back buffer
    // does.
    img.setDevicePixelRatio(doc.GetBackBuffer().devicePixelRatio());
    img.fill(Qt::transparent);
    QPainter p(&img);
    doc.RenderPage(p);
    return img;
}

// The number of pixels that differ (0: identical).
inline int Differences(const QImage& a, const QImage& b)
{
    // -1 marks a size mismatch, so it can never read as 0.
    if (a.size() != b.size())
        return -1;
    // Both sides are converted first, so the same picture held in two formats still compares
    // equal.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        // Each differing pixel adds one: two 3x2 images that differ only at (1,1) give 1.
        for (int col = 0; col < x.width(); ++col)
            n += p[col] != q[col] ? 1 : 0;
    }
    return n;
}

class LayerCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown resets this to an empty size so later tests don't inherit it.
        SetScreenSizeForTests(QSize(320, 240));
        // EveryObject writes its media file into this folder, so the test stops here if the folder
        // could not be made.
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
            // Set before NewScreenPage so that CaptureScreen, which returns null for a null
            // screen, has a 320x240 picture to give.
            doc.screen = richdoc::Picture(320, 240);
            doc.NewScreenPage();
            break;
        }
        case PageKind_Transparent: doc.NewTransparentPage(); break;
        default: doc.NewPage(Color(255, 250, 240, 230)); break;
        }
        // Added first so these lie beneath everything that follows.
        AddBottomObjects(doc);
        int i = 0;
        for (auto& obj : richdoc::EveryObject(folder.path())) {
            // Object i moves by (15*(i%12), 9*(i%17)): the 14th object (i = 13) moves by (15,
            // 117).
            obj->Translate(float(15 * (i % 12)), float(9 * (i % 17)));
            doc.AddObjectToPage(std::move(obj));
            ++i;
        }
        // The counter carries on from the object loop; x uses it before the increment and y after:
        // with i = 20, x = 70, i becomes 21 and y = 60.
        for (int tag : {1, 2, 3, 5, 1, 31}) {
            const int x = 20 + 25 * (i % 9);
            ++i;
            doc.AddObjectToPage(richdoc::Freehand(tag, x, 60 + 10 * (i % 7), 30));
        }
        // Widths are set after everything is in, so every object, the bottom ones included, gets 9
        // for the writing brush and 4 otherwise.
        for (const auto& obj : doc.GetCurrentPage()->Objects())
            obj->SetPenWidth(obj->GetType() == PenNodeType::Writingbrush ? 9.0f : 4.0f);
    }

    // Objects a suite adds beneath the others (which hold kinds drawn live, and everything
    // above those is drawn live too).
    virtual void AddBottomObjects(TestDoc&) {}

    // Selects the objects whose boxes lie wholly in the rectangle.
    static void Select(TestDoc& doc, RectLTRB r) { doc.SelectInRect(r); }

    // Runs `command` over a full page of the kind: the redraw after it, and after the
    // selection is let go (its objects join the picture), is a fresh render.
    void ExpectFreshAfter(const std::function<void(TestDoc&)>& command, int pageKind)
    {
        // Each call builds its own document, so no command sees state left by another.
        TestDoc doc;
        FillPage(doc, pageKind);
        doc.Redraw();
        // ASSERT here: if the first cached redraw already differs, the later checks would say
        // nothing, so the test stops.
        ASSERT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
        command(doc);
        doc.Redraw();
        EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
        // Letting the selection go changes what must be drawn again, so it gets its own
        // comparison.
        doc.DeselectAll();
        doc.Redraw();
        EXPECT_EQ(Differences(doc.GetBackBuffer(), Fresh(doc)), 0);
    }

    QTemporaryDir folder;
    // Lives for the whole test, so every tick read returns 1000 unless a test changes now.
    FakeClock clock;
};

struct Command {
    const char* name;
    std::function<void(TestDoc&)> run;
};

inline std::vector<Command> Commands()
{
    // Covers the top-left 200x200 of the 320x240 page.
    const RectLTRB middle(0, 0, 200, 200);
    auto sel = [middle](TestDoc& d) { d.SelectInRect(middle); };
    auto top = [](TestDoc& d) {
        d.DeselectAll();
        // Index 3 is the fourth object from the bottom; FillPage always adds more than four.
        d.GetCurrentPage()->Objects()[3]->SetState(StateSelected);
    };
    // Static, so the picture whose address the image and texture commands pass is still alive when
    // they run after this returns.
    static const QImage picture = richdoc::Picture(10, 10);
    return {
        {"select", sel},
        {"select one low in the stack", top},
        {"deselect", [sel](TestDoc& d) { sel(d); d.Redraw(); d.DeselectAll(); }},
        {"drag and revert", [sel](TestDoc& d) {
             sel(d);
             d.OnNodeTransformed(2, 12, 7, 1, 1, 0);
             // Undoes the offset the drag just applied.
             d.RevertDragOffset();
         }},
        {"drag handle move", [sel](TestDoc& d) { sel(d); d.OnNodeTransformed(2, 12, 7, 1, 1, 0); }},
        {"drag handle scale", [sel](TestDoc& d) { sel(d); d.OnNodeTransformed(4, 0, 0, 1.2f, 0.8f, 0); }},
        {"drag handle rotate", [sel](TestDoc& d) { sel(d); d.OnNodeTransformed(1, 0, 0, 1, 1, 20); }},
        {"drag copy", [sel](TestDoc& d) {
             sel(d);
             d.OnNodeTransformed(2, 30, 5, 1, 1, 0);
             // The copy is made after a moved drag, so it differs in position.
             d.DragCopySelected();
         }},
        {"two fingers", [sel](TestDoc& d) {
             sel(d);
             // Both finger points move between start and transform, so the selection is moved and
             // scaled together.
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
             // A size-40 eraser swept along y = 80 through 16 centres, x = 0, 20, ..., 300.
             EraserRect eraser(&d);
             eraser.SetSize(40);
             for (int x = 0; x < 320; x += 20) {
                 eraser.CenterOn(x, 80);
                 eraser.ErasePoints(d.GetCurrentPage());
             }
         }},
        {"lasso eraser", [](TestDoc& d) {
             LassoPath lasso;
             // A closed 160x130 box: the first point is repeated to close it.
             for (PointI p : {PointI(0, 0), PointI(160, 0), PointI(160, 130), PointI(0, 130), PointI(0, 0)})
                 lasso.AddPoint(p.x, p.y);
             lasso.EraseObjects(d.GetCurrentPage());
         }},
        {"cover eraser", [](TestDoc& d) {
             CoverEraser eraser(&d);
             // Twenty centres along y = 20, from x = 0 to 190.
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
             // The two saves bracket the added stroke, so Undo has a state to step back to.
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
             // Each Redraw lets the cache draw one state before the next change is made.
             d.Redraw();
             d.Undo();
             d.Redraw();
             d.Redo();
         }},
        {"another page and back", [](TestDoc& d) {
             d.NewPage(Color(255, 0, 0, 0));
             d.Redraw();
             d.AddObjectToPage(richdoc::Freehand(1, 40, 40, 25));
             // Comparisons then run on the filled page 0, after the cache has drawn a different
             // page.
             d.GotoPage(0);
         }},
    };
}

} // namespace layercheck
