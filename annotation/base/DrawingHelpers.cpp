/*
 * Creates pictures and fonts for drawing, cuts a skin image into fixed borders and stretched
 * middles, and lays text out in a rectangle. Text goes either through a QPainter or as outlines
 * into a QPainterPath. NineGridParts computes the pairs of source and destination rectangles, and
 * DrawImageNineGrid only paints them. DrawTextInRectEx and AddTextToPath share one line layout,
 * LayoutLines, which differs only in what it does with each placed line. The same layout is used
 * whether lines are drawn or added to a path.
 */
#include "DrawingHelpers.h"

#include "BaseHelpers.h"
#include "DrawingAdapter.h"
#include "ProgramFonts.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>

QImage CreateArgbBitmap(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the fill is needed for the picture to start
    // fully transparent. A width or height of zero or less gives a null image instead, which
    // callers can test with isNull.
    image.fill(Qt::transparent);
    return image;
}

QFont CreateTimesFont(float size)
{
    return FontSpec::FromPoints(QStringLiteral("Times New Roman"), size).toQFont();
}

QString MessageBoxFileLine(const QString& path, const QString& tail)
{
    // The name and the tail share these 200 pixels; the tail is never shortened.
    constexpr int kLineWidth = 200;
    constexpr float kBoxFontSize = 11.0f;
    const QString name = QFileInfo(path).fileName();
    // Fonts are measured only with a GUI application.
    if (!qGuiApp)
        return name + tail;
    const QFontMetrics metrics(CreateTimesFont(kBoxFontSize));
    // For example, a tail 50 pixels wide leaves the name 150 pixels, and a longer name loses its
    // middle to an ellipsis.
    return metrics.elidedText(name, Qt::ElideMiddle, kLineWidth - metrics.horizontalAdvance(tail)) + tail;
}

void UpdateLayered(ILayeredSurface* window, const QImage& picture)
{
    if (!window || picture.isNull())
        return;
    window->Present(picture);
}

std::vector<std::pair<QRect, QRect>> NineGridParts(QSize image, const RectLTRB& rect, int s, int t, int r, int b)
{
    std::vector<std::pair<QRect, QRect>> parts;
    const int iw = image.width();
    const int ih = image.height();
    const int L = rect.left;
    const int T = rect.top;
    const int W = rect.Width();
    const int H = rect.Height();
    // The right and bottom splits are offsets from the rectangle's left and top edges, so the
    // border is what lies beyond them. For example, W = 100 and r = 90 give a right border 10
    // pixels wide, taken from the image's last 10 columns.
    const int rightW = W - r;    // right border width
    const int bottomH = H - b;   // bottom border height
    // Every part passes through this check, so the result holds only rectangles that can be drawn
    // from inside the image.
    auto add = [&](int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh) {
        // A skin smaller than its borders would read outside the image.
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || sx < 0 || sy < 0 || sx + sw > iw || sy + sh > ih)
            return;
        parts.emplace_back(QRect(sx, sy, sw, sh), QRect(dx, dy, dw, dh));
    };
    // Parts come column by column: left, then right, then middle. Within each column the order is
    // top, bottom, then the stretched middle row. A zero left split leaves out the whole left
    // column.
    if (s != 0) {
        if (t != 0)
            add(0, 0, s, t, L, T, s, t);
        if (b < H)
            add(0, ih - bottomH, s, bottomH, L, T + b, s, bottomH);
        if (t < b)
            add(0, t, s, ih - bottomH - t, L, T + t, s, b - t);
    }
    if (r < W) {
        if (t != 0)
            add(iw - rightW, 0, rightW, t, L + r, T, rightW, t);
        if (b < H)
            add(iw - rightW, ih - bottomH, rightW, bottomH, L + r, T + b, rightW, bottomH);
        if (t < b)
            add(iw - rightW, t, rightW, ih - bottomH - t, L + r, T + t, rightW, b - t);
    }
    // For example, take a 30×30 image, a 100×50 rectangle at (0,0), and s = 10, t = 10, r = 90, b
    // = 40. The middle source is 10 pixels wide (30 − 10 − 10) and is stretched to 80 pixels (r −
    // s). The middle row's 10 source rows stretch to 30 (b − t).
    if (s < r) {
        const int midW = iw - rightW - s;
        if (t != 0)
            add(s, 0, midW, t, L + s, T, r - s, t);
        if (b < H)
            add(s, ih - bottomH, midW, bottomH, L + s, T + b, r - s, bottomH);
        if (t < b)
            add(s, t, midW, ih - bottomH - t, L + s, T + t, r - s, b - t);
    }
    return parts;
}

