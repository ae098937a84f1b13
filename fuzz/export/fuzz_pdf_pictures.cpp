// Imports arbitrary bytes as a PDF: every page that renders is sized to the screen and
// written as a picture of at most the screen's size; nothing else may happen.

#include "FuzzSupport.h"
#include "PdfPictures.h"

#include <QFile>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace {

const QString& Folder()
{
    static const QString folder = [] {
        StartHeadlessGui();
        return UseScratchTempFolder();
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString& folder = Folder();
    const QSize screen(64, 48);
    const QByteArray pdf(reinterpret_cast<const char*>(data), qsizetype(size));
    int named = 0;
    const int written = PdfBytesToPictures(pdf, screen, [&](int i) {
        ++named;
        return folder + QStringLiteral("/p%1.jpg").arg(i % 4);
    });
    if (written < 0 || written > named || written > kMaxPdfPictures)
        std::abort();
    for (int i = 0; i < std::min(written, 4); ++i) {
        const QSize s = QImageReader(folder + QStringLiteral("/p%1.jpg").arg(i)).size();
        if (s.width() > screen.width() || s.height() > screen.height())
            std::abort();
        QFile::remove(folder + QStringLiteral("/p%1.jpg").arg(i));
    }
    return 0;
}
