#pragma once
// A PNG's chunks, walked without decoding: its size from the IHDR, and the chunks that shape
// its pixels apart from those that only carry words about them (text, EXIF, animation
// frames, bytes after the end). libpng reads every chunk before the pixels, and a text
// chunk claiming a gigabyte holds it for seconds: only the chunks here reach it.

#include <QByteArray>
#include <QSize>

struct PngChunks {
    // The bytes to decode: the signature and the chunks that shape the pixels, ended by an
    // IEND. The bytes themselves when they hold nothing else.
    QByteArray pixels;
    // True when the bytes hold nothing but the picture: only chunks that shape its pixels,
    // within a small allowance of what they need, nothing damaged (every CRC right) and
    // nothing after IEND. Judged only when asked: the CRCs cost a pass over the pixel data.
    bool onlyPixels = false;
    int orientation = 1;       // an eXIf chunk's whose CRC is right, 1 to 8
};

// The size an IHDR gives, read from the first 33 bytes; invalid for bytes that are no PNG
// or a header libpng refuses.
QSize PngSize(const QByteArray& bytes);
PngChunks ReadPngChunks(const QByteArray& bytes, bool judge = false);
// The orientation (1 to 8) an EXIF block (a TIFF header and its first directory) gives; 1
// when it gives none.
int ExifOrientation(const char* data, qsizetype length);
