/*
 * Opens a PDF from a path or from bytes and draws its pages one by one, up to kMaxPdfPictures,
 * each at the pixel size that fits the screen. Each picture is written as a JPEG through
 * WriteFileWhole at the name the caller gives. A pixel budget, when not negative, stops the
 * drawing at the first page that would go past it, and only written pictures draw on it.
 */
#include "PdfPictures.h"

#include "BaseHelpers.h"
#include "PdfReader.h"
#include "WholeFile.h"
#include "Worker.h"

#include <QImage>
#include <QImageWriter>

#include <memory>

namespace {

int RenderPages(const IPdfDocument* document, QSize screen, const std::function<QString(int)>& name,
                int64_t pixelBudget, int* leftOut)
{
    if (leftOut)
        *leftOut = 0;
    if (!document)
        return 0;
    const int count = document->PageCount();
    const int pages = std::min(count, kMaxPdfPictures);
    int written = 0;
    int i = 0;
    // The cancel check comes before each page, so a page already being drawn is finished; i stays
    // at the first page not handled, which leftOut needs.
    for (; i < pages && !IsWorkCancelled(); ++i) {
        const QSizeF points = document->PageSize(i);
        const QSize pixels = FitPageToScreen(points, screen);
        if (pixels.isEmpty())
            continue;
        // Drawn at the size the page picture takes, and only while the pictures fit.
        const int64_t need = int64_t(pixels.width()) * pixels.height();
        if (pixelBudget >= 0 && need > pixelBudget)
            break;
        // Points are 1/72 inch, so the DPI is pixels per point times 72: a page 612 points wide
        // fitted to 834 pixels is drawn at about 98.1 DPI.
        const double dpiX = pixels.width() * 72.0 / points.width();
        const double dpiY = pixels.height() * 72.0 / points.height();
        QImage image = document->Render(i, dpiX, dpiY, 0, 0, pixels.width(), pixels.height());
        if (image.isNull())
            continue;
        const bool saved = WriteFileWhole(name(i), [&image](QIODevice& out) {
            QImageWriter writer(&out, "jpeg");
            writer.setQuality(90);
            return writer.write(image.convertToFormat(QImage::Format_RGB32));
        });
        if (saved) {
            ++written;
            if (pixelBudget >= 0)
                pixelBudget -= need;
        }
    }
    if (leftOut)
        *leftOut = count - i;
    return written;
}

} // namespace

QSize FitPageToScreen(QSizeF pagePoints, QSize screen)
{
    return FitSize(pagePoints, screen);
}

int PdfToPictures(const QString& pdfPath, QSize screen, const std::function<QString(int)>& name,
                  int64_t pixelBudget, int* leftOut)
{
    std::unique_ptr<IPdfDocument> document = OpenPdf(pdfPath);
    return RenderPages(document.get(), screen, name, pixelBudget, leftOut);
}

int PdfBytesToPictures(const QByteArray& pdf, QSize screen, const std::function<QString(int)>& name)
{
    std::unique_ptr<IPdfDocument> document = OpenPdfData(pdf);
    return RenderPages(document.get(), screen, name, -1, nullptr);
}
