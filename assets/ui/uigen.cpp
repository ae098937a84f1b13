// Build-time generator of the annotation program's skins, button pictures and the toolbar
// layout files, all drawn from the geometry the widgets expect. Usage: uigen <UI folder>

#include "FunctionTable.h"
#include "GeneratedImages.h"
#include "uigen_common.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kButton = kButtonPictureSize;
constexpr int kRows[2] = {10, 46};
constexpr int kFixedLeft = 8;
constexpr int kFixedStep = 35;
constexpr int kGroupLeft = 290;
constexpr int kNarrowBar = 375;

using uigen::kInk;
using uigen::NewImage;
using uigen::Rounded;

bool SaveImage(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "uigen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The bar: a rounded panel whose columns are alike between the end caps, so that the left
// part and the right end of the skin join without a seam wherever the bar is cut.
QImage BarSkin(int w, int h)
{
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
    QPainterPath top = Rounded(QRectF(1.5, 1.5, w - 6, band * 2.0), radius - 1);
    QPainterPath clip;
    clip.addRect(QRectF(0, 0, w, band));
    g.setPen(Qt::NoPen);
    g.setBrush(head);
    g.drawPath(top.intersected(clip));
    return image;
}

void Arrow(QPainter& g, bool left)
{
    QPainterPath p;
    if (left) {
        p.moveTo(8, 16); p.lineTo(18, 7); p.lineTo(18, 12); p.lineTo(25, 12);
        p.lineTo(25, 20); p.lineTo(18, 20); p.lineTo(18, 25);
    } else {
        p.moveTo(24, 16); p.lineTo(14, 7); p.lineTo(14, 12); p.lineTo(7, 12);
        p.lineTo(7, 20); p.lineTo(14, 20); p.lineTo(14, 25);
    }
    p.closeSubpath();
    g.setBrush(kInk);
    g.drawPath(p);
}

void CurvedArrow(QPainter& g, bool back)
{
    QPainterPath p;
    if (back) {
        p.moveTo(10, 12);
        p.cubicTo(16, 6, 27, 9, 25, 19);
        p.cubicTo(24, 24, 18, 26, 14, 25);
    } else {
        p.moveTo(22, 12);
        p.cubicTo(16, 6, 5, 9, 7, 19);
        p.cubicTo(8, 24, 14, 26, 18, 25);
    }
    g.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    g.drawPath(p);
    QPainterPath head;
    if (back) {
        head.moveTo(5, 8); head.lineTo(14, 8); head.lineTo(9, 16);
    } else {
        head.moveTo(27, 8); head.lineTo(18, 8); head.lineTo(23, 16);
    }
    head.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(kInk);
    g.drawPath(head);
}

void Pen(QPainter& g, QColor tip)
{
    QPainterPath body;
    body.moveTo(7, 25); body.lineTo(21, 6); body.lineTo(26, 10); body.lineTo(12, 29);
    body.lineTo(6, 30); body.closeSubpath();
    g.setPen(QPen(kInk, 1.5));
    g.setBrush(QColor(250, 214, 120));
    g.drawPath(body);
    g.setBrush(tip);
    g.drawEllipse(QRectF(4, 27, 4, 4));
}

void Label(QPainter& g, const QString& text)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(text.size() <= 2 ? 13 : (text.size() == 3 ? 10 : 8));
    g.setFont(font);
    g.setPen(kInk);
    g.drawText(QRectF(0, 0, kButton, kButton), Qt::AlignCenter, text);
}

