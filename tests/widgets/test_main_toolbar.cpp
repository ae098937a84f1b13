/*
 * Tests the main toolbar: reading its XML layout, the bar width for a given group size, clicks
 * that post function ids, opening groups, hover tips, the desktop (auto-hide) state, window
 * dragging and docking, dragging a button out through a drag host, and key handling.
 * ToolBarFixture writes icons and a small layout into a scratch program folder and fixes the
 * screen size for each test. TearDown undoes those overrides and the language state.
 * FunctionReceiver stands in for the main window. Since the bar posts its events, the tests call
 * sendPostedEvents before reading what was received.
 */
#include "Clock.h"
#include "Folders.h"
#include "Language.h"
#include "MainToolBar.h"
#include "PathUtils.h"
#include "XmlWrapper.h"
#include "testsupport.h"
#include "widget_fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace {

// Collects the function ids and keys posted to the main window.
class FunctionReceiver : public QObject {
public:
    // Function ids from delivered FunctionButtonEvents, in arrival order.
    QList<int> ids;
    // Keys from KeyPress events that reached the receiver, used to show that the bar forwards
    // none.
    QList<int> keys;
    // Consumes function-button and key-press events after recording them. Any other event goes to
    // QObject.
    bool event(QEvent* e) override
    {
        if (e->type() == FunctionButtonEvent::eventType()) {
            ids << static_cast<FunctionButtonEvent*>(e)->id();
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            keys << static_cast<QKeyEvent*>(e)->key();
            return true;
        }
        return QObject::event(e);
    }
};

// Records each call on the drag host as a string in call order, together with the size of the
// image handed to BeginDrag.
struct DragRecorder : IButtonDragHost {
    QStringList calls;
    QSize imageSize;
    void BeginDrag(int kind, const QImage& image, int id) override
    {
        calls << QStringLiteral("Begin %1 %2").arg(kind).arg(id);
        imageSize = image.size();
    }
    void DragTo(QPoint) override { calls << "To"; }
    void DropAt(QPoint) override { calls << "Drop"; }
    void EndDrag() override { calls << "End"; }
};

// Widths for open groups of n buttons. Some neighbouring counts share a width: 1 and 2 give 424, 9
// and 10 give 567, and 19 and 20 give 745.
TEST(MainToolBarWidth, GroupSizesGiveTheBarWidth)
{
    struct Case { int n; int width; };
    const Case cases[] = {{0, 375}, {1, 424}, {2, 424}, {3, 460}, {5, 495}, {8, 531},
                          {9, 567}, {10, 567}, {16, 673}, {19, 745}, {20, 745}};
    for (Case c : cases)
        EXPECT_EQ(CMainToolBar::BarWidth(c.n), c.width) << c.n;
    // Plain double arithmetic from the same constant would be one pixel short there.
    EXPECT_EQ(375 + int(5 * double(35.6f) + 14.0), 566);
    // The float 35.6f lies slightly below 35.6, at about 35.5999985. Ten times it plus 14 is about
    // 369.99998, which int() truncates to 369, giving 744 where the table has 745. Five times
    // gives 191.99999, so 566 against 567.
    EXPECT_EQ(375 + int(10 * double(35.6f) + 14.0), 744);
}

// A layout in a program folder of its own; attribute names are deliberately odd, since
// attributes are read by position.
class ToolBarFixture : public ::testing::Test {
protected:
    // Program and documents are separate scratch folders, so a test can tell the shipped layout
    // from the user's copy.
    QString program;
    QString documents;
    QString layout;
    FunctionReceiver receiver;

