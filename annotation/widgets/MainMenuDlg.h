#pragma once
// The main menu below the toolbar's menu button and its language submenu.

#include "MenuDlg.h"

#include <QStringList>

#include <functional>
#include <memory>

class CSubMenuDlg;

class CMainMenuDlg : public CMenuDlg {
    Q_OBJECT
public:
    static constexpr int kMenuTag = 1001;
    static constexpr int kLanguageItem = 110;

    // host receives every choice; changeLanguage gets the chosen language's name (without
    // one, the language file is made current here and the menu rebuilt).
    CMainMenuDlg(QWidget* parent, IMenuEvent* host, std::function<void(const QString&)> changeLanguage = {});
    ~CMainMenuDlg() override;

    // Rebuilds the items in the current language, lays out and renders.
    void Popup();
    void Layout() override;
    void OnItem(int menuTag, int itemId) override;
    void OnKillFocus() override;

    CSubMenuDlg* GetLanguageMenu() const { return m_languageMenu.get(); }

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void BuildItems();

    IMenuEvent* m_host = nullptr;
    std::function<void(const QString&)> m_changeLanguage;
    std::unique_ptr<CSubMenuDlg> m_languageMenu;
};

class CSubMenuDlg : public CMenuDlg {
    Q_OBJECT
public:
    static constexpr int kMenuTag = 1002;
    static constexpr int kFirstId = 10;

    explicit CSubMenuDlg(CMainMenuDlg* parentMenu);

    void Layout() override;
    void OnItem(int menuTag, int itemId) override;
    void OnKillFocus() override;
    // Hides the submenu alone (Esc on it): the menu stays and has the keyboard again.
    void CloseToMenu();
    // The language names, in name order, read when the submenu was made.
    const QStringList& Languages() const { return m_languages; }

private:
    CMainMenuDlg* m_parentMenu = nullptr;
    QStringList m_languages;
    bool m_closingToMenu = false;
};
