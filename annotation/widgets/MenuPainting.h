#pragma once
// Drawing and measuring shared by the windowless popup menu and the menu windows.

#include "WidgetEvents.h"

#include <QFont>
#include <QPainter>

#include <memory>
#include <vector>

using MenuItemList = std::vector<std::unique_ptr<MenuItem>>;

struct MenuColors {
    Color text = Color(255, 0, 0, 0);
    Color hover;
    Color background = Color(255, 255, 255, 255);
    Color frame = Color(255, 0, 0, 0);
};

// "Tahoma", regular, size in points.
QFont MenuFont(float size);
// Widest measured item text and the first item's measured height.
QSize MeasureMenuItems(const MenuItemList& items, const QFont& font);
// Index of the first item whose rectangle holds the point, -1 for none.
int HitMenuItem(const MenuItemList& items, int x, int y);
// Item rows, hover fill, check marks, submenu triangles and texts. Coordinates are the
// items' own minus origin. triangleInset < 0 means a third of the item height; it is never more than that.
void PaintMenuItems(QPainter& g, const MenuItemList& items, int hoverIndex, const QFont& font,
                    const MenuColors& colors, QPoint origin, int triangleInset);