    // The 800x80 background gives the bar its 80-pixel height. pen.png is the 30x30 picture used
    // as the buttons' image.
    void SetUp() override
    {
        SetScreenSizeForTests(QSize(1280, 800));
        program = testsupport::scratchDir();
        documents = testsupport::scratchDir();
        SetProgramFolderForTests(program);
        SetDocumentsFolderForTests(documents);
        ResetLanguageState();
        QDir(program).mkpath("UI/Icon");
        const QString icons = program + "/UI/Icon";
        WritePng(icons, "Bk.png", 800, 80, QColor(200, 220, 240));
        WritePng(icons, "pen.png", 30, 30, QColor(200, 0, 0));
        WritePng(icons, "NormalBtBk.png", 30, 30, QColor(0, 0, 200, 100));
        // Five group buttons with ids 21 to 25, each with ten attributes. Their x values pair up
        // as 400 + (i/2)*35: 400, 400, 435, 435 and 470.
        QString groupOf5;
        for (int i = 0; i < 5; ++i)
            groupOf5 += QStringLiteral("<b q='g%1' w='%2' e='%3' r='10' t='30' y='30' u='pen.png' i='' o='' p=''/>")
                            .arg(i).arg(21 + i).arg(400 + (i / 2) * 35);
        layout = program + "/UI/MainToolBar.xml";
        // The Bar's first two attributes put the window at 100,50. Each x1 has ten attributes
        // except "Nine", which has nine and is skipped. "Sneaky" names a picture outside the Icon
        // folder. "View" has one child, so it opens a one-button group.
        WriteTextFile(layout,
                      "<Root><!-- bar -->"
                      "<Bar a='100' b='50' c='Bk.png'>"
                      "<x1 a='Pens' b='20' c='10' d='10' e='30' f='30' g='pen.png' h='' i='' j=''>" + groupOf5 + "</x1>"
                      "<x1 a='Undo' b='115' c='50' d='10' e='30' f='30' g='' h='' i='' j=''/>"
                      "<x1 a='Width' b='132' c='200' d='10' e='30' f='30' g='' h='' i='' j=''/>"
                      "<x1 a='Style' b='133' c='240' d='10' e='30' f='30' g='' h='' i='' j=''/>"
                      "<x1 a='Colour' b='135' c='200' d='45' e='30' f='30' g='' h='' i='' j=''/>"
                      "<x1 a='Alpha' b='136' c='240' d='45' e='30' f='30' g='' h='' i='' j=''/>"
                      "<x1 a='Nine' b='99' c='90' d='10' e='30' f='30' g='' h='' i=''/>"
                      "<x1 a='Sneaky' b='98' c='90' d='45' e='30' f='30' g='../../Bk.png' h='' i='' j=''/>"
                      "<x1 a='View' b='110' c='130' d='10' e='30' f='30' g='' h='' i='' j=''>"
                      "<x1 a='m' b='1' c='0' d='0' e='1' f='1' g='' h='' i='' j=''/></x1>"
                      "</Bar></Root>");
    }
    void TearDown() override
    {
        ResetLanguageState();
        SetProgramFolderForTests(QString());
        SetDocumentsFolderForTests(QString());
        SetScreenSizeForTests(QSize());
    }
    // Centre of a button's rectangle in the bar's own coordinates, where the mouse tests aim.
    QPoint Centre(const CMainToolBar& bar, int id) const
    {
        const RectLTRB r = bar.GetButtonRect(id);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(ToolBarFixture, LoadLayoutReadsTheBarAndItsButtons)
{
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    EXPECT_EQ(bar.GetWindowRect(), RectLTRB(100, 50, 475, 130));
    QList<int> ids;
    for (const auto& b : bar.FixedButtons())
        ids << b->GetId();
    // Fixed buttons keep layout order; the five buttons nested inside Pens are not among them.
    EXPECT_EQ(ids, (QList<int>{20, 115, 132, 133, 135, 136, 98, 110}));   // 9 attributes: skipped
    EXPECT_EQ(bar.FindButton(20)->GetText(), QString("Pens"));
    EXPECT_FALSE(bar.FindButton(20)->GetNormalImage().isNull());
    // A picture name that leaves the Icon folder is not loaded.
    EXPECT_TRUE(bar.FindButton(98)->GetNormalImage().isNull());
    // Relayout put the attribute buttons at the right end of a 375-pixel bar.
    EXPECT_EQ(bar.GetButtonRect(132), RectLTRB(293, 10, 323, 40));
    EXPECT_EQ(bar.GetButtonRect(136), RectLTRB(328, 45, 358, 75));
    // The painted frame matches the window: 375 wide, which is BarWidth(0), and 80 high like the
    // background.
    EXPECT_EQ(bar.lastFrame().size(), QSize(375, 80));
}

// Opening a group leaves the layout in the program folder byte for byte as it was. The layout is
// written to the user data folder under documents instead.
TEST_F(ToolBarFixture, TheLayoutIsWrittenToTheUserFolderOnly)
{
    QFile file(layout);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.OpenGroup(layout, 20);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(QFile::exists(GetUserDataFolder() + "/MainToolBar.xml"));
    EXPECT_TRUE(CMainToolBar::UserLayoutPath().startsWith(documents));
}

// Loading still succeeds without the background picture. The bar then takes an 88-pixel height
// instead of the picture's 80, and the buttons are still read.
TEST_F(ToolBarFixture, MissingBackgroundStillGivesAUsableBar)
{
    QFile::remove(program + "/UI/Icon/Bk.png");
    CMainToolBar bar(nullptr, &receiver);
    EXPECT_EQ(bar.LoadLayout(layout), 0);
    EXPECT_EQ(bar.GetBarWindowRect(), RectLTRB(100, 50, 475, 138));
    EXPECT_NE(bar.FindButton(115), nullptr);
}

// A missing layout file still loads: the bar gets a non-empty size and no buttons.
TEST_F(ToolBarFixture, MissingLayoutGivesADefaultSize)
{
    CMainToolBar bar(nullptr, &receiver);
    EXPECT_EQ(bar.LoadLayout(program + "/UI/None.xml"), 0);
    EXPECT_FALSE(bar.GetBarWindowRect().IsRectEmpty());
    EXPECT_TRUE(bar.FixedButtons().empty());
}

// Immediately after the click the receiver has nothing. The id arrives only once posted events are
// delivered, and the pressed button is left Selected.
TEST_F(ToolBarFixture, ButtonPressPostsTheFunctionIdOfTheLayout)
{
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, Centre(bar, 115));
    EXPECT_TRUE(receiver.ids.isEmpty());   // posted, not sent
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.ids, QList<int>{115});
    EXPECT_EQ(bar.FindButton(115)->GetState(), int(CVirButton::Selected));
}

