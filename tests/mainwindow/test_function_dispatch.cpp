// The function dispatch, the main menu and the popups of the real main window, with
// scripted dialogs: what each function id does shown and hidden, what waits for other
// work, and what the popups change in the document.

#include "BaseHelpers.h"
#include "ColorPopup.h"
#include "VirEdit.h"
#include "FileFilters.h"
#include "LineStylePopup.h"
#include "ExportServices.h"
#include "MainWindowFixture.h"
#include "PendingCommands.h"
#include "PenNodeTriFigure.h"
#include "TessaroFunctions.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

namespace {

// The printer and the mail program, counted.
class OutsidePrograms : public IExportServices {
public:
    // Everything here reports failure or nothing, except ConvertDocument, which returns 1; only
    // printing and mailing are recorded.
    bool ExportPagesToPdf(const QString&, int, const std::function<QImage(int)>&) override { return false; }
    bool IsWordDocumentOpen() override { return false; }
    bool IsExcelWorkbookOpen() override { return false; }
    int WordRunAddPictures(const QString&, const QString&, const QStringList&) override { return 0; }
    int WordSaveNotes(const QString&) override { return 0; }
    int ExcelSaveNotes(const QString&, const QString&, const QString&) override { return 0; }
    int PowerPointSlidesToImages(const QString&, const QString&) override { return 0; }
    int PowerPointFromPages(const QStringList&, const QString&, const QString&) override { return 0; }
    int ConvertDocument(const QString&, const QString&) override { return 1; }
    // Counts each printed picture and reports success each time.
    bool PrintPicture(const QImage&) override { return ++printed > 0; }
    // Records the mailed path and keeps the failure callback, so a test can call it later as if
    // the mail program gave up after it started; 0 is returned at once.
    unsigned MailFile(const QString& path, const std::function<void(unsigned)>& failed) override
    {
        mailed << path;
        mailFailed = failed;
        return 0;
    }
    int printed = 0;
    QStringList mailed;
    // Called when the mail program gives up after it started.
    std::function<void(unsigned)> mailFailed;
};

// Replaces program starts, file opens, the file-list dialog and the colour dialog with recording
// hooks. filesAnswer is what every file-list dialog returns, and it stays empty unless a test
// fills it, so each chooser acts as cancelled.
class DispatchTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CTessaroDlg::SetStartProgramHook([this](const QString& path) {
            started << path;
            return true;
        });
        CTessaroDlg::SetOpenFileHook([this](const QString& path) {
            opened << path;
            return true;
        });
        CTessaroDlg::SetFilesDialogHook([this](const QString& folder, const QString& filter) {
            filesAsked << folder + " | " + filter;
            return filesAnswer;
        });
        // The colour dialog is always cancelled.
        CTessaroDlg::SetColorDialogHook([](Color&) { return false; });
    }
    // The hooks are set through static calls on CTessaroDlg, so they are cleared here, together
    // with the keyboard hooks that some tests set, before the next test starts.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        CTessaroDlg::SetStartProgramHook({});
        CTessaroDlg::SetOpenFileHook({});
        CTessaroDlg::SetFilesDialogHook({});
        CTessaroDlg::SetColorDialogHook({});
        CTessaroDlg::SetKeyboardHooks({}, {});
    }

    CTessaroDlg& StartShown()
    {
        CTessaroDlg& w = Start();
        w.show();
        return w;
    }

    // started and opened hold the paths handed to the start and open hooks; each filesAsked entry
    // is "folder | filter" for one file-list dialog.
    QStringList started, opened, filesAsked, filesAnswer;
};

// What a function id leaves behind, compared with the state before it.
struct Before {
    // The page count, tool and pen colour taken just before dispatch, for the checks to compare
    // against.
    int pages;
    int tool;
    Color pen;
};

// One dispatch case: the function id, whether the window is shown first, the check of what it
// left, and a label for the trace.
struct DispatchCase {
    int id;
    bool shown;
    std::function<void(CTessaroDlg&, const Before&)> check;
    const char* what;
};

void SamePages(CTessaroDlg& w, const Before& b)
{
    EXPECT_EQ(w.GetPageCount(), b.pages);
}
// Checks only the tool, for ids whose tool takes no kind.
auto Tool(int tool)
{
    return [tool](CTessaroDlg& w, const Before&) { EXPECT_EQ(w.GetTool(), tool); };
}
// The figure ids share one tool and differ by its parameter, for example 38 gives TriFigure with 3
// and 50 gives TriFigure with 9.
auto ToolWithKind(int tool, int kind)
{
    return [tool, kind](CTessaroDlg& w, const Before&) {
        EXPECT_EQ(w.GetTool(), tool);
        EXPECT_EQ(w.GetToolParameter(), kind);
    };
}
// What an id that does nothing must leave: the same page count, tool and pen colour as before.
auto Unchanged()
{
    return [](CTessaroDlg& w, const Before& b) {
        EXPECT_EQ(w.GetPageCount(), b.pages);
        EXPECT_EQ(w.GetTool(), b.tool);
        EXPECT_EQ(w.GetPenColor().argb, b.pen.argb);
    };
}
// The id must add exactly one page, make it current, give it kind 0 and give it the stated
// background colour.
auto NewPageOf(Color colour)
{
    return [colour](CTessaroDlg& w, const Before& b) {
        EXPECT_EQ(w.GetPageCount(), b.pages + 1);
        ASSERT_NE(w.GetCurrentPage(), nullptr);
        EXPECT_EQ(w.GetCurrentPage()->GetKind(), 0);
        EXPECT_EQ(w.GetCurrentPage()->GetBackgroundColor().argb, colour.argb);
    };
}
// Compares the pen colour by its packed argb value.
auto PenColour(uint32_t argb)
{
    return [argb](CTessaroDlg& w, const Before&) { EXPECT_EQ(w.GetPenColor().argb, argb); };
}

