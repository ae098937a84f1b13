#include "PdfPages.h"

#include "WholeFile.h"
#include "Worker.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

constexpr double kPageWidth = 595.0;
constexpr double kPageHeight = 842.0;
constexpr double kAreaWidth = 515.0;
constexpr double kAreaHeight = 740.0;

// A PDF with no page, which the painter cannot make.
bool WriteEmptyPdf(const QString& path)
{
    QByteArray out("%PDF-1.4\n");
    QList<qsizetype> offsets;
    offsets << out.size();
    out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets << out.size();
    out += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = out.size();
    out += "xref\n0 3\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return WriteFileWhole(path, out);
}

} // namespace

PdfPlacement PlacePdfPicture(int width, int height)
{
    PdfPlacement at;
    if (width <= 0 || height <= 0)
        return at;
    const double kx = width / kAreaWidth;
    const double ky = height / kAreaHeight;
    if (ky <= kx) {
        at.scale = 1.0 / kx;
        at.x = 40.0;
        // Centred on 490 while that keeps it in the area; a taller one keeps to the area's top.
        at.y = std::min(490.0 - height * at.scale / 2.0, 800.0 - height * at.scale);
    } else {
        at.scale = 1.0 / ky;
        at.x = 297.5 - width * at.scale / 2.0;
        at.y = 60.0;
    }
    return at;
}

bool WritePdfPages(const QString& path, int count, const std::function<QImage(int)>& picture)
{
    if (count <= 0)
        return WriteEmptyPdf(path);
    // Into a file beside the target that replaces it only when whole: a full disk or an
    // end halfway leaves the PDF that was there.
    return WriteFileWhole(path, [&](QIODevice& out) {
        QPdfWriter writer(&out);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        writer.setResolution(72);   // one unit is one point
        writer.setCreator(QStringLiteral("Inkora"));
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Point, QString(),
                                                   QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter p;
        if (!p.begin(&writer))
            return false;
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(10.0);
        bool pages = true;
        for (int i = 0; i < count && pages; ++i) {
            if (IsWorkCancelled() || (i > 0 && !writer.newPage())) {
                pages = false;
                break;
            }
            const QImage image = picture ? picture(i) : QImage();
            if (!image.isNull()) {
                const PdfPlacement at = PlacePdfPicture(image.width(), image.height());
                const double w = image.width() * at.scale;
                const double h = image.height() * at.scale;
                // PDF measures from the bottom, the painter from the top.
                p.drawImage(QRectF(at.x, kPageHeight - at.y - h, w, h), image);
            }
            // The header and its rule stay readable over a picture that reaches them.
            p.setPen(QPen(Qt::black, 1.0));
            p.setFont(font);
            p.drawText(QPointF(510.0, kPageHeight - 787.0), QStringLiteral("Page:%1 / %2").arg(i + 1).arg(count));
            p.drawLine(QPointF(40.0, kPageHeight - 782.0), QPointF(555.0, kPageHeight - 782.0));
        }
        return p.end() && pages;
    });
}
