/*
 * Declares a layered tool window that owns its MenuItem rows and tracks the hover index, the last
 * item id and a press flag. Subclasses override OnItem to act on choices, and may override Paint,
 * Render, Layout and OnKillFocus. Callers add items, optionally set the skin, font size and tag,
 * then call Layout to give the rows their rectangles and the window its size.
 */
#pragma once
// Base of the popup menus that are windows of their own: items over an optional skin,
// pointer tracking, and a choice reported through the virtual OnItem.

#include "LayeredWindow.h"
#include "MenuPainting.h"

class CMenuDlg : public LayeredWindow {
    Q_OBJECT
public:
    explicit CMenuDlg(QWidget* parent = nullptr);
    ~CMenuDlg() override;

    virtual void Paint(QPainter& painter);
    virtual void Render();
    // By default a choice is ignored.
    virtual void OnItem(int menuTag, int itemId) { (void)menuTag; (void)itemId; }
    virtual void Layout();

    void AddItem(int id, const QString& text, int hasSubmenu, int checked, int enabled);
    // Resetting hover keeps any stale index from pointing into the emptied list.
    void RemoveAllItems() { m_items.clear(); m_hoverIndex = -1; }
    MenuItem* FindItem(int id) const;
    void SetBackgroundImage(const QString& path);
    void SetMenuTag(int tag) { m_menuTag = tag; }
    int GetMenuTag() const { return m_menuTag; }
    void SetFontSize(float size) { m_fontSize = size; }
    void SetFrameColor(Color color) { m_colors.frame = color; }
    // Not owned; this class only ever hides it.
    void SetSubMenu(QWidget* submenu) { m_submenu = submenu; }
    QWidget* GetSubMenu() const { return m_submenu; }
    void HideSubMenu();

    // The handlers of the window's pointer messages, in client coordinates.
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    virtual void OnKillFocus();

    const MenuItemList& Items() const { return m_items; }
    int GetHoverIndex() const { return m_hoverIndex; }
    // The id under the pointer at the last press or release, 0 if none.
    int GetLastItemId() const { return m_lastItemId; }
    // 1 from a left press until release or deactivation.
    int IsPressed() const { return m_pressed; }
    // The window rectangle as last read by Layout or Render.
    const RectLTRB& GetMenuWindowRect() const { return m_windowRect; }
    bool HasSkin() const { return !m_background.isNull(); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    int HitTest(int x, int y);
    QFont Font() const { return MenuFont(m_fontSize); }

    QImage m_background;
    MenuItemList m_items;
    QWidget* m_submenu = nullptr;
    RectLTRB m_windowRect;
    int m_menuTag = 0;
    int m_hoverIndex = -1;
    // Point size of the Tahoma menu font.
    float m_fontSize = 12.0f;
    int m_lastItemId = 0;
    int m_pressed = 0;
    MenuColors m_colors;
    // Split distances in pixels that Paint passes to DrawImageNineGrid for the skin.
    int m_skinSideSplit = 15;
    int m_skinEndSplit = 40;
};
