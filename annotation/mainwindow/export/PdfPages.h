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

// Pictures are drawn at 2 pixels a point (144 an inch): at 100 % on a screen of 96 an inch
// each shown pixel takes one and a half drawn ones, so strokes keep smooth edges, and a
// 1920 x 1080 page takes under a third of the pixels of its screen picture.
inline constexpr double kPdfPixelsPerPoint = 2.0;

// The size a page of w x h pixels is drawn at for its PDF page: the size it is placed at,
// at kPdfPixelsPerPoint. An empty size for an empty page.
QSize PdfPictureSize(int width, int height);

// The JPEG quality of the pictures: at 2 pixels a point, 75 shows strokes at 100 % as drawn,
// without the grey fringes and blocks about thin coloured lines that 50 shows.
inline constexpr int kPdfJpegQuality = 75;

// Writes count pages (PDF 1.4); picture(i) gives page i's picture, a null one leaves the
// page with its header and rule. The pictures are asked for and encoded on worker threads,
// several at once and a few pages ahead (picture must allow that), each once at the size
// it is placed. False when the file could not be written.
bool WritePdfPages(const QString& path, int count, const std::function<QImage(int)>& picture);
