/*
 * Tests IniFile, which reads and edits INI text, both as bytes in memory (Parse, GetString,
 * GetInt, WriteString, ToBytes) and through static calls that load, change and save a file at a
 * path. Lookups follow the rules the cases spell out: names compared without case, the first
 * section and first key of a name winning, blanks trimmed and one pair of quotes removed. Writes
 * may change only the affected line, must keep the file's encoding and line breaks, and must
 * refuse text that would add lines. On disk, a failed save must leave the old file whole, a save
 * that changes nothing must not touch the file, and the errno reason is reported through
 * LastError. Helpers from testsupport supply scratch folders, process limits and a small file
 * system.
 */
#include "IniFile.h"
#include "fullfs.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Builds UTF-16LE by hand: the FF FE byte-order mark, then each UTF-16 code unit with its low byte
// first.
QByteArray Utf16LE(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// True only when the file opened and every byte was written.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that can't be opened reads as empty, so here a missing file and an empty one look the
// same.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Touches each parsing rule: a comment, a key before any section, padded names and values, full,
// single and unmatched quotes, an empty value, an '=' inside a value, a line with no '=', a
// repeated key in other case, blanks inside a section's brackets, and a second [main].
const char* const kSample =
    "; settings of the board\r\n"
    "stray=before any section\r\n"
    "[Main]\r\n"
    "Language=2052\r\n"
    "  Spaced Key  =   padded value   \r\n"
    "Quoted=\"  kept inside  \"\r\n"
    "Single='x'\r\n"
    "HalfQuote=\"open\r\n"
    "Empty=\r\n"
    "Equals=a=b\r\n"
    ";Commented=1\r\n"
    "no equals sign\r\n"
    "language=second wins never\r\n"
    "[ Text ]\r\n"
    "84=Screen Camera\r\n"
    "[main]\r\n"
    "Language=9999\r\n"
    "Extra=only in the second section\r\n";

// One lookup: the section and key to ask for and the string expected, where "<default>" means the
// lookup fell back to the default it was given.
struct LookupCase {
    const char* section;
    const char* key;
    const char* expected;
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, ReadsLikeThePrivateProfileCalls)
{
    IniFile ini;
    ASSERT_TRUE(ini.Parse(kSample));
    const LookupCase& c = GetParam();
    EXPECT_EQ(ini.GetString(c.section, c.key, "<default>").toStdString(), c.expected);
}

// Language has two entries in the first [Main], and only the first counts. The later [main] with
// Language=9999 is never reached, so all three spellings give 2052.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    ::testing::Values(LookupCase{"Main", "Language", "2052"},
                      LookupCase{"MAIN", "LANGUAGE", "2052"},          // names without case
                      LookupCase{"main", "language", "2052"},          // first key and section win
                      LookupCase{"Main", "Spaced Key", "padded value"},
                      LookupCase{"Main", "Quoted", "  kept inside  "}, // one pair of quotes removed
                      LookupCase{"Main", "Single", "x"},
                      LookupCase{"Main", "HalfQuote", "\"open"},
                      LookupCase{"Main", "Empty", ""},                 // present but empty is not the default
                      LookupCase{"Main", "Equals", "a=b"},
                      LookupCase{"Main", ";Commented", "<default>"},
                      LookupCase{"Main", "no equals sign", "<default>"},
                      LookupCase{"Main", "Extra", "<default>"},        // only the first [Main] is searched
                      LookupCase{"Text", "84", "Screen Camera"},       // blanks inside the brackets
                      LookupCase{"Main", "stray", "<default>"},
                      LookupCase{"Missing", "Language", "<default>"}));

struct IntCase {
    const char* value;   // nullptr: key absent
    int defaultValue;
    int expected;
};

class IniInt : public ::testing::TestWithParam<IntCase> {};

