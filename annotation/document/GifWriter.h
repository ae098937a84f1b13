#pragma once

#include <QImage>
#include <QString>

// Writes the image as a single-frame GIF of at most 256 colours; false on failure.
bool WriteGifImage(const QImage& image, const QString& path);
