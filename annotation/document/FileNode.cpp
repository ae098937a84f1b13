// The document core: construction, tools and the road of a pen stroke.
#include "FileNode.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "Folders.h"
#include "LaterPictures.h"
#include "PendingRead.h"
#include "PenNodeCurve.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"

#include <QThread>

#include <cmath>

// New text objects default to 20-point regular Tahoma until SetTextFont.
FileNode::FileNode()
{
    textFont_.family = QStringLiteral("Tahoma");
    textFont_.emSize = 20.0f;
    textFont_.style = FontSpec::Regular;
    textFont_.unit = FontSpec::UnitPoint;
}

FileNode::~FileNode()
{
    // Background work (the autosave worker, drawing ahead, the pending read, the later pictures)
    // is ended before the recorder, the slots and the pages are released below.
    EndAutoSaveWorker();
    layers_.FinishDrawingAhead();
    CancelReading();
    laterPictures_.reset();
    // The recorder's replay refers to the document: end it before the pages go, without
    // calling back into a document that is half destroyed.
    recorder_.Init(nullptr);
    recorder_.ClearSteps();
    active_.reset();
    touch1_.reset();
    touch2_.reset();
    pages_.clear();
    currentPage_ = nullptr;
    // Exit: nothing refers to the extracted files any more.
    for (const QString& folder : std::as_const(extractionFolders_))
        RemoveFolderTree(folder);
    currentIndex_ = -1;
}

void FileNode::Attach(IPageEventHandler* pageHost, IPenEventHandler* objectHandler)
{
    pageHost_ = pageHost;
    objectHandler_ = objectHandler;
    // Pairs with Init(nullptr) in the destructor, which detaches the recorder again.
    recorder_.Init(this);
}

QSize FileNode::GetClientSize()
{
    int w = 0, h = 0;
    GetPageSize(w, h);
    return QSize(w, h);
}

void FileNode::TransitionWait(int ms)
{
    // Blocks the calling thread for the whole pause.
    QThread::msleep(unsigned(ms));
}

QString FileNode::GetUserDefaultPath()
{
    return DocumentsFolder();
}

PageNode* FileNode::GetPage(int index) const
{
    // Reading a page in is not a change of the document.
    const_cast<FileNode*>(this)->EnsureRead(index);
    // EnsureRead runs first, so a slot still waiting for its page is filled before it is handed
    // out; an index out of range gives nullptr.
    if (index < 0 || index >= int(pages_.size()))
        return nullptr;
    return pages_[size_t(index)].get();
}

PageNode* FileNode::FindPageById(int id)
{
    // Slots of pages not yet read are empty; reading everything first fills them before each page
    // is asked for its id.
    FinishReading();
    for (const auto& p : pages_)
        if (p->GetPageId() == id)
            return p.get();
    return nullptr;
}

int FileNode::IsDrawingTool(int tool)
{
    // Only the freehand tools 0 to 7 and Laser count; Line (9) and the figure tools give 0.
    return (tool >= ToolId::Polyline && tool <= ToolId::Intelligence) || tool == ToolId::Laser ? 1 : 0;
}

void FileNode::SetPageTransitionEffect(int effect)
{
    if (currentPage_)
        currentPage_->SetTransitionEffect(effect);
}

void FileNode::SelectTriFigureTool(int kind)
{
    SetTool(ToolId::TriFigure);
    toolParam_ = kind;
}

void FileNode::SelectFixFigureTool(int kind)
{
    SetTool(ToolId::FixFigure);
    toolParam_ = kind;
}

void FileNode::SelectArcAndAngleTool(int kind)
{
    SetTool(ToolId::ArcAndAngle);
    toolParam_ = kind;
}

void FileNode::SetStampImage(const QImage* image)
{
    // In the strokes' own format: they then share the one picture, which the file stores once.
    stampImage_ = image ? std::make_unique<QImage>(image->convertToFormat(QImage::Format_ARGB32)) : nullptr;
}

// ---- pen input ----

