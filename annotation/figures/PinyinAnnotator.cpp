/*
 * Turns lines of text into a picture with pinyin drawn above each Chinese character. SetText
 * splits the text at LF and tokenizes every line, and Tokenize cuts one line into narrow runs,
 * surrogate pairs and single wide characters. Each new character is looked up once in the
 * in-memory table, and its pinyin is cached across calls. Tokenize keeps only the latest line in
 * tokens_ and tokenPinyin_, so Render tokenizes each stored line again before RenderLine measures
 * it, LayoutLine places its columns and the line images are stacked on a canvas of at most kCanvas
 * square. The table is keyed by GBK bytes, which ToGbk and FromGbk produce through iconv.
 */
#include "PinyinAnnotator.h"

#include "DrawingAdapter.h"
#include "Folders.h"
#include "ProgramFonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char16_t kPunctuation[] = {0xFF0C, 0x3002, 0xFF01, 0xFF1B, 0x2018, 0x2019, 0x201D, 0x201C,
                                     0x3001, 0xFF08, 0xFF09, 0x3010, 0x3011, 0x007B, 0x007D, 0xFF1F};
constexpr int kPinyinBytes = 49;

// Converts in one iconv call. An encoding that cannot be opened, an invalid or incomplete
// sequence, or output that does not fit the buffer all give an empty array, never partial text.
QByteArray Convert(const char* to, const char* from, const QByteArray& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    QByteArray out(in.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    // Trims the buffer to the bytes iconv actually wrote; dstLeft is what remains unused.
    out.resize(out.size() - qsizetype(dstLeft));
    return out;
}

// Only a high unit followed by a low unit counts; a lone surrogate is treated as an ordinary
// single unit.
bool IsSurrogatePair(const QString& s, int i)
{
    return i + 1 < s.size() && s.at(i).isHighSurrogate() && s.at(i + 1).isLowSurrogate();
}

// The pixel size is kept at least 1, so a size of 0, or 0.7 of a tiny size truncated to 0, still
// gives a usable font.
QFont PixelFont(const char* family, int pixels)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(std::max(1, pixels));
    return f;
}

struct Column {
    double width = 0;
    double pinyinHeight = 0;
    double textHeight = 0;
};

// Pinyin is measured in Arial at 70 percent of the size and the character in Tahoma at the full
// size; the column takes the wider of 1.2 times the pinyin and the character. Example: size 30
// measures pinyin at 21 px, and a pinyin 40 wide beside a character 40 wide gives a column of 48.
Column Measure(const QString& token, const QString& pinyin, int size)
{
    const QRectF p = CPinyinAnnotator::MeasureToken(pinyin, int(size * 0.7), true);
    const QRectF c = CPinyinAnnotator::MeasureToken(token, size, false);
    return {std::max(p.width() * 1.2, c.width()), p.height(), c.height()};
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    return Convert("GBK", "UTF-8", text.toUtf8());
}

QString FromGbk(const QByteArray& bytes)
{
    return QString::fromUtf8(Convert("UTF-8", "GBK", bytes));
}

CPinyinAnnotator::CPinyinAnnotator() : CPinyinAnnotator(ProgramFolder()) {}

// The character table is read whole into table_, and later lookups scan these bytes, never the
// file.
CPinyinAnnotator::CPinyinAnnotator(const QString& folder)
{
    // A missing table leaves every character its own pinyin.
    QFile table(folder + QStringLiteral("/MapTableHZ.dat"));
    if (table.open(QIODevice::ReadOnly))
        table_ = table.readAll();
    polyphones_.setFileName(folder + QStringLiteral("/MapTableDYZ.dat"));
    (void)polyphones_.open(QIODevice::ReadOnly);
}

CPinyinAnnotator::~CPinyinAnnotator() = default;

// Linear search over the 16 code points of kPunctuation.
bool CPinyinAnnotator::IsPunctuation(QChar c)
{
    return std::find(std::begin(kPunctuation), std::end(kPunctuation), c.unicode()) != std::end(kPunctuation);
}

// True only for one UTF-16 unit above 255 that is neither listed punctuation nor a surrogate, so
// Latin runs and surrogate-pair tokens fail.
bool CPinyinAnnotator::IsChineseCharacter(const QString& token)
{
    return token.size() == 1 && IsWide(token.at(0)) && !IsPunctuation(token.at(0)) && !token.at(0).isSurrogate();
}

