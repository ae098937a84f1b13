// The menus and popups of the main window: closed before any modal box, closed one at a time
// by Esc, placed off the toolbar and whole on the screen; and the program's boxes, above every
// other window and in the current language.

#include "MainWindowFixture.h"

#include "AboutDlg.h"
#include "CaptureToolBar.h"
#include "FontSettingDlg.h"
#include "IniFile.h"
#include "MainMenuDlg.h"
#include "MainToolBar.h"
#include "PenPopup.h"
#include "SystemMessageBox.h"
#include "TipPopDlg.h"
#include "VirButton.h"

#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QString ShippedLanguageFolder()
{
    return QDir(qEnvironmentVariable("WB_TEST_DATA") + "/../../assets/lang").absolutePath();
}

class PopupsTest : public MainWindowTest {
protected:
    CTessaroDlg& Prepare()
    {
        CTessaroDlg& w = Start();
        w.show();
        return w;
    }

    // Every popup open at once: the four attribute popups, the capture bar, and the menu
    // with its language submenu.
    void OpenAll(CTessaroDlg& w)
    {
        for (int id : {132, 133, 135, 136})
            w.ShowPopup(id);
        w.RunCaptureFunction(84);
        w.ShowPopup(170);
        w.MainMenu()->OnItem(CMainMenuDlg::kMenuTag, CMainMenuDlg::kLanguageItem);
        ASSERT_EQ(w.OpenPopups().size(), 7);
    }

    CCameraToolBarDlg* CaptureBar(CTessaroDlg& w)
    {
        return w.findChild<CCameraToolBarDlg*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // A key as the window system delivers it to a window; true when something took it.
    bool Press(QWidget* target, int key)
    {
        tick += 50;
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0);
        QApplication::sendEvent(target, &e);
        return e.isAccepted();
    }

    // The generated toolbar layout and language files of the build's program folder.
    bool UseBuiltProgramFolder()
    {
        SetProgramFolderForTests(QString());
        return QFile::exists(ProgramFolder() + "/UI/MainToolBar.xml") && QFile::exists(ProgramFolder() + "/Chinese.lng");
    }

    // The built Chinese language file, to compare shown texts with.
    static IniFile Chinese()
    {
        IniFile ini;
        ini.Load(ProgramFolder() + "/Chinese.lng");
        return ini;
    }
};

TEST_F(PopupsTest, EveryPopupIsClosedBeforeAQuestionIsAsked)
{
    CTessaroDlg& w = Prepare();
    OpenAll(w);
    int openWhenAsked = -1;
    CTessaroDlg::SetMessageBoxHook([&](const QString&, int) {
        openWhenAsked = int(w.OpenPopups().size());
        return IDCANCEL;
    });
    w.SetModified(1);
    w.ExitApplication();
    EXPECT_EQ(openWhenAsked, 0);
    EXPECT_FALSE(w.IsQuitRequested());
    EXPECT_FALSE(w.MainMenu()->GetLanguageMenu()->isVisible()) << "no unseen submenu is left behind";
    // The next question finds nothing open either, and the popups open again as before.
    w.ShowPopup(170);
    EXPECT_TRUE(w.MainMenu()->isVisible());
}

// A box that notes what is open when it is first shown, then closes.
class WatchingBox : public QDialog {
public:
    WatchingBox(CTessaroDlg& w) : QDialog(&w), m_w(w) {}
    int openWhenShown = -1;

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        openWhenShown = int(m_w.OpenPopups().size());
        QTimer::singleShot(0, this, [this] { reject(); });
    }

private:
    CTessaroDlg& m_w;
};

TEST_F(PopupsTest, AnyModalBoxClosesThePopupsAsItOpens)
{
    CTessaroDlg& w = Prepare();
    OpenAll(w);
    WatchingBox box(w);
    box.exec();
    EXPECT_EQ(box.openWhenShown, 0);

    // A window that is not modal leaves them open.
    OpenAll(w);
    QWidget tool(&w, Qt::Tool);
    tool.show();
    EXPECT_EQ(w.OpenPopups().size(), 7);
}

