// The main window from start-up to exit: the first document, the autosave offer, the
// settings, autosave and the exit question.

#include "MainWindowFixture.h"
#include "DataStream.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "LangId.h"
#include "MathText.h"
#include "MainToolBar.h"
#include "PageNode.h"
#include "SettingDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>

namespace {

TEST_F(MainWindowTest, CoversTheScreenFramelessAndNotTopmost)
{
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(w.windowTitle(), "Tessaro");
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.FrontImage().size(), QSize(800, 600));
}

// What a board page puts on the window: its picture, over white wherever it is not opaque
// (the desktop never shows through), pixel for pixel as a painter puts white beneath it.
TEST_F(MainWindowTest, AShownPictureLiesOverWhiteWhereverItIsNotOpaque)
{
    CTessaroDlg& w = Start();
    const QSize size = w.FrontImage().size();
    for (int alpha : {255, 0, 128}) {
        SCOPED_TRACE(alpha);
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // Opaque but for one pixel of the given alpha, and a few rows of it.
                const int a = (x == 5 && y == 7) || (y > 300 && y < 304) ? alpha : 255;
                line[x] = qPremultiply(qRgba(x & 255, y & 255, 77, a));
            }
        }
        QImage expected = picture.copy();
        {
            QPainter p(&expected);
            p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            p.fillRect(expected.rect(), Qt::white);
        }
        w.ShowOnWindow(picture, QRect(QPoint(0, 0), size), false);
        EXPECT_EQ(w.FrontImage(), expected);
        w.ShowOnWindow(picture, QRect(0, 0, 40, 20), false);
        EXPECT_EQ(w.FrontImage(), expected);
        // A transparent page shows the picture as it is.
        w.ShowOnWindow(picture, QRect(QPoint(0, 0), size), true);
        EXPECT_EQ(w.FrontImage(), picture);
    }
}

// A document given at start has its page's picture drawn on workers while the window is
// made and shown. The first frame shows what a fresh drawing of the page shows; a press
// that comes before it waits for the picture and then acts on the page as ever.
TEST_F(MainWindowTest, TheFirstFrameOfADocumentGivenAtStartShowsItsPageAsDrawnAfresh)
{
    const QString path = root + "/docs/strokes.inkd";
    {
        FileNode doc;
        doc.NewPage(Color(255, 255, 255, 255));
        for (int i = 0; i < 3000; ++i) {
            std::unique_ptr<PenNode> stroke;
            doc.BeginObject(stroke, 0);
            for (int k = 0; k < 12; ++k)
                doc.TrackObject(stroke, PointI((i * 37 + k * 11) % 780, (i * 23 + k * 7) % 580), 0);
            doc.AddObjectToPage(std::move(stroke));
        }
        ASSERT_TRUE(doc.SaveFile(path));
    }
    for (bool pressFirst : {false, true}) {
        SCOPED_TRACE(pressFirst);
        CTessaroDlg& w = StartBeforeFirstFrame({path});
        const size_t count = ObjectCount();
        ASSERT_GE(count, 3000u);
        if (pressFirst) {
            const QPointF at(37, 23);
            QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &press);
            EXPECT_FALSE(w.IsDrawingAhead());
            QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &release);
        }
        const QImage first = w.FrontImage().copy();
        EXPECT_FALSE(w.IsDrawingAhead());
        w.DropPageLayer();
        w.Redraw();
        EXPECT_EQ(w.FrontImage(), first);
        w.FinishStartUp();
        EXPECT_EQ(ObjectCount(), count);
        dlg.reset();
    }
}

TEST_F(MainWindowTest, StartupPageChoosesTheFirstPage)
{
    struct Case { int startupPage; int pages; int kind; };
    const Case cases[] = {{0, 1, PageKind_Board}, {1, 1, PageKind_Transparent}, {2, 1, PageKind_Screen},
                          {3, 1, PageKind_Image}, {7, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startupPage);
        WriteSettings("StartupPage=" + QByteArray::number(c.startupPage) + "\n");
        CTessaroDlg& w = Start();
        EXPECT_EQ(w.GetPageCount(), c.pages);
        EXPECT_EQ(w.GetPageKind(), c.kind);
        EXPECT_FALSE(w.IsModified());
        if (c.startupPage == 0) {
            EXPECT_EQ(w.GetCurrentPage()->GetBackgroundColor(), Color(255, 250, 250, 255));
        }
        // Drawing on a window without a page changes nothing and does not crash.
        Stroke({{10, 10}, {50, 50}, {90, 20}});
    }
}