TEST_F(DispatchTest, FunctionIdsShownAndHidden)
{
    // Some ids act while the window is hidden (the black and green pages, most tools, the colours)
    // and others leave everything alone until it is shown (the white and transparent pages,
    // writing brush, select, next page). Each case starts on page 0 of two, so "next page" shown
    // ends on index 1 and hidden stays on 0.
    const DispatchCase cases[] = {
        {11, true, NewPageOf(Color(255, 250, 250, 255)), "white page"},
        {11, false, Unchanged(), "no white page while hidden"},
        {12, false, NewPageOf(Color(255, 0, 0, 0)), "black page even hidden"},
        {13, false, NewPageOf(Color(255, 0, 70, 15)), "green page even hidden"},
        {14, true, [](CTessaroDlg& w, const Before& b) {
             EXPECT_EQ(w.GetPageCount(), b.pages + 1);
             EXPECT_EQ(w.GetPageKind(), 3);
         }, "transparent page"},
        {14, false, Unchanged(), "no transparent page while hidden"},
        {20, false, Tool(ToolId::Curve), "pen"},
        {21, false, Tool(ToolId::Curve), "pen"},
        {22, false, Tool(ToolId::Brush), "brush"},
        {23, false, Tool(ToolId::Semitransparent), "highlighter"},
        {25, true, Tool(ToolId::Writingbrush), "writing brush"},
        {25, false, Unchanged(), "writing brush waits for the window"},
        {26, true, Tool(ToolId::Intelligence), "smart pen"},
        {28, true, [](CTessaroDlg& w, const Before&) {
             EXPECT_EQ(w.GetTool(), ToolId::Laser);
             EXPECT_EQ(w.Timers().Interval(kTimerLaser), 600);
         }, "laser"},
        {30, false, Tool(ToolId::Line), "line"},
        {31, false, Tool(ToolId::Line), "line"},
        {32, false, ToolWithKind(ToolId::TriFigure, 0), "triangle"},
        {38, false, ToolWithKind(ToolId::TriFigure, 3), "polygon 4"},
        {37, false, ToolWithKind(ToolId::TriFigure, 4), "polygon 5"},
        {50, false, ToolWithKind(ToolId::TriFigure, 9), "polygon 10"},
        {35, false, ToolWithKind(ToolId::FixFigure, 0), "rectangle"},
        {47, false, ToolWithKind(ToolId::FixFigure, 2), "figure 3"},
        {45, false, ToolWithKind(ToolId::FixFigure, 5), "figure 6"},
        {48, false, ToolWithKind(ToolId::ArcAndAngle, 0), "arc"},
        {43, false, ToolWithKind(ToolId::ArcAndAngle, 2), "angle"},
        {70, false, Tool(ToolId::LassoEraser), "lasso"},
        {71, false, Tool(ToolId::LassoEraser), "lasso"},
        {73, false, Tool(ToolId::RectEraser), "eraser"},
        {75, false, Tool(ToolId::CoverEraser), "cover eraser"},
        {91, false, Tool(ToolId::Fill), "fill"},
        {113, false, Tool(ToolId::Pan), "pan"},
        {119, true, Tool(ToolId::Select), "select"},
        {119, false, Unchanged(), "select waits for the window"},
        {137, false, Tool(ToolId::ReadAloud), "read aloud"},
        {300, false, PenColour(0xFFFF0000u), "red"},
        {301, false, PenColour(0xFF000000u), "black"},
        {302, false, PenColour(Color(125, 248, 244, 0).argb), "yellow"},
        {303, false, PenColour(0xFF0000FFu), "blue"},
        {304, false, PenColour(0xFF008000u), "green"},
        {305, false, PenColour(0xFF800080u), "purple"},
        {118, true, [](CTessaroDlg& w, const Before&) { EXPECT_EQ(w.GetCurrentIndex(), 1); }, "next page"},
        {118, false, [](CTessaroDlg& w, const Before&) { EXPECT_EQ(w.GetCurrentIndex(), 0); }, "hidden stays"},
        {121, true, [](CTessaroDlg& w, const Before& b) { EXPECT_EQ(w.GetPageCount(), b.pages - 1); }, "delete"},
        {111, false, [](CTessaroDlg& w, const Before&) { EXPECT_GT(w.GetCurrentPage()->GetZoom(), 1.0f); }, "zoom"},
        {999, true, Unchanged(), "an unknown id"},
        {68, true, [](CTessaroDlg& w, const Before&) {
             ASSERT_EQ(w.GetCurrentPage()->Objects().size(), 1u);
             EXPECT_EQ(w.GetCurrentPage()->Objects().front()->GetType(), 30);
         }, "table dialog's OK inserts a table"},
        {68, false, [](CTessaroDlg& w, const Before&) {
             ASSERT_EQ(w.GetCurrentPage()->Objects().size(), 1u);
             EXPECT_EQ(w.GetCurrentPage()->Objects().front()->GetType(), 30);
         }, "the table dialog acts over the desktop too"},
    };
    // The modal dialogs of the function ids are answered with their default button.
    CTessaroDlg::SetModalDialogHook([](QDialog& d) {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->isDefault())
                b->click();
        return int(d.result());
    });
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.shown ? " shown: " : " hidden: ") << c.what);
        // A fresh window for each case, with a second page, page 0 selected and the Select tool,
        // so page moves, deletion and tool changes are all visible.
        CTessaroDlg& w = Start();
        w.NewPage(Color(255, 255, 255, 255));
        w.SelectPage(0);
        w.SetTool(ToolId::Select);
        if (c.shown)
            w.show();
        // The state is taken after the setup, so the checks measure only what the id changed.
        const Before before{w.GetPageCount(), w.GetTool(), w.GetPenColor()};
        w.OnFunctionButton(c.id);
        c.check(w, before);
    }
    // The modal hook is not cleared in TearDown, so it is reset here.
    CTessaroDlg::SetModalDialogHook({});
}

// A toolbar click arrives as a posted event and runs the same dispatch.
TEST_F(DispatchTest, PostedToolbarEventReachesTheDispatch)
{
    CTessaroDlg& w = StartShown();
    // A posted FunctionButtonEvent is delivered by processEvents and reaches the same dispatch as
    // a direct call: 22 gives the brush.
    QCoreApplication::postEvent(&w, new FunctionButtonEvent(22));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.GetTool(), ToolId::Brush);
}

// The colour buttons set the default for new strokes only.
TEST_F(DispatchTest, PenColourButtonsLeaveTheSelectionAlone)
{
    CTessaroDlg& w = StartShown();
    w.SetTool(ToolId::Curve);
    Stroke({{100, 100}, {150, 120}, {200, 140}});
    w.SelectInRect(RectLTRB(0, 0, 800, 600));
    // The colour of the selected stroke, taken before the blue button is pressed.
    const uint32_t before = w.GetCurrentPage()->Objects().front()->GetColor().argb;
    // 303 sets blue as the default for new strokes only; the selected stroke keeps its colour.
    w.OnFunctionButton(303);
    EXPECT_EQ(w.GetCurrentPage()->Objects().front()->GetColor().argb, before);
    // Picking the pen again keeps the chosen blue, so the next stroke is 0xFF0000FF.
    w.OnFunctionButton(21);
    Stroke({{300, 300}, {350, 320}, {400, 340}});
    EXPECT_EQ(w.GetCurrentPage()->Objects().back()->GetColor().argb, 0xFF0000FFu);
}

