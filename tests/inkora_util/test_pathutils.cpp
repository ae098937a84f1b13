/*
 * Tests the path and file helpers: splitting stored paths with either separator, turning floats
 * into text whatever the C locale, time-stamp names, detecting a text file's encoding from its
 * first bytes, sorted folder listings, and emptying or deleting folders without following links.
 * The tests that touch the disk work in folders from testsupport::scratchDir(). The deletion tests
 * also plant files outside the tree and check that they survive.
 */
#include "Folders.h"
#include "PathUtils.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// The default content is one byte, so a touched file is never empty.
void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(PathUtils, SplitsStoredPaths)
{
    const struct {
        const char* path;
        const char* name;
        const char* folder;
        const char* extension;
    } cases[] = {
        {"C:\\Lessons\\Maths\\page.inkd", "page.inkd", "C:\\Lessons\\Maths", "inkd"},
        {"/home/t/ResLib/a.b.png", "a.b.png", "/home/t/ResLib", "png"},
        {"C:\\mixed/dir\\file.TXT", "file.TXT", "C:\\mixed/dir", "TXT"},
        {"plain", "plain", "plain", ""},       // no separator: the whole path both ways
        {"name.", "name.", "name.", ""},       // a trailing point: empty extension
        {"dir.d/file", "file", "dir.d", ""},   // a point in a folder is no extension
        {"/file.wav", "file.wav", "", "wav"},
        {"folder/", "", "folder", ""},
        {"", "", "", ""},
    };
    // Both '\\' and '/' count as separators, so "C:\\mixed/dir\\file.TXT" splits at its last one.
    // The extension keeps its case and comes only from the final name.
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << c.path;
        EXPECT_EQ(GetFolderFromPath(c.path), c.folder) << c.path;
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
    }
}

TEST(PathUtils, FloatToTextIgnoresTheLocale)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {{1.5f, "1.5"}, {2.0f, "2"}, {0.0f, "0"}, {-0.25f, "-0.25"}, {100.0f, "100"}, {0.5f, "0.5"},
                 {0.6f, "0.6"}, {3.0f, "3"}, {10.125f, "10.125"}, {-1e-7f, "-0"}, {1234567.0f, "1234567"}};
    // The locale name is copied into a string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // de_DE writes a comma as its decimal point, which FloatToText must not pick up. The cases
    // also show that 0.6f prints as "0.6" and -1e-7f rounds to "-0", keeping its sign.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, locale);   // a missing locale leaves "C", which is tested anyway
        for (const auto& c : cases)
            EXPECT_EQ(FloatToText(c.value), c.text) << c.value << " under " << locale;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(PathUtils, TimeStampHasNoLeadingZeros)
{
    // The fields are not zero-padded, e.g. 09:05:07 gives "9-5-7".
    EXPECT_EQ(GetTimeStampName(QDateTime(QDate(2012, 2, 3), QTime(9, 5, 7))), "2012-2-3-9-5-7");
    EXPECT_EQ(GetTimeStampName(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))), "2026-12-31-23-59-58");
    // Without an argument the current time is used; its six fields always give five dashes.
    EXPECT_EQ(GetTimeStampName().count('-'), 5);
}

// FF FE gives 1, FE FF gives 2 and EF BB BF gives 3. The two-byte "utf8-two" file still gives 3,
// so EF BB alone decides it. A lone FF, an empty file and a missing file all give 0.
TEST(PathUtils, TextFileEncodingFromTheFirstBytes)
{
    const QString dir = testsupport::scratchDir();
    const struct {
        const char* name;
        QByteArray bytes;
        int encoding;
    } cases[] = {
        {"le", QByteArray("\xFF\xFEh\0", 4), 1}, {"be", QByteArray("\xFE\xFF\0h", 4), 2},
        {"utf8", "\xEF\xBB\xBFx", 3},            {"utf8-two", "\xEF\xBB", 3},
        {"plain", "[Text]", 0},                  {"one", "\xFF", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        Touch(dir + "/" + c.name, c.bytes);
        EXPECT_EQ(GetTextFileEncoding(dir + "/" + c.name), c.encoding) << c.name;
    }
    EXPECT_EQ(GetTextFileEncoding(dir + "/missing"), 0);
}

class Listings : public ::testing::Test {
protected:
    // fake.png holds one byte, not an image. The hidden entries and the folder names with points
    // test what the listings skip or cut.
    void SetUp() override
    {
        m_dir = testsupport::scratchDir();
        for (const char* name : {"b.lng", "A.lng", "c.LNG", "d.lngx", "notes.txt", ".hidden.lng", "fake.png"})
            Touch(m_dir + "/" + name);
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(m_dir + "/Pic.png"));
        for (const char* name : {"x.lng", "Maths.Figures", "physics", ".cache"})
            ASSERT_TRUE(QDir(m_dir).mkdir(name));
    }
    QString m_dir;
};

