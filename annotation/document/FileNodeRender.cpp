// Composing the current page into the back buffer and showing it on the window.
#include "FileNode.h"

#include "BaseHelpers.h"
#include "DrawingHelpers.h"
#include "PageTransition.h"
#include "PixelRatio.h"

#include <QPainter>

namespace {

// Transparent, not a colour: a page of the transparent kind is shown layered, so any pixel nothing
// draws on stays see-through.
void Clear(QImage& image)
{
    image.fill(Qt::transparent);
}

} // namespace

void FileNode::CreateBackBuffer(QSize size)
{
    // Sized by the caller in logical units and scaled by the pixel ratio; Redraw calls this lazily
    // with the client size the first time it finds the buffer null.
    backBuffer_ = pixels::CreatePicture(size, PixelRatio());
}

QString FileNode::PageNumberText(int index, int count)
{
    // The index is zero-based and shown one-based: index 0 of 5 pages reads "1  /  5".
    return QStringLiteral("%1  /  %2").arg(index + 1).arg(count);
}

QRect FileNode::PageNumberRect(int screenWidth)
{
    // Anchored to the right edge: for a width of 1920 this spans x 1840 to 1920 and y 10 to 70,
    // room for the two 30-high rows DrawPageNumber lays out.
    return QRect(screenWidth - 80, 10, 80, 60);
}

// Draws every object straight onto the painter, with no cached layers; PlayTransition uses it for
// the incoming picture.
void FileNode::RenderPage(QPainter& dc)
{
    if (!currentPage_)
        return;
    dc.setRenderHint(QPainter::Antialiasing);
    currentPage_->Draw(dc);
    for (PenNode* n : {touch1_.get(), touch2_.get()})
        if (n)
            n->Draw(dc);
    DrawPageNumber(dc);
    DrawPageIcons(dc);
}

void FileNode::ComposePage(QImage& target)
{
    if (!currentPage_ || target.isNull())
        return;
    std::vector<const PageNode*> pages;
    pages.reserve(pages_.size());
    for (const auto& page : pages_)
        pages.push_back(page.get());
    // The layer cache is told the full page list first, so it can keep or release pictures of
    // pages still in the document.
    layers_.Keep(pages);
    // Compose paints the cached lower objects and returns how many it covered: with 5 objects and
    // a return of 3, only objects 3 and 4 are drawn live below.
    const int live = layers_.Compose(currentPage_, target);
    QPainter dc(&target);
    dc.setRenderHint(QPainter::Antialiasing);
    const ObjectList& objects = currentPage_->Objects();
    for (size_t i = size_t(live); i < objects.size(); ++i)
        objects[i]->Draw(dc);
    for (PenNode* n : {touch1_.get(), touch2_.get()})
        if (n)
            n->Draw(dc);
    DrawPageNumber(dc);
    DrawPageIcons(dc);
}

void FileNode::DropPageLayer(const PageNode* page)
{
    // A null page means the current one.
    layers_.Drop(page ? page : currentPage_);
}

void FileNode::DrawPageNumber(QPainter& dc)
{
    const QRect where = PageNumberRect(GetScreenWidth());
    // Drawn into a bitmap the size of the rect, then placed at its top-left, so the text rows are
    // laid out from 0 whatever the screen width.
    QImage bitmap = CreateArgbBitmap(where.width(), where.height());
    {
        QPainter g(&bitmap);
        const Color colour(255, 180, 45, 0);
        DrawTextInRect(g, colour, PageNumberText(currentIndex_, int(pages_.size())), 13.0f, RectLTRB(0, 0, 80, 30),
                       false);
        if (recordingMark_)
            DrawTextInRect(g, colour, QStringLiteral("Record"), 13.0f, RectLTRB(0, 30, 80, 60), false);
    }
    dc.drawImage(where.topLeft(), bitmap);
}

const QImage* FileNode::Icon(std::unique_ptr<QImage>& icon, const char* file)
{
    // A null or failed icon is loaded again on each call; a file that never loads yields nullptr
    // and the icon is simply not drawn.
    if (!icon || icon->isNull())
        icon = LoadImageFromFile(GetModuleFolder() + QStringLiteral("/UI/Icon/") + QLatin1String(file));
    return icon && !icon->isNull() ? icon.get() : nullptr;
}

