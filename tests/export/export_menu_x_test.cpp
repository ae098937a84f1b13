// The built Inkora on an X server of the test's own with openbox, used as a new user uses
// it: the main menu's "Save as" through the file dialog to a PDF of every page, "Save Page"
// to the type the typed name says and over a file that is there, and "Send Email" on a
// desktop that has no mail client.

#include "FileNode.h"
#include "Folders.h"
#include "Messaging.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "fullfs.h"
#include "testsupport.h"
#include "xsupport.h"

#include <poppler-qt6.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using testsupport::Pause;
using testsupport::WaitFor;

// Items of the main menu, top to bottom.
enum MenuItem { kSavePage = 3, kSaveFile = 4, kSaveAs = 5, kSendEmail = 7, kMenuItems = 14 };

class MenuOnX : public testing::Test {
protected:
    void SetUp() override
    {
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/Inkora");
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        if (!display.Start(true, QStringLiteral("1920x1080x24")))
            GTEST_SKIP() << "needs Xvfb and openbox";
        home = testsupport::scratchDir();
        for (const char* sub : {"tmp", "run"})
            ASSERT_TRUE(EnsurePrivateFolder(home + "/" + sub));
        env = display.env;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TMPDIR"), home + "/tmp");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + "/run");
        // No browser answers a mailto link in place of a mail client.
        env.insert(QStringLiteral("BROWSER"), QStringLiteral("false"));
    }
    void TearDown() override
    {
        if (inkora.state() != QProcess::NotRunning) {
            inkora.kill();
            inkora.waitForFinished(3000);
        }
    }

    // A document of three pages (or as many as asked), one stroke on each, opened from the
    // command line; saved at the path given, else in the home folder.
    void StartWithThreePages(int pages = 3, QString path = {})
    {
        if (path.isEmpty())
            path = home + "/three.inkd";
        {
            FileNode doc;
            for (int i = 0; i < pages; ++i) {
                doc.NewPage(Color(255, 255, 255, 255));
                auto stroke = CreatePenNode(PenNodeType::Curve);
                for (int k = 0; k < 8; ++k)
                    stroke->AddPointXY(300 + 60 * k, 300 + 40 * (i % 10) + (k % 2) * 30, 1, 16 * k);
                stroke->SetPenWidth(6.0f);
                stroke->SetColor(Color(255, 255, 0, 0));
                stroke->RecalcBounds();
                doc.AddObjectToPage(std::move(stroke));
            }
            ASSERT_TRUE(doc.SaveFile(path));
        }
        inkora.setProcessEnvironment(env);
        inkora.start(program, {path});
        ASSERT_TRUE(inkora.waitForStarted(10000));
        ASSERT_FALSE(Visible("^Tessaro$", 30000).isEmpty()) << "no main window";
    }

