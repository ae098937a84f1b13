// A save over files that are there: asked once, after the names written are known, about
// those it really replaces; No writes nothing.

#include "ExportFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Picks which action a case runs: kPage goes through SavePageImage and kExport through Export, as
// Run shows.
enum Save { kPage, kExport };

// One row of the table. It gives the name typed and the export dialog's entry, the files put into
// an emptied folder beforehand, and what the single question, the written files and the outside
// programs' calls must then be.
struct ReplaceCase {
    const char* what;
    Save save;
    const char* chosen;      // the name as the window hands it over
    int entry;
    QStringList existing;    // files there before the save
    // For example, "every page picture there" already has lesson_0 to lesson_2.jpg, so asked is 3
    // and Check wants the question to start "3 files". A count of 1 wants "This file exists".
    int asked;               // how many files the question counts; 0: no question
    const char* named;       // the file it names
    QStringList written;     // files written (on Yes, or without a question)
    // Each entry is in the form HandedOver builds: "pdf " plus the file name for a PDF path, or an
    // outside call with its folder removed. For example, "ppt l.ppt ppt" for entry 7.
    QStringList handedOver;  // what the outside programs are asked to write
};

const ReplaceCase kCases[] = {
    {"save page over the png", kPage, "page.png", 6, {"page.png"}, 1, "page.png", {"page.png"}, {}},
    {"save page, nothing there", kPage, "page.png", 6, {}, 0, "", {"page.png"}, {}},
    {"save page named after the lesson", kPage, "three.inkd.bmp", 1, {"three.inkd"}, 0, "", {"three.inkd.bmp"}, {}},
    {"save page, emf gets its extension", kPage, "p", 5, {"p.emf"}, 1, "p.emf", {"p.emf"}, {}},
    {"every page picture there", kExport, "lesson.jpg", 2, {"lesson_0.jpg", "lesson_1.jpg", "lesson_2.jpg"}, 3,
     "lesson_0.jpg", {"lesson_0.jpg", "lesson_1.jpg", "lesson_2.jpg"}, {}},
    {"only the typed name there", kExport, "lesson.jpg", 2, {"lesson.jpg"}, 0, "",
     {"lesson_0.jpg", "lesson_1.jpg", "lesson_2.jpg"}, {}},
    {"one page picture there", kExport, "lesson.jpg", 2, {"lesson.jpg", "lesson_1.jpg"}, 1, "lesson_1.jpg",
     {"lesson_0.jpg", "lesson_1.jpg", "lesson_2.jpg"}, {}},
    {"pictures of a name without extension", kExport, "p", 5, {"p_2.png", "p"}, 1, "p_2.png",
     {"p_0.png", "p_1.png", "p_2.png"}, {}},
    {"pdf", kExport, "lesson.pdf", 6, {"lesson.pdf"}, 1, "lesson.pdf", {}, {"pdf lesson.pdf"}},
    {"pdf gets its extension", kExport, "lesson", 6, {"lesson"}, 0, "", {}, {"pdf lesson.pdf"}},
    {"pptx", kExport, "l.pptx", 8, {"l.pptx"}, 1, "l.pptx", {}, {"ppt l.pptx pptx"}},
    {"ppt beside a pptx", kExport, "l", 7, {"l.pptx"}, 0, "", {}, {"ppt l.ppt ppt"}},
    {"doc", kExport, "w", 9, {"w.doc"}, 1, "w.doc", {}, {"word w.doc doc"}},
    {"docx", kExport, "w.docx", 10, {"w.docx", "w.doc"}, 1, "w.docx", {}, {"word w.docx docx"}},
    {"html picture", kExport, "a.htm", 11, {"a-00.jpg"}, 1, "a-00.jpg", {"a.htm", "a-00.jpg", "a-01.jpg", "a-02.jpg"},
     {}},
    {"html page and a picture", kExport, "a", 11, {"a-02.jpg", "a.htm"}, 2, "a.htm",
     {"a.htm", "a-00.jpg", "a-01.jpg", "a-02.jpg"}, {}},
};

