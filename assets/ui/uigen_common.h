#pragma once
// Drawing helpers shared by the generator's files.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace uigen {

inline const QColor kInk(40, 64, 110);
inline const QColor kFrame(96, 126, 170);

inline QImage NewImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

inline QPainterPath Rounded(QRectF r, double radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// The program's mark (a pen nib on a blue disc), drawn into a 64 x 64 square at the origin.
void DrawLogoMark(QPainter& g);

// The skins and icons drawn at the given size.
QImage MessageBoxSkin(int w, int h);
QImage MessageButtonSkin(int w, int h);
QImage LinkMark(int w, int h);
QImage PageLinkIcon(int w, int h);
QImage AnimationIcon(int w, int h);
QImage StartPagePicture(int w, int h);
QImage LineWidthSkin(int w, int h);
QImage TransparencySkin(int w, int h);
QImage SliderThumb(int w, int h);
QImage LineStyleSkin(int w, int h);
QImage LineCapSkin(int w, int h);
QImage ColorSkin(int w, int h);
QImage AboutPicture(int w, int h);
QImage CoverPattern(int w, int h);

// The help file of the function tips, as PDF.
bool WriteHelp(const QString& path);

} // namespace uigen
