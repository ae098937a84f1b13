// The message box skins, the link and animation icons and the logo start page.

#include "uigen_common.h"

#include <QFont>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>

namespace uigen {

namespace {

void Smooth(QPainter& g)
{
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Two interlocking chain links on a 45-degree slant, `length` long overall.
void DrawChain(QPainter& g, QPointF centre, double length, QColor colour, double pen)
{
    const double w = length * 0.6;
    const double h = length * 0.42;
    const double overlap = 2 * w - length;
    g.save();
    g.translate(centre);
    g.rotate(-45);
    g.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(QRectF(-length / 2, -h / 2, w, h), h / 2, h / 2);
    g.drawRoundedRect(QRectF(-length / 2 + w - overlap, -h / 2, w, h), h / 2, h / 2);
    g.restore();
}

// A round badge with a white rim, for the icons that stand on any page colour.
void DrawBadge(QPainter& g, QRectF box, QColor light, QColor dark)
{
    const double rim = std::max(1.5, box.width() / 20);
    const QRectF disc = box.adjusted(rim / 2 + 0.5, rim / 2 + 0.5, -rim / 2 - 0.5, -rim / 2 - 0.5);
    QRadialGradient fill(disc.center() - QPointF(disc.width() / 6, disc.height() / 5), disc.width() * 0.7);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    g.setPen(QPen(Qt::white, rim));
    g.setBrush(fill);
    g.drawEllipse(disc);
}

} // namespace

void DrawLogoMark(QPainter& g)
{
    QRadialGradient fill(QPointF(26, 22), 40);
    fill.setColorAt(0, QColor(120, 180, 255));
    fill.setColorAt(1, QColor(30, 80, 170));
    g.setPen(QPen(QColor(255, 255, 255), 3));
    g.setBrush(fill);
    g.drawEllipse(QRectF(4, 4, 56, 56));
    QPainterPath nib;
    nib.moveTo(22, 44);
    nib.lineTo(40, 18);
    nib.lineTo(46, 22);
    nib.lineTo(28, 48);
    nib.lineTo(20, 50);
    nib.closeSubpath();
    g.setPen(QPen(Qt::white, 2));
    g.setBrush(QColor(255, 255, 255, 220));
    g.drawPath(nib);
}

// Stretched as a nine-grid with 10-pixel borders: the corners stay inside the borders and
// every middle column is alike, so the box widens without a seam.
QImage MessageBoxSkin(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(253, 254, 255));
    fill.setColorAt(0.55, QColor(242, 246, 252));
    fill.setColorAt(1, QColor(222, 232, 246));
    g.setPen(QPen(kFrame, 1.5));
    g.setBrush(fill);
    g.drawPath(Rounded(QRectF(0.75, 0.75, w - 1.5, h - 1.5), 8));
    g.setPen(QPen(QColor(255, 255, 255, 220), 1));
    g.drawLine(QPointF(9, 2.5), QPointF(w - 9, 2.5));
    return image;
}

// Stretched as a nine-grid with 5-pixel borders under a centred black label.
QImage MessageButtonSkin(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(0.5, QColor(234, 241, 251));
    fill.setColorAt(1, QColor(204, 220, 242));
    g.setPen(QPen(kFrame, 1.2));
    g.setBrush(fill);
    g.drawPath(Rounded(QRectF(0.6, 0.6, w - 1.2, h - 1.2), 4));
    g.setPen(QPen(QColor(255, 255, 255, 230), 1));
    g.drawLine(QPointF(4.5, 2), QPointF(w - 4.5, 2));
    return image;
}

// Fitted into the link handle's white circle: a blue chain well inside the circle.
QImage LinkMark(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    const double side = std::min(w, h);
    DrawChain(g, QPointF(w / 2.0, h / 2.0), side * 0.76, QColor(20, 90, 200), std::max(1.5, side / 13));
    return image;
}

QImage PageLinkIcon(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    const double side = std::min(w, h);
    DrawBadge(g, QRectF(0, 0, side, side), QColor(110, 170, 250), QColor(25, 85, 185));
    DrawChain(g, QPointF(side / 2, side / 2), side * 0.66, Qt::white, side / 14);
    return image;
}

// A play mark: it starts the page's animations and a media object's playing.
QImage AnimationIcon(int w, int h)
{
    QImage image = NewImage(w, h);
    QPainter g(&image);
    Smooth(g);
    const double s = std::min(w, h);
    DrawBadge(g, QRectF(0, 0, s, s), QColor(120, 215, 140), QColor(25, 135, 70));
    QPainterPath play;
    play.moveTo(s * 0.40, s * 0.28);
    play.lineTo(s * 0.73, s * 0.50);
    play.lineTo(s * 0.40, s * 0.72);
    play.closeSubpath();
    g.setPen(QPen(Qt::white, s / 25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.setBrush(Qt::white);
    g.drawPath(play);
    return image;
}

// The page the program can start on: the mark and the program's name on a quiet board.
QImage StartPagePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&image);
    Smooth(g);
    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0, QColor(255, 255, 255));
    back.setColorAt(1, QColor(226, 236, 250));
    g.fillRect(QRectF(0, 0, w, h), back);

    // A soft sweep of colour along the bottom.
    QPainterPath wave;
    wave.moveTo(0, h * 0.82);
    wave.cubicTo(w * 0.30, h * 0.70, w * 0.62, h * 0.96, w, h * 0.78);
    wave.lineTo(w, h);
    wave.lineTo(0, h);
    wave.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(90, 140, 210, 40));
    g.drawPath(wave);

    const double mark = h * 0.30;
    g.save();
    g.translate(w / 2.0 - mark / 2, h * 0.16);
    g.scale(mark / 64, mark / 64);
    DrawLogoMark(g);
    g.restore();

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(h * 0.13));
    g.setFont(font);
    g.setPen(kInk);
    const QRectF nameBox(0, h * 0.50, w, h * 0.18);
    g.drawText(nameBox, Qt::AlignCenter, QStringLiteral("Inkora"));

    // A pen stroke under the name.
    const double half = font.pixelSize() * 2.0;
    QPainterPath stroke;
    stroke.moveTo(w / 2.0 - half, h * 0.71);
    stroke.cubicTo(w / 2.0 - half / 3, h * 0.68, w / 2.0 + half / 3, h * 0.74, w / 2.0 + half, h * 0.70);
    g.setPen(QPen(QColor(235, 130, 40), h * 0.012, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    g.drawPath(stroke);
    return image;
}

} // namespace uigen