class ReplaceTest : public ExportTest {
protected:
    // A file that cannot be opened reads as an empty array. A missing file from c.written
    // therefore fails the non-empty check on Yes.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What the outside programs were asked to write, names without their folder.
    QStringList HandedOver(const QString& folder) const
    {
        // PDF paths come before the other calls. The order matters because Run's result is
        // compared whole against c.handedOver.
        QStringList out;
        for (const QString& path : services.pdfPaths)
            out << "pdf " + QString(path).remove(folder + "/");
        // Removing folder plus "/" strips the case's own folder, so the table can hold bare names
        // such as "l.pptx".
        for (const QString& call : services.calls)
            out << QString(call).remove(folder + "/");
        return out;
    }
    // Both actions read exportName and exportEntry, so they are set before either call.
    void Run(const ReplaceCase& c, const QString& folder)
    {
        doc.exportName = folder + "/" + c.chosen;
        doc.exportEntry = c.entry;
        if (c.save == kPage)
            doc.SavePageImage();
        else
            doc.Export();
    }
    // Checks only the question that was asked; what got written is checked by the test itself.
    void Check(const ReplaceCase& c, const QString& folder)
    {
        // With no question expected, any question asked is joined into the failure text.
        if (c.asked == 0) {
            EXPECT_TRUE(doc.questions.isEmpty()) << doc.questions.join('|').toStdString();
            return;
        }
        // However many files would be replaced, a single question covers them all.
        ASSERT_EQ(doc.questions.size(), 1);
        const QString question = doc.questions.front();
        EXPECT_TRUE(question.contains(c.named)) << question.toStdString();
        // The question gives file names only, never the case folder's path.
        EXPECT_FALSE(question.contains(folder)) << "names the file, not its folder";
        const QString start = c.asked > 1 ? QString::number(c.asked) + " files" : QString("This file exists");
        EXPECT_TRUE(question.startsWith(start)) << question.toStdString();
    }
};

TEST_F(ReplaceTest, ASaveAsksOnceAboutTheFilesItReallyReplaces)
{
    // Three pages, so a picture export writes _0 to _2 and HTML writes a-00 to a-02.jpg, matching
    // the table's names.
    AddPages(3);
    const QByteArray old = "the teacher's own file";
    int n = 0;
    for (const ReplaceCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own folder, so files written by an earlier row cannot count as
        // existing ones.
        const QString folder = dir + "/case" + QString::number(n++);
        ASSERT_TRUE(QDir().mkpath(folder));
        // Resets the folder to exactly c.existing, each holding the old bytes. It also clears the
        // recorded questions, messages and outside calls, so the No run and the Yes run start
        // alike.
        auto prepare = [&] {
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                QFile::remove(folder + "/" + name);
            for (const QString& name : c.existing) {
                QFile f(folder + "/" + name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            doc.questions.clear();
            doc.messages.clear();
            services.pdfPaths.clear();
            services.calls.clear();
        };

        // No: everything stays as it was, and nothing is said.
        prepare();
        doc.replaceAnswer = AnswerNo;
        Run(c, folder);
        Check(c, folder);
        // Without a question, the No answer is never consulted and the save writes. The
        // unchanged-folder checks therefore apply only when a question is expected.
        if (c.asked > 0) {
            // Sorted so the expected names compare in the order entryList gives them.
            QStringList there = c.existing;
            there.sort();
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), there);
            for (const QString& name : c.existing)
                EXPECT_EQ(Read(folder + "/" + name), old) << name.toStdString();
            EXPECT_TRUE(HandedOver(folder).isEmpty());
            EXPECT_TRUE(doc.messages.isEmpty());
        }

        // Yes (or no question): the files are written, those not written stay.
        prepare();
        doc.replaceAnswer = AnswerYes;
        Run(c, folder);
        Check(c, folder);
        // Every written file must exist, be non-empty and no longer hold the old bytes.
        for (const QString& name : c.written) {
            const QByteArray now = Read(folder + "/" + name);
            EXPECT_FALSE(now.isEmpty()) << name.toStdString();
            EXPECT_NE(now, old) << name.toStdString();
        }
        // Files that were there but are not among those written keep the old bytes, such as
        // lesson.jpg beside the page pictures.
        for (const QString& name : c.existing) {
            if (!c.written.contains(name)) {
                EXPECT_EQ(Read(folder + "/" + name), old) << name.toStdString();
            }
        }
        EXPECT_EQ(HandedOver(folder), c.handedOver);
    }
}

} // namespace
