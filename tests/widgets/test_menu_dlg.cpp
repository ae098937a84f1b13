/*
 * Tests the owner-drawn menu through a subclass that logs OnItem calls, and the main menu with its
 * language submenu built from the .lng files found in a scratch program folder. Row heights come
 * from the measured text height of the menu font plus 4, so the expected rectangles are computed
 * the same way. The tests cover layout, press, release and hover handling, and switching language
 * through the submenu. They also cover how hiding or closing the menu by any route takes the
 * submenu's native window along.
 */
#include "BaseHelpers.h"
#include "Folders.h"
#include "Language.h"
#include "MainMenuDlg.h"
#include "testsupport.h"
#include "widget_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// Logs "Item tag id" for every choice instead of acting on it.
class RecordingMenuDlg : public CMenuDlg {
public:
    QStringList calls;
    void OnItem(int tag, int id) override { calls << QStringLiteral("Item %1 %2").arg(tag).arg(id); }
};

class MenuDlgTest : public ::testing::Test {
protected:
    RecordingMenuDlg menu;
    int R = 0;
    void SetUp() override
    {
        // Tag 7 appears in every logged call as the first number.
        menu.SetMenuTag(7);
        // "Language" is the item the tests treat as having a submenu, and "Disabled" is the one
        // whose last argument is 0.
        menu.AddItem(1, "Open", 0, 0, 1);
        menu.AddItem(2, "Language", 1, 0, 1);
        menu.AddItem(3, "Disabled", 0, 0, 0);
        // The 1x1 rectangle fixes only the top-left corner; Layout then computes the size from the
        // texts.
        menu.MoveWindow(RectLTRB(50, 60, 51, 61));
        menu.show();
        menu.Layout();
        // R is the row height: the measured height of "Open" at 12 points, plus 4.
        R = MeasureText("Open", MenuFont(12.0f), RectLTRB()).height() + 4;
    }
    // Rows start at y 1 and are R tall. For example, R = 20 puts row 2's middle at 1 + 40 + 10 =
    // 51.
    int RowY(int i) const { return 1 + i * R + R / 2; }
};

// Layout keeps the top-left at 50,60. The width becomes the widest text plus 40 and the height
// three rows plus 2. Each item spans the full width.
TEST_F(MenuDlgTest, LayoutKeepsTheTopLeftAndStacksRows)
{
    int widest = 0;
    for (const char* t : {"Open", "Language", "Disabled"})
        widest = std::max(widest, MeasureText(t, MenuFont(12.0f), RectLTRB()).width());
    EXPECT_EQ(menu.GetWindowRect(), RectLTRB(50, 60, 50 + widest + 40, 60 + 3 * R + 2));
    EXPECT_EQ(menu.Items()[1]->rect, RectLTRB(0, 1 + R, widest + 40, 1 + 2 * R));
    EXPECT_EQ(menu.lastFrame().size(), QSize(widest + 40, 3 * R + 2));
}

// A press and release on the disabled row hides the menu and reports nothing.
TEST_F(MenuDlgTest, ReleaseOnADisabledItemHidesWithoutAChoice)
{
    menu.OnLButtonDown(10, RowY(2));
    menu.OnLButtonUp(10, RowY(2));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(menu.calls.isEmpty());
}

// The submenu item reports once on press and again on release. The menu stays open, and the
// pressed state is cleared.
TEST_F(MenuDlgTest, SubmenuItemReportsOnPressAndOnRelease)
{
    QTest::mousePress(&menu, Qt::LeftButton, {}, QPoint(10, RowY(1)));
    EXPECT_EQ(menu.calls, QStringList{"Item 7 2"});
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, QPoint(10, RowY(1)));
    EXPECT_EQ(menu.calls, (QStringList{"Item 7 2", "Item 7 2"}));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.IsPressed(), 0);
}

