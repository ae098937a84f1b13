/*
 * A main menu built from a fixed table of ids, language keys and fallback texts, plus a language
 * submenu listing the ".lng" files of the program folder. The main menu sizes its rows from the
 * measured text and forwards every choice to the host. For the Language item it also creates the
 * submenu once, places it beside that row and shows it. A submenu choice travels back through the
 * main menu's OnItem, which turns the item id into a language name. That name either goes to the
 * callback or is loaded here, after which the menu is rebuilt. The focus and hide handlers make
 * the two windows close together, except when Esc closes only the submenu.
 */
#include "MainMenuDlg.h"

#include "Folders.h"
#include "Language.h"

#include <QApplication>
#include <QTimer>

namespace {

// One row of the menu table: the command id, the language key of its text, the fallback text, and
// nonzero when the item opens a submenu.
struct MainMenuEntry {
    int id;
    int key;
    const char* text;
    int hasSubmenu;
};

const MainMenuEntry kMainMenu[] = {
    {101, 171, "New File", 0},  {102, 172, "Open File", 0},        {103, 173, "Import File", 0},
    {104, 174, "Save Page", 0}, {105, 175, "Save File", 0},        {106, 176, "Save as", 0},
    {107, 177, "Print this Page", 0}, {109, 179, "Send Email", 0}, {110, 180, "Language", 1},
    {115, 185, "User", 0},      {111, 181, "Setting", 0},          {112, 182, "Help", 0},
    {113, 183, "About\u2026", 0}, {114, 184, "Exit", 0},
};

// Language names: every regular file of the program folder ending exactly in ".lng",
// in name order.
QStringList LanguageNames()
{
    QStringList names;
    const QStringList files =
        SortedEntries(ProgramFolder(), {QStringLiteral("*.lng")}, QDir::Files | QDir::CaseSensitive);
    // Checks the exact suffix again and drops a file named only ".lng", which would give an empty
    // language name.
    for (const QString& file : files)
        if (file.endsWith(QLatin1String(".lng")) && file.size() > 4)
            names << file.left(file.size() - 4);
    return names;
}

} // namespace

CMainMenuDlg::CMainMenuDlg(QWidget* parent, IMenuEvent* host, std::function<void(const QString&)> changeLanguage)
    : CMenuDlg(parent), m_host(host), m_changeLanguage(std::move(changeLanguage))
{
    SetBackgroundImage(ProgramFolder() + QStringLiteral("/UI/Icon/MainMenuDlg.png"));
    SetFrameColor(Color(0, 0, 0, 0));
    SetFontSize(11.0f);
    SetMenuTag(kMenuTag);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    BuildItems();
}

CMainMenuDlg::~CMainMenuDlg() = default;

void CMainMenuDlg::BuildItems()
{
    RemoveAllItems();
    for (const MainMenuEntry& e : kMainMenu)
        AddItem(e.id, GetLanguageText(e.key, QString::fromUtf8(e.text)), e.hasSubmenu, 0, 1);
}

void CMainMenuDlg::Popup()
{
    // Rebuilt on every popup, so the texts follow any language change made since the last one.
    BuildItems();
    Layout();
}

void CMainMenuDlg::Layout()
{
    if (m_items.empty())
        return;
    const QSize measured = MeasureMenuItems(m_items, Font());
    // Worked case: 14 items measured 16 high give 20-pixel rows starting at y 20, and a window 14
    // * 20 + 32 = 312 tall and measured width + 60 wide.
    const int W = measured.width() + 60;
    const int R = measured.height() + 4;
    // Only the size changes; the window keeps its current top-left corner.
    m_windowRect = GetWindowRect();
    m_windowRect.right = m_windowRect.left + W;
    m_windowRect.bottom = m_windowRect.top + int(m_items.size()) * R + 32;
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->rect = RectLTRB(7, 20 + int(i) * R, W - 7, 20 + (int(i) + 1) * R);
    MoveWindow(m_windowRect);
    Render();
}

