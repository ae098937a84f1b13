#pragma once
// What the physics, motion-game and chemistry figures share: the inner rectangle their
// builders work in, the edge handles on the transformed frame, the round handles and the
// outline text of their scale labels.

#include "PathBuilder.h"
#include "PenNode.h"

#include <QFont>
#include <QPoint>
#include <QRectF>
#include <QString>

namespace subject {

// Handle codes shared by the subject figures.
enum : int { HandleLeft = 100, HandleTop = 101, HandleRight = 102, HandleBottom = 103, HandleAdjust = 104,
             HandleAdjust2 = 105, HandleGo = 106 };

// Coordinates beyond this are on no page; a figure there builds nothing, so the builders'
// arithmetic stays in range whatever a stored record holds.
inline constexpr int kMaxCoordinate = 1 << 22;

struct Inner {
    int l = 0, t = 0, r = 0, b = 0;
};

// The bounds inset by 5 on every side; false when that leaves no positive size or the
// figure lies outside any page.
bool InnerRect(const RectXYWH& bounds, Inner& out);
// Bounds that enclose a builder's rectangle grown by 5 again.
RectXYWH OuterBounds(const Inner& in);

// Integer midpoint of a transformed frame edge: 0 left, 1 top, 2 right, 3 bottom.
QPoint EdgeMidpoint(const PenNode& node, int edge);
// Square of side s around c (integer halves).
RectLTRB HandleSquare(QPoint c, int s);
// Square of w x h centred on c.
RectLTRB HandleBox(QPoint c, int w, int h);
QPoint Truncated(QPointF p);

// A white disc with a 1-pixel opaque blue outline in the square.
void DrawHandle(QPainter& dc, const RectLTRB& square);

// Scale labels: "Times New Roman" (Liberation Serif) regular at em pixels, vertically centred in the
// rectangle, centred or left aligned.
void AddLabel(PathBuilder& path, const QString& text, const QRectF& rect, double em, bool centred);

} // namespace subject
