/*
 * Free functions shared by the menus: the Tahoma font, measurement of item texts, hit testing by
 * item rectangle and drawing of rows. PaintMenuItems saves and restores the painter, so the
 * caller's pen, brush and hints survive. It subtracts origin from every rectangle, so one item
 * list can be drawn on surfaces with different offsets.
 */
#include "MenuPainting.h"

#include "BaseHelpers.h"

#include <QPainterPath>

#include <algorithm>

QFont MenuFont(float size)
{
    return FontSpec::FromPoints(QStringLiteral("Tahoma"), size).toQFont();
}

QSize MeasureMenuItems(const MenuItemList& items, const QFont& font)
{
    int widest = 0;
    for (const auto& item : items)
        widest = std::max(widest, MeasureText(item->text, font, RectLTRB()).width());
    // Only the first item sets the height; an empty list measures 0 by 0.
    const int firstHeight = items.empty() ? 0 : MeasureText(items.front()->text, font, RectLTRB()).height();
    return {widest, firstHeight};
}

int HitMenuItem(const MenuItemList& items, int x, int y)
{
    // Where rectangles overlap, the first item in list order wins.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->rect.PtInRect({x, y}))
            return int(i);
    return -1;
}

void PaintMenuItems(QPainter& g, const MenuItemList& items, int hoverIndex, const QFont& font,
                    const MenuColors& colors, QPoint origin, int triangleInset)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    auto local = [&](const RectLTRB& r) {
        return QRectF(r.left - origin.x(), r.top - origin.y(), r.Width(), r.Height());
    };
    // An out-of-range hover index, such as -1, draws no fill.
    if (hoverIndex >= 0 && hoverIndex < int(items.size()))
        g.fillRect(local(items[size_t(hoverIndex)]->rect), colors.hover.toQColor());
    g.setFont(font);
    const QColor textColor = colors.text.toQColor();
    QColor faded = textColor;
    // Disabled text is drawn at alpha 100 of 255.
    faded.setAlpha(100);
    const QFontMetricsF fm(font);
    for (const auto& item : items) {
        const QRectF r = local(item->rect);
        const double l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(colors.frame.toQColor(), 1.0));
        g.drawRect(r);
        if (item->checked) {
            g.setPen(QPen(textColor, 2.0));
            // The check mark is two strokes: down from (l+5, t+10) to (l+10, b-8), then up to
            // (l+15, t+5).
            g.drawLine(QPointF(l + 5, t + 10), QPointF(l + 10, b - 8));
            g.drawLine(QPointF(l + 10, b - 8), QPointF(l + 15, t + 5));
        }
        if (item->hasSubmenu) {
            // A fixed inset past a third of a short row would flatten the triangle to a dash.
            const double third = double(item->rect.Height() / 3);
            const double k = triangleInset >= 0 ? std::min(double(triangleInset), third) : third;
            QPainterPath tri;
            tri.moveTo(rr - 12, t + k);
            tri.lineTo(rr - 12, b - k);
            // The tip is at the row's integer midpoint, 7 pixels right of the triangle's base.
            tri.lineTo(rr - 5, double((item->rect.top + item->rect.bottom) / 2 - origin.y()));
            tri.closeSubpath();
            g.setPen(QPen(textColor, 2.0));
            g.setBrush(textColor);
            g.drawPath(tri);
            // The brush is reset so the next row's frame is drawn unfilled.
            g.setBrush(Qt::NoBrush);
        }
        g.setPen(item->enabled ? textColor : faded);
        // The text box starts at (l + 20, t + 2); glyphs sit a sixth of an em inside it.
        const double pad = (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0) / 6.0;
        g.drawText(QPointF(l + 20 + pad, t + 2 + fm.ascent()), item->text);
    }
    g.restore();
}
