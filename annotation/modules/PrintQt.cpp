// The print module: page pictures printed through Qt Print Support.

#include "Printing.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class QtPrintModule final : public IPrintModule {
public:
    bool PrintPictureOn(QPrinter& printer, const QImage& picture) override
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

    bool PrintOnDefaultPrinter(const QImage& picture) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return false;
        QPrinter printer(info, QPrinter::HighResolution);
        return PrintPictureOn(printer, picture);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) IPrintModule* InkoraPrintModule()
{
    static QtPrintModule module;
    return &module;
}
