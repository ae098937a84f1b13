// What a save dialog's answer writes: the typed name and the type list's chosen entry turned
// into the entry whose type is written and the path it is written to.

#include "FileFilters.h"

#include <gtest/gtest.h>

namespace {

// "Save Page", "Save as", a list whose entries take several extensions or any file, and one
// whose entries share an extension.
const QString kPicture = QStringLiteral(
    "(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.gif)|*.gif|(*.tif)|*.tif|(*.emf)|\t\t   *.emf|(*.png)|*.png|(*.wmf)|*.wmf||");
const QString kExport = QStringLiteral(
    "(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.gif)|*.gif|(*.tif)|*.tif|(*.png)\t\t   |*.png|(*.pdf)|*.pdf|(*.ppt)|*.ppt|"
    "(*.pptx)|*.pptx|(*.doc)\t\t   |*.doc|(*.docx)|*.docx|(*.htm)|*.htm||");
const QString kSeveral = QStringLiteral("Pictures|*.jpg;*.jpeg|Pages|*.htm;*.html|PNG|*.png|All files|*.*||");
const QString kOverlapping = QStringLiteral("Pictures|*.bmp;*.png|PNG|*.png||");

TEST(SaveTarget, TheTypedExtensionElseTheChosenEntrySaysTheType)
{
    const struct {
        const QString& filter;
        const char* typed;
        int chosen;
        int entry;
        const char* path;
    } cases[] = {
        // An extension of the list's wins over the entry the list was left at.
        {kPicture, "/d/page1.png", 1, 6, "/d/page1.png"},
        {kPicture, "/d/PAGE1.Png", 1, 6, "/d/PAGE1.Png"},
        {kPicture, "/d/photo.jpeg", 6, 2, "/d/photo.jpeg"},
        {kPicture, "/d/scan.TIFF", 1, 4, "/d/scan.TIFF"},
        {kPicture, "/d/page1.bmp.gif", 1, 3, "/d/page1.bmp.gif"},
        {kPicture, "/d/page1.png", 0, 6, "/d/page1.png"},
        {kExport, "/d/lesson.pdf", 1, 6, "/d/lesson.pdf"},
        {kExport, "/d/lesson.doc", 6, 9, "/d/lesson.doc"},
        {kExport, "/d/lesson.pptx", 7, 8, "/d/lesson.pptx"},
        {kExport, "/d/lesson.ppt", 8, 7, "/d/lesson.ppt"},
        {kExport, "/d/index.html", 2, 11, "/d/index.html"},
        {kSeveral, "/d/a.JPEG", 4, 1, "/d/a.JPEG"},
        {kSeveral, "/d/a.html", 1, 2, "/d/a.html"},
        // Two entries list it: the chosen one stays.
        {kOverlapping, "/d/a.png", 2, 2, "/d/a.png"},
        {kOverlapping, "/d/a.png", 0, 1, "/d/a.png"},
        // Any other name: the chosen entry's type, its first extension added.
        {kPicture, "/d/page1", 1, 1, "/d/page1.bmp"},
        {kPicture, "/d/page1", 6, 6, "/d/page1.png"},
        {kPicture, "/d/page1.x", 2, 2, "/d/page1.x.jpg"},
        {kPicture, "/d/page1.png.x", 6, 6, "/d/page1.png.x.png"},
        {kPicture, "/d/page1.", 1, 1, "/d/page1.bmp"},
        {kPicture, "/d/v1.png/page1", 1, 1, "/d/v1.png/page1.bmp"},
        {kExport, "/d/lesson", 6, 6, "/d/lesson.pdf"},
        {kExport, "/d/word2", 10, 10, "/d/word2.docx"},
        {kSeveral, "/d/a", 1, 1, "/d/a.jpg"},
        {kSeveral, "/d/a", 2, 2, "/d/a.htm"},
        // An entry of any file adds nothing; no entry chosen leaves none.
        {kSeveral, "/d/a.txt", 4, 4, "/d/a.txt"},
        {kPicture, "/d/page1", 0, 0, "/d/page1"},
        {kPicture, "/d/page1", 8, 0, "/d/page1"},
    };
    for (const auto& c : cases) {
        const SaveTarget target = ResolveSaveTarget(c.typed, c.filter, c.chosen);
        EXPECT_EQ(target.entry, c.entry) << c.typed << " with entry " << c.chosen;
        EXPECT_EQ(target.path, c.path) << c.typed << " with entry " << c.chosen;
    }
}

} // namespace
