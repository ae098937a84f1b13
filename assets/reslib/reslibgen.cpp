// Writes the starter resource library into a program folder: pictures drawn here, text
// files, web shortcuts, a custom selection folder and the tool shortcuts; and
// the panel's own pictures under "UI/Icon".

#include "DataStream.h"
#include "DrawnFigures.h"
#include "FigureKinds.h"
#include "PanelImages.h"
#include "PenNode.h"
#include "PenNodeFactory.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The program folder's "ResLib", set in main before any resource is written there.
QString g_root;

// Creates the parent folders, then truncates and writes; returns false if the open fails or fewer
// bytes are written than given.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Premultiplied ARGB, filled transparent unless a colour is given, so icons keep an alpha
// background.
QImage Canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void Smooth(QPainter& g)
{
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
}

// Creates the parent folders first; QImage::save picks the file format from the path's suffix.
bool Save(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path);
}

// ---- the panel's pictures ----

bool DrawPanelImages(const QString& icons)
{
    // Each save is evaluated before "&& ok", so one failure is remembered but never stops the
    // later images from being drawn.
    bool ok = true;
    {
        // The band: 170 pixels high, a rounded top edge, 40-pixel ends kept unscaled.
        QImage bk = Canvas(400, 170);
        QPainter g(&bk);
        Smooth(g);
        QLinearGradient grad(0, 0, 0, 170);
        grad.setColorAt(0, QColor(214, 226, 240));
        grad.setColorAt(1, QColor(176, 196, 222));
        QPainterPath path;
        // The 190-pixel-high rectangle runs past the 170-pixel canvas, so only the top corners
        // come out rounded and the bottom edge is cut off straight.
        path.addRoundedRect(QRectF(1, 1, 398, 190), 14, 14);
        g.fillPath(path, grad);
        g.setPen(QPen(QColor(90, 110, 140), 2));
        g.drawPath(path);
        // The close mark and the page arrows stand in the unscaled ends of the band.
        g.setPen(QPen(QColor(70, 90, 120), 2.5, Qt::SolidLine, Qt::RoundCap));
        // The close mark spans x 365–377 and the arrows x 9–20 and 380–391, all inside the
        // 40-pixel ends (0–40 and 360–400), which are not stretched.
        g.drawLine(QPointF(365, 9), QPointF(377, 21));
        g.drawLine(QPointF(377, 9), QPointF(365, 21));
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(70, 110, 170, 150));
        g.drawPolygon(QPolygonF({QPointF(20, 72), QPointF(20, 100), QPointF(9, 86)}));
        g.drawPolygon(QPolygonF({QPointF(380, 72), QPointF(380, 100), QPointF(391, 86)}));
        g.end();
        ok = Save(bk, icons + "/ResIndexDlg.png") && ok;
    }
    // Draws a 40 × 27 tab; its 30-pixel-high rounded rectangle again passes the bottom, so only
    // the top is rounded. It captures ok by reference, so failures reach the result.
    auto label = [&](const char* name, QColor top, QColor bottom) {
        QImage img = Canvas(40, 27);
        QPainter g(&img);
        Smooth(g);
        QLinearGradient grad(0, 0, 0, 27);
        grad.setColorAt(0, top);
        grad.setColorAt(1, bottom);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, 39, 30), 5, 5);
        g.fillPath(path, grad);
        g.setPen(QPen(QColor(90, 110, 140), 1));
        g.drawPath(path);
        g.end();
        ok = Save(img, icons + "/" + name) && ok;
    };
    label("SelectedResLabel.png", QColor(255, 255, 255), QColor(236, 244, 255));
    label("NormalResLabel.png", QColor(200, 212, 230), QColor(170, 188, 214));
    {
        QImage img = Canvas(27, 27);
        QPainter g(&img);
        Smooth(g);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(60, 80, 120));
        // A downward-pointing triangle centred on the 27 × 27 button.
        g.drawPolygon(QPolygonF({QPointF(8, 10), QPointF(19, 10), QPointF(13.5, 17)}));
        g.end();
        ok = Save(img, icons + "/ResClassify.png") && ok;
    }
    {
        QImage img = Canvas(20, 20);
        QPainter g(&img);
        Smooth(g);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(210, 40, 40));
        g.drawEllipse(QRectF(0.5, 0.5, 19, 19));
        g.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(6, 6), QPointF(14, 14));
        g.drawLine(QPointF(14, 6), QPointF(6, 14));
        g.end();
        ok = Save(img, icons + "/ResDel.png") && ok;
    }
    // left selects a triangle whose tip points to x 4, otherwise to x 12; both are centred on y
    // 46, half of the 92-pixel height.
    auto arrow = [&](const char* name, bool left) {
        QImage img = Canvas(16, 92);
        QPainter g(&img);
        Smooth(g);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(70, 110, 170, 200));
        g.drawRoundedRect(QRectF(0, 0, 16, 92), 4, 4);
        g.setBrush(Qt::white);
        if (left)
            g.drawPolygon(QPolygonF({QPointF(11, 36), QPointF(11, 56), QPointF(4, 46)}));
        else
            g.drawPolygon(QPolygonF({QPointF(5, 36), QPointF(5, 56), QPointF(12, 46)}));
        g.end();
        ok = Save(img, icons + "/" + name) && ok;
    };
    arrow("ResLast.png", true);
    arrow("ResNext.png", false);
    {
        QImage img = Canvas(120, 120);
        QPainter g(&img);
        Smooth(g);
        QPainterPath path;
        path.addRoundedRect(QRectF(1, 1, 118, 118), 10, 10);
        // Alpha 245 keeps the classify dialog's background almost opaque.
        g.fillPath(path, QColor(250, 250, 252, 245));
        g.setPen(QPen(QColor(90, 110, 140), 1.5));
        g.drawPath(path);
        g.end();
        ok = Save(img, icons + "/ResClassifyDlg.png") && ok;
    }
    // Tab icons, 16 x 16.
    struct Tab {
        const char* name;
        QColor colour;
        int shape;
    };
    const Tab tabs[] = {
        {"ResPage.png", QColor(70, 120, 200), 0},   {"ResNet.png", QColor(40, 150, 90), 1},
        {"ResImage.png", QColor(220, 140, 30), 2},  {"ResText.png", QColor(120, 80, 170), 3},
        {"ResCustom.png", QColor(200, 70, 90), 4},  {"ResVirClass.png", QColor(30, 140, 160), 5},
        {"ResTools.png", QColor(110, 110, 110), 6},
    };
    for (const Tab& t : tabs) {
        QImage img = Canvas(16, 16);
        QPainter g(&img);
        Smooth(g);
        g.setPen(QPen(t.colour.darker(130), 1));
        g.setBrush(t.colour);
        // shape picks the icon: 0 page, 1 disc, 2 hills, 3 lines, 4 star, 5 flask, anything else a
        // box with a handle.
        switch (t.shape) {
        case 0: g.drawRect(QRectF(3, 1.5, 10, 13)); break;
        case 1: g.drawEllipse(QRectF(1.5, 1.5, 13, 13)); break;
        case 2: g.drawPolygon(QPolygonF({QPointF(1, 14), QPointF(6, 5), QPointF(10, 11), QPointF(12, 8), QPointF(15, 14)})); break;
        case 3:
            g.setBrush(Qt::NoBrush);
            // Lines at y 3, 6, 9 and 12; the next step, 15, is past 13, so there are four.
            for (int y = 3; y <= 13; y += 3)
                g.drawLine(2, y, 14, y);
            break;
        case 4: g.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(10, 6), QPointF(15, 6), QPointF(11, 9.5), QPointF(12.5, 15), QPointF(8, 11.5), QPointF(3.5, 15), QPointF(5, 9.5), QPointF(1, 6), QPointF(6, 6)})); break;
        case 5: g.drawPolygon(QPolygonF({QPointF(6, 1), QPointF(10, 1), QPointF(10, 6), QPointF(14, 14), QPointF(2, 14), QPointF(6, 6)})); break;
        default: g.drawRoundedRect(QRectF(2, 5, 12, 9), 2, 2); g.drawRect(QRectF(6, 2, 4, 3)); break;
        }
        g.end();
        ok = Save(img, icons + "/" + t.name) && ok;
    }
    // The player's buttons: a triangle, two bars, a square.
    for (int kind = 0; kind < 3; ++kind) {
        QImage img = Canvas(35, 35);
        QPainter g(&img);
        Smooth(g);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(50, 90, 150));
        if (kind == 0)
            g.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(27, 17.5), QPointF(12, 26)}));
        else if (kind == 1) {
            g.drawRect(QRectF(11, 9, 5, 17));
            g.drawRect(QRectF(19, 9, 5, 17));
        } else
            g.drawRect(QRectF(10, 10, 15, 15));
        g.end();
        ok = Save(img, icons + "/" + (kind == 0 ? "PlayN.png" : kind == 1 ? "PauseN.png" : "StopN.png")) && ok;
    }
    {
        // A bin with a lid, on a round grey disc.
        QImage img = Canvas(64, 64);
        QPainter g(&img);
        Smooth(g);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(60, 70, 85, 170));
        g.drawEllipse(QRectF(1, 1, 62, 62));
        g.setPen(QPen(QColor(240, 244, 250), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.setBrush(QColor(200, 210, 225));
        g.drawPolygon(QPolygonF({QPointF(20, 22), QPointF(44, 22), QPointF(41, 50), QPointF(23, 50)}));
        g.drawLine(QPointF(16, 18), QPointF(48, 18));
        g.drawLine(QPointF(28, 14), QPointF(36, 14));
        g.setPen(QPen(QColor(90, 100, 120), 2));
        // Three vertical ribs on the bin's front, at x 27, 32 and 37.
        for (const qreal x : {27.0, 32.0, 37.0})
            g.drawLine(QPointF(x, 27), QPointF(x, 45));
        g.end();
        ok = Save(img, icons + "/DustbinDlg.png") && ok;
    }
    return ok;
}

