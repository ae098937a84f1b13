#pragma once
// Skin and button pictures: a path that does not load gives a null image.

#include "BaseHelpers.h"

#include <QImage>

inline QImage LoadSkinImage(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    std::unique_ptr<QImage> image = LoadImageFromFile(path);
    return image ? *image : QImage();
}