TEST_F(MainWindowTest, SettingsAreReadAtStartAndTheAutosaveTimerRuns)
{
    struct Case { const char* value; int period; };
    const Case cases[] = {{"10", 600000}, {"0", 300000}, {"-3", 300000}, {"99999", 300000}, {"abc", 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        WriteSettings(QByteArray("AutoSaveTime=") + c.value + "\nGusture=1\n");
        CTessaroDlg& w = Start();
        EXPECT_EQ(w.Settings().Gusture, 1);
        EXPECT_TRUE(w.Timers().IsActive(kTimerAutoSave));
        EXPECT_EQ(w.Timers().Interval(kTimerAutoSave), c.period);
    }
}

TEST_F(MainWindowTest, FileDefaultsApplyWithoutASettingsFile)
{
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.Settings().Gusture, 0);
    EXPECT_EQ(w.Settings().RecTime, 800);
    EXPECT_FALSE(QFileInfo::exists(SettingsPath()));   // reading never writes
}

TEST_F(MainWindowTest, PenColourWordStillOffersTheAutosaveAndMakesTheStartPage)
{
    WriteDocument(AutoSavePath(), 2);
    restoreAnswer = false;
    CTessaroDlg& w = Start({"PenBlue"});
    EXPECT_EQ(w.GetPenColor(), Color(0xFF0000FFu));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Continue last operate?");
    EXPECT_EQ(w.GetPageCount(), 1);
    EXPECT_EQ(w.GetPageKind(), PageKind_Board);
    EXPECT_EQ(w.GetTool(), ToolId::Curve);
}

TEST_F(MainWindowTest, DocumentArgumentOpensItWithTheSelectTool)
{
    const QString path = root + "/docs/lesson.inkd";
    const QString spaced = root + "/docs/my lesson.inkd";
    WriteDocument(path, 3);
    WriteDocument(spaced, 3);
    const struct {
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"plain path, as a terminal or a file manager passes it", {path}},
        {"path with a blank", {spaced}},
        {"path still in quotes", {"\"" + path + "\""}},
        {"the desktop entry's option", {"--document", spaced}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDocument(AutoSavePath(), 1);
        questions.clear();
        asked.clear();
        CTessaroDlg& w = Start(c.arguments);
        EXPECT_TRUE(questions.empty());
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(w.GetPageCount(), 3);
        EXPECT_EQ(w.GetCurrentIndex(), 0);
        EXPECT_EQ(w.GetTool(), ToolId::Select);
        EXPECT_FALSE(w.IsModified());
        EXPECT_TRUE(w.Timers().IsActive(kTimerLaser));
        EXPECT_EQ(w.Timers().Interval(kTimerLaser), 600);
        EXPECT_EQ(ObjectCount(), 1u);
    }
}

