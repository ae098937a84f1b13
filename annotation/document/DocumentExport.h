#pragma once
// The pure parts of the document's exports: names, the HTML page and the stroke file.

#include <QByteArray>
#include <QString>
#include <QStringList>

class PageNode;

namespace DocumentExport {

// The dialog filters of the document file (open and save), "Save as", "Save Page" and
// "Import", as the program writes them.
extern const QString kDocumentFilter;
extern const QString kExportFilter;
extern const QString kPageImageFilter;
extern const QString kImportFilter;

// The type word of a 1-based entry of the export filter ("bmp" ... "htm"); empty for none.
QString ExportTypeOfEntry(int entry);
// The same for the page-picture filter ("bmp" ... "wmf").
QString PageImageTypeOfEntry(int entry);
// The chosen path with "_<index>" before the type's extension when the name ends in it,
// else at its end: the picture export adds the point and type when the name holds none.
QString PagePicturePath(const QString& chosen, const QString& type, int index);
// The PDF and HTML targets: ".pdf" / ".htm" added unless the name has that extension
// (case ignored; ".html" too).
QString PdfTargetPath(const QString& path);
QString HtmlTargetPath(const QString& path);
// The base name N of an HTML target: its file name less its extension.
QString HtmlBaseName(const QString& htmlPath);
// "N-nn.jpg", nn the page index in two digits at least.
QString HtmlPictureName(const QString& base, int index);
// The whole HTML page for count pages. Every attribute is quoted and the pictures' names are
// written as relative URLs, so a link opens its picture whatever the name holds.
QByteArray HtmlText(const QString& base, int count);
// The files an export of count pages in the type word's form writes for the chosen path, in
// the order they are named to the teacher (the HTML page before its pictures); none for an
// unknown type.
QStringList ExportedFiles(const QString& chosen, const QString& type, int count);
// The stroke file's text of the page: the visible freehand strokes (curves, brushes,
// writing and texture brushes; no stamps), each "r g b width alpha x0-1 y0-1 x y ... -1"
// with every number followed by a blank.
QByteArray StrokeDataText(const PageNode* page);

} // namespace DocumentExport
