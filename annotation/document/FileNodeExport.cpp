// The document's ways out besides its own file: pictures, PDF, office documents, HTML,
// the stroke file, printing and mail.
#include "FileNode.h"

#include "DocumentExport.h"
#include "ExportServices.h"
#include "FeatureModule.h"
#include "Folders.h"
#include "Language.h"
#include "PageLayers.h"
#include "PathUtils.h"
#include "StrokeRaster.h"
#include "WholeFile.h"
#include "Worker.h"

#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace DocumentExport;

namespace {

IExportServices*& Services()
{
    static IExportServices* services = nullptr;
    return services;
}

// Why the last export's file could not be written, as the system said it (set on the
// worker, read after it is done).
std::atomic<int>& ExportError()
{
    static std::atomic<int> error{0};
    return error;
}

// The work's answer, with the reason of a failure kept for the message.
bool Kept(bool done, int error)
{
    ExportError() = done ? 0 : error;
    return done;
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

// Answers the page size the pages had when they were copied, to a worker drawing them.
class FixedPageHost final : public IPageEventHandler {
public:
    explicit FixedPageHost(QSize size) : size_(size) {}
    void Redraw() override {}
    void GetPageSize(int& width, int& height) override
    {
        width = size_.width();
        height = size_.height();
    }

private:
    QSize size_;
};

// Copies of the pages for a worker to draw, at the screen's size taken on the UI thread:
// nothing done to the document meanwhile reaches them. Made and destroyed on the UI thread.
struct PagesForWorker {
    QSize screen;
    std::unique_ptr<FixedPageHost> host;
    std::vector<std::unique_ptr<PageNode>> pages;
    std::function<bool()> picturesCame;

    explicit PagesForWorker(FileNode& doc)
    {
        const RectLTRB r = GetScreenRect();
        screen = QSize(r.Width(), r.Height());
        QSize pageSize = screen;
        if (PageNode* first = doc.GetPage(0); first && first->GetHost()) {
            int w = 0, h = 0;
            first->GetHost()->GetPageSize(w, h);
            pageSize = QSize(w, h);
        }
        host = std::make_unique<FixedPageHost>(pageSize);
        std::vector<const PageNode*> originals;
        for (int i = 0; i < doc.GetPageCount(); ++i)
            originals.push_back(doc.GetPage(i));
        pages.resize(originals.size());
        // Pages of plain kinds are copied on several threads while this one waits, so
        // nothing changes them meanwhile; pages with other kinds are copied here.
        std::atomic<size_t> next{0};
        auto copyPlain = [&] {
            for (size_t i = next++; i < originals.size(); i = next++)
                if (pagelayers::OnlyThreadSafeKinds(*originals[i]))
                    pages[i] = originals[i]->Clone();
        };
        std::vector<std::thread> helpers;
        const int threads = std::min(QThread::idealThreadCount(), int(originals.size()));
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(copyPlain);
        copyPlain();
        for (std::thread& helper : helpers)
            helper.join();
        for (size_t i = 0; i < originals.size(); ++i) {
            if (!pages[i])
                pages[i] = originals[i]->Clone();
            pages[i]->SetHost(host.get(), 1);
        }
        // The copies' pictures still to come are filled in on this thread like the pages'.
        std::vector<const PageNode*> copies;
        for (const auto& page : pages)
            copies.push_back(page.get());
        picturesCame = doc.PicturesWait(copies);
    }
    int Count() const { return int(pages.size()); }
    // The work, on the worker once those pictures came: none may be filled in while it draws.
    std::function<bool(WorkProgress&)> AfterPictures(std::function<bool(WorkProgress&)> work) const
    {
        return [came = picturesCame, work = std::move(work)](WorkProgress& progress) {
            return (!came || came()) && work(progress);
        };
    }
};

// Every page's picture under the name pictureName gives it, until the work is cancelled;
// the names of the pictures written go to written. True when every page was written. Into
// a set of files, the first failure ends the work: nothing of the set is kept then.
bool WritePagePictures(const PagesForWorker& snapshot, WorkProgress& progress, const QString& type,
                       const std::function<QString(int index)>& pictureName, QStringList* written = nullptr,
                       WholeFileSet* set = nullptr)
{
    std::optional<WholeFileSet::Gathering> gathering;
    if (set)
        gathering.emplace(*set);
    bool all = true;
    for (int i = 0; i < snapshot.Count() && !IsWorkCancelled() && (all || !set); ++i) {
        const QString picture = pictureName(i);
        const bool ok = ExportPageImage(snapshot.pages[size_t(i)].get(), picture, type, snapshot.screen);
        if (ok && written)
            *written << picture;
        all = ok && all;
        progress.done = i + 1;
    }
    return all;
}

// The files of a set take their places when every one of them was written.
bool ReplaceSet(WholeFileSet& set, bool allWritten)
{
    if (!allWritten || IsWorkCancelled())
        return Kept(false, set.Error());
    const bool replaced = set.Replace();
    return Kept(replaced, set.Error());
}

// Every page's picture into a fresh work folder, then make (the office program) builds
// target from the pictures written; true when it says it did. The old target stays until
// a new one replaces it whole. On a worker; the caller removes the work folder.
bool ExportThroughOffice(IExportServices& services, const PagesForWorker& snapshot, const QString& work,
                         WorkProgress& progress,
                         const std::function<QString(const QString& work, int index)>& pictureName,
                         const QString& type,
                         const std::function<int(IExportServices&, const QStringList&)>& make)
{
    QStringList pictures;
    progress.total = snapshot.Count() + 1;
    WritePagePictures(snapshot, progress, type, [&](int i) { return pictureName(work, i); }, &pictures);
    if (IsWorkCancelled())
        return false;
    return !pictures.isEmpty() && make(services, pictures) != 0;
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
    return RenderPageImage(page, QSize(screen.Width(), screen.Height()));
}

QImage FileNode::RenderPageImage(PageNode* page, QSize size)
{
    return RenderPageImage(page, size, size);
}

QImage FileNode::RenderPageImage(PageNode* page, QSize pageSize, QSize pictureSize, int bands)
{
    if (!page || pageSize.isEmpty() || pictureSize.isEmpty())
        return {};
    QImage image(pictureSize, QImage::Format_RGB32);
    if (image.isNull() || !RenderPageImage(page, pageSize, image, bands))
        return {};
    return image;
}

bool FileNode::RenderPageImage(PageNode* page, QSize pageSize, QImage& image, int bands)
{
    const QSize pictureSize = image.size();
    if (!page || pageSize.isEmpty() || pictureSize.isEmpty())
        return false;
    image.fill(Qt::black);
    // One scale for both sides, the larger: the page's background reaches every edge.
    const double scale = pictureSize == pageSize ? 1.0
                                                 : std::max(double(pictureSize.width()) / pageSize.width(),
                                                            double(pictureSize.height()) / pageSize.height());
    // Drawn as an uncached page is on screen, in bands on every core, but without selection.
    const SelectionHidden plain(page);
    pagelayers::DrawObjects(*page, image, 0, int(page->Objects().size()), true, bands, scale);
    return true;
}

void FileNode::Export()
{
    FinishReading();
    if (pages_.empty() || busy_)
        return;
    workCut_ = false;
    const QString proposed = JoinPath(GetDefaultFolder(), TimeStampName(QDateTime::currentDateTime()));
    WaitCursor wait;
    QString chosen;
    int entry = 0;
    if (!AskExportFileName(proposed, kExportFilter, chosen, entry) || chosen.isEmpty())
        return;
    // The dialog's entry decides the type: the one the typed extension names, else the chosen one.
    const QString type = ExportTypeOfEntry(entry);
    // The dialog asks nothing: only the names resolved here are the files written.
    if (!MayReplaceFiles(ExportedFiles(chosen, type, GetPageCount())))
        return;
    bool written = false;
    if (type == QLatin1String("pdf"))
        written = ExportPdf(chosen);
    else if (type == QLatin1String("ppt") || type == QLatin1String("pptx"))
        written = ExportPowerPoint(WithFileExtension(chosen, type), type);
    else if (type == QLatin1String("doc") || type == QLatin1String("docx"))
        written = ExportPagesForWord(WithFileExtension(chosen, type), type);
    else if (type == QLatin1String("htm"))
        written = ExportHtml(chosen);
    else if (!type.isEmpty())
        written = ExportPictures(chosen, type);
    if (written || workCut_)
        return;   // an export cut short by the program's end says nothing
    const bool office = type == QLatin1String("ppt") || type == QLatin1String("pptx") || type == QLatin1String("doc")
                        || type == QLatin1String("docx");
    IExportServices* services = Services();
    ShowMessage(office && services && services->TimedOut() ? ConversionTimedOutText() : SaveFailedText(ExportError()),
                ButtonsOk);
}

bool FileNode::RunLongWork(const QString& text, const std::function<bool(WorkProgress&)>& work)
{
    if (busy_)
        return false;
    busy_ = true;
    ExportError() = 0;
    ShowProgress(text, 0, 0);
    bool cut = false;
    const bool done = RunAndServeEvents(work, [this, text](const WorkProgress& progress) {
        ShowProgress(text, progress.done, progress.total);
    }, &cut);
    workCut_ = cut;
    HideProgress();
    busy_ = false;
    return done;
}

bool FileNode::ExportPictures(const QString& chosen, const QString& type)
{
    PagesForWorker snapshot(*this);
    return RunLongWork(ExportingText(), snapshot.AfterPictures([&](WorkProgress& progress) {
        progress.total = snapshot.Count();
        // A picture per page, all of them or none.
        WholeFileSet set;
        const bool all = WritePagePictures(snapshot, progress, type,
                                           [&](int i) { return PagePicturePath(chosen, type, i); }, nullptr, &set);
        return ReplaceSet(set, all);
    }));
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
    if (!type.isEmpty() && !MayReplaceFiles({PageImageFilePath(chosen, type)}))
        return;
    // Drawn with its pictures in: those of the page still to come are waited for, no others.
    if (!AwaitPictures({currentPage_}))
        return;
    if (type.isEmpty() || !ExportPageImage(currentPage_, chosen, type))
        ShowMessage(SaveFailedText(type.isEmpty() ? 0 : LastWholeFileError()), ButtonsOk);
}

bool FileNode::ExportPdf(const QString& path)
{
    IExportServices* services = Services();
    if (!services)
        return false;
    const QString target = PdfTargetPath(path);
    PagesForWorker snapshot(*this);
    // Drawn once at the size the writer places them at, not at the screen's.
    const QSize pictureSize = services->PdfPictureSize(snapshot.screen);
    // With a page for every core each page is drawn on one thread: bands would only add
    // their set-up and wake-ups.
    const int bands = snapshot.Count() >= QThread::idealThreadCount() ? 1 : 0;
    // The writer asks for several pages at once, each on a thread of its own. Pages with
    // objects drawn only on one thread at a time (text, figures of other libraries) take
    // turns, as they did on the one worker.
    std::mutex oneAtATime;
    return RunLongWork(ExportingText(), snapshot.AfterPictures([&](WorkProgress& progress) {
        progress.total = snapshot.Count();
        const bool written = services->ExportPagesToPdf(target, snapshot.Count(), [&](int i) {
            if (IsWorkCancelled() || i < 0 || i >= snapshot.Count())
                return QImage();
            PageNode* page = snapshot.pages[size_t(i)].get();
            std::unique_lock<std::mutex> turn(oneAtATime, std::defer_lock);
            if (!pagelayers::OnlyThreadSafeKinds(*page))
                turn.lock();
            // Each thread draws its pages into one picture: fresh memory for every page
            // costs more than the drawing. The writer is done with a page's picture
            // before it asks the thread for the next (were it not, the next would be
            // drawn into a copy).
            static thread_local QImage canvas;
            if (canvas.size() != pictureSize)
                canvas = QImage(pictureSize, QImage::Format_RGB32);
            // Drawn at their placed size, most pens are under one and a half pixels wide.
            const drawing::ThinPens thin;
            QImage image = !canvas.isNull() && RenderPageImage(page, snapshot.screen, canvas, bands) ? canvas
                                                                                                    : QImage();
            for (int seen = progress.done; seen < i + 1 && !progress.done.compare_exchange_weak(seen, i + 1);) {
            }
            return image;
        });
        return Kept(written, LastWholeFileError());
    }));
}

bool FileNode::ExportPowerPoint(const QString& path, const QString& format)
{
    IExportServices* services = Services();
    const QString work = FreshWorkFolder();
    if (!services || work.isEmpty())
        return false;
    PagesForWorker snapshot(*this);
    const bool made = RunLongWork(ConvertingText(), snapshot.AfterPictures([&](WorkProgress& progress) {
        const bool done = ExportThroughOffice(*services, snapshot, work, progress, [](const QString& folder, int i) {
            return folder + QStringLiteral("/%1.jpg").arg(i);
        }, QStringLiteral("jpg"), [&](IExportServices& s, const QStringList& pictures) {
            return s.PowerPointFromPages(pictures, path, format);
        });
        return Kept(done, LastWholeFileError());
    }));
    RemoveFolderTree(work);
    return made;
}

bool FileNode::ExportPagesForWord(const QString& target, const QString& format)
{
    IExportServices* services = Services();
    const QString work = FreshWorkFolder();
    if (!services || work.isEmpty())
        return false;
    PagesForWorker snapshot(*this);
    const QString strokeFile = StrokeFilePath();
    const int count = GetPageCount();
    const bool made = RunLongWork(ConvertingText(), snapshot.AfterPictures([&](WorkProgress& progress) {
        const bool done = ExportThroughOffice(*services, snapshot, work, progress, [](const QString& folder, int i) {
            return folder + QStringLiteral("/Expword_%1.png").arg(i);
        }, QStringLiteral("png"), [&](IExportServices& s, const QStringList& pictures) {
            // The stroke file carries the page count for the word processor's side.
            if (!strokeFile.isEmpty())
                WriteFileWhole(strokeFile, QByteArray::number(count));
            return s.WordRunAddPictures(target, format, pictures);
        });
        return Kept(done, LastWholeFileError());
    }));
    RemoveFolderTree(work);
    return made;
}

bool FileNode::ExportHtml(const QString& path)
{
    const QString target = HtmlTargetPath(path);
    const QString base = HtmlBaseName(target);
    const QString folder = QFileInfo(target).absolutePath();
    PagesForWorker snapshot(*this);
    return RunLongWork(ExportingText(), snapshot.AfterPictures([&](WorkProgress& progress) {
        const int count = snapshot.Count();
        progress.total = count + 1;
        // The page and its pictures, all of them or none.
        WholeFileSet set;
        const bool all = WritePagePictures(snapshot, progress, QStringLiteral("jpg"), [&](int i) {
            return JoinPath(folder, HtmlPictureName(base, i));
        }, nullptr, &set);
        return ReplaceSet(set, all && set.Write(target, HtmlText(base, count)));
    }));
}

bool FileNode::WriteStrokeData()
{
    const QString path = StrokeFilePath();
    if (path.isEmpty())
        return false;
    return WriteFileWhole(path, StrokeDataText(currentPage_));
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

int FileNode::PrintPage(PageNode* page, const char** missing)
{
    IExportServices* services = Services();
    // Drawn with its pictures in: those of the page still to come are waited for, no others.
    if (!services || !page || !AwaitPictures({page}))
        return 0;
    const QImage picture = RenderPageImage(page);
    if (picture.isNull())
        return 0;
    if (services->PrintPicture(picture))
        return 1;
    // Asked right after the print: the services tell of their last call only.
    if (missing)
        *missing = services->MissingModule();
    return 0;
}

void FileNode::PrintCurrent()
{
    const int noticeMark = FeatureModuleNoticeMark();
    const char* missing = nullptr;
    workCut_ = false;
    // A wait cut short by the program's end says nothing.
    if (!PrintPage(currentPage_, &missing) && !workCut_)
        SayPrintFailed(missing, noticeMark);
}

void FileNode::PrintAll()
{
    const int noticeMark = FeatureModuleNoticeMark();
    FinishReading();
    // Every page's pictures behind one box, before the first page is printed.
    std::vector<const PageNode*> pages;
    for (const auto& page : pages_)
        pages.push_back(page.get());
    if (!AwaitPictures(pages))
        return;
    for (const auto& page : pages_) {
        const char* missing = nullptr;
        if (!PrintPage(page.get(), &missing)) {
            SayPrintFailed(missing, noticeMark);
            return;
        }
    }
}

void FileNode::SayPrintFailed(const char* missing, int noticeMark)
{
    // A missing module is said by its own notice: the printer is not at fault.
    if (missing && SayFeatureModuleMissing(missing, noticeMark))
        return;
    ShowMessage(PrintFailedText(), ButtonsOk);
}

void FileNode::MailFile(const QString& path)
{
    IExportServices* services = Services();
    const std::weak_ptr<int> alive = mailToken_;
    // A mail program that gives up after it started is heard of later, by itself.
    auto later = [this, alive](unsigned code) {
        if (code != 0 && !alive.expired())
            TellNotice(MailFailedText(code));
    };
    // "Class not registered": no mail program to be had.
    const unsigned code = services ? services->MailFile(QFileInfo(path).absoluteFilePath(), later) : 0x80040154u;
    if (code != 0)
        ShowMessage(MailFailedText(code), ButtonsOk);
}

void FileNode::SendByMail()
{
    const QString path = JoinPath(GetDefaultFolder(), TimeStampName(QDateTime::currentDateTime()) + QStringLiteral(".inkd"));
    if (!SaveFileAsking(path))
        return;
    MailFile(path);
}