TEST_F(DispatchTest, ToolProgramsStartFromTheProgramFolderWhenNotRunning)
{
    CTessaroDlg& w = Start();
    // Each tool id maps to a program under the program folder; 89 lies in nested folders.
    const std::pair<int, const char*> programs[] = {
        {81, "Spotlight"}, {82, "ScreenCurtain"}, {83, "Magnifier"},    {85, "Ruler"}, {86, "Protractor"},
        {87, "Compasses"}, {88, "SetSquares"},    {90, "CameraViewer"}, {92, "Dice"},  {93, "MathTool"},
        {89, "ToolBox/Recorder/Inkora Recorder"},
    };
    for (const auto& [id, file] : programs) {
        started.clear();
        w.OnFunctionButton(id);
        // The start hook receives the full path and returns true, so no message box follows.
        EXPECT_EQ(started, QStringList{root + "/prog/" + file}) << id;
    }
}

// A tool button whose program is missing, or cannot run, names the program in a message box,
// in the current language.
TEST_F(DispatchTest, MissingToolProgramsAreNamedInAMessageBox)
{
    // With the start hook cleared, a real start is tried. Ruler exists but holds text, so it
    // cannot start; every other program is absent.
    CTessaroDlg::SetStartProgramHook({});
    CTessaroDlg& w = Start();
    QFile ruler(root + "/prog/Ruler");
    ASSERT_TRUE(ruler.open(QIODevice::WriteOnly));
    ruler.write("not a program");
    ruler.close();
    const QString missing = QStringLiteral("Not installed: ");
    const QString broken = QStringLiteral("Cannot start: ");
    const struct {
        int id;
        const char* file;
        const QString& text;
    } cases[] = {
        {81, "Spotlight", missing},    {82, "ScreenCurtain", missing}, {83, "Magnifier", missing},
        {85, "Ruler", broken},         {86, "Protractor", missing},    {87, "Compasses", missing},
        {88, "SetSquares", missing},   {90, "CameraViewer", missing},  {92, "Dice", missing},
        {93, "MathTool", missing},     {89, "Inkora Recorder", missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        asked.clear();
        w.OnFunctionButton(c.id);
        ASSERT_EQ(asked.size(), 1u);
        // The message is the language text followed by the program's file name only; for 89 that
        // is "Inkora Recorder", without its folders.
        EXPECT_EQ(asked[0].first, c.text + c.file);
        EXPECT_EQ(asked[0].second, MB_SET_OK);
    }
    // The Chinese file says it in Chinese.
    const QString shipped = QDir::cleanPath(qEnvironmentVariable("WB_TEST_DATA") + "/../../assets/lang/Chinese.lng");
    ASSERT_TRUE(QFile::copy(shipped, root + "/prog/Chinese.lng"));
    LoadLangFile(QStringLiteral("Chinese"));
    asked.clear();
    w.OnFunctionButton(81);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, QStringLiteral("未安装：Spotlight"));
}

// Handwriting input starts the on-screen keyboard; without one installed the message box says
// so, with one that fails to start it names that one.
TEST_F(DispatchTest, HandwritingInputWithoutAKeyboardSaysWhatIsMissing)
{
    CTessaroDlg& w = Start();
    // The keyboards are looked for on a PATH of the test's own.
    struct PathGuard {
        QByteArray saved = qgetenv("PATH");
        ~PathGuard() { qputenv("PATH", saved); }
    } guard;
    const QString bin = root + "/bin";
    QDir().mkpath(bin);
    qputenv("PATH", bin.toLocal8Bit());
    int starts = 0;
    bool startWorks = true;
    // The first hook answers "is a keyboard running" with no; the second counts start attempts and
    // reports startWorks.
    CTessaroDlg::SetKeyboardHooks([] { return false; }, [&] {
        ++starts;
        return startWorks;
    });
    // A working start means one attempt and no message.
    w.OnFunctionButton(94);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(asked.empty()) << "started";

    // When the start fails and PATH holds no keyboard program, the box says that none is
    // installed.
    startWorks = false;
    w.OnFunctionButton(94);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "No on-screen keyboard installed");

    // An executable florence that exits 1 is found on the test's PATH, so the failure message
    // names it.
    QFile florence(bin + "/florence");
    ASSERT_TRUE(florence.open(QIODevice::WriteOnly));
    florence.write("#!/bin/sh\nexit 1\n");
    florence.close();
    florence.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    asked.clear();
    w.OnFunctionButton(94);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Cannot start: florence");
}

TEST_F(DispatchTest, CoverButtonTakesTheGeneratedPatternElseAsksForATexture)
{
    CTessaroDlg& w = StartShown();
    // 66 sets the Cover tool. Without prog/UI/Icon/Cover.bmp it asks for a texture through the
    // file-list dialog, which returns nothing, so there is no stamp.
    w.OnFunctionButton(66);
    EXPECT_EQ(w.GetTool(), ToolId::Cover);
    ASSERT_EQ(filesAsked.size(), 1) << "no pattern in the program folder: the texture chooser";
    EXPECT_EQ(w.GetStampImage(), nullptr);
    QDir().mkpath(root + "/prog/UI/Icon");
    // Once the build's Cover.bmp is in the program folder, the 64 by 64 pattern becomes the stamp
    // and no second dialog is shown.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/UI/Icon/Cover.bmp", root + "/prog/UI/Icon/Cover.bmp"));
    w.OnFunctionButton(66);
    ASSERT_NE(w.GetStampImage(), nullptr);
    EXPECT_EQ(w.GetStampImage()->size(), QSize(64, 64));
    EXPECT_EQ(filesAsked.size(), 1);
}

// The insert commands ask through the main window's dialog with Qt's form of the filter.
TEST_F(DispatchTest, InsertPicturesAsksWithTheConvertedFilter)
{
    CTessaroDlg& w = StartShown();
    // The filter reaches the dialog in Qt's form, "description (patterns)" joined by ";;"; the
    // hook prefixes it with the folder, so only the end is compared.
    w.OnFunctionButton(61);
    ASSERT_EQ(filesAsked.size(), 1);
    EXPECT_TRUE(filesAsked[0].endsWith(
        "| Graphics file (*.bmp *.jpg *.jpeg *.gif *.tif *.emf *.png *.wmf);;*.bmp (*.bmp);;*.jpg (*.jpg);;"
        "*.gif (*.gif);;*.tif (*.tif);;*.emf (*.emf);;*.png (*.png);;*.wmf (*.wmf)"))
        << filesAsked[0].toStdString();
}

