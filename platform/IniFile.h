#pragma once
// INI files with the private-profile rules the settings and language files were written
// for: section and key names compare without case, the first match wins, a missing file
// or section reads as absent, a write changes the value in place and keeps every other
// line byte for byte. Not QSettings, which keeps case, escapes values and rewrites the
// whole file.
//
// Files may be UTF-8 (with or without a byte order mark) or UTF-16 with a byte order
// mark; a rewritten file keeps its encoding, a new one is UTF-8. Files are read whole up
// to kMaxBytes; a larger file, or one holding NUL bytes outside UTF-16, is refused and
// reads as absent, and writes to it fail instead of replacing it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class IniFile {
public:
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    IniFile() = default;

    // Reads the file. A missing file gives an empty profile and true (writing creates
    // it); an unreadable, oversized or binary file gives an empty profile and false.
    bool Load(const QString& path);
    // Takes the file's bytes; false (empty profile) when they are oversized or binary.
    bool Parse(const QByteArray& bytes);

    // Writes the profile atomically (temporary file, flush, rename). False when it cannot
    // be written; the old file then stays as it was. A file that already holds exactly
    // these bytes is left alone.
    bool Save(const QString& path) const;
    // Why the last Load, Save or whole-file write of this thread failed, as the system said
    // it (an errno value such as ENOSPC, EACCES, EROFS); 0 after a success, or when the file
    // itself was refused (too large, not text) and the system gave no reason.
    static int LastError();
    QByteArray ToBytes() const;

    // The value with surrounding blanks and one pair of matching quotes removed, or
    // defaultValue when the section or key is missing.
    QString GetString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The leading decimal number of the value ("5.7" gives 5, "x" gives 0); defaultValue
    // when the key is missing or its value is empty. Wraps like a 32-bit unsigned sum.
    int GetInt(const QString& section, const QString& key, int defaultValue) const;
    bool HasKey(const QString& section, const QString& key) const;

    // Sets key to value (std::nullopt deletes the key). The section is appended at the end
    // when missing, the key after the section's last key. False, changing nothing, when a
    // name is empty or a name or value holds a line break (or the key an '=', the section
    // a ']'), so no value can forge other lines.
    bool WriteString(const QString& section, const QString& key, const std::optional<QString>& value);
    // Removes the section's header and all its lines (every section of that name).
    bool DeleteSection(const QString& section);

    // Section names in file order, each name once (first spelling).
    QStringList SectionNames() const;
    // Key names of the first section of that name, in file order, each once.
    QStringList KeyNames(const QString& section) const;

    // The same as whole-file operations on a path: every call reads the file again, and
    // every write reads, changes and saves it at once; a write that changes no byte of the
    // file writes nothing.
    static QString ReadString(const QString& path, const QString& section, const QString& key,
                              const QString& defaultValue = {});
    static int ReadInt(const QString& path, const QString& section, const QString& key, int defaultValue);
    static bool WriteString(const QString& path, const QString& section, const QString& key,
                            const std::optional<QString>& value);

    // 8-bit (UTF-8) forms for code that works in std::string.
    static std::string ReadString8(const std::string& path, const std::string& section, const std::string& key,
                                   const std::string& defaultValue = {});
    static int ReadInt8(const std::string& path, const std::string& section, const std::string& key,
                        int defaultValue);
    static bool WriteString8(const std::string& path, const std::string& section, const std::string& key,
                             const std::optional<std::string>& value);

    // The private-profile integer rule on its own (used by GetInt).
    static int ParseProfileInt(const QString& text);

private:
    enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };
    enum class Kind { Other, Section, Key };

    struct Line {
        Kind kind = Kind::Other;
        QString name;        // section name or key name, trimmed
        QString value;       // key value, trimmed (quotes kept)
        QString text;        // the whole line without its ending
        QByteArray raw;      // original bytes with their line ending; empty once changed
    };

    int FindSection(const QString& section) const;         // index of the header line or -1
    int SectionEnd(int header) const;                       // index after the section's last line
    int FindKey(int header, const QString& key) const;      // index of the key line or -1
    QByteArray Encode(const QString& text) const;
    QString LineBreak() const;
    bool EndsWithBreak(const QByteArray& raw) const;
    void Clear();

    std::vector<Line> m_lines;
    QByteArray m_tail;   // an odd byte at the end of a UTF-16 file
    Encoding m_encoding = Encoding::Utf8;
    bool m_crlf = false;
};
