#pragma once
// PDF pages read and drawn by the PDF module (loaded on first use). The document viewer and
// the import of a PDF as page pictures use it.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

// One open PDF, antialiased text and lines. Not shared between threads.
class IPdfDocument {
public:
    virtual ~IPdfDocument() = default;
    virtual int PageCount() const = 0;
    // Page i (from 0) in points; empty when the page cannot be read.
    virtual QSizeF PageSize(int index) const = 0;
    // Page i at that resolution, or only the part (x, y, width, height) of it in pixels when
    // width and height are positive; null when it cannot be drawn.
    virtual QImage Render(int index, double dpiX, double dpiY, int x = -1, int y = -1, int width = -1,
                          int height = -1) const = 0;
};

// What the module gives.
class IPdfModule {
public:
    virtual ~IPdfModule() = default;
    // Null for a file that is no PDF, is damaged or is locked.
    virtual std::unique_ptr<IPdfDocument> Open(const QString& path) = 0;
    virtual std::unique_ptr<IPdfDocument> OpenData(const QByteArray& pdf) = 0;
    // The library's own complaints about damaged files go nowhere from now on.
    virtual void Quiet() = 0;
};

inline constexpr const char* kPdfModuleFile = "libInkoraPdf.so";
inline constexpr const char* kPdfModuleEntry = "InkoraPdfModule";

// The module, loaded on the first call; null (with a warning) when it cannot be loaded.
IPdfModule* PdfModule();
// Shorthands that give null when the module is missing.
std::unique_ptr<IPdfDocument> OpenPdf(const QString& path);
std::unique_ptr<IPdfDocument> OpenPdfData(const QByteArray& pdf);
