// What drawing an object asks of the painter, counted by a paint engine that only counts:
// stored geometry far beyond the page must not make more work than the page-sized object.

#include "HostileShapes.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Without painter paths the painter strokes and dashes paths itself, so what reaches the
// engine is the work the object made: every path element and polygon point is counted.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(PaintEngineFeatures(AllFeatures).setFlag(PainterPaths, false)) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPath(const QPainterPath& path) override { elements += path.elementCount(); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        (void)points;
        elements += count;
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override
    {
        (void)points;
        elements += count;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++elements; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++elements; }
    Type type() const override { return QPaintEngine::User; }

    long long elements = 0;
};

class CountingPage : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 1920;
        case PdmHeight:
            return 1080;
        case PdmWidthMM:
            return 508;
        case PdmHeightMM:
            return 286;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

    mutable CountingEngine engine;
};

long long PainterWork(PenNode& node, int state)
{
    CountingPage page;
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        node.SetState(state);
        node.Draw(p);
    }
    return page.engine.elements;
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