// Entering the submenu item reports it and shows the attached submenu widget. A move within the
// same item adds nothing. Moving to row 0 hides the submenu and makes 0 the hover index.
TEST_F(MenuDlgTest, MovingAcrossItemsOpensAndHidesTheSubmenu)
{
    QWidget submenu;
    submenu.show();
    menu.SetSubMenu(&submenu);
    menu.OnMouseMove(10, RowY(1));
    menu.OnMouseMove(12, RowY(1) + 1);   // within the same item: nothing new
    EXPECT_EQ(menu.calls, QStringList{"Item 7 2"});
    EXPECT_TRUE(submenu.isVisible());
    menu.OnMouseMove(10, RowY(0));
    EXPECT_FALSE(submenu.isVisible());
    EXPECT_EQ(menu.GetHoverIndex(), 0);
    // The hovered row is painted with the hover colour.
    const QImage frame = menu.lastFrame();
    // x is width - 3, near the right edge, so the colour checked is the row's hover fill.
    EXPECT_EQ(frame.pixel(frame.width() - 3, RowY(0)), qRgba(234, 213, 162, 255));
}

// Releasing on an enabled item hides the menu, reports tag 7 with id 1, and keeps 1 as the last
// chosen id.
TEST_F(MenuDlgTest, ReleaseOnAnEnabledItemHidesThenChooses)
{
    QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(10, RowY(0)));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.calls, QStringList{"Item 7 1"});
    EXPECT_EQ(menu.GetLastItemId(), 1);
}

// A program folder with language files, made for one test.
class MainMenuTest : public ::testing::Test {
protected:
    QString folder;
    RecordingMenuSink host;
    QStringList changes;

    // Besides the two real language files, notes.LNG, with an upper-case extension, and a folder
    // named Folder.lng are created. The submenu test expects neither among its items.
    void SetUp() override
    {
        folder = testsupport::scratchDir();
        SetProgramFolderForTests(folder);
        SetDocumentsFolderForTests(testsupport::scratchDir());
        ResetLanguageState();
        // Key 171 gives each language its own text for the first menu item, so a switch can be
        // seen on the item.
        WriteTextFile(folder + "/English.lng", "[Language]\nLanguage=1033\n[Text]\n171=Brand new\n");
        WriteTextFile(folder + "/Chinese.lng", "[Language]\nLanguage=2052\n[Text]\n171=\u65b0\u5efa\n");
        WriteTextFile(folder + "/notes.LNG", "[Text]\n");
        QDir(folder).mkdir("Folder.lng");
    }
    void TearDown() override
    {
        ResetLanguageState();
        SetProgramFolderForTests(QString());
        SetDocumentsFolderForTests(QString());
    }
};

// Fourteen items in this order, all enabled, with only 110 opening a submenu. The menu's tag is
// 1001, and texts come from their defaults when no language is loaded.
TEST_F(MainMenuTest, FourteenItemsWithTheirDefaults)
{
    CMainMenuDlg menu(nullptr, &host);
    const int ids[] = {101, 102, 103, 104, 105, 106, 107, 109, 110, 115, 111, 112, 113, 114};
    ASSERT_EQ(menu.Items().size(), std::size(ids));
    for (size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(menu.Items()[i]->id, ids[i]);
        EXPECT_EQ(menu.Items()[i]->hasSubmenu, ids[i] == 110 ? 1 : 0);
        EXPECT_EQ(menu.Items()[i]->enabled, 1);
    }
    EXPECT_EQ(menu.FindItem(113)->text, QString::fromUtf8("About\u2026"));
    EXPECT_EQ(menu.FindItem(101)->text, QString("New File"));
    EXPECT_EQ(menu.GetMenuTag(), 1001);
}