// Opening the five-button Pens group widens the bar from 375 to 495, which is BarWidth(5). The
// attribute buttons shift right by those 120 pixels, from 293 to 413 and from 328 to 448. Buttons
// 132 and 135 share a left edge because they sit in different rows.
TEST_F(ToolBarFixture, GroupButtonOpensItsGroupAndPostsItsId)
{
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.show();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, Centre(bar, 20));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.ids, QList<int>{20});
    ASSERT_EQ(bar.CustomButtons().size(), 5u);
    EXPECT_EQ(bar.CustomButtons()[0]->GetId(), 21);
    EXPECT_EQ(bar.GetWindowRect().Width(), 495);
    EXPECT_EQ(bar.GetButtonRect(135).left, 413);
    EXPECT_EQ(bar.GetButtonRect(132).left, 413);
    EXPECT_EQ(bar.GetButtonRect(136).left, 448);
    EXPECT_EQ(bar.GetButtonRect(133).left, 448);

    // A group button pressed now opens another group; one without an element closes it.
    bar.OnButtonClick(110);
    ASSERT_EQ(bar.CustomButtons().size(), 1u);
    // View's single child gives 424, the width for one button.
    EXPECT_EQ(bar.GetWindowRect().Width(), 424);
    // Id 30 has no element in this layout, so the open group closes and the attribute buttons
    // return to their places in the 375-pixel bar.
    bar.OnButtonClick(30);
    EXPECT_TRUE(bar.CustomButtons().empty());
    EXPECT_EQ(bar.GetWindowRect().Width(), 375);
    EXPECT_EQ(bar.GetButtonRect(136).left, 328);
}