// The document file's dialogs name their type by its extension; the export dialogs list one
// entry a type, in the order the chosen entry is read.
TEST_F(DispatchTest, EveryFileDialogShowsItsFilter)
{
    // The document dialog's filter names its type by the extension.
    EXPECT_EQ(CTessaroDlg::DocumentDialogFilter(), "inkd Files (*.inkd)");
    CTessaroDlg& w = StartShown();
    QStringList filters;
    // Records each export filter and returns no name, so nothing is written. Save as (106) is
    // called first and Save Page (104) second, which sets the order of the expected list.
    CTessaroDlg::SetExportDialogHook([&](const QString&, const QString& filter, QString&) {
        filters << filter;
        return QString();
    });
    w.OnMenu(CMainMenuDlg::kMenuTag, 106);
    w.OnMenu(CMainMenuDlg::kMenuTag, 104);
    CTessaroDlg::SetExportDialogHook({});
    EXPECT_EQ(filters, QStringList({
        "*.bmp (*.bmp);;*.jpg (*.jpg);;*.gif (*.gif);;*.tif (*.tif);;*.png (*.png);;*.pdf (*.pdf);;"
        "*.ppt (*.ppt);;*.pptx (*.pptx);;*.doc (*.doc);;*.docx (*.docx);;*.htm (*.htm)",
        "*.bmp (*.bmp);;*.jpg (*.jpg);;*.gif (*.gif);;*.tif (*.tif);;*.emf (*.emf);;*.png (*.png);;"
        "*.wmf (*.wmf)",
    }));
}

