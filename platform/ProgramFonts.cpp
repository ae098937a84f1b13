#include "ProgramFonts.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

void InstallProgramFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* path : kProgramFontFiles) {
        const QString file = QString::fromLatin1(path);
        if (QFileInfo::exists(file) && QFontDatabase::addApplicationFont(file) < 0)
            qWarning("The font %s could not be registered", path);
    }
    for (const FontStandIn& entry : kFontStandIns) {
        QStringList faces;
        for (const char* face : entry.faces)
            if (face)
                faces << QString::fromUtf8(face);
        QFont::insertSubstitutions(QString::fromUtf8(entry.family), faces);
    }
}

double TextPixels(const QFont& font, const QTransform& transform)
{
    const double em = font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF() * 96.0 / 72.0;
    // The root of the squared terms bounds the stretch of a sheared or flattened transform
    // too, where the determinant alone would call a huge width small.
    const double stretch = std::sqrt(transform.m11() * transform.m11() + transform.m12() * transform.m12() +
                                     transform.m21() * transform.m21() + transform.m22() * transform.m22());
    if (!std::isfinite(stretch) || !std::isfinite(transform.m13()) || !std::isfinite(transform.m23()))
        return std::numeric_limits<double>::infinity();
    const double pixels = em * std::max(1.0, stretch);
    return std::isfinite(pixels) ? pixels : std::numeric_limits<double>::infinity();
}

bool TextSizeShown(double pixels)
{
    return pixels > 0 && pixels <= kMaxTextPixels;
}
