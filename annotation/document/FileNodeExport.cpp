// The document's ways out besides its own file: pictures, PDF, office documents, HTML,
// the stroke file, printing and mail.
#include "FileNode.h"

#include "DocumentExport.h"
#include "ExportServices.h"
#include "Folders.h"
#include "PageLayers.h"

#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>

#include <functional>

using namespace DocumentExport;

namespace {

IExportServices*& Services()
{
    static IExportServices* services = nullptr;
    return services;
}

// A wait cursor for the length of a long export or import.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
};

// Every page's picture into a fresh work folder, then make (the office program) builds
// target from the pictures written; true when target is there afterwards.
bool ExportThroughOffice(FileNode& doc, const QString& target,
                         const std::function<QString(const QString& work, int index)>& pictureName,
                         const QString& type,
                         const std::function<int(IExportServices&, const QStringList&)>& make)
{
    IExportServices* services = Services();
    const QString work = FileNode::FreshWorkFolder();
    if (!services || work.isEmpty())
        return false;
    QStringList pictures;
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        const QString picture = pictureName(work, i);
        if (ExportPageImage(doc.GetPage(i), picture, type))
            pictures << picture;
    }
    QFile::remove(target);
    const int made = pictures.isEmpty() ? 0 : make(*services, pictures);
    RemoveFolderTree(work);
    return made != 0 && QFileInfo::exists(target);
}

} // namespace

void FileNode::SetExportServices(IExportServices* services)
{
    Services() = services;
}

IExportServices* FileNode::ExportServices()
{
    return Services();
}

QString FileNode::GetTempWorkFolder()
{
    const QString temp = PrivateTempFolder();
    if (temp.isEmpty())
        return {};
    const QString folder = temp + QStringLiteral("Inkora");
    return EnsurePrivateFolder(folder) ? folder : QString();
}

QString FileNode::FreshWorkFolder()
{
    const QString temp = PrivateTempFolder();
    if (temp.isEmpty())
        return {};
    const QString folder = temp + QStringLiteral("Inkora");
    if (!RemoveFolderTree(folder))
        return {};
    return EnsurePrivateFolder(folder) ? folder : QString();
}

QString FileNode::StrokeFilePath()
{
    const QString temp = PrivateTempFolder();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("worddate.txt");
}

