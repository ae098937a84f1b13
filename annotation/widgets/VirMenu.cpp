/*
 * Holds owned menu items, lays them out as equal rows from the point given to Show, and turns
 * pointer events into IMenuEvent calls tagged with m_menuTag. HitTest also records the hovered
 * row, which press, release and Paint rely on. A press beside the items hides the menu; pressing a
 * submenu item or hovering an enabled one asks the sink to open it; a release on an item chooses
 * it.
 */
#include "VirMenu.h"

#include "DrawingHelpers.h"

CVirMenu::CVirMenu(IMenuEvent* sink) : m_sink(sink)
{
    m_colors.hover = Color(255, 239, 213, 162);
}

CVirMenu::~CVirMenu() = default;

void CVirMenu::AddItem(int id, const QString& text, int hasSubmenu, int checked, int enabled)
{
    m_items.push_back(MenuItem::Make(id, text, hasSubmenu, checked, enabled));
}

void CVirMenu::RemoveItem(int id)
{
    // Removes only the first item with that id, while SetItemChecked changes every match.
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->id == id) {
            m_items.erase(it);
            return;
        }
    }
}

MenuItem* CVirMenu::FindItem(int id) const
{
    for (const auto& item : m_items)
        if (item->id == id)
            return item.get();
    return nullptr;
}

void CVirMenu::SetItemChecked(int id, int checked)
{
    for (const auto& item : m_items)
        if (item->id == id)
            item->checked = checked;
}

void CVirMenu::Show(int x, int y)
{
    m_visible = 1;
    // Right and bottom move before left and top, while Width and Height still read the old
    // corners; Layout then sets the real size.
    m_rect.right = x + m_rect.Width();
    m_rect.bottom = y + m_rect.Height();
    m_rect.left = x;
    m_rect.top = y;
    Layout();
}

void CVirMenu::CreateSubMenu(std::unique_ptr<CVirMenu>& slot)
{
    // Assigning the slot destroys the menu it held; m_submenu stays valid only while the caller's
    // slot keeps the new one.
    slot = std::make_unique<CVirMenu>(m_sink);
    m_submenu = slot.get();
}

void CVirMenu::HideSubMenu()
{
    if (m_submenu)
        m_submenu->SetVisible(0);
}

void CVirMenu::Layout()
{
    if (m_items.empty()) {
        m_visible = 0;
        return;
    }
    const QSize measured = MeasureMenuItems(m_items, MenuFont(m_fontSize));
    // Width is the widest item plus 40 and each row the text height plus 4, with 1 px above the
    // first row: three rows of 16 px text make R 20 and a height of 62.
    const int W = measured.width() + 40;
    const int R = measured.height() + 4;
    m_rect.right = m_rect.left + W;
    m_rect.bottom = m_rect.top + int(m_items.size()) * R + 2;
    for (size_t i = 0; i < m_items.size(); ++i) {
        m_items[i]->rect = RectLTRB(m_rect.left, m_rect.top + 1 + int(i) * R, m_rect.right,
                                    m_rect.top + 1 + (int(i) + 1) * R);
    }
    if (m_sink)
        m_sink->Redraw();
}

int CVirMenu::HitTest(int x, int y)
{
    m_hoverIndex = HitMenuItem(m_items, x, y);
    // An item with id 0 cannot be told apart from a miss.
    return m_hoverIndex >= 0 ? m_items[size_t(m_hoverIndex)]->id : 0;
}

int CVirMenu::OnLButtonDown(int x, int y)
{
    if (!m_visible)
        return 0;
    const int id = HitTest(x, y);
    m_lastItemId = id;
    // A press beside the items closes the menu.
    if (id == 0) {
        m_visible = 0;
        if (m_sink)
            m_sink->Redraw();
        return 0;
    }
    const MenuItem* item = m_items[size_t(m_hoverIndex)].get();
    if (item->hasSubmenu && m_sink)
        m_sink->OnMenu(m_menuTag, id);
    if (m_sink)
        m_sink->Redraw();
    return id;
}

int CVirMenu::OnMouseMove(int x, int y)
{
    if (!m_visible)
        return 0;
    const int index = HitMenuItem(m_items, x, y);
    if (index < 0)
        return 0;
    if (index == m_hoverIndex)
        return 1;
    m_hoverIndex = index;
    const MenuItem* item = m_items[size_t(index)].get();
    if (item->hasSubmenu && item->enabled) {
        if (m_sink)
            m_sink->OnMenu(m_menuTag, item->id);
    } else {
        HideSubMenu();
    }
    if (m_sink)
        m_sink->Redraw();
    return 1;
}

int CVirMenu::OnLButtonUp(int x, int y)
{
    m_hoverIndex = -1;
    if (!m_visible)
        return 0;
    const int id = HitTest(x, y);
    m_lastItemId = id;
    if (id == 0)
        return 0;
    const MenuItem* item = m_items[size_t(m_hoverIndex)].get();
    // A submenu item keeps the menu open; the redraw runs before OnMenu, and a disabled item still
    // closes the menu but sends no event.
    if (!item->hasSubmenu)
        m_visible = 0;
    if (m_sink)
        m_sink->Redraw();
    if (item->enabled && m_sink)
        m_sink->OnMenu(m_menuTag, id);
    return 1;
}

void CVirMenu::Paint(QPainter& painter)
{
    if (m_items.empty() || !m_visible)
        return;
    const int W = m_rect.Width();
    const int H = m_rect.Height();
    painter.save();
    painter.translate(m_rect.left, m_rect.top);
    painter.fillRect(QRect(0, 0, W, H), m_colors.background.toQColor());
    painter.setPen(QPen(m_colors.frame.toQColor(), 1.0));
    painter.drawRect(QRect(0, 0, W, H));
    PaintMenuItems(painter, m_items, m_hoverIndex, MenuFont(m_fontSize), m_colors,
                   QPoint(m_rect.left, m_rect.top), 10);
    painter.restore();
}
