/*
 * Desktop side of export and import: it writes pages to PDF, converts flat ODF text to other
 * formats through the office converter, turns documents and presentations into JPEG pictures by
 * way of PDF, prints and mails. Conversions share one scratch folder under the private temp
 * folder, which FreshOutputFolder wipes and recreates on each use and which is removed afterwards,
 * so two conversions at once would wipe each other's files. missingModule_ records which optional
 * module a call found missing; PrepareImport sets the page size and pixel budget that later
 * imports use.
 */
#include "DesktopExportServices.h"

#include "FlatOdf.h"
#include "Folders.h"
#include "MailProgram.h"
#include "PageNode.h"
#include "PdfPages.h"
#include "PdfPictures.h"
#include "PdfReader.h"
#include "Printing.h"
#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>

DesktopExportServices::DesktopExportServices() = default;

QSize DesktopExportServices::ScreenSize() const
{
    // An explicit screen size wins, then the size given to PrepareImport, then the real screen
    // rectangle.
    if (screen_.isValid() && !screen_.isEmpty())
        return screen_;
    if (importSize_.isValid() && !importSize_.isEmpty())
        return importSize_;
    const RectLTRB screen = GetScreenRect();
    return QSize(screen.Width(), screen.Height());
}

QString DesktopExportServices::FreshOutputFolder()
{
    const QString temp = PrivateTempFolder();
    if (temp.isEmpty())
        return {};
    const QString folder = temp + QStringLiteral("InkoraConvert");
    // Leftovers from an earlier run are removed first; if removing or creating fails, an empty
    // path is returned and callers report failure.
    if (!RemoveFolderTree(folder) || !EnsurePrivateFolder(folder))
        return {};
    return folder;
}

void DesktopExportServices::PrepareImport(QSize pageSize, int64_t pixelBudget)
{
    importSize_ = pageSize;
    importBudget_ = pixelBudget;
    // A missing module an earlier call found is not this import's.
    missingModule_ = nullptr;
}

bool DesktopExportServices::ExportPagesToPdf(const QString& pdfPath, int count,
                                             const std::function<QImage(int)>& picture)
{
    return WritePdfPages(pdfPath, count, picture);
}

QSize DesktopExportServices::PdfPictureSize(QSize pageSize) const
{
    return ::PdfPictureSize(pageSize.width(), pageSize.height());
}

int DesktopExportServices::ConvertTextTo(const QByteArray& text, const QString& name, const QString& format,
                                         const QString& target)
{
    const QString folder = FreshOutputFolder();
    if (folder.isEmpty())
        return 0;
    const QString input = JoinPath(folder, name);
    if (!WriteFileWhole(input, text))
        return 0;
    // The result lands under folder/out; an empty string means the conversion failed.
    const QString converted = converter_.Convert(input, format, JoinPath(folder, QStringLiteral("out")));
    int made = 0;
    if (!converted.isEmpty()) {
        // The finished document replaces the old one only when copied whole.
        QFile in(converted);
        // The file is copied in 64 KB pieces; a read error or a short write makes the lambda
        // return false, and the result is 0.
        made = in.open(QIODevice::ReadOnly) && WriteFileWhole(target, [&in](QIODevice& out) {
            char buffer[64 * 1024];
            for (;;) {
                const qint64 n = in.read(buffer, sizeof buffer);
                if (n < 0)
                    return false;
                if (n == 0)
                    return true;
                if (out.write(buffer, n) != n)
                    return false;
            }
        }) ? 1 : 0;
    }
    // The scratch folder is removed whether or not the copy succeeded.
    RemoveFolderTree(folder);
    return made;
}

int DesktopExportServices::WordRunAddPictures(const QString& target, const QString& format, const QStringList& pictures)
{
    return ConvertTextTo(FlatTextDocument(pictures), QStringLiteral("pages.fodt"), format, target);
}

int DesktopExportServices::PowerPointFromPages(const QStringList& pictures, const QString& output, const QString& format)
{
    if (pictures.isEmpty())
        return 0;
    return ConvertTextTo(FlatPresentation(pictures), QStringLiteral("pages.fodp"), format, output);
}

QString DesktopExportServices::AsPdf(const QString& source, const QString& folder)
{
    // A PDF passes through untouched; anything else is converted into the scratch folder.
    if (QFileInfo(source).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return source;
    return converter_.ConvertToPdf(source, folder);
}

int DesktopExportServices::PagesToPictures(const QString& pdf, const std::function<QString(int)>& name)
{
    // leftOut_ is reset on every call and then filled in by PdfToPictures.
    leftOut_ = 0;
    if (pdf.isEmpty())
        return 0;
    // Asked only once there is a PDF: before that it is the converter that failed.
    missingModule_ = PdfModule() ? nullptr : kPdfModuleFile;
    return PdfToPictures(pdf, ScreenSize(), name, importBudget_, &leftOut_);
}

int DesktopExportServices::PowerPointSlidesToImages(const QString& presentation, const QString& prefix)
{
    missingModule_ = nullptr;
    const QString folder = FreshOutputFolder();
    if (folder.isEmpty())
        return 0;
    // Pictures are numbered from 1: prefix1.jpg, prefix2.jpg and so on.
    const int slides = PagesToPictures(AsPdf(presentation, folder), [&prefix](int i) {
        return prefix + QStringLiteral("%1.jpg").arg(i + 1);
    });
    RemoveFolderTree(folder);
    return slides;
}

int DesktopExportServices::ConvertDocument(const QString& source, const QString& target)
{
    missingModule_ = nullptr;
    const QString folder = FreshOutputFolder();
    // Unlike the other conversions, this returns 0 on success and 1 on failure.
    if (folder.isEmpty())
        return 1;
    // "temp.jpg", then "temp(2).jpg", "temp(3).jpg"...
    const QFileInfo t(target);
    const QString stem = JoinPath(t.absolutePath(), t.completeBaseName());
    const int pages = PagesToPictures(AsPdf(source, folder), [&](int i) {
        // For example, a target of dir/temp.jpg gives dir/temp.jpg, dir/temp(2).jpg and so on;
        // later pages always end in .jpg, whatever the target's suffix.
        return i == 0 ? target : stem + QStringLiteral("(%1).jpg").arg(i + 1);
    });
    RemoveFolderTree(folder);
    return pages > 0 ? 0 : 1;
}

bool DesktopExportServices::PrintPicture(const QImage& picture)
{
    // A missing print module is recorded, but printing is still attempted.
    missingModule_ = PrintModule() ? nullptr : kPrintModuleFile;
    return PrintOnDefaultPrinter(picture);
}

unsigned DesktopExportServices::MailFile(const QString& path, const std::function<void(unsigned)>& failed)
{
    return MailWithProgram(path, mailProgram_, failed);
}
