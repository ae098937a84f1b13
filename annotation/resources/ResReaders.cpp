/*
 * Turns the resource library's files into program data. Text files become display lines,
 * figure-set bytes become pen objects and back again, and shortcut files give a web address or a
 * program path. Text decoding picks UTF-16 by its byte-order mark, otherwise UTF-8, otherwise
 * GB18030. Every line passes through AppendLine, so no item exceeds the limit for its encoding.
 * Figure reads stop at the first damaged record and report how far they got.
 */
#include "ResReaders.h"

#include "DataStream.h"
#include "Folders.h"
#include "IniFile.h"
#include "PenNode.h"
#include "PenNodeFactory.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Appends a line, cut into pieces of at most limit units.
void AppendLine(QStringList& out, const QString& line, int limit)
{
    // An empty line still yields one empty item. A longer line is split, so 250 units with a limit
    // of 199 give pieces of 199 and 51.
    if (line.isEmpty()) {
        out.append(QString());
        return;
    }
    for (qsizetype at = 0; at < line.size(); at += limit)
        out.append(line.mid(at, limit));
}

QStringList Utf16Lines(const QByteArray& bytes, bool bigEndian)
{
    QStringList out;
    QString line;
    // any is true while units read since the last break are pending. A file ending without a break
    // therefore still yields its last line, and one ending with a break adds no empty line.
    bool any = false;
    // Units start after the two-byte mark, and a trailing odd byte is ignored.
    const qsizetype units = (bytes.size() - 2) / 2;
    for (qsizetype i = 0; i < units; ++i) {
        const uint8_t a = uint8_t(bytes[2 + 2 * i]);
        const uint8_t b = uint8_t(bytes[3 + 2 * i]);
        const char16_t u = bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
        any = true;
        if (u == u'\r') {
            // The carriage return stays in the line, so FF FE followed by "a\r\n" yields the
            // single item "a\r".
            line.append(QChar(u));
            AppendLine(out, line, kMaxUtf16LineUnits);
            line.clear();
            any = false;
            // The line feed of a CR-LF pair belongs to the break.
            if (i + 1 < units) {
                const uint8_t c = uint8_t(bytes[2 + 2 * (i + 1)]);
                const uint8_t d = uint8_t(bytes[3 + 2 * (i + 1)]);
                const char16_t next = bigEndian ? char16_t((c << 8) | d) : char16_t((d << 8) | c);
                if (next == u'\n')
                    ++i;
            }
        } else if (u == u'\n') {
            AppendLine(out, line, kMaxUtf16LineUnits);
            line.clear();
            any = false;
        } else {
            line.append(QChar(u));
        }
    }
    if (any)
        AppendLine(out, line, kMaxUtf16LineUnits);
    return out;
}

// The UTF-8 BOM is removed first. If UTF-8 decoding reports an error and a GB18030 decoder is
// available, its result is used when it decodes without error. Otherwise the UTF-8 result, with
// its replacement characters, is returned.
QString Decode8Bit(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        QString other = gb.decode(bytes);
        if (!gb.hasError())
            return other;
    }
    return text;
}

} // namespace

QStringList DecodeTextLines(const QByteArray& bytes)
{
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
        return Utf16Lines(bytes, false);
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
        return Utf16Lines(bytes, true);
    const QString text = Decode8Bit(bytes);
    QStringList out;
    qsizetype start = 0;
    // Splits at each line feed and drops a carriage return just before it. For example, "a\r\nb\n"
    // gives "a" and "b" with no empty item after the final break, and empty text gives no items.
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        AppendLine(out, line, kMaxTextLineUnits);
        start = end + 1;
    }
    return out;
}

SetReadResult ReadFigureSet(const QByteArray& bytes, std::vector<std::unique_ptr<PenNode>>& out)
{
    if (bytes.size() < 4)
        return SetReadResult::Empty;
    DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    int32_t count = 0;
    ds.ReadInt(count);
    // Every record takes at least its 4-byte tag.
    if (count < 0 || int64_t(count) * 4 > int64_t(bytes.size()) - 4)
        return SetReadResult::Partial;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<PenNode> node = LoadPenNode(ds);
        if (!node || ds.Failed())
            return SetReadResult::Partial;
        out.push_back(std::move(node));
    }
    return SetReadResult::Complete;
}

QByteArray WriteFigureSet(const std::vector<std::unique_ptr<PenNode>>& figures)
{
    DataStream ds(64 * 1024);
    ds.WriteInt(int32_t(figures.size()));
    for (const auto& f : figures)
        SavePenNode(ds, f.get());
    return ds.ToByteArray();
}

bool SaveFigureSet(const QString& path, const std::vector<std::unique_ptr<PenNode>>& figures, bool keepBackup,
                   QString* error)
{
    if (keepBackup && QFileInfo::exists(path)) {
        const QString backup = path + QStringLiteral(".bak");
        // Any old backup is removed first because QFile::copy does not overwrite an existing file.
        // A failed copy stops the save before the set file is written.
        QFile::remove(backup);
        if (!QFile::copy(path, backup)) {
            if (error)
                *error = QStringLiteral("Cannot keep a copy of \"%1\".").arg(path);
            return false;
        }
    }
    DataStream ds(64 * 1024);
    ds.WriteInt(int32_t(figures.size()));
    for (const auto& f : figures)
        SavePenNode(ds, f.get());
    // A failure during serialisation and a failure in SaveFile both give the same message.
    if (ds.WriteFailed() || !ds.SaveFile(path)) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\".").arg(path);
        return false;
    }
    return true;
}

std::unique_ptr<PenNode> ReadSingleFigure(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return nullptr;
    DataStream ds(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    std::unique_ptr<PenNode> node = LoadPenNode(ds);
    // A node read from a stream that has failed is discarded.
    if (ds.Failed())
        return nullptr;
    return node;
}

QString ReadUrlShortcut(const QString& path)
{
    IniFile ini;
    if (!ini.Load(path))
        return QString();
    return ini.GetString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QString()).trimmed();
}

QString ResolveToolShortcut(const QString& path, const QString& programFolder)
{
    const QFileInfo info(path);
    // Checked before the file is read as settings, so a link is followed rather than parsed.
    if (info.isSymLink())
        return info.symLinkTarget();
    IniFile ini;
    if (!ini.Load(path))
        return QString();
    const QString target = ini.GetString(QStringLiteral("Shortcut"), QStringLiteral("Target"), QString()).trimmed();
    if (target.isEmpty())
        return QString();
    if (QFileInfo(target).isAbsolute())
        return target;
    return JoinPath(programFolder, target);
}
