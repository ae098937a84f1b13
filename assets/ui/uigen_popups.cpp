// The pen popups' skins, the slider thumb, the about picture, the cover pattern and the
// help file of function tips.

#include "FunctionTable.h"
#include "uigen_common.h"

#include <QFont>
#include <QLinearGradient>
#include <QPageSize>
#include <QPdfWriter>

namespace uigen {

namespace {

// Antialiasing is on for shapes and text. `ColorSkin` switches shape antialiasing off while it
// draws its swatches.
void Smooth(QPainter& g)
{
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
}

// The popups' common panel: opaque, so every pixel takes clicks.
void Panel(QPainter& g, int w, int h)
{
    // The outline is inset by 0.75, half the 1.5 pen, so the whole stroke stays inside the w × h
    // image.
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(250, 252, 255));
    fill.setColorAt(1, QColor(226, 234, 246));
    g.setPen(QPen(kFrame, 1.5));
    g.setBrush(fill);
    g.drawPath(Rounded(QRectF(0.75, 0.75, w - 1.5, h - 1.5), 6));
}

void Cell(QPainter& g, QRectF r)
{
    g.setPen(QPen(QColor(170, 186, 210), 1));
    g.setBrush(QColor(255, 255, 255));
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it renders crisp.
    g.drawPath(Rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), 3));
}

// The six preset cells of the width and transparency popups.
constexpr QRect kPresetCells[6] = {QRect(12, 59, 29, 32),  QRect(44, 59, 29, 32),  QRect(76, 59, 29, 32),
                                   QRect(108, 59, 29, 32), QRect(140, 59, 29, 32), QRect(172, 59, 29, 32)};

void Track(QPainter& g)
{
    // The slider's rectangle is (12, 32) to (202, 52): the groove runs along its middle.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(150, 165, 190));
    g.drawPath(Rounded(QRectF(12, 40, 190, 4), 2));
}

} // namespace

// Draws the panel and groove, then a sample line in each of the six preset cells. The flat cap
// keeps each line's length exact. The first cell (12–40 across) gets a line from x 17 to 36 at y
// 74.5.
QImage LineWidthSkin(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    Panel(g, w, h);
    Track(g);
    const int widths[6] = {1, 3, 5, 9, 15, 20};
    for (int i = 0; i < 6; ++i) {
        const QRect c = kPresetCells[i];
        Cell(g, c);
        g.setPen(QPen(kInk, widths[i], Qt::SolidLine, Qt::FlatCap));
        const double y = c.center().y() + 0.5;
        g.drawLine(QPointF(c.left() + 5, y), QPointF(c.right() - 4, y));
    }
    return image;
}

QImage TransparencySkin(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    Panel(g, w, h);
    Track(g);
    // The integer alpha is 255 − 255·p/100. For p = 1 that is 255 − 2 = 253; p = 30 gives 179; p =
    // 100 gives 0, leaving only the checker visible.
    const int percents[6] = {1, 30, 50, 70, 90, 100};
    for (int i = 0; i < 6; ++i) {
        const QRect c = kPresetCells[i];
        Cell(g, c);
        const QRect inner = c.adjusted(4, 4, -4, -4);
        // A checker behind the colour shows how much of the page would shine through.
        for (int y = inner.top(); y <= inner.bottom(); y += 4)
            for (int x = inner.left(); x <= inner.right(); x += 4)
                g.fillRect(QRect(x, y, 4, 4).intersected(inner),
                           ((x - inner.left()) / 4 + (y - inner.top()) / 4) % 2 ? QColor(200, 200, 200) : Qt::white);
        g.fillRect(inner, QColor(30, 80, 170, 255 - 255 * percents[i] / 100));
    }
    return image;
}

// A left-to-right gradient is outlined inset by 1.5, so the 1-pixel pen lies fully inside the
// image.
QImage SliderThumb(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    QLinearGradient fill(0, 0, w, 0);
    fill.setColorAt(0, QColor(120, 170, 240));
    fill.setColorAt(1, QColor(50, 100, 180));
    g.setPen(QPen(QColor(30, 60, 120), 1));
    g.setBrush(fill);
    g.drawPath(Rounded(QRectF(1.5, 1.5, w - 3, h - 3), 4));
    return image;
}