    // The visible windows of the program titled as the pattern says; empty after ms.
    QStringList Visible(const QString& pattern, int ms)
    {
        QStringList found;
        WaitFor([&] {
            found = display.Run("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                            QString::number(inkora.processId()), "--name", pattern})
                        .split('\n', Qt::SkipEmptyParts);
            return !found.isEmpty();
        }, ms);
        return found;
    }

    QRect Geometry(const QString& window)
    {
        return testsupport::ParseWindowGeometry(display.Run("xdotool", {"getwindowgeometry", "--shell", window}));
    }

    void Click(QPoint at)
    {
        display.Run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        Pause(150);
        display.Run("xdotool", {"click", "1"});
    }

    // Opens the main menu under the toolbar's menu button and picks an item.
    void PickFromMainMenu(int item)
    {
        // The bar's menu button: the bar at (40, 40), the button at (8, 46), 32 pixels square.
        Click(QPoint(40 + 8 + 16, 40 + 46 + 16));
        QRect menu;
        ASSERT_TRUE(WaitFor([&] {
            for (const QString& w : Visible(".*", 1000)) {
                const QRect r = Geometry(w);
                // The menu opens below the button: narrow, taller than a few items.
                if (r.top() > 90 && r.top() < 200 && r.width() < 400 && r.height() > 150 && r.height() < 700)
                    menu = r;
            }
            return menu.isValid();
        }, 10000)) << "the main menu did not open";
        // Rows start 20 pixels down and share the rest less 12 pixels at the foot.
        const double row = (menu.height() - 32) / double(kMenuItems);
        Click(QPoint(menu.left() + 40, menu.top() + 20 + int(row * (item + 0.5))));
    }

    // The menu item's file dialog, the name typed; entry 0 keeps the type list as it is and
    // takes the name with Return, else the list is set to that entry first.
    void SaveThrough(int item, const QString& typed, int entry = 0)
    {
        PickFromMainMenu(item);
        const QStringList dialog = Visible("^Save As$", 15000);
        ASSERT_FALSE(dialog.isEmpty()) << "no file dialog";
        display.Run("xdotool", {"windowactivate", "--sync", dialog.first()});
        display.Run("xdotool", {"key", "ctrl+a"});
        display.Run("xdotool", {"type", "--delay", "20", typed});
        if (entry > 0) {
            display.Run("xdotool", {"key", "Tab"});
            for (int i = 1; i < entry; ++i)
                display.Run("xdotool", {"key", "Down"});
        }
        Pause(300);
        display.Run("xdotool", {"key", entry > 0 ? "alt+s" : "Return"});
    }
    void SaveAs(const QString& typed, int entry) { SaveThrough(kSaveAs, typed, entry); }

    testsupport::PrivateDisplay display;
    QProcessEnvironment env;
    QString program, home;
    QProcess inkora;
};

TEST_F(MenuOnX, SaveAsPdfWritesEveryPageThroughTheFileDialog)
{
    StartWithThreePages();
    PickFromMainMenu(kSaveAs);
    const QStringList dialog = Visible("^Save As$", 15000);
    ASSERT_FALSE(dialog.isEmpty()) << "no file dialog";
    display.Run("xdotool", {"windowactivate", "--sync", dialog.first()});
    display.Shot("export_menu_dialog");
    // The name field has the focus; the next field is the type list, whose sixth entry is PDF.
    const QString target = home + "/from menu";
    display.Run("xdotool", {"key", "ctrl+a"});
    display.Run("xdotool", {"type", "--delay", "20", target});
    display.Run("xdotool", {"key", "Tab"});
    for (int i = 0; i < 5; ++i)
        display.Run("xdotool", {"key", "Down"});
    Pause(300);
    display.Shot("export_menu_dialog_pdf");
    display.Run("xdotool", {"key", "alt+s"});

    const QString pdf = target + ".pdf";
    std::unique_ptr<Poppler::Document> read;
    ASSERT_TRUE(WaitFor([&] {
        read = QFileInfo(pdf).size() > 0 ? Poppler::Document::load(pdf) : nullptr;
        return read && read->numPages() == 3;
    }, 30000)) << "no three-page PDF at " << pdf.toStdString();
    EXPECT_EQ(read->info(QStringLiteral("Creator")), QStringLiteral("Inkora"));
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Poppler::Page> page = read->page(i);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->text(QRectF()).contains(QStringLiteral("Page:%1 / 3").arg(i + 1)));
    }
    const QStringList messages = Visible("^TipPop$", 1000);
    Pause(1000);
    display.Shot("export_menu_saved");
    EXPECT_TRUE(messages.isEmpty()) << "a message came up";
}

// The name says PNG and the type list stays at its first entry, BMP: the page is written as a
// PNG under that name, and nothing else is written.
TEST_F(MenuOnX, SavePageWritesTheTypeTheTypedNameSays)
{
    StartWithThreePages(1);
    SaveThrough(kSavePage, home + "/page1.png");
    const QString target = home + "/page1.png";
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(target).size() > 0; }, 15000)) << "nothing written";
    Pause(500);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(8).startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QDir(home).entryList({"page1*"}, QDir::Files).join(' ').toStdString(), "page1.png");
}

