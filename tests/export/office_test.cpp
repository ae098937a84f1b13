// The real office suite, when it is installed: every conversion shares one profile, as the
// program's own do, so only the first pays for making it.

#include "ExportFixture.h"

#include "DesktopExportServices.h"
#include "PdfPages.h"

#include <poppler-qt6.h>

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
        FileNode::SetExportServices(&desktop);
    }
    int PdfPagesOf(const QString& path)
    {
        const QString pdf = desktop.Converter().ConvertToPdf(path, dir + "/check");
        auto document = Poppler::Document::load(pdf);
        return document ? document->numPages() : -1;
    }

    static inline QString profile;
    DesktopExportServices desktop;
};

} // namespace

TEST_F(OfficeTest, PresentationsAndWordDocumentsOfThreePages)
{
    AddPages(3);
    struct Case {
        int entry;
        QString name;
        QByteArray magic;
    } cases[] = {
        {8, "deck.pptx", "PK"},
        {10, "notes.docx", "PK"},
        {7, "old", "\xD0\xCF\x11\xE0"},   // the old formats, whatever the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        doc.exportName = dir + "/" + c.name;
        doc.exportEntry = c.entry;
        doc.Export();
        QFile f(doc.exportName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(4).startsWith(c.magic));
        f.close();
        EXPECT_EQ(PdfPagesOf(doc.exportName), 3);
    }
    EXPECT_TRUE(doc.messages.isEmpty());

    // The presentation comes back as three pages after the current one.
    doc.GotoPage(0);
    doc.ImportFiles({dir + "/deck.pptx"});
    EXPECT_EQ(doc.GetPageCount(), 6);
    EXPECT_EQ(doc.GetCurrentIndex(), 0);
    for (int i = 1; i <= 3; ++i) {
        auto* page = dynamic_cast<PageNode_Image*>(doc.GetPage(i));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetImage(), nullptr);
        EXPECT_EQ(page->GetImage()->size(), QSize(320, 240));
    }
}

TEST_F(OfficeTest, AThreePageDocumentImportsAsThreePages)
{
    AddPages(3);
    doc.exportName = dir + "/text.docx";
    doc.exportEntry = 10;
    doc.Export();
    ASSERT_TRUE(QFileInfo::exists(dir + "/text.docx"));
    doc.GotoPage(1);
    doc.ImportFiles({dir + "/text.docx"});
    EXPECT_EQ(doc.GetPageCount(), 6);
    EXPECT_EQ(doc.GetCurrentIndex(), 1);
    for (int i = 2; i <= 4; ++i)
        EXPECT_NE(dynamic_cast<PageNode_Image*>(doc.GetPage(i)), nullptr) << i;
    EXPECT_EQ(dynamic_cast<PageNode_Image*>(doc.GetPage(5)), nullptr);
}