namespace {

// The style tab starts at x 65, where the cap tab ends.
constexpr QRect kStyleTab(65, 11, 61, 19);
constexpr QRect kCapTab(6, 11, 60, 19);
// Row `i` runs from `tops[i]` to `tops[i + 1]`, so only 0 to 6 are valid. Rows are mostly 23 high;
// row 5 is 24 and row 6 is 22.
QRect StyleRow(int i)
{
    const int tops[8] = {33, 56, 79, 102, 125, 148, 172, 194};
    return QRect(7, tops[i], 117, tops[i + 1] - tops[i]);
}

void Tabs(QPainter& g, bool capPage)
{
    for (int t = 0; t < 2; ++t) {
        const bool cap = t == 1;
        const QRect r = cap ? kCapTab : kStyleTab;
        const bool on = cap == capPage;
        g.setPen(QPen(kFrame, 1));
        g.setBrush(on ? QColor(255, 255, 255) : QColor(205, 215, 232));
        // Each tab's bottom is extended by 2, so it reaches the separator drawn at y 31.5. The tab
        // of the shown page is white; the other is blue-grey.
        g.drawPath(Rounded(QRectF(r).adjusted(0.5, 0.5, -0.5, 2), 4));
    }
    g.setPen(QPen(kFrame, 1));
    g.drawLine(QPointF(6, 31.5), QPointF(125, 31.5));
}

void Head(QPainter& g, QPointF tip, QPointF from, bool open)
{
    // A copy of the line from `tip` toward `from`, cut to length 10 and turned ±25°, gives the two
    // barb points. An open head is a bare polyline; a closed one is a filled triangle. Both use
    // the pen already set.
    QLineF back(tip, from);
    back.setLength(10);
    QLineF left = back, right = back;
    left.setAngle(back.angle() + 25);
    right.setAngle(back.angle() - 25);
    QPainterPath head;
    head.moveTo(left.p2());
    head.lineTo(tip);
    head.lineTo(right.p2());
    if (open) {
        g.setBrush(Qt::NoBrush);
        g.drawPath(head);
    } else {
        head.closeSubpath();
        g.setBrush(kInk);
        g.drawPath(head);
    }
}

} // namespace

QImage LineStyleSkin(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    Panel(g, w, h);
    Tabs(g, false);
    const Qt::PenStyle styles[7] = {Qt::NoPen,         Qt::SolidLine,      Qt::DashLine,      Qt::DotLine,
                                    Qt::DashDotLine,   Qt::DashDotLine,    Qt::DashDotDotLine};
    for (int i = 0; i < 7; ++i) {
        const QRect r = StyleRow(i);
        const double y = r.center().y() + 0.5;
        // Row 0 is the `NoPen` entry. Rows 1 to 6 use the style at the same index, and row 5 is
        // drawn 4 wide instead of 3.
        if (i == 0) {
            // Invisible: a faint outline of where the line would be.
            g.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
            g.drawLine(QPointF(17, y), QPointF(114, y));
            continue;
        }
        QPen pen(kInk, i == 5 ? 4 : 3, styles[i], Qt::FlatCap);
        g.setPen(pen);
        g.drawLine(QPointF(17, y), QPointF(114, y));
    }
    return image;
}

QImage LineCapSkin(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    Panel(g, w, h);
    Tabs(g, true);
    for (int i = 0; i < 7; ++i) {
        const QRect r = StyleRow(i);
        const double y = r.center().y() + 0.5;
        const QPointF a(20, y), b(111, y);
        g.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        g.drawLine(a, b);
        // Row 0 keeps the plain line. Rows 1 to 6 add ends: filled, open, a diamond or a dot at
        // the start, with one or two heads.
        switch (i) {
        case 1: Head(g, b, a, false); break;
        case 2: Head(g, b, a, false); Head(g, a, b, false); break;
        case 3: Head(g, b, a, true); break;
        case 4: Head(g, b, a, true); Head(g, a, b, true); break;
        case 5: {
            Head(g, b, a, false);
            QPainterPath diamond;
            diamond.moveTo(a.x() - 6, y);
            diamond.lineTo(a.x(), y - 5);
            diamond.lineTo(a.x() + 6, y);
            diamond.lineTo(a.x(), y + 5);
            diamond.closeSubpath();
            g.setBrush(kInk);
            g.drawPath(diamond);
            break;
        }
        case 6:
            Head(g, b, a, false);
            g.setBrush(kInk);
            g.drawEllipse(a, 5, 5);
            break;
        default: break;
        }
    }
    return image;
}

