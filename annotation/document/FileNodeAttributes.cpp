// Attributes of the selected objects (colour, width, line style, transparency, fills,
// images, link sounds) and the page view (zoom and pan).
#include "FileNode.h"

#include "PenNodeCurve.h"
#include "PenNodeFixFigure.h"
#include "PenNodeLine.h"
#include "PenNodeTriFigure.h"
#include "PenNodeType.h"

#include <algorithm>

namespace {

template <typename Fn>
int ForSelected(PageNode* page, Fn fn)
{
    if (!page)
        return 0;
    int n = 0;
    // A locked object keeps its look as it keeps its place.
    for (const auto& obj : page->Objects())
        if (obj->GetState() == StateSelected && !obj->GetLock()) {
            fn(obj.get());
            ++n;
        }
    return n;
}

// Kinds that keep a fill picture.
bool TakesFillPicture(const PenNode* n)
{
    return (n->GetType() == PenNodeType::TriFigure && dynamic_cast<const PenNode_TriFigure*>(n)) ||
           (n->GetType() == PenNodeType::FixFigure && dynamic_cast<const PenNode_FixFigure*>(n));
}

} // namespace

int FileNode::AlphaOfPercent(int percent)
{
    // The popup offers 0 to 100; anything else is held to that range. The product is
    // taken in extended precision and truncated, so 100 percent leaves alpha 1.
    percent = std::clamp(percent, 0, 100);
    const int t = int(static_cast<long double>(percent) * static_cast<long double>(2.55));
    return 255 - t;
}

void FileNode::SetPenColor(Color c)
{
    penColor_ = c;
    if (ForSelected(currentPage_, [c](PenNode* n) { n->SetColor(c); }))
        Changed(true);
}

void FileNode::SetLineWidth(float w)
{
    lineWidth_ = w;
    if (ForSelected(currentPage_, [w](PenNode* n) { n->SetPenWidth(w); }))
        Changed(true);
}

void FileNode::ApplyDashKind(int kind)
{
    dashKind_ = kind;
    const int selected = ForSelected(currentPage_, [kind](PenNode* n) {
        if (n->GetType() == PenNodeType::Curve)
            if (auto* curve = dynamic_cast<PenNode_Curve*>(n))
                curve->SetDashKind(kind);
        if (n->GetType() == PenNodeType::Line)
            if (auto* line = dynamic_cast<PenNode_Line*>(n))
                line->SetDashKind(kind);
    });
    if (selected)
        Changed(true);
}

void FileNode::ApplyCapKind(int kind)
{
    capKind_ = kind;
    const int selected = ForSelected(currentPage_, [kind](PenNode* n) {
        if (n->GetType() == PenNodeType::Curve)
            if (auto* curve = dynamic_cast<PenNode_Curve*>(n))
                curve->SetCapKind(kind);
        if (n->GetType() == PenNodeType::Line)
            if (auto* line = dynamic_cast<PenNode_Line*>(n))
                line->SetCapKind(kind);
    });
    if (selected)
        Changed(true);
}

bool FileNode::TakesAlphaOfSelected(uint8_t alpha)
{
    if (!currentPage_)
        return true;
    // A picture shared with copies (or other strokes of one stamp) becomes a picture of its
    // own, which the file then stores besides the shared one: the page as it would be is
    // counted, with the changed objects tried on copies.
    FrozenObjectList after;
    bool pictures = false;
    for (const auto& obj : currentPage_->Objects()) {
        if (obj->GetState() == StateSelected && !obj->GetLock() && PicturePixelsOf(*obj) > 0) {
            std::shared_ptr<PenNode> faded = obj->Clone();
            faded->SetAlpha(alpha);
            after.push_back(std::move(faded));
            pictures = true;
        } else {
            after.push_back(FrozenObject(obj.get(), [](const PenNode*) {}));
        }
    }
    return !pictures || TakesPictures(PicturePixelsWith(currentPage_, &after) - PicturePixels());
}

void FileNode::SetAlphaOfSelected(int percent)
{
    const uint8_t alpha = uint8_t(AlphaOfPercent(percent));
    if (!TakesAlphaOfSelected(alpha))
        return;
    if (ForSelected(currentPage_, [alpha](PenNode* n) { n->SetAlpha(alpha); }))
        Changed(true);
}

