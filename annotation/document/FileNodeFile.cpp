// The ".inkd" document file: version, pages, current page index, recording.
#include "FileNode.h"

#include "BaseHelpers.h"
#include "DataStream.h"
#include "DrawingHelpers.h"
#include "Folders.h"
#include "Language.h"
#include "PathUtils.h"
#include "PenNodeCombination.h"
#include "PenNodeMedia.h"
#include "RecordLimits.h"
#include "WholeFile.h"
#include "Worker.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

constexpr int kSaveCapacity = 1048576;
// Smallest stored page: its kind and an empty object count.
constexpr int kMinPageBytes = 8;

// A save that would hold the window for about a second or more runs on a worker behind the
// progress box: pictures of this many pixels to encode, or a file of this many bytes.
struct LongSave {
    int64_t pixels;
    int64_t bytes;
};
constexpr LongSave kLongSave{int64_t(8) << 20, int64_t(64) << 20};
// How long a save waits for an autosave under way before it shows its box.
constexpr int kAutoSaveWaitMs = 100;

LongSave& LongSaveLimits()
{
    static LongSave limits = kLongSave;
    return limits;
}

std::function<void()>& SavePause()
{
    static std::function<void()> pause;
    return pause;
}

} // namespace

struct FileNode::AutoSaveJob {
    QString path;
    std::function<void(Written)> done;
    SaveState state;
    std::unique_ptr<DataStream> ds;
    Written made = Written::Saved;
    bool withoutRecording = false;
    // The worker: it writes the file, or (before) encodes the fresh pictures.
    QPointer<QThread> thread;
    bool writing = false;
    std::atomic<bool> stageEnded{false};   // the worker's part is over
    bool saved = false;
    int error = 0;
};

QString FileNode::OpenFailedText()
{
    return GetLanguageText(kTextOpenFailed, QStringLiteral("The file could not be opened."));
}

QString FileNode::PicturesKeptText()
{
    return GetLanguageText(kTextPicturesKept, QStringLiteral("Unreadable pictures are kept."));
}

QString FileNode::SaveFailedText(int error)
{
    const QString failed = GetLanguageText(kTextSaveFailed, QStringLiteral("The file could not be saved."));
    const SaveFailureWords reason = SaveFailureReason(error);
    if (reason.key == 0)
        return failed;
    return failed + QLatin1Char('\n') + GetLanguageText(reason.key, QString::fromLatin1(reason.english));
}

QString FileNode::ExportingText()
{
    return GetLanguageText(kTextExporting, QStringLiteral("Exporting\u2026"));
}

QString FileNode::SavingText()
{
    return GetLanguageText(kTextSaving, QStringLiteral("Saving\u2026"));
}

QString FileNode::OpeningText()
{
    return GetLanguageText(kTextOpening, QStringLiteral("Opening\u2026"));
}

QString FileNode::ConvertingText()
{
    return GetLanguageText(kTextConverting, QStringLiteral("Converting\u2026"));
}

QString FileNode::ImportingText()
{
    return GetLanguageText(kTextImporting, QStringLiteral("Importing\u2026"));
}

QString FileNode::ConversionTimedOutText()
{
    return GetLanguageText(kTextConversionTimedOut, QStringLiteral("The conversion took too long."));
}

QString FileNode::PagesLeftOutText()
{
    return GetLanguageText(kTextPagesLeftOut, QStringLiteral("Too many pages: the rest were not imported."));
}

QString FileNode::PictureTooMuchText()
{
    return GetLanguageText(kTextPictureTooMuch, QStringLiteral("The lesson cannot hold more pictures."));
}

QString FileNode::LessonTooLargeText()
{
    return GetLanguageText(kTextLessonTooLarge, QStringLiteral("A lesson file may hold 2 GB at most."));
}

QString FileNode::RecordingTooLargeText()
{
    return GetLanguageText(kTextRecordingTooLarge,
                           QStringLiteral("The recording makes the lesson too large. Save it without the recording?"));
}

QString FileNode::AutoSavedWithoutRecordingText()
{
    return GetLanguageText(kTextAutoSavedWithoutRecording,
                           QStringLiteral("The recording makes the lesson too large: it is autosaved without it."));
}

QString FileNode::PicturesLeftOutText()
{
    return GetLanguageText(kTextPicturesLeftOut, QStringLiteral("Too many pictures: the rest were left out."));
}

QString FileNode::PrintFailedText()
{
    return GetLanguageText(kTextPrintFailed, QStringLiteral("Print Faild"));
}