TEST_F(MainWindowTest, RefusedDocumentSaysSoThenStartsAsWithoutOne)
{
    const QString good = root + "/docs/good.inkd";
    WriteDocument(good, 2);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray whole = goodFile.readAll();
    goodFile.close();
    auto write = [&](const QString& name, const QByteArray& bytes) {
        const QString path = root + "/docs/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    QByteArray otherVersion = whole;
    otherVersion[0] = char(otherVersion[0] + 1);
    // Version, one page of kind 0 with one object of a tag no object has.
    QByteArray unknownTag;
    for (int32_t v : {FileNode::kVersion, 1, 0, 1, 99})
        unknownTag.append(reinterpret_cast<const char*>(&v), 4);
    unknownTag.append(QByteArray(64, '\0'));
    const QString unreadable = write("unreadable.inkd", whole);
    ::chmod(QFile::encodeName(unreadable).constData(), 0);
    const bool canReadAnyway = QFile(unreadable).open(QIODevice::ReadOnly);   // running as root

    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"truncated", write("truncated.inkd", whole.left(whole.size() / 2))},
        {"other version", write("version.inkd", otherVersion)},
        {"unknown tag", write("tag.inkd", unknownTag)},
        {"not a document", write("text.inkd", "not a document")},
        {"empty", write("empty.inkd", {})},
        {"missing", root + "/docs/missing.inkd"},
        {"unreadable", unreadable},
    };
    std::vector<int> pagesWhenAsked;
    CTessaroDlg::SetMessageBoxHook([&](const QString& text, int set) {
        asked.push_back({text, set});
        pagesWhenAsked.push_back(dlg ? dlg->GetPageCount() : -1);
        return IDCANCEL;
    });
    for (const auto& c : cases) {
        if (c.path == unreadable && canReadAnyway)
            continue;
        SCOPED_TRACE(c.name);
        WriteDocument(AutoSavePath(), 3);
        questions.clear();
        asked.clear();
        restoreAnswer = false;
        pagesWhenAsked.clear();
        CTessaroDlg& w = StartBeforeFirstFrame({c.path});
        // Nothing is said on a screen without the board: the failure comes over its first frame.
        EXPECT_TRUE(asked.empty());
        w.FinishStartUp();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(pagesWhenAsked, std::vector<int>{1});
        EXPECT_EQ(asked[0].first, "The file could not be opened.");
        EXPECT_EQ(asked[0].second, MB_SET_OK);
        // Then as without a document: the autosave offer and the start page.
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Continue last operate?");
        EXPECT_EQ(w.GetPageCount(), 1);
        EXPECT_EQ(w.GetPageKind(), PageKind_Board);
        EXPECT_EQ(w.GetTool(), ToolId::Curve);
        EXPECT_FALSE(w.IsModified());
        Stroke({{10, 10}, {40, 40}});
        EXPECT_EQ(ObjectCount(), 1u);
    }
    // Without an autosave document the start page comes at once.
    QFile::remove(AutoSavePath());
    questions.clear();
    CTessaroDlg& w = Start({root + "/docs/missing.inkd"});
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(w.GetPageCount(), 1);
}

// A document given at start whose last page cannot be read: its first page shows, then the
// open fails. Until the question about the last session's work is answered, the autosave
// file stays that work, whatever the autosave timer or an exit does meanwhile; the answer
// restores it whole or leaves it to be replaced.
TEST_F(MainWindowTest, TheLastSessionsAutosaveOutlivesAStartDocumentThatFailsLater)
{
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString damaged = root + "/docs/damaged.inkd";
    WriteDocument(damaged, 5);
    {
        // Cut two bytes short of the end of the last page.
        FileNode empty;
        DataStream tail;
        tail.WriteInt(0);
        empty.Recorder().Save(tail);
        const QByteArray five = bytesOf(damaged);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(five.left(five.size() - tail.GetLength() - 2));
        f.close();
        FileNode whole;
        ASSERT_FALSE(whole.LoadFile(damaged));
    }
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restored" : "not restored");
        WriteDocument(AutoSavePath(), 4);
        const QByteArray lastSession = bytesOf(AutoSavePath());
        questions.clear();
        asked.clear();
        // What the autosave file holds whenever something is asked, the timer having run.
        std::vector<QByteArray> seen;
        CTessaroDlg::SetMessageBoxHook([&](const QString& text, int set) {
            asked.push_back({text, set});
            dlg->OnTimer(kTimerAutoSave);
            dlg->WaitForAutoSave();
            seen.push_back(bytesOf(AutoSavePath()));
            return IDOK;
        });
        CTessaroDlg::SetSystemQuestionHook([&](const QString& text, const QString&) {
            questions.push_back(text);
            dlg->OnTimer(kTimerAutoSave);
            dlg->WaitForAutoSave();
            seen.push_back(bytesOf(AutoSavePath()));
            return restore;
        });
        CTessaroDlg& w = Start({damaged});
        ASSERT_EQ(w.GetPageCount(), 5);
        ASSERT_TRUE(w.IsReadingPages());
        // The timer while the rest is still to be read.
        w.OnTimer(kTimerAutoSave);
        w.WaitForAutoSave();
        EXPECT_EQ(bytesOf(AutoSavePath()), lastSession);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !questions.empty(); }));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, "The file could not be opened.");
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Continue last operate?");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], lastSession);
        EXPECT_EQ(seen[1], lastSession);
        // Settled, once a restored autosave is read: the autosave runs, with what the answer left.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.Timers().IsActive(kTimerAutoSave); }));
        EXPECT_FALSE(w.IsReadingPages());
        EXPECT_EQ(w.GetPageCount(), restore ? 4 : 1);
        w.OnTimer(kTimerAutoSave);
        w.WaitForAutoSave();
        FileNode saved;
        ASSERT_TRUE(saved.LoadFile(AutoSavePath()));
        EXPECT_EQ(saved.GetPageCount(), restore ? 4 : 1);
        dlg.reset();
    }
    // An exit before the start has settled leaves the last session's work to the next start.
    WriteDocument(AutoSavePath(), 4);
    CTessaroDlg::SetMessageBoxHook([](const QString&, int) { return IDNO; });
    CTessaroDlg& w = Start({damaged});
    ASSERT_TRUE(w.IsReadingPages());
    w.ExitApplication();
    EXPECT_TRUE(w.IsQuitRequested());
    FileNode kept;
    ASSERT_TRUE(kept.LoadFile(AutoSavePath()));
    EXPECT_EQ(kept.GetPageCount(), 4);
}

