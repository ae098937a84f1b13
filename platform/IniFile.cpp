/*
 * Reads an INI file whole into a vector of lines, each keeping its original bytes beside its
 * decoded text and, for section headers and keys, a trimmed name and value. Lookups scan those
 * lines in order with case-insensitive names, a section running from its header up to the next
 * header. A write edits or inserts line entries and empties their raw bytes, so ToBytes re-encodes
 * only those lines, in the file's encoding and line break, and copies every other line unchanged.
 * Save skips files that already hold the bytes, otherwise writes through WriteFileWhole. The
 * static path forms load, change and save in one call, recording failures in a per-thread error.
 */
#include "IniFile.h"

#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <sys/stat.h>

namespace {

// The errno of the last Load or Save on this thread; each of them resets it to 0 first, so a
// refusal with no system reason reads as 0.
thread_local int t_iniError = 0;

// The reason a file that exists cannot be read, as the system gives it.
int IniReadError(const QString& path)
{
    // stat first, so a path that vanished or cannot be reached gives the system's own errno; a
    // readable file that still failed to open gives 0.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return QFileInfo(path).isReadable() ? 0 : EACCES;
}

// True when the file at path holds exactly these bytes: rewriting it would change nothing
// but cost a sync and a rename.
bool IniFileHolds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Comparing sizes first avoids reading a file that cannot match.
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    // Reading one byte past the expected size makes a file that grew since its size was taken
    // compare unequal.
    return file.read(bytes.size() + 1) == bytes;
}

