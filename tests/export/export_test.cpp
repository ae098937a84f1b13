// The document's exports, imports, printing and mail, with the outside programs stood in.

#include "ExportFixture.h"
#include "../document/RichDocument.h"

#include "DocumentExport.h"
#include "PageNode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QTimer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdlib>

using namespace DocumentExport;

// Two pages make every case write a _0 and a _1 picture. The cases show the naming rule. A name
// with no extension gets the index and the type's extension, so lesson becomes lesson_0.jpg. A
// name already ending in the type's extension gets the index before it, so unit.jpg becomes
// unit_0.jpg. A name with any other extension just gets the index, so lesson.x becomes lesson.x_0.
// The file's format follows the entry and not the typed extension: lesson.jpg with entry 5 is
// written as PNG.
TEST_F(ExportTest, TheChosenEntryNamesTheTypeAndThePictures)
{
    AddPages(2);
    struct Case {
        QString typed;
        int entry;
        QStringList written;
        QByteArray format;
    } cases[] = {
        {"lesson", 2, {"lesson_0.jpg", "lesson_1.jpg"}, "jpeg"},
        {"lesson.x", 2, {"lesson.x_0", "lesson.x_1"}, "jpeg"},
        {"lesson.jpg", 5, {"lesson.jpg_0", "lesson.jpg_1"}, "png"},
        // A name that ends in the type's extension keeps it last.
        {"unit.jpg", 2, {"unit_0.jpg", "unit_1.jpg"}, "jpeg"},
        {"my.unit.JPEG", 2, {"my.unit_0.JPEG", "my.unit_1.JPEG"}, "jpeg"},
        {"b", 1, {"b_0.bmp", "b_1.bmp"}, "bmp"},
        {"t", 4, {"t_0.tif", "t_1.tif"}, "tiff"},
        {"g", 3, {"g_0.gif", "g_1.gif"}, "gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Export reads exportName and exportEntry as the typed name and the chosen 1-based filter
        // entry. Every case writes into the same folder, so a later case never reads a file left
        // by an earlier one only because the names differ.
        doc.exportName = dir + "/" + c.typed;
        doc.exportEntry = c.entry;
        doc.Export();
        for (const QString& name : c.written) {
            QImageReader reader(dir + "/" + name);
            // For names with no known suffix, such as lesson.x_0 or lesson.jpg_0, the reader can
            // only tell the format from the bytes. That makes these checks test the written
            // content.
            EXPECT_EQ(reader.format(), c.format) << name.toStdString();
            // Every picture has the page's size, whatever the type.
            EXPECT_EQ(reader.size(), QSize(320, 240));
        }
    }
    EXPECT_TRUE(doc.messages.isEmpty());
    // The dialog was offered the export filter list, not the page-image one.
    EXPECT_EQ(doc.askedFilter, kExportFilter);
    // The name offered in the dialog lies in the test folder.
    EXPECT_TRUE(doc.proposedExport.startsWith(dir + "/"));
}

// Entries count from 1, as the dialog's filter entries do; 0 and one past the last give an empty
// word.
TEST_F(ExportTest, FilterEntriesGiveTheTypeWords)
{
    // The order fixes the entry numbers the other tests use: 6 is pdf, 7 ppt, 8 pptx, 9 doc, 10
    // docx and 11 htm.
    const QStringList exportTypes{"bmp", "jpg", "gif", "tif", "png", "pdf", "ppt", "pptx", "doc", "docx", "htm"};
    for (int i = 0; i < exportTypes.size(); ++i)
        EXPECT_EQ(ExportTypeOfEntry(i + 1), exportTypes[i]);
    EXPECT_EQ(ExportTypeOfEntry(0), "");
    EXPECT_EQ(ExportTypeOfEntry(12), "");
    // The page-image list has its own order, with emf at 5 and wmf at 7.
    const QStringList pageTypes{"bmp", "jpg", "gif", "tif", "emf", "png", "wmf"};
    for (int i = 0; i < pageTypes.size(); ++i)
        EXPECT_EQ(PageImageTypeOfEntry(i + 1), pageTypes[i]);
    EXPECT_EQ(PageImageTypeOfEntry(8), "");
}

// Added unless the name has the extension, in any case; ".html" is one of HTML's.
TEST_F(ExportTest, PdfAndHtmlTargetsGetTheirExtension)
{
    // The extension test is case-insensitive and needs the dot: xpdf gets .pdf, while lesson.PDF
    // is kept. HtmlBaseName strips only an HTML extension, so lesson.pdf.htm gives lesson.pdf, and
    // a.HTML gives a.
    struct Case {
        QString in, pdf, htm, base;
    } cases[] = {
        {"lesson.doc", "lesson.doc.pdf", "lesson.doc.htm", "lesson.doc"},
        {"lesson.pdf", "lesson.pdf", "lesson.pdf.htm", "lesson.pdf"},
        {"lesson.PDF", "lesson.PDF", "lesson.PDF.htm", "lesson.PDF"},
        {"a.htm", "a.htm.pdf", "a.htm", "a"},
        {"a.HTML", "a.HTML.pdf", "a.HTML", "a"},
        {"xpdf", "xpdf.pdf", "xpdf.htm", "xpdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PdfTargetPath(c.in), c.pdf);
        EXPECT_EQ(HtmlTargetPath(c.in), c.htm);
        EXPECT_EQ(HtmlBaseName(HtmlTargetPath(c.in)), c.base);
    }
    // Entry 6 is PDF; lesson.doc keeps its extension and gets .pdf after it.
    AddPages(3);
    doc.exportName = dir + "/lesson.doc";
    doc.exportEntry = 6;
    doc.Export();
    EXPECT_EQ(services.pdfPaths, QStringList{dir + "/lesson.doc.pdf"});
    // With no size asked for, each of the three pages is handed over at the page's own 320 x 240.
    EXPECT_EQ(services.pdfPictures, (QList<QSize>{QSize(320, 240), QSize(320, 240), QSize(320, 240)}));
}

// Pages go to the PDF writer drawn once at the size it asks for, not the screen's: scaled as a
// whole, with the background reaching every edge and thin strokes kept, in bands or on one
// thread alike.
TEST_F(ExportTest, PdfPicturesAreDrawnAtTheSizeTheWriterAsksFor)
{
    AddPages(1);
    // A wide red band across the 320 x 240 page, a thin blue line down it.
    doc.AddObjectToPage(Stroke(PenNodeType::Curve, Color(255, 255, 0, 0), 24, {{40, 120}, {280, 120}}));
    doc.AddObjectToPage(Stroke(PenNodeType::Line, Color(255, 0, 0, 255), 2, {{160, 20}, {160, 220}}));
    doc.exportName = dir + "/scaled";
    doc.exportEntry = 6;
    // 160 x 120 halves the page, while 481 x 361 and 1030 x 773 are not whole multiples of it.
    // This catches rounding that would leave a stray row or column.
    for (const QSize size : {QSize(160, 120), QSize(481, 361), QSize(1030, 773)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        services.pdfPictureSize = size;
        services.pdfImages.clear();
        doc.Export();
        ASSERT_EQ(services.pdfImages.size(), 1);
        const QImage picture = services.pdfImages.front();
        ASSERT_EQ(picture.size(), size);
        // The scale comes from the width alone. The heights are chosen so the vertical scale
        // differs by under a pixel: 773 / 240 = 3.2208 against 1030 / 320 = 3.21875, half a pixel
        // apart at the bottom edge.
        const double k = size.width() / 320.0;
        auto at = [&](double x, double y) { return picture.pixelColor(int(x * k), int(y * k)); };
        // Point 120 is the band's centre line. The next two points lie above the band and left of
        // its start, so they show the page colour.
        EXPECT_EQ(at(100, 120), QColor(255, 0, 0));
        EXPECT_EQ(at(100, 90), QColor(250, 250, 255));
        EXPECT_EQ(at(20, 120), QColor(250, 250, 255));
        // The thin line, at least half its blue where it crosses no band.
        const QColor line = at(160.5, 60);
        // Smoothing may blend the thin line with the page colour, so only a dominant blue is
        // required.
        EXPECT_GE(line.blue(), 128);
        EXPECT_LT(line.red(), 200);
        // The page's own colour in every corner, the last row and column too.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                                    QPoint(size.width() - 1, size.height() - 1)})
            EXPECT_EQ(picture.pixelColor(corner), QColor(250, 250, 255)) << corner.x() << "," << corner.y();
        // Drawn in bands, the same pixels.
        for (int bands : {1, 4})
            EXPECT_EQ(FileNode::RenderPageImage(doc.GetCurrentPage(), QSize(320, 240), size, bands), picture) << bands;
    }
    EXPECT_TRUE(doc.messages.isEmpty());
}

// Every kind of page and object, drawn scaled for the PDF: each follows the scale (the
// picture is the full-size one reduced, but for edges), in bands as on one thread.
TEST_F(ExportTest, EveryKindFollowsTheScaleOfAPdfPicture)
{
    // Fill puts every kind of page and object into the document, so each is drawn both at full
    // size and scaled.
    richdoc::Fill(doc, dir);
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        PageNode* page = doc.GetPage(i);
        // The full-size picture is the reference every scaled one is held against.
        const QImage full = FileNode::RenderPageImage(page, QSize(320, 240), QSize(320, 240), 1);
        for (const QSize size : {QSize(160, 120), QSize(480, 360)}) {
            SCOPED_TRACE(testing::Message() << "page " << i << " at " << size.width() << "x" << size.height());
            const QImage one = FileNode::RenderPageImage(page, QSize(320, 240), size, 1);
            ASSERT_EQ(one.size(), size);
            // Five bands do not divide 120 or 360 evenly, yet the result must equal the one-band
            // picture exactly.
            EXPECT_EQ(FileNode::RenderPageImage(page, QSize(320, 240), size, 5), one);
            // Compared at the smaller of the two sizes, in blocks of 8 pixels: an object drawn
            // at the wrong scale or place leaves whole blocks apart.
            const QSize common(160, 120);
            // Both pictures are brought to the same 160 x 120 before comparing, so only placement
            // and scale can differ, plus smoothing at edges.
            const QImage a = full.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage b = one.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            int worst = 0;
            for (int by = 0; by < common.height(); by += 8)
                for (int bx = 0; bx < common.width(); bx += 8) {
                    // Holds the per-channel sums of one 8 x 8 block, for the reference (index 0)
                    // and the scaled picture (index 1).
                    int sum[2][3] = {};
                    for (int y = by; y < by + 8; ++y)
                        for (int x = bx; x < bx + 8; ++x)
                            for (int k = 0; k < 2; ++k) {
                                const QRgb c = (k == 0 ? a : b).pixel(x, y);
                                sum[k][0] += qRed(c);
                                sum[k][1] += qGreen(c);
                                sum[k][2] += qBlue(c);
                            }
                    // A sum divided by 64 is the block's mean difference in that channel. A stroke
                    // missing from a whole block differs by close to 255 there; smoothed edges
                    // stay within 24.
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(sum[0][c] - sum[1][c]) / 64);
                }
            EXPECT_LE(worst, 24);
        }
    }
}

TEST_F(ExportTest, AnExportThatWritesNothingSaysSo)
{
    AddPages(1);
    // pdfResult false makes the PDF writer report that it wrote nothing.
    services.pdfResult = false;
    doc.exportName = dir + "/x";
    doc.exportEntry = 6;
    doc.Export();
    // The office programs answer "not written" here.
    doc.exportEntry = 8;
    doc.Export();
    doc.exportEntry = 9;
    doc.Export();
    // One save-failed message for each of the three exports: PDF, pptx and doc.
    EXPECT_EQ(doc.messages, QStringList(3, FileNode::SaveFailedText()));
    // Each call names the program, the target with the chosen type's extension added (x becomes
    // x.pptx and x.doc), and the type word.
    EXPECT_EQ(services.calls, (QStringList{"ppt " + dir + "/x.pptx pptx", "word " + dir + "/x.doc doc"}));
    // The pictures went through the private work folder, which is gone afterwards.
    ASSERT_EQ(services.seenPictures.size(), 1);
    // The single page's picture was handed over from inside the work folder under tmp.
    EXPECT_TRUE(services.seenPictures[0].startsWith(dir + "/tmp/Inkora/Expword_0.png"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/tmp/Inkora"));
    // worddate.txt lies beside the work folder, not in it, so it outlives the clean-up and can be
    // read back.
    QFile count(dir + "/tmp/worddate.txt");
    ASSERT_TRUE(count.open(QIODevice::ReadOnly));
    EXPECT_EQ(count.readAll(), "1");
}

// Entries 7 to 10 pick ppt, pptx, doc and docx. The typed extension is compared with the chosen
// type's, ignoring case, so deck.PPTX is kept and notes.doc under docx becomes notes.doc.docx.
TEST_F(ExportTest, OfficeNamesGetTheChosenTypesExtension)
{
    AddPages(1);
    struct Case {
        QString typed;
        int entry;
        QString call;
    } cases[] = {
        {"deck", 7, "ppt deck.ppt ppt"},
        {"deck", 8, "ppt deck.pptx pptx"},
        {"word2", 9, "word word2.doc doc"},
        {"word2", 10, "word word2.docx docx"},
        // Another extension is kept before the type's, as the PDF export keeps it.
        {"deck.old", 8, "ppt deck.old.pptx pptx"},
        {"notes.doc", 10, "word notes.doc.docx docx"},
        {"deck.PPTX", 8, "ppt deck.PPTX pptx"},
    };
    for (const Case& c : cases) {
        services.calls.clear();
        doc.exportName = dir + "/" + c.typed;
        doc.exportEntry = c.entry;
        doc.Export();
        // The path is prefixed with the folder between the program word and the rest. For example,
        // "ppt deck.pptx pptx" becomes "ppt <dir>/deck.pptx pptx".
        EXPECT_EQ(services.calls, QStringList{c.call.section(' ', 0, 0) + " " + dir + "/" + c.call.section(' ', 1)})
            << c.typed.toStdString();
    }
}

// A disk that fills up halfway: every kind of export leaves the file that was there byte for
// byte, says that it failed, and leaves no part-written file behind.
TEST_F(ExportTest, EveryKindOfExportKeepsTheOldFileWhenTheDiskIsFull)
{
    // Each case watches one file the export would produce: one page's picture for entries 1 to 5,
    // and for HTML both the page and one of its pictures.
    AddPages(2);
    struct Case {
        const char* typed;
        int entry;
        const char* target;
    } cases[] = {
        {"p", 1, "p_0.bmp"}, {"p", 2, "p_1.jpg"}, {"p", 3, "p_0.gif"}, {"p", 4, "p_1.tif"},
        {"p", 5, "p_0.png"}, {"a.htm", 11, "a.htm"}, {"a.htm", 11, "a-01.jpg"},
    };
    const QByteArray old = "the file that was there";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // The folder is emptied every round, so the list of files left afterwards holds only what
        // this export left.
        for (const QString& name : QDir(dir).entryList(QDir::Files))
            QFile::remove(dir + "/" + name);
        const QString target = dir + "/" + c.target;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        doc.messages.clear();
        // Limits a whole file to 64 bytes, fewer than any picture or the HTML page needs. -1
        // afterwards lifts the limit before the file is read back.
        SetWholeFileSpaceForTests(64);
        doc.exportName = dir + "/" + c.typed;
        doc.exportEntry = c.entry;
        doc.Export();
        SetWholeFileSpaceForTests(-1);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        f.close();
        // The message carries ENOSPC, and there is only one of it even though two pages were due.
        EXPECT_EQ(doc.messages, QStringList{FileNode::SaveFailedText(ENOSPC)});
        const QStringList left = QDir(dir).entryList(QDir::Files);
        // Only the old target is left. No temporary file and no other page's picture remains from
        // the failed run.
        EXPECT_EQ(left, QStringList{c.target});
        // With room it is replaced.
        doc.Export();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_NE(f.readAll(), old);
        f.close();
    }
}

// A long export runs on a worker: the UI thread keeps serving its timers meanwhile (here
// the writer waits for one), the progress shows, a second export does nothing, and an edit
// made meanwhile does not reach the pages being written.
TEST_F(ExportTest, ALongExportRunsOnAWorkerWhileTheUiThreadAnswers)
{
    // The PDF writer holds the worker for up to 3000 × 10 ms, until the UI thread's timer sets
    // answered. If the UI thread were blocked in Export, answered would never be set and the
    // checks below would fail.
    class WaitingServices : public FakeServices {
    public:
        bool ExportPagesToPdf(const QString& pdfPath, int count, const std::function<QImage(int)>& picture) override
        {
            // Recorded on the writer's thread and read only after Export has returned.
            onUiThread = QThread::currentThread() == qApp->thread();
            started = true;
            for (int i = 0; i < 3000 && !answered; ++i)
                QThread::msleep(10);
            return FakeServices::ExportPagesToPdf(pdfPath, count, picture);
        }
        // started and answered cross between the worker and the UI thread, so they are atomic.
        std::atomic<bool> started{false};
        std::atomic<bool> answered{false};
        bool onUiThread = true;
    } waiting;
    // waiting replaces the fixture's services for this test, so its own pdfPaths and pdfPictures
    // are the ones checked.
    FileNode::SetExportServices(&waiting);
    AddPages(2);
    doc.exportName = dir + "/long";
    doc.exportEntry = 6;
    bool busyMeanwhile = false;
    bool shownMeanwhile = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Ticks before the writer has started are ignored, so the checks below always see an
        // export in progress.
        if (!waiting.started)
            return;
        busyMeanwhile = doc.IsBusy();
        shownMeanwhile = doc.progressShown;
        // Cleared so that a dialog opened by the refused second Export would leave a proposed name
        // behind.
        doc.proposedExport.clear();
        doc.Export();   // refused while one runs: no dialog
        // A third page added mid-export must not reach the PDF: it still gets two pictures while
        // the document ends with three pages.
        doc.NewPage(Color(255, 250, 250, 255));
        waiting.answered = true;
        answer.stop();
    });
    answer.start(5);
    // Returns only after the worker is done, having served the timer in the meantime.
    doc.Export();
    EXPECT_TRUE(waiting.answered);
    EXPECT_FALSE(waiting.onUiThread);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_TRUE(doc.proposedExport.isEmpty());
    // Progress was shown once, with the exporting text, and is hidden again at the end.
    EXPECT_EQ(doc.progress, QStringList{FileNode::ExportingText()});
    EXPECT_FALSE(doc.progressShown);
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_EQ(waiting.pdfPaths, QStringList{dir + "/long.pdf"});
    EXPECT_EQ(waiting.pdfPictures.size(), 2);
    EXPECT_EQ(doc.GetPageCount(), 3);
    EXPECT_TRUE(doc.messages.isEmpty());
}