// ---- pictures ----

QImage Picture(int kind)
{
    // Every kind paints its own ground over the white canvas, so the white fill is fully covered.
    QImage img = Canvas(240, 180, Qt::white);
    QPainter g(&img);
    Smooth(g);
    // Kinds 0 to 2 are drawn explicitly; any other value draws the flower.
    switch (kind) {
    case 0: {   // a bird
        g.fillRect(img.rect(), QColor(200, 230, 255));
        g.setBrush(QColor(230, 120, 40));
        g.setPen(QPen(QColor(120, 60, 20), 3));
        g.drawEllipse(QRectF(70, 70, 100, 60));
        g.drawEllipse(QRectF(150, 50, 45, 40));
        g.setBrush(QColor(250, 200, 40));
        g.drawPolygon(QPolygonF({QPointF(193, 68), QPointF(215, 74), QPointF(193, 80)}));
        g.setBrush(Qt::black);
        g.drawEllipse(QRectF(175, 62, 6, 6));
        break;
    }
    case 1: {   // a fish
        g.fillRect(img.rect(), QColor(180, 220, 240));
        g.setBrush(QColor(60, 150, 220));
        g.setPen(QPen(QColor(20, 60, 110), 3));
        g.drawEllipse(QRectF(50, 60, 120, 60));
        g.drawPolygon(QPolygonF({QPointF(170, 90), QPointF(210, 60), QPointF(210, 120)}));
        g.setBrush(Qt::white);
        g.drawEllipse(QRectF(70, 78, 14, 14));
        break;
    }
    case 2: {   // a tree
        g.fillRect(img.rect(), QColor(235, 250, 235));
        g.setBrush(QColor(120, 80, 40));
        g.setPen(Qt::NoPen);
        g.drawRect(QRectF(110, 110, 20, 60));
        g.setBrush(QColor(40, 150, 60));
        g.drawEllipse(QRectF(65, 20, 110, 110));
        break;
    }
    default: {  // a flower
        g.fillRect(img.rect(), QColor(255, 250, 235));
        g.setPen(QPen(QColor(40, 130, 50), 4));
        g.drawLine(120, 100, 120, 170);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(230, 80, 140));
        // Six petals, one every 60 degrees around (120, 70); save and restore return the painter
        // to its unrotated state before each petal.
        for (int i = 0; i < 6; ++i) {
            g.save();
            g.translate(120, 70);
            g.rotate(60 * i);
            g.drawEllipse(QRectF(-12, -45, 24, 40));
            g.restore();
        }
        g.setBrush(QColor(250, 210, 40));
        g.drawEllipse(QRectF(105, 55, 30, 30));
        break;
    }
    }
    return img;
}