// A press on the first page of a document given at start reads its rest first, which fails
// and takes the page away: the press draws nothing on it, and the failure is said, and the
// last session's work offered, at once.
TEST_F(MainWindowTest, AStartDocumentThatFailsUnderAPressTakesThePressIntoItsBox)
{
    const QString path = root + "/docs/cut.inkd";
    WriteDocument(path, 5);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() * 6 / 10));
    f.close();
    WriteDocument(AutoSavePath(), 2);
    std::vector<bool> penDownWhenAsked;
    CTessaroDlg::SetMessageBoxHook([&](const QString& text, int set) {
        asked.push_back({text, set});
        penDownWhenAsked.push_back(dlg->IsPointerDown());
        return IDOK;
    });
    CTessaroDlg::SetSystemQuestionHook([&](const QString& text, const QString&) {
        questions.push_back(text);
        penDownWhenAsked.push_back(dlg->IsPointerDown());
        return true;
    });
    CTessaroDlg& w = Start({path});
    ASSERT_EQ(w.GetPageCount(), 5);
    ASSERT_TRUE(w.IsReadingPages());
    w.show();
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(w.IsReadingPages());
    for (int i = 1; i <= 5; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + i * 20, 100 + i), QPointF(100 + i * 20, 100 + i),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move);
        QTest::qWait(60);
    }
    EXPECT_FALSE(w.IsPointerDown()) << "the press draws on the page the failure takes away";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !questions.empty(); }));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(200, 105));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "The file could not be opened.");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Continue last operate?");
    EXPECT_EQ(penDownWhenAsked, std::vector<bool>(2, false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Timers().IsActive(kTimerAutoSave); }));
    EXPECT_EQ(w.GetPageCount(), 2);
}

TEST_F(MainWindowTest, FileMessagesComeFromTheLanguageFile)
{
    SetProgramFolderForTests(QDir(qEnvironmentVariable("WB_TEST_DATA") + "/../../assets/lang").absolutePath());
    SetLangSettingsFile(root + "/Language.ini");
    const struct {
        uint16_t language;
        QString opened;
        QString saved;
    } cases[] = {
        {1033, "The file could not be opened.", "The file could not be saved."},
        {2052, QString::fromUtf8("无法打开此文件。"), QString::fromUtf8("无法保存此文件。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UseSystemLanguage(c.language);
        asked.clear();
        CTessaroDlg& w = Start({root + "/docs/missing.inkd"});
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, c.opened);
        asked.clear();
        answers = {IDOK};
        QFile plain(root + "/docs/plain.txt");   // a file where the folder should be
        plain.open(QIODevice::WriteOnly);
        plain.close();
        savePath = root + "/docs/plain.txt/saved.inkd";
        EXPECT_FALSE(w.SaveAs());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, c.saved);
    }
    SetUserDefaultLangIdForTests(std::nullopt);
    ResetLanguageState();
}