// "Save Page" and "Save as" write the type that the typed extension names, whatever entry the
// type list was left at; a name without one gets the chosen entry's type and extension.
TEST_F(DispatchTest, TheTypedExtensionSaysWhatASaveWrites)
{
    CTessaroDlg& w = StartShown();
    Stroke({{100, 100}, {300, 200}, {500, 150}});
    // Well-known file signatures: the PNG header, "BM" for BMP and FF D8 FF for JPEG.
    const QByteArray png("\x89PNG\r\n\x1a\n"), bmp("BM"), jpeg("\xff\xd8\xff");
    const struct {
        int item;            // 104 "Save Page", 106 "Save as"
        const char* typed;
        const char* entry;   // the type list's entry as Qt names it
        QStringList written;
        QByteArray magic;
    } cases[] = {
        {104, "page1.png", "*.bmp (*.bmp)", {"page1.png"}, png},
        {104, "page2", "*.bmp (*.bmp)", {"page2.bmp"}, bmp},
        {104, "page3", "*.png (*.png)", {"page3.png"}, png},
        {104, "Page4.JPEG", "*.gif (*.gif)", {"Page4.JPEG"}, jpeg},
        {106, "lesson.png", "*.jpg (*.jpg)", {"lesson_0.png"}, png},
        {106, "notes", "*.bmp (*.bmp)", {"notes_0.bmp"}, bmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // &c - cases is the case's index, so each case writes into a folder of its own and its
        // listing holds only its own output.
        const QString dir = root + "/out" + QString::number(&c - cases);
        ASSERT_TRUE(QDir().mkpath(dir));
        // The hook picks the type entry and returns the typed name, the same as a user who types a
        // name and leaves the list at another entry.
        CTessaroDlg::SetExportDialogHook([&](const QString&, const QString&, QString& selected) {
            selected = QString::fromLatin1(c.entry);
            return dir + "/" + c.typed;
        });
        w.OnMenu(CMainMenuDlg::kMenuTag, c.item);
        // Worked cases: "page2" with the bmp entry writes page2.bmp; "Page4.JPEG" with the gif
        // entry writes a JPEG under the name as typed; Save as writes one file per page, so one
        // page gives lesson_0.png.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files).join(' ').toStdString(), c.written.join(' ').toStdString());
        for (const QString& name : c.written) {
            QFile f(dir + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_TRUE(f.read(8).startsWith(c.magic)) << name.toStdString();
        }
    }
    CTessaroDlg::SetExportDialogHook({});
    // No file existed beforehand, so no replace question was asked.
    EXPECT_TRUE(asked.empty());
}

// The file dialogs ask nothing; once the typed name says which files are written, the save
// asks once about those of them that are there, naming them, and No leaves every file as
// it was. A file that is not written is not asked about.
TEST_F(DispatchTest, ASaveAsksOnceAboutTheFilesItReallyReplaces)
{
    CTessaroDlg& w = StartShown();
    w.NewPage(Color(255, 255, 255, 255));
    w.NewPage(Color(255, 255, 255, 255));
    // Three pages, so Save as writes three numbered files.
    ASSERT_EQ(w.GetPageCount(), 3);
    const QByteArray old = "the teacher's own file";
    // Worked cases: "three.inkd" is not an image type, so the bmp entry adds .bmp and three.inkd
    // is never asked about; an existing lesson.jpg is not touched by Save as, which writes
    // lesson_0 to lesson_2; the htm export writes a-01.jpg, so an existing one is asked about.
    const struct {
        int item;            // 104 "Save Page", 105 "Save File", 106 "Save as"
        const char* typed;
        const char* entry;   // the type list's entry as Qt names it
        QStringList existing;
        const char* first;   // the file the question names; empty: no question
        int count;           // how many files it counts
        QStringList written;
    } cases[] = {
        {104, "page", "*.png (*.png)", {"page.png"}, "page.png", 1, {}},
        {104, "three.inkd", "*.bmp (*.bmp)", {"three.inkd"}, "", 0, {"three.inkd.bmp"}},
        {106, "lesson", "*.jpg (*.jpg)", {"lesson_0.jpg", "lesson_1.jpg", "lesson_2.jpg"}, "lesson_0.jpg", 3, {}},
        {106, "lesson", "*.jpg (*.jpg)", {"lesson.jpg"}, "", 0, {"lesson_0.jpg", "lesson_1.jpg", "lesson_2.jpg"}},
        {106, "a", "*.htm (*.htm)", {"a-01.jpg"}, "a-01.jpg", 1, {}},
        {105, "lesson", "", {"lesson.inkd"}, "lesson.inkd", 1, {}},
        {105, "notes", "", {"notes"}, "", 0, {"notes.inkd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString dir = root + "/replace" + QString::number(&c - cases);
        ASSERT_TRUE(QDir().mkpath(dir));
        for (const QString& name : c.existing) {
            QFile f(dir + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        CTessaroDlg::SetExportDialogHook([&](const QString&, const QString&, QString& selected) {
            selected = QString::fromLatin1(c.entry);
            return dir + "/" + c.typed;
        });
        // Save File (105) writes to savePath rather than asking through the export hook, as the
        // main-menu test shows.
        savePath = dir + "/" + c.typed;
        asked.clear();
        // Answering No means every existing file must keep its old contents, and only the files
        // that were not there may be written.
        answers = {IDNO};
        w.OnMenu(CMainMenuDlg::kMenuTag, c.item);
        // An empty first name means no question may be asked.
        if (*c.first) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].second, MB_SET_YESNO);
            const QString& question = asked[0].first;
            // The question ends with a newline and the first name, followed by ", …" when it
            // counts more than one file.
            EXPECT_TRUE(question.endsWith(QString("\n") + c.first + (c.count > 1 ? ", \u2026" : "")))
                << question.toStdString();
            if (c.count > 1) {
                // With three files the question begins "3 files".
                EXPECT_TRUE(question.startsWith(QString::number(c.count) + " files")) << question.toStdString();
            }
        } else {
            EXPECT_TRUE(asked.empty()) << asked[0].first.toStdString();
        }
        for (const QString& name : c.existing) {
            QFile f(dir + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old) << name.toStdString();
        }
        // The folder must hold exactly the old files plus the newly written ones.
        QStringList all = c.existing + c.written;
        all.sort();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files).join(' ').toStdString(), all.join(' ').toStdString());
    }
    CTessaroDlg::SetExportDialogHook({});
}

// Import lists PDF among its types; the office-file insert opens on every kind the document
// viewer shows, then each alone.
TEST_F(DispatchTest, ImportAndTheOfficeInsertListWhatTheyTake)
{
    CTessaroDlg& w = StartShown();
    // Function id 65 (the office insert) asks first and menu item 103 (import) second, in the
    // order of filesAsked.
    w.OnFunctionButton(65);
    w.OnMenu(CMainMenuDlg::kMenuTag, 103);
    ASSERT_EQ(filesAsked.size(), 2);
    EXPECT_TRUE(filesAsked[0].endsWith(
        "| Documents (*.doc *.docx *.ppt *.pptx *.xls *.xlsx *.pdf);;*.doc (*.doc);;*.docx (*.docx);;"
        "*.ppt (*.ppt);;*.pptx (*.pptx);;*.xls (*.xls);;*.xlsx (*.xlsx);;*.pdf (*.pdf)"))
        << filesAsked[0].toStdString();
    // Import's list ends with PDF and then all files.
    EXPECT_TRUE(filesAsked[1].endsWith(";;*.ppt (*.ppt);;*.pptx (*.pptx);;*.pdf (*.pdf);;*.* (*.*)"))
        << filesAsked[1].toStdString();
}

TEST_F(DispatchTest, OpenOfAModifiedDocumentAsksToSaveFirstAndReplaysOnlyAfterOpening)
{
    // Makes a saved document that carries a recording, so a successful open is seen when its
    // replay starts.
    const QString recorded = root + "/docs/recorded.inkd";
    {
        CTessaroDlg& w = StartShown();
        w.StartRecording();
        Stroke({{100, 100}, {150, 120}, {200, 140}});
        w.StopRecorder();
        ASSERT_TRUE(w.SaveFile(recorded));
    }
    struct Case {
        const char* name;
        std::deque<int> answers;
        bool opened;
    };
    // Cancel and a cancelled Yes save keep the modified document; No discards it and opens.
    const Case cases[] = {
        {"cancel keeps the document", {IDCANCEL}, false},
        {"no opens", {IDNO}, true},
        {"yes with a cancelled save keeps it", {IDYES}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = StartShown();
        Stroke({{300, 300}, {350, 320}});
        ASSERT_TRUE(w.IsModified());
        asked.clear();
        answers = c.answers;
        // The save dialog of "yes" is cancelled; the open dialog picks the recording.
        int dialogs = 0;
        // Every save dialog is cancelled and every open dialog picks the recording.
        CTessaroDlg::SetFileDialogHook([&](const QString&, bool save) {
            ++dialogs;
            return save ? QString() : recorded;
        });
        // Function id 106 is Open; the same number as a main-menu item means Save as.
        w.OnFunctionButton(106);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].first, "Save this file?");
        EXPECT_EQ(asked[0].second, MB_SET_YESNOCANCEL);
        // Replay runs only after the file really opened, and the modified flag clears only then.
        EXPECT_EQ(w.Recorder().IsReplaying(), c.opened ? 1 : 0);
        EXPECT_EQ(w.IsModified(), c.opened ? 0 : 1);
        // Stops the replay, so the next case starts from a recorder at rest.
        w.StopRecorder();
    }
    // Unmodified: no question, the file opens and replays.
    CTessaroDlg& w = StartShown();
    asked.clear();
    CTessaroDlg::SetFileDialogHook([&](const QString&, bool) { return recorded; });
    w.OnFunctionButton(106);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(w.Recorder().IsReplaying(), 1);
    w.StopRecorder();
    // A failed open does not replay what was there.
    CTessaroDlg::SetFileDialogHook([&](const QString&, bool) { return root + "/docs/missing.inkd"; });
    answers = {IDOK};
    w.OnFunctionButton(106);
    EXPECT_EQ(w.Recorder().IsReplaying(), 0);
}

// ---- the main menu ----

