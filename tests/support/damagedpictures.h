#pragma once
// Lessons whose later pages hold pictures that do not decode, kept as stored: large ones,
// which an open leaves to the worker, cut short or with bytes of their pixel data flipped,
// and small ones, which the reader decodes itself.

#include "DataStream.h"
#include "FileNode.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "picturefixtures.h"

#include <QRandomGenerator>

#include <vector>

namespace testsupport {

// A PNG of one colour below rows of noise.
inline QByteArray StripedPng(int width, int height, QRgb colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QRandomGenerator noise(colour);
    for (int y = 0; y < height / 8; ++y)
        noise.fillRange(reinterpret_cast<quint32*>(picture.scanLine(y)), width);
    return picturefix::Encoded(picture, "PNG");
}

// The first half of the file.
inline QByteArray CutShort(const QByteArray& png)
{
    return png.left(png.size() / 2);
}

// Bytes in the middle of the first pixel data chunk flipped.
inline QByteArray WithFlippedPixelData(const QByteArray& png)
{
    QByteArray damaged = png;
    const qsizetype at = png.indexOf("IDAT");
    if (at < 4)
        return damaged;
    const auto* length = reinterpret_cast<const uint8_t*>(png.constData() + at - 4);
    const qsizetype n = qsizetype(length[0]) << 24 | qsizetype(length[1]) << 16 | qsizetype(length[2]) << 8 | length[3];
    for (qsizetype i = at + 4 + n / 2; i < at + 4 + n / 2 + 16 && i < damaged.size(); ++i)
        damaged[i] = char(damaged[i] ^ 0x55);
    return damaged;
}

// A lesson of a blank first page and one page after it for each picture, which it holds as
// an object whose bytes are stored as given.
inline bool WriteLessonOfPictures(const QString& path, const std::vector<QByteArray>& pictures)
{
    FileNode lesson;
    lesson.NewPage(Color(255, 255, 255, 255));
    for (const QByteArray& bytes : pictures) {
        lesson.NewPage(Color(255, 255, 255, 255));
        auto object = CreatePenNode(PenNodeType::Image);
        const UndecodedPicture kept(bytes);
        object->SetProperty(9, {const_cast<UndecodedPicture*>(&kept)});
        lesson.AddObjectToPage(std::move(object));
    }
    lesson.SelectPage(0);
    return lesson.SaveFile(path);
}

} // namespace testsupport
