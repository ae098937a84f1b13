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
    // A presentation whose pictures are not all there imports nothing.
    if (slides <= 0 || listed != slides)
        return 0;
    const int former = currentIndex_;
    const int before = GetPageCount();
    for (int i = 1; i <= slides; ++i)
        NewImagePage(prefix + QStringLiteral("%1.jpg").arg(i));
    GotoPage(former);
    RemoveFolderTree(work);
    return GetPageCount() - before;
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
    if (listed.isEmpty()) {
        RemoveFolderTree(work);
        return 0;
    }
    const int former = currentIndex_;
    const int before = GetPageCount();
    if (LoadsAsPicture(first))
        NewImagePage(first);
    for (int i = 0; i < int(listed.size()); ++i) {
        const QString next = work + QStringLiteral("/temp(%1).jpg").arg(i + 2);
        if (LoadsAsPicture(next))
            NewImagePage(next);
    }
    GotoPage(former);
    RemoveFolderTree(work);
    return GetPageCount() - before;
}