TEST_F(ExportTest, CancelAndEmptyDocumentsExportNothing)
{
    doc.exportName = dir + "/x";
    doc.exportEntry = 6;
    // With no pages, nothing is written and nothing is said.
    doc.Export();   // no pages
    AddPages(1);
    // An empty name is what a cancelled dialog gives.
    doc.exportName.clear();
    doc.Export();   // cancelled
    EXPECT_TRUE(services.pdfPaths.isEmpty());
    EXPECT_TRUE(doc.messages.isEmpty());
}

TEST_F(ExportTest, HtmlOfThreePages)
{
    AddPages(3);
    doc.exportName = dir + "/a.htm";
    doc.exportEntry = 11;
    doc.Export();
    QFile f(dir + "/a.htm");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The page is compared byte for byte, including the tab runs in the header and the CRLF after
    // each table.
    QByteArray expected =
        "<HTML><HEAD><TITLE>Velmora \t\t\t\t\t\t Viewer!</TITLE></HEAD><BODY><FONT SIZE = \"5\" \t\t\t\t\t\t ALIGN = "
        "\"CENTER\" COLOR = \"RED\">Velmora</FONT><P><HR></P>";
    for (const char* nn : {"00", "01", "02"})
        expected += QByteArray("<table border = \"0\" width = \"100%\"><tr><td> <a href = \"a-") + nn +
                    ".jpg\"><img src= \"a-" + nn + ".jpg\" width = \"200\" height =\"120\"></img></a>  </td></tr></table>\r\n";
    expected += "</body></html>";
    EXPECT_EQ(f.readAll(), expected);
    for (const char* name : {"a-00.jpg", "a-01.jpg", "a-02.jpg"})
        EXPECT_EQ(QImageReader(dir + "/" + name).format(), "jpeg") << name;
    EXPECT_EQ(HtmlPictureName("a", 123), "a-123.jpg");
}

