#include "Printing.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

QRectF PrintFit(const QRectF& printable, QSizeF picture)
{
    if (printable.isEmpty() || picture.isEmpty())
        return {};
    const double k = std::min(printable.width() / picture.width(), printable.height() / picture.height());
    const double w = picture.width() * k;
    const double h = picture.height() * k;
    return {printable.left() + (printable.width() - w) / 2.0, printable.top() + (printable.height() - h) / 2.0, w, h};
}

bool PrintPictureOn(QPrinter& printer, const QImage& picture)
{
    if (picture.isNull())
        return false;
    printer.setDocName(QStringLiteral("Printing"));
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The painter starts at the printable area's corner: the margins are already left out.
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    p.drawImage(PrintFit(area, picture.size()), picture);
    return p.end();
}

bool PrintOnDefaultPrinter(const QImage& picture)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    return PrintPictureOn(printer, picture);
}