// One button picture; the backdrops of the bar give its pressed and selected looks.
QImage ButtonPicture(const FunctionEntry& f)
{
    QImage image = NewImage(kButton, kButton);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setPen(QPen(kInk, 2));
    g.setBrush(Qt::NoBrush);
    switch (f.id) {
    case 170:   // menu
        for (int i = 0; i < 3; ++i)
            g.fillRect(QRectF(7, 9 + i * 6, 18, 3), kInk);
        break;
    case 10: case 11: case 12: case 13: case 14: {   // pages
        const QColor paper = f.id == 12 ? QColor(30, 30, 30) : f.id == 13 ? QColor(0, 80, 30)
                             : f.id == 14 ? QColor(255, 255, 255, 60) : QColor(255, 255, 255);
        g.setBrush(paper);
        QPainterPath page;
        page.moveTo(8, 5); page.lineTo(20, 5); page.lineTo(25, 10); page.lineTo(25, 27); page.lineTo(8, 27);
        page.closeSubpath();
        g.setPen(QPen(kInk, 1.5, f.id == 14 ? Qt::DashLine : Qt::SolidLine));
        g.drawPath(page);
        if (f.id == 10)
            Label(g, QStringLiteral("+"));
        break;
    }
    case 20: case 21: Pen(g, QColor(220, 30, 30)); break;
    case 22: Pen(g, QColor(30, 30, 220)); break;
    case 23: Pen(g, QColor(250, 230, 0)); break;
    case 28:
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(230, 30, 30));
        g.drawEllipse(QRectF(11, 11, 10, 10));
        g.setPen(QPen(QColor(230, 30, 30, 140), 2));
        g.drawLine(QPointF(4, 28), QPointF(12, 20));
        break;
    case 30: case 35:
        g.drawRect(QRectF(7, 9, 18, 14));
        break;
    case 31:
        g.drawLine(QPointF(6, 26), QPointF(26, 6));
        break;
    case 32: case 33: {
        QPainterPath t;
        t.moveTo(16, 6); t.lineTo(27, 26); t.lineTo(5, 26); t.closeSubpath();
        if (f.id == 33) { t = QPainterPath(); t.moveTo(6, 6); t.lineTo(26, 26); t.lineTo(6, 26); t.closeSubpath(); }
        g.drawPath(t);
        break;
    }
    case 36: g.drawEllipse(QRectF(5, 9, 22, 14)); break;
    case 48: g.drawArc(QRectF(6, 6, 20, 20), 0, 180 * 16); break;
    case 49: g.drawPie(QRectF(6, 6, 20, 20), 0, 90 * 16); break;
    case 43: g.drawLine(QPointF(6, 26), QPointF(26, 26)); g.drawLine(QPointF(6, 26), QPointF(22, 8)); break;
    case 60: case 61:
        g.drawRect(QRectF(5, 8, 22, 16));
        g.setBrush(kInk);
        g.drawEllipse(QRectF(9, 11, 4, 4));
        g.drawLine(QPointF(7, 22), QPointF(14, 16));
        g.drawLine(QPointF(14, 16), QPointF(25, 22));
        break;
    case 70: case 71: case 72: case 73: case 74: case 75: {
        const double s = f.id == 72 ? 0.6 : f.id == 74 ? 1.0 : 0.8;
        g.save();
        g.translate(16, 16);
        g.rotate(-35);
        g.setBrush(QColor(240, 140, 160));
        g.drawRoundedRect(QRectF(-12 * s, -7 * s, 24 * s, 14 * s), 3, 3);
        g.restore();
        break;
    }
    case 115: CurvedArrow(g, true); break;
    case 116: CurvedArrow(g, false); break;
    case 117: Arrow(g, true); break;
    case 118: Arrow(g, false); break;
    case 119: {
        QPainterPath p;
        p.moveTo(9, 5); p.lineTo(24, 18); p.lineTo(17, 19); p.lineTo(21, 27); p.lineTo(18, 28);
        p.lineTo(14, 20); p.lineTo(9, 25); p.closeSubpath();
        g.setBrush(Qt::white);
        g.drawPath(p);
        break;
    }
    case 122:
        g.drawRect(QRectF(5, 7, 22, 15));
        g.drawLine(QPointF(12, 26), QPointF(20, 26));
        g.drawLine(QPointF(16, 22), QPointF(16, 26));
        break;
    case 132:
        for (int i = 0; i < 3; ++i)
            g.fillRect(QRectF(6, 8 + i * 7, 20, 1 + i * 2), kInk);
        break;
    case 133:
        g.setPen(QPen(kInk, 2, Qt::DashLine));
        g.drawLine(QPointF(5, 11), QPointF(27, 11));
        g.setPen(QPen(kInk, 2, Qt::DotLine));
        g.drawLine(QPointF(5, 21), QPointF(27, 21));
        break;
    case 135: {
        const QColor colours[4] = {QColor(230, 40, 40), QColor(40, 160, 60), QColor(40, 80, 230), QColor(240, 200, 20)};
        for (int i = 0; i < 4; ++i) {
            g.setPen(Qt::NoPen);
            g.setBrush(colours[i]);
            g.drawEllipse(QRectF(5 + (i % 2) * 12, 5 + (i / 2) * 12, 10, 10));
        }
        break;
    }
    case 136: {
        QLinearGradient grad(5, 0, 27, 0);
        grad.setColorAt(0, QColor(40, 64, 110, 255));
        grad.setColorAt(1, QColor(40, 64, 110, 20));
        g.setBrush(grad);
        g.drawRect(QRectF(5, 9, 22, 14));
        break;
    }
    case 300: case 301: case 302: case 303: case 304: case 305: {
        const QColor c[6] = {QColor(255, 0, 0), QColor(0, 0, 0), QColor(248, 244, 0, 125),
                             QColor(0, 0, 255), QColor(0, 128, 0), QColor(128, 0, 128)};
        g.setPen(QPen(kInk, 1));
        g.setBrush(c[f.id - 300]);
        g.drawEllipse(QRectF(6, 6, 20, 20));
        break;
    }
    default:
        g.setPen(QPen(QColor(96, 126, 170), 1));
        g.setBrush(QColor(255, 255, 255, 200));
        g.drawRoundedRect(QRectF(2.5, 2.5, kButton - 5, kButton - 5), 5, 5);
        Label(g, QString::fromLatin1(f.label));
        break;
    }
    return image;
}