void FileNode::BeginObject(std::unique_ptr<PenNode>& slot, int contactId)
{
    // The slot is emptied first, so a non-drawing tool or a failed creation leaves it empty. An
    // object still in it is dropped, not committed.
    slot.reset();
    if (!IsDrawingTool())
        return;
    std::unique_ptr<PenNode> node = CreatePenNode(tool_);
    if (!node)
        return;
    node->SetColor(penColor_);
    node->SetPenWidth(lineWidth_);
    // Only curves take dash, cap and contact id; OnTouchPoint later matches the contact id to find
    // the slot a finger owns.
    if (auto* curve = dynamic_cast<PenNode_Curve*>(node.get())) {
        curve->SetDashKind(dashKind_);
        curve->SetCapKind(capKind_);
        curve->SetContactId(contactId);
    }
    // Texture strokes take the stamp picture as property 6, stamp strokes as property 5.
    if (tool_ == ToolId::Texture)
        node->SetProperty(6, {static_cast<void*>(stampImage_.get())});
    else if (tool_ == ToolId::Stamp)
        node->SetProperty(5, {static_cast<void*>(stampImage_.get())});
    slot = std::move(node);
}

void FileNode::AddPointToActiveObject(int x, int y)
{
    // Flag 1 marks the pen as down (the rectangle eraser sets it to 0); Tick stamps the point's
    // time.
    if (active_)
        active_->AddPoint(PointI(x, y), 1, int(Tick()));
}

int FileNode::TrackObject(std::unique_ptr<PenNode>& slot, PointI point, int contactId)
{
    if (!IsDrawingTool() || !slot)
        return 0;
    // Distances are checked only once the object has two points. Example: a 1920-pixel screen
    // gives a 6.4-pixel minimum step, so shorter moves are dropped and 0 is returned. A jump over
    // 200 pixels commits the stroke and starts a new one at the point, rather than drawing a long
    // line across.
    if (slot->GetPointCount() > 1) {
        const float minStep = float(GetScreenWidth()) / 300.0f;
        const PointI last = slot->GetLastPoint();
        const double dx = double(point.x) - last.x, dy = double(point.y) - last.y;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 200.0) {
            CommitSlot(slot);
            BeginObject(slot, contactId);
            // BeginObject may leave the slot empty, for example after a tool change.
            if (!slot)
                return 0;
        } else if (d < double(minStep)) {
            return 0;
        }
    }
    slot->AddPoint(point, 1, int(Tick()));
    return 1;
}

void FileNode::CommitSlot(std::unique_ptr<PenNode>& slot)
{
    if (!slot)
        return;
    // Drawn before the move, while the slot still holds the object.
    DrawIntoBackBuffer(slot.get());
    AddObjectToPage(std::move(slot));
    slot.reset();
}

void FileNode::CommitTouchStrokes()
{
    CommitSlot(touch1_);
    CommitSlot(touch2_);
}

void FileNode::DrawIntoBackBuffer(PenNode* object)
{
    if (!object || backBuffer_.isNull())
        return;
    QPainter p(&backBuffer_);
    p.setRenderHint(QPainter::Antialiasing);
    object->Draw(p);
}