bool HasLineBreakOrNul(const QString& s)
{
    for (QChar c : s)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

QString StripQuotes(const QString& v)
{
    // Only one matching pair is removed: "\"ab\"" gives ab, "'ab\"" stays as it is, and a lone
    // quote (size 1) stays.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

void IniFile::Clear()
{
    m_lines.clear();
    m_tail.clear();
    m_encoding = Encoding::Utf8;
    m_crlf = false;
}

int IniFile::LastError()
{
    return t_iniError;
}

bool IniFile::Load(const QString& path)
{
    // Clearing first means every failure below leaves an empty profile.
    Clear();
    t_iniError = 0;
    QFileInfo info(path);
    // A missing file is not an error: t_iniError stays 0 and the empty profile is kept so a write
    // can create it.
    if (!info.exists())
        return true;
    if (!info.isFile()) {
        t_iniError = IniReadError(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        t_iniError = IniReadError(path);
        return false;
    }
    // Too large: false with t_iniError still 0, since the system gave no reason.
    if (file.size() > kMaxBytes)
        return false;
    // One byte past the size it claims, so a file that grew meanwhile is still bounded.
    const QByteArray bytes = file.read(std::min(file.size(), kMaxBytes) + 1);
    if (bytes.size() > kMaxBytes)
        return false;
    return Parse(bytes);
}

bool IniFile::Parse(const QByteArray& bytes)
{
    Clear();
    if (bytes.size() > kMaxBytes)
        return false;

    qsizetype start = 0;
    const auto b = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // The byte order mark is skipped via start and re-emitted by ToBytes; the NUL check only
    // applies to files without a mark.
    if (bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) {
        m_encoding = Encoding::Utf16LE;
        start = 2;
    } else if (bytes.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF) {
        m_encoding = Encoding::Utf16BE;
        start = 2;
    } else if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        m_encoding = Encoding::Utf8Bom;
        start = 3;
    } else if (bytes.contains('\0')) {
        // Neither UTF-16 nor text: refuse rather than guess.
        return false;
    }

    const bool wide = m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE;
    const int unit = wide ? 2 : 1;
    // One code unit at byte i: the byte itself, or two bytes joined in the file's order, so LE
    // bytes 0A 00 give u'\n'.
    const auto unitAt = [&](qsizetype i) -> char16_t {
        if (!wide)
            return b(i);
        return m_encoding == Encoding::Utf16LE ? char16_t(b(i) | (b(i + 1) << 8))
                                               : char16_t((b(i) << 8) | b(i + 1));
    };
    // UTF-16 is decoded unit by unit; a surrogate pair simply becomes two QChars, as QString
    // stores it.
    const auto decode = [&](qsizetype from, qsizetype to) -> QString {
        if (!wide)
            return QString::fromUtf8(bytes.constData() + from, to - from);
        QString s;
        s.reserve((to - from) / 2);
        for (qsizetype i = from; i + 1 < to; i += 2)
            s.append(QChar(unitAt(i)));
        return s;
    };

    // Only whole UTF-16 units are scanned: 9 bytes with a 2-byte mark give usable = 2 + (7 / 2) *
    // 2 = 8, leaving byte 8 as the tail.
    const qsizetype usable = wide ? start + ((bytes.size() - start) / 2) * 2 : bytes.size();
    bool firstBreak = true;
    qsizetype lineStart = start;
    qsizetype i = start;
    // A UTF-16 file with an odd size: keep the stray byte apart, after every line, so that
    // lines added later stay aligned.
    m_tail = bytes.mid(usable);
    while (lineStart < usable) {
        // Find the end of this line (the position after its '\n', or the end of the data).
        qsizetype end = usable;
        qsizetype textEnd = usable;
        for (i = lineStart; i < usable; i += unit) {
            // A '\r' directly before the '\n' is dropped from the text but stays in raw, so
            // unchanged lines keep their exact ending.
            if (unitAt(i) == u'\n') {
                end = i + unit;
                textEnd = i;
                if (textEnd > lineStart && unitAt(textEnd - unit) == u'\r')
                    textEnd -= unit;
                // Only the first line break decides the break used for written lines; a file
                // without any break keeps '\n'.
                if (firstBreak) {
                    m_crlf = textEnd != i;
                    firstBreak = false;
                }
                break;
            }
        }
        Line line;
        // raw includes the line ending, so concatenating every raw reproduces the file.
        line.raw = bytes.mid(lineStart, end - lineStart);
        line.text = decode(lineStart, textEnd);
        const QString t = line.text.trimmed();
        // A header needs a ']' after the '['; the name lies between them and text after the last
        // ']' is ignored, so "[Main] x" names Main.
        if (t.startsWith(u'[') && t.lastIndexOf(u']') > 0) {
            line.kind = Kind::Section;
            line.name = t.mid(1, t.lastIndexOf(u']') - 1).trimmed();
        } else if (!t.startsWith(u';')) {
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0) {
                line.name = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
                if (!line.name.isEmpty())
                    line.kind = Kind::Key;
            }
        }
        m_lines.push_back(std::move(line));
        lineStart = end;
    }
    return true;
}

// No byte order mark here; ToBytes adds it once at the front.
QByteArray IniFile::Encode(const QString& text) const
{
    switch (m_encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QByteArray out;
        out.reserve(text.size() * 2);
        for (QChar c : text) {
            const char lo = char(c.unicode() & 0xFF);
            const char hi = char(c.unicode() >> 8);
            if (m_encoding == Encoding::Utf16LE) {
                out.append(lo);
                out.append(hi);
            } else {
                out.append(hi);
                out.append(lo);
            }
        }
        return out;
    }
    }
    return {};
}

bool IniFile::EndsWithBreak(const QByteArray& raw) const
{
    switch (m_encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return raw.endsWith('\n');
    case Encoding::Utf16LE:
        // An odd-sized UTF-16 line cannot end in a whole '\n' unit.
        return raw.size() % 2 == 0 && raw.endsWith(QByteArray("\n\0", 2));
    case Encoding::Utf16BE:
        return raw.size() % 2 == 0 && raw.endsWith(QByteArray("\0\n", 2));
    }
    return false;
}