// With its skin, the main menu is the widest text plus 60 wide and 14 rows plus 32 high, at an
// 11-point font. Items start at y 20 and sit 7 pixels in from each side.
TEST_F(MainMenuTest, LayoutLeavesRoomForTheSkin)
{
    CMainMenuDlg menu(nullptr, &host);
    menu.MoveWindow(RectLTRB(100, 100, 101, 101));
    menu.Popup();
    const QFont font = MenuFont(11.0f);
    int widest = 0;
    for (const auto& item : menu.Items())
        widest = std::max(widest, MeasureText(item->text, font, RectLTRB()).width());
    const int R = MeasureText("New File", font, RectLTRB()).height() + 4;
    EXPECT_EQ(menu.GetWindowRect(), RectLTRB(100, 100, 100 + widest + 60, 100 + 14 * R + 32));
    EXPECT_EQ(menu.Items()[2]->rect, RectLTRB(7, 20 + 2 * R, widest + 60 - 7, 20 + 3 * R));
}

// Item 110 opens the language submenu. The host sees "Menu 1001 110". The submenu lists the two
// .lng files by name, with ids counted from 10: Chinese 10, English 11. It sits 5 pixels inside
// the menu's right edge and 10 above the item's top. Clicking the middle of its second row, whose
// rows start at y 15, passes "English" to the callback and hides the submenu.
TEST_F(MainMenuTest, LanguageSubmenuListsLanguageFilesInNameOrderAndSwitches)
{
    CMainMenuDlg menu(nullptr, &host, [this](const QString& name) { changes << name; });
    menu.MoveWindow(RectLTRB(100, 100, 101, 101));
    menu.Popup();
    menu.show();
    menu.OnItem(1001, 110);
    CSubMenuDlg* sub = menu.GetLanguageMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(menu.GetSubMenu(), sub);
    EXPECT_EQ(host.calls, QStringList{"Menu 1001 110"});
    ASSERT_EQ(sub->Items().size(), 2u);
    EXPECT_EQ(sub->Items()[0]->text, QString("Chinese"));
    EXPECT_EQ(sub->Items()[0]->id, 10);
    EXPECT_EQ(sub->Items()[1]->text, QString("English"));
    EXPECT_EQ(sub->Items()[1]->id, 11);
    // Placed at the main menu's right, level with the item.
    const RectLTRB m = menu.GetWindowRect();
    EXPECT_EQ(sub->GetWindowRect().left, m.right - 5);
    EXPECT_EQ(sub->GetWindowRect().top, m.top + menu.FindItem(110)->rect.top - 10);

    const int R = sub->Items()[1]->rect.Height();
    QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(10, 15 + R + R / 2));
    EXPECT_EQ(changes, QStringList{"English"});
    EXPECT_FALSE(sub->isVisible());
}

// The constructor gets no language callback here. Choosing English (1002, 11) loads it, so key 171
// reads "Brand new" and item 101 is relabelled. Chinese relabels it again, and the unknown id 12
// changes nothing.
TEST_F(MainMenuTest, WithoutAHostTheLanguageSwitchesHere)
{
    CMainMenuDlg menu(nullptr, &host);
    menu.OnItem(1001, 110);
    menu.OnItem(1002, 11);   // English
    EXPECT_EQ(GetLanguageText(171, "New File"), QString("Brand new"));
    EXPECT_EQ(menu.FindItem(101)->text, QString("Brand new"));
    menu.OnItem(1002, 10);   // Chinese
    EXPECT_EQ(menu.FindItem(101)->text, QString::fromUtf8("\u65b0\u5efa"));
    menu.OnItem(1002, 12);   // no such language: nothing
    EXPECT_EQ(menu.FindItem(101)->text, QString::fromUtf8("\u65b0\u5efa"));
}

// With no language files, the submenu still exists, with no items and a 40x28 frame.
TEST_F(MainMenuTest, NoLanguageFilesGivesAnEmptySubmenu)
{
    const QString empty = testsupport::scratchDir();
    SetProgramFolderForTests(empty);
    CMainMenuDlg menu(nullptr, &host);
    menu.OnItem(1001, 110);
    ASSERT_NE(menu.GetLanguageMenu(), nullptr);
    EXPECT_TRUE(menu.GetLanguageMenu()->Items().empty());
    EXPECT_EQ(menu.GetLanguageMenu()->GetWindowRect().Width(), 40);
    EXPECT_EQ(menu.GetLanguageMenu()->GetWindowRect().Height(), 28);
}

