/*
 * Builds the names of export targets, the HTML index page and the stroke text of a page. Filter
 * entry numbers map to type words through fixed tables. ExportedFiles combines the path helpers to
 * list every file an export writes, so the HTML page and its pictures share one base name and
 * folder. StrokeDataText turns a page's visible strokes into a flat run of blank-separated
 * numbers.
 */
#include "DocumentExport.h"

#include "Folders.h"
#include "PageNode.h"
#include "PathUtils.h"
#include "PenNode.h"

#include <QFileInfo>
#include <QUrl>

namespace DocumentExport {

const QString kDocumentFilter = QStringLiteral("inkd Files (*.inkd)|*.inkd||");
// Description and pattern pairs separated by '|' and ended by '||'; entry n here is the word
// ExportTypeOfEntry(n) gives, so both orders must change together.
const QString kExportFilter = QStringLiteral(
    "(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.gif)|*.gif|(*.tif)|*.tif|(*.png)\t\t   |*.png|(*.pdf)|*.pdf|(*.ppt)|*.ppt|"
    "(*.pptx)|*.pptx|(*.doc)\t\t   |*.doc|(*.docx)|*.docx|(*.htm)|*.htm||");
// Entry order must match the type table in PageImageTypeOfEntry.
const QString kPageImageFilter = QStringLiteral(
    "(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.gif)|*.gif|(*.tif)|*.tif|(*.emf)|\t\t   *.emf|(*.png)|*.png|(*.wmf)|*.wmf||");
const QString kImportFilter = QStringLiteral(
    "(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.gif)|*.gif|(*.tif)|*.tif|(*.emf)|*.emf|\t\t   (*.png)|*.png|(*.wmf)|*.wmf|"
    "(*.ppt)|*.ppt|(*.pptx)|*.pptx|(*.pdf)|*.pdf|(*.*)|*.*||");

QString ExportTypeOfEntry(int entry)
{
    // Entry 1 gives bmp and entry 11 gives htm; entry 0 or 12 gives an empty string.
    static const char* const types[] = {"bmp", "jpg", "gif", "tif", "png", "pdf", "ppt", "pptx", "doc", "docx", "htm"};
    if (entry < 1 || entry > int(std::size(types)))
        return {};
    return QLatin1String(types[entry - 1]);
}

QString PageImageTypeOfEntry(int entry)
{
    static const char* const types[] = {"bmp", "jpg", "gif", "tif", "emf", "png", "wmf"};
    if (entry < 1 || entry > int(std::size(types)))
        return {};
    return QLatin1String(types[entry - 1]);
}

QString PagePicturePath(const QString& chosen, const QString& type, int index)
{
    const QString number = QStringLiteral("_%1").arg(index);
    if (!HasFileExtension(chosen, type))
        return chosen + number;
    // lesson.jpg gives lesson_0.jpg, as lesson with the jpg entry does.
    const qsizetype dot = chosen.size() - GetFileExtension(chosen).size() - 1;
    // dot is the index of the point: for lesson.JPEG it is 11 - 4 - 1 = 6, so left gives lesson
    // and mid gives .JPEG, and the result is lesson_0.JPEG with the user's case kept.
    return chosen.left(dot) + number + chosen.mid(dot);
}

QString PdfTargetPath(const QString& path)
{
    return WithFileExtension(path, QStringLiteral("pdf"));
}

QString HtmlTargetPath(const QString& path)
{
    return WithFileExtension(path, QStringLiteral("htm"));
}

QString HtmlBaseName(const QString& htmlPath)
{
    const QString name = QFileInfo(htmlPath).fileName();
    const QString extension = GetFileExtension(name);
    // chopped drops the extension and its point: lesson.htm gives lesson, archive.tar.htm gives
    // archive.tar, and a name without a point stays whole.
    return extension.isEmpty() ? name : name.chopped(extension.size() + 1);
}

QString HtmlPictureName(const QString& base, int index)
{
    // The index is padded with zeros to two digits: base lesson with index 3 gives lesson-03.jpg,
    // and index 123 gives lesson-123.jpg.
    return base + QStringLiteral("-%1.jpg").arg(index, 2, 10, QLatin1Char('0'));
}

QByteArray HtmlText(const QString& base, int count)
{
    QByteArray out(
        "<HTML><HEAD><TITLE>Velmora \t\t\t\t\t\t Viewer!</TITLE></HEAD><BODY><FONT SIZE = \"5\" \t\t\t\t\t\t "
        "ALIGN = \"CENTER\" COLOR = \"RED\">Velmora</FONT><P><HR></P>");
    for (int i = 0; i < count; ++i) {
        // The links name the pictures exactly as they are written (names are case-sensitive
        // here), each byte but letters, digits and "-._~" percent-encoded: a blank, "#", "%"
        // or "?" in a name stays part of the path. What is left has no meaning to HTML in a
        // quoted attribute.
        const QByteArray picture = QUrl::toPercentEncoding(HtmlPictureName(base, i));
        out += "<table border = \"0\" width = \"100%\"><tr><td> <a href = \"" + picture + "\"><img src= \"" + picture
               + "\" width = \"200\" height =\"120\"></img></a>  </td></tr></table>\r\n";
    }
    out += "</body></html>";
    return out;
}

QStringList ExportedFiles(const QString& chosen, const QString& type, int count)
{
    // The single-file forms give one target path each, and the page count is not used.
    if (type == QLatin1String("pdf"))
        return {PdfTargetPath(chosen)};
    if (type == QLatin1String("ppt") || type == QLatin1String("pptx") || type == QLatin1String("doc")
        || type == QLatin1String("docx"))
        return {WithFileExtension(chosen, type)};
    QStringList files;
    // The page comes first, then one picture per page in the target's folder, named from the
    // target's base, which is the name HtmlText links to.
    if (type == QLatin1String("htm")) {
        const QString target = HtmlTargetPath(chosen);
        const QString base = HtmlBaseName(target);
        const QString folder = QFileInfo(target).absolutePath();
        files << target;
        for (int i = 0; i < count; ++i)
            files << JoinPath(folder, HtmlPictureName(base, i));
        return files;
    }
    // Any type that is not a picture type gives an empty list.
    if (!IsPageImageType(type))
        return {};
    // Each path is first numbered by PagePicturePath, then passed with the type to
    // PageImageFilePath.
    for (int i = 0; i < count; ++i)
        files << PageImageFilePath(PagePicturePath(chosen, type, i), type);
    return files;
}

QByteArray StrokeDataText(const PageNode* page)
{
    QByteArray out;
    if (!page)
        return out;
    auto number = [&out](long long n) {
        out += QByteArray::number(n);
        out += ' ';
    };
    for (const auto& object : page->Objects()) {
        const int type = object->GetType();
        // Hidden objects are skipped before their points are read.
        if (object->GetState() == StateHidden)
            continue;
        // Only objects of the five types 1, 2, 3, 5 and 6 are written; every other type is
        // skipped.
        if (type != 1 && type != 2 && type != 3 && type != 5 && type != 6)
            continue;
        const PointList& points = object->GetPoints();
        if (points.empty())
            continue;   // nothing to draw and no first point to offset from
        const Color c = object->GetColor();
        number(c.GetR());
        number(c.GetG());
        number(c.GetB());
        // The cast drops any fraction of the pen width.
        number(static_cast<long long>(object->GetPenWidth()));
        number(c.GetA());
        // The first point less one in each axis comes before the point list: a stroke starting at
        // (10, 20) writes 9 19, then 10 20 and the rest.
        number(static_cast<long long>(points.front().x) - 1);
        number(static_cast<long long>(points.front().y) - 1);
        for (const auto& p : points) {
            number(p.x);
            number(p.y);
        }
        // A -1 closes each stroke's record, and the next stroke's colour follows it.
        number(-1);
    }
    return out;
}

} // namespace DocumentExport