QString IniFile::LineBreak() const
{
    return m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

QByteArray IniFile::ToBytes() const
{
    QByteArray out;
    switch (m_encoding) {
    case Encoding::Utf8: break;
    case Encoding::Utf8Bom: out.append("\xEF\xBB\xBF", 3); break;
    case Encoding::Utf16LE: out.append("\xFF\xFE", 2); break;
    case Encoding::Utf16BE: out.append("\xFE\xFF", 2); break;
    }
    // Lines still holding raw bytes go out unchanged; edited or new lines are encoded with the
    // file's line break.
    for (const Line& line : m_lines)
        out.append(line.raw.isEmpty() ? Encode(line.text + LineBreak()) : line.raw);
    // The stray odd byte of a UTF-16 file stays last, after any added lines.
    out.append(m_tail);
    return out;
}

bool IniFile::Save(const QString& path) const
{
    t_iniError = 0;
    // An empty path fails with t_iniError 0.
    if (path.isEmpty())
        return false;
    const QByteArray bytes = ToBytes();
    if (IniFileHolds(path, bytes))
        return true;
    if (WriteFileWhole(path, bytes))
        return true;
    t_iniError = LastWholeFileError();
    return false;
}

int IniFile::FindSection(const QString& section) const
{
    // First match wins; later sections of the same name are never read.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && m_lines[i].name.compare(section, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int IniFile::SectionEnd(int header) const
{
    // Stops at the next header or at the end of the lines.
    size_t i = size_t(header) + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return int(i);
}

int IniFile::FindKey(int header, const QString& key) const
{
    // A missing section (-1) yields a missing key, so it reads as absent.
    if (header < 0)
        return -1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[size_t(i)].kind == Kind::Key && m_lines[size_t(i)].name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniFile::GetString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int at = FindKey(FindSection(section), key);
    if (at < 0)
        return defaultValue;
    return StripQuotes(m_lines[size_t(at)].value);
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

int IniFile::ParseProfileInt(const QString& text)
{
    // "  -12abc" skips blanks, takes the sign, reads 12, then 0u - 12 casts to -12; "+" or "x"
    // give 0.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // "4294967297" wraps to 1.
    uint32_t value = 0;   // unsigned, so overflow wraps instead of being undefined
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + uint32_t(text[i].unicode() - u'0');
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

int IniFile::GetInt(const QString& section, const QString& key, int defaultValue) const
{
    // An empty value, or a missing key, gives defaultValue; a present non-numeric value gives 0.
    const QString text = GetString(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    return ParseProfileInt(text);
}

bool IniFile::WriteString(const QString& section, const QString& key, const std::optional<QString>& value)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    // Line breaks are checked on the untrimmed names, since trimming would hide a trailing
    // newline.
    if (sec.isEmpty() || k.isEmpty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key))
        return false;
    if (sec.contains(u']') || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';'))
        return false;
    if (value && HasLineBreakOrNul(*value))
        return false;

    int header = FindSection(sec);
    // Deleting removes every copy of the key in the first section of that name, leaving copies in
    // later same-named sections.
    if (!value) {
        if (header < 0)
            return true;
        // One pass, so a file full of copies of the key stays linear.
        const auto first = m_lines.begin() + header + 1;
        const auto last = m_lines.begin() + SectionEnd(header);
        // remove_if compacts the kept lines in one pass and erase drops the leftovers before last.
        m_lines.erase(std::remove_if(first, last,
                                     [&](const Line& line) {
                                         return line.kind == Kind::Key &&
                                                line.name.compare(k, Qt::CaseInsensitive) == 0;
                                     }),
                      last);
        return true;
    }

    Line keyLine;
    keyLine.kind = Kind::Key;
    keyLine.name = k;
    // value is stored trimmed, matching what Parse would give, while text keeps the value exactly
    // as passed.
    keyLine.value = value->trimmed();
    keyLine.text = k + u'=' + *value;

    const int at = FindKey(header, k);
    if (at >= 0) {
        Line& line = m_lines[size_t(at)];
        const QString& old = line.text;
        // The part up to and including '=' is kept, so "Lang = de" set to fr becomes "Lang =fr"
        // with the original key spelling.
        line.text = old.left(old.indexOf(u'=') + 1) + *value;
        line.value = keyLine.value;
        // Emptying raw makes ToBytes encode this line afresh.
        line.raw.clear();
        return true;
    }
    // A missing section is appended after all lines, header then key.
    if (header < 0) {
        // The last line may lack its line break; give it one before adding lines.
        if (!m_lines.empty()) {
            Line& last = m_lines.back();
            if (!last.raw.isEmpty() && !EndsWithBreak(last.raw))
                last.raw.append(Encode(LineBreak()));
        }
        Line head;
        head.kind = Kind::Section;
        head.name = sec;
        head.text = u'[' + sec + u']';
        m_lines.push_back(std::move(head));
        m_lines.push_back(std::move(keyLine));
        return true;
    }
    const int end = SectionEnd(header);
    int insertAt = header + 1;
    // The new key goes after the section's last key, so comments or blank lines following it stay
    // below; with no keys it follows the header.
    for (int i = header + 1; i < end; ++i)
        if (m_lines[size_t(i)].kind == Kind::Key)
            insertAt = i + 1;
    // A section at the end of a file without a final line break: end its last line first.
    Line& before = m_lines[size_t(insertAt - 1)];
    if (!before.raw.isEmpty() && !EndsWithBreak(before.raw))
        before.raw.append(Encode(LineBreak()));
    m_lines.insert(m_lines.begin() + insertAt, std::move(keyLine));
    return true;
}

bool IniFile::DeleteSection(const QString& section)
{
    const QString name = section.trimmed();
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    bool inside = false;
    for (Line& line : m_lines) {
        // Lines before the first header are never inside a section and are always kept; every
        // section of that name is dropped.
        if (line.kind == Kind::Section)
            inside = line.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!inside)
            kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
    return true;
}

QStringList IniFile::SectionNames() const
{
    QStringList names;
    // Case-folded keys make "Main" and "MAIN" one name, reported with the first spelling.
    QSet<QString> seen;   // case-folded, so a file of many names stays linear
    for (const Line& line : m_lines)
        if (line.kind == Kind::Section && !seen.contains(line.name.toCaseFolded())) {
            seen.insert(line.name.toCaseFolded());
            names.append(line.name);
        }
    return names;
}

QStringList IniFile::KeyNames(const QString& section) const
{
    QStringList names;
    const int header = FindSection(section);
    if (header < 0)
        return names;
    QSet<QString> seen;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line& line = m_lines[size_t(i)];
        if (line.kind == Kind::Key && !seen.contains(line.name.toCaseFolded())) {
            seen.insert(line.name.toCaseFolded());
            names.append(line.name);
        }
    }
    return names;
}

QString IniFile::ReadString(const QString& path, const QString& section, const QString& key,
                            const QString& defaultValue)
{
    IniFile file;
    // Load's result is ignored: a failed load leaves an empty profile, so the default comes back.
    file.Load(path);
    return file.GetString(section, key, defaultValue);
}

int IniFile::ReadInt(const QString& path, const QString& section, const QString& key, int defaultValue)
{
    IniFile file;
    file.Load(path);
    return file.GetInt(section, key, defaultValue);
}

bool IniFile::WriteString(const QString& path, const QString& section, const QString& key,
                          const std::optional<QString>& value)
{
    IniFile file;
    if (!file.Load(path))
        return false;   // never replace a file that could not be read
    // Deleting a key that is absent, including from a missing file, writes nothing.
    if (!value && !file.HasKey(section, key))
        return true;    // nothing to delete; a missing file stays missing
    // A value written back as it was (the language chosen at every start) changes nothing.
    const QByteArray before = file.ToBytes();
    if (!file.WriteString(section, key, value))
        return false;
    // An existing file whose bytes would not change is left alone; a missing file always goes
    // through Save.
    if (QFileInfo::exists(path) && file.ToBytes() == before)
        return true;
    return file.Save(path);
}

std::string IniFile::ReadString8(const std::string& path, const std::string& section, const std::string& key,
                                 const std::string& defaultValue)
{
    // Strings pass through as UTF-8 in both directions.
    return ReadString(QString::fromStdString(path), QString::fromStdString(section), QString::fromStdString(key),
                      QString::fromStdString(defaultValue))
        .toStdString();
}

int IniFile::ReadInt8(const std::string& path, const std::string& section, const std::string& key, int defaultValue)
{
    return ReadInt(QString::fromStdString(path), QString::fromStdString(section), QString::fromStdString(key),
                   defaultValue);
}

bool IniFile::WriteString8(const std::string& path, const std::string& section, const std::string& key,
                           const std::optional<std::string>& value)
{
    // std::nullopt stays std::nullopt, so the 8-bit form deletes the same way.
    std::optional<QString> v;
    if (value)
        v = QString::fromStdString(*value);
    return WriteString(QString::fromStdString(path), QString::fromStdString(section), QString::fromStdString(key), v);
}