QString Escape(const char* text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

QString PictureName(int id)
{
    return QStringLiteral("F%1.png").arg(id);
}

// The element of one button: tip, id, x, y, width, height and the four pictures (only the
// normal one exists; the backdrops give the other looks).
QString ButtonElement(const FunctionEntry& f, int x, int y)
{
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
    return file.commit();
}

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
        out << "  <Function Id=\"" << f.id << "\" Tip=\"" << Escape(f.tip) << "\" Picture=\"" << PictureName(f.id)
            << "\" Group=\"" << (f.group > 0 ? f.group : 0) << "\"/>\n";
    }
    out << "</FunSet>\n";
    return xml;
}

QImage Draw(const GeneratedImage& entry)
{
    const int w = entry.width;
    const int h = entry.height;
    switch (entry.kind) {
    case SkinImage::ToolBarBackground: return BarSkin(w, h);
    case SkinImage::ToolBarLogo: return Logo(w, h);
    case SkinImage::NormalBackdrop: return Backdrop(w, h, QColor(255, 255, 255, 0), QColor(0, 0, 0, 0));
    case SkinImage::SelectedBackdrop: return Backdrop(w, h, QColor(120, 170, 240, 120), QColor(60, 110, 200, 200));
    case SkinImage::DownBackdrop: return Backdrop(w, h, QColor(60, 100, 170, 150), QColor(30, 60, 120, 220));
    case SkinImage::DisabledBackdrop: return Backdrop(w, h, QColor(160, 160, 160, 110), QColor(120, 120, 120, 160));
    case SkinImage::MainMenu: return MenuSkin(w, h, 16, 40);
    case SkinImage::SubMenu: return MenuSkin(w, h, 9, 10);
    case SkinImage::MessageBox: return uigen::MessageBoxSkin(w, h);
    case SkinImage::MessageButton: return uigen::MessageButtonSkin(w, h);
    case SkinImage::LinkHandle: return uigen::LinkMark(w, h);
    case SkinImage::PageLink: return uigen::PageLinkIcon(w, h);
    case SkinImage::Animation: return uigen::AnimationIcon(w, h);
    case SkinImage::StartPage: return uigen::StartPagePicture(w, h);
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: uigen <UI folder>\n");
        return 2;
    }
    const QString ui = QString::fromLocal8Bit(argv[1]);
    const QString icons = ui + QStringLiteral("/Icon");
    if (!QDir().mkpath(icons)) {
        std::fprintf(stderr, "uigen: cannot create %s\n", qPrintable(icons));
        return 1;
    }
    bool ok = true;
    for (const GeneratedImage& entry : kGeneratedImages) {
        const QImage image = Draw(entry);
        if (image.size() != QSize(entry.width, entry.height)) {
            std::fprintf(stderr, "uigen: %s drawn at the wrong size\n", entry.name);
            ok = false;
            continue;
        }
        ok &= SaveImage(image, icons + QLatin1Char('/') + QLatin1String(entry.name));
    }
    for (const FunctionEntry& f : kFunctions)
        ok &= SaveImage(ButtonPicture(f), icons + QLatin1Char('/') + PictureName(f.id));
    ok &= WriteText(ui + QLatin1Char('/') + QLatin1String(kGeneratedLayouts[0]), ToolBarLayout());
    ok &= WriteText(ui + QLatin1Char('/') + QLatin1String(kGeneratedLayouts[1]), FunctionSet());
    return ok ? 0 : 1;
}
