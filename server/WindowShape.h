#pragma once
// A top-level window cut to its picture: without a compositor X draws a window's every
// pixel, so a round window needs the X shape extension. Pixels of at least half alpha are
// inside.

#include <QImage>
#include <QRegion>

class QWidget;

// The region of the picture's pixels with alpha of 128 or more, in runs per row.
QRegion OpaqueRegion(const QImage& picture);

// Sets the window's bounding shape (XShape on X11, the widget mask elsewhere). True when
// the X server took the shape.
bool ShapeWindowToPicture(QWidget* window, const QImage& picture);