// The file dialog asks nothing about replacing. Once the typed name says which file is
// written, the program asks once, naming it; No leaves it byte for byte. The name typed is
// not asked about when it is not the file written. "Save File" asks the same way, once.
TEST_F(MenuOnX, SavePageAsksOnceAboutTheFileItReplaces)
{
    StartWithThreePages(1);
    const QString page = home + "/page.png";
    const QByteArray old = "the page saved yesterday";
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // "page", the type list at PNG, its sixth entry.
    SaveThrough(kSavePage, home + "/page", 6);
    const QStringList question = Visible("^TipPop$", 15000);
    Pause(500);
    display.Shot("export_replace_question");
    ASSERT_EQ(question.size(), 1) << "no question, or more than one";
    EXPECT_TRUE(Visible("^Save As$", 500).isEmpty()) << "the file dialog asked too";
    // No: the right one of the two buttons, 60 pixels down the box.
    const QRect box = Geometry(question.first());
    Click(QPoint(box.center().x() + 30, box.top() + 72));
    ASSERT_TRUE(WaitFor([&] { return Visible("^TipPop$", 300).isEmpty(); }, 10000)) << "the question stayed";
    Pause(1000);
    QFile kept(page);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    EXPECT_EQ(QDir(home).entryList({"page*"}, QDir::Files | QDir::Hidden), QStringList{"page.png"});

    // The lesson's own name with the type list at BMP writes three.inkd.bmp, a new file:
    // nothing is asked, and the lesson stays.
    QFile lesson(home + "/three.inkd");
    ASSERT_TRUE(lesson.open(QIODevice::ReadOnly));
    const QByteArray lessonBytes = lesson.readAll();
    lesson.close();
    SaveThrough(kSavePage, home + "/three.inkd");
    const bool written = WaitFor([&] { return QFileInfo(home + "/three.inkd.bmp").size() > 0; }, 15000);
    display.Shot("export_replace_other_name");
    EXPECT_TRUE(written) << "three.inkd.bmp not written";
    EXPECT_TRUE(Visible("^Save As$", 500).isEmpty()) << "the file dialog asked about the lesson";
    EXPECT_TRUE(Visible("^TipPop$", 500).isEmpty()) << "a question came up";
    ASSERT_TRUE(lesson.open(QIODevice::ReadOnly));
    EXPECT_EQ(lesson.readAll(), lessonBytes);
    lesson.close();

    // "Save File" over the lesson: one question, the program's.
    SaveThrough(kSaveFile, home + "/three.inkd");
    const QStringList again = Visible("^TipPop$", 15000);
    ASSERT_EQ(again.size(), 1) << "no question, or more than one";
    EXPECT_TRUE(Visible("^Save As$", 500).isEmpty()) << "the file dialog asked too";
    const QRect second = Geometry(again.first());
    Click(QPoint(second.center().x() + 30, second.top() + 72));
    ASSERT_TRUE(WaitFor([&] { return Visible("^TipPop$", 300).isEmpty(); }, 10000)) << "the question stayed";
    Pause(1000);
    ASSERT_TRUE(lesson.open(QIODevice::ReadOnly));
    EXPECT_EQ(lesson.readAll(), lessonBytes);
}

// Killed halfway through a long PDF export over an existing PDF: the old file is still there,
// byte for byte (the export writes beside it and replaces it only when whole).
TEST_F(MenuOnX, AnExportKilledHalfwayLeavesTheOldPdf)
{
    // Enough pages that an export drawing and encoding several at once still runs for seconds.
    StartWithThreePages(4000);
    const QString target = home + "/lesson.pdf";
    const QByteArray old = "%PDF-1.4 the lesson as it was\n%%EOF\n";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    SaveAs(home + "/lesson", 6);
    // Asked first whether to replace it: Yes, the left one of the two buttons.
    const QStringList question = Visible("^TipPop$", 15000);
    ASSERT_EQ(question.size(), 1) << "not asked about the PDF that is there";
    const QRect box = Geometry(question.first());
    Click(QPoint(box.center().x() - 30, box.top() + 72));
    // Killed while the progress shows, soon enough that pages drawn on every core are not
    // all written yet.
    ASSERT_FALSE(Visible("^Exporting", 30000).isEmpty()) << "no export running";
    Pause(300);
    display.Shot("export_killed_halfway");
    ASSERT_FALSE(Visible("^Exporting", 1000).isEmpty()) << "the export ended before it was killed";
    inkora.kill();
    ASSERT_TRUE(inkora.waitForFinished(10000));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(QDir(home).entryList({"lesson*"}, QDir::Files | QDir::Hidden), QStringList{"lesson.pdf"});
}