TEST_F(DispatchTest, MainMenuItems)
{
    {
        SCOPED_TRACE("101 new file");
        CTessaroDlg& w = Start();
        w.NewPage(Color(255, 0, 0, 0));
        // No to "Save this file?" discards the extra page, leaving the single page of a new file.
        answers = {IDNO};
        // Tag 1001 is the main menu's; other tags are ignored, as the last blocks show.
        w.OnMenu(1001, 101);
        EXPECT_EQ(w.GetPageCount(), 1);
    }
    {
        SCOPED_TRACE("105 save as");
        CTessaroDlg& w = Start();
        // Save as from the menu writes straight to savePath.
        savePath = root + "/docs/menu.inkd";
        w.OnMenu(1001, 105);
        EXPECT_TRUE(QFile::exists(savePath));
    }
    {
        SCOPED_TRACE("102 open asks first");
        CTessaroDlg& w = Start();
        Stroke({{100, 100}, {200, 200}});
        asked.clear();
        // Cancel at the save question keeps the drawn stroke and opens nothing.
        answers = {IDCANCEL};
        w.OnMenu(1001, 102);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, "Save this file?");
        EXPECT_EQ(ObjectCount(), 1u);
    }
    {
        SCOPED_TRACE("112 help");
        CTessaroDlg& w = Start();
        // With no help file for the language, Help.pdf is opened; once English.chm exists, the
        // help for the current language is opened.
        w.OnMenu(1001, 112);
        EXPECT_EQ(opened, QStringList{root + "/prog/Help.pdf"});
        QFile chm(root + "/prog/English.chm");
        ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
        chm.close();
        opened.clear();
        w.OnMenu(1001, 112);
        EXPECT_EQ(opened, QStringList{root + "/prog/English.chm"});
    }
    {
        SCOPED_TRACE("111 settings, 113 about: modal, closed by the user");
        CTessaroDlg& w = Start();
        bool settingsShown = false;
        // A zero-delay timer fires inside the settings dialog's own event loop; it finds the
        // active modal widget, rejects it and records that it was shown.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                settingsShown = true;
                QMetaObject::invokeMethod(modal, "reject");
            }
        });
        w.OnMenu(1001, 111);
        EXPECT_TRUE(settingsShown);
        bool aboutShown = false;
        // The about window is found among the top-level widgets by its class, and a click inside
        // it closes it.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->inherits("CAboutDlg") && top->isVisible()) {
                    aboutShown = true;
                    QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(20, 20));
                }
        });
        w.OnMenu(1001, 113);
        EXPECT_TRUE(aboutShown);
    }
    {
        SCOPED_TRACE("103 import, 104 save page, 106 save as: their dialogs; 107, 108 print; 109 mail");
        CTessaroDlg& w = Start();
        w.NewPage(Color(255, 0, 0, 0));
        int exportAsked = 0;
        // The export hook counts the asks and returns no name, so Save Page and Save as write
        // nothing; import asks through the file-list dialog, which returns nothing, so the two
        // pages stay.
        CTessaroDlg::SetExportDialogHook([&](const QString&, const QString&, QString&) {
            ++exportAsked;
            return QString();
        });
        w.OnMenu(1001, 104);
        w.OnMenu(1001, 106);
        w.OnMenu(1001, 103);
        CTessaroDlg::SetExportDialogHook({});
        EXPECT_EQ(exportAsked, 2);
        ASSERT_EQ(filesAsked.size(), 1);
        EXPECT_TRUE(filesAsked[0].contains("*.pptx"));
        EXPECT_EQ(w.GetPageCount(), 2);
        OutsidePrograms programs;
        // Print and mail go through FileNode's export services, installed only for these three
        // items and removed before the checks.
        FileNode::SetExportServices(&programs);
        asked.clear();
        w.OnMenu(1001, 107);
        w.OnMenu(1001, 108);
        w.OnMenu(1001, 109);
        FileNode::SetExportServices(nullptr);
        // Across both print items, the two-page document gives three printed pictures.
        EXPECT_EQ(programs.printed, 3);
        ASSERT_EQ(programs.mailed.size(), 1);
        // The mailed file is written under the docs folder first.
        EXPECT_TRUE(programs.mailed[0].startsWith(root + "/docs/"));
        EXPECT_TRUE(asked.empty());
        // The mail program giving up later comes by itself: it waits for the word typed.
        ASSERT_TRUE(programs.mailFailed);
        // While text is being typed, the mail failure's message box must wait: it appears only
        // after the text is committed, and ServeUntil runs events until it does.
        w.SetTool(ToolId::Text);
        w.BeginTextInput(100, 400);
        ASSERT_TRUE(w.IsTextBeingTyped());
        programs.mailFailed(3);
        Settle(200);
        EXPECT_TRUE(asked.empty()) << "the box came into the text being typed";
        w.CommitTextInput();
        ASSERT_TRUE(ServeUntil([&] { return !asked.empty(); }));
        EXPECT_EQ(asked[0].first, FileNode::MailFailedText(3));
    }
    {
        SCOPED_TRACE("other tags and waiting items change nothing");
        CTessaroDlg& w = Start();
        const int pages = w.GetPageCount();
        asked.clear();
        // Item 110, the unknown item 999 and tags other than 1001 change nothing and ask nothing.
        for (int item : {110, 999})
            w.OnMenu(1001, item);
        w.OnMenu(100, 101);
        w.OnMenu(1002, 101);
        EXPECT_EQ(w.GetPageCount(), pages);
        EXPECT_TRUE(asked.empty());
        EXPECT_FALSE(w.IsQuitRequested());
    }
    {
        SCOPED_TRACE("114 exit");
        CTessaroDlg& w = Start();
        // Exit of an unmodified document asks nothing and sets the quit request.
        w.OnMenu(1001, 114);
        EXPECT_TRUE(w.IsQuitRequested());
    }
}

TEST_F(DispatchTest, ChangeLanguageRebuildsTheOpenMainMenu)
{
    // A minimal language file: key 171 holds the text of menu item 101.
    QFile lang(root + "/prog/Test.lng");
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("[Language]\nLanguage=1036\n\n[Text]\n171=Nouveau fichier\n");
    lang.close();
    CTessaroDlg& w = StartShown();
    // 170 opens the main menu, which first shows the built-in English text.
    w.OnFunctionButton(170);
    ASSERT_NE(w.MainMenu(), nullptr);
    ASSERT_NE(w.MainMenu()->FindItem(101), nullptr);
    EXPECT_EQ(w.MainMenu()->FindItem(101)->text, "New File");
    // Changing the language rebuilds the open menu's texts and switches the language file path.
    w.ChangeLanguage("Test");
    EXPECT_EQ(w.MainMenu()->FindItem(101)->text, "Nouveau fichier");
    EXPECT_TRUE(GetLangFilePath().endsWith("Test.lng"));
}

// ---- the pending list ----

