#pragma once
// What drawing asks of the painter, counted by a paint engine that only counts: a page of
// 1920 x 1080 whose engine adds up every path element, polygon point and picture it is
// given, and how far past the page each picture reaches.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

namespace paintwork {

// Without painter paths the painter strokes and dashes paths itself, so what reaches the
// engine is the work the drawing made: every path element and polygon point is counted. A
// picture adds a unit for every page size its device extent spans: Qt scales and fills it
// whole, so a picture far larger than the page costs by its size.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(PaintEngineFeatures(AllFeatures).setFlag(PainterPaths, false)) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyTransform)
            transform = state.transform();
    }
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
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { AddPicture(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { AddPicture(r); }
    Type type() const override { return QPaintEngine::User; }

    long long elements = 0;

private:
    void AddPicture(const QRectF& target)
    {
        const QRectF shown = transform.mapRect(target);
        const double spans = (shown.width() + shown.height()) / 1920.0;
        elements += 1 + (spans < 1e12 ? (long long)spans : 1000000000000LL);
    }

    QTransform transform;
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

// What one drawing on a smoothed painter of the counting page asks of it.
template <class DrawFn>
long long Work(DrawFn draw)
{
    CountingPage page;
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return page.engine.elements;
}

} // namespace paintwork
