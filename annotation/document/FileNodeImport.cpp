// Pages from outside files: pictures, presentations' slides and printed documents.
#include "FileNode.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DocumentExport.h"
#include "ExportServices.h"
#include "FeatureModule.h"
#include "Folders.h"
#include "PageNode.h"
#include "PenNodeFactory.h"
#include "PenNodeImage.h"
#include "StepRecorder.h"
#include "Worker.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_set>

namespace {

bool LoadsAsPicture(const QString& path)
{
    QImageReader reader(path);
    return reader.canRead();
}

std::function<void(int)>& DecodePause()
{
    static std::function<void(int)> pause;
    return pause;
}

// The pictures in order, each decoded while it fits in budget (which it then takes from),
// a null one for a file that gives no picture; from the first that does not fit on, none
// are decoded and leftOut counts them: pages keep their order with none missing between
// them. On a worker.
std::vector<QImage> DecodeWithin(const QStringList& pictures, int64_t& budget, int& leftOut, WorkProgress& progress)
{
    std::vector<QImage> images;
    const int count = int(pictures.size());
    progress.total = count;
    for (int i = 0; i < count && !IsWorkCancelled(); ++i) {
        if (DecodePause())
            DecodePause()(i);
        const int64_t announced = std::max<int64_t>(0, PictureFilePixels(pictures[i]));
        // One larger than any picture may be never decodes: it is as damaged as one cut short.
        if (announced > kMaxPicturePixels) {
            images.emplace_back();
            progress.done = i + 1;
            continue;
        }
        if (announced > budget) {
            leftOut += count - i;
            break;
        }
        const std::unique_ptr<QImage> image = LoadPictureFromFile(pictures[i]);
        QImage picture = image ? std::move(*image) : QImage();
        const int64_t pixels = StoredPicturePixels(&picture);
        if (pixels > budget) {
            progress.done = i + 1;
            leftOut += count - i;
            break;
        }
        budget -= pixels;
        // Here on the worker, the bytes its saves write (unless its file's own PNG bytes are
        // kept): encoding a large picture takes seconds.
        PictureBytes(picture);
        progress.done = i + 1;
        images.push_back(std::move(picture));
    }
    return images;
}

} // namespace

// The pictures a file stores, each once as the stream keeps a repeated one (by the picture's
// identity). What the stream writes is walked, so that no kind's pictures are missed: fills,
// stamps, textures, covers, phonetic pictures, groups' members, pages and the recording.
class PictureTally {
public:
    PictureTally()
    {
        ds_.SetIdentityOnly(true);
        ds_.SetPictureWatch([this](const QImage* image) { Add(image); });
    }
    PictureTally(const PictureTally&) = delete;
    PictureTally& operator=(const PictureTally&) = delete;

    // Each picture as the file's reader charges it (StoredPicturePixels).
    void Add(const QImage* image)
    {
        const int64_t pixels = StoredPicturePixels(image);
        if (pixels > 0 && FirstTime(*image))
            pixels_ += pixels;
    }
    // Writing does not change the object; one record at a time keeps the stream small.
    void AddObject(const PenNode& node)
    {
        SavePenNode(ds_, const_cast<PenNode*>(&node));
        ds_.Clear();
    }
    void AddPage(const PageNode& page)
    {
        SavePageNode(ds_, const_cast<PageNode*>(&page));
        ds_.Clear();
    }
    // The page with objects instead of its own: its picture is the only one a page keeps itself.
    void AddPage(const PageNode& page, const FrozenObjectList& objects)
    {
        if (const auto* imagePage = dynamic_cast<const PageNode_Image*>(&page))
            Add(imagePage->GetImage());
        for (const FrozenObject& object : objects)
            if (object)
                AddObject(*object);
    }
    void AddStep(const RecData& step)
    {
        step.Save(ds_);
        ds_.Clear();
    }
    int64_t Pixels() const { return pixels_; }

private:
    // Decoded pictures are told apart by their shared pixels; undecoded ones, which are all
    // null images alike, by their stored bytes, as the reader keeps a repeated one once.
    bool FirstTime(const QImage& image)
    {
        const auto* undecoded = StoredOnly(&image);
        if (!undecoded)
            return held_.insert(image.cacheKey()).second;
        const QByteArray& bytes = undecoded->Stored();
        for (const QByteArray& seen : undecodedHeld_)
            if (seen.constData() == bytes.constData() || seen == bytes)
                return false;
        undecodedHeld_.push_back(bytes);
        return true;
    }

    DataStream ds_{64 * 1024};
    std::unordered_set<qint64> held_;
    std::vector<QByteArray> undecodedHeld_;
    int64_t pixels_ = 0;
};

int64_t FileNode::PictureBudget()
{
    return DataStream::PictureBudget();
}

void FileNode::SetPictureBudgetForTests(int64_t pixels)
{
    // What a document may take is what its file may hold when read again.
    DataStream::SetPictureBudgetForTests(pixels);
}

void FileNode::SetPictureDecodePauseForTests(std::function<void(int)> pause)
{
    DecodePause() = std::move(pause);
}