// The tip text for button 115 comes from the loaded language file's [Text] section, not from the
// layout's own name.
TEST_F(ToolBarFixture, HoverShowsTheButtonTipInTheCurrentLanguage)
{
    WriteTextFile(program + "/English.lng", "[Text]\n115=Undo the last step\n");
    LoadLangFile("English");
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    QTest::mouseMove(&bar, Centre(bar, 115));
    ASSERT_NE(bar.GetTitleTip(), nullptr);
    EXPECT_TRUE(bar.GetTitleTip()->isVisible());
    EXPECT_EQ(bar.GetTitleTip()->GetText(), QString("Undo the last step"));
}

// From its starting state, one toggle turns auto-hide off. A press that moves 30 pixels before
// release only moves the window, also by 30, and posts nothing. A press released 10 and 5 pixels
// away with no move in between counts as a click and posts 122. A second toggle turns auto-hide
// back on.
TEST_F(ToolBarFixture, DesktopStateClickTogglesBackDragOnlyMoves)
{
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.show();
    bar.ToggleAutoHide();
    EXPECT_FALSE(bar.IsAutoHide());
    EXPECT_EQ(bar.GetAutoHide(), 0);
    const QPoint start = bar.pos();

    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseMove(&bar, QPoint(60, 30));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(60, 30));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(receiver.ids.isEmpty());
    EXPECT_EQ(bar.pos(), start + QPoint(30, 0));

    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(40, 35));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.ids, QList<int>{122});
    bar.ToggleAutoHide();
    EXPECT_TRUE(bar.IsAutoHide());
}

// In the desktop state only the 40x40 logo is painted. A point inside it is opaque green, while
// points at (5,5) and at (200,70) stay fully transparent.
TEST_F(ToolBarFixture, DesktopStatePaintsOnlyTheLogo)
{
    WritePng(program + "/UI/Icon", "LogoToolbar.png", 40, 40, QColor(0, 200, 0));
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.ToggleAutoHide();
    const QImage frame = bar.lastFrame();
    EXPECT_EQ(frame.pixel(5, 5), 0u);
    EXPECT_EQ(frame.pixel(30, 30), qRgba(0, 200, 0, 255));
    EXPECT_EQ(frame.pixel(200, 70), 0u);
}

// (360,5) lies outside every button, so the press starts a window drag. Moving 50 up puts the
// cursor at screen y 5 with the bar's top at 50. Releasing there docks the bar to edge 2 with its
// top at -20, partly off screen, and posts no function id.
TEST_F(ToolBarFixture, PressOffTheButtonsDragsTheWindowAndDocks)
{
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.show();
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(360, 5));
    EXPECT_TRUE(bar.IsDraggingWindow());
    QTest::mouseMove(&bar, QPoint(360, 5 - 50));   // cursor at screen y 5: top edge
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(360, -45));
    EXPECT_EQ(bar.GetEdge(), 2);
    EXPECT_EQ(bar.GetWindowRect().top, -20);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(receiver.ids.isEmpty());
}

// Return, Enter and Escape are each accepted by the bar itself. Shift+M reaches the receiver
// neither as a posted key nor as anything else.
TEST_F(ToolBarFixture, EnterAndEscStopAtTheBarAndNoKeyIsForwarded)
{
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.show();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&bar, &e);
        EXPECT_TRUE(e.isAccepted()) << key;
    }
    // The main window's key handling sees the bar's keys itself: nothing is posted twice.
    QTest::keyClick(&bar, Qt::Key_M, Qt::ShiftModifier);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(receiver.keys.isEmpty());
}

// Pressing on button 20 and moving 200 pixels down starts one drag of kind 6 with the button's
// 30x30 image. The next move reports one DragTo and the release a DropAt. EndDrag is not called,
// and the press posts no function id.
TEST_F(ToolBarFixture, DraggingAButtonOutStartsOneDragOfKindSix)
{
    DragRecorder drag;
    CMainToolBar bar(nullptr, &receiver);
    bar.SetDragHost(&drag);
    bar.OnInitDialog();
    bar.show();
    const QPoint c = Centre(bar, 20);
    QTest::mousePress(&bar, Qt::LeftButton, {}, c);
    QTest::mouseMove(&bar, c + QPoint(0, 200));
    QTest::mouseMove(&bar, c + QPoint(0, 220));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, c + QPoint(0, 220));
    EXPECT_EQ(drag.calls, (QStringList{"Begin 6 20", "To", "Drop"}));
    EXPECT_EQ(drag.imageSize, QSize(30, 30));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(receiver.ids.isEmpty());
}