void FileNode::SetCreatedObjectRect(int x1, int y1, int x2, int y2)
{
    if (!active_)
        return;
    // Normalised, so a drag in any direction gives a proper rectangle; property 15 sets it.
    RectLTRB r(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    active_->SetProperty(15, {static_cast<void*>(&r)});
}

void FileNode::DrawActiveObjects()
{
    if (backBuffer_.isNull())
        return;
    QPainter p(&backBuffer_);
    p.setRenderHint(QPainter::Antialiasing);
    // The pointer's object is drawn last, over the two touch strokes.
    for (PenNode* n : {touch1_.get(), touch2_.get(), active_.get()})
        if (n)
            n->Draw(p);
}

PenNode* FileNode::AddObjectToPage(std::unique_ptr<PenNode> object)
{
    if (!object || !currentPage_)
        return nullptr;
    // Past what a lesson may hold the lesson would save but never open again.
    if (!TakesPictures(NewPicturePixels({object.get()})))
        return nullptr;
    PenNode* raw = object.get();
    // A change the recording has not seen yet goes before the object drawn over it.
    recorder_.NotePage(currentPage_);
    currentPage_->AddObject(std::move(object));
    // The step refers to the object through raw, since the page owns it now.
    recorder_.AddObjectStep(currentPage_, raw);
    // SetModified also counts a change for the autosave.
    SetModified(1);
    return raw;
}

void FileNode::UpdateActiveSegment()
{
    if (IsDrawingTool())
        ShowSegmentOf(active_.get());
}

void FileNode::ShowSegmentOf(PenNode* object)
{
    auto* curve = dynamic_cast<PenNode_Curve*>(object);
    // A non-curve object gives a null cast and shows nothing.
    if (!IsDrawingTool() || !curve || !HasWindow())
        return;
    RectLTRB bounds;
    curve->GetLastSegmentBounds(bounds);
    std::unique_ptr<QImage> segment;
    curve->RenderLastSegment(segment, PixelRatio());
    if (!segment || segment->isNull())
        return;
    const QPoint at(bounds.left, bounds.top);
    // On a transparent page the segment goes into the back buffer and the whole buffer is
    // presented. Otherwise it is drawn straight on the window and reaches the back buffer only
    // when the stroke is committed.
    if (currentPage_ && currentPage_->GetKind() == PageKind_Transparent) {
        if (backBuffer_.isNull())
            return;
        {
            QPainter p(&backBuffer_);
            p.setRenderHint(QPainter::Antialiasing);
            p.drawImage(at, *segment);
        }
        Present(backBuffer_);
    } else {
        DrawOnWindow(*segment, at);
    }
}

void FileNode::UpdateActiveObject()
{
    if (IsDrawingTool()) {
        UpdateActiveSegment();
        return;
    }
    if (!HasWindow() || backBuffer_.isNull())
        return;
    // Other tools draw the object on a copy, so its moving preview never stays in the back buffer.
    QImage copy = backBuffer_.copy();
    if (active_) {
        QPainter p(&copy);
        p.setRenderHint(QPainter::Antialiasing);
        active_->Draw(p);
    }
    Present(copy);
}

void FileNode::OnTouchPoint(const TouchInput& input)
{
    if (input.id == 0)
        return;
    // Hundredths to pixels, truncating: x 12345 gives 123.
    const PointI pt(input.x / 100, input.y / 100);
    if (input.flags & TouchDown) {
        // The first free slot; a third finger is ignored.
        std::unique_ptr<PenNode>* slot = !touch1_ ? &touch1_ : !touch2_ ? &touch2_ : nullptr;
        if (!slot)
            return;
        BeginObject(*slot, input.id);
        TrackObject(*slot, pt, input.id);
        ShowSegmentOf(slot->get());
        return;
    }
    auto owns = [&](const std::unique_ptr<PenNode>& s) {
        auto* c = dynamic_cast<PenNode_Curve*>(s.get());
        return c && c->GetContactId() == input.id;
    };
    // A move or release is matched to the slot whose curve carries this contact id.
    std::unique_ptr<PenNode>* slot = owns(touch1_) ? &touch1_ : owns(touch2_) ? &touch2_ : nullptr;
    if (input.flags & TouchUp) {
        if (slot) {
            TrackObject(*slot, pt, input.id);
            // AddObjectToPage returns nullptr when it drops the object, which DrawIntoBackBuffer
            // then ignores. DrawActiveObjects draws the stroke still in hand over the committed
            // one.
            PenNode* committed = AddObjectToPage(std::move(*slot));
            slot->reset();
            DrawIntoBackBuffer(committed);
            DrawActiveObjects();
        } else if (touch1_ && touch2_) {
            PenNode* a = AddObjectToPage(std::move(touch1_));
            PenNode* b = AddObjectToPage(std::move(touch2_));
            touch1_.reset();
            touch2_.reset();
            active_.reset();
            DrawActiveObjects();
            DrawIntoBackBuffer(a);
            DrawIntoBackBuffer(b);
        }
        return;
    }
    if ((input.flags & TouchMove) && slot) {
        // The segment is shown only when TrackObject took the point.
        if (TrackObject(*slot, pt, input.id))
            ShowSegmentOf(slot->get());
    }
}