TEST_F(MainWindowTest, AutosaveLivesInTheStateFolderAndOutlivesTheTemporaryOne)
{
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.AutoSavePath(), AutoSavePath());
    Stroke({{10, 10}, {100, 100}});
    w.OnTimer(kTimerAutoSave);
    w.WaitForAutoSave();
    ASSERT_TRUE(QFileInfo::exists(AutoSavePath()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root + "/state/Inkora").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    dlg.reset();   // a power cut: no exit path ran
    // The boot empties the temporary folder.
    ASSERT_TRUE(RemoveFolderTree(root + "/tmp"));
    SetPrivateTempFolderForTests(root + "/tmp2/");
    EnsurePrivateFolder(root + "/tmp2");
    restoreAnswer = true;
    CTessaroDlg& again = Start();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(again.GetPageCount(), 1);
    EXPECT_EQ(ObjectCount(), 1u);
}

TEST_F(MainWindowTest, OpeningAndShowingDrawTheFirstPageOnce)
{
    const QString path = root + "/docs/lesson.inkd";
    WriteDocument(path, 3);
    CTessaroDlg& w = Start({path});
    w.show();
    QCoreApplication::processEvents();
    w.Redraw();
    ASSERT_EQ(w.GetCurrentIndex(), 0);
    // Load, page choice, start-up, show and resize all redraw; one picture is drawn.
    EXPECT_EQ(w.PageLayers().FreshPictures(), 1);
    EXPECT_EQ(w.GetBackBuffer().size(), w.size());
    w.hide();
}

// The start page composes itself when made; neither the rest of the start-up nor the first
// showing, which delivers the size the window already had, composes it again. A new size does.
TEST_F(MainWindowTest, TheStartPageIsComposedOnceUntilTheWindowChangesSize)
{
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.FramesComposed(), 1);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.FramesComposed(), 1);
    w.resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.FramesComposed(), 2);
    EXPECT_EQ(w.GetBackBuffer().size(), QSize(640, 480));
    EXPECT_EQ(w.FrontImage().size(), QSize(640, 480));
    w.hide();
}

// The board looks the same with or without the keyboard: taking it or giving it to a tool
// window repaints nothing of the screen-sized window.
TEST_F(MainWindowTest, GainingOrLosingTheKeyboardRepaintsNothing)
{
    CTessaroDlg& w = Start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const int shown = w.FramesShown();
    ASSERT_GT(shown, 0);
    for (const QEvent::Type type : {QEvent::FocusIn, QEvent::FocusOut}) {
        QFocusEvent focus(type, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(&w, &focus);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w.FramesShown(), shown);
    w.hide();
}

// The window is opaque until a transparent page needs the desktop: then it is made again
// with an alpha channel, still shown where it was, topmost as before and the owner of its
// tool windows, and keeps the channel as pages turn.
TEST_F(MainWindowTest, ATransparentPageMakesTheWindowAgainWithAnAlphaChannelOnce)
{
    CTessaroDlg& w = Start();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_NE(w.windowHandle(), nullptr);
    EXPECT_FALSE(w.windowHandle()->requestedFormat().hasAlpha());
    w.SetTopmost(1);
    ASSERT_TRUE(w.MainToolBar() && w.MainToolBar()->windowHandle());

    w.NewTransparentPage();
    QWindow* remade = w.windowHandle();
    ASSERT_NE(remade, nullptr);
    EXPECT_TRUE(remade->requestedFormat().hasAlpha());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), QRect(0, 0, 800, 600));
    EXPECT_TRUE(remade->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.MainToolBar()->windowHandle()->transientParent(), remade);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // Nearly clear: the desktop shows through, the page still takes the pen.
    EXPECT_LE(qAlpha(w.FrontImage().pixel(400, 300)), 1);

    w.SelectPage(0);
    w.Redraw();
    EXPECT_EQ(qAlpha(w.FrontImage().pixel(400, 300)), 255);
    w.NewTransparentPage();
    EXPECT_EQ(w.windowHandle(), remade);
    EXPECT_LE(qAlpha(w.FrontImage().pixel(400, 300)), 1);
    w.hide();
}