// A Word export whose conversion takes long: the progress shows, the program answers its
// messages all along, and the name typed without an extension gets ".docx".
TEST_F(MenuOnX, AWordExportKeepsTheProgramAnswering)
{
    // The office suite stands in: slow, then it copies its input to the output asked for.
    QDir().mkpath(home + "/bin");
    {
        QFile script(home + "/bin/soffice");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch \"$0.started\"\nsleep 6\nshift 7\nf=$1\nout=$3\nin=$4\n"
                     "b=$(basename \"$in\")\ncp \"$in\" \"$out/${b%.*}.$f\"\ntouch \"$0.done\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    env.insert(QStringLiteral("PATH"), home + "/bin:" + env.value(QStringLiteral("PATH")));
    StartWithThreePages();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + "/run"));
    SetRuntimeFolderForTests({});
    ASSERT_TRUE(WaitFor([] { return FindWindowByTitle(QStringLiteral("Tessaro")); }, 10000));

    SaveAs(home + "/word2", 10);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(home + "/bin/soffice.started"); }, 30000))
        << "the converter did not start";
    EXPECT_FALSE(Visible("^Converting", 5000).isEmpty()) << "no progress shown";
    display.Shot("export_docx_converting");
    int answered = 0, unanswered = 0;
    while (!QFileInfo::exists(home + "/bin/soffice.done")) {
        // A program whose UI thread waits for the converter answers none of these.
        if (SendToWindow(QStringLiteral("Tessaro"), 0, 0, 0, {}, 3000).has_value())
            ++answered;
        else
            ++unanswered;
        Pause(200);
    }
    EXPECT_GT(answered, 3);
    EXPECT_EQ(unanswered, 0);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(home + "/word2.docx").size() > 0; }, 15000));
    QFile written(home + "/word2.docx");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("office:document"));
    EXPECT_FALSE(QFileInfo::exists(home + "/word2"));
    EXPECT_TRUE(WaitFor([&] { return Visible("^Converting", 500).isEmpty(); }, 10000)) << "the progress stayed";
    EXPECT_TRUE(Visible("^TipPop$", 1000).isEmpty()) << "a message came up";
}

// "Save File" on a full file system, over a lesson shorter than the one open, under its own
// name with the replace confirmed: the new lesson fits neither beside the old one nor in its
// place, so the program says the file could not be saved, and the lesson on the disk stays
// as it was, byte for byte.
TEST_F(MenuOnX, SaveFileOnAFullFileSystemSaysSoAndKeepsTheLesson)
{
    testsupport::SmallFileSystem small(256);
    if (!small.Mounted())
        GTEST_SKIP() << small.WhyNot();
    const QString lesson = small.Path() + "/lesson.inkd";
    StartWithThreePages(60, lesson);
    // Larger than the disk's pages the shorter lesson holds.
    ASSERT_GT(testsupport::ReadWhole(lesson).size(), 3 * 4096);
    const QByteArray old = testsupport::ReadWhole(lesson).left(3000);
    ASSERT_TRUE(testsupport::WritePlain(lesson, old));
    ASSERT_TRUE(small.Fill());

    SaveThrough(kSaveFile, lesson);
    // The file exists: the program asks, and Yes (the left one of the two buttons) confirms.
    const QStringList question = Visible("^TipPop$", 15000);
    display.Shot("save_file_full_replace");
    ASSERT_EQ(question.size(), 1) << "no question about replacing the lesson";
    const QRect asked = Geometry(question.first());
    Click(QPoint(asked.center().x() - 30, asked.top() + 72));
    // The message that follows is a box of its own.
    QStringList message;
    ASSERT_TRUE(WaitFor([&] {
        message = Visible("^TipPop$", 200);
        return !message.isEmpty() && message.first() != question.first();
    }, 20000)) << "no message that the save failed";
    Pause(1000);
    const QImage shot = display.Shot("save_file_full_disk");
    const QRect box = Geometry(message.first());
    EXPECT_GT(box.width(), 100);
    EXPECT_GT(testsupport::CountPixels(shot, box, [](const QColor& c) { return qGray(c.rgb()) < 80; }), 100);
    EXPECT_EQ(testsupport::Summary(testsupport::ReadWhole(lesson)), testsupport::Summary(old));
    EXPECT_EQ(QDir(small.Path()).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "lesson.inkd"}));
}

// xdg-email takes its time to find that nothing can send mail, and says so by its exit code.
TEST_F(MenuOnX, SendEmailWithoutAMailClientTellsTheUser)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        GTEST_SKIP() << "needs xdg-email (xdg-utils)";
    StartWithThreePages();
    PickFromMainMenu(kSendEmail);
    const QStringList message = Visible("^TipPop$", 90000);
    Pause(1000);
    const QImage shot = display.Shot("export_menu_mail");
    ASSERT_FALSE(message.isEmpty()) << "no message about the mail";
    const QRect box = Geometry(message.first());
    EXPECT_GT(box.width(), 100);
    // Its text is on the screen, above the page.
    EXPECT_GT(testsupport::CountPixels(shot, box, [](const QColor& c) { return qGray(c.rgb()) < 80; }), 100);
    // The document went into the default folder first, as the mail's attachment.
    QStringList saved;
    for (const QString& folder : {home + "/Documents/Velmora", home + "/Documents/Inkora"})
        saved << QDir(folder).entryList({"*.inkd"}, QDir::Files);
    EXPECT_FALSE(saved.isEmpty());
}

} // namespace
