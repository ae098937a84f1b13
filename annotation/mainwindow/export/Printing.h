#pragma once
// A page picture on one printed page, as large as the printable area allows.

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPrinter;

// The picture's rectangle in the printable area: as large as fits, with its proportions,
// centred on the side it does not fill. Empty for an empty area or picture.
QRectF PrintFit(const QRectF& printable, QSizeF picture);

// Prints the picture on one page of the printer; false when nothing was printed.
bool PrintPictureOn(QPrinter& printer, const QImage& picture);
// The same on the default printer; false when there is none.
bool PrintOnDefaultPrinter(const QImage& picture);