// The menu stays open while the keyboard moves to its submenu. Activating an unrelated window
// closes both.
TEST_F(MainMenuTest, FocusToTheSubmenuKeepsTheMenuClickingElsewhereClosesBoth)
{
    CMainMenuDlg menu(nullptr, &host);
    menu.MoveWindow(RectLTRB(100, 100, 101, 101));
    menu.Popup();
    menu.show();
    menu.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    menu.OnItem(1001, 110);
    CSubMenuDlg* sub = menu.GetLanguageMenu();
    sub->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sub));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(sub->isVisible());

    QWidget elsewhere;
    elsewhere.setGeometry(600, 400, 100, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(menu.isVisible());
}

// The submenu need not have had the keyboard: on this desktop showing it leaves the keyboard with
// the menu. Whatever hides the menu takes the submenu along, its window as well, or it would stay
// mapped over the board, unseen and unpainted.
TEST_F(MainMenuTest, WhateverHidesTheMenuHidesTheSubmenusWindowToo)
{
    // Each case names one way the menu is hidden and performs it.
    struct Case {
        const char* name;
        std::function<void(CMainMenuDlg&)> hideMenu;
    };
    const Case cases[] = {
        {"another window takes the keyboard",
         [](CMainMenuDlg&) {
             // The window is a local of the lambda. It is activated and checked while it exists,
             // and destroyed when the case's action ends.
             QWidget elsewhere;
             elsewhere.setGeometry(600, 400, 100, 100);
             elsewhere.show();
             elsewhere.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
         }},
        {"the menu is hidden", [](CMainMenuDlg& menu) { menu.hide(); }},
        {"an item is chosen",
         [](CMainMenuDlg& menu) {
             const RectLTRB item = menu.FindItem(101)->rect;
             QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(item.left + 5, (item.top + item.bottom) / 2));
         }},
    };
    for (const Case& c : cases) {
        CMainMenuDlg menu(nullptr, &host);
        menu.MoveWindow(RectLTRB(100, 100, 101, 101));
        menu.Popup();
        menu.show();
        menu.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&menu)) << c.name;
        menu.OnItem(1001, 110);
        CSubMenuDlg* sub = menu.GetLanguageMenu();
        // The check covers both the widget and its native window, since the window can stay
        // visible after the widget is hidden.
        ASSERT_TRUE(sub->isVisible() && sub->windowHandle()->isVisible()) << c.name;
        ASSERT_EQ(QApplication::activeWindow(), &menu) << c.name << ": the keyboard stays with the menu";
        c.hideMenu(menu);
        EXPECT_FALSE(menu.isVisible()) << c.name;
        EXPECT_FALSE(sub->isVisible()) << c.name;
        EXPECT_FALSE(sub->windowHandle()->isVisible()) << c.name << ": its window is left mapped";
        // Shown again, the menu comes without its submenu, which opens again on its item.
        menu.show();
        EXPECT_FALSE(sub->windowHandle()->isVisible()) << c.name;
        menu.OnItem(1001, 110);
        EXPECT_TRUE(sub->isVisible() && sub->windowHandle()->isVisible()) << c.name;
    }
}

// CloseToMenu hides only the submenu and makes the menu the active window again, and item 110
// still reopens the submenu afterwards.
TEST_F(MainMenuTest, TheSubmenuClosedAloneHandsTheKeyboardBackToTheMenu)
{
    CMainMenuDlg menu(nullptr, &host);
    menu.MoveWindow(RectLTRB(100, 100, 101, 101));
    menu.Popup();
    menu.show();
    menu.OnItem(1001, 110);
    CSubMenuDlg* sub = menu.GetLanguageMenu();
    sub->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sub));
    sub->CloseToMenu();
    EXPECT_FALSE(sub->isVisible());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&menu));
    // It opens again on its item.
    menu.OnItem(1001, 110);
    EXPECT_TRUE(sub->isVisible());
}

} // namespace
