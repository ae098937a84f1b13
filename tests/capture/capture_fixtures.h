#pragma once
// A screen picture every pixel of which can be told apart, and a main window that records
// what the capture hands it.

#include "ScreenCapture.h"

#include <QImage>

#include <vector>

namespace capturetest {

inline QImage PatternScreen(int w = 1024, int h = 768)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8));
    }
    return image;
}

struct Insertion {
    QImage image;
    RectLTRB rect;
};

class HostSpy : public ICaptureHost {
public:
    explicit HostSpy(std::vector<Insertion>* sink, bool* visible) : m_sink(sink), m_visible(visible) {}
    bool IsMainWindowVisible() override { return *m_visible; }
    void InsertCapturedImage(const QImage& image, const RectLTRB& rect) override { m_sink->push_back({image, rect}); }

private:
    std::vector<Insertion>* m_sink;
    bool* m_visible;
};

} // namespace capturetest