// ---- textures and stamps ----

// Tiles for the texture pen: each repeats seamlessly, as the brush tiles it.
QImage Texture(int kind)
{
    QImage img = Canvas(64, 64, Qt::white);
    QPainter g(&img);
    switch (kind) {
    case 0: {   // bricks
        g.fillRect(img.rect(), QColor(230, 225, 215));
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(170, 70, 50));
        // Four 16-pixel rows, odd rows shifted by 16. Columns −1 to 1 at 32 pixels mean that in a
        // shifted row the bricks at x −15..15 and 49..79 are clipped, and their visible parts meet
        // when the tile wraps.
        for (int row = 0; row < 4; ++row) {
            const int shift = row % 2 ? 16 : 0;
            for (int col = -1; col < 2; ++col)
                g.drawRect(QRect(col * 32 + shift + 1, row * 16 + 1, 30, 14));
        }
        break;
    }
    case 1: {   // wood
        g.fillRect(img.rect(), QColor(200, 150, 90));
        Smooth(g);
        g.setBrush(Qt::NoBrush);
        for (int i = 0; i < 8; ++i) {
            g.setPen(QPen(QColor(150, 95, 45), 1 + i % 2));
            QPainterPath grain;
            // Each grain line starts and ends at the same height, 4 + i × 8, so the left and right
            // edges line up when tiled.
            grain.moveTo(0, 4 + i * 8);
            grain.cubicTo(21, i * 8, 43, 8 + i * 8, 64, 4 + i * 8);
            g.drawPath(grain);
        }
        break;
    }
    case 2: {   // dots
        g.fillRect(img.rect(), QColor(250, 240, 200));
        Smooth(g);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(40, 120, 200));
        // Rows of dots at y 0, 16, 32 and 48; every second row starts at x 8 instead of 0,
        // staggering the dots.
        for (int y = 0; y < 64; y += 16)
            for (int x = (y / 16) % 2 * 8; x < 64; x += 16)
                g.drawEllipse(QPointF(x + 4, y + 8), 4, 4);
        break;
    }
    default: {  // grass
        g.fillRect(img.rect(), QColor(120, 190, 80));
        g.setPen(QPen(QColor(60, 130, 40), 2));
        for (int x = 2; x < 64; x += 8)
            for (int y = 6; y < 64; y += 16)
                g.drawLine(x, y + 8, x + 3 + (x / 8) % 3, y);
        break;
    }
    }
    return img;
}

