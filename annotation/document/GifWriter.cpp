#include "GifWriter.h"

#include "WholeFile.h"

#include <QIODevice>

#include <gif_lib.h>

#include <vector>

namespace {

int WriteToDevice(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<QIODevice*>(gif->UserData);
    return out->write(reinterpret_cast<const char*>(bytes), length) == length ? length : 0;
}

} // namespace

bool WriteGifImage(const QImage& image, const QString& path)
{
    if (image.isNull())
        return false;
    return WriteFileWhole(path, [&image](QIODevice& out) { return WriteGifImage(image, out); });
}

bool WriteGifImage(const QImage& image, QIODevice& out)
{
    if (image.isNull())
        return false;
    // Qt picks the palette (exact up to 256 colours, else a dithered colour cube).
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QList<QRgb> table = indexed.colorTable();
    if (table.isEmpty() || table.size() > 256)
        return false;
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        colours[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                          GifByteType(qBlue(table[i]))};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    if (!map)
        return false;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &WriteToDevice, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        auto* row = const_cast<GifPixelType*>(reinterpret_cast<const GifPixelType*>(indexed.constScanLine(y)));
        ok = EGifPutLine(gif, row, indexed.width()) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}
