#pragma once
// Drawing helpers shared by the bars, menus, dialogs and drawable objects: new pictures and
// fonts, skins with fixed borders, text in a rectangle or in a path, and presenting a
// picture on a self-drawn window.

#include "types.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

class QPainter;

// A window that shows a composed picture with per-pixel alpha.
class ILayeredSurface {
public:
    virtual ~ILayeredSurface() = default;
    virtual void Present(const QImage& picture) = 0;
};

// A transparent 32-bit ARGB picture of that size (premultiplied, as QPainter draws fastest).
QImage CreateArgbBitmap(int width, int height);
// "Times New Roman", regular, size in points.
QFont CreateTimesFont(float size);
// The line of the program's message box that names a file: the path's file name, its middle
// left out where it and the tail would not fit the box's line of about 200 pixels.
QString MessageBoxFileLine(const QString& path, const QString& tail = {});
// Shows the picture on the window; nothing without a window or picture.
void UpdateLayered(ILayeredSurface* window, const QImage& picture);

// The (source, destination) rectangles of a skin drawn with fixed borders, in drawing
// order. Parts whose source or destination would be empty or negative are left out.
std::vector<std::pair<QRect, QRect>> NineGridParts(QSize image, const RectLTRB& rect, int leftSplit, int topSplit,
                                                   int rightSplit, int bottomSplit);
// Splits are measured from the rectangle's left and top: the borders are leftSplit and
// topSplit pixels of the image, and its last (W - rightSplit) columns and (H - bottomSplit)
// rows; the middle parts stretch.
void DrawImageNineGrid(QPainter& g, const QImage& image, const RectLTRB& rect, int leftSplit, int topSplit,
                       int rightSplit, int bottomSplit);

// Text vertically centred in the rectangle, horizontally centred or at the near edge.
void DrawTextInRectEx(QPainter& g, Color color, const QString& text, const QFont& font, const RectLTRB& rect,
                      bool centred);
void DrawTextInRect(QPainter& g, Color color, const QString& text, float size, const RectLTRB& rect,
                    bool centred);
// Adds the text's outlines to the path in a Times font whose em size is size path units.
void AddTextToPath(QPainterPath& path, const QString& text, float size, const RectLTRB& rect, bool centred);
void DrawTextBlock(QPainterPath& path, const QString& text, float size, const RectLTRB& rect, bool centred);