TEST_F(PopupsTest, EscClosesThePopupThatHasItAndNothingElse)
{
    struct Case {
        const char* name;
        std::function<QWidget*(CTessaroDlg&)> popup;
        int stayOpen;   // of the seven
    };
    const Case cases[] = {
        // The menu takes its submenu along.
        {"main menu", [](CTessaroDlg& w) -> QWidget* { return w.MainMenu(); }, 5},
        // The submenu goes alone: its menu stays.
        {"language submenu", [](CTessaroDlg& w) -> QWidget* { return w.MainMenu()->GetLanguageMenu(); }, 6},
        {"line width", [](CTessaroDlg& w) -> QWidget* { return w.LineWidthPopup(); }, 6},
        {"line style", [](CTessaroDlg& w) -> QWidget* { return w.LineStylePopup(); }, 6},
        {"colour", [](CTessaroDlg& w) -> QWidget* { return w.ColorPopup(); }, 6},
        {"transparency", [](CTessaroDlg& w) -> QWidget* { return w.TransparencyPopup(); }, 6},
        {"capture bar",
         [](CTessaroDlg& w) -> QWidget* { return w.findChild<CCameraToolBarDlg*>(QString(), Qt::FindDirectChildrenOnly); },
         6},
    };
    CTessaroDlg& w = Prepare();
    w.SetModified(1);
    for (const Case& c : cases) {
        OpenAll(w);
        QWidget* popup = c.popup(w);
        ASSERT_TRUE(popup && popup->isVisible()) << c.name;
        EXPECT_TRUE(Press(popup, Qt::Key_Escape)) << c.name;
        EXPECT_FALSE(popup->isVisible()) << c.name;
        EXPECT_EQ(w.OpenPopups().size(), c.stayOpen) << c.name << ": the others stay open";
        EXPECT_TRUE(asked.empty()) << c.name << ": no exit question";
        EXPECT_FALSE(w.IsQuitRequested()) << c.name;
        EXPECT_TRUE(w.isVisible()) << c.name;
        w.ClosePopups();
    }
}

TEST_F(PopupsTest, EscOnTheBoardClosesOpenPopupsBeforeItAsksAboutExit)
{
    CTessaroDlg& w = Prepare();
    OpenAll(w);
    // Unmodified: an Esc that reached the exit path would end the program at once.
    EXPECT_TRUE(Press(&w, Qt::Key_Escape));
    EXPECT_TRUE(w.OpenPopups().isEmpty());
    EXPECT_FALSE(w.IsQuitRequested());
    w.SetModified(1);
    Press(&w, Qt::Key_Escape);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, QStringLiteral("Save this file?"));
    EXPECT_FALSE(w.IsQuitRequested());
}

TEST(PopupPlacement, OffTheBarAndWholeOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    // The bar's buttons: two rows from y 50 to 118 (exclusive), x 60 to 400.
    const QRect bar(60, 50, 340, 68);
    struct Case {
        const char* name;
        QRect buttons;
        int x;
        QSize size;
        QPoint expected;
        bool roomOffTheBar = true;
    } cases[] = {
        {"below both rows, centred on the button", bar, 300, QSize(214, 100), QPoint(193, 118)},
        {"kept inside the left edge", bar, 40, QSize(214, 100), QPoint(0, 118)},
        {"kept inside the right edge", QRect(1700, 50, 200, 68), 1890, QSize(214, 100), QPoint(1706, 118)},
        {"above a bar at the bottom", QRect(60, 1000, 340, 68), 300, QSize(214, 100), QPoint(193, 900)},
        {"no room above or below: pushed up to fit", QRect(60, 500, 340, 68), 300, QSize(214, 560),
         QPoint(193, 520), false},
        {"taller than the screen: from its top", bar, 300, QSize(214, 2000), QPoint(193, 0), false},
    };
    for (const Case& c : cases) {
        const QPoint at = CTessaroDlg::PlaceOffBar(c.buttons, c.x, c.size, screen);
        EXPECT_EQ(at, c.expected) << c.name;
        const QRect placed(at, c.size);
        if (c.size.height() <= screen.height())
            EXPECT_TRUE(screen.contains(placed)) << c.name;
        if (c.roomOffTheBar)
            EXPECT_FALSE(placed.intersects(c.buttons)) << c.name;
    }
    EXPECT_EQ(CTessaroDlg::KeepOnScreen(QPoint(1500, 900), QSize(640, 532), screen), QPoint(1280, 548));
    EXPECT_EQ(CTessaroDlg::KeepOnScreen(QPoint(-20, -5), QSize(640, 532), screen), QPoint(0, 0));
    EXPECT_EQ(CTessaroDlg::KeepOnScreen(QPoint(100, 100), QSize(640, 532), screen), QPoint(100, 100));
}