// The file says [S] and K but the lookup asks for s and k, so every case also checks that lookup
// ignores case.
TEST_P(IniInt, TakesTheLeadingNumber)
{
    const IntCase& c = GetParam();
    QByteArray text = "[S]\n";
    if (c.value)
        text += QByteArray("K=") + c.value + "\n";
    IniFile ini;
    ASSERT_TRUE(ini.Parse(text));
    EXPECT_EQ(ini.GetInt("s", "k", c.defaultValue), c.expected);
}

// Only a leading decimal number counts, with an optional sign, after quotes are stripped: "5.7"
// gives 5, "abc" gives 0 and "0x10" gives 0. An empty value falls back to the default, as a
// missing key does. Results wrap to 32 bits: 4294967295 gives -1, and 99999999999 - 23*4294967296
// = 1215752191.
INSTANTIATE_TEST_SUITE_P(Cases, IniInt,
                         ::testing::Values(IntCase{"42", 7, 42}, IntCase{"-12", 7, -12}, IntCase{"+3", 7, 3},
                                           IntCase{"5.7", 7, 5}, IntCase{"12abc", 7, 12}, IntCase{"abc", 7, 0},
                                           IntCase{"", 7, 7}, IntCase{nullptr, 7, 7}, IntCase{"\"15\"", 7, 15},
                                           IntCase{"4294967295", 7, -1}, IntCase{"99999999999", 7, 1215752191},
                                           IntCase{"0x10", 7, 0}));

// One edit: the bytes before, the WriteString arguments, and the exact bytes expected after.
struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;   // nullptr deletes the key
    const char* after;
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

// ToBytes is compared byte for byte, so line endings, spacing and line order all count.
TEST_P(IniWrite, ChangesOnlyWhatItMust)
{
    const WriteCase& c = GetParam();
    IniFile ini;
    ASSERT_TRUE(ini.Parse(c.before));
    std::optional<QString> value;
    if (c.value)
        value = QString::fromUtf8(c.value);
    ASSERT_TRUE(ini.WriteString(c.section, c.key, value));
    EXPECT_EQ(ini.ToBytes().toStdString(), std::string(c.after)) << c.name;
}

// A replaced line keeps everything up to '=' and drops the blanks after it, so "key = old" becomes
// "key =new". A new key goes after the section's last key, ahead of blank and comment lines. A new
// section is appended with the file's own line break, or LF in an empty file. A last line without
// a break gets one. Deleting something absent changes nothing, and only the first section of a
// name is edited.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"in place, other lines kept", "; c\r\n[Main]\r\nA = 1\r\nLanguage=0 \r\nB=2\r\n", "main", "LANGUAGE",
                  "2052", "; c\r\n[Main]\r\nA = 1\r\nLanguage=2052\r\nB=2\r\n"},
        WriteCase{"spacing before the value", "[S]\nkey = old\n", "S", "key", "new", "[S]\nkey =new\n"},
        WriteCase{"new key after the section's last key", "[A]\nx=1\n\n; note\n[B]\ny=2\n", "a", "z", "3",
                  "[A]\nx=1\nz=3\n\n; note\n[B]\ny=2\n"},
        WriteCase{"new key in an empty section", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
        WriteCase{"new section at the end", "[A]\nx=1\n", "New", "k", "v", "[A]\nx=1\n[New]\nk=v\n"},
        WriteCase{"new section, CRLF file", "[A]\r\nx=1\r\n", "New", "k", "v", "[A]\r\nx=1\r\n[New]\r\nk=v\r\n"},
        WriteCase{"last line without a break", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        WriteCase{"new section after a line without a break", "x", "S", "k", "v", "x\n[S]\nk=v\n"},
        WriteCase{"empty file", "", "Main", "Language", "0", "[Main]\nLanguage=0\n"},
        WriteCase{"empty value is written", "[S]\nk=1\n", "S", "k", "", "[S]\nk=\n"},
        WriteCase{"delete a key", "[S]\na=1\nk=2\nb=3\n", "s", "K", nullptr, "[S]\na=1\nb=3\n"},
        WriteCase{"delete a missing key", "[S]\na=1\n", "S", "k", nullptr, "[S]\na=1\n"},
        WriteCase{"delete in a missing section", "[S]\na=1\n", "T", "a", nullptr, "[S]\na=1\n"},
        WriteCase{"first section of the name only", "[S]\na=1\n[s]\na=2\n", "S", "a", "9", "[S]\na=9\n[s]\na=2\n"}));