int64_t FileNode::PicturePixelsOf(const PenNode& object)
{
    PictureTally tally;
    tally.AddObject(object);
    return tally.Pixels();
}

bool FileNode::RoomForPictures(int64_t pixels) const
{
    return pixels <= 0 || pixels <= PictureBudget() - PicturePixels();
}

bool FileNode::TakesPictures(int64_t pixels)
{
    if (RoomForPictures(pixels))
        return true;
    ShowMessage(PictureTooMuchText(), ButtonsOk);
    return false;
}

int64_t FileNode::PicturePixels() const
{
    return PicturePixelsWith(nullptr, nullptr);
}

int64_t FileNode::PicturePixelsWith(const PageNode* page, const FrozenObjectList* objects) const
{
    PictureTally tally;
    TallyPictures(tally, page, objects);
    return tally.Pixels();
}

void FileNode::TallyPictures(PictureTally& tally, const PageNode* page, const FrozenObjectList* objects) const
{
    // Reading the pages in is not a change of the document.
    const_cast<FileNode*>(this)->FinishReading();
    for (const auto& each : pages_) {
        if (each.get() == page && objects)
            tally.AddPage(*each, *objects);
        else
            tally.AddPage(*each);
    }
    // The recording goes into the file too, and keeps pictures that have left the pages since.
    for (const auto& step : recorder_.Steps())
        tally.AddStep(*step);
}

int64_t FileNode::NewPicturePixels(const std::vector<const PenNode*>& objects,
                                   const std::vector<const QImage*>& images) const
{
    // Most objects hold no picture (every stroke drawn comes this way): the lesson is
    // walked only for those that do.
    PictureTally own;
    for (const PenNode* object : objects)
        if (object)
            own.AddObject(*object);
    for (const QImage* image : images)
        own.Add(image);
    if (own.Pixels() == 0)
        return 0;
    PictureTally tally;
    TallyPictures(tally, nullptr, nullptr);
    const int64_t held = tally.Pixels();
    for (const PenNode* object : objects)
        if (object)
            tally.AddObject(*object);
    for (const QImage* image : images)
        tally.Add(image);
    return tally.Pixels() - held;
}

void FileNode::Import()
{
    if (busy_)
        return;
    const QStringList files = AskObjectFiles(QString(), DocumentExport::kImportFilter);
    if (files.isEmpty())
        return;
    ImportFiles(files);
}

void FileNode::ImportFiles(const QStringList& files)
{
    if (busy_)
        return;
    // Each file's pages go after the previous file's, so that they keep the chosen order.
    const int before = currentIndex_;
    int at = currentIndex_;
    bool onlyPictures = true;
    importLeftOut_ = 0;
    workCut_ = false;
    bool nothingFrom = false;
    bool timedOut = false;
    bool picturesLeftOut = false;
    const char* missingModule = nullptr;
    const int noticeMark = FeatureModuleNoticeMark();
    for (int i = 0; i < int(files.size()) && !picturesLeftOut;) {
        if (at >= 0 && at != currentIndex_)
            SelectPage(at);
        // Pictures one after another are decoded together, on a worker.
        QStringList pictures;
        while (i + int(pictures.size()) < int(files.size()) && LoadsAsPicture(files[i + int(pictures.size())]))
            pictures << files[i + int(pictures.size())];
        if (!pictures.isEmpty()) {
            i += int(pictures.size());
            // A lesson holds only so many pixels (else it would not open again): from the
            // first picture past them on, the files are left out, so that the pages keep
            // their order with none missing between them.
            int leftOut = 0;
            const std::optional<std::vector<QImage>> decoded = DecodePictureFiles(pictures, leftOut);
            if (!decoded)
                return;   // the program is ending
            for (const QImage& picture : *decoded) {
                // A picture that does not decode (damaged, or larger than any picture may
                // be) adds no page.
                if (picture.isNull()) {
                    ShowMessage(OpenFailedText(), ButtonsOk);
                    continue;
                }
                if (!RoomForPictures(StoredPicturePixels(&picture))) {
                    picturesLeftOut = true;
                    break;
                }
                PreparePageChange(false, true);
                auto page = CreatePageNode(PageKind_Image);
                if (auto* pictured = dynamic_cast<PageNode_Image*>(page.get()))
                    pictured->SetImage(&picture);
                InsertPage(std::move(page));
                at = currentIndex_;
            }
            picturesLeftOut = picturesLeftOut || leftOut > 0;
            continue;
        }
        const QString& file = files[i++];
        const QString suffix = QFileInfo(file).suffix().toLower();
        onlyPictures = false;
        const int leftBefore = importLeftOut_;
        const int added = suffix == QLatin1String("ppt") || suffix == QLatin1String("pptx") ? ImportPpt(file)
                                                                                            : ImportImageFolder(file);
        if (workCut_)
            return;   // the program is ending
        if (added == 0 && importLeftOut_ == leftBefore) {
            IExportServices* services = ExportServices();
            // A missing module is said by its own notice: the file is not at fault.
            if (const char* module = services ? services->MissingModule() : nullptr)
                missingModule = module;
            else
                nothingFrom = true;
            if (services && services->TimedOut())
                timedOut = true;
        }
        at += added;
    }
    // As for one file: the new picture page, or the page that was current before.
    const int shown = onlyPictures ? at : before;
    if (shown >= 0 && shown != currentIndex_)
        GotoPage(shown);
    Redraw();
    if (missingModule)
        SayFeatureModuleMissing(missingModule, noticeMark);
    if (picturesLeftOut)
        ShowMessage(PicturesLeftOutText(), ButtonsOk);
    else if (importLeftOut_ > 0)
        ShowMessage(PagesLeftOutText(), ButtonsOk);
    else if (timedOut)
        ShowMessage(ConversionTimedOutText(), ButtonsOk);
    else if (nothingFrom)
        ShowMessage(OpenFailedText(), ButtonsOk);
}

