// Build-time generator of the annotation program's skins, button pictures and the toolbar
// layout files, all drawn from the geometry the widgets expect. Usage: uigen <UI folder>

#include "FunctionTable.h"
#include "GeneratedImages.h"
#include "uigen_common.h"
#include "uigen_pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Button pictures are square at this size, so the layout writes it as both width and height. Fixed
// column c sits at x = 8 + 35c (column 7 at 253), on row y 10 or 46. Group members start at x 290.
// The attribute buttons are placed back from 375: column -1 at 293, column -2 at 328.
constexpr int kButton = kButtonPictureSize;
constexpr int kRows[2] = {10, 46};
constexpr int kFixedLeft = 8;
constexpr int kFixedStep = 35;
constexpr int kGroupLeft = 290;
constexpr int kNarrowBar = 375;

using uigen::NewImage;
using uigen::Rounded;

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed open,
// encode or commit leaves any earlier file in place. The format follows the extension: "Cover.bmp"
// is written as BMP and everything else as PNG.
bool SaveImage(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    const char* format = path.endsWith(QLatin1String(".bmp")) ? "BMP" : "PNG";
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
        std::fprintf(stderr, "uigen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The bar: a rounded panel whose columns are alike between the end caps, so that the left
// part and the right end of the skin join without a seam wherever the bar is cut.
QImage BarSkin(int w, int h)
{
    // The panel is inset by 1.5 so the 2-pixel frame, centred on the path, stays inside the image.
    // The white line at y 4.5 is a highlight that stops 10 pixels short of each end.
    QImage image = NewImage(w, h);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(250, 252, 255, 240));
    fill.setColorAt(1, QColor(214, 226, 242, 240));
    const QRectF panel(1.5, 1.5, w - 3, h - 3);
    g.setPen(QPen(QColor(96, 126, 170), 2));
    g.setBrush(fill);
    g.drawPath(Rounded(panel, 10));
    g.setPen(QPen(QColor(255, 255, 255, 200), 1));
    g.drawLine(QPointF(10, 4.5), QPointF(w - 10, 4.5));
    return image;
}

// The half-pixel inset puts the 1-pixel frame on pixel centres so it draws crisp within the w x h
// picture.
QImage Backdrop(int w, int h, QColor fill, QColor frame)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(frame, 1));
    g.setBrush(fill);
    g.drawPath(Rounded(QRectF(0.5, 0.5, w - 1, h - 1), 6));
    return image;
}

// The mark is drawn for a 64 x 64 square, so the scale stretches it to w x h; at 64 x 64 the
// factor is 1.
QImage Logo(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(w / 64.0, h / 64.0);
    uigen::DrawLogoMark(g);
    return image;
}

// A menu skin: corners keep their size, edges and centre stretch. The rounded corners and
// the shadow stay within the bottom border, or the stretched middle would carry the curve.
QImage MenuSkin(int w, int h, int band, int border)
{
    // The radius must fit inside the fixed border: main border 40 gives min(8, 35) = 8, sub border
    // 10 gives min(8, 5) = 5. The shadow is drawn first, offset by (3, 4), so the face painted
    // next covers all but its right and bottom edges.
    const double radius = std::min(8, border - 5);
    QImage image = NewImage(w, h);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0, 40));
    g.drawPath(Rounded(QRectF(3, 4, w - 4, h - 4), radius + 1));
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(248, 250, 255));
    fill.setColorAt(1, QColor(236, 242, 252));
    g.setPen(QPen(QColor(96, 126, 170), 1.5));
    g.setBrush(fill);
    g.drawPath(Rounded(QRectF(1, 1, w - 5, h - 6), radius));
    QLinearGradient head(0, 0, 0, band);
    head.setColorAt(0, QColor(90, 140, 210));
    head.setColorAt(1, QColor(60, 105, 180));
    // The header shape is a rounded rectangle twice the band's height, clipped to the top band
    // rows. Only its top corners stay round and its lower edge is straight, at 16 rows for the
    // main menu and 9 for the sub.
    QPainterPath top = Rounded(QRectF(1.5, 1.5, w - 6, band * 2.0), radius - 1);
    QPainterPath clip;
    clip.addRect(QRectF(0, 0, w, band));
    g.setPen(Qt::NoPen);
    g.setBrush(head);
    g.drawPath(top.intersected(clip));
    return image;
}

QString Escape(const char* text)
{
    // Quotes, ampersands and angle brackets in a tip become entities, so the tip stays a valid
    // attribute value in the layout files.
    return QString::fromUtf8(text).toHtmlEscaped();
}

