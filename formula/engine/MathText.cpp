/*
 * Keeps process-wide level fonts and a per-thread formula colour, measures text against a fixed
 * 96-DPI image, and draws leaves, boxed text, radical lines and stretched fences from those
 * measurements. CreateMathFonts must run first: until then GetMathFont returns null, and each
 * measuring and drawing function then returns default sizes or draws nothing. Drawing passes the
 * font through fontForDevice so that glyphs on a device of another DPI land in the boxes measured
 * at 96 DPI. FormatMathNumber turns a computed value into its shown text.
 */
#include "MathText.h"

#include "DrawingAdapter.h"
#include "NumberText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <array>
#include <cmath>
#include <memory>

namespace {

// 96 / 0.0254 gives about 3780 dots per metre for the measuring and glyph images.
constexpr double kMeasureDpi = 96.0;

// fonts is indexed by level and holds null for any level not made; size is 0 unless the last
// CreateMathFonts succeeded.
struct MathStyle {
    std::array<std::unique_ptr<QFont>, kMathLevelCount> fonts;
    float size = 0;
};

// Each thread draws in its own colour: objects set it just before drawing, and pages may
// be drawn on several threads at once.
thread_local Color t_textColor{255, 255, 0, 0};

MathStyle& style()
{
    // A function-local static, built on first use and shared by every thread.
    static MathStyle s;
    return s;
}

// A 96-DPI surface for font metrics, so that layouts do not depend on the screen.
const QPaintDevice* measureDevice()
{
    // Built once; a 1x1 image is enough because QFontMetricsF only reads its DPI.
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

// The font as it must be set on a device so that it draws at the measured size.
QFont fontForDevice(const QFont& font, const QPaintDevice* device)
{
    QFont f(font);
    // A null device or a non-positive DPI leaves the font as it is. On a 192-DPI device a 12-point
    // font becomes 6 points: 16 pixels, the same as 12 points measured at 96 DPI.
    const int dpi = device ? device->logicalDpiY() : 0;
    if (dpi > 0 && dpi != int(kMeasureDpi))
        f.setPointSizeF(font.pointSizeF() * kMeasureDpi / dpi);
    return f;
}

// Not cosmetic, so the width scales with the painter's transform.
QPen mathPen(Color color)
{
    QPen pen(color.toQColor());
    pen.setWidthF(MathLineWidth());
    pen.setCosmetic(false);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

bool CreateMathFonts(float size)
{
    MathStyle& s = style();
    // Fonts and size are cleared before the checks, so a refused size leaves no fonts at all.
    for (auto& f : s.fonts)
        f.reset();
    s.size = 0;
    // Written as !(size > 0) so that NaN is refused as well.
    if (!(size > 0) || !std::isfinite(size))
        return false;
    // A size of 16 gives 16, 8, 4, 2 and 1 point for levels 0 to 4; a level whose halved size
    // reaches 0 is left null.
    float levelSize = size;
    for (auto& f : s.fonts) {
        if (levelSize > 0) {
            auto font = std::make_unique<QFont>(QStringLiteral("Times New Roman"));
            font->setStyleHint(QFont::SansSerif);
            font->setPointSizeF(levelSize);
            font->setWeight(QFont::Normal);
            font->setItalic(false);
            f = std::move(font);
        }
        levelSize *= 0.5f;
    }
    s.size = size;
    return true;
}

const QFont* GetMathFont(int level)
{
    if (level < 0 || level >= kMathLevelCount)
        return nullptr;
    return style().fonts[size_t(level)].get();
}

float GetMathFontSize()
{
    return style().size;
}

Color GetMathTextColor()
{
    return t_textColor;
}

void SetMathTextColor(Color color)
{
    t_textColor = color;
}

MathTextSize MeasureMathText(const QString& text, const QFont* font)
{
    if (!font)
        return {};
    QFontMetricsF fm(*font, measureDevice());
    MathTextSize size;
    // Adding 1 before truncating: an advance of 10.3 gives width 11.
    size.width = int(fm.horizontalAdvance(text) + 1.0);
    size.height = int(fm.lineSpacing());
    return size;
}

MathLeafMetrics MeasureMathLeaf(const QString& text, const QFont* font)
{
    if (!font)
        return {};
    QFontMetricsF fm(*font, measureDevice());
    MathLeafMetrics m;
    m.height = int(fm.lineSpacing());
    if (text.isEmpty())
        return m;
    // Ink left of the origin pushes the text right. With ink.left -1.2, advance 20.4 and ink.right
    // 21.1, inkOffset is 2 + 1 = 3 and width is 22 + 3 + 1 = 26.
    const QRectF ink = fm.boundingRect(text);
    const double advance = fm.horizontalAdvance(text);
    m.inkOffset = int(std::ceil(std::max(0.0, -ink.left()))) + 1;
    m.width = int(std::ceil(std::max(advance, ink.right()))) + m.inkOffset + 1;
    return m;
}

void DrawMathLeaf(QPainter& painter, const QString& text, Color color, int left, int top, const QFont* font)
{
    // The leaf is measured again so that the text starts at the same inkOffset its layout used.
    if (!font || text.isEmpty() || drawing::RouteText(*font, painter.combinedTransform()) == drawing::TextRoute::None)
        return;
    const MathLeafMetrics m = MeasureMathLeaf(text, font);
    painter.save();
    painter.setFont(fontForDevice(*font, painter.device()));
    painter.setPen(color.toQColor());
    drawing::DrawText(painter, QRectF(left + m.inkOffset, top, m.width, m.height),
                      int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine), text);
    painter.restore();
}

int MathAHeight()
{
    // The height is the font's line spacing, which is the same for any text; it is 0 without a
    // level-0 font.
    return MeasureMathText(QStringLiteral("A"), GetMathFont(0)).height;
}

RectLTRB MathTextBox(const QString& text, const QFont* font, int left, int top, int right, int bottom)
{
    const MathTextSize m = MeasureMathText(text, font);
    // A 20-pixel text in a box spanning 0 to 30 starts at 5; in a box spanning 0 to 15 it starts
    // at 2 and extends past the bottom.
    int y = top + 2;
    if (m.height < bottom - top)
        y = top + (bottom - top - m.height) / 2;
    return {left, y, right, y + m.height};
}

void DrawMathText(QPainter& painter, const QString& text, Color color, bool centred,
                  int left, int top, int right, int bottom, const QFont* font)
{
    if (!font)
        return;
    const RectLTRB box = MathTextBox(text, font, left, top, right, bottom);
    painter.save();
    painter.setFont(fontForDevice(*font, painter.device()));
    painter.setPen(color.toQColor());
    // A narrowed one-character leaf is smaller than its glyph: the text is centred on the
    // box and may extend past it on both sides.
    drawing::DrawText(painter, box.toQRectF(),
                      int((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextDontClip), text);
    painter.restore();
}

namespace {

// Digits before the first non-zero digit are skipped, and signs and points are never counted:
// "0.00125" has 3.
int significantDigits(const QString& text)
{
    int digits = 0;
    bool leading = true;
    for (QChar c : text) {
        if (!c.isDigit())
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

} // namespace

QString FormatMathNumber(double value, int digits)
{
    // NaN and the infinities also show as "0".
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");   // no "-0" for a negative zero
    QString text = FormatFloatText(value);
    // Zeros are stripped only after a point, so "100" keeps its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.size() > 1) {
            const QChar last = text.back();
            if (last == QLatin1Char('0')) {
                text.chop(1);
                continue;
            }
            if (last == QLatin1Char('.'))
                text.chop(1);
            break;
        }
    }
    // 2.5 returns "2.5" here; 1e-7 is below kMathNumberSmallest and falls through to the 'g' form.
    if (std::fabs(value) >= kMathNumberSmallest && significantDigits(text) <= digits)
        return text;
    // Six decimals would show such a value as 0, or digits past what a double holds
    // (10^23 as 100000000000000008388608).
    text = QString::number(value, 'g', digits);   // the C locale's, as printf's
    // The exponent loses its sign and leading zeros, and a minus is put back: "1e+23" becomes
    // "1e23" and "3.3e-07" becomes "3.3e-7".
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(0, exponent.front().isDigit() ? 0 : 1);
        while (exponent.size() > 1 && exponent.front() == QLatin1Char('0'))
            exponent.remove(0, 1);
        text = text.left(e + 1) + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return text;
}

bool FindMathVariable(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseSensitive);
}

int MathLineWidth()
{
    const QFont* f = GetMathFont(0);
    // Truncated point size: 16 points gives 1, 45 points gives 3.
    const int points = f ? int(f->pointSizeF()) : 0;
    return std::max(1, points / 15);
}

std::vector<PointI> MathRadicalPoints(int left, int top, int right, int bottom)
{
    // The hook takes the 15 pixels from left, dipping 10 pixels above the bottom before rising to
    // the bar along top.
    return {{left, bottom}, {left + 5, bottom - 10}, {left + 10, bottom}, {left + 15, top}, {right, top}};
}

void DrawMathLine(QPainter& painter, Color color, int left, int top, int right, int bottom)
{
    const auto pts = MathRadicalPoints(left, top, right, bottom);
    QPolygonF poly;
    for (const PointI& p : pts)
        poly << p.toQPointF();
    painter.save();
    painter.setPen(mathPen(color));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(poly);
    painter.restore();
}

void DrawStretchedGlyphTo(QPainter& painter, const QString& text, int left, int top, int right,
                          int bottom, const QFont* font)
{
    if (!font)
        return;
    const MathTextSize m = MeasureMathText(text, font);
    // Skipped if the measured box is empty, as with a font whose line spacing truncates to 0.
    if (m.width <= 0 || m.height <= 0)
        return;
    // The image has the measuring DPI, so the font needs no fontForDevice; the transparent fill
    // leaves only the glyph to be stretched.
    QImage glyph(m.width, m.height, QImage::Format_ARGB32_Premultiplied);
    const int dpm = int(std::lround(kMeasureDpi / 0.0254));
    glyph.setDotsPerMeterX(dpm);
    glyph.setDotsPerMeterY(dpm);
    glyph.fill(Qt::transparent);
    {
        QPainter gp(&glyph);
        gp.setRenderHint(QPainter::Antialiasing);
        gp.setRenderHint(QPainter::TextAntialiasing);
        gp.setFont(*font);
        gp.setPen(GetMathTextColor().toQColor());
        drawing::DrawText(gp, QRectF(0, 0, m.width, m.height), int(Qt::AlignHCenter | Qt::AlignTop), text);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole picture is scaled into the target box, so a tall fence is stretched glyph pixels,
    // not a larger font.
    painter.drawImage(QRectF(left, top, right - left, bottom - top), glyph);
    painter.restore();
}

void DrawStretchedGlyph(QPainter& painter, const QString& text, int left, int top, int right,
                        int bottom, const QFont* font)
{
    // Antialiasing is on only for this call; restore returns the caller's hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    DrawStretchedGlyphTo(painter, text, left, top, right, bottom, font);
    painter.restore();
}
