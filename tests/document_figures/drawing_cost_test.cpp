// What drawing an object asks of the painter (PaintWork.h):
// stored geometry far beyond the page must not make more work than the page-sized object.

#include "HostileShapes.h"
#include "PaintWork.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

long long PainterWork(PenNode& node, int state)
{
    return paintwork::Work([&](QPainter& p) {
        node.SetState(state);
        node.Draw(p);
    });
}

TEST(DrawingCost, StoredGeometryBeyondThePageCostsWhatAPageSizedObjectDoes)
{
    for (const hostile::Shape& shape : hostile::Shapes()) {
        SCOPED_TRACE(shape.name);
        auto page = shape.make(hostile::Size::Page);
        ASSERT_NE(page, nullptr);
        for (int state : {int(StateNormal), int(StateSelected)}) {
            SCOPED_TRACE(state);
            const long long pageWork = PainterWork(*page, state);
            for (hostile::Size size : {hostile::Size::Wide, hostile::Size::Huge, hostile::Size::Shrunk}) {
                SCOPED_TRACE(hostile::SizeName(size));
                auto far = shape.make(size);
                const long long work = PainterWork(*far, state);
                // Brought down by its matrix, a figure's dashes come at most one per two device
                // pixels, as on a page-sized figure with the thinnest pen (a quarter of this step).
                const long long allowed = (size == hostile::Size::Shrunk ? 4 : 2) * pageWork + 2000;
                EXPECT_LE(work, allowed) << "page-sized: " << pageWork;
            }
        }
    }
}

// The record that froze the board: a cylinder 1,006,632,960 pixels wide whose dashed lower
// ellipse was cut into thousands of pieces. Squeezed to the page's height it shows along the
// page's width, and only the pieces there are built.
TEST(DrawingCost, TheWideCylinderBuildsOnlyTheVisiblePieces)
{
    auto wide = hostile::Make(PenNodeType::FixFigure, hostile::Size::Wide, 13, 5);
    auto page = hostile::Make(PenNodeType::FixFigure, hostile::Size::Page, 13, 5);
    const long long pageWork = PainterWork(*page, StateNormal);
    EXPECT_LE(PainterWork(*wide, StateNormal), pageWork + 500) << "beyond the page";
    wide->ScaleAt(1.0f, 0.05f, 0.0f, 0.0f);
    EXPECT_LE(PainterWork(*wide, StateNormal), 2 * pageWork + 500) << "squeezed";
    // The lower ellipse, flattened to a line at y = 560, is drawn across the page.
    QImage shown(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        wide->Draw(p);
    }
    int drawn = 0;
    for (int x = 100; x < 1900; x += 100)
        for (int y = 555; y <= 565; ++y)
            if (shown.pixel(x, y) != qRgb(255, 255, 255)) {
                ++drawn;
                break;
            }
    EXPECT_EQ(drawn, 18) << "the visible part is not drawn";
}

} // namespace