namespace {

struct HtmlAttribute {
    QString tag, name, value;
};

// Every attribute of every start tag as a browser's tokenizer reads it: a value in quotes,
// or up to the next blank or ">"; character references decoded.
QList<HtmlAttribute> ReadAttributes(const QString& html)
{
    // Decimal character references are turned into their character first, one distinct reference
    // per pass. The named ones follow, with &amp; last, so that &amp;lt; stays the text &lt; and
    // does not become <.
    auto decode = [](QString v) {
        static const QRegularExpression numeric("&#(\\d+);");
        for (QRegularExpressionMatch m = numeric.match(v); m.hasMatch(); m = numeric.match(v))
            v.replace(m.captured(0), QString(QChar(m.captured(1).toInt())));
        return v.replace("&quot;", "\"").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    };
    QList<HtmlAttribute> out;
    const qsizetype n = html.size();
    // HTML's blank characters; a position at or past the end is never blank, which lets the loops
    // below stop at the end.
    auto blank = [&](qsizetype i) { return i < n && QString(" \t\r\n\f").contains(html[i]); };
    // Each pass starts at the next '<' after where the previous tag's attributes ended.
    for (qsizetype i = html.indexOf('<'); i >= 0 && i < n; i = html.indexOf('<', i)) {
        ++i;
        // Only a '<' followed by a letter opens a start tag; end tags, comments and stray '<'
        // characters are skipped.
        if (i >= n || !html[i].isLetter())
            continue;
        qsizetype j = i;
        while (j < n && !blank(j) && html[j] != '/' && html[j] != '>')
            ++j;
        const QString tag = html.mid(i, j - i).toLower();
        i = j;
        while (i < n && html[i] != '>') {
            // Slashes between attributes are skipped like blanks, so a self-closing "/>" ends the
            // tag cleanly.
            while (blank(i) || (i < n && html[i] == '/'))
                ++i;
            if (i >= n || html[i] == '>')
                break;
            // The first character always belongs to the name, even an '=', as a tokenizer reads
            // it.
            j = i + 1;
            while (j < n && !blank(j) && html[j] != '/' && html[j] != '>' && html[j] != '=')
                ++j;
            HtmlAttribute a{tag, html.mid(i, j - i).toLower(), {}};
            i = j;
            while (blank(i))
                ++i;
            if (i < n && html[i] == '=') {
                ++i;
                while (blank(i))
                    ++i;
                // A quoted value ends at the same quote character. Left unclosed, it runs to the
                // end of the text, and i passes n, which ends both loops.
                if (i < n && (html[i] == '"' || html[i] == '\'')) {
                    const qsizetype end = html.indexOf(html[i], i + 1);
                    j = end < 0 ? n : end;
                    a.value = html.mid(i + 1, j - i - 1);
                    i = j + 1;
                } else {
                    j = i;
                    while (j < n && !blank(j) && html[j] != '>')
                        ++j;
                    a.value = html.mid(i, j - i);
                    i = j;
                }
            }
            a.value = decode(a.value);
            out << a;
        }
    }
    return out;
}

} // namespace

