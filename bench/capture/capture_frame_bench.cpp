// One frame of a capture selection at 1920 x 1080: the dimmed screen copied and the red
// rectangle or outline drawn over it, as every mouse move does (target: under 8 ms).
#include "ScreenCapture.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

QImage Screen1080()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

void BM_SelectionFrame(benchmark::State& state)
{
    const int mode = int(state.range(0));
    CCamera camera;
    camera.SetScreenRect(RectLTRB(0, 0, 1920, 1080));
    const QImage screen = Screen1080();
    camera.SetGrabber([&] { return screen; });
    camera.SetMode(mode);
    camera.Start();
    camera.BeginSelection(200, 150);
    // A free outline of a few hundred points, as a slow hand leaves.
    for (int i = 0; i < 300 && mode == CCamera::kFreeOutline; ++i)
        camera.OnMouseMove(200 + i * 4, 150 + (i % 50) * 10);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 400;
        camera.OnMouseMove(1400 + step, 800 + step / 2);
        benchmark::DoNotOptimize(camera.GetFrame().constBits());
    }
}
BENCHMARK(BM_SelectionFrame)->Arg(CCamera::kRectangle)->Arg(CCamera::kFreeOutline)->Unit(benchmark::kMillisecond);

} // namespace