QString FileNode::NestingTooDeepText()
{
    return GetLanguageText(kTextNestingTooDeep, QStringLiteral("Groups cannot be nested any deeper."));
}

QString FileNode::MailFailedText(unsigned code)
{
    return GetLanguageText(kTextMailFailed, QStringLiteral("CreateDispatch() failed w/error 0x%1"))
        .arg(code, 8, 16, QLatin1Char('0'));
}

QString FileNode::ReplaceQuestionText(const QStringList& existing)
{
    if (existing.isEmpty())
        return {};
    // The message box shows two lines whole: the question, then the (first) name.
    const bool one = existing.size() == 1;
    const QString question =
        one ? GetLanguageText(kTextReplaceFile, QStringLiteral("This file exists already. Replace it?"))
            : GetLanguageText(kTextReplaceFiles, QStringLiteral("%1 files exist already. Replace them?"))
                  .arg(existing.size());
    const QString more = one ? QString() : QStringLiteral(", \u2026");
    return question + QLatin1Char('\n') + MessageBoxFileLine(existing.front(), more);
}

QString FileNode::TimeStampName(const QDateTime& when)
{
    return GetTimeStampName(when);
}

void FileNode::SaveToStream(DataStream& ds, bool withRecording)
{
    SaveDocumentStart(ds);
    if (withRecording)
        recorder_.Save(ds);
    else
        ds.WriteInt(0);
}

void FileNode::SaveDocumentStart(DataStream& ds)
{
    FinishReading();
    // The file is read whole from its start: a picture stored again (a recording's page
    // steps hold their pages' pictures) refers to its first record.
    ds.SetPictureReferences(true);
    ds.WriteInt(kVersion);
    ds.WriteInt(int32_t(pages_.size()));
    for (const auto& page : pages_)
        SavePageNode(ds, page.get());
    ds.WriteInt(currentIndex_);
}

FileNode::Written FileNode::MakeSaveRecords(DataStream& ds, bool withRecording, std::vector<QImage>* fresh)
{
    ds.Allocate(kSaveCapacity);
    if (ds.WriteFailed())
        return Written::TooLarge;
    // The pictures' bytes are copied in where the file is written.
    ds.SetPicturesLater(true);
    ds.SetFreshPictures(fresh);
    SaveDocumentStart(ds);
    const bool pagesFit = !ds.WriteFailed();
    if (pagesFit) {
        if (withRecording)
            recorder_.Save(ds);
        else
            ds.WriteInt(0);
    }
    ds.SetFreshPictures(nullptr);
    if (!ds.WriteFailed())
        return Written::Saved;
    return pagesFit && withRecording && !recorder_.Steps().empty() ? Written::RecordingTooLarge : Written::TooLarge;
}

void FileNode::EncodeFreshPictures(const std::vector<QImage>& fresh)
{
    int64_t pixels = 0;
    for (const QImage& picture : fresh)
        pixels += int64_t(picture.width()) * picture.height();
    if (pixels < LongSaveLimits().pixels)
        return;   // the save encodes them as it writes them
    // The worker's copies share the pixels: a picture changed meanwhile gets pixels of its own.
    RunSaveWork([&fresh](WorkProgress& progress) {
        progress.total = int(fresh.size());
        for (size_t i = 0; i < fresh.size() && !IsWorkCancelled(); ++i) {
            if (SavePause())
                SavePause()();
            PictureBytes(fresh[i]);
            progress.done = int(i + 1);
        }
        return true;
    });
    // Those it did not encode (other work runs, or the program is ending) the save encodes.
}

bool FileNode::WriteSavedStream(DataStream& ds, const QString& path)
{
    bool written = false;
    bool saved = false;
    int error = 0;
    const auto write = [&] {
        ds.FillPictures();
        saved = ds.SaveFile(path);
        error = LastWholeFileError();
        // A write the program's end cut short is done again below, from the same records.
        if (IsWorkCancelled())
            return;
        written = true;
        // Given back where it was written: letting go of a large file's pages takes a while.
        ds.Allocate(0);
    };
    if (ds.GetLength() >= LongSaveLimits().bytes) {
        RunSaveWork([&](WorkProgress&) {
            if (SavePause())
                SavePause()();
            write();
            return true;
        });
    }
    // Written here when the program's end cut the write short: the work is saved before
    // the program ends.
    if (!written)
        write();
    saveError_ = error;
    return saved;
}

