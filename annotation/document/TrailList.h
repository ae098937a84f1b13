#pragma once
// The motion path: a grey trail of timed points that becomes the path of the page's
// first animation step.

#include "PenNode.h"
#include "types.h"

#include <QImage>

class FileNode;

class CTrailList {
public:
    // Appends a point taken now (pen-down flag 1).
    void AddPoint(int x, int y);
    void RemoveAll() { points_.clear(); }
    // Appends a copy of every point to the list.
    void CopyTo(PointList& list) const;
    const PointList& GetPoints() const { return points_; }

    // Draws the trail over a copy of the whole back buffer and shows it on the window.
    void Draw(FileNode* window, const QImage* backBuffer) const;
    QImage ComposeTrail(const QImage& backBuffer) const;

    int GetPenWidth() const { return penWidth_; }
    Color GetColor() const { return color_; }

private:
    PointList points_;
    int penWidth_ = 5;
    Color color_{255, 125, 125, 125};
};
