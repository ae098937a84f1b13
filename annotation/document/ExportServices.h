#pragma once
// What the document's exports, imports, printing and mail need of programs outside it:
// the PDF writer, the office programs, the document converter, the printer and the mail
// program. The main window installs the implementation (FileNode::SetExportServices);
// without one every operation answers "not done".

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class IExportServices {
public:
    virtual ~IExportServices() = default;

    // One A4 page per picture, each with its "Page:n / N" header and rule. The pictures
    // are asked for one at a time (index from 0); a null picture leaves its page with the
    // header only. The file is written whole or not at all; false when it was not. May run
    // on a worker.
    virtual bool ExportPagesToPdf(const QString& pdfPath, int count, const std::function<QImage(int)>& picture) = 0;
    // The size in pixels the pictures of pages of pageSize are drawn at for the PDF: the
    // size the writer places them at.
    virtual QSize PdfPictureSize(QSize pageSize) const { return pageSize; }

    // ---- office programs ----
    // Whether the user is editing a Word document or an Excel workbook that notes can go to.
    virtual bool IsWordDocumentOpen() = 0;
    virtual bool IsExcelWorkbookOpen() = 0;
    // A word-processor document in the format ("doc" or "docx") with one picture per page,
    // written at target as given; 1 when it was written, else 0.
    virtual int WordRunAddPictures(const QString& target, const QString& format, const QStringList& pictures) = 0;
    virtual int WordSaveNotes(const QString& macro) = 0;
    virtual int ExcelSaveNotes(const QString& templatePath, const QString& workbook, const QString& macro) = 0;
    // Every slide as "<prefix>1.jpg", "<prefix>2.jpg"...; the number of slides, 0 when none
    // could be written.
    virtual int PowerPointSlidesToImages(const QString& presentation, const QString& prefix) = 0;
    // A presentation in the format ("ppt" or "pptx") with one slide per picture that loads,
    // written at output as given; 1 when it was written.
    virtual int PowerPointFromPages(const QStringList& pictures, const QString& output, const QString& format) = 0;

    // ---- imports on a worker ----
    // Called on the UI thread before an import's conversions (ConvertDocument,
    // PowerPointSlidesToImages), which then run on a worker: the size pages are drawn at,
    // and the pixels their pictures may take together; pages past it are left out.
    virtual void PrepareImport(QSize pageSize, int64_t pixelBudget) { (void)pageSize; (void)pixelBudget; }
    // The pages the last conversion left out for the budget.
    virtual int PagesLeftOut() const { return 0; }
    // Whether the last office conversion was stopped for its time.
    virtual bool TimedOut() const { return false; }
    // The module (its file) the last conversion or print failed for, or null: the module's
    // notice says so, and the file or the printer is not at fault.
    virtual const char* MissingModule() const { return nullptr; }

    // ---- conversion ----
    // The pages of any printable document as JPEG pictures beside target: target itself,
    // then "name(2).jpg", "name(3).jpg"... 0 on success.
    virtual int ConvertDocument(const QString& source, const QString& target) = 0;

    // ---- printer and mail ----
    // The picture on one page of the default printer; false when nothing was printed.
    virtual bool PrintPicture(const QImage& picture) = 0;
    // Opens the user's mail program with a new mail carrying the file; 0 when it started,
    // else an error code. A mail program that gives up after starting (no mail client
    // behind it) hands its code to failed later, on this thread.
    virtual unsigned MailFile(const QString& path, const std::function<void(unsigned code)>& failed) = 0;
};