void FileNode::RunSaveWork(const std::function<bool(WorkProgress&)>& work)
{
    if (saveInline_) {
        WorkProgress progress;
        work(progress);
    } else if (!busy_) {
        RunLongWork(SavingText(), work);
    } else {
        // A save while other long work runs: that work's box is up already.
        RunAndServeEvents(work);
    }
}

int FileNode::LastSaveError() const
{
    return saveError_;
}

void FileNode::SetLongSaveForTests(int64_t pixels, int64_t bytes)
{
    LongSaveLimits() = pixels > 0 || bytes > 0 ? LongSave{pixels, bytes} : kLongSave;
}

void FileNode::SetSavePauseForTests(std::function<void()> pause)
{
    SavePause() = std::move(pause);
}

FileNode::Written FileNode::WriteDocumentFile(const QString& path, bool withRecording)
{
    // One writer to a file at a time: an autosave under way ends first, behind the box when
    // that takes more than a moment. One still encoding its pictures goes: this save writes
    // the lesson, with the bytes it keeps, and its end then starts no write of its own.
    const std::shared_ptr<AutoSaveJob> job = autoSave_;
    if (job && !job->writing) {
        autoSave_.reset();
        autoSaveAgain_ = false;
    }
    if (job && job->thread && !job->thread->wait(QDeadlineTimer(kAutoSaveWaitMs))) {
        RunSaveWork([job](WorkProgress&) {
            while (!job->stageEnded)
                QThread::msleep(5);
            return true;
        });
    }
    WaitForAutoSave();
    saveError_ = 0;
    const SaveState state = CurrentSaveState();
    // One walk makes the records from kept bytes, which takes a moment. Pictures never
    // stored before are encoded first, on a worker when that takes long, and the records
    // made again.
    DataStream ds;
    std::vector<QImage> fresh;
    Written made = MakeSaveRecords(ds, withRecording, &fresh);
    if (!fresh.empty()) {
        EncodeFreshPictures(fresh);
        fresh.clear();
        made = MakeSaveRecords(ds, withRecording, nullptr);
    }
    if (made != Written::Saved)
        return made;
    const bool saved = WriteSavedStream(ds, path);
    // The bytes of pictures deleted or changed since the last save go.
    DropUnheldPictureBytes();
    if (saved && path == autoSavedPath_)
        autoSaved_ = state;
    return saved ? Written::Saved : Written::Failed;
}

bool FileNode::SaveFile(const QString& path)
{
    return WriteDocumentFile(path) == Written::Saved;
}

bool FileNode::SaveFileAsking(const QString& path)
{
    Written written = WriteDocumentFile(path);
    if (written == Written::RecordingTooLarge) {
        // No keeps everything as it was, for the teacher to make the lesson smaller.
        if (ShowMessage(RecordingTooLargeText(), ButtonsYesNo) != AnswerYes)
            return false;
        written = WriteDocumentFile(path, false);
    }
    if (written == Written::Saved)
        return true;
    ShowMessage(written == Written::Failed ? SaveFailedText(LastSaveError())
                                           : SaveFailedText() + QLatin1Char('\n') + LessonTooLargeText(),
                ButtonsOk);
    return false;
}

// ---- the autosave ----

FileNode::SaveState FileNode::CurrentSaveState() const
{
    return SaveState{changes_, pages_.size(), currentIndex_, recorder_.Steps().size(), recorder_.Recordings()};
}

bool FileNode::ChangedSinceAutoSave(const QString& path) const
{
    return !autoSaved_ || *autoSaved_ != CurrentSaveState() || autoSavedPath_ != path || !QFileInfo::exists(path);
}

void FileNode::TellRecordingLeftOut()
{
    // The pages are kept safe; the recording is still in the lesson, and the teacher hears
    // of it now rather than at the end of the lesson.
    if (recordingLeftOutTold_ == recorder_.Recordings())
        return;
    recordingLeftOutTold_ = recorder_.Recordings();
    TellAutoSaveNotice(AutoSavedWithoutRecordingText());
}

FileNode::Written FileNode::AutoSaveFile(const QString& path)
{
    WaitForAutoSave();
    if (!ChangedSinceAutoSave(path))
        return Written::Saved;
    const SaveState state = CurrentSaveState();
    const QScopedValueRollback<bool> here(saveInline_, true);
    Written written = WriteDocumentFile(path);
    const bool without = written == Written::RecordingTooLarge;
    if (without)
        written = WriteDocumentFile(path, false);
    if (written == Written::Saved)
        NoteAutoSaved(state, path, without);
    return written;
}

