#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Writes the image as a single-frame GIF of at most 256 colours; false on failure.
// The file is written whole or not at all.
bool WriteGifImage(const QImage& image, const QString& path);
bool WriteGifImage(const QImage& image, QIODevice& out);
