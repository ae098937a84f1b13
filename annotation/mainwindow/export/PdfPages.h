#pragma once
// PDF output of page pictures: A4 pages of 595 x 842 points, each with its "Page:n / N"
// header, a rule under it and the picture fitted into the 515 x 740 area below.

#include <QImage>
#include <QString>

#include <functional>

// Where a picture of w x h pixels goes, in PDF points with the origin bottom left: its
// bottom-left corner and the scale from pixels to points. The side with the larger ratio
// to the area fills it (equal ratios: the width), centred on 297.5 across or on 490 up the
// page, but never above the area's top (800); small pictures are enlarged alike.
struct PdfPlacement {
    double x = 0.0;
    double y = 0.0;
    double scale = 0.0;
};
PdfPlacement PlacePdfPicture(int width, int height);

// The JPEG quality of the pictures: a screen-sized page is placed at about a quarter of its
// width, where strokes look as drawn even enlarged several times, at well under half the
// bytes of a near-lossless quality.
inline constexpr int kPdfJpegQuality = 50;

// Writes count pages (PDF 1.4); picture(i) gives page i's picture, a null one leaves the
// page with its header and rule. The pictures are asked for and encoded on worker threads,
// several at once and a few pages ahead (picture must allow that), each once at the size
// it is placed. False when the file could not be written.
bool WritePdfPages(const QString& path, int count, const std::function<QImage(int)>& picture);