// Whatever name a teacher types, every link and picture of the page opens its own picture,
// as a browser resolves it beside the page, whatever character set it assumes.
TEST_F(ExportTest, EveryLinkOfTheHtmlPageOpensItsPicture)
{
    AddPages(2);
    // The names hold characters a URL gives meaning to. Spaces, #, %, ? and & must be escaped; a:b
    // would otherwise read as a scheme; <, > and quotes would break the tag; %41 would otherwise
    // be decoded. The non-ASCII name tests the character set.
    const QStringList names{"my lesson", "bung#1", "50% off?", QString::fromUtf8("Ünterricht"), "a&b",
                            "it's \"x\"", "a:b", "x<y>z; =1", "%41"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // A folder of its own per name, so the pictures of one name can never satisfy another.
        const QString folder = dir + "/html" + QString::number(names.indexOf(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        doc.exportName = folder + "/" + name;
        doc.exportEntry = 11;
        doc.Export();
        QFile f(folder + "/" + name + ".htm");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
            << "the page reads the same in any character set";
        const QUrl page = QUrl::fromLocalFile(folder + "/" + name + ".htm");
        QStringList links;
        // The bytes were checked to be ASCII, so reading them as Latin-1 loses nothing.
        for (const HtmlAttribute& a : ReadAttributes(QString::fromLatin1(bytes))) {
            if (!((a.tag == "a" && a.name == "href") || (a.tag == "img" && a.name == "src")))
                continue;
            // Strict parsing rejects malformed percent escapes. The link is then resolved against
            // the page's own file URL, as a browser resolves a relative link.
            const QUrl target = page.resolved(QUrl(a.value, QUrl::StrictMode));
            EXPECT_TRUE(target.isLocalFile()) << a.value.toStdString();
            // An unescaped ? or # in a name would cut the path short into a query or fragment.
            EXPECT_FALSE(target.hasQuery() || target.hasFragment()) << a.value.toStdString();
            links << QFileInfo(target.toLocalFile()).absoluteFilePath();
        }
        const QString first = folder + "/" + name + "-00.jpg", second = folder + "/" + name + "-01.jpg";
        // Each page's table gives the link first and then the picture, so each picture path
        // appears twice, in page order.
        EXPECT_EQ(links, (QStringList{first, first, second, second}));
        for (const QString& picture : {first, second})
            EXPECT_EQ(QImageReader(picture).format(), "jpeg") << picture.toStdString();
    }
    EXPECT_TRUE(doc.messages.isEmpty());
}

TEST_F(ExportTest, SavePageWritesTheCurrentPageByEntry)
{
    AddPages(2);
    doc.exportName = dir + "/page";
    // The current page is written; an emf entry still yields PNG bytes under the .emf name.
    doc.exportEntry = 5;   // emf: written as PNG
    doc.SavePageImage();
    EXPECT_EQ(QImageReader(dir + "/page.emf").format(), "png");
    EXPECT_EQ(doc.askedFilter, kPageImageFilter);
}

TEST_F(ExportTest, TheStrokeFileByteForByte)
{
    AddPages(1);
    PageNode* page = doc.GetCurrentPage();
    page->AddObject(Stroke(PenNodeType::Curve, Color(255, 255, 0, 0), 2.0f, {{10, 20}, {30, 40}}));
    auto hidden = Stroke(PenNodeType::Curve, Color(255, 0, 0, 255), 3.0f, {{1, 1}, {2, 2}});
    // The hidden stroke and the Object-type stroke leave nothing in the file.
    hidden->SetState(StateHidden);
    page->AddObject(std::move(hidden));
    page->AddObject(Stroke(PenNodeType::Object, Color(255, 0, 255, 0), 3.0f, {{5, 5}, {6, 6}}));
    page->AddObject(Stroke(PenNodeType::Brush, Color(128, 1, 2, 3), 5.9f, {{100, 7}}));
    ASSERT_TRUE(doc.WriteStrokeData());
    QFile f(dir + "/tmp/worddate.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each record reads red, green, blue, width, alpha, then the first point less one in each
    // coordinate, the points, and -1. The brush's width 5.9 comes out as 5, cut rather than
    // rounded, and its first point 100,7 gives 99 6.
    EXPECT_EQ(f.readAll(), "255 0 0 2 255 9 19 10 20 30 40 -1 1 2 3 5 128 99 6 100 7 -1 ");
    f.close();
    // Truncated on every write.
    page->ClearObjects();
    // A page with no strokes leaves an empty file, so nothing of the earlier write survives.
    ASSERT_TRUE(doc.WriteStrokeData());
    EXPECT_EQ(QFileInfo(f).size(), 0);
}

TEST_F(ExportTest, NotesWithNoEditedDocumentGoNowhere)
{
    AddPages(1);
    // With only a fresh page, neither call hands anything to a program.
    doc.ExportStrokesToWord();
    doc.ExportStrokesToExcel();
    EXPECT_TRUE(services.calls.isEmpty());
}

TEST_F(ExportTest, PrintingStopsAtTheFirstFailure)
{
    AddPages(3);
    // Only the first print succeeds. printed records the failed attempt too, so 2 means printing
    // stopped after the second page and never tried the third.
    services.printsThatWork = 1;
    doc.PrintAll();
    EXPECT_EQ(services.printed.size(), 2);
    // One message for the whole run, not one per page.
    EXPECT_EQ(doc.messages, QStringList{"Print Faild"});
    doc.PrintCurrent();
    EXPECT_EQ(doc.messages, (QStringList{"Print Faild", "Print Faild"}));
    services.printsThatWork = 1000;
    doc.PrintCurrent();
    EXPECT_EQ(doc.messages.size(), 2);
    // Once prints succeed again there is no new message, and the page is printed at its own size.
    EXPECT_EQ(services.printed.last(), QSize(320, 240));
    FileNode::SetExportServices(nullptr);
    // With no services, printing a page yields 0.
    EXPECT_EQ(doc.PrintPage(doc.GetCurrentPage()), 0);
}

TEST_F(ExportTest, MailSavesTheDocumentAndHandsItOver)
{
    AddPages(1);
    doc.SendByMail();
    ASSERT_EQ(services.mailed.size(), 1);
    // The document is first saved as an .inkd file in the test folder, and that file is what gets
    // mailed.
    EXPECT_TRUE(services.mailed[0].startsWith(dir + "/"));
    EXPECT_TRUE(services.mailed[0].endsWith(".inkd"));
    EXPECT_TRUE(QFileInfo::exists(services.mailed[0]));
    EXPECT_TRUE(doc.messages.isEmpty());
    services.mailResult = 0x80040154u;
    doc.MailFile(services.mailed[0]);
    // A failure code is shown in hex with the 0x prefix.
    EXPECT_EQ(doc.messages, QStringList{"CreateDispatch() failed w/error 0x80040154"});
}

// xdg-email finds out only after it started that no mail client is there.
TEST_F(ExportTest, AMailProgramThatFailsLaterIsStillReported)
{
    AddPages(1);
    doc.SendByMail();
    // SendByMail leaves a callback with services for a failure that comes later; until it is
    // called, no message appears.
    ASSERT_TRUE(services.mailFailed);
    EXPECT_TRUE(doc.messages.isEmpty());
    services.mailFailed(3);
    // The code is padded to eight hex digits.
    EXPECT_EQ(doc.messages, QStringList{"CreateDispatch() failed w/error 0x00000003"});
    // A document closed in the meantime hears nothing.
    std::function<void(unsigned)> late;
    {
        ExportDoc closed;
        closed.MailFile(dir + "/x.inkd");
        late = services.mailFailed;
    }
    // Runs after closed is destroyed; the test only passes if this reaches no dead document.
    late(3);
}

TEST_F(ExportTest, ImportTakesEveryFileInOrderAfterTheCurrentPage)
{
    AddPages(2);
    doc.GotoPage(0);
    const QString picture = dir + "/pic.png";
    // A real picture, a file that is not a picture, and an empty deck whose extension is in
    // capitals.
    FakeServices::Picture(5).save(picture);
    QFile doc1(dir + "/notes.odt");
    ASSERT_TRUE(doc1.open(QIODevice::WriteOnly));
    doc1.write("not a picture");
    doc1.close();
    QFile deck(dir + "/deck.PPTX");
    ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
    deck.close();
    // Conversion yields three pages; the deck gives two slides and reports two, so the counts
    // agree.
    services.convertedPages = 3;
    services.slidesWritten = 2;
    services.slidesReported = 2;
    doc.importFiles = {picture, dir + "/notes.odt", dir + "/deck.PPTX"};
    doc.Import();
    EXPECT_EQ(doc.askedFilter, kImportFilter);
    // The non-picture goes to conversion and the deck to the slide program, chosen by extension,
    // ignoring case; the picture needs neither.
    EXPECT_EQ(services.calls, (QStringList{"convert " + dir + "/notes.odt", "slides " + dir + "/deck.PPTX"}));
    // 2 + 1 + 3 + 2 = 8: the two pages, the picture, three converted pages and two slides.
    ASSERT_EQ(doc.GetPageCount(), 8);
    // picture, temp.jpg, temp(2).jpg, temp(3).jpg, slide1, slide2 after the first page.
    const int grey[] = {240, 40, 80, 120, 40, 80};
    for (int i = 0; i < 6; ++i) {
        auto* page = dynamic_cast<PageNode_Image*>(doc.GetPage(i + 1));
        ASSERT_NE(page, nullptr) << i;
        ASSERT_NE(page->GetImage(), nullptr) << i;
        EXPECT_NEAR(qGray(page->GetImage()->pixel(10, 10)), grey[i], 6) << i;
    }
    // The page shown before the import is shown again afterwards, and the work folder has been
    // removed.
    EXPECT_EQ(doc.GetCurrentIndex(), 0);
    EXPECT_FALSE(QFileInfo::exists(dir + "/tmp/Inkora"));
}

TEST_F(ExportTest, ImportShowsTheFormerPageAgain)
{
    AddPages(3);
    // With page 1 current, the three converted pages take indices 2 to 4 and the former page 2
    // moves to 5, which is not a picture page.
    doc.GotoPage(1);
    services.convertedPages = 3;
    EXPECT_EQ(doc.ImportImageFolder(dir + "/any.doc"), 3);
    EXPECT_EQ(doc.GetPageCount(), 6);
    EXPECT_EQ(doc.GetCurrentIndex(), 1);
    EXPECT_NE(dynamic_cast<PageNode_Image*>(doc.GetPage(2)), nullptr);
    EXPECT_NE(dynamic_cast<PageNode_Image*>(doc.GetPage(4)), nullptr);
    EXPECT_EQ(dynamic_cast<PageNode_Image*>(doc.GetPage(5)), nullptr);
}

TEST_F(ExportTest, SlidePicturesThatDoNotMatchTheCountImportNothing)
{
    AddPages(1);
    struct Case {
        int written, reported;
    } cases[] = {{2, 3}, {3, 2}, {0, 0}};
    for (const Case& c : cases) {
        services.slidesWritten = c.written;
        services.slidesReported = c.reported;
        EXPECT_EQ(doc.ImportPpt(dir + "/deck.ppt"), 0);
    }
    EXPECT_EQ(doc.GetPageCount(), 1);
    // With no services, neither import adds anything.
    FileNode::SetExportServices(nullptr);
    EXPECT_EQ(doc.ImportPpt(dir + "/deck.ppt"), 0);
    EXPECT_EQ(doc.ImportImageFolder(dir + "/deck.doc"), 0);
}

TEST_F(ExportTest, TheWorkFolderIsPrivateAndNeverASymlink)
{
    const QString work = FileNode::FreshWorkFolder();
    ASSERT_EQ(work, dir + "/tmp/Inkora");
    // No group read and no read or write for others.
    EXPECT_EQ(QFileInfo(work).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    // A second call must give an empty folder, so the stale file has to go.
    QFile(work + "/old.jpg").open(QIODevice::WriteOnly);
    EXPECT_EQ(FileNode::FreshWorkFolder(), work);
    EXPECT_FALSE(QFileInfo::exists(work + "/old.jpg"));
    // A symlink planted in its place is removed, not followed.
    QDir().rmdir(work);
    QDir().mkpath(dir + "/elsewhere");
    QFile(dir + "/elsewhere/keep").open(QIODevice::WriteOnly);
    // A symlink to a folder holding a file now stands where the work folder was.
    ASSERT_TRUE(QFile::link(dir + "/elsewhere", work));
    const QString again = FileNode::FreshWorkFolder();
    // The linked folder's content survives; whatever path comes back, if any, is not a symlink.
    EXPECT_TRUE(QFileInfo::exists(dir + "/elsewhere/keep"));
    if (!again.isEmpty())
        EXPECT_FALSE(QFileInfo(again).isSymLink());
}

// A converted document's pages are taken while the document's pictures stay within what a
// document may hold; the rest are refused with a word, and a document that gives no page
// at all is said to be unreadable.
TEST_F(ExportTest, ImportedPagesStayWithinThePicturesBudgetAndFailuresAreSaid)
{
    // Each converted page is a 64 x 48 picture, so the budget is counted in these pixels.
    const int64_t picture = 64 * 48;
    struct Case {
        int converted;
        int64_t budget;   // 0: the document's own
        int added;
        QStringList messages;
    } cases[] = {
        {3, 0, 3, {}},
        {3, 2 * picture + 100, 2, {FileNode::PagesLeftOutText()}},
        {3, picture / 2, 0, {FileNode::PagesLeftOutText()}},
        {0, 0, 0, {FileNode::OpenFailedText()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        ExportDoc fresh;
        fresh.NewPage(Color(255, 250, 250, 255));
        services.convertedPages = c.converted;
        // The budget is set afresh in every case; 0 means the document's own.
        FileNode::SetPictureBudgetForTests(c.budget);
        fresh.ImportFiles({dir + "/lesson.doc"});
        EXPECT_EQ(fresh.GetPageCount(), 1 + c.added);
        EXPECT_EQ(fresh.messages, c.messages);
        EXPECT_EQ(fresh.PicturePixels(), c.added * picture);
        // Whatever is refused, the pixels held never exceed the budget.
        EXPECT_LE(fresh.PicturePixels(), FileNode::PictureBudget());
        EXPECT_EQ(fresh.progress, QStringList{FileNode::ImportingText()});
        // The pages that came are the first ones, in order.
        for (int i = 0; i < c.added; ++i) {
            auto* page = dynamic_cast<PageNode_Image*>(fresh.GetPage(1 + i));
            ASSERT_NE(page, nullptr);
            // Pages come in order: the i-th taken one has grey 40 × (i + 1).
            EXPECT_NEAR(qGray(page->GetImage()->pixel(10, 10)), 40 * (i + 1), 6);
        }
    }
}

// Pictures the document holds already count against the budget.
TEST_F(ExportTest, PicturesHeldAlreadyCountAgainstTheImport)
{
    const int64_t picture = 64 * 48;
    const QString held = dir + "/held.png";
    QImage(100, 100, QImage::Format_RGB32).save(held);
    doc.NewImagePage(held);
    // The held picture's 100 × 100 pixels already count.
    EXPECT_EQ(doc.PicturePixels(), 100 * 100);
    services.convertedPages = 3;
    // Room for the held picture plus one converted page and 10 pixels, so exactly one of the three
    // comes in.
    FileNode::SetPictureBudgetForTests(100 * 100 + picture + 10);
    doc.ImportFiles({dir + "/lesson.doc"});
    EXPECT_EQ(doc.GetPageCount(), 2);
    EXPECT_EQ(doc.messages, QStringList{FileNode::PagesLeftOutText()});
}

// A picture whose header claims more pixels than any picture may have, or whose data is
// damaged, is refused with the open failure and adds no page; the good ones still come.
TEST_F(ExportTest, PicturesThatDoNotDecodeAreRefusedAndAddNoPage)
{
    AddPages(1);
    doc.GotoPage(0);
    // PNG signature and a sound header of 100,000 x 100,000 RGBA pixels, nothing after it.
    auto crc32 = [](const QByteArray& bytes) {
        // A bitwise CRC as PNG chunks carry, over the chunk type and data. 0u - (c & 1u) is all
        // ones when the low bit is set, so the polynomial is applied only then.
        uint32_t c = 0xFFFFFFFFu;
        for (char byte : bytes) {
            c ^= uint8_t(byte);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    const QByteArray ihdr = QByteArray("IHDR") + QByteArray::fromHex("000186A0000186A00806000000");
    const uint32_t sum = crc32(ihdr);
    // With the length and a correct CRC, the header is well formed, so only the size it claims can
    // make the reader refuse it.
    QByteArray header = QByteArray::fromHex("89504E470D0A1A0A0000000D") + ihdr;
    for (int shift : {24, 16, 8, 0})
        header += char(uint8_t(sum >> shift));
    QByteArray good;
    {
        QBuffer buffer(&good);
        buffer.open(QIODevice::WriteOnly);
        FakeServices::Picture(5).save(&buffer, "PNG");
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } pictures[] = {{"huge.png", header}, {"cut.png", good.left(good.size() / 2)}, {"good.png", good}};
    QStringList files;
    for (const auto& p : pictures) {
        QFile f(dir + "/" + p.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p.bytes);
        files << f.fileName();
    }
    doc.importFiles = files;
    doc.Import();
    // Two refusals, one for each bad picture, and the good one still comes.
    EXPECT_EQ(doc.messages, (QStringList{FileNode::OpenFailedText(), FileNode::OpenFailedText()}));
    // Only the good picture added a page, placed after page 0.
    ASSERT_EQ(doc.GetPageCount(), 2);
    auto* page = dynamic_cast<PageNode_Image*>(doc.GetPage(1));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetImage(), nullptr);
    EXPECT_FALSE(page->GetImage()->isNull());
}
