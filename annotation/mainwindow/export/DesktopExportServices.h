#pragma once
// The document's outside programs on this desktop: PDF by Qt's writer, presentations and
// word-processor documents through the office converter, PDF pages by Poppler, the default
// printer and the mail program. Notes cannot go into a document that another program is
// editing, so the "being edited" checks answer no.

#include "ExportServices.h"
#include "OfficeConverter.h"

#include <QSize>

class DesktopExportServices : public IExportServices {
public:
    DesktopExportServices();

    OfficeConverter& Converter() { return converter_; }
    // The size pages are drawn at on import; by default the screen's.
    void SetScreenSize(QSize size) { screen_ = size; }
    void SetMailProgram(const QString& program) { mailProgram_ = program; }

    bool ExportPagesToPdf(const QString& pdfPath, int count, const std::function<QImage(int)>& picture) override;
    QSize PdfPictureSize(QSize pageSize) const override;
    bool IsWordDocumentOpen() override { return false; }
    bool IsExcelWorkbookOpen() override { return false; }
    int WordRunAddPictures(const QString& target, const QString& format, const QStringList& pictures) override;
    int WordSaveNotes(const QString&) override { return 0; }
    int ExcelSaveNotes(const QString&, const QString&, const QString&) override { return 0; }
    int PowerPointSlidesToImages(const QString& presentation, const QString& prefix) override;
    int PowerPointFromPages(const QStringList& pictures, const QString& output, const QString& format) override;
    int ConvertDocument(const QString& source, const QString& target) override;
    void PrepareImport(QSize pageSize, int64_t pixelBudget) override;
    int PagesLeftOut() const override { return leftOut_; }
    bool TimedOut() const override { return converter_.TimedOut(); }
    const char* MissingModule() const override { return missingModule_; }
    bool PrintPicture(const QImage& picture) override;
    unsigned MailFile(const QString& path, const std::function<void(unsigned)>& failed) override;

private:
    QSize ScreenSize() const;
    // A private, emptied folder for the converter's input and output; empty when none.
    static QString FreshOutputFolder();
    // Writes text as "<name>" in a fresh folder, converts it and moves the result to target.
    int ConvertTextTo(const QByteArray& text, const QString& name, const QString& format, const QString& target);
    // The source as a PDF: itself when it is one.
    QString AsPdf(const QString& source, const QString& folder);
    // The pages of the PDF (none when empty) as pictures named by name; counts what it
    // left out.
    int PagesToPictures(const QString& pdf, const std::function<QString(int)>& name);

    OfficeConverter converter_;
    QSize screen_;
    QSize importSize_;   // taken on the UI thread for conversions on a worker
    int64_t importBudget_ = -1;
    int leftOut_ = 0;
    const char* missingModule_ = nullptr;
    QString mailProgram_ = QStringLiteral("xdg-email");
};