namespace {

// The colour popup's swatches, red, green, blue, in palette order.
constexpr int kSwatches[20][3] = {
    {6, 7, 7},       {90, 90, 91},    {129, 130, 130}, {175, 175, 176}, {255, 255, 255},
    {236, 34, 42},   {253, 241, 7},   {39, 178, 81},   {6, 164, 232},   {67, 76, 205},
    {164, 77, 166},  {253, 175, 202}, {237, 227, 178}, {181, 229, 35},  {154, 217, 234},
    {114, 148, 191}, {199, 191, 231}, {137, 6, 28},    {253, 129, 45},  {253, 201, 21},
};
// The second number of each pair is exclusive; `ColorSkin` subtracts 1 to get the cell's last
// pixel.
constexpr int kLeftColumns[5][2] = {{11, 30}, {33, 52}, {55, 74}, {77, 96}, {99, 118}};
constexpr int kRightColumns[5][2] = {{137, 156}, {159, 179}, {182, 200}, {203, 222}, {225, 244}};
constexpr int kRows[4][2] = {{38, 56}, {59, 78}, {81, 100}, {103, 122}};

void Button(QPainter& g, QRect r)
{
    QLinearGradient fill(0, r.top(), 0, r.bottom());
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(214, 226, 242));
    g.setPen(QPen(kFrame, 1));
    g.setBrush(fill);
    g.drawPath(Rounded(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4));
}

} // namespace

QImage ColorSkin(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    Panel(g, w, h);
    g.setPen(QPen(kFrame, 1));
    g.drawLine(QPointF(127.5, 10), QPointF(127.5, h - 10));
    // Each swatch fills its cell exactly: what is under the pointer is what is applied.
    g.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& columns : {kLeftColumns, kRightColumns}) {
        // Both palettes use the same 20 swatches. `n % 5` picks the column and `n / 5` the row: n
        // = 7 gives column 2, row 1, the left cell (55, 59)–(73, 77).
        for (int n = 0; n < 20; ++n) {
            const QRect cell(QPoint(columns[n % 5][0], kRows[n / 5][0]),
                             QPoint(columns[n % 5][1] - 1, kRows[n / 5][1] - 1));
            g.setPen(Qt::NoPen);
            g.setBrush(QColor(kSwatches[n][0], kSwatches[n][1], kSwatches[n][2]));
            g.drawRect(cell);
            // A grey frame just outside keeps the white swatch visible.
            g.setPen(QPen(QColor(150, 160, 180), 1));
            g.setBrush(Qt::NoBrush);
            g.drawRect(cell.adjusted(-1, -1, 0, 0));
        }
    }
    // Antialiasing is turned back on for the rounded buttons.
    g.setRenderHint(QPainter::Antialiasing, true);
    Button(g, QRect(QPoint(11, 125), QPoint(117, 145)));
    Button(g, QRect(QPoint(11, 149), QPoint(117, 169)));
    Button(g, QRect(QPoint(137, 125), QPoint(242, 145)));
    Button(g, QRect(QPoint(137, 149), QPoint(242, 169)));
    return image;
}

QImage AboutPicture(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(250, 252, 255));
    fill.setColorAt(1, QColor(206, 222, 244));
    g.setPen(QPen(kFrame, 2));
    g.setBrush(fill);
    g.drawPath(Rounded(QRectF(1, 1, w - 2, h - 2), 14));
    // `save`/`restore` keep the logo's translation from shifting the title drawn next.
    g.save();
    g.translate(30, 40);
    DrawLogoMark(g);
    g.restore();
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    g.setFont(title);
    g.setPen(kInk);
    g.drawText(QRectF(110, 40, w - 130, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Inkora"));
    // The words below the name are the program's, in the language of the day.
    return image;
}

QImage CoverPattern(int w, int h)
{
    // RGB32 carries no alpha, so the tile is fully opaque from its grey fill.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(168, 172, 178));
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(196, 200, 206), 3));
    // Diagonal stripes that join across the tile's edges.
    for (int d = -h; d < w + h; d += 16)
        g.drawLine(QPointF(d, 0), QPointF(d + h, h));
    return image;
}

bool WriteHelp(const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At resolution 72 one unit is one point, so an A4 page is 842 units high, matching
    // `pageHeight`.
    pdf.setResolution(72);
    pdf.setTitle(QStringLiteral("Inkora help"));
    QPainter g;
    // Returns false if painting can't start; otherwise the result is whatever `end` reports.
    if (!g.begin(&pdf))
        return false;
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(20);
    heading.setBold(true);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(11);
    const int pageHeight = 842, margin = 50;
    int y = margin;
    g.setFont(heading);
    g.drawText(QPoint(margin, y + 20), QStringLiteral("Inkora: the toolbar's functions"));
    y += 50;
    g.setFont(body);
    for (const FunctionEntry& f : kFunctions) {
        // A new page starts once y passes 792. The first page holds 44 entries (y 100 to 788);
        // each later page holds 47 (y 50 to 786).
        if (y > pageHeight - margin) {
            pdf.newPage();
            y = margin;
        }
        g.drawText(QPoint(margin, y), QString::number(f.id));
        g.drawText(QPoint(margin + 50, y), QString::fromUtf8(f.tip));
        y += 16;
    }
    return g.end();
}

} // namespace uigen