// Every id of the function table and every main-menu item either acts or waits in the
// pending list; the list holds nothing that is already wired.
TEST(PendingCommands, EveryCommandActsOrWaitsInTheOneList)
{
    // Every function id of the toolbar table, in table order.
    const int functionIds[] = {11,  12,  13,  14,  15,  16,  20,  21,  22,  23,  24,  25,  26,  27,  28,  30,
                               31,  32,  33,  34,  38,  37,  39,  40,  41,  42,  50,  35,  36,  47,  44,  46,
                               45,  48,  49,  43,  61,  62,  63,  64,  65,  66,  68,  69,  70,  71,  72,  73,
                               74,  75,  81,  82,  83,  85,  86,  87,  88,  90,  92,  93,  84,  89,  91,  94,
                               95,  101, 102, 103, 104, 105, 106, 111, 112, 113, 114, 115, 116, 117, 118, 119,
                               120, 121, 122, 130, 131, 132, 133, 135, 136, 137, 160, 161, 162, 163, 164, 170,
                               300, 301, 302, 303, 304, 305, 321};
    std::set<int> wired;
    // Each wired row must be unique and have an action.
    for (const FunctionAction& row : CTessaroDlg::FunctionTable()) {
        EXPECT_TRUE(wired.insert(row.id).second) << "twice in the table: " << row.id;
        EXPECT_NE(row.act, nullptr) << row.id;
    }
    for (int id : functionIds) {
        // An id passes if it is either wired or pending.
        const bool pending = IsPendingCommand(CommandSource::FunctionButton, id);
        EXPECT_TRUE(wired.count(id) || pending) << "neither wired nor pending: " << id;
    }
    // Waiting function ids have no action yet, except the stub the resource library fills.
    for (const PendingCommand& c : kPendingCommands) {
        // A pending function id must not be wired, except 131, whose stub the resource library
        // fills.
        if (c.source == CommandSource::FunctionButton && c.id != 131)
            EXPECT_EQ(wired.count(c.id), 0u) << "wired but still pending: " << c.id;
        // A Step entry marks a part still waiting inside an id that already acts, so its id must
        // be wired.
        if (c.source == CommandSource::Step)
            EXPECT_EQ(wired.count(c.id), 1u) << "a step of an id that acts: " << c.id;
    }
    // All of items 101 to 115 act, so none of them may be pending.
    const std::set<int> menuActs = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115};
    for (int item = 101; item <= 115; ++item)
        EXPECT_NE(menuActs.count(item) > 0, IsPendingCommand(CommandSource::MainMenu, item)) << item;
}

// ---- popups ----

QWidget* PopupOf(CTessaroDlg& w, int id)
{
    // Maps a function id to its popup; 170 and any other id give the main menu.
    switch (id) {
    case 132: return w.LineWidthPopup();
    case 133: return w.LineStylePopup();
    case 135: return w.ColorPopup();
    case 136: return w.TransparencyPopup();
    default: return w.MainMenu();
    }
}

TEST_F(DispatchTest, PopupsOpenBelowTheirButtonsAndStayMadeOnce)
{
    // The generated toolbar layout of the build's program folder.
    SetProgramFolderForTests(QString());
    CTessaroDlg& w = StartShown();
    ASSERT_NE(w.MainToolBar(), nullptr);
    // Below the bar's lowest buttons, so that a popup of the first row leaves the second free.
    int lowest = 0;
    // The lowest bottom edge of the fixed buttons; every popup opens there, below both rows.
    for (const auto& b : w.MainToolBar()->FixedButtons())
        lowest = std::max(lowest, b->GetRect().bottom);
    // Each popup must open at bar top plus that bottom, centred under its button and clamped to
    // the 800-pixel screen. Worked case: bar left 100, button 40 to 80, width 200 gives 100 + 60 -
    // 100 = 60.
    for (int id : {132, 133, 135, 136, 170}) {
        SCOPED_TRACE(id);
        w.OnFunctionButton(id);
        QWidget* popup = PopupOf(w, id);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        const RectLTRB bar = w.MainToolBar()->GetWindowRect();
        const RectLTRB button = w.MainToolBar()->GetButtonRect(id);
        ASSERT_FALSE(button.IsRectEmpty());
        const QRect g = popup->geometry();
        EXPECT_EQ(g.top(), bar.top + lowest);
        const int centred = bar.left + (button.left + button.right) / 2 - g.width() / 2;
        EXPECT_EQ(g.left(), std::clamp(centred, 0, 800 - g.width()));
        popup->hide();
        // Opening it again gives the same widget, so each popup is made once.
        w.OnFunctionButton(id);
        EXPECT_EQ(PopupOf(w, id), popup);
    }
    // The menu button sits near the screen's left edge: its menu starts at the edge.
    w.MainToolBar()->MoveWindow(RectLTRB(0, 0, 375, 88));
    w.OnFunctionButton(170);
    EXPECT_EQ(w.MainMenu()->geometry().left(), 0);
}

