#pragma once
// Skin and button pictures: a path that does not load gives a null image.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

QImage LoadSkinImage(const QString& path);

// Decodes pictures on a worker ahead of their first use: the worker is given a function that
// names them (it may read files to do so). LoadSkinImage then takes each one from there,
// waiting for it while it is still being decoded; any other path loads as before.
void PreloadSkinImages(std::function<QStringList()> paths);
