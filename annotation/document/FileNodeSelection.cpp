// Commands on the objects of the current page: selection, handle moves and gestures,
// stacking, flips and mirrored copies, clipboard and clones, lock, delete and groups.
#include "FileNode.h"

#include "PenNodeCombination.h"
#include "PenNodeType.h"
#include "RecordLimits.h"

#include <algorithm>

namespace {

bool IsSelected(const std::unique_ptr<PenNode>& n)
{
    return n->GetState() == StateSelected;
}

// What a command on the selection may change or remove: a locked object stays as it is,
// where it is.
bool IsSelectedUnlocked(const std::unique_ptr<PenNode>& n)
{
    return IsSelected(n) && !n->GetLock();
}

// Left-right (horizontal) or top-bottom mirror of the object in place, about the middle
// of its transformed bounds: the same mapping as sending the bounds' corners (L, T),
// (R, T), (L, B) to (R, T), (L, T), (R, B) or to (L, B), (R, B), (L, T), appended to the
// object's transform. Groups pass it on to their members.
void Mirror(PenNode* n, bool horizontal)
{
    RectXYWH b;
    n->GetTransformedBounds(b);
    const float cx = float(b.X) + float(b.Width) / 2.0f;
    const float cy = float(b.Y) + float(b.Height) / 2.0f;
    if (horizontal)
        n->ScaleAt(-1.0f, 1.0f, cx, cy);
    else
        n->ScaleAt(1.0f, -1.0f, cx, cy);
}

} // namespace

int32_t FileNode::FreshObjectId() const
{
    int32_t id = NewObjectId();
    // Loaded objects carry ticks of earlier runs; never hand out one the page uses.
    while (currentPage_ && currentPage_->FindObjectById(id))
        id = NewObjectId();
    return id;
}

std::unique_ptr<PenNode> FileNode::FreshCopy(const PenNode& source) const
{
    std::unique_ptr<PenNode> copy = source.Clone();
    copy->SetCreationTick(FreshObjectId());
    return copy;
}

bool FileNode::TakesCopiesOf(const std::vector<const PenNode*>& objects)
{
    int64_t pixels = 0;
    for (const PenNode* object : objects)
        pixels += object ? PicturePixelsOf(*object) : 0;
    return TakesPictures(pixels);
}

std::vector<const PenNode*> FileNode::SelectedObjects() const
{
    std::vector<const PenNode*> selected;
    if (currentPage_)
        for (const auto& n : currentPage_->Objects())
            if (IsSelected(n))
                selected.push_back(n.get());
    return selected;
}

void FileNode::Changed(bool redraw)
{
    SetModified(1);
    recorder_.NotePage(currentPage_);
    if (redraw)
        Redraw();
}

// ---- selection ----

void FileNode::DeselectAll()
{
    if (currentPage_)
        currentPage_->DeselectAll();
}

int FileNode::CountSelected() const
{
    return currentPage_ ? currentPage_->CountSelected() : 0;
}

int FileNode::SelectInRect(const RectLTRB& rect)
{
    if (!currentPage_)
        return 0;
    RectLTRB r = rect;
    // A rubber band may be drawn in any direction.
    r.NormalizeRect();
    int n = 0;
    if (r.Width() > 5 || r.Height() > 5)
        n = currentPage_->SelectInRect(r.left, r.top, r.right, r.bottom);
    else
        n = currentPage_->SelectAt(r.left, r.top);
    Changed(true);
    return n;
}

int FileNode::AreSelectedLocked() const
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return 0;
    for (const auto& n : currentPage_->Objects())
        if (IsSelected(n) && !n->GetLock())
            return 0;
    return 1;
}

// ---- handle moves and gestures ----

void FileNode::OnNodeTransformed(int kind, float dx, float dy, float sx, float sy, float angle)
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    if (kind == 2) {
        dragX_ += dx;
        dragY_ += dy;
    }
    for (const auto& n : currentPage_->Objects()) {
        if (!IsSelectedUnlocked(n))
            continue;
        if (kind == 1)
            n->Rotate(angle);
        else if (kind == 2)
            n->Translate(dx, dy);
        else if (kind == 4)
            n->Scale(sx, sy);
    }
    if (transformCount_++ % 8 == 0)
        recorder_.AddStep(currentPage_, nullptr);
    SetModified(1);
}

