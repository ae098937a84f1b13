#pragma once
// A page picture on one printed page, as large as the printable area allows. The printer
// side (Qt Print Support) is the print module's, loaded with the first print.

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <algorithm>

class QPrinter;

// The picture's rectangle in the printable area: as large as fits, with its proportions,
// centred on the side it does not fill. Empty for an empty area or picture.
inline QRectF PrintFit(const QRectF& printable, QSizeF picture)
{
    if (printable.isEmpty() || picture.isEmpty())
        return {};
    const double k = std::min(printable.width() / picture.width(), printable.height() / picture.height());
    const double w = picture.width() * k;
    const double h = picture.height() * k;
    return {printable.left() + (printable.width() - w) / 2.0, printable.top() + (printable.height() - h) / 2.0, w, h};
}

// Prints the picture on one page of the printer; false when nothing was printed.
bool PrintPictureOn(QPrinter& printer, const QImage& picture);
// The same on the default printer; false when there is none.
bool PrintOnDefaultPrinter(const QImage& picture);

// What the print module gives.
class IPrintModule {
public:
    virtual ~IPrintModule() = default;
    virtual bool PrintPictureOn(QPrinter& printer, const QImage& picture) = 0;
    virtual bool PrintOnDefaultPrinter(const QImage& picture) = 0;
};

inline constexpr const char* kPrintModuleFile = "libInkoraPrint.so";
inline constexpr const char* kPrintModuleEntry = "InkoraPrintModule";

// The module, loaded on the first call; null (with a warning) when it cannot be loaded.
IPrintModule* PrintModule();
