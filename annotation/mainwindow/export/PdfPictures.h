#pragma once
// The pages of a PDF as JPEG pictures, each drawn as large as fits the screen.

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>

// Pages beyond this many are not turned into pictures.
inline constexpr int kMaxPdfPictures = 500;

// The pixel size of a page of pagePoints (1/72 inch) drawn as large as fits screen, with
// its proportions; empty for a page or screen without a usable size.
QSize FitPageToScreen(QSizeF pagePoints, QSize screen);

// Writes page i (from 0) as JPEG at name(i); returns the number of pictures written,
// 0 for anything that does not read as a PDF. The pictures take at most pixelBudget
// pixels together (negative: no bound); the pages past it or past kMaxPdfPictures are
// not drawn and counted in leftOut. Cancelled work stops at the next page.
int PdfToPictures(const QString& pdfPath, QSize screen, const std::function<QString(int)>& name,
                  int64_t pixelBudget = -1, int* leftOut = nullptr);
int PdfBytesToPictures(const QByteArray& pdf, QSize screen, const std::function<QString(int)>& name);
