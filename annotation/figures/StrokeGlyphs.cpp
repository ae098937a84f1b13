/*
 * Supplies the stroke outlines of a character as a list of painter paths. StrokeSource hands out a
 * test source when one is set; otherwise it hands out one shared ProgramStrokeSource. That source
 * looks the first code point up in the program folder's StrokeData.dat, loaded once per path under
 * a mutex, and falls back to splitting the character's outline in a Kai font into one path per
 * subpath. A data file has a 12-byte header of magic and entry count, then 12-byte entries of code
 * point, offset and length searched by binary search, then a blob of text paths with one stroke
 * per line, which ParseStrokePath maps into a 200-unit box.
 */
#include "StrokeGlyphs.h"

#include "Folders.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QMutex>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr char kMagic[8] = {'I', 'N', 'K', 'S', 'T', 'R', 'K', '1'};
constexpr int kHeader = 12;
constexpr int kEntry = 12;
constexpr double kDataBox = 1024.0;
constexpr double kDataBaseline = 900.0;
constexpr double kBox = 200.0;
const char* const kKaiFamily = "AR PL UKai CN";

// Little-endian and byte by byte, so any alignment works.
uint32_t ReadU32(const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Data space is 1024 units with the baseline at 900 and y pointing up; it is flipped and scaled to
// 200. Example: (512, 900) maps to (100, 0) and (0, 0) maps to (0, 175.78).
QPointF Mapped(double x, double y)
{
    return {x * kBox / kDataBox, (kDataBaseline - y) * kBox / kDataBox};
}

class ProgramStrokeSource : public IStrokeSource {
public:
    // Empty text gives no strokes. A file entry without non-blank lines still counts as found, so
    // the font is not tried.
    StrokeList Strokes(const QString& character) const override
    {
        const char32_t code = FirstCodePoint(character);
        if (!code)
            return {};
        StrokeList strokes;
        if (File().Lookup(code, strokes))
            return strokes;
        return FontStrokes(FirstCharacter(character));
    }

private:
    // Read once per folder: a page of stroke objects asks on every tick.
    const StrokeDataFile& File() const
    {
        // The lock makes find-or-insert one step for concurrent callers. std::map never moves its
        // nodes, so the returned reference stays valid after later inserts.
        QMutexLocker lock(&mutex_);
        const QString path = ProgramFolder() + QStringLiteral("/StrokeData.dat");
        auto it = files_.find(path);
        if (it == files_.end())
            it = files_.emplace(path, StrokeDataFile::FromFile(path)).first;
        return it->second;
    }
    mutable QMutex mutex_;
    mutable std::map<QString, StrokeDataFile> files_;
};

std::shared_ptr<IStrokeSource>& TestSource()
{
    // Empty until SetStrokeSourceForTests sets it.
    static std::shared_ptr<IStrokeSource> source;
    return source;
}

} // namespace

StrokeDataFile::StrokeDataFile(QByteArray bytes) : bytes_(std::move(bytes))
{
    // Bad magic or size: the bytes are kept, but no entry count or blob start is set.
    if (bytes_.size() < kHeader || std::memcmp(bytes_.constData(), kMagic, 8) != 0)
        return;
    const uint32_t n = ReadU32(bytes_.constData() + 8);
    // Checked in 64 bits. Example: n = 3 needs at least 36 bytes after the header, and the blob
    // then starts at 48.
    if (n == 0 || uint64_t(n) * kEntry > uint64_t(bytes_.size() - kHeader))
        return;
    blob_ = kHeader + qsizetype(n) * kEntry;
    count_ = int(n);
}

StrokeDataFile StrokeDataFile::FromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return StrokeDataFile(f.readAll());
}

bool StrokeDataFile::Lookup(char32_t code, StrokeList& strokes) const
{
    // Binary search, so entries must be ascending by code point.
    int lo = 0;
    int hi = count_ - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const char* entry = bytes_.constData() + kHeader + qsizetype(mid) * kEntry;
        const uint32_t c = ReadU32(entry);
        if (c < code) {
            lo = mid + 1;
        } else if (c > code) {
            hi = mid - 1;
        } else {
            const uint64_t offset = ReadU32(entry + 4);
            const uint64_t length = ReadU32(entry + 8);
            // Offset and length are relative to the blob and summed in 64 bits. A range past the
            // end returns false, which sends ProgramStrokeSource to the font.
            if (offset + length > uint64_t(bytes_.size() - blob_))
                return false;
            // A view into bytes_ without a copy, used only within this call.
            const QByteArray text = QByteArray::fromRawData(bytes_.constData() + blob_ + qsizetype(offset),
                                                            qsizetype(length));
            StrokeList found;
            for (const QByteArray& line : text.split('\n'))
                if (!line.trimmed().isEmpty())
                    found.push_back(ParseStrokePath(line));
            strokes = std::move(found);
            return true;
        }
    }
    return false;
}