// Each refused call returns false and leaves the buffer as parsed. The refused text includes line
// breaks in any part, an empty section or key, '=' in a key, ']' in a section, and a key starting
// with '[' or ';'.
TEST(IniFile, RefusesNamesAndValuesThatWouldForgeLines)
{
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } bad[] = {
        {"S", "k", "1\n[Evil]\nx=1"}, {"S", "k", "1\rx"}, {"S\n", "k", "v"}, {"S", "k\n", "v"}, {"", "k", "v"},
        {"S", "", "v"},               {"S", "a=b", "v"},  {"S]x", "k", "v"}, {"S", "[k", "v"}, {"S", ";k", "v"},
    };
    for (const auto& c : bad) {
        IniFile ini;
        ASSERT_TRUE(ini.Parse("[S]\nk=0\n"));
        EXPECT_FALSE(ini.WriteString(c.section, c.key, QString::fromUtf8(c.value))) << c.section << "/" << c.key;
        EXPECT_EQ(ini.ToBytes(), QByteArray("[S]\nk=0\n"));
    }
}

TEST(IniFile, UnchangedLinesKeepTheirBytes)
{
    // Invalid UTF-8 and odd spacing survive a write elsewhere in the file.
    const QByteArray before = "[A]\n\xC3\x28 bad=\xFF\xFE\n  odd  line \t\n[B]\nk=1\n";
    IniFile ini;
    ASSERT_TRUE(ini.Parse(before));
    ASSERT_TRUE(ini.WriteString("B", "k", QString("2")));
    // Hex dumps make a failed comparison show exactly which bytes differ, including the invalid
    // ones.
    EXPECT_EQ(testsupport::hex(ini.ToBytes()),
              testsupport::hex("[A]\n\xC3\x28 bad=\xFF\xFE\n  odd  line \t\n[B]\nk=2\n"));
}

TEST(IniFile, DeleteSectionRemovesItsLines)
{
    IniFile ini;
    ASSERT_TRUE(ini.Parse("[A]\na=1\n[B]\nb=1\n[a]\nc=1\n[C]\n"));
    // DeleteSection matches without case and removes every section of the name, [A] and [a] alike,
    // with their keys, whereas WriteString edits only the first.
    ini.DeleteSection("A");
    EXPECT_EQ(ini.ToBytes(), QByteArray("[B]\nb=1\n[C]\n"));
}

TEST(IniFile, ListsSectionsAndKeysOnce)
{
    IniFile ini;
    ASSERT_TRUE(ini.Parse("[Main]\nb=1\nA=2\nB=3\n[Text]\n1=x\n[MAIN]\nz=1\n"));
    // Each name is listed once, in the order first seen and with its first spelling, so [MAIN]
    // adds nothing. KeyNames lists only the first [Main]'s keys: B is dropped as a repeat of b,
    // and z from [MAIN] is not listed.
    EXPECT_EQ(ini.SectionNames(), QStringList({"Main", "Text"}));
    EXPECT_EQ(ini.KeyNames("main"), QStringList({"b", "A"}));
    EXPECT_TRUE(ini.KeyNames("none").isEmpty());
}

struct EncodingCase {
    const char* name;
    QByteArray bytes;
    QByteArray afterWrite;
};

