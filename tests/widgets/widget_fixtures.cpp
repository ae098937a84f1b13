#include "widget_fixtures.h"

#include <QFile>

// Helpers for the widget tests. A column-coded picture stores each pixel's column in its colour so
// ColumnOf can read it back, and the other functions write PNG and text fixture files.
QImage ColumnCodedImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x / 4, (x % 4) * 60, 0, 255));
    return image;
}

int ColumnOf(QRgb pixel)
{
    // Adding 30 rounds green to the nearest step of 60. For example, x = 9 gives red 2 and green
    // 60, and 2 * 4 + 90 / 60 = 9.
    return qRed(pixel) * 4 + (qGreen(pixel) + 30) / 60;
}

QString WritePng(const QString& folder, const QString& name, int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

void WriteTextFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}
