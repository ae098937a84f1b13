// The real office suite, when it is installed: every conversion shares one profile, as the
// program's own do, so only the first pays for making it.

#include "ExportFixture.h"

#include "DesktopExportServices.h"

#include <QFileInfo>

namespace {

class OfficeTest : public ExportTest {
protected:
    static void SetUpTestSuite()
    {
        profile = testsupport::scratchDir() + "/profile";
    }
    void SetUp() override
    {
        if (!OfficeConverter().IsAvailable())
            GTEST_SKIP() << "the office suite is not installed";
        ExportTest::SetUp();
        desktop.SetScreenSize(QSize(320, 240));
        desktop.Converter().SetProfileFolder(profile);
        // A loaded test machine can take longer than the program waits at a desk.
        desktop.Converter().SetTimeout(300000);
        FileNode::SetExportServices(&desktop);
    }
    static inline QString profile;
    DesktopExportServices desktop;
};

} // namespace

// Each check reads the written file back through the suite: a presentation or document
// imports as as many pages after the current one.
TEST_F(OfficeTest, ThreePagesGoOutAndComeBack)
{
    AddPages(3);
    struct Case {
        int entry;
        QString name;
        QByteArray magic;
        int current;
    } cases[] = {
        {8, "deck.pptx", "PK", 0},
        {10, "notes.docx", "PK", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const int exported = doc.GetPageCount();
        doc.exportName = dir + "/" + c.name;
        doc.exportEntry = c.entry;
        doc.Export();
        QFile f(doc.exportName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(4).startsWith(c.magic));
        f.close();
        doc.GotoPage(c.current);
        doc.ImportFiles({doc.exportName});
        EXPECT_EQ(doc.GetPageCount(), 2 * exported);
        EXPECT_EQ(doc.GetCurrentIndex(), c.current);
        for (int i = c.current + 1; i <= c.current + exported; ++i) {
            auto* page = dynamic_cast<PageNode_Image*>(doc.GetPage(i));
            ASSERT_NE(page, nullptr) << i;
            ASSERT_NE(page->GetImage(), nullptr) << i;
            // Slides keep their 4:3 shape; A4 pages their upright one.
            const QSize size = page->GetImage()->size();
            EXPECT_EQ(size.height(), 240) << i;
            EXPECT_EQ(size.width(), c.entry == 8 ? 320 : 170) << i;
        }
    }
    EXPECT_TRUE(doc.messages.isEmpty());
}

TEST_F(OfficeTest, TheOldFormatsWhateverTheName)
{
    AddPages(1);
    doc.exportName = dir + "/old.docx";
    doc.exportEntry = 7;   // ppt
    doc.Export();
    // Written in the entry's format, under a name that says so.
    EXPECT_FALSE(QFileInfo::exists(doc.exportName));
    QFile f(doc.exportName + ".ppt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4).startsWith("\xD0\xCF\x11\xE0"));
}

// A Word document holds its page pictures as they were written, so they must go out
// compressed: a few plain pages at the screen's size make a small file in either format.
TEST_F(OfficeTest, WordDocumentsOfPlainPagesAreSmall)
{
    SetScreenSizeForTests(QSize(1920, 1080));
    desktop.SetScreenSize(QSize(1920, 1080));
    AddPages(3);
    const qint64 rawPage = 1920 * 1080 * 3;
    for (const auto& [entry, name] : {std::pair{9, QString("pages.doc")}, std::pair{10, QString("pages.docx")}}) {
        SCOPED_TRACE(name.toStdString());
        doc.exportName = dir + "/" + name;
        doc.exportEntry = entry;
        doc.Export();
        const qint64 bytes = QFileInfo(doc.exportName).size();
        EXPECT_GT(bytes, 0);
        EXPECT_LT(bytes, rawPage / 10) << "three pages";
    }
    EXPECT_TRUE(doc.messages.isEmpty());
}