std::optional<QImage> FileNode::ReadPictureFile(const QString& path, bool stored)
{
    const auto read = [path, stored] {
        const std::unique_ptr<QImage> image = stored ? LoadPictureFromFile(path) : LoadImageFromFile(path);
        return image ? *image : QImage();
    };
    switch (PictureFileCost(path)) {
    case PictureCost::Refused:
        return QImage();
    case PictureCost::Quick:
        return read();
    case PictureCost::Long:
        break;
    }
    QImage picture;
    if (!RunLongWork(ImportingText(), [&picture, &read](WorkProgress&) {
            if (DecodePause())
                DecodePause()(0);
            picture = read();
            return true;
        }))
        return std::nullopt;
    return picture;
}

std::optional<std::vector<QImage>> FileNode::DecodePictureFiles(const QStringList& files, int& leftOut)
{
    leftOut = 0;
    if (files.isEmpty())
        return std::vector<QImage>();
    // The worker has its own copies: the files' names and what the pictures may still take.
    int64_t budget = std::max<int64_t>(0, PictureBudget() - PicturePixels());
    std::vector<QImage> pictures;
    int left = 0;
    const bool done = RunLongWork(ImportingText(), [&pictures, &budget, &left, files](WorkProgress& progress) {
        pictures = DecodeWithin(files, budget, left, progress);
        return true;
    });
    if (!done)
        return std::nullopt;
    leftOut = left;
    return pictures;
}

int FileNode::ImportPpt(const QString& path)
{
    return ImportConverted(path, true);
}

int FileNode::ImportImageFolder(const QString& path)
{
    return ImportConverted(path, false);
}

int FileNode::ImportConverted(const QString& path, bool presentation)
{
    IExportServices* services = ExportServices();
    if (!services || busy_)
        return 0;
    // The pages are drawn at the page picture's size, and together with the pictures the
    // document holds they may take no more than a document may hold (else it would not
    // open again). Told first, so that what the services say after is of this import.
    const RectLTRB screen = GetScreenRect();
    int64_t budget = std::max<int64_t>(0, PictureBudget() - PicturePixels());
    services->PrepareImport(QSize(screen.Width(), screen.Height()), budget);
    const QString work = FreshWorkFolder();
    if (work.isEmpty())
        return 0;
    std::vector<QImage> images;
    int leftOut = 0;
    const bool done = RunLongWork(presentation ? ConvertingText() : ImportingText(), [&](WorkProgress& progress) {
        QStringList pictures;
        if (presentation) {
            const QString prefix = work + QStringLiteral("/slide");
            const int slides = services->PowerPointSlidesToImages(path, prefix);
            const int listed = int(SortedEntries(work, {QStringLiteral("*.jpg")}, QDir::Files).size());
            // A presentation whose pictures are not all there imports nothing.
            if (slides > 0 && listed == slides)
                for (int i = 1; i <= slides; ++i)
                    pictures << prefix + QStringLiteral("%1.jpg").arg(i);
        } else {
            const QString first = work + QStringLiteral("/temp.jpg");
            services->ConvertDocument(path, first);
            const QStringList listed = SortedEntries(work, {QStringLiteral("*.jpg")}, QDir::Files);
            if (!listed.isEmpty() && LoadsAsPicture(first))
                pictures << first;
            for (int i = 0; i < int(listed.size()); ++i) {
                const QString next = work + QStringLiteral("/temp(%1).jpg").arg(i + 2);
                if (LoadsAsPicture(next))
                    pictures << next;
            }
        }
        leftOut = services->PagesLeftOut();
        images = DecodeWithin(pictures, budget, leftOut, progress);
        return true;
    });
    RemoveFolderTree(work);
    if (!done)
        return 0;
    importLeftOut_ += leftOut;
    // A page for each picture after the current page, which stays current; a picture
    // that does not decode adds none.
    const int former = currentIndex_;
    int added = 0;
    for (const QImage& image : images)
        if (!image.isNull() && NewImagePage(image))
            ++added;
    if (added > 0)
        GotoPage(former);
    return added;
}