TEST(IniFile, ReadsAndKeepsItsEncoding)
{
    // Each encoding is read and written back in the same form: UTF-16LE keeps its mark, UTF-8 with
    // a BOM keeps the BOM, and plain UTF-8 gets none. The added line uses the file's CRLF breaks.
    const QString chinese = QString::fromUtf8("[Text]\r\n171=新建文件\r\n");
    const EncodingCase cases[] = {
        {"utf-16le", Utf16LE(chinese), Utf16LE(QString::fromUtf8("[Text]\r\n171=新建文件\r\n172=打开\r\n"))},
        {"utf-8 bom", QByteArray("\xEF\xBB\xBF") + chinese.toUtf8(),
         QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("[Text]\r\n171=新建文件\r\n172=打开\r\n").toUtf8()},
        {"utf-8", chinese.toUtf8(), QString::fromUtf8("[Text]\r\n171=新建文件\r\n172=打开\r\n").toUtf8()},
    };
    for (const EncodingCase& c : cases) {
        IniFile ini;
        ASSERT_TRUE(ini.Parse(c.bytes)) << c.name;
        EXPECT_EQ(ini.GetString("text", "171"), QString::fromUtf8("新建文件")) << c.name;
        ASSERT_TRUE(ini.WriteString("Text", "172", QString::fromUtf8("打开")));
        EXPECT_EQ(testsupport::hex(ini.ToBytes()), testsupport::hex(c.afterWrite)) << c.name;
    }
}

TEST(IniFile, Utf16OddTrailingByteIsKept)
{
    // The trailing odd byte is not a whole UTF-16 code unit. Parse still accepts the text, and
    // ToBytes returns the input unchanged.
    QByteArray bytes = Utf16LE("[S]\nk=1\n");
    bytes.append('\x41');
    IniFile ini;
    ASSERT_TRUE(ini.Parse(bytes));
    EXPECT_EQ(ini.GetString("S", "k"), "1");
    EXPECT_EQ(ini.ToBytes(), bytes);
    // Lines written later stay aligned; the stray byte stays last.
    ASSERT_TRUE(ini.WriteString("T", "n", QString("2")));
    EXPECT_EQ(ini.ToBytes(), Utf16LE("[S]\nk=1\n[T]\nn=2\n") + "\x41");
    // Parsing the output again shows that the inserted section is still readable with the stray
    // byte after it.
    IniFile again;
    ASSERT_TRUE(again.Parse(ini.ToBytes()));
    EXPECT_EQ(again.GetString("T", "n"), "2");
}

TEST(IniFile, FilesOnDisk)
{
    const QString dir = testsupport::scratchDir();
    const QString path = dir + "/Setting.ini";

    // Missing file: reads as absent, loads as empty, writing creates it.
    EXPECT_EQ(IniFile::ReadString(path, "Main", "Language", "none"), "none");
    EXPECT_EQ(IniFile::ReadInt(path, "Main", "Language", 33), 33);
    // Deleting from a missing file reports success but must create no file.
    EXPECT_TRUE(IniFile::WriteString(path, "Main", "Language", std::nullopt));
    EXPECT_FALSE(QFile::exists(path)) << "deleting from a missing file creates nothing";
    EXPECT_TRUE(IniFile::WriteString(path, "Main", "Language", QString("2052")));
    // A file created from nothing gets LF breaks and no BOM.
    EXPECT_EQ(ReadFile(path), QByteArray("[Main]\nLanguage=2052\n"));
    EXPECT_EQ(IniFile::ReadInt(path, "main", "language", 0), 2052);
    // The 8-bit calls take std::string paths and UTF-8 text and work on the same file as the
    // QString calls.
    EXPECT_TRUE(IniFile::WriteString8(path.toStdString(), "Main", "Name", std::string("\xE4\xB8\xAD")));
    EXPECT_EQ(IniFile::ReadString8(path.toStdString(), "MAIN", "name"), "\xE4\xB8\xAD");
    EXPECT_EQ(IniFile::ReadInt8(path.toStdString(), "Main", "Language", 0), 2052);

    IniFile empty;
    // Save with an empty path fails.
    EXPECT_FALSE(empty.Save(QString())) << "no path, nothing written";

    // A folder that does not exist: the save fails and says so.
    EXPECT_FALSE(IniFile::WriteString(dir + "/no/such/folder/x.ini", "S", "k", QString("v")));
    EXPECT_FALSE(QFile::exists(dir + "/no/such/folder/x.ini"));
}