// Counts a scan even when the character has no two-byte GBK code. ASCII and failed conversions
// stop here with false and leave pinyin untouched.
bool CPinyinAnnotator::LookupPinyin(const QString& character, QString& pinyin) const
{
    ++lookups_;
    const QByteArray code = ToGbk(character);
    if (code.size() != 2)
        return false;
    const char* data = table_.constData();
    const qsizetype size = table_.size();
    qsizetype pos = 0;
    // A byte-level scan of the whole table, not a walk from entry to entry: every occurrence of
    // the first code byte is a candidate.
    while (pos < size) {
        // The next byte equal to the first code byte; after a mismatch of the second byte
        // the scan goes on behind it.
        const void* hit = std::memchr(data + pos, code[0], size_t(size - pos));
        if (!hit)
            return false;
        pos = static_cast<const char*>(hit) - data + 1;
        // The first byte was the table's last byte, so no second byte can follow.
        if (pos >= size)
            return false;
        if (data[pos++] != code[1])
            continue;
        // Found: the separator, then up to 49 bytes ended by ":"; never past the table.
        const qsizetype available = std::min<qsizetype>(size - pos, 1 + kPinyinBytes);
        QByteArray text;
        // Index 0 is the separator and is skipped. Example: with 10 bytes left after the pair, i
        // runs from 1 to 9, so at most 9 pinyin bytes are read even without a ':'.
        for (qsizetype i = 1; i < available && data[pos + i] != ':'; ++i)
            text.append(data[pos + i]);
        // Bytes that are not valid GBK convert to an empty string, yet the result is still true;
        // GetPinyin then falls back to the character.
        pinyin = FromGbk(text);
        return true;
    }
    return false;
}

QString CPinyinAnnotator::GetPinyin() const
{
    // current_ must be exactly one UTF-16 unit; anything else gives an empty string.
    if (current_.size() != 1)
        return {};
    QString pinyin;
    LookupPinyin(current_, pinyin);
    return pinyin.isEmpty() ? current_ : pinyin;
}

QString CPinyinAnnotator::SetText(const QString& text)
{
    // Text without LF is a single line. A trailing LF adds a final empty line that contributes
    // only CR LF to the result.
    lines_ = text.split(QLatin1Char('\n'));
    pinyinLines_.clear();
    QString all;
    for (const QString& line : lines_) {
        pinyinLines_.append(Tokenize(line));
        all += pinyinLines_.back() + QStringLiteral("\r\n");
    }
    return all;
}

// tokens_ and tokenPinyin_ stay parallel, one pinyin per token. Example: "ab" followed by one
// Chinese character gives the tokens "ab" and that character, and the result "ab " followed by its
// pinyin and a blank.
QString CPinyinAnnotator::Tokenize(const QString& line)
{
    tokens_.clear();
    tokenPinyin_.clear();
    int h = 0;
    const int n = int(line.size());
    while (h < n) {
        // A run of code units at or below 255 becomes one token that serves as its own pinyin.
        if (!IsWide(line.at(h))) {
            int end = h;
            while (end < n && !IsWide(line.at(end)))
                ++end;
            const QString run = line.mid(h, end - h);
            tokens_.append(run);
            tokenPinyin_.append(run);
            h = end;
            continue;
        }
        const QChar c = line.at(h);
        if (IsSurrogatePair(line, h)) {
            // One character outside the table's range: shown without pinyin.
            tokens_.append(line.mid(h, 2));
            tokenPinyin_.append(QString());
            h += 2;
            continue;
        }
        const QString token(c);
        tokens_.append(token);
        // Punctuation is its own pinyin and never enters the cache.
        if (IsPunctuation(c)) {
            tokenPinyin_.append(token);
        } else {
            // Linear cache search. A character the table lacks is cached with itself as pinyin, so
            // it is not scanned again and LookupCount counts each distinct character once.
            const qsizetype cached = cacheCharacters_.indexOf(token);
            if (cached >= 0) {
                tokenPinyin_.append(cachePinyin_.at(cached));
            } else {
                current_ = token;
                const QString pinyin = GetPinyin();
                cacheCharacters_.append(token);
                cachePinyin_.append(pinyin);
                tokenPinyin_.append(pinyin);
            }
        }
        ++h;
    }
    QString result;
    for (const QString& p : tokenPinyin_)
        result += p + QLatin1Char(' ');
    return result;
}

