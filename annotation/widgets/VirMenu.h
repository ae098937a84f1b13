#pragma once
// Windowless popup menu painted by its owner over the page; it takes the pointer before
// the page does and reports choices through IMenuEvent.

#include "MenuPainting.h"

class CVirMenu {
public:
    explicit CVirMenu(IMenuEvent* sink);
    virtual ~CVirMenu();
    CVirMenu(const CVirMenu&) = delete;
    CVirMenu& operator=(const CVirMenu&) = delete;

    virtual void Paint(QPainter& painter);
    virtual int OnLButtonDown(int x, int y);
    virtual int OnMouseMove(int x, int y);
    virtual int OnLButtonUp(int x, int y);

    void AddItem(int id, const QString& text, int hasSubmenu, int checked, int enabled);
    void RemoveItem(int id);
    void RemoveAllItems() { m_items.clear(); }
    MenuItem* FindItem(int id) const;
    void SetItemChecked(int id, int checked);
    void SetMenuTag(int tag) { m_menuTag = tag; }
    RectLTRB GetRect() const { return m_rect; }
    void SetVisible(int visible) { m_visible = visible; }
    int IsVisible() const { return m_visible; }
    void Show(int x, int y);
    // Replaces the menu the caller's slot holds with a new one of the same sink; the
    // caller owns it, this menu only points at it.
    void CreateSubMenu(std::unique_ptr<CVirMenu>& slot);
    void HideSubMenu();

    int GetHoverIndex() const { return m_hoverIndex; }
    int GetLastItemId() const { return m_lastItemId; }
    const MenuItemList& Items() const { return m_items; }
    void SetFontSize(float size) { m_fontSize = size; }

private:
    void Layout();
    int HitTest(int x, int y);

    int m_menuTag = 0;
    int m_hoverIndex = -1;
    float m_fontSize = 12.0f;
    RectLTRB m_rect;
    MenuColors m_colors;
    int m_lastItemId = 0;
    int m_visible = 0;
    CVirMenu* m_submenu = nullptr;
    IMenuEvent* m_sink = nullptr;
    MenuItemList m_items;
};