TEST(PopupPlacement, ThePlayerTakesItsObjectsPlaceAndWidthWholeOnTheScreen)
{
    const QSize screen(1920, 1080);
    struct Case {
        const char* name;
        QRect frame;
        QRect expected;
    } cases[] = {
        // The height follows the width (4:5, and 20 for the controls), whatever the frame's.
        {"at the frame, its width", QRect(300, 200, 400, 100), QRect(300, 200, 400, 340)},
        {"no narrower than 140", QRect(300, 200, 60, 60), QRect(300, 200, 140, 132)},
        {"moved up and left onto the screen", QRect(1800, 1000, 400, 300), QRect(1520, 740, 400, 340)},
        {"moved down and right onto the screen", QRect(-50, -30, 400, 300), QRect(0, 0, 400, 340)},
        // Wider than the screen's height allows: narrowed until its height fits.
        {"narrowed to the screen's height", QRect(0, 0, 3000, 2000), QRect(0, 0, 1325, 1080)},
    };
    for (const Case& c : cases) {
        const QRect placed = CTessaroDlg::PlacePlayer(c.frame, screen);
        EXPECT_EQ(placed, c.expected) << c.name;
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(placed)) << c.name;
    }
}

TEST_F(PopupsTest, EveryPopupOfTheGeneratedBarLeavesItsButtonsFree)
{
    if (!UseBuiltProgramFolder())
        GTEST_SKIP() << "the generated layout is not built";
    SetScreenSizeForTests(QSize(1920, 1080));
    CTessaroDlg& w = Prepare();
    CMainToolBar* bar = w.MainToolBar();
    ASSERT_TRUE(bar);
    const RectLTRB barRect = bar->GetWindowRect();
    // Group 80 holds the capture bar's button.
    bar->OnButtonClick(80);
    QRect buttons;
    for (const auto& list : {&bar->FixedButtons(), &bar->CustomButtons()})
        for (const auto& b : *list) {
            const RectLTRB& r = b->GetRect();
            buttons |= QRect(barRect.left + r.left, barRect.top + r.top, r.Width(), r.Height());
        }
    ASSERT_FALSE(buttons.isEmpty());
    const QRect screen(0, 0, 1920, 1080);
    auto check = [&](const char* name, QWidget* popup) {
        ASSERT_TRUE(popup && popup->isVisible()) << name;
        const QRect placed = popup->frameGeometry();
        EXPECT_TRUE(screen.contains(placed)) << name;
        EXPECT_FALSE(placed.intersects(buttons)) << name << " covers a button of the bar";
    };
    for (int id : {132, 133, 135, 136, 170}) {
        w.ShowPopup(id);
        QWidget* popup = w.MainMenu();
        if (id == 132)
            popup = w.LineWidthPopup();
        else if (id == 133)
            popup = w.LineStylePopup();
        else if (id == 135)
            popup = w.ColorPopup();
        else if (id == 136)
            popup = w.TransparencyPopup();
        check(std::to_string(id).c_str(), popup);
    }
    // Its middle stays under its own button where the screen leaves room.
    w.ShowPopup(132);
    const RectLTRB widthButton = bar->GetButtonRect(132);
    EXPECT_NEAR(w.LineWidthPopup()->frameGeometry().center().x(),
                barRect.left + (widthButton.left + widthButton.right) / 2, 1);
    w.RunCaptureFunction(84);
    check("capture bar", CaptureBar(w));
    w.OnFunctionButton(62);
    check("font setting", w.FontDialog());
    // It stays open while the bar is used, and the bar is raised on every click: clear of the
    // bar's whole window, or the bar would cover the top of its caption.
    const QRect barWindow(barRect.left, barRect.top, barRect.Width(), barRect.Height());
    EXPECT_FALSE(w.FontDialog()->frameGeometry().intersects(barWindow));
    EXPECT_EQ(w.FontDialog()->frameGeometry().top(), barRect.bottom) << "just below the bar";
}

