/*
 * Installs the program fonts before the practice window is built, runs that window modally with
 * the drawn icon, and returns ExitInstance's code, which is always zero. ProgramIcon paints a dark
 * disc, seven coloured wedges and a cyan hub into a transparent 128-pixel image.
 */
#include "PartiloRunApp.h"

#include "PartiloPaint.h"
#include "PartiloRunDlg.h"
#include "PieWheel.h"
#include "ProgramFonts.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

int CPartiloRunApp::InitInstance()
{
    InstallProgramFonts();
    CPartiloRunDlg dlg;
    dlg.setWindowIcon(ProgramIcon());
    dlg.exec();
    return ExitInstance();
}

int CPartiloRunApp::ExitInstance()
{
    return 0;
}

QIcon ProgramIcon()
{
    QImage img(128, 128, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF disc(6, 6, 116, 116);
    p.setBrush(QColor(0x00, 0x50, 0x50));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 124, 124));
    const int sectors = 7;
    for (int i = 0; i < sectors; ++i) {
        QPainterPath wedge;
        wedge.moveTo(disc.center());
        // Wedge i starts 15 + i·360/7 degrees clockwise from three o'clock and sweeps a further
        // 360/7 clockwise, so the seven wedges close the disc.
        wedge.arcTo(disc, -(15.0 + i * 360.0 / sectors), -360.0 / sectors);
        wedge.closeSubpath();
        p.fillPath(wedge, kSectorColours[i].toQColor());
    }
    p.setBrush(QColor(0x14, 0x14, 0x14));
    p.drawEllipse(QRectF(44, 44, 40, 40));
    p.setBrush(QColor(0x00, 0xFF, 0xFF));
    p.drawEllipse(QRectF(48, 48, 32, 32));
    p.end();
    return QIcon(QPixmap::fromImage(img));
}
