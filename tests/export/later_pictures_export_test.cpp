// Exports and printing at once after opening a lesson whose later pages' large pictures are
// still being decoded on a worker, which a gate holds at the first of them: what draws one
// page waits only for that page's pictures, and what draws every page waits for them
// behind the long work's box while the window answers, then draws each with its picture.

#include "ExportFixture.h"
#include "../document/LaterPicturesLesson.h"

#include "DataStream.h"
#include "DocumentExport.h"
#include "PageNode.h"

#include <QFileInfo>
#include <QTimer>

#include <functional>

using namespace DocumentExport;
using namespace laterlesson;

namespace {

QRgb Middle(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Within what JPEG's loss changes of a flat colour.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
}

class LaterPicturesExportTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        lesson = dir + "/photos.inkd";
        ASSERT_TRUE(SaveLesson(lesson));
    }

    // Opens the lesson in lessonDoc and reads every page, as a click at once after the open
    // does: the worker then holds at the photo page's picture.
    void OpenHeld(ExportDoc& lessonDoc, DecodeGate& gate)
    {
        lessonDoc.defaultFolder = dir;
        ASSERT_TRUE(lessonDoc.OpenDocumentFile(lesson));
        lessonDoc.FinishReading();
        ASSERT_TRUE(gate.Held());
        ASSERT_TRUE(PhotoPageToCome(lessonDoc));
    }
    static bool PhotoPageToCome(FileNode& lessonDoc)
    {
        return IsPictureToCome(static_cast<PageNode_Image*>(lessonDoc.GetPage(1))->GetImage());
    }

    QString lesson;
};

} // namespace

// Save Page and Print this Page draw the current page at once when its pictures are in,
// with no box; when its own picture is still to come they wait for it alone, behind the
// box, while the worker still holds another page's.
TEST_F(LaterPicturesExportTest, OnePageWaitsOnlyForItsOwnPictures)
{
    struct Case {
        const char* name;
        int page;
        bool print;
    };
    const Case cases[] = {
        {"Save Page of strokes", 0, false},
        {"Save Page of a photo still to come", 2, false},
        {"Print this Page of strokes", 0, true},
        {"Print this Page of a photo still to come", 2, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportDoc lessonDoc;
        DecodeGate gate;
        OpenHeld(lessonDoc, gate);
        lessonDoc.GotoPage(c.page);
        QImage drawn;
        if (c.print) {
            services.printedPictures.clear();
            lessonDoc.PrintCurrent();
            ASSERT_EQ(services.printedPictures.size(), 1);
            drawn = services.printedPictures.front();
        } else {
            lessonDoc.exportName = dir + QStringLiteral("/page%1.png").arg(++run);
            lessonDoc.exportEntry = 6;
            lessonDoc.SavePageImage();
            drawn = QImage(lessonDoc.exportName);
        }
        ASSERT_EQ(drawn.size(), QSize(320, 240));
        EXPECT_EQ(Middle(drawn), kMiddles[c.page]);
        EXPECT_EQ(lessonDoc.progress.isEmpty(), c.page == 0);
        EXPECT_TRUE(PhotoPageToCome(lessonDoc));
        EXPECT_TRUE(lessonDoc.messages.isEmpty());
    }
}

// Every kind that draws all pages waits behind the box, on its worker, while the window
// serves its events (a timer fires, and opens the gate); then every page has its picture.
TEST_F(LaterPicturesExportTest, EveryPageWaitsBehindTheBoxAndHasItsPicture)
{
    struct Case {
        const char* name;
        int entry;   // of the export dialog; 0: Print all
        std::function<QList<QImage>()> drawn;
    };
    const auto files = [](const QStringList& paths) {
        QList<QImage> images;
        for (const QString& path : paths)
            images << QImage(path);
        return images;
    };
    const Case cases[] = {
        {"PDF", 6, [&] { return services.pdfImages; }},
        {"pictures", 5,
         [&] {
             QStringList paths;
             for (int i = 0; i < 4; ++i)
                 paths << PagePicturePath(dir + "/each.png", "png", i);
             return files(paths);
         }},
        {"HTML", 11,
         [&] {
             QStringList paths;
             for (int i = 0; i < 4; ++i)
                 paths << dir + "/" + HtmlPictureName("each", i);
             return files(paths);
         }},
        {"presentation", 8, [&] { return services.seenImages; }},
        {"word processor", 10, [&] { return services.seenImages; }},
        {"Print all", 0, [&] { return services.printedPictures; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.pdfImages.clear();
        services.seenImages.clear();
        services.printedPictures.clear();
        ExportDoc lessonDoc;
        DecodeGate gate;
        OpenHeld(lessonDoc, gate);
        bool waitedBehindTheBox = false;
        QTimer meanwhile;
        QObject::connect(&meanwhile, &QTimer::timeout, [&] {
            if (!lessonDoc.IsBusy())
                return;
            waitedBehindTheBox = lessonDoc.progressShown && PhotoPageToCome(lessonDoc);
            gate.Open();
            meanwhile.stop();
        });
        meanwhile.start(1);
        if (c.entry == 0) {
            lessonDoc.PrintAll();
        } else {
            lessonDoc.exportName = dir + "/each." + ExportTypeOfEntry(c.entry);
            lessonDoc.exportEntry = c.entry;
            lessonDoc.Export();
        }
        EXPECT_TRUE(waitedBehindTheBox);
        EXPECT_FALSE(lessonDoc.progressShown);
        const QList<QImage> drawn = c.drawn();
        ASSERT_EQ(drawn.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(Middle(drawn[i]), kMiddles[i])) << "page " << i << ": " << std::hex << Middle(drawn[i]);
    }
}
