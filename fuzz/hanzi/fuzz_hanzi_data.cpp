// The Chinese data files of the program folder from arbitrary bytes: the stroke data
// (index, offsets, path text) and the pinyin table (byte scan, cut entries). The first
// byte chooses the file.

#include "FuzzSupport.h"
#include "PinyinAnnotator.h"
#include "StrokeGlyphs.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessGui();
    if (size < 1 || size > (1u << 20))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        CPinyinAnnotator annotator(QString{});
        annotator.SetTableBytes(bytes);
        annotator.SetText(QStringLiteral("我们，口a\n十𠀀一"));
        std::unique_ptr<QImage> image;
        annotator.Render(image, 0xFF000000u, 0xFFFF0000u, 20);
        return 0;
    }
    StrokeDataFile file(bytes);
    StrokeList strokes;
    for (char32_t code : {U'一', U'十', U'我', U'口', char32_t(0), char32_t(0xFFFFFFFFu)})
        file.Lookup(code, strokes);
    for (const QPainterPath& s : strokes)
        (void)s.boundingRect();
    (void)ParseStrokePath(bytes);
    return 0;
}