// A settings file changed on a disk without room: the write says so and the settings
// stay as they were, never an empty file. Under a file size limit, and on a small file
// system filled up where mounting is allowed.
TEST(IniFile, AChangeThatDoesNotFitKeepsTheSettings)
{
    // About 100 lines of roughly 30 bytes make old about 3 KB, so a 3000-character value pushes
    // the file past the 4096-byte limit.
    QByteArray old = "[Main]\nLanguage=2052\n";
    for (int i = 0; i < 100; ++i)
        old += "Key" + QByteArray::number(i) + "=a value of the settings\n";
    const QString value = QString(3000, QLatin1Char('v'));
    {
        const QString path = testsupport::scratchDir() + "/Setting.ini";
        ASSERT_TRUE(WriteFile(path, old));
        // The lambda's result comes back as std::optional<bool>, and it must be exactly false: the
        // write ran and failed.
        EXPECT_EQ(testsupport::RunWithFileSizeLimit(4096, [&] {
            return IniFile::WriteString(path, "Main", "Long", value);
        }), std::optional<bool>(false));
        // Comparing summaries of the contents shows that the old text is still there, not a
        // cut-down or empty file.
        EXPECT_EQ(testsupport::Summary(ReadFile(path)), testsupport::Summary(old));
    }
    testsupport::SmallFileSystem small;
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString path = small.Path() + "/Setting.ini";
    ASSERT_TRUE(WriteFile(path, old));
    // With no free space left, the same change must fail on this disk too, and the old file must
    // still read back with Language 2052.
    ASSERT_TRUE(small.Fill());
    EXPECT_FALSE(IniFile::WriteString(path, "Main", "Long", value));
    EXPECT_EQ(testsupport::Summary(ReadFile(path)), testsupport::Summary(old));
    EXPECT_EQ(IniFile::ReadInt(path, "Main", "Language", 0), 2052);
}

// A value written back as it was, or a profile saved as it was read, writes nothing: no
// sync and no rename at every start. A real change is still written.
TEST(IniFile, AWriteThatChangesNothingLeavesTheFile)
{
    const QString path = testsupport::scratchDir() + "/Language.ini";
    const QByteArray text = "; chosen at start\r\n[Main]\r\nLanguage=2052\r\n";
    ASSERT_TRUE(WriteFile(path, text));
    // The stamp is taken once. Each of the next four writes either sets a value equal to the one
    // already there or saves the text as loaded, so the stamp must match afterwards.
    const testsupport::FileStamp before = testsupport::AgedStamp(path);

    EXPECT_TRUE(IniFile::WriteString(path, "main", "LANGUAGE", QString("2052")));
    IniFile ini;
    ASSERT_TRUE(ini.Load(path));
    EXPECT_TRUE(ini.Save(path));
    // An equal value written on the loaded object and then saved must also count as no change.
    EXPECT_TRUE(ini.WriteString("Main", "Language", QString("2052")));
    EXPECT_TRUE(ini.Save(path));
    EXPECT_EQ(testsupport::StampOf(path), before) << "a write that changes nothing rewrote the file";
    EXPECT_EQ(ReadFile(path), text);

    // A real change rewrites the file, keeping the comment and the CRLF breaks, and the stamp
    // changes.
    EXPECT_TRUE(IniFile::WriteString(path, "Main", "Language", QString("1033")));
    EXPECT_EQ(ReadFile(path), QByteArray("; chosen at start\r\n[Main]\r\nLanguage=1033\r\n"));
    EXPECT_NE(testsupport::StampOf(path), before);
}

