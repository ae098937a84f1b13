/*
 * Writes a QImage as a single-frame GIF through giflib, which is loaded at first use and resolved
 * function by function into one shared table. The path overload hands the device overload to
 * WriteFileWhole. The device overload reduces the image to an 8-bit palette and turns that palette
 * into a 256-entry giflib colour map. It then drives the encoder in the order it needs: open,
 * screen descriptor, image descriptor, one call per row, and close. The encoder's output goes
 * through WriteToDevice to the QIODevice it was opened with.
 */
#include "GifWriter.h"

#include "SystemLibrary.h"
#include "WholeFile.h"

#include <QIODevice>

#include <gif_lib.h>

#include <vector>

namespace {

// giflib is loaded when the first GIF is written: the program starts without it.
constexpr const char* kGifLibrary = "libgif.so.7";

struct GifApi {
    decltype(&GifMakeMapObject) makeMap = nullptr;
    decltype(&GifFreeMapObject) freeMap = nullptr;
    decltype(&EGifOpen) open = nullptr;
    decltype(&EGifPutScreenDesc) putScreen = nullptr;
    decltype(&EGifPutImageDesc) putImage = nullptr;
    decltype(&EGifPutLine) putLine = nullptr;
    decltype(&EGifCloseFile) close = nullptr;
};

// Loaded once per process and kept; null, after one warning, when the library or one of
// its functions is missing: every GIF write then fails as a failed write does.
const GifApi* Gif()
{
    // The function-local static runs the lambda once, even under concurrent first calls, and a
    // failed load stays null for the rest of the process.
    static const GifApi* const api = []() -> const GifApi* {
        void* library = OpenSystemLibrary(kGifLibrary, "GIF pictures cannot be written");
        if (!library)
            return nullptr;
        // This is static so that the returned pointer outlives the lambda.
        static GifApi loaded;
        if (!ResolveFunction(library, "GifMakeMapObject", loaded.makeMap) ||
            !ResolveFunction(library, "GifFreeMapObject", loaded.freeMap) ||
            !ResolveFunction(library, "EGifOpen", loaded.open) ||
            !ResolveFunction(library, "EGifPutScreenDesc", loaded.putScreen) ||
            !ResolveFunction(library, "EGifPutImageDesc", loaded.putImage) ||
            !ResolveFunction(library, "EGifPutLine", loaded.putLine) ||
            !ResolveFunction(library, "EGifCloseFile", loaded.close)) {
            SayLibraryLacksAFunction(kGifLibrary, "GIF pictures cannot be written");
            return nullptr;
        }
        return &loaded;
    }();
    return api;
}

int WriteToDevice(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<QIODevice*>(gif->UserData);
    // A short write is reported as 0 bytes, which makes the giflib call in progress fail.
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
    const GifApi* gifLib = Gif();
    if (image.isNull() || !gifLib)
        return false;
    // Qt picks the palette (exact up to 256 colours, else a dithered colour cube).
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QList<QRgb> table = indexed.colorTable();
    if (table.isEmpty() || table.size() > 256)
        return false;
    // GifMakeMapObject accepts only power-of-two sizes, so a smaller palette is padded to 256 with
    // black entries that no pixel uses.
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        colours[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                          GifByteType(qBlue(table[i]))};
    ColorMapObject* map = gifLib->makeMap(256, colours.data());
    if (!map)
        return false;
    int error = 0;
    // &out becomes the handle's UserData, which WriteToDevice reads back.
    GifFileType* gif = gifLib->open(&out, &WriteToDevice, &error);
    if (!gif) {
        gifLib->freeMap(map);
        return false;
    }
    // The screen uses colour resolution 8, background index 0 and the global map. The image
    // descriptor is not interlaced and has no local map.
    bool ok = gifLib->putScreen(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
              gifLib->putImage(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        // Only width bytes of each scan line are passed, so row padding is never written. The cast
        // meets putLine's non-const parameter.
        auto* row = const_cast<GifPixelType*>(reinterpret_cast<const GifPixelType*>(indexed.constScanLine(y)));
        ok = gifLib->putLine(gif, row, indexed.width()) == GIF_OK;
    }
    // The file is closed even after a failed step so the handle is released, and the write fails
    // if any step failed.
    ok = gifLib->close(gif, &error) == GIF_OK && ok;
    gifLib->freeMap(map);
    return ok;
}