TEST_F(PopupsTest, BoxesStandAboveEveryWindowOfTheProgram)
{
    CTessaroDlg& w = Prepare();
    CTipPopDlg box(&w, QStringLiteral("Print Faild"), MB_SET_OK);
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const std::unique_ptr<QMessageBox> system = MakeSystemMessageBox(&w, "Notice", "Continue last operate?", 2);
    EXPECT_TRUE(system->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(system->windowModality(), Qt::ApplicationModal);
    // The tool windows it must stand above are kept above the board the same way.
    w.OnFunctionButton(62);
    ASSERT_TRUE(w.FontDialog());
    EXPECT_TRUE(w.FontDialog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(PopupsTest, WithoutACompositorTheBoxIsCutToItsPicture)
{
    // The shipped skins have round corners.
    if (!UseBuiltProgramFolder())
        GTEST_SKIP() << "the generated skins are not built";
    CTipPopDlg box(nullptr, QStringLiteral("Save this file?"), MB_SET_YESNOCANCEL);
    const QImage picture = box.Paint();
    ASSERT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "the skin's corner is transparent";
    box.ApplyShape(false);
    const QRegion shape = box.mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(picture.width() - 1, picture.height() - 1)));
    EXPECT_TRUE(shape.contains(QPoint(picture.width() / 2, picture.height() / 2)));
    // The buttons still take presses.
    const RectLTRB yes = box.Layout().buttons[1];
    EXPECT_TRUE(shape.contains(QPoint((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2)));
    box.ApplyShape(true);
    EXPECT_TRUE(box.mask().isEmpty()) << "a compositor blends the corners itself";
}

TEST_F(PopupsTest, EveryBoxAndButtonSpeaksTheCurrentLanguage)
{
    if (!UseBuiltProgramFolder())
        GTEST_SKIP() << "the generated language files are not built";
    const IniFile zh = Chinese();
    auto text = [&](const char* section, int key) { return zh.GetString(section, QString::number(key)); };
    CTessaroDlg& w = Prepare();
    w.OnFunctionButton(62);
    ASSERT_TRUE(w.FontDialog());
    w.ChangeLanguage(QStringLiteral("Chinese"));

    // The program's own box and the desktop's box alike.
    for (int b = 1; b <= 4; ++b) {
        EXPECT_EQ(CTipPopDlg::ButtonLabel(b), text("Text", 264 + b)) << b;
        EXPECT_EQ(MessageButtonLabel(b), text("Text", 264 + b)) << b;
    }
    const std::unique_ptr<QMessageBox> question =
        MakeSystemMessageBox(nullptr, text("Text", 276), text("Text", 279), MB_SET_YESNOCANCEL);
    for (auto [standard, key] : {std::pair{QMessageBox::Yes, 266}, {QMessageBox::No, 267}, {QMessageBox::Cancel, 268}})
        EXPECT_EQ(question->button(standard)->text(), text("Text", key)) << key;
    for (QAbstractButton* b : question->buttons())
        EXPECT_FALSE(QStringList({"Yes", "No", "Cancel", "Ok", "&Yes", "&No", "OK"}).contains(b->text()))
            << b->text().toStdString();

    // The font popup made before the change takes the new texts.
    EXPECT_EQ(w.FontDialog()->windowTitle(), text("138", 0));
    QStringList labels;
    for (QPushButton* b : w.FontDialog()->findChildren<QPushButton*>())
        labels << b->text();
    EXPECT_TRUE(labels.contains(text("138", 1010))) << labels.join(',').toStdString();

    // The about box's words, and the document's notices.
    EXPECT_EQ(CAboutDlg::Description(), text("Text", 328));
    EXPECT_EQ(CAboutDlg::CloseHint(), text("Text", 329));
    EXPECT_EQ(FileNode::PrintFailedText(), text("Text", 330));
    EXPECT_EQ(FileNode::NestingTooDeepText(), text("Text", 331));
    EXPECT_EQ(FileNode::MailFailedText(0x80040154u), text("Text", 332).arg("80040154"));
    for (const QString& s : {CAboutDlg::Description(), FileNode::PrintFailedText()})
        EXPECT_FALSE(s.isEmpty());

    // Back to English: the kept popup follows.
    w.ChangeLanguage(QStringLiteral("English"));
    EXPECT_EQ(w.FontDialog()->windowTitle(), QStringLiteral("Font Setting"));
    EXPECT_EQ(MessageButtonLabel(2), QStringLiteral("Yes"));
}

TEST_F(PopupsTest, TheFileDialogsSpeakTheCurrentLanguage)
{
    if (!UseBuiltProgramFolder())
        GTEST_SKIP() << "the generated language files are not built";
    const IniFile zh = Chinese();
    auto text = [&](int key) {
        const QString t = zh.GetString("Text", QString::number(key));
        EXPECT_FALSE(t.isEmpty()) << key;
        return t;
    };
    CTessaroDlg& w = Prepare();
    w.ChangeLanguage(QStringLiteral("Chinese"));
    struct Case {
        const char* name;
        QFileDialog::AcceptMode mode;
        QString caption;
        QString title;
        int accept;
    } cases[] = {
        {"save", QFileDialog::AcceptSave, QString(), text(369), 368},
        {"open", QFileDialog::AcceptOpen, QString(), text(367), 367},
        {"a caption of the program's own is kept", QFileDialog::AcceptOpen, QStringLiteral("Lesson"),
         QStringLiteral("Lesson"), 367},
    };
    for (const Case& c : cases) {
        // As the program asks: a dialog of the desktop's kind, shown modally over the board.
        QFileDialog files(&w, c.caption);
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(c.mode);
        QTimer::singleShot(0, &files, [&files] { files.reject(); });
        files.exec();
        EXPECT_EQ(files.windowTitle(), c.title) << c.name;
        EXPECT_EQ(files.labelText(QFileDialog::Accept), text(c.accept)) << c.name;
        EXPECT_EQ(files.labelText(QFileDialog::Reject), text(268)) << c.name;
        EXPECT_EQ(files.labelText(QFileDialog::LookIn), text(364)) << c.name;
        EXPECT_EQ(files.labelText(QFileDialog::FileName), text(365)) << c.name;
        EXPECT_EQ(files.labelText(QFileDialog::FileType), text(366)) << c.name;
    }
    // In English the dialog keeps its own words, and with them its Alt keys.
    w.ChangeLanguage(QStringLiteral("English"));
    QFileDialog files(&w);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    const QString accept = files.labelText(QFileDialog::Accept);
    QTimer::singleShot(0, &files, [&files] { files.reject(); });
    files.exec();
    EXPECT_EQ(files.labelText(QFileDialog::Accept), accept);
    EXPECT_EQ(files.windowTitle(), QStringLiteral("Save As"));
}

TEST(SystemMessageBox, AnswersByTheButtonClickedOrTheSetsWayOut)
{
    struct Case {
        int set;
        int result;   // what exec() gave: the clicked standard button, or 0 when closed otherwise
        int answer;
    } cases[] = {
        {MB_SET_YESNO, QMessageBox::Yes, IDYES},
        {MB_SET_YESNO, QMessageBox::No, IDNO},
        {MB_SET_YESNO, 0, IDNO},
        {MB_SET_YESNOCANCEL, 0, IDCANCEL},
        {MB_SET_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_SET_OKCANCEL, QMessageBox::Ok, IDOK},
        {MB_SET_OK, 0, IDOK},
        // A button the set does not have is no answer of it.
        {MB_SET_YESNO, QMessageBox::Ok, IDNO},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemMessageBoxAnswer(c.result, c.set), c.answer) << c.set << " " << c.result;
    // The box's buttons are the set's, in its order.
    const std::unique_ptr<QMessageBox> box = MakeSystemMessageBox(nullptr, "Notice", "Question?", MB_SET_YESNOCANCEL);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

// Enter presses the set's first button, which the box shows as its default, as the program's
// own box does: a Yes/No question gets Yes.
TEST(SystemMessageBox, EnterPressesTheSetsFirstButton)
{
    const struct {
        int set;
        QMessageBox::StandardButton first;
        int answer;
    } cases[] = {{MB_SET_OK, QMessageBox::Ok, IDOK}, {MB_SET_YESNO, QMessageBox::Yes, IDYES},
                 {MB_SET_OKCANCEL, QMessageBox::Ok, IDOK}, {MB_SET_YESNOCANCEL, QMessageBox::Yes, IDYES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const std::unique_ptr<QMessageBox> box = MakeSystemMessageBox(nullptr, "Notice", "Question?", c.set);
        EXPECT_EQ(box->defaultButton(), box->button(c.first));
        QTimer::singleShot(0, box.get(), [&] { QTest::keyClick(box.get(), Qt::Key_Return); });
        EXPECT_EQ(SystemMessageBoxAnswer(box->exec(), c.set), c.answer);
    }
}

} // namespace