void CMainMenuDlg::OnItem(int menuTag, int itemId)
{
    if (menuTag == kMenuTag) {
        if (itemId == kLanguageItem) {
            const MenuItem* item = FindItem(kLanguageItem);
            const RectLTRB me = GetWindowRect();
            const int x = me.right - 5;
            // The submenu opens 5 pixels inside the menu's right edge and 10 pixels above the
            // Language row's top, in screen coordinates.
            const int y = me.top + (item ? item->rect.top : 0) - 10;
            if (!m_languageMenu) {
                m_languageMenu = std::make_unique<CSubMenuDlg>(this);
                // Laid out only at creation, since its list of languages is read once in its
                // constructor and never changes.
                m_languageMenu->Layout();
            }
            const RectLTRB sub = m_languageMenu->GetWindowRect();
            m_languageMenu->MoveWindow(RectLTRB(x, y, x + sub.Width(), y + sub.Height()));
            m_languageMenu->show();
            m_languageMenu->Render();
            SetSubMenu(m_languageMenu.get());
        }
        // The host hears of every main-menu item, Language included.
        if (m_host)
            m_host->OnMenu(kMenuTag, itemId);
    } else if (menuTag == CSubMenuDlg::kMenuTag && m_languageMenu) {
        // Submenu ids start at kFirstId, so id 12 is the third language; ids outside the list do
        // nothing.
        const int index = itemId - CSubMenuDlg::kFirstId;
        const QStringList& names = m_languageMenu->Languages();
        if (index < 0 || index >= names.size())
            return;
        const QString name = names[index];
        if (m_changeLanguage) {
            m_changeLanguage(name);
        } else {
            // Without a callback the language is loaded here and the menu rebuilt, so its texts
            // switch at once.
            LoadLangFile(name);
            Popup();
        }
    }
}

void CMainMenuDlg::OnKillFocus()
{
    // The focus moving to the language submenu keeps the menu open.
    QWidget* next = QApplication::activeWindow();
    if (!m_languageMenu || next != m_languageMenu.get())
        hide();
    CMenuDlg::OnKillFocus();
}

void CMainMenuDlg::hideEvent(QHideEvent* e)
{
    // A window does not go with the window it belongs to: the submenu would stay mapped
    // over the board, unpainted and unseen, however the menu went.
    if (m_languageMenu)
        m_languageMenu->hide();
    CMenuDlg::hideEvent(e);
}

CSubMenuDlg::CSubMenuDlg(CMainMenuDlg* parentMenu) : CMenuDlg(parentMenu), m_parentMenu(parentMenu)
{
    SetBackgroundImage(ProgramFolder() + QStringLiteral("/UI/Icon/SubMenuDlg.png"));
    SetFrameColor(Color(0, 0, 0, 0));
    SetFontSize(11.0f);
    SetMenuTag(kMenuTag);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_skinEndSplit = 10;
    m_languages = LanguageNames();
    for (int i = 0; i < m_languages.size(); ++i)
        AddItem(kFirstId + i, m_languages[i], 0, 0, 1);
}

void CSubMenuDlg::Layout()
{
    const QSize measured = MeasureMenuItems(m_items, Font());
    const int W = measured.width() + 40;
    // With no language files the rows are zero high and the window is only its 28-pixel frame.
    const int R = m_items.empty() ? 0 : measured.height() + 4;
    m_windowRect = GetWindowRect();
    m_windowRect.right = m_windowRect.left + W;
    m_windowRect.bottom = m_windowRect.top + int(m_items.size()) * R + 28;
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->rect = RectLTRB(6, 15 + int(i) * R, W - 6, 15 + (int(i) + 1) * R);
    MoveWindow(m_windowRect);
    Render();
}

void CSubMenuDlg::OnItem(int menuTag, int itemId)
{
    // Choices are forwarded to the main menu, which owns the language change.
    if (menuTag == kMenuTag && m_parentMenu)
        m_parentMenu->OnItem(kMenuTag, itemId);
}

void CSubMenuDlg::OnKillFocus()
{
    hide();
    // Back to the main menu unless the focus went somewhere else: then both close.
    if (m_parentMenu && !m_closingToMenu && QApplication::activeWindow() != m_parentMenu)
        m_parentMenu->hide();
    CMenuDlg::OnKillFocus();
}

void CSubMenuDlg::CloseToMenu()
{
    // The window system hands the keyboard on later than the submenu loses it: by then
    // nothing is active, which would read as a click elsewhere and close the menu too.
    m_closingToMenu = true;
    // The flag covers only the hide call, so a kill-focus handled inside it leaves the main menu
    // open.
    hide();
    m_closingToMenu = false;
    // The menu gets the keyboard back only if it is still shown.
    if (m_parentMenu && m_parentMenu->isVisible())
        m_parentMenu->activateWindow();
}