void FileNode::SetFillColor(Color c)
{
    fillColor_ = c;
    if (!currentPage_)
        return;
    if (currentPage_->CountSelected() > 0) {
        ForSelected(currentPage_, [c](PenNode* n) {
            if (auto* tri = dynamic_cast<PenNode_TriFigure*>(n); tri && n->GetType() == PenNodeType::TriFigure)
                tri->SetFillColor(c);
            if (auto* fix = dynamic_cast<PenNode_FixFigure*>(n); fix && n->GetType() == PenNodeType::FixFigure)
                fix->SetFillColor(c);
        });
    } else if (currentPage_->GetKind() == PageKind_Board) {
        currentPage_->SetBackgroundColor(c);
        DropPageLayer(currentPage_);
    } else {
        return;
    }
    Changed(true);
}

void FileNode::SetImageOfSelected(const QImage* image)
{
    if (!currentPage_ || !image)
        return;
    if (currentPage_->CountSelected() > 0) {
        // The figures share the one picture, which the file then stores once. Past what a
        // lesson may hold the lesson would save but never open again.
        int takers = 0;
        ForSelected(currentPage_, [&takers](PenNode* n) { takers += TakesFillPicture(n); });
        if (takers > 0 && !TakesPictures(NewPicturePixels({}, {image})))
            return;
        ForSelected(currentPage_, [image](PenNode* n) {
            if (auto* tri = dynamic_cast<PenNode_TriFigure*>(n); tri && n->GetType() == PenNodeType::TriFigure)
                tri->SetFillImage(image);
            if (auto* fix = dynamic_cast<PenNode_FixFigure*>(n); fix && n->GetType() == PenNodeType::FixFigure)
                fix->SetFillImage(image);
        });
    } else if (currentPage_->GetKind() == PageKind_Image || currentPage_->GetKind() == PageKind_Screen) {
        auto* imagePage = dynamic_cast<PageNode_Image*>(currentPage_);
        if (imagePage && !TakesPictures(NewPicturePixels({}, {image})))
            return;
        if (imagePage)
            imagePage->SetImage(image);
        DropPageLayer(currentPage_);
    } else {
        return;
    }
    Changed(true);
}

void FileNode::SetTextureOfSelected(const QImage* image)
{
    if (!currentPage_ || !image || currentPage_->CountSelected() == 0)
        return;
    // Converted once, so that the strokes share one picture, which the file stores once.
    const QImage stamp = image->convertToFormat(QImage::Format_ARGB32);
    bool strokes = false, pictures = false;
    ForSelected(currentPage_, [&](PenNode* n) {
        strokes |= n->GetType() == PenNodeType::Object || n->GetType() == PenNodeType::Texture;
        pictures |= n->GetType() == PenNodeType::Image;
    });
    std::vector<const QImage*> taken;
    if (strokes)
        taken.push_back(&stamp);
    if (pictures)
        taken.push_back(image);
    if (!taken.empty() && !TakesPictures(NewPicturePixels({}, taken)))
        return;
    ForSelected(currentPage_, [image, &stamp](PenNode* n) {
        void* arg = const_cast<QImage*>(&stamp);
        if (n->GetType() == PenNodeType::Object)
            n->SetProperty(5, {arg});
        else if (n->GetType() == PenNodeType::Texture)
            n->SetProperty(6, {arg});
        else if (n->GetType() == PenNodeType::Image)
            n->SetProperty(9, {const_cast<QImage*>(image)});
    });
    Changed(true);
}

void FileNode::SetLinkSounds(const QString& pageSound, const QString& objectSound)
{
    if (!currentPage_)
        return;
    if (!pageSound.isEmpty())
        currentPage_->SetLinkSound(pageSound);
    if (!objectSound.isEmpty())
        currentPage_->SetSelectedLinkSound(objectSound);
    if (!pageSound.isEmpty() || (!objectSound.isEmpty() && currentPage_->CountSelected() > 0))
        SetModified(1);
}

// ---- view ----

void FileNode::ZoomIn()
{
    if (!currentPage_)
        return;
    DropPageLayer(currentPage_);
    currentPage_->ZoomIn();
    SetModified(1);
}

void FileNode::ZoomOut()
{
    if (!currentPage_)
        return;
    DropPageLayer(currentPage_);
    currentPage_->ZoomOut();
    SetModified(1);
}

void FileNode::PanPage(int x1, int y1, int x2, int y2)
{
    if (!currentPage_)
        return;
    currentPage_->Pan(x1, y1, x2, y2);
    DropPageLayer(currentPage_);
    Changed(true);
}

void FileNode::ResetPan()
{
    if (!currentPage_)
        return;
    currentPage_->ResetPan();
    DropPageLayer(currentPage_);
    Changed(true);
}
