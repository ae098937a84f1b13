#pragma once
// A JPEG's segments before its scan, walked without decoding: its size from its frame
// header, and its bytes without the comments, which Qt's reader would hold as text at many
// times their size.

#include <QByteArray>
#include <QSize>

// The size the frame header gives; invalid when none is found before the scan.
QSize JpegSize(const QByteArray& bytes);
// The bytes without their comment segments; the bytes themselves when they hold none.
QByteArray JpegWithoutComments(const QByteArray& bytes);