// Reads absolute M, L, Q, C and Z commands; a command letter repeats for following coordinate
// groups. Drawing before any M, an unknown letter or a malformed number stops parsing and keeps
// the path built so far. Example: "M 0 900 L 1024 900" gives a line from (0, 0) to (200, 0).
QPainterPath ParseStrokePath(const QByteArray& text)
{
    QPainterPath path;
    const char* p = text.constData();
    const char* end = p + text.size();
    auto skip = [&] {
        while (p < end && (*p == ' ' || *p == ',' || *p == '\t' || *p == '\r'))
            ++p;
    };
    auto number = [&](double& v) {
        skip();
        const char* start = p;
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        bool digits = false;
        while (p < end && ((*p >= '0' && *p <= '9') || *p == '.')) {
            digits = true;
            ++p;
        }
        if (!digits)
            return false;
        v = QByteArray(start, int(p - start)).toDouble(&digits);
        return digits && std::abs(v) < 1e6;
    };
    auto point = [&](QPointF& out) {
        double x = 0, y = 0;
        if (!number(x) || !number(y))
            return false;
        out = Mapped(x, y);
        return true;
    };
    char command = 0;
    bool started = false;
    while (true) {
        skip();
        if (p >= end)
            break;
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))
            command = *p++;
        QPointF a, b, c;
        if (command == 'M') {
            if (!point(a))
                break;
            path.moveTo(a);
            started = true;
            command = 'L';   // further pairs after a move are lines
        } else if (command == 'L' && started) {
            if (!point(a))
                break;
            path.lineTo(a);
        } else if (command == 'Q' && started) {
            if (!point(a) || !point(b))
                break;
            path.quadTo(a, b);
        } else if (command == 'C' && started) {
            if (!point(a) || !point(b) || !point(c))
                break;
            path.cubicTo(a, b, c);
        } else if (command == 'Z' || command == 'z') {
            path.closeSubpath();
            // Numbers right after Z have no command, so they end the parse.
            command = 0;
        } else {
            break;
        }
    }
    return path;
}

// Returns 0 for empty text, so Strokes also treats a leading U+0000 as empty. A lone surrogate is
// returned as its own value.
char32_t FirstCodePoint(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QChar first = text.at(0);
    if (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(1));
    return first.unicode();
}

QString FirstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    const bool pair = text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
    return text.left(pair ? 2 : 1);
}

// Draws the character at 200 px with its baseline at the ascent, so the top of the font lies at y
// = 0. Each moveTo starts a new stroke, and every stroke is closed at the end.
StrokeList FontStrokes(const QString& character)
{
    StrokeList strokes;
    if (character.isEmpty())
        return strokes;
    QFont font(QString::fromLatin1(kKaiFamily));
    font.setPixelSize(int(kBox));
    QPainterPath glyph;
    glyph.addText(QPointF(0, QFontMetricsF(font).ascent()), font, character);
    QPainterPath current;
    for (int i = 0; i < glyph.elementCount(); ++i) {
        const QPainterPath::Element e = glyph.elementAt(i);
        if (e.isMoveTo()) {
            if (!current.isEmpty())
                strokes.push_back(current);
            current = QPainterPath();
            current.moveTo(e);
        } else if (e.isLineTo()) {
            current.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < glyph.elementCount()) {
            // A cubic element is followed by its two data elements, which are used here and
            // skipped.
            current.cubicTo(e, glyph.elementAt(i + 1), glyph.elementAt(i + 2));
            i += 2;
        }
    }
    if (!current.isEmpty())
        strokes.push_back(current);
    for (QPainterPath& s : strokes)
        s.closeSubpath();
    return strokes;
}

const IStrokeSource& StrokeSource()
{
    // A test source wins while set; passing null to SetStrokeSourceForTests brings back the shared
    // program source.
    if (TestSource())
        return *TestSource();
    static const ProgramStrokeSource source;
    return source;
}

void SetStrokeSourceForTests(std::shared_ptr<IStrokeSource> source)
{
    TestSource() = std::move(source);
}