// A write that fails names the system's reason, for the message the user gets: the disk
// is full, or the user may not write there. A success clears it.
TEST(IniFile, AFailedWriteNamesItsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to mount a small file system and to act as an ordinary user";
    {
        // Owned by the ordinary user: a folder closed to new files, and a file closed to reading.
        const QString base = testsupport::scratchDir();
        const QString dir = base + "/closed";
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(WriteFile(dir + "/Unreadable.ini", "[Main]\nLanguage=2052\n"));
        for (const QString& p : {dir + "/Unreadable.ini", dir})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir + "/Unreadable.ini").constData(), 0200), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        // The lambda returns true only if both writes fail with EACCES: one creating a file in the
        // closed folder, one changing a file that can't be read.
        EXPECT_EQ(testsupport::RunAsNobody([&] {
            if (IniFile::WriteString(dir + "/New.ini", "Main", "Language", QString("1033")) ||
                IniFile::LastError() != EACCES)
                return false;
            if (IniFile::WriteString(dir + "/Unreadable.ini", "Main", "Language", QString("1033")) ||
                IniFile::LastError() != EACCES)
                return false;
            return true;
        }), std::optional<bool>(true));
        // The refused write must leave no file behind.
        EXPECT_FALSE(QFile::exists(dir + "/New.ini"));
        ::chmod(QFile::encodeName(dir).constData(), 0755);
    }
    testsupport::SmallFileSystem small;
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString path = small.Path() + "/Setting.ini";
    ASSERT_TRUE(WriteFile(path, "[Main]\nLanguage=2052\n"));
    ASSERT_TRUE(small.Fill());
    // A change that fits in the file's own block is written in place; one that grows past
    // it finds no room.
    EXPECT_TRUE(IniFile::WriteString(path, "Main", "Language", QString("1033")));
    EXPECT_EQ(ReadFile(path), QByteArray("[Main]\nLanguage=1033\n"));
    EXPECT_FALSE(IniFile::WriteString(path, "Main", "Language", QString(5000, QLatin1Char('9'))));
    // The growth fails with ENOSPC, and the file keeps the content written just before.
    EXPECT_EQ(IniFile::LastError(), ENOSPC);
    EXPECT_EQ(ReadFile(path), QByteArray("[Main]\nLanguage=1033\n"));
    // Nothing to write on the full disk: no failure, and no reason left over.
    EXPECT_TRUE(IniFile::WriteString(path, "Main", "Language", QString("1033")));
    EXPECT_EQ(IniFile::LastError(), 0);
}

TEST(IniFile, RefusesFilesThatAreNotSmallText)
{
    const QString dir = testsupport::scratchDir();
    // The file is one byte over kMaxBytes and starts with a valid section, so only its size can
    // cause the refusal.
    QByteArray huge(IniFile::kMaxBytes + 1, 'a');
    huge.replace(0, 10, "[S]\nk=1\n\n\n");
    // The explicit length of 11 keeps the NUL and the bytes after it in the array.
    QByteArray binary("[S]\nk=1\n\0\x01\x02", 11);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"huge.ini", huge}, {"binary.ini", binary}};
    for (const auto& c : cases) {
        const QString path = dir + "/" + c.name;
        ASSERT_TRUE(WriteFile(path, c.bytes));
        IniFile ini;
        // Each refused file fails Load, reads as absent, rejects a write and keeps its bytes.
        EXPECT_FALSE(ini.Load(path)) << c.name;
        EXPECT_EQ(IniFile::ReadString(path, "S", "k", "absent"), "absent") << c.name;
        EXPECT_FALSE(IniFile::WriteString(path, "S", "k", QString("2"))) << c.name;
        EXPECT_EQ(ReadFile(path), c.bytes) << c.name << " must not be replaced";
    }
    IniFile ini;
    // A folder path fails Load.
    EXPECT_FALSE(ini.Load(dir)) << "a folder is not a file";
    QByteArray atCap(IniFile::kMaxBytes, 'a');
    // A buffer of exactly kMaxBytes still parses, so the limit is inclusive.
    EXPECT_TRUE(ini.Parse(atCap));
}

} // namespace
