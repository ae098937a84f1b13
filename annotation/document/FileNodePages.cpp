// The document's page list, new documents, and undo and redo of page states.
#include "FileNode.h"

#include "BaseHelpers.h"
#include "Language.h"

void FileNode::EmptySlots()
{
    active_.reset();
    touch1_.reset();
    touch2_.reset();
}

void FileNode::PreparePageChange(bool emptyPointer, bool notTopmost)
{
    // What is being drawn stays on the page it was drawn on.
    EndPointerStroke();
    if (emptyPointer)
        active_.reset();
    touch1_.reset();
    touch2_.reset();
    OnPageChanged();
    if (notTopmost)
        SetTopmost(0);
    if (currentPage_)
        currentPage_->DeselectAll();
}

void FileNode::NewPage(Color color)
{
    PreparePageChange(true, true);
    auto page = CreatePageNode(PageKind_Board);
    page->SetBackgroundColor(color);
    InsertPage(std::move(page));
    Redraw();
}

void FileNode::NewTransparentPage()
{
    PreparePageChange(true, false);
    InsertPage(CreatePageNode(PageKind_Transparent));
    Redraw();
}

bool FileNode::NewImagePage(const QString& path)
{
    auto page = CreatePageNode(PageKind_Image);
    page->SetBackgroundSource(1, QStringList{path});
    const auto* imagePage = dynamic_cast<const PageNode_Image*>(page.get());
    const QImage* picture = imagePage ? imagePage->GetImage() : nullptr;
    if (picture && !TakesPictures(int64_t(picture->width()) * picture->height()))
        return false;
    PreparePageChange(false, true);
    InsertPage(std::move(page));
    return true;
}

bool FileNode::NewImagePage(const QImage& picture)
{
    if (!TakesPictures(int64_t(picture.width()) * picture.height()))
        return false;
    PreparePageChange(false, true);
    auto page = CreatePageNode(PageKind_Image);
    if (auto* imagePage = dynamic_cast<PageNode_Image*>(page.get()))
        imagePage->SetImage(&picture);
    InsertPage(std::move(page));
    return true;
}

void FileNode::NewScreenPage()
{
    PreparePageChange(true, true);
    auto page = CreatePageNode(PageKind_Screen);
    page->SetHost(pageHost_, 1);
    page->SetBackgroundSource(2, QStringList());
    InsertPage(std::move(page));
    Redraw();
}

void FileNode::NewBackgroundPages()
{
    PreparePageChange(true, true);
    const QString folder = GetModuleFolder() + QStringLiteral("/pic/background/1");
    const QString filter = QStringLiteral(
        "(Graphics file)|*.bmp;*.jpg;*.jpeg;*.gif;*.tif;*.emf;*.png;*.wmf;\t\t   |(*.bmp)|*.bmp|(*.jpg)|*.jpg|"
        "(*.gif)|*.gif|(*.tif)|*.tif|(*.emf)\t\t   |*.emf|(*.png)|*.png|(*.wmf)|*.wmf||");
    // Decoded on a worker. A file that gives no picture adds no empty page; the lesson takes
    // pictures only while it can hold them (NewImagePage says so).
    int leftOut = 0;
    const std::optional<std::vector<QImage>> pictures = DecodePictureFiles(AskBackgroundFiles(folder, filter), leftOut);
    if (!pictures)
        return;   // the program is ending
    bool unreadable = false;
    bool full = false;
    for (const QImage& picture : *pictures) {
        if (picture.isNull()) {
            unreadable = true;
        } else if (!NewImagePage(picture)) {
            full = true;   // said
            break;
        }
    }
    Redraw();
    // Those the worker found no room for are said as one refused here would be.
    if (leftOut > 0 && !full)
        ShowMessage(PictureTooMuchText(), ButtonsOk);
    if (unreadable)
        ShowMessage(OpenFailedText(), ButtonsOk);
}