// Pictures for the picture pen: shapes on a transparent ground.
QImage Stamp(int kind)
{
    QImage img = Canvas(48, 48);
    QPainter g(&img);
    Smooth(g);
    switch (kind) {
    case 0: {   // a star
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points, every 36 degrees from straight up, alternating radius 22 (tips) and 9
            // (notches) around (24, 25).
            const double r = i % 2 ? 9.0 : 22.0, a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(24 + r * std::cos(a), 25 + r * std::sin(a));
        }
        g.setPen(QPen(QColor(200, 120, 0), 2));
        g.setBrush(QColor(255, 200, 30));
        g.drawPolygon(star);
        break;
    }
    case 1: {   // a heart
        QPainterPath heart;
        heart.moveTo(24, 42);
        heart.cubicTo(4, 28, 2, 10, 14, 8);
        heart.cubicTo(20, 7, 23, 11, 24, 15);
        heart.cubicTo(25, 11, 28, 7, 34, 8);
        heart.cubicTo(46, 10, 44, 28, 24, 42);
        g.setPen(QPen(QColor(150, 20, 40), 2));
        g.setBrush(QColor(230, 50, 70));
        g.drawPath(heart);
        break;
    }
    case 2: {   // a smiling face
        g.setPen(QPen(QColor(120, 80, 0), 2));
        g.setBrush(QColor(255, 220, 60));
        g.drawEllipse(QRectF(4, 4, 40, 40));
        g.setBrush(QColor(60, 40, 0));
        g.drawEllipse(QRectF(15, 16, 5, 6));
        g.drawEllipse(QRectF(28, 16, 5, 6));
        g.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree; starting at −20° and sweeping −140° runs
        // clockwise across the lower half of the face.
        g.drawArc(QRectF(13, 18, 22, 16), -20 * 16, -140 * 16);
        break;
    }
    default: {  // a flower
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(230, 80, 140));
        // Five petals, one every 72 degrees around the centre (24, 24).
        for (int i = 0; i < 5; ++i) {
            g.save();
            g.translate(24, 24);
            g.rotate(72 * i);
            g.drawEllipse(QRectF(-7, -21, 14, 18));
            g.restore();
        }
        g.setBrush(QColor(250, 210, 40));
        g.drawEllipse(QRectF(17, 17, 14, 14));
        break;
    }
    }
    return img;
}

