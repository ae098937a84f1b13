#pragma once
// An SVG drawing judged from its start, the rest unread: Qt's reader parses the whole
// document before it tells a drawing's size, seconds for a large one. The root element and
// its width, height and viewBox are read from the first kSvgStartBytes (of a compressed
// drawing, of its inflated stream), whatever the file holds after them.

#include <QByteArray>
#include <QSize>

#include <optional>

inline constexpr qsizetype kSvgStartBytes = 64 * 1024;

struct SvgStart {
    // The start is markup, or gzip-compressed: of the picture readers here only the
    // drawing's takes it, so it is a drawing or nothing.
    bool markup = false;
    // Its root element, found within the start, is an svg.
    bool drawing = false;
    bool compressed = false;
    // In pixels, as Qt's reader sizes the drawing: its width and height, or its viewBox's
    // where those are missing, and a share of the viewBox where they are relative. Invalid
    // when they do not tell (the reader would measure the drawing's content).
    QSize size;
};

SvgStart ReadSvgStart(const QByteArray& bytes);

// The markup a compressed drawing inflates to, inflating no further than most bytes: nothing
// for a damaged stream or one that holds more. Members after the first follow it, and a
// stream cut short gives what it holds, as Qt's drawing reader takes them.
std::optional<QByteArray> InflateDrawing(const QByteArray& bytes, qsizetype most);