TEST_F(Listings, AppendSortedNames)
{
    QStringList files = {"kept"};
    // New names are appended after "kept", sorted with case ignored (A, b, c). Hidden files and
    // folders are left out.
    ListFiles(files, m_dir);
    EXPECT_EQ(files, QStringList({"kept", "A.lng", "b.lng", "c.LNG", "d.lngx", "fake.png", "notes.txt", "Pic.png"}));

    QStringList images;
    // fake.png is left out although its name ends in .png, so the name alone does not make a file
    // an image here.
    ListImageFiles(images, m_dir);
    EXPECT_EQ(images, QStringList({"Pic.png"}));

    QStringList folders;
    // Folder names lose their extension, "Maths.Figures" giving "Maths" and "x.lng" giving "x";
    // the hidden .cache is skipped.
    ListSubfolders(folders, m_dir);
    EXPECT_EQ(folders, QStringList({"Maths", "physics", "x"}));

    QStringList lng;
    // The match is case-sensitive, so c.LNG is missed, while the folder x.lng is listed under its
    // full name.
    ListFilesByExtension(lng, m_dir, "lng");
    EXPECT_EQ(lng, QStringList({"A.lng", "b.lng", "x.lng"})) << "case kept, folders listed, .lngx not";

    QStringList none;
    // A missing folder and an empty path both add nothing.
    ListFiles(none, m_dir + "/missing");
    ListFiles(none, QString());
    EXPECT_TRUE(none.isEmpty());
}

TEST(PathUtils, DeleteFolderNeverFollowsLinks)
{
    const QString outside = testsupport::scratchDir();
    Touch(outside + "/precious.txt");
    const QString root = testsupport::scratchDir() + "/work";
    ASSERT_TRUE(QDir().mkpath(root + "/sub/deeper"));
    Touch(root + "/sub/deeper/f.txt");
    Touch(root + "/.hidden");
    // One link points at the outside folder and one at a file in it; deleting must remove the
    // links, not their targets.
    ASSERT_TRUE(QFile::link(outside, root + "/sub/link-to-outside"));
    ASSERT_TRUE(QFile::link(outside + "/precious.txt", root + "/file-link"));

    // EmptyFolder removes the hidden file and the links too, but the root folder itself remains.
    EXPECT_TRUE(EmptyFolder(root));
    EXPECT_TRUE(QDir(root).exists());
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(outside + "/precious.txt"));

    ASSERT_TRUE(QDir().mkpath(root + "/again"));
    ASSERT_TRUE(QFile::link(outside, root + "/again/link"));
    // DeleteFolder removes the root as well, including a link found in a subfolder.
    EXPECT_TRUE(DeleteFolder(root));
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFile::exists(outside + "/precious.txt"));

    // A link given as the folder goes, its target stays.
    const QString link = testsupport::scratchDir() + "/link";
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_TRUE(DeleteFolder(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(outside + "/precious.txt"));
}

TEST(PathUtils, DeleteFolderRefusesWhatIsNoFolder)
{
    const QString file = testsupport::scratchDir() + "/file.txt";
    Touch(file);
    // An empty path, a blank one, the file-system root, a plain file and a missing path all give
    // false from both calls.
    for (const QString& path : {QString(), QString(" "), QString("/"), file, testsupport::scratchDir() + "/missing"}) {
        EXPECT_FALSE(DeleteFolder(path)) << path.toStdString();
        EXPECT_FALSE(EmptyFolder(path)) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QDir("/").exists());
}

TEST(PathUtils, Folders)
{
    SetDocumentsFolderForTests("/tmp/docs-for-test");
    EXPECT_EQ(GetMyDocumentsFolder(), "/tmp/docs-for-test");
    // The user data folder is the documents folder with "/Inkora" added.
    EXPECT_EQ(GetUserDataFolder(), "/tmp/docs-for-test/Inkora");
    SetDocumentsFolderForTests(QString());
    EXPECT_FALSE(GetModulePath().isEmpty());
    // A missing file yields a null icon rather than a default one.
    EXPECT_EQ(GetFileIconBitmap(testsupport::scratchDir() + "/missing"), nullptr);
}

} // namespace