QString PictureName(int id)
{
    // For example, id 119 gives "F119.png", the name the picture loop in main saves under.
    return QStringLiteral("F%1.png").arg(id);
}

// The element of one button: tip, id, x, y, width, height and the four pictures (only the
// normal one exists; the backdrops give the other looks).
QString ButtonElement(const FunctionEntry& f, int x, int y)
{
    // %5 is filled once and used for both Width and Height. The element is left unclosed, so the
    // caller appends "/>" or ">" followed by member elements.
    return QStringLiteral("<Button Tip=\"%1\" Id=\"%2\" X=\"%3\" Y=\"%4\" Width=\"%5\" Height=\"%5\" "
                          "Normal=\"%6\" Down=\"\" Selected=\"\" Disabled=\"\"")
        .arg(Escape(f.tip)).arg(f.id).arg(x).arg(y).arg(kButton).arg(PictureName(f.id));
}

bool WriteText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    // The file replaces the target only if commit succeeds; the result reports that commit.
    return file.commit();
}

// Only group-0 entries become top-level buttons. "Pens" (column 2, row 0) lands at x 78, y 10, and
// "Transparency" (column -2, row 1) at x 328, y 46.
QString ToolBarLayout()
{
    QString xml;
    QTextStream out(&xml);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MainToolBar>\n";
    out << "  <Bar X=\"40\" Y=\"40\" Background=\"MainToolBarBk.png\">\n";
    for (const FunctionEntry& f : kFunctions) {
        if (f.group != 0)
            continue;
        int x = 0;
        if (f.column >= 0)
            x = kFixedLeft + f.column * kFixedStep;
        else
            x = f.column == -1 ? kNarrowBar - 82 : kNarrowBar - 47;
        const int y = kRows[f.row];
        out << "    " << ButtonElement(f, x, y);
        // Members are counted first so a button without a group is written self-closed rather than
        // as an empty element.
        int members = 0;
        for (const FunctionEntry& m : kFunctions)
            if (m.group == f.id)
                ++members;
        if (members == 0) {
            out << "/>\n";
            continue;
        }
        out << ">\n";
        int index = 0;
        for (const FunctionEntry& m : kFunctions) {
            if (m.group != f.id)
                continue;
            // Two buttons to a column, columns 35.6 pixels apart, as the bar widens.
            const int column = index / 2;
            // Member i goes to column i / 2 and row i % 2. The fifth member (index 4) is in column
            // 2, at x = 290 + floor(71.2) = 361, y 10. floor keeps the fractional step from
            // drifting by rounding each column.
            const int mx = kGroupLeft + int(std::floor(column * 35.6));
            out << "      " << ButtonElement(m, mx, kRows[index % 2]) << "/>\n";
            ++index;
        }
        out << "    </Button>\n";
    }
    out << "  </Bar>\n</MainToolBar>\n";
    return xml;
}

QString FunctionSet()
{
    QString xml;
    QTextStream out(&xml);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FunSet>\n";
    for (const FunctionEntry& f : kFunctions) {
        // Every entry is listed, including the other bars' functions. Their group of -1 is written
        // as 0, the same as the fixed buttons.
        out << "  <Function Id=\"" << f.id << "\" Tip=\"" << Escape(f.tip) << "\" Picture=\"" << PictureName(f.id)
            << "\" Group=\"" << (f.group > 0 ? f.group : 0) << "\"/>\n";
    }
    out << "</FunSet>\n";
    return xml;
}

// Group buttons that only open their group inside the main toolbar: no key of their own.
constexpr int kGroupOnlyIds[] = {10, 60, 80, 100, 110};

bool IsCustomKey(int id)
{
    // This is true for any id not in the group-only list: 10 gives false and 20 gives true. Ids
    // absent from the table are also true.
    return std::find(std::begin(kGroupOnlyIds), std::end(kGroupOnlyIds), id) == std::end(kGroupOnlyIds);
}

bool IsShownCustomKey(int id)
{
    // This is a plain membership test; the order of kShownCustomKeys does not matter here.
    return std::find(std::begin(kShownCustomKeys), std::end(kShownCustomKeys), id) != std::end(kShownCustomKeys);
}

