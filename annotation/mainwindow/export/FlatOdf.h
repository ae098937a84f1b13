#pragma once
// Single-file office documents of page pictures, which the office converter turns into
// presentations and word-processor documents: a presentation of 720 x 540 point slides,
// one picture per slide, and a text document of A4 pages, one picture per page fitted to
// the text width. The pictures travel inside the file.

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QStringList>

inline constexpr double kSlideWidth = 720.0;
inline constexpr double kSlideHeight = 540.0;

// The picture's frame on a slide in points (top left origin): full width centred on the
// height 270 when its width ratio is the larger (or equal), else full height centred on
// the width 360.
QRectF SlidePlacement(QSize picture);

// The documents' text; pictures that do not load are left out. Written as UTF-8.
QByteArray FlatPresentation(const QStringList& pictures, int* slides = nullptr);
QByteArray FlatTextDocument(const QStringList& pictures, int* pages = nullptr);