// Docking sets a move mode; deactivating the window clears both that mode and any pressed button.
TEST_F(ToolBarFixture, LosingTheFocusEndsMoveModeAndPresses)
{
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.SetDocked(1);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&bar, &deactivate);
    EXPECT_EQ(bar.GetMoveMode(), 0);
    EXPECT_EQ(bar.IsButtonPressed(), 0);
}

// The layout the build generates: every fixed button posts its own id.
TEST(GeneratedToolBar, EveryFixedButtonPostsItsId)
{
    // The test runs from the program folder, where the build generates the layout.
    SetProgramFolderForTests(QString());
    const QString ui = ProgramFolder() + "/UI";
    if (!QFile::exists(ui + "/MainToolBar.xml"))
        GTEST_SKIP() << "the generated layout is not built";
    SetDocumentsFolderForTests(testsupport::scratchDir());
    FunctionReceiver receiver;
    {
        CMainToolBar bar(nullptr, &receiver);
        bar.OnInitDialog();
        bar.show();
        EXPECT_EQ(bar.GetWindowRect().Width(), 375);
        QList<int> fixed;
        for (const auto& b : bar.FixedButtons())
            fixed << b->GetId();
        EXPECT_GE(fixed.size(), 16);
        for (int id : fixed) {
            // Group id 0 closes whatever group the previous click opened, so the rectangle read
            // next belongs to the bar without a group.
            bar.OpenGroup(bar.GetLayoutPath(), 0);   // no group open
            bar.Redraw();
            const RectLTRB r = bar.GetButtonRect(id);
            EXPECT_FALSE(bar.FindButton(id)->GetNormalImage().isNull()) << id;
            QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            // Stale ids are cleared first, so only the event posted by this click is compared.
            receiver.ids.clear();
            QCoreApplication::sendPostedEvents(&receiver);
            EXPECT_EQ(receiver.ids, QList<int>{id});
            // Group ids other than 130 and 131 must have opened buttons after their click.
            if (CMainToolBar::IsGroupId(id) && id != 130 && id != 131)
                EXPECT_FALSE(bar.CustomButtons().empty()) << id;
        }
    }
    SetProgramFolderForTests(QString());
    SetDocumentsFolderForTests(QString());
}

} // namespace

namespace {

// Dragging to y 10 docks the bar to edge 2 with auto-hide on. The pointer then hovers and moves
// far away, and one watch tick and 15 slide ticks follow. The bar stays exactly where it docked,
// with its top at -20.
TEST_F(ToolBarFixture, InBoardStateTheDockedBarNeverSlidesAway)
{
    CMainToolBar bar(nullptr, &receiver);
    bar.OnInitDialog();
    bar.show();
    QPoint cursor(200, 300);
    // The lambda reads the local cursor by reference, so changing that variable is what moves the
    // pointer the bar sees.
    bar.SetCursorSource([&] { return cursor; });
    bar.BeginWindowDrag(cursor);
    bar.DragWindowTo({200, 10});
    bar.EndWindowDrag();
    ASSERT_EQ(bar.GetEdge(), 2);
    ASSERT_TRUE(bar.IsAutoHide());
    const RectLTRB docked = bar.GetWindowRect();
    // The pointer comes over the bar, then leaves it far behind.
    bar.OnHoverDocked();
    cursor = QPoint(700, 600);
    bar.OnWatchTick();
    for (int i = 0; i < 15; ++i)
        bar.OnSlideTick();
    EXPECT_EQ(bar.GetWindowRect(), docked);
    EXPECT_EQ(bar.GetWindowRect().top, -20);
}

} // namespace