// Font size 30 adds 10 to the advance, a sixth of the size on each side. The height comes from
// QFontMetricsF::size, so it follows the font's line spacing.
QRectF CPinyinAnnotator::MeasureToken(const QString& text, int size, bool useArial)
{
    const QFont font = PixelFont(useArial ? "Arial" : "Tahoma", size);
    const QFontMetricsF m(font);
    return {0, 0, m.horizontalAdvance(text) + std::max(1, size) / 3.0, m.size(0, text).height()};
}

namespace {

// Only single Chinese characters get pinyin drawn; runs, punctuation and surrogate pairs leave the
// pinyin row empty.
bool HasPinyinDrawn(const QString& token)
{
    return CPinyinAnnotator::IsChineseCharacter(token);
}

// Where a string's glyphs reach, from the start of its advance: its advance, widened by any
// ink that overhangs it.
struct Reach {
    double from = 0;
    double to = 0;
};

// from is never above 0 and to never below the advance. Example: an advance of 10 with ink
// reaching 11 gives to = 11.
Reach ReachOf(const QFontMetricsF& m, const QString& text)
{
    const QRectF ink = m.boundingRect(text);
    const double advance = m.horizontalAdvance(text);
    return {std::min(0.0, ink.left()), std::max(advance, ink.right())};
}

// Surrogates are above 255, so a two-unit token starting with a high surrogate can only be a
// surrogate pair, never a Latin run.
bool IsGlyphColumn(const QString& token)
{
    return CPinyinAnnotator::IsChineseCharacter(token) || (token.size() == 2 && token.at(0).isHighSurrogate());
}

} // namespace

// First pass: columns, widest width and mean pinyin height. Second pass: walks left to right with
// x, stepping by less than a column's width so that columns overlap, and pushing x right wherever
// a text or pinyin box would come within the gap of the previous box in its row.
std::vector<CPinyinAnnotator::Placement> CPinyinAnnotator::LayoutLine(int size) const
{
    const int n = int(tokens_.size());
    std::vector<Column> columns;
    double widest = 0, pinyinSum = 0;
    for (int i = 0; i < n; ++i) {
        columns.push_back(Measure(tokens_.at(i), tokenPinyin_.at(i), size));
        widest = std::max(widest, columns.back().width);
        pinyinSum += columns.back().pinyinHeight;
    }
    std::vector<Placement> placed;
    if (n == 0)
        return placed;
    // The text row starts at the mean pinyin height, so every character of the line shares one row
    // whatever its own pinyin height.
    const double pinyinRow = pinyinSum / n;
    const QFontMetricsF textMetrics(PixelFont("Tahoma", size));
    const QFontMetricsF pinyinMetrics(PixelFont("Arial", int(size * 0.7)));
    // The least room between two boxes of a row, where the column steps would close it.
    const double textGap = std::max(1.0, size / 10.0);
    // Uses the truncated pinyin font size: size 30 gives textGap 3 and pinyinGap 2.1.
    const double pinyinGap = std::max(1.0, int(size * 0.7) / 10.0);
    double x = 0;
    // Starting far left means the first column is never pushed.
    double textRight = -1e300, pinyinRight = -1e300;
    for (int i = 0; i < n; ++i) {
        const Column& col = columns[size_t(i)];
        const QString& token = tokens_.at(i);
        const bool withPinyin = HasPinyinDrawn(token);
        const double textAdvance = textMetrics.horizontalAdvance(token);
        const Reach text = ReachOf(textMetrics, token);
        const double pinyinAdvance = withPinyin ? pinyinMetrics.horizontalAdvance(tokenPinyin_.at(i)) : 0.0;
        const Reach pinyin = withPinyin ? ReachOf(pinyinMetrics, tokenPinyin_.at(i)) : Reach();
        // Strings are centred by their advance in the column.
        const double textStart = (col.width - textAdvance) / 2;
        const double pinyinStart = (col.width - pinyinAdvance) / 2;
        // The column steps leave the glyphs their room; where they would not (a run of
        // Latin letters, punctuation, a narrow column after a wide one) the column moves
        // right until its boxes clear those before it.
        x = std::max(x, textRight + textGap - textStart - text.from);
        if (withPinyin)
            x = std::max(x, pinyinRight + pinyinGap - pinyinStart - pinyin.from);
        Placement p;
        p.pinyinRect = QRectF(x, 0, col.width, col.pinyinHeight);
        p.textRect = QRectF(x, pinyinRow, col.width, col.textHeight);
        p.textBox = QRectF(x + textStart + text.from, pinyinRow, text.to - text.from, col.textHeight);
        textRight = p.textBox.right();
        if (withPinyin) {
            p.pinyinBox = QRectF(x + pinyinStart + pinyin.from, 0, pinyin.to - pinyin.from, col.pinyinHeight);
            pinyinRight = p.pinyinBox.right();
        }
        placed.push_back(p);
        // A glyph column steps its width less 8 percent of the widest column; others step half
        // their width. Example: widest 48 with this column 48 steps 44.16, while a run 20 wide
        // steps 10.
        x += IsGlyphColumn(token) ? col.width - 0.08 * widest : col.width / 2;
    }
    return placed;
}