TEST_F(DispatchTest, TransparencyPresetsGiveTheDocumentsAlpha)
{
    struct Case {
        int cell;
        int alpha;
    };
    // Presets 1, 50 and 100.
    const Case cases[] = {{0, 253}, {2, 128}, {5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        CTessaroDlg& w = StartShown();
        w.SetTool(ToolId::Curve);
        Stroke({{100, 100}, {150, 120}, {200, 140}});
        w.SelectInRect(RectLTRB(0, 0, 800, 600));
        w.OnFunctionButton(136);
        auto* popup = static_cast<CSliderPopup*>(w.TransparencyPopup());
        const RectLTRB cell = CSliderPopup::kCells[c.cell];
        // A press and release 3 pixels inside the cell apply that preset to the selection.
        popup->OnLButtonDown(cell.left + 3, cell.top + 3);
        popup->OnLButtonUp(cell.left + 3, cell.top + 3);
        // Alpha is the top byte of argb.
        EXPECT_EQ(int(w.GetCurrentPage()->Objects().front()->GetColor().argb >> 24), c.alpha);
    }
}

TEST_F(DispatchTest, WidthStyleAndColourPopupsChangeTheNextStroke)
{
    CTessaroDlg& w = StartShown();
    w.SetTool(ToolId::Curve);
    w.OnFunctionButton(132);
    auto* width = static_cast<CSliderPopup*>(w.LineWidthPopup());
    // Cell 4 of the width popup is width 15; a release alone picks it.
    const RectLTRB preset = CSliderPopup::kCells[4];   // 15
    width->OnLButtonUp(preset.left + 2, preset.top + 2);
    w.OnFunctionButton(133);
    auto* style = static_cast<CLineStyleDlg*>(w.LineStylePopup());
    // A release at (50, 90) falls in row 3, dash kind 2.
    style->OnLButtonUp(50, 90);   // row 3: dash kind 2
    w.OnFunctionButton(135);
    auto* colour = static_cast<CColorSettingDlg*>(w.ColorPopup());
    // Colour cell 8; picking a colour hides the popup.
    const RectLTRB green = CColorSettingDlg::CellRect(8);
    colour->OnLButtonUp(green.left + 2, green.top + 2);
    EXPECT_FALSE(colour->isVisible());
    Stroke({{100, 100}, {150, 120}, {200, 140}});
    // The next stroke takes the width and colour; the dash kind is held by the window.
    const PenNode* stroke = w.GetCurrentPage()->Objects().back().get();
    EXPECT_EQ(stroke->GetPenWidth(), 15.0f);
    EXPECT_EQ(stroke->GetColor().argb, Color(255, 39, 178, 81).argb);
    EXPECT_EQ(w.GetDashKind(), 2);
}

TEST_F(DispatchTest, RightWhiteWithNothingSelectedTurnsThePageWhite)
{
    CTessaroDlg& w = StartShown();
    // On a black page with nothing selected, cell 27 changes the page background instead of a
    // stroke.
    w.NewPage(Color(255, 0, 0, 0));
    w.OnFunctionButton(135);
    auto* colour = static_cast<CColorSettingDlg*>(w.ColorPopup());
    const RectLTRB white = CColorSettingDlg::CellRect(27);
    colour->OnLButtonUp(white.left + 1, white.top + 1);
    EXPECT_EQ(w.GetCurrentPage()->GetBackgroundColor().argb, 0xFFFFFFFFu);
}

// ---- the font popup and the text font ----

TEST_F(DispatchTest, TextButtonShowsTheFontPopupWhoseChangesReachTheFont)
{
    CTessaroDlg& w = StartShown();
    // 62 picks the Text tool and shows the font popup.
    w.OnFunctionButton(62);
    EXPECT_EQ(w.GetTool(), ToolId::Text);
    ASSERT_NE(w.FontDialog(), nullptr);
    EXPECT_TRUE(w.FontDialog()->isVisible());
    CFontSettingDlg* dlg = w.FontDialog();
    // The size is picked by its index in the size box, and 36 reaches the text font.
    dlg->OnSizeSelected(dlg->SizeBox()->findText("36"));
    EXPECT_EQ(w.GetTextFont().emSize, 36.0f);
    dlg->OnBold();
    EXPECT_EQ(w.GetTextFont().style & FontSpec::Bold, FontSpec::Bold);
    // Bold, then italic, then bold again toggles bold off, leaving italic alone.
    dlg->OnItalic();
    dlg->OnBold();
    EXPECT_EQ(w.GetTextFont().style, int(FontSpec::Italic));
    // An unknown family falls back to Tahoma.
    w.SetFontFamily("No Such Family 123");
    EXPECT_EQ(w.GetTextFont().family, "Tahoma");
    // Closing commits the typed text and selects.
    w.BeginTextInput(100, 100);
    w.TextEditor()->SetText("hi");
    dlg->close();
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    EXPECT_FALSE(dlg->isVisible());
}

// The font popup's KB brings a running keyboard to the front; it starts one only when none
// runs.
TEST_F(DispatchTest, FontPopupKeyboardButtonActivatesARunningKeyboard)
{
    CTessaroDlg& w = StartShown();
    w.OnFunctionButton(62);
    ASSERT_NE(w.FontDialog(), nullptr);
    int raised = 0, starts = 0;
    bool running = true;
    // The first hook raises a running keyboard and reports whether one runs; the second counts
    // starts.
    CTessaroDlg::SetKeyboardHooks([&] {
        ++raised;
        return running;
    }, [&] {
        ++starts;
        return true;
    });
    // With a keyboard running, two presses raise it twice and start nothing; once none runs, a
    // press tries to raise, then starts one.
    w.FontDialog()->OnKeyboard();
    w.FontDialog()->OnKeyboard();
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(starts, 0);
    running = false;
    w.FontDialog()->OnKeyboard();
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(asked.empty());
}

// ---- filters ----

TEST(FileFilters, ConvertedToQtAndTheChoiceBack)
{
    // The filter is in "description|patterns|" pairs ending in "||", with patterns split by ';'
    // and padding trimmed; a description in parentheses loses them, so "(*.emf)" becomes "*.emf
    // (*.emf)".
    const QString filter = "(ImageFile)|*.bmp;*.jpg\t\t   |(*.emf)\t\t   |*.emf|(*.png)|*.png||";
    EXPECT_EQ(ToQtFilter(filter), "ImageFile (*.bmp *.jpg);;*.emf (*.emf);;*.png (*.png)");
    // The chosen entry's index counts from 1, and 0 means no entry matched.
    EXPECT_EQ(ChosenFilterIndex(filter, "*.emf (*.emf)"), 2);
    EXPECT_EQ(ChosenFilterIndex(filter, "ImageFile (*.bmp *.jpg)"), 1);
    EXPECT_EQ(ChosenFilterIndex(filter, "All (*)"), 0);
    // Parentheses left in a description become brackets, so Qt does not read them as patterns.
    EXPECT_EQ(ToQtFilter("Doc (old)|*.doc||"), "Doc [old] (*.doc)");
    // A description that names its own patterns is not given them twice.
    EXPECT_EQ(ToQtFilter("inkd Files (*.inkd)|*.inkd||"), "inkd Files (*.inkd)");
    EXPECT_EQ(ToQtFilter("Pictures (*.bmp;*.jpg)|*.bmp;*.jpg||"), "Pictures (*.bmp *.jpg)");
    // A description naming other patterns than its own keeps them in brackets and gets the real
    // list.
    EXPECT_EQ(ToQtFilter("Pictures (*.bmp)|*.bmp;*.jpg||"), "Pictures [*.bmp] (*.bmp *.jpg)");
    EXPECT_EQ(ToQtFilter(""), "");
    // A pair with no pattern is dropped, leaving an empty filter.
    EXPECT_EQ(ToQtFilter("(*.swf)|"), "");
    // Two pairs parse to two entries.
    EXPECT_EQ(ParseFileFilter("(*.avi)|*.avi|(*.wmv)|*.wmv||").size(), 2);
}

} // namespace

TEST_F(DispatchTest, SaveNotesFindsNoEditedDocument)
{
    CTessaroDlg& w = StartShown();
    asked.clear();
    // Save notes (130) finds no open Word or Excel document and says so once, in an OK box.
    w.OnFunctionButton(130);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "No being edited documents");
    EXPECT_EQ(asked[0].second, MB_SET_OK);
}