// Every function key the custom-key bar can show, in the function table's order.
QString CustomKeys()
{
    QString xml;
    QTextStream out(&xml);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CustomToolBar>\n  <Bar>\n";
    for (const FunctionEntry& f : kFunctions) {
        if (!IsCustomKey(f.id))
            continue;
        // Keys get X and Y of 0, and Show is 1 only for the ids in kShownCustomKeys.
        out << "    <Key Tip=\"" << Escape(f.tip) << "\" Id=\"" << f.id << "\" X=\"0\" Y=\"0\" Width=\"" << kButton
            << "\" Height=\"" << kButton << "\" Normal=\"" << PictureName(f.id)
            << "\" Down=\"\" Selected=\"\" Disabled=\"\" Show=\"" << (IsShownCustomKey(f.id) ? 1 : 0) << "\"/>\n";
    }
    out << "  </Bar>\n</CustomToolBar>\n";
    return xml;
}

QString Profiles()
{
    QString keys;
    // The ids follow the table's order, not kShownCustomKeys, and each is followed by '_'. This
    // gives "119_20_115_117_118_71_".
    for (const FunctionEntry& f : kFunctions)
        if (IsCustomKey(f.id) && IsShownCustomKey(f.id))
            keys += QString::number(f.id) + QLatin1Char('_');
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UserConfig CurName=\"Administer\">\n"
                          "  <User Name=\"Administer\" DefPath=\"Velmora\" Keys=\"%1\"/>\n</UserConfig>\n")
        .arg(keys);
}

// The custom-key bar's body: a panel over the left 40 columns whose colour changes across,
// never down, so that its stretched rows join without a seam.
void KeysBody(QPainter& g, int h, bool roundTop, bool roundBottom)
{
    // The gradient runs across the 40 key columns only, so every row is identical and stretching
    // rows adds no banding.
    QLinearGradient fill(0, 0, 40, 0);
    fill.setColorAt(0, QColor(214, 226, 242, 240));
    fill.setColorAt(1, QColor(246, 249, 255, 240));
    const double r = 8;
    // Corners that are not this part's lie beyond the picture and are cut off.
    const double top = roundTop ? 1 : -r - 2;
    const double bottom = roundBottom ? h - 1 : h + r + 2;
    QPainterPath body;
    body.addRoundedRect(QRectF(1, top, 38, bottom - top), r, r);
    g.setPen(QPen(uigen::kFrame, 2));
    g.setBrush(fill);
    g.drawPath(body);
}

