#pragma once
// A picture of noise: every pixel another colour, which no encoding makes small.

#include <QImage>

#include <cstdint>

namespace testsupport {

inline QImage NoisePicture(int width, int height, uint32_t seed)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    return picture;
}

} // namespace testsupport
