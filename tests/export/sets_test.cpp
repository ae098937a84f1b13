// Exports that write several files (a picture per page, the HTML page with its pictures):
// every file of the save is written before any replaces its old one, and a failure leaves
// none of the new files and every old one.

#include "ExportFixture.h"
#include "fullfs.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace {

QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The files of a folder with their contents, for a comparison byte for byte.
std::map<QString, std::string> Contents(const QString& folder)
{
    std::map<QString, std::string> contents;
    for (const QString& name : Files(folder))
        contents[name] = testsupport::Summary(testsupport::ReadWhole(folder + "/" + name));
    return contents;
}

} // namespace

// One file of the set refused (as by a full disk): the message says the disk is full, the
// old files are there byte for byte, and none of the new ones.
TEST_F(ExportTest, ASetOfPagesIsWrittenWholeOrNotAtAll)
{
    AddPages(4);
    struct Case {
        const char* name;
        const char* typed;
        int entry;
        QStringList old;       // there before
        const char* refused;   // the file that does not fit
    } cases[] = {
        {"tif, into an empty folder", "exp", 4, {}, "exp_2.tif"},
        {"tif, over older pictures", "exp", 4, {"exp_0.tif", "exp_1.tif", "exp_2.tif", "exp_3.tif"}, "exp_2.tif"},
        {"png, the last page", "exp", 5, {"exp_1.png"}, "exp_3.png"},
        {"gif", "exp", 3, {"exp_0.gif"}, "exp_1.gif"},
        {"htm, a picture", "page.htm", 11, {"page.htm", "page-00.jpg", "page-03.jpg"}, "page-02.jpg"},
        {"htm, the page itself", "page.htm", 11, {"page-00.jpg", "page-01.jpg"}, "page.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : c.old)
            ASSERT_TRUE(testsupport::WritePlain(folder + "/" + name, "old " + name.toUtf8()));
        const auto before = Contents(folder);
        doc.messages.clear();
        doc.exportName = folder + "/" + c.typed;
        doc.exportEntry = c.entry;
        SetWholeFileSpaceForTests(64, QString("/") + c.refused);
        doc.Export();
        SetWholeFileSpaceForTests(-1);
        EXPECT_EQ(doc.messages, QStringList{FileNode::SaveFailedText(ENOSPC)});
        EXPECT_EQ(Contents(folder), before);
        // With room every file is written.
        doc.messages.clear();
        doc.Export();
        EXPECT_EQ(doc.messages, QStringList{});
        EXPECT_EQ(Files(folder).size(), c.entry == 11 ? 5 : 4) << Files(folder).join(' ').toStdString();
    }
}

// A real file system with room for about two of four pages: the same, with the system's
// own refusal.
TEST_F(ExportTest, ASetOfPagesOnAFullDiskLeavesTheOldOnes)
{
    testsupport::SmallFileSystem small(1024);
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    AddPages(4);
    // A 320 x 240 BMP takes 230454 bytes.
    ASSERT_TRUE(testsupport::WritePlain(small.Path() + "/exp_1.bmp", "old page 1"));
    ASSERT_TRUE(testsupport::WritePlain(small.Path() + "/exp_3.bmp", "old page 3"));
    ASSERT_TRUE(small.Fill(2 * 230454 + 100000));
    const auto before = Contents(small.Path());
    doc.exportName = small.Path() + "/exp";
    doc.exportEntry = 1;
    doc.Export();
    EXPECT_EQ(doc.messages, QStringList{FileNode::SaveFailedText(ENOSPC)});
    EXPECT_EQ(Contents(small.Path()), before);
}