void FileNode::InsertPage(std::unique_ptr<PageNode> page)
{
    if (!page)
        return;
    FinishReading();
    page->SetObjectHandler(objectHandler_);
    page->SetHost(pageHost_, 1);
    PageNode* raw = page.get();
    const int count = int(pages_.size());
    if (currentIndex_ < 0 || currentIndex_ >= count - 1) {
        pages_.push_back(std::move(page));
        currentIndex_ = int(pages_.size()) - 1;
    } else {
        pages_.insert(pages_.begin() + currentIndex_ + 1, std::move(page));
        ++currentIndex_;
    }
    currentPage_ = raw;
    recorder_.AddStep(raw, nullptr);
    SetModified(1);
    NoteShownPage();
}

void FileNode::DeletePage(int index)
{
    FinishReading();
    const int count = int(pages_.size());
    if (index < 0 || index >= count)
        return;
    const bool wasCurrent = index == currentIndex_;
    const bool wasLast = index == count - 1;
    // What is being drawn ends on its page first, and goes with it.
    if (wasCurrent)
        EndPointerStroke();
    // Slots may hold nothing of the page, but the current page must never dangle.
    if (wasCurrent)
        currentPage_ = nullptr;
    pages_.erase(pages_.begin() + index);
    if (wasCurrent) {
        if (pages_.empty()) {
            currentIndex_ = -1;
            NewPage(Color(255, 255, 255, 255));
            return;
        }
        if (wasLast)
            currentIndex_ = int(pages_.size()) - 1;
        currentPage_ = pages_[size_t(currentIndex_)].get();
        NoteShownPage();
        recorder_.NotePage(currentPage_);
    } else if (index < currentIndex_) {
        --currentIndex_;
    }
    // The page that took the deleted one's place, or only the page count, changed on screen.
    Redraw();
}

void FileNode::SwapPages(int a, int b)
{
    FinishReading();
    const int count = int(pages_.size());
    if (a < 0 || b < 0 || a >= count || b >= count || a == b)
        return;
    std::swap(pages_[size_t(a)], pages_[size_t(b)]);
    if (currentIndex_ == a)
        currentIndex_ = b;
    else if (currentIndex_ == b)
        currentIndex_ = a;
    SetModified(1);
}

void FileNode::DeleteCurrentPage()
{
    EndPointerStroke();
    OnPageChanged();
    DeletePage(currentIndex_);
}

void FileNode::SelectPage(int index)
{
    EnsureRead(index);
    if (index < 0 || index >= int(pages_.size()))
        return;
    currentIndex_ = index;
    currentPage_ = pages_[size_t(index)].get();
    NoteShownPage();
}

void FileNode::GotoPage(int index)
{
    // What is being drawn stays on the page it was drawn on.
    EndPointerStroke();
    OnPageChanged();
    SetTopmost(0);
    if (index < 0 || index >= int(pages_.size()))
        return;
    if (currentPage_)
        currentPage_->DeselectAll();
    SelectPage(index);
    recorder_.NotePage(currentPage_);
    PlayTransition();
    Redraw();
}

int FileNode::NextPage()
{
    const int count = int(pages_.size());
    if (currentIndex_ >= count - 1)
        return count - 1;
    GotoPage(currentIndex_ + 1);
    return currentIndex_;
}

int FileNode::PrevPage()
{
    if (currentIndex_ <= 0)
        return currentIndex_;
    GotoPage(currentIndex_ - 1);
    return currentIndex_;
}

void FileNode::ClearPages()
{
    layers_.FinishDrawingAhead();
    CancelReading();
    currentPage_ = nullptr;
    currentIndex_ = -1;
    pages_.clear();
    shownState_.reset();
}

void FileNode::NewFile()
{
    // What is being drawn belongs to the document that may be saved.
    EndPointerStroke();
    const int answer = ShowMessage(GetLanguageText(270, QStringLiteral("Save this file?")), ButtonsYesNo);
    // Unsaved work is only given up after a save that worked, or a plain No; whatever
    // else closed the box (Esc) keeps the document.
    if (answer == AnswerYes) {
        if (!SaveAs())
            return;
    } else if (answer != AnswerNo) {
        return;
    }
    EmptySlots();
    ClearPages();
    recorder_.ClearSteps();
    undo_.Clear();
    DropExtractionFolders();
    NewPage(Color(255, 255, 255, 255));
}

// ---- undo ----

