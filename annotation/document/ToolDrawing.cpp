// Showing the cover eraser's frame, the lasso and the motion path on the window.
#include "Erasers.h"
#include "FileNode.h"
#include "LassoPath.h"
#include "PixelRatio.h"
#include "TrailList.h"

namespace {

// A piece of the window's picture goes straight onto the window; the whole picture of a
// layered window goes through its per-pixel alpha.
void ShowPicture(FileNode* window, const QImage& picture, QPoint at, bool layered)
{
    if (picture.isNull())
        return;
    if (layered)
        window->ShowOnWindow(picture, pixels::LogicalRect(picture), true);
    else
        window->DrawOnWindow(picture, at);
}

} // namespace

void CoverEraser::Draw(FileNode* window, const QImage* backBuffer) const
{
    if (!window || !backBuffer || backBuffer->isNull() || !window->HasWindow())
        return;
    const bool layered = window->IsLayered();
    QPoint at;
    ShowPicture(window, ComposeFrame(*backBuffer, layered, at), at, layered);
}

void LassoPath::Draw(FileNode* window, const QImage* backBuffer) const
{
    if (!window || !backBuffer || backBuffer->isNull() || !window->HasWindow())
        return;
    const bool layered = window->IsLayered();
    QPoint at;
    ShowPicture(window, ComposeLoop(*backBuffer, layered, at), at, layered);
}

void CTrailList::Draw(FileNode* window, const QImage* backBuffer) const
{
    if (!window || !backBuffer || backBuffer->isNull() || !window->HasWindow())
        return;
    const QImage picture = ComposeTrail(*backBuffer);
    window->ShowOnWindow(picture, pixels::LogicalRect(picture), window->IsLayered());
}