QImage FileNode::RenderPageImage(PageNode* page)
{
    const RectLTRB screen = GetScreenRect();
    if (!page || screen.IsRectEmpty())
        return {};
    QImage image(screen.Width(), screen.Height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // Drawn as an uncached page is on screen: in bands on every core.
    pagelayers::DrawObjects(*page, image, 0, int(page->Objects().size()), true);
    return image;
}

void FileNode::Export()
{
    if (pages_.empty())
        return;
    WaitCursor wait;
    const QString proposed = JoinPath(GetDefaultFolder(), TimeStampName(QDateTime::currentDateTime()));
    QString chosen;
    int entry = 0;
    if (!AskExportFileName(proposed, kExportFilter, chosen, entry) || chosen.isEmpty())
        return;
    // The filter entry decides the type, whatever extension was typed.
    const QString type = ExportTypeOfEntry(entry);
    bool written = false;
    if (type == QLatin1String("pdf"))
        written = ExportPdf(chosen);
    else if (type == QLatin1String("ppt") || type == QLatin1String("pptx"))
        written = ExportPowerPoint(chosen, type);
    else if (type == QLatin1String("doc") || type == QLatin1String("docx"))
        written = ExportPagesForWord(chosen, type);
    else if (type == QLatin1String("htm"))
        written = ExportHtml(chosen);
    else if (!type.isEmpty())
        written = ExportPictures(chosen, type);
    if (!written)
        ShowMessage(SaveFailedText(), ButtonsOk);
}

bool FileNode::ExportPictures(const QString& chosen, const QString& type)
{
    bool all = true;
    for (int i = 0; i < int(pages_.size()); ++i)
        all = ExportPageImage(pages_[i].get(), PagePicturePath(chosen, i), type) && all;
    return all;
}

void FileNode::SavePageImage()
{
    if (!currentPage_)
        return;
    const QString proposed = JoinPath(GetDefaultFolder(), TimeStampName(QDateTime::currentDateTime()));
    QString chosen;
    int entry = 0;
    if (!AskExportFileName(proposed, kPageImageFilter, chosen, entry) || chosen.isEmpty())
        return;
    const QString type = PageImageTypeOfEntry(entry);
    if (type.isEmpty() || !ExportPageImage(currentPage_, chosen, type))
        ShowMessage(SaveFailedText(), ButtonsOk);
}

bool FileNode::ExportPdf(const QString& path)
{
    IExportServices* services = Services();
    if (!services)
        return false;
    const QString target = PdfTargetPath(path);
    // The pages go over one at a time, drawn as the writer asks for them.
    return services->ExportPagesToPdf(target, int(pages_.size()),
                                      [this](int i) { return RenderPageImage(GetPage(i)); });
}

bool FileNode::ExportPowerPoint(const QString& path, const QString& format)
{
    return ExportThroughOffice(*this, path, [&](const QString& work, int i) {
        return work + QStringLiteral("/%1.jpg").arg(i);
    }, QStringLiteral("jpg"), [&](IExportServices& services, const QStringList& pictures) {
        return services.PowerPointFromPages(pictures, path, format);
    });
}

bool FileNode::ExportPagesForWord(const QString& target, const QString& format)
{
    return ExportThroughOffice(*this, target, [&](const QString& work, int i) {
        return work + QStringLiteral("/Expword_%1.png").arg(i);
    }, QStringLiteral("png"), [&](IExportServices& services, const QStringList& pictures) {
        // The stroke file carries the page count for the word processor's side.
        const QString strokeFile = StrokeFilePath();
        if (!strokeFile.isEmpty()) {
            QFile f(strokeFile);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(QByteArray::number(GetPageCount()));
        }
        return services.WordRunAddPictures(target, format, pictures);
    });
}

bool FileNode::ExportHtml(const QString& path)
{
    const QString target = HtmlTargetPath(path);
    const QString base = HtmlBaseName(target);
    const QString folder = QFileInfo(target).absolutePath();
    const int count = int(pages_.size());
    for (int i = 0; i < count; ++i)
        ExportPageImage(pages_[i].get(), JoinPath(folder, HtmlPictureName(base, i)), QStringLiteral("jpg"));
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(HtmlText(base, count));
    return f.commit();
}

bool FileNode::WriteStrokeData()
{
    const QString path = StrokeFilePath();
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = StrokeDataText(currentPage_);
    return f.write(text) == text.size();
}

void FileNode::ExportStrokesToWord()
{
    if (IExportServices* services = Services(); services && WriteStrokeData())
        services->WordSaveNotes(QStringLiteral("AddLines"));
}

void FileNode::ExportStrokesToExcel()
{
    if (IExportServices* services = Services(); services && WriteStrokeData())
        services->ExcelSaveNotes(ProgramFolder() + QStringLiteral("/Excel.xlt"), QStringLiteral("Excel1"),
                                 QStringLiteral("Excel1!AddLines"));
}

int FileNode::PrintPage(PageNode* page)
{
    IExportServices* services = Services();
    if (!services || !page)
        return 0;
    const QImage picture = RenderPageImage(page);
    return !picture.isNull() && services->PrintPicture(picture) ? 1 : 0;
}

void FileNode::PrintCurrent()
{
    if (!PrintPage(currentPage_))
        ShowMessage(QStringLiteral("Print Faild"), ButtonsOk);
}

void FileNode::PrintAll()
{
    for (const auto& page : pages_) {
        if (!PrintPage(page.get())) {
            ShowMessage(QStringLiteral("Print Faild"), ButtonsOk);
            return;
        }
    }
}

void FileNode::MailFile(const QString& path)
{
    IExportServices* services = Services();
    const std::weak_ptr<int> alive = mailToken_;
    auto show = [this, alive](unsigned code) {
        if (code != 0 && !alive.expired())
            ShowMessage(QString::asprintf("CreateDispatch() failed w/error 0x%08lx", static_cast<unsigned long>(code)),
                        ButtonsOk);
    };
    // "Class not registered": no mail program to be had.
    show(services ? services->MailFile(QFileInfo(path).absoluteFilePath(), show) : 0x80040154u);
}

void FileNode::SendByMail()
{
    const QString path = JoinPath(GetDefaultFolder(), TimeStampName(QDateTime::currentDateTime()) + QStringLiteral(".inkd"));
    if (!SaveFile(path)) {
        ShowMessage(SaveFailedText(), ButtonsOk);
        return;
    }
    MailFile(path);
}
