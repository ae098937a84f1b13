#pragma once
// The lasso eraser: a loop drawn in window pixels that removes every object it encloses
// and every object whose box it crosses.

#include "types.h"

#include <QImage>
#include <QPoint>

#include <vector>

class FileNode;
class PageNode;

class LassoPath {
public:
    void AddPoint(int x, int y) { points_.push_back(PointI(x, y)); }
    void Clear() { points_.clear(); }
    const std::vector<PointI>& GetPoints() const { return points_; }

    // The box of the last four points (of all when there are four or fewer), grown by
    // 5 pixels on every side: the part of the window a new piece of the loop touches.
    RectLTRB GetBounds() const;
    // Removes every visible, unlocked object whose four transformed corners lie inside
    // the closed loop, or whose transformed box the loop's line touches (a point of it or
    // a piece between two points). Returns the number removed; the caller redraws.
    int EraseObjects(PageNode* page) const;
    // Draws the loop over the back buffer on the window: the whole picture on a layered
    // window, otherwise only the area of GetBounds (earlier parts stay on the window).
    void Draw(FileNode* window, const QImage* backBuffer) const;
    // The picture Draw shows and where it goes on the window.
    QImage ComposeLoop(const QImage& backBuffer, bool layered, QPoint& at) const;

    int GetPenWidth() const { return penWidth_; }
    Color GetColor() const { return color_; }

private:
    std::vector<PointI> points_;
    int penWidth_ = 7;
    Color color_{255, 125, 125, 125};
};
