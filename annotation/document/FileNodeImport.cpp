// Pages from outside files: pictures, presentations' slides and printed documents.
#include "FileNode.h"

#include "DocumentExport.h"
#include "ExportServices.h"
#include "Folders.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

bool LoadsAsPicture(const QString& path)
{
    QImageReader reader(path);
    return reader.canRead();
}

// A page for each picture after the current page, which stays current; then the work
// folder goes. The number of pages added.
int AddPicturePages(FileNode& doc, const QString& work, const QStringList& pictures)
{
    const int former = doc.GetCurrentIndex();
    const int before = doc.GetPageCount();
    for (const QString& picture : pictures)
        doc.NewImagePage(picture);
    if (!pictures.isEmpty())
        doc.GotoPage(former);
    RemoveFolderTree(work);
    return doc.GetPageCount() - before;
}

} // namespace

void FileNode::Import()
{
    const QStringList files = AskObjectFiles(QString(), DocumentExport::kImportFilter);
    if (files.isEmpty())
        return;
    ImportFiles(files);
}

void FileNode::ImportFiles(const QStringList& files)
{
    // Each file's pages go after the previous file's, so that they keep the chosen order.
    const int before = currentIndex_;
    int at = currentIndex_;
    bool onlyPictures = true;
    for (const QString& file : files) {
        if (at >= 0 && at != currentIndex_)
            SelectPage(at);
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (LoadsAsPicture(file)) {
            NewImagePage(file);
            at = currentIndex_;
            continue;
        }
        onlyPictures = false;
        const int added = suffix == QLatin1String("ppt") || suffix == QLatin1String("pptx") ? ImportPpt(file)
                                                                                            : ImportImageFolder(file);
        at += added;
    }
    // As for one file: the new picture page, or the page that was current before.
    const int shown = onlyPictures ? at : before;
    if (shown >= 0 && shown != currentIndex_)
        GotoPage(shown);
    Redraw();
}

int FileNode::ImportPpt(const QString& path)
{
    IExportServices* services = ExportServices();
    const QString work = FreshWorkFolder();
    if (!services || work.isEmpty())
        return 0;
    const QString prefix = work + QStringLiteral("/slide");
    const int slides = services->PowerPointSlidesToImages(path, prefix);
    const int listed = int(SortedEntries(work, {QStringLiteral("*.jpg")}, QDir::Files).size());
    QStringList pictures;
    // A presentation whose pictures are not all there imports nothing.
    if (slides > 0 && listed == slides)
        for (int i = 1; i <= slides; ++i)
            pictures << prefix + QStringLiteral("%1.jpg").arg(i);
    return AddPicturePages(*this, work, pictures);
}

int FileNode::ImportImageFolder(const QString& path)
{
    IExportServices* services = ExportServices();
    const QString work = FreshWorkFolder();
    if (!services || work.isEmpty())
        return 0;
    const QString first = work + QStringLiteral("/temp.jpg");
    services->ConvertDocument(path, first);
    const QStringList listed = SortedEntries(work, {QStringLiteral("*.jpg")}, QDir::Files);
    QStringList pictures;
    if (!listed.isEmpty() && LoadsAsPicture(first))
        pictures << first;
    for (int i = 0; i < int(listed.size()); ++i) {
        const QString next = work + QStringLiteral("/temp(%1).jpg").arg(i + 2);
        if (LoadsAsPicture(next))
            pictures << next;
    }
    return AddPicturePages(*this, work, pictures);
}