void FileNode::NoteShownPage()
{
    shownState_.reset();
    const PageSnapshot* last = undo_.GetCurrent();
    if (!currentPage_ || (last && last->hasPage && last->pageId == currentPage_->GetPageId()))
        return;
    shownState_ = std::make_unique<PageSnapshot>();
    shownState_->CaptureFrom(currentPage_);
}

void FileNode::SaveUndoState()
{
    const PageSnapshot* last = undo_.GetCurrent();
    if (currentPage_ && (!last || !last->hasPage || last->pageId != currentPage_->GetPageId())) {
        // The ring's state is another page's (or there is none): the page's first change
        // must be undoable to the page as it was shown, and another page's state never
        // stands for this one, however alike they look.
        if (shownState_ && shownState_->pageId == currentPage_->GetPageId()) {
            // Only a change after it marks the document: the page as shown is no change.
            undo_.Push(std::move(shownState_));
            last = undo_.GetCurrent();
        } else {
            last = nullptr;
        }
    }
    shownState_.reset();
    // Every step of the work ends here: what it changed on the page is recorded.
    recorder_.NotePage(currentPage_);
    auto snapshot = PageSnapshot::CaptureIfChanged(currentPage_, last);
    if (!snapshot)
        return;
    undo_.Push(std::move(snapshot));
    SetModified(1);
}

PageNode* FileNode::SnapshotPage(const PageSnapshot& snapshot)
{
    if (!snapshot.hasPage)
        return nullptr;
    return currentPage_ && currentPage_->GetPageId() == snapshot.pageId ? currentPage_
                                                                         : FindPageById(snapshot.pageId);
}

bool FileNode::TakesSnapshot(const PageSnapshot* snapshot)
{
    const PageNode* target = snapshot ? SnapshotPage(*snapshot) : nullptr;
    if (!target)
        return true;
    // Other pages may have taken the room since the state was left: pictures it brings back
    // would make a lesson that saves but never opens again.
    return TakesPictures(PicturePixelsWith(target, &snapshot->objects) - PicturePixels());
}

void FileNode::RestoreSnapshot(PageSnapshot* snapshot)
{
    // A state of another page goes back into that page, shown; a page that is gone
    // takes nothing.
    PageNode* target = snapshot ? SnapshotPage(*snapshot) : nullptr;
    if (!target)
        return;
    if (target != currentPage_) {
        EmptySlots();
        OnPageChanged();
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].get() == target)
                SelectPage(int(i));
    }
    snapshot->RestoreTo(target);
    target->DeselectAll();
    DropPageLayer(target);
    recorder_.NotePage(currentPage_);
    Redraw();
}

// A step the lesson cannot hold is refused before the ring moves: once room is made, the
// same step can be taken again.
void FileNode::Undo()
{
    // What is being drawn is a step of its own, as its release would make it, before the
    // ring moves.
    EndPointerStroke();
    if (!TakesSnapshot(undo_.UndoTarget()))
        return;
    PageSnapshot* s = nullptr;
    if (undo_.Undo(s))
        RestoreSnapshot(s);
    SetModified(1);
}

void FileNode::Redo()
{
    EndPointerStroke();
    if (!TakesSnapshot(undo_.RedoTarget()))
        return;
    PageSnapshot* s = nullptr;
    if (undo_.Redo(s))
        RestoreSnapshot(s);
    SetModified(1);
}

// ---- recorder ----

void FileNode::StartRecording()
{
    FinishReading();
    recorder_.ClearSteps();
    recorder_.StartRecording();
    recorder_.AddStep(currentPage_, nullptr);
    SetRecordingMark(1);
}

void FileNode::PlayRecording()
{
    // The replay takes the pointer: what is being drawn ends first, and is in the recording.
    EndPointerStroke();
    FinishReading();
    if (recorder_.IsReplaying())
        return;
    SetRecordingMark(0);
    recorder_.Replay();
}

void FileNode::PauseReplay()
{
    // The recording ends with the page as it is.
    recorder_.NotePage(currentPage_);
    recorder_.Pause();
}

void FileNode::StopRecorder()
{
    recorder_.NotePage(currentPage_);
    // A replay that ends shows the page again itself.
    recorder_.Stop();
    SetRecordingMark(0);
}

void FileNode::SetRecordingMark(int on)
{
    if (recordingMark_ == on)
        return;
    recordingMark_ = on;
    Redraw();
}