void DrawImageNineGrid(QPainter& g, const QImage& image, const RectLTRB& rect, int leftSplit, int topSplit,
                       int rightSplit, int bottomSplit)
{
    if (image.isNull())
        return;
    // QPainter scales each source rectangle to fill its destination.
    for (const auto& [src, dst] : NineGridParts(image.size(), rect, leftSplit, topSplit, rightSplit, bottomSplit))
        g.drawImage(QRectF(dst), image, QRectF(src));
}

namespace {

// Lines of a text as the text layout draws them: LF breaks lines, CR is not drawn.
QStringList TextLines(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    return t.split(QLatin1Char('\n'));
}

qreal EmSize(const QFont& font)
{
    // A pixel size is used as is. Otherwise points are converted at 96 pixels per inch, so 12
    // points give 16 pixels.
    return font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF() * 96.0 / 72.0;
}

// Places each line in the layout box: centred, or after the sixth-of-an-em padding that
// the measured width carries on each side.
template <typename Fn>
void LayoutLines(const QString& text, const QFont& font, const QRectF& box, bool centred, Fn&& place)
{
    const QFontMetricsF fm(font);
    // LayoutLines uses this padding only for text that is not centred.
    const qreal pad = EmSize(font) / 6.0;
    const QStringList lines = TextLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const qreal lw = fm.horizontalAdvance(lines[i]);
        // For example, a 100-wide box and a 60-wide line give box.left() + 20. A line wider than
        // the box starts to the left of it.
        const qreal x = centred ? box.left() + (box.width() - lw) / 2.0 : box.left() + pad;
        // Each further line sits one line spacing lower, starting from the box's top plus the
        // ascent.
        const qreal baseline = box.top() + fm.ascent() + i * fm.lineSpacing();
        place(QPointF(x, baseline), lines[i]);
    }
}

} // namespace

void DrawTextInRectEx(QPainter& g, Color color, const QString& text, const QFont& font, const RectLTRB& rect,
                      bool centred)
{
    // Text that is not drawn is not measured either: the font may be of any size.
    if (text.isEmpty() || drawing::RouteText(font, g.combinedTransform()) == drawing::TextRoute::None)
        return;
    // The save and restore keep the render hints, font and pen from staying on the caller's
    // painter.
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    const QSize measured = MeasureText(text, font, rect);
    // Sides apart by more than an int holds (a damaged record) are measured in 64 bits.
    const int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
    // For example, top = 10, height = 50 and a measured height of 20 give y = 12 + 15 = 27. A text
    // taller than the rectangle starts 2 pixels below the top.
    int64_t y = int64_t(rect.top) + 2;
    if (measured.height() < height)
        y += (height - measured.height()) / 2;
    // The box is only as tall as the measured text, so the lines run downward from y.
    const QRectF box(rect.left, double(y), double(width), measured.height());
    g.setFont(font);
    g.setPen(color.toQColor());
    LayoutLines(text, font, box, centred, [&](QPointF at, const QString& line) { drawing::DrawText(g, at, line); });
    g.restore();
}

void DrawTextInRect(QPainter& g, Color color, const QString& text, float size, const RectLTRB& rect, bool centred)
{
    // This mode is set before DrawTextInRectEx saves the painter, so it is still set after the
    // call returns.
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    DrawTextInRectEx(g, color, text, CreateTimesFont(size), rect, centred);
}

void AddTextToPath(QPainterPath& path, const QString& text, float size, const RectLTRB& rect, bool centred)
{
    if (text.isEmpty() || !TextSizeShown(size))
        return;
    // The text is measured with an empty rectangle. Only the height of the result is used, for
    // vertical centring.
    const QSize measured = MeasureText(text, CreateTimesFont(size), RectLTRB());
    const double h = measured.height();
    double y = rect.top + 2;
    if (h < rect.Height())
        y = (rect.Height() - h) / 2.0 + rect.top + 2;
    QFont font(QStringLiteral("Times New Roman"));
    // The size is rounded to whole pixels: 11.4 gives 11 and 11.5 gives 12. Anything below 0.5
    // still gives 1.
    font.setPixelSize(std::max(1, int(size + 0.5f)));
    const QRectF box(rect.left, y, rect.Width(), h);
    LayoutLines(text, font, box, centred, [&](QPointF at, const QString& line) { path.addText(at, font, line); });
}

void DrawTextBlock(QPainterPath& path, const QString& text, float size, const RectLTRB& rect, bool centred)
{
    // Identical to AddTextToPath.
    AddTextToPath(path, text, size, rect, centred);
}
