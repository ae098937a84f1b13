#pragma once
// The rectangle eraser, which lifts the pen off the stroke points under its square, and
// the cover eraser, which scratches covers transparent under its square. Both follow
// the pointer in window pixels and work on one page at a time.

#include "types.h"

#include <QImage>
#include <QPoint>

class FileNode;
class IPenEventHandler;
class PageNode;
class PenNode;

// Whether an eraser square has to look at an object with these transformed bounds: a
// corner of either lies in the other, or the two simply overlap, so a square in the
// middle of a long thin stroke's box still finds the stroke.
bool EraserMeetsBounds(const RectLTRB& square, const RectXYWH& bounds);

// The square of an eraser: 30 by 30 at the origin until centred.
class EraserSquare {
public:
    // h = width / 2; the height follows the width (an odd width loses one pixel).
    void CenterOn(int x, int y);
    const RectLTRB& GetRect() const { return rect_; }

protected:
    RectLTRB rect_{0, 0, 30, 30};
};

class EraserRect : public EraserSquare {
public:
    explicit EraserRect(IPenEventHandler* owner) : owner_(owner) {}

    void SetSize(int n);
    // Sets pen-down flag 0 on every point of a visible, unlocked stroke (types 0 to 6,
    // also inside groups) whose transformed position lies in the square; the owner
    // redraws once when a point changed. Returns the number of points changed.
    int ErasePoints(PageNode* page);

    Color GetColor() const { return color_; }

private:
    int EraseObject(PenNode* object);

    Color color_{0xFF000000u};
    IPenEventHandler* owner_ = nullptr;
};

class CoverEraser : public EraserSquare {
public:
    explicit CoverEraser(IPenEventHandler* owner) : owner_(owner) {}

    // Makes the part of every visible, unlocked cover under the square transparent.
    // Returns the number of covers touched.
    int EraseCovers(PageNode* page);
    // Shows the square's frame over the back buffer: on a layered window the whole
    // picture, otherwise only the square with a 70-pixel margin (which wipes the frame
    // drawn at the previous position).
    void Draw(FileNode* window, const QImage* backBuffer) const;
    // The picture Draw shows and where it goes on the window.
    QImage ComposeFrame(const QImage& backBuffer, bool layered, QPoint& at) const;

    Color GetColor() const { return color_; }
    IPenEventHandler* GetOwner() const { return owner_; }
    static constexpr int kMargin = 70;

private:
    Color color_{0xFF000000u};
    IPenEventHandler* owner_ = nullptr;
};