// Started on a transparent page, the window has its alpha channel from its first showing.
TEST_F(MainWindowTest, ATransparentStartPageShowsWithAnAlphaChannel)
{
    WriteSettings("StartupPage=1\n");
    CTessaroDlg& w = Start();
    ASSERT_EQ(w.GetPageKind(), PageKind_Transparent);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.windowHandle()->requestedFormat().hasAlpha());
    QCoreApplication::processEvents();
    EXPECT_LE(qAlpha(w.FrontImage().pixel(400, 300)), 1);
    w.hide();
}

// The first change to a document given at start undoes to its first page as opened, and no
// further.
TEST_F(MainWindowTest, TheFirstEditOfTheDocumentGivenAtStartUndoesToThePageAsOpened)
{
    const QString path = root + "/docs/lesson.inkd";
    WriteDocument(path, 3);
    CTessaroDlg& w = Start({path});
    ASSERT_EQ(w.GetCurrentIndex(), 0);
    ASSERT_EQ(ObjectCount(), 1u);
    w.SetTool(ToolId::Curve);
    Stroke({{100, 100}, {160, 130}, {220, 100}});
    ASSERT_EQ(ObjectCount(), 2u);
    w.Undo();
    EXPECT_EQ(w.GetCurrentIndex(), 0);
    EXPECT_EQ(ObjectCount(), 1u);
    w.Undo();
    EXPECT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(w.GetPageCount(), 3);
}

TEST_F(MainWindowTest, MathFontsAreMadeAtTwentyFourPoints)
{
    CreateMathFonts(0);   // none
    ASSERT_EQ(GetMathFontSize(), 0.0f);
    Start();
    EXPECT_EQ(GetMathFontSize(), 24.0f);
    ASSERT_NE(GetMathFont(0), nullptr);
    EXPECT_EQ(GetMathFont(0)->pointSizeF(), 24.0);
    EXPECT_EQ(GetMathFont(4)->pointSizeF(), 1.5);
}

TEST_F(MainWindowTest, AutosaveOfferYesRestoresAndCountsAsUnsaved)
{
    WriteDocument(AutoSavePath(), 2);
    restoreAnswer = true;
    CTessaroDlg& w = Start();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(w.GetPageCount(), 2);
    EXPECT_EQ(w.GetCurrentIndex(), 0);
    EXPECT_TRUE(w.IsModified());
    // Exit therefore asks before the autosave file goes.
    answers = {IDCANCEL};
    w.ExitApplication();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(AutoSavePath()));
}

TEST_F(MainWindowTest, AutosaveOfferNoMakesTheStartPage)
{
    WriteDocument(AutoSavePath(), 2);
    restoreAnswer = false;
    CTessaroDlg& w = Start();
    EXPECT_EQ(w.GetPageCount(), 1);
    EXPECT_FALSE(w.IsModified());
}

TEST_F(MainWindowTest, AutosaveTimerWritesALoadableDocument)
{
    CTessaroDlg& w = Start();
    Stroke({{10, 10}, {100, 100}, {200, 50}});
    EXPECT_FALSE(QFileInfo::exists(AutoSavePath()));
    w.OnTimer(kTimerAutoSave);
    w.WaitForAutoSave();
    ASSERT_TRUE(QFileInfo::exists(AutoSavePath()));
    FileNode back;
    ASSERT_TRUE(back.LoadFile(AutoSavePath()));
    EXPECT_EQ(back.GetPageCount(), 1);
    EXPECT_EQ(back.GetPage(0)->Objects().size(), 1u);
    // A second autosave replaces the first whole.
    Stroke({{300, 300}, {400, 350}});
    w.OnTimer(kTimerAutoSave);
    w.WaitForAutoSave();
    FileNode again;
    ASSERT_TRUE(again.LoadFile(AutoSavePath()));
    EXPECT_EQ(again.GetPage(0)->Objects().size(), 2u);
}

struct ExitCase {
    const char* name;
    bool modified;
    std::vector<int> answers;
    const char* saveTo;   // file chosen in the save dialog, relative to the scratch folder; "" cancels
    bool quits;
    bool autosaveKept;
    size_t questions;
};