void CPinyinAnnotator::RenderLine(std::unique_ptr<QImage>& out, uint32_t pinyinColor, uint32_t textColor,
                                  int size) const
{
    // Cleared first, so every early return leaves a null image.
    out.reset();
    if (!TextSizeShown(size))
        return;
    const int n = int(tokens_.size());
    if (n == 0)
        return;
    double total = 0, pinyinSum = 0, textSum = 0;
    for (int i = 0; i < n; ++i) {
        const Column col = Measure(tokens_.at(i), tokenPinyin_.at(i), size);
        total += col.width;
        pinyinSum += col.pinyinHeight;
        textSum += col.textHeight;
    }
    const std::vector<Placement> placed = LayoutLine(size);
    // The columns' sum, or more when boxes were moved apart.
    for (const Placement& p : placed)
        total = std::max({total, p.textRect.right(), p.pinyinRect.right(), p.textBox.right(), p.pinyinBox.right()});
    const double pinyinRow = pinyinSum / n;
    const double textRow = textSum / n;
    // Nothing past the canvas is ever shown.
    const int width = int(std::min<double>(total, kCanvas));
    const int height = int(std::min<double>(pinyinRow + textRow, kCanvas));
    if (width <= 0 || height <= 0)
        return;
    out = std::make_unique<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    out->fill(Qt::transparent);
    QPainter p(out.get());
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont textFont = PixelFont("Tahoma", size);
    const QFont pinyinFont = PixelFont("Arial", int(size * 0.7));
    for (int i = 0; i < n; ++i) {
        const Placement& at = placed[size_t(i)];
        // A column starting at or past the canvas edge ends the drawing of this line.
        if (at.textRect.left() >= kCanvas)
            break;
        if (HasPinyinDrawn(tokens_.at(i))) {
            p.setFont(pinyinFont);
            p.setPen(QColor::fromRgba(pinyinColor));
            drawing::DrawText(p, at.pinyinRect, Qt::AlignCenter, tokenPinyin_.at(i));
        }
        p.setFont(textFont);
        p.setPen(QColor::fromRgba(textColor));
        drawing::DrawText(p, at.textRect, Qt::AlignCenter, tokens_.at(i));
    }
}

void CPinyinAnnotator::Render(std::unique_ptr<QImage>& out, uint32_t pinyinColor, uint32_t textColor, int size)
{
    out.reset();
    QImage canvas(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    int y = 0;
    int widest = 0;
    {
        // The painter lives only in this block, so painting has ended before the canvas is copied.
        QPainter p(&canvas);
        for (const QString& line : lines_) {
            if (y >= kCanvas)
                break;
            // Refills tokens_ and tokenPinyin_ for this line. Characters seen before come from the
            // cache, so this adds no table scans.
            Tokenize(line);
            std::unique_ptr<QImage> image;
            RenderLine(image, pinyinColor, textColor, size);
            // An empty line adds nothing.
            if (!image)
                continue;
            p.drawImage(QPointF(0, y), *image);
            y += image->height();
            widest = std::max(widest, image->width());
        }
    }
    // The last line can run past the canvas bottom, so y is clamped.
    const int height = std::min(y, int(kCanvas));
    if (widest <= 0 || height <= 0)
        return;
    // Cropped to the widest line and the stacked height.
    out = std::make_unique<QImage>(canvas.copy(0, 0, widest, height));
}