// ---- figures ----

bool WriteUtf16(const QString& path, const QStringList& lines)
{
    // Starts with the FF FE byte order mark, then appends each line with CRLF as two bytes per
    // UTF-16 code unit.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString& line : lines) {
        const QString withBreak = line + QStringLiteral("\r\n");
        bytes.append(reinterpret_cast<const char*>(withBreak.utf16()), withBreak.size() * 2);
    }
    return WriteBytes(path, bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // A QGuiApplication is created first, because the PDF below is drawn with a font.
    QGuiApplication app(argc, argv);
    // Only the first argument is used; any extra ones are ignored.
    if (argc < 2) {
        std::fprintf(stderr, "usage: wb_reslibgen PROGRAM_FOLDER\n");
        return 2;
    }
    // Done before the star selection below is built and saved.
    RegisterFigureKinds();
    const QString program = QString::fromLocal8Bit(argv[1]);
    g_root = program + "/ResLib";
    bool ok = DrawPanelImages(program + "/UI/Icon");
    // Reloads every panel picture from disk and checks its size against kPanelImages; a missing
    // file loads as a null image whose size fails the check, so it is reported as well.
    for (const PanelImage& p : kPanelImages) {
        const QImage drawn(program + "/UI/Icon/" + p.name);
        if (drawn.size() != QSize(p.width, p.height)) {
            std::fprintf(stderr, "%s is not drawn at %dx%d\n", p.name, p.width, p.height);
            ok = false;
        }
    }

    // The same four pictures are saved both in nested category folders and directly under
    // "PicRes".
    ok = Save(Picture(0), g_root + "/PicRes/Animals/Birds/Robin.png") && ok;
    ok = Save(Picture(1), g_root + "/PicRes/Animals/Fish/Carp.png") && ok;
    ok = Save(Picture(0), g_root + "/PicRes/Animals/Bird.png") && ok;
    ok = Save(Picture(2), g_root + "/PicRes/Plants/Tree.png") && ok;
    ok = Save(Picture(3), g_root + "/PicRes/Plants/Flower.png") && ok;
    ok = Save(Picture(2), g_root + "/PicRes/Tree.png") && ok;
    ok = Save(Picture(3), g_root + "/PicRes/Flower.png") && ok;
    ok = Save(Picture(1), g_root + "/PicRes/Fish.png") && ok;
    ok = Save(Picture(0), g_root + "/PicRes/Bird.png") && ok;

    // Animals.txt is UTF-16 with a byte order mark and CRLF line ends; the other two text files
    // are UTF-8 with LF.
    ok = WriteUtf16(g_root + "/TextRes/Animals.txt",
                    {"Cat", "Dog", "Horse", "Rabbit", "Tiger", "Panda", "Elephant", "Giraffe"}) && ok;
    ok = WriteBytes(g_root + "/TextRes/Fruits.txt", QStringLiteral("Apple\nBanana\nCherry\nGrape\nPear\n").toUtf8()) && ok;
    ok = WriteBytes(g_root + "/TextRes/Poems/Spring.txt",
                    QStringLiteral("Spring sleep, dawn unnoticed\nEverywhere birds are singing\nNight came with wind and rain\nHow many flowers fell?\n").toUtf8()) && ok;

    // Web shortcuts in the INI-style InternetShortcut format: a section header and a URL key.
    ok = WriteBytes(g_root + "/NetRes/Encyclopedia.url",
                    "[InternetShortcut]\r\nURL=https://www.wikipedia.org/\r\n") && ok;
    ok = WriteBytes(g_root + "/NetRes/Maps.url", "[InternetShortcut]\r\nURL=https://www.openstreetmap.org/\r\n") && ok;

    // A saved selection, a picture and a document in the default custom folder.
    {
        // An eleven-point outline whose last point repeats the first, closing the star.
        std::vector<std::unique_ptr<PenNode>> star =
            DrawnCurves({{{50, 0}, {61, 35}, {98, 35}, {68, 57}, {79, 91}, {50, 70}, {21, 91}, {32, 57}, {2, 35}, {39, 35}, {50, 0}}},
                        Color(255, 200, 40, 40), 3.0f);
        DataStream ds(4096);
        // Only the first figure DrawnCurves returns is serialised, as a single pen node.
        SavePenNode(ds, star.front().get());
        ok = WriteBytes(g_root + "/CustomRes/Default/2012-8-23-14-5-9.dat", ds.ToByteArray()) && ok;
        ok = Save(Picture(3), g_root + "/CustomRes/Default/Flower.png") && ok;
        // A one-page PDF with a single title; its result is not checked and does not affect ok.
        QPdfWriter pdf(g_root + "/CustomRes/Default/Worksheet.pdf");
        QPainter g(&pdf);
        g.setFont(QFont(QStringLiteral("Times New Roman"), 24));
        g.drawText(QPointF(400, 800), QStringLiteral("Worksheet"));
        g.end();
    }
    // Created empty, giving the custom area a second folder next to "Default".
    QDir().mkpath(g_root + "/CustomRes/Lessons");

    // The folders the texture pen's and the picture pen's file dialogs open in.
    const char* textures[] = {"Bricks", "Wood", "Dots", "Grass"};
    const char* stamps[] = {"Star", "Heart", "Smile", "Flower"};
    // Index i picks both the texture and stamp kind and their file names, so the arrays' order
    // must match the kinds drawn.
    for (int i = 0; i < 4; ++i) {
        ok = Save(Texture(i), program + "/pic/Texture/1/" + textures[i] + ".png") && ok;
        ok = Save(Stamp(i), program + "/pic/Png/1/" + stamps[i] + ".png") && ok;
    }

    // Plain text files in a small "[Shortcut]" format, each naming its target.
    ok = WriteBytes(g_root + "/AuxiliaryToolsRes/Formavia.lnk", "[Shortcut]\nTarget=Formavia\n") && ok;
    ok = WriteBytes(g_root + "/AuxiliaryToolsRes/Partilo.lnk", "[Shortcut]\nTarget=Partilo\n") && ok;
    // Exits with 1 if any write failed or any panel picture had the wrong size.
    return ok ? 0 : 1;
}