TEST_F(MainWindowTest, ExitAnswersTable)
{
    const ExitCase cases[] = {
        {"unmodified asks nothing", false, {}, "", true, false, 0},
        {"no", true, {IDNO}, "", true, false, 1},
        {"cancel", true, {IDCANCEL}, "", false, true, 1},
        {"enter is not no", true, {IDOK}, "", false, true, 1},
        {"yes with a cancelled save as", true, {IDYES}, "", false, true, 1},
        // The failed save is reported in a second box.
        {"yes with a failed save as", true, {IDYES, IDOK}, "/docs/plain.txt/saved.inkd", false, true, 2},
        {"yes and saved", true, {IDYES}, "/docs/saved.inkd", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        CTessaroDlg& w = Start();
        if (c.modified)
            Stroke({{10, 10}, {100, 100}});
        ASSERT_EQ(bool(w.IsModified()), c.modified);
        w.OnTimer(kTimerAutoSave);
        w.WaitForAutoSave();
        ASSERT_TRUE(QFileInfo::exists(AutoSavePath()));
        answers.assign(c.answers.begin(), c.answers.end());
        savePath = *c.saveTo ? root + c.saveTo : QString();
        QFile::remove(root + "/docs/saved.inkd");
        QFile plain(root + "/docs/plain.txt");
        plain.open(QIODevice::WriteOnly);
        plain.close();
        w.ExitApplication();
        EXPECT_EQ(asked.size(), c.questions);
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].first, "Save this file?");
            EXPECT_EQ(asked[0].second, MB_SET_YESNOCANCEL);
        }
        EXPECT_EQ(w.IsQuitRequested(), c.quits);
        EXPECT_EQ(QFileInfo::exists(AutoSavePath()), c.autosaveKept);
        if (c.quits && *c.saveTo) {
            FileNode saved;
            EXPECT_TRUE(saved.LoadFile(savePath));
        }
    }
}

TEST_F(MainWindowTest, EscAndTheTrayQuestionLeadToExit)
{
    CTessaroDlg& w = Start();
    answers = {IDNO};
    w.OnTrayIcon();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Exit?");
    EXPECT_EQ(asked[0].second, MB_SET_YESNO);
    EXPECT_FALSE(w.IsQuitRequested());
    answers = {IDYES};
    w.OnTrayIcon();
    EXPECT_TRUE(w.IsQuitRequested());

    CTessaroDlg& again = Start();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&again, &esc);
    EXPECT_TRUE(again.IsQuitRequested());
}

TEST_F(MainWindowTest, SettingsDialogSaveAppliesAndWritesTheFile)
{
    CTessaroDlg& w = Start();
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        qobject_cast<QAbstractButton*>(dlg->Control(1015))->setChecked(true);
        qobject_cast<QComboBox*>(dlg->Control(1028))->setEditText("20");
        qobject_cast<QAbstractButton*>(dlg->Control(1029))->click();
    });
    w.ShowSettingsDialog();
    EXPECT_EQ(w.Settings().StartupPage, 1);
    EXPECT_EQ(w.Settings().AutoSaveTime, 20);
    EXPECT_EQ(w.Timers().Interval(kTimerAutoSave), 20 * 60000);
    InkoraSettings stored;
    stored.Load(SettingsPath());
    EXPECT_EQ(stored.StartupPage, 1);
    EXPECT_EQ(stored.AutoSaveTime, 20);

    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        qobject_cast<QComboBox*>(dlg->Control(1028))->setEditText("3");
        qobject_cast<QAbstractButton*>(dlg->Control(1030))->click();
    });
    w.ShowSettingsDialog();
    EXPECT_EQ(w.Settings().AutoSaveTime, 20);
}

TEST_F(MainWindowTest, RegistersWithTheServerOnce)
{
    std::vector<std::array<int32_t, 3>> got;
    MessageEndpoint server("TVR_Server", [&](int32_t m, int32_t wp, int32_t lp, const QByteArray&) {
        got.push_back({m, wp, lp});
        return 1;
    });
    ASSERT_TRUE(server.listen());
    CTessaroDlg& w = Start();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], WM_SERVER_REGISTER);
    EXPECT_EQ(got[0][1], 102);
    EXPECT_EQ(uint32_t(got[0][2]), w.WindowHandle());
    EXPECT_NE(w.WindowHandle(), 0u);
    EXPECT_TRUE(FindWindowByTitle("Tessaro"));
}

} // namespace