void FileNode::NoteAutoSaved(const SaveState& state, const QString& path, bool withoutRecording)
{
    autoSaved_ = state;
    autoSavedPath_ = path;
    ++autoSaveWrites_;
    if (withoutRecording)
        TellRecordingLeftOut();
}

void FileNode::StartAutoSave(const QString& path, std::function<void(Written)> done)
{
    // Never two writers on one file: the one under way is followed by another if need be.
    if (autoSave_) {
        autoSaveAgain_ = true;
        return;
    }
    if (!ChangedSinceAutoSave(path))
        return;
    if (!autoSaveAnswers_)
        autoSaveAnswers_ = std::make_unique<QObject>();
    auto job = std::make_shared<AutoSaveJob>();
    job->path = path;
    job->done = std::move(done);
    autoSave_ = job;
    MakeAutoSave(job);
}

void FileNode::MakeAutoSave(const std::shared_ptr<AutoSaveJob>& job)
{
    // Made whole between two events: the file is the lesson as it was at one moment.
    job->state = CurrentSaveState();
    job->ds = std::make_unique<DataStream>();
    std::vector<QImage> fresh;
    job->made = MakeSaveRecords(*job->ds, true, &fresh);
    // With fresh pictures the records are made again after their encoding anyway.
    job->withoutRecording = fresh.empty() && job->made == Written::RecordingTooLarge;
    if (job->withoutRecording)
        job->made = MakeSaveRecords(*job->ds, false, &fresh);
    if (!fresh.empty()) {
        // Encoded on the worker, then the records are made again from what the lesson is then.
        job->ds.reset();
        job->stageEnded = false;
        job->thread = RunOnWorker([job, fresh = std::move(fresh)] {
            for (const QImage& picture : fresh) {
                if (SavePause())
                    SavePause()();
                PictureBytes(picture);
            }
            job->stageEnded = true;
        }, autoSaveAnswers_.get(), [this, job] {
            if (autoSave_ == job)
                MakeAutoSave(job);
        });
        return;
    }
    if (job->made != Written::Saved) {
        EndAutoSave(job, true);
        return;
    }
    job->writing = true;
    job->stageEnded = false;
    job->thread = RunOnWorker([job] {
        if (SavePause())
            SavePause()();
        job->ds->FillPictures();
        job->saved = job->ds->SaveFile(job->path);
        job->error = job->saved ? 0 : LastWholeFileError();
        job->ds.reset();
        job->stageEnded = true;
    }, autoSaveAnswers_.get(), [this, job] {
        if (autoSave_ == job)
            EndAutoSave(job, true);
    });
}

void FileNode::EndAutoSave(const std::shared_ptr<AutoSaveJob>& job, bool again)
{
    autoSave_.reset();
    job->ds.reset();
    Written written = job->made;
    if (written == Written::Saved) {
        written = job->saved ? Written::Saved : Written::Failed;
        saveError_ = job->error;
    }
    if (written == Written::Saved)
        NoteAutoSaved(job->state, job->path, job->withoutRecording);
    DropUnheldPictureBytes();
    if (job->done)
        job->done(written);
    // Not inside other long work (a save waiting for this one): the timer comes after it.
    if (std::exchange(autoSaveAgain_, false) && again && !autoSave_ && !busy_)
        StartAutoSave(job->path, job->done);
}

void FileNode::EndAutoSaveWorker()
{
    // Its file is written whole before the program can end.
    if (autoSave_ && autoSave_->thread)
        autoSave_->thread->wait();
    autoSave_.reset();
    autoSaveAnswers_.reset();
}

void FileNode::WaitForAutoSave()
{
    const std::shared_ptr<AutoSaveJob> job = autoSave_;
    if (!job)
        return;
    // The thread object goes only after its work has ended.
    if (job->thread)
        job->thread->wait();
    if (job->writing) {
        EndAutoSave(job, false);
    } else {
        // Its pictures are encoded (their bytes kept); whoever waited writes the lesson.
        autoSave_.reset();
        autoSaveAgain_ = false;
    }
}