QImage CustomKeysSkin(SkinImage kind, int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setClipRect(QRect(0, 0, w, h));
    if (kind == SkinImage::CustomKeysTop) {
        KeysBody(g, h, true, false);
    } else if (kind == SkinImage::CustomKeysMiddle) {
        // The slide tab: a rounded ear at the panel's side with an arrow towards the edge.
        QPainterPath tab;
        // The tab spans x 30 to w - 1 and is drawn before the body. The body then covers it up to
        // x 39, leaving the ear beyond column 40 as the tab area. The arrow's tip at x 46 points
        // left.
        tab.addRoundedRect(QRectF(30, 4, w - 31, h - 8), 7, 7);
        g.setPen(QPen(uigen::kFrame, 2));
        g.setBrush(QColor(120, 165, 225, 235));
        g.drawPath(tab);
        g.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(53, 13), QPointF(46, 20), QPointF(53, 27)}));
        KeysBody(g, h, false, false);
    } else {
        KeysBody(g, h, false, true);
        // The strip that moves the bar to the other edge: a double arrow across.
        const double y = h - 15;
        g.setPen(QPen(uigen::kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawLine(QPointF(9, y), QPointF(31, y));
        g.drawPolyline(QPolygonF({QPointF(14, y - 5), QPointF(9, y), QPointF(14, y + 5)}));
        g.drawPolyline(QPolygonF({QPointF(26, y - 5), QPointF(31, y), QPointF(26, y + 5)}));
    }
    return image;
}

QImage Draw(const GeneratedImage& entry)
{
    const int w = entry.width;
    const int h = entry.height;
    switch (entry.kind) {
    case SkinImage::ToolBarBackground: return BarSkin(w, h);
    case SkinImage::ToolBarLogo: return Logo(w, h);
    // The normal backdrop is fully transparent, fill and frame both, so an idle button shows only
    // the bar behind it.
    case SkinImage::NormalBackdrop: return Backdrop(w, h, QColor(255, 255, 255, 0), QColor(0, 0, 0, 0));
    case SkinImage::SelectedBackdrop: return Backdrop(w, h, QColor(120, 170, 240, 120), QColor(60, 110, 200, 200));
    case SkinImage::DownBackdrop: return Backdrop(w, h, QColor(60, 100, 170, 150), QColor(30, 60, 120, 220));
    case SkinImage::DisabledBackdrop: return Backdrop(w, h, QColor(160, 160, 160, 110), QColor(120, 120, 120, 160));
    // The arguments are the header band height followed by the fixed top and bottom border,
    // matching the 40 and 10 listed with the menu images.
    case SkinImage::MainMenu: return MenuSkin(w, h, 16, 40);
    case SkinImage::SubMenu: return MenuSkin(w, h, 9, 10);
    case SkinImage::MessageBox: return uigen::MessageBoxSkin(w, h);
    case SkinImage::MessageButton: return uigen::MessageButtonSkin(w, h);
    case SkinImage::LinkHandle: return uigen::LinkMark(w, h);
    case SkinImage::PageLink: return uigen::PageLinkIcon(w, h);
    case SkinImage::Animation: return uigen::AnimationIcon(w, h);
    case SkinImage::StartPage: return uigen::StartPagePicture(w, h);
    case SkinImage::LineWidthPopup: return uigen::LineWidthSkin(w, h);
    case SkinImage::TransparencyPopup: return uigen::TransparencySkin(w, h);
    case SkinImage::SliderThumb: return uigen::SliderThumb(w, h);
    case SkinImage::LineStylePopup: return uigen::LineStyleSkin(w, h);
    case SkinImage::LineCapPopup: return uigen::LineCapSkin(w, h);
    case SkinImage::ColorPopup: return uigen::ColorSkin(w, h);
    case SkinImage::About: return uigen::AboutPicture(w, h);
    case SkinImage::Cover: return uigen::CoverPattern(w, h);
    case SkinImage::CustomKeysTop:
    case SkinImage::CustomKeysMiddle:
    case SkinImage::CustomKeysBottom: return CustomKeysSkin(entry.kind, w, h);
    }
    // A kind without a case gives a null image. Its 0 x 0 size fails the size check in main, which
    // reports it.
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    // QPainter needs a QGuiApplication for text and fonts, so it is created before any picture is
    // drawn.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: uigen <UI folder>\n");
        return 2;
    }
    const QString ui = QString::fromLocal8Bit(argv[1]);
    const QString icons = ui + QStringLiteral("/Icon");
    // mkpath also creates the UI folder itself and succeeds when the folders already exist.
    if (!QDir().mkpath(icons)) {
        std::fprintf(stderr, "uigen: cannot create %s\n", qPrintable(icons));
        return 1;
    }
    // Failures only clear ok, so one run reports every bad image or file before exiting with 1.
    bool ok = true;
    for (const GeneratedImage& entry : kGeneratedImages) {
        const QImage image = Draw(entry);
        // An image drawn at the wrong size is reported and not saved, since the widgets lay out by
        // the listed size.
        if (image.size() != QSize(entry.width, entry.height)) {
            std::fprintf(stderr, "uigen: %s drawn at the wrong size\n", entry.name);
            ok = false;
            continue;
        }
        ok &= SaveImage(image, icons + QLatin1Char('/') + QLatin1String(entry.name));
    }
    for (const FunctionEntry& f : kFunctions) {
        // Every table entry needs a picture, including the functions of other bars. A null picture
        // counts as a failure.
        const QImage picture = uigen::FunctionPicture(f.id, kButton);
        if (picture.isNull()) {
            std::fprintf(stderr, "uigen: function %d has no picture\n", f.id);
            ok = false;
            continue;
        }
        ok &= SaveImage(picture, icons + QLatin1Char('/') + PictureName(f.id));
    }
    // The layout and profile files go straight into the UI folder, beside "Icon".
    ok &= WriteText(ui + QLatin1Char('/') + QLatin1String(kGeneratedLayouts[0]), ToolBarLayout());
    ok &= WriteText(ui + QLatin1Char('/') + QLatin1String(kGeneratedLayouts[1]), FunctionSet());
    ok &= WriteText(ui + QLatin1Char('/') + QLatin1String(kGeneratedLayouts[2]), CustomKeys());
    ok &= WriteText(ui + QLatin1Char('/') + QLatin1String(kGeneratedProfiles), Profiles());
    // "/../" places the help file in the UI folder's parent, the program folder.
    ok &= uigen::WriteHelp(ui + QStringLiteral("/../") + QLatin1String(kGeneratedHelp));
    // The exit code is 0 only if every step succeeded; 1 means a failed write or drawing, and 2 is
    // the usage error.
    return ok ? 0 : 1;
}
