#pragma once
// Pictures taken from a window or the screen, and the flood fill that cuts a closed region
// out of the page picture. Colours compared and written by the fill are 24-bit RGB values
// with red in the low byte, then green, then blue; filled pixels get alpha 255.

#include "types.h"

#include <QImage>

#include <cstdint>
#include <memory>

class QWidget;

// The window's client area as it is painted now; null without a window.
QImage CaptureWindowBitmap(QWidget* window);
// width by height from the picture's origin as a 32-bit ARGB picture (parts outside the
// picture are transparent black).
QImage BitmapFromDC(const QImage& source, int width, int height);
// The screen area between two corners given in any order; null when nothing can be grabbed.
std::unique_ptr<QImage> CaptureScreenRect(int x1, int y1, int x2, int y2);

// 24-bit RGB of a pixel value (alpha dropped).
uint32_t RgbOf(QRgb pixel);

// Fills the area of the start pixel's colour 4-connected to (x, y) in the picture's area
// (width and height of `area`, from the picture's origin) with fillRgb. Returns the filled
// pixels cut to their bounds (filled pixels opaque, the rest transparent) and writes the
// bounds into area as left minX, top minY, right maxX, bottom maxY; the picture returned is
// (maxX - minX + 1) by (maxY - minY + 1). Null, leaving area as it was, when the start pixel
// already has the fill colour or lies outside the picture.
std::unique_ptr<QImage> FloodFillRegion(const QImage& source, int x, int y, uint32_t fillRgb, RectLTRB& area);