bool FileNode::ReadDocument(DataStream& ds, std::vector<std::unique_ptr<PageNode>>& pages, int& current,
                            StepList& steps)
{
    int32_t version = 0;
    ds.ReadInt(version);
    if (ds.Failed() || (version != kVersion && version != kOldVersion))
        return false;
    int32_t count = 0;
    ds.ReadInt(count);
    if (!record::CheckCount(ds, count, kMinPageBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<PageNode> page = LoadPageNode(ds, pageHost_, objectHandler_);
        if (!page || ds.Failed())
            return false;
        pages.push_back(std::move(page));
    }
    int32_t index = 0;
    ds.ReadInt(index);
    if (ds.Failed())
        return false;
    current = index;
    return CStepRecorder::LoadSteps(ds, steps, pageHost_, objectHandler_);
}

void FileNode::SelectPageAfterLoad(int index)
{
    // A stored index outside the page list would leave no page current.
    if (index < 0 || index >= int(pages_.size()))
        index = pages_.empty() ? -1 : 0;
    if (index >= 0) {
        SelectPage(index);
        recorder_.NotePage(currentPage_);
    }
}

void FileNode::KeepExtractionFolder(const DataStream& ds)
{
    if (!ds.ExtractionFolder().isEmpty() && !extractionFolders_.contains(ds.ExtractionFolder()))
        extractionFolders_.append(ds.ExtractionFolder());
}

void FileNode::TellPicturesKept(const DataStream& ds)
{
    if (ds.UndecodedPictures() > 0)
        ShowMessage(PicturesKeptText(), ButtonsOk);
}

void FileNode::DiscardExtractionFolder(const DataStream& ds)
{
    RemoveFolderTree(ds.ExtractionFolder());
}

namespace {

void CollectFiles(const PenNode* node, QStringList& files)
{
    if (!node)
        return;
    if (!node->GetLink().isEmpty())
        files.append(node->GetLink());
    if (auto* media = dynamic_cast<const PenNode_Media*>(node); media && !media->GetPath().isEmpty())
        files.append(media->GetPath());
    if (auto* group = dynamic_cast<const PenNode_Combination*>(node))
        for (const auto& child : group->Children())
            CollectFiles(child.get(), files);
}

} // namespace

void FileNode::DropExtractionFolders()
{
    QStringList used;
    for (const auto& object : clipboard_)
        CollectFiles(object.get(), used);
    QStringList kept;
    for (const QString& folder : std::as_const(extractionFolders_)) {
        const QString inside = folder + QLatin1Char('/');
        const bool referenced = std::any_of(used.cbegin(), used.cend(),
                                            [&](const QString& file) { return file.startsWith(inside); });
        if (referenced || !RemoveFolderTree(folder))
            kept.append(folder);
    }
    extractionFolders_ = kept;
}

bool FileNode::LoadFile(const QString& path)
{
    FinishReading();
    DataStream ds;
    if (!ds.LoadFile(path))
        return false;
    std::vector<std::unique_ptr<PageNode>> pages;
    StepList steps;
    int current = 0;
    if (!ReadDocument(ds, pages, current, steps)) {
        DiscardExtractionFolder(ds);
        return false;
    }
    KeepExtractionFolder(ds);
    const int offset = int(pages_.size());
    const int loaded = int(pages.size());
    for (auto& p : pages)
        pages_.push_back(std::move(p));
    if (loaded > 0)
        SelectPageAfterLoad(current >= 0 && current < loaded ? offset + current : offset);
    recorder_.AppendSteps(std::move(steps));
    TellPicturesKept(ds);
    return true;
}

bool FileNode::SaveAs()
{
    StartTextInput();
    const QString proposed = JoinPath(GetDefaultFolder(), TimeStampName(QDateTime::currentDateTime()));
    QString chosen;
    if (!AskSaveFileName(proposed, chosen) || chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".inkd");
    // The dialog asks nothing: only here is the name known that is written.
    if (!MayReplaceFiles({chosen}))
        return false;
    if (!SaveFileAsking(chosen))
        return false;
    SetModified(0);
    Redraw();
    return true;
}

bool FileNode::MayReplaceFiles(const QStringList& files)
{
    QStringList existing;
    for (const QString& file : files) {
        // A folder is not replaced: its save fails and says so.
        const QFileInfo info(file);
        if (info.exists() && !info.isDir())
            existing << file;
    }
    return existing.isEmpty() || ShowMessage(ReplaceQuestionText(existing), ButtonsYesNo) == AnswerYes;
}

bool FileNode::Open()
{
    const QString proposed = JoinPath(GetDefaultFolder(), QStringLiteral("1"));
    QString chosen;
    if (!AskOpenFileName(proposed, chosen) || chosen.isEmpty())
        return false;
    return OpenDocumentFile(chosen);
}

QString FileNode::GetDefaultFolder()
{
    const QString folder = GetUserDefaultPath();
    QDir().mkpath(folder);
    return folder;
}