void FileNode::RevertDragOffset()
{
    if (!currentPage_)
        return;
    for (const auto& n : currentPage_->Objects())
        if (IsSelectedUnlocked(n))
            n->Translate(-dragX_, -dragY_);
    dragX_ = 0.0f;
    dragY_ = 0.0f;
    Changed(true);
}

void FileNode::DragCopySelected()
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    if (!TakesCopiesOf(SelectedObjects())) {
        RevertDragOffset();
        return;
    }
    for (const PenNode* source : SelectedObjects()) {
        std::unique_ptr<PenNode> copy = FreshCopy(*source);
        copy->SetState(StateNormal);
        AddObjectToPage(std::move(copy));
    }
    RevertDragOffset();
}

void FileNode::TwoFingerStart(PointI p1, PointI p2)
{
    if (!currentPage_)
        return;
    currentPage_->SelectAt(p1.x, p1.y);
    currentPage_->SelectAt(p2.x, p2.y);
    if (currentPage_->CountSelected() == 0)
        return;
    for (const auto& n : currentPage_->Objects())
        if (IsSelectedUnlocked(n))
            n->BeginGesture(p1.x, p1.y, p2.x, p2.y);
    RenderStaticLayer();
}

void FileNode::TwoFingerTransform(PointI p1, PointI p2)
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    for (const auto& n : currentPage_->Objects())
        if (IsSelectedUnlocked(n))
            n->Gesture(p1.x, p1.y, p2.x, p2.y);
    SetModified(1);
    if (twoFingerCount_++ % 5 == 0)
        RenderSelectedLayer();
}

void FileNode::RotateSelected(float angle)
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    for (const auto& n : currentPage_->Objects())
        if (IsSelectedUnlocked(n))
            n->Rotate(angle);
    Changed(true);
}

// ---- stacking ----

void FileNode::Restack(int where)
{
    if (!currentPage_)
        return;
    const int selected = currentPage_->CountSelected();
    if (selected > 1)
        return;
    ObjectList& objects = currentPage_->Objects();
    const int last = int(objects.size()) - 1;
    const auto it = std::find_if(objects.begin(), objects.end(), IsSelected);
    // A locked object keeps its layer as well as its place.
    if (it != objects.end() && !(*it)->GetLock()) {
        const int index = int(it - objects.begin());
        int target = index;
        if (where == 0 && index < last)
            target = last;          // on top
        else if (where == 1 && index > 0)
            target = 0;             // on bottom
        else if (where == 2 && index < last)
            target = index + 1;     // one up
        else if (where == 3 && index > 0)
            target = index - 1;     // one down
        if (target != index) {
            std::unique_ptr<PenNode> node = std::move(*it);
            objects.erase(it);
            currentPage_->InsertObject(std::move(node), target);
        }
    }
    Changed(true);
}

void FileNode::BringToFront()
{
    Restack(0);
}

void FileNode::SendToBack()
{
    Restack(1);
}

void FileNode::BringForward()
{
    Restack(2);
}

void FileNode::SendBackward()
{
    Restack(3);
}

// ---- flips ----

void FileNode::FlipSelected(bool horizontal)
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    for (const auto& n : currentPage_->Objects())
        if (IsSelectedUnlocked(n))
            Mirror(n.get(), horizontal);
    Changed(true);
}

void FileNode::MirrorSelected(bool horizontal)
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    // The copies go whole or not at all.
    if (!TakesCopiesOf(SelectedObjects()))
        return;
    for (const PenNode* source : SelectedObjects()) {
        RectXYWH b;
        source->GetTransformedBounds(b);
        std::unique_ptr<PenNode> copy = FreshCopy(*source);
        Mirror(copy.get(), horizontal);
        if (horizontal)
            copy->Translate(float(b.Width), 0.0f);
        else
            copy->Translate(0.0f, float(b.Height));
        currentPage_->AddObject(std::move(copy));
    }
    Changed(true);
}

void FileNode::FlipHorizontal()
{
    FlipSelected(true);
}

void FileNode::FlipVertical()
{
    FlipSelected(false);
}

void FileNode::MirrorHorizontal()
{
    MirrorSelected(true);
}

void FileNode::MirrorVertical()
{
    MirrorSelected(false);
}

// ---- clipboard and copies ----

void FileNode::ClearClipboard()
{
    clipboard_.clear();
}

void FileNode::Copy()
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    clipboard_.clear();
    for (const auto& n : currentPage_->Objects())
        if (IsSelected(n))
            clipboard_.push_back(n->Clone());
}