void FileNode::DrawPageIcons(QPainter& dc)
{
    if (!currentPage_)
        return;
    const int w = GetScreenWidth();
    if (!currentPage_->GetLinkSound().isEmpty())
        if (const QImage* icon = Icon(linkIcon_, "PageLinker.png"))
            dc.drawImage(QRect(w - 50, 50, 40, 40), *icon);
    PageAnimation* anim = currentPage_->GetAnimation();
    if (anim && anim->HasSteps()) {
        bool running = false;
        // The animation icon shows only while no step runs.
        for (int i = 0; i < anim->GetStepCount(); ++i)
            running = running || anim->GetStep(i)->IsRunning();
        if (!running)
            if (const QImage* icon = Icon(animationIcon_, "Animation.png"))
                dc.drawImage(QRect(w - 50, 100, 40, 40), *icon);
    }
}

void FileNode::Redraw()
{
    if (!currentPage_)
        return;
    if (backBuffer_.isNull())
        CreateBackBuffer(GetClientSize());
    // Checked again because creating the buffer can still leave it null.
    if (backBuffer_.isNull())
        return;
    // Cleared first so nothing from the previous page survives under the composed one.
    Clear(backBuffer_);
    ComposePage(backBuffer_);
    Present(backBuffer_);
}

void FileNode::Present(const QImage& memory)
{
    if (!HasWindow() || memory.isNull() || !currentPage_)
        return;
    layered_ = currentPage_->GetKind() == PageKind_Transparent;
    ShowOnWindow(memory, pixels::LogicalRect(memory), layered_);
}

void FileNode::PresentRect(const QImage& memory, const QRect& rect)
{
    if (!HasWindow() || memory.isNull() || !currentPage_)
        return;
    layered_ = currentPage_->GetKind() == PageKind_Transparent;
    const QRect whole = pixels::LogicalRect(memory);
    // A layered window gets the whole image whatever rect was asked for; otherwise the rect is
    // clipped to the image.
    ShowOnWindow(memory, layered_ ? whole : rect.intersected(whole), layered_);
}

void FileNode::RenderStaticLayer()
{
    if (!currentPage_ || backBuffer_.isNull())
        return;
    Clear(backBuffer_);
    // The picture holds the background and the unselected objects below the first selected one.
    const int live = layers_.Compose(currentPage_, backBuffer_);
    QPainter p(&backBuffer_);
    p.setRenderHint(QPainter::Antialiasing);
    const ObjectList& objects = currentPage_->Objects();
    // Only unselected objects go into the back buffer, so the buffer holds the static part and
    // RenderSelectedLayer adds the selection on each frame without redrawing the rest.
    for (size_t i = size_t(live); i < objects.size(); ++i)
        if (objects[i]->GetState() == StateNormal)
            objects[i]->Draw(p);
}

void FileNode::RenderSelectedLayer()
{
    if (!currentPage_ || backBuffer_.isNull() || !HasWindow())
        return;
    // Drawn on a copy so the back buffer keeps only the static layer for the next frame.
    QImage copy = backBuffer_.copy();
    {
        QPainter p(&copy);
        p.setRenderHint(QPainter::Antialiasing);
        currentPage_->DrawSelected(p);
    }
    Present(copy);
}

void FileNode::ShowRubberBand(int x1, int y1, int x2, int y2)
{
    if (!HasWindow() || backBuffer_.isNull())
        return;
    QImage copy = backBuffer_.copy();
    {
        QPainter p(&copy);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(255, 0, 0, 255), 1.0);
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Built from the smaller corner and the absolute sizes, so a band dragged from (50, 80) to
        // (10, 20) becomes a rect at (10, 20) of 40 by 60.
        p.drawRect(QRectF(std::min(x1, x2), std::min(y1, y2), std::abs(x1 - x2), std::abs(y1 - y2)));
    }
    Present(copy);
}

void FileNode::PlayTransition()
{
    if (!currentPage_ || !HasWindow())
        return;
    const int effect = currentPage_->GetTransitionEffect();
    const int step = transition::StepOf(effect);
    // A step of 0 means the page's effect plays nothing.
    if (step == 0)
        return;
    const QSize size = GetClientSize();
    if (size.isEmpty())
        return;
    QImage newPicture = pixels::CreatePicture(size, PixelRatio());
    {
        QPainter p(&newPicture);
        RenderPage(p);
    }
    // The back buffer still holds the page shown before the switch.
    QImage oldPicture = backBuffer_.isNull() ? QImage() : backBuffer_;
    const QRect area(QPoint(0, 0), size);
    transition::Play(
        effect, oldPicture, newPicture, area, transition::kFrameDelayMs, step,
        [this, &area](const QImage& window) { ShowOnWindow(window, area, false); },
        [this](int ms) { TransitionWait(ms); });
}
