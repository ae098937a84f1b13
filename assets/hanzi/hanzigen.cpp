// Builds the Chinese data files of the program folder from Debian's and npm's data:
//   hanzigen strokes <hanzi-writer-data folder> <StrokeData.dat>
//   hanzigen pinyin <Unihan_Readings.txt.bz2> <MapTableHZ.dat>
// The stroke file keeps each character's stroke outlines (medians dropped); the pinyin
// table holds, for every character GBK encodes, its first Mandarin reading.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <bzlib.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Appends v as four bytes, least significant first, so 0x01020304 is written as the bytes 04 03 02
// 01.
void PutU32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open, a
// short write or a failed commit leaves any earlier output untouched; each of these reports the
// path and returns false.
bool Write(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

int Strokes(const QString& folder, const QString& outPath)
{
    QDir dir(folder);
    std::map<uint32_t, QByteArray> characters;
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        // chopped(5) drops ".json", leaving the character itself as the file name's stem.
        const QString base = name.chopped(5);
        const QList<uint> codes = base.toUcs4();
        // Only stems of exactly one code point are kept; a character outside the BMP is two UTF-16
        // units but still one UCS-4 code, so it passes.
        if (codes.size() != 1)
            continue;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // A missing or malformed document, or one without "strokes", yields an empty array, so
        // nothing is stored for that file.
        const QJsonArray strokes = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("strokes")).toArray();
        QByteArray text;
        // Each stroke outline becomes one Latin-1 line ended by a newline; the "medians" key is
        // never read.
        for (const QJsonValue& s : strokes)
            text += s.toString().toLatin1() + '\n';
        // The map is keyed by code point, so the index comes out in ascending code order, and a
        // second file for the same code replaces the first.
        if (!text.isEmpty())
            characters[codes.front()] = text;
    }
    if (characters.empty()) {
        std::fprintf(stderr, "no stroke data in %s\n", qPrintable(folder));
        return 1;
    }
    // Layout: the 8-byte magic, the count, then three u32 per character (code, offset into the
    // blob, length), then the blob. For two characters of 10 and 6 bytes the offsets are 0 and 10,
    // and the blob starts 8 + 4 + 2 × 12 = 36 bytes into the file.
    QByteArray index("INKSTRK1", 8);
    PutU32(index, uint32_t(characters.size()));
    QByteArray blob;
    for (const auto& [code, text] : characters) {
        PutU32(index, code);
        PutU32(index, uint32_t(blob.size()));
        PutU32(index, uint32_t(text.size()));
        blob += text;
    }
    return Write(outPath, index + blob) ? 0 : 1;
}

// Returns an empty array if the file cannot be opened; the loop ends at the stream's end or on any
// bzip2 error and keeps what was read so far.
QByteArray ReadBz2(const QString& path)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return {};
    int err = 0;
    BZFILE* bz = BZ2_bzReadOpen(&err, f, 0, 0, nullptr, 0);
    QByteArray all;
    char buf[65536];
    while (err == BZ_OK) {
        const int n = BZ2_bzRead(&err, bz, buf, sizeof buf);
        if (n > 0)
            all.append(buf, n);
    }
    BZ2_bzReadClose(&err, bz);
    std::fclose(f);
    return all;
}

// Returns an empty array when iconv stops on input it cannot convert; the buffer of twice the
// input plus 8 bytes leaves room for the converted text.
QByteArray ToGbk(const QByteArray& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    QByteArray out(utf8.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(utf8.constData());
    size_t srcLeft = size_t(utf8.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    // Shrinks the buffer to the bytes iconv actually wrote, since dstLeft counts the unused tail.
    out.resize(out.size() - qsizetype(dstLeft));
    return out;
}

// code is a character's two GBK bytes; pinyin is its reading, also in GBK.
struct Entry {
    QByteArray code;
    QByteArray pinyin;
};

// The program's lookup: the first place where the two code bytes follow each other, the
// scan going on behind a mismatched second byte.
qsizetype Find(const QByteArray& table, const QByteArray& code)
{
    qsizetype pos = 0;
    // Example: with table bytes B0 B0 A1 and code B0 A1, the first B0 matches, the second B0 is
    // consumed as a mismatched second byte, and A1 is then compared with B0, so the code is not
    // found.
    while (pos < table.size()) {
        if (table[pos++] != code[0])
            continue;
        // A first byte matching at the table's last byte has no second byte to compare.
        if (pos >= table.size())
            return -1;
        if (table[pos++] == code[1])
            return pos - 2;
    }
    return -1;
}

int Pinyin(const QString& unihan, const QString& outPath)
{
    // An unreadable file gives no lines, so entries stays empty and the error below is reported.
    const QByteArray all = ReadBz2(unihan);
    std::vector<Entry> entries;
    for (const QByteArray& line : all.split('\n')) {
        if (!line.startsWith("U+"))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // Unihan lines are tab-separated as code, field name, value; only kMandarin rows are used.
        if (fields.size() < 3 || fields[1] != "kMandarin")
            continue;
        bool ok = false;
        // "U+4E00" is parsed as hex from after the "U+" prefix.
        const uint code = fields[0].mid(2).toUInt(&ok, 16);
        if (!ok)
            continue;
        const QByteArray character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1).toUtf8();
        const QByteArray gbk = ToGbk(character);
        // Only the first space-separated reading is used; one that iconv cannot convert comes back
        // empty and is skipped below.
        const QByteArray reading = ToGbk(fields[2].trimmed().split(' ').front());
        // Keeps only characters that GBK encodes in two bytes, and drops readings containing ':'
        // because ':' closes each record.
        if (gbk.size() != 2 || reading.isEmpty() || reading.contains(':'))
            continue;
        entries.push_back({gbk, reading});
    }
    if (entries.empty()) {
        std::fprintf(stderr, "no readings in %s\n", qPrintable(unihan));
        return 1;
    }
    // The lookup scans bytes, so a character's code can appear to start inside an earlier
    // entry's pinyin; such characters move to the front until every lookup finds its own entry.
    QByteArray table;
    // Each round lays the records out as code, a space, the pinyin and ":\r\n", then checks every
    // lookup; at most 50 rounds are tried.
    for (int round = 0; round < 50; ++round) {
        table.clear();
        std::vector<qsizetype> at;
        for (const Entry& e : entries) {
            // at[i] is where entry i's record starts, which is what a correct lookup must return.
            at.push_back(table.size());
            table += e.code + ' ' + e.pinyin + ":\r\n";
        }
        std::vector<Entry> wrong, right;
        for (size_t i = 0; i < entries.size(); ++i)
            (Find(table, entries[i].code) == at[i] ? right : wrong).push_back(entries[i]);
        if (wrong.empty())
            return Write(outPath, table) ? 0 : 1;
        // Misplaced entries go first, keeping their order, followed by the ones already found
        // correctly, and the next round lays the table out again.
        entries = wrong;
        entries.insert(entries.end(), right.begin(), right.end());
    }
    std::fprintf(stderr, "pinyin table: some lookups still land in other entries\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: hanzigen strokes|pinyin <source> <output>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[2]);
    const QString out = QString::fromLocal8Bit(argv[3]);
    // Any mode other than "strokes" or "pinyin" exits with 2, the same code as a wrong argument
    // count.
    if (std::strcmp(argv[1], "strokes") == 0)
        return Strokes(source, out);
    if (std::strcmp(argv[1], "pinyin") == 0)
        return Pinyin(source, out);
    return 2;
}