void FileNode::Cut()
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    ObjectList& objects = currentPage_->Objects();
    // Locked objects stay on the page and off the clipboard, which holds what was cut; with
    // only locked ones selected the clipboard keeps what it had.
    if (std::none_of(objects.begin(), objects.end(), IsSelectedUnlocked))
        return;
    clipboard_.clear();
    for (auto it = objects.begin(); it != objects.end();) {
        if (IsSelectedUnlocked(*it)) {
            clipboard_.push_back(std::move(*it));
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    Changed(true);
}

void FileNode::Paste()
{
    if (!currentPage_ || clipboard_.empty())
        return;
    std::vector<const PenNode*> copied;
    for (const auto& n : clipboard_)
        copied.push_back(n.get());
    if (!TakesCopiesOf(copied))
        return;
    for (const auto& n : clipboard_) {
        std::unique_ptr<PenNode> copy = FreshCopy(*n);
        copy->Translate(20.0f, 20.0f);
        currentPage_->AddObject(std::move(copy));
    }
    Changed(true);
}

void FileNode::CloneSelectedOffset()
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    if (!TakesCopiesOf(SelectedObjects()))
        return;
    for (const PenNode* source : SelectedObjects()) {
        RectXYWH b;
        source->GetTransformedBounds(b);
        std::unique_ptr<PenNode> copy = FreshCopy(*source);
        copy->Translate(float(b.Width), 0.0f);
        currentPage_->AddObject(std::move(copy));
    }
    Changed(true);
}

// ---- lock, delete, groups ----

void FileNode::SetLockSelected(int flag)
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    for (const auto& n : currentPage_->Objects())
        if (IsSelected(n))
            n->SetLock(flag);
    Changed(true);
}

void FileNode::DeleteSelected()
{
    if (!currentPage_ || currentPage_->CountSelected() == 0)
        return;
    ObjectList& objects = currentPage_->Objects();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 IsSelectedUnlocked),
                  objects.end());
    Changed(true);
}

void FileNode::ClearPage()
{
    if (!currentPage_)
        return;
    OnPageChanged();
    currentPage_->ClearObjects();
    recorder_.NotePage(currentPage_);
    Redraw();
}

void FileNode::InsertCombination()
{
    if (!currentPage_)
        return;
    // A group of nothing has no extent of its own and would take every click on the
    // page; with nothing selected there is nothing to combine. Locked objects stay out of
    // groups: a group could take them away.
    const ObjectList& members = currentPage_->Objects();
    if (std::none_of(members.begin(), members.end(), IsSelectedUnlocked)) {
        Changed(true);
        return;
    }
    // A group deeper than a document may hold would be saved but never open again.
    int deepest = 0;
    for (const auto& object : currentPage_->Objects()) {
        if (IsSelectedUnlocked(object))
            if (const auto* group = dynamic_cast<const PenNode_Combination*>(object.get()))
                deepest = std::max(deepest, group->NestingDepth());
    }
    if (deepest + 1 > record::kMaxNesting) {
        ShowMessage(NestingTooDeepText(), ButtonsOk);
        return;
    }
    auto group = std::make_unique<PenNode_Combination>();
    group->SetState(StateSelected);
    ObjectList& objects = currentPage_->Objects();
    for (auto it = objects.begin(); it != objects.end();) {
        if (IsSelectedUnlocked(*it)) {
            (*it)->SetState(StateNormal);
            group->AddChild(it->get());
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    currentPage_->AddObject(std::move(group));
    Changed(true);
}

void FileNode::Ungroup()
{
    if (!currentPage_)
        return;
    ObjectList& objects = currentPage_->Objects();
    for (size_t i = 0; i < objects.size();) {
        // A locked group stays whole.
        auto* group = objects[i]->GetType() == PenNodeType::Combination && IsSelectedUnlocked(objects[i])
                          ? dynamic_cast<PenNode_Combination*>(objects[i].get())
                          : nullptr;
        if (!group) {
            ++i;
            continue;
        }
        // The members leave the group before it goes, so each is owned exactly once.
        std::vector<std::unique_ptr<PenNode>> members = group->TakeChildren();
        objects.erase(objects.begin() + std::ptrdiff_t(i));
        const size_t n = members.size();
        for (auto& m : members)
            currentPage_->InsertObject(std::move(m), int(i));
        i += n;
    }
    Changed(true);
}
