/*
 * Implements the menu window. Layout measures the added items, stacks them into equal rows, sizes
 * and moves the window, and renders. Render paints into an ARGB image and pushes it to the layered
 * window after every state change. Qt mouse events feed the OnLButtonDown, OnMouseMove and
 * OnLButtonUp handlers. These track the hovered row and call the virtual OnItem with the menu tag:
 * for submenu rows on hover or press, and for enabled rows on release. Item rectangles are in
 * window coordinates, so items are painted with origin (0, 0).
 */
#include "MenuDlg.h"

#include "DrawingHelpers.h"
#include "SkinImage.h"

#include <QMouseEvent>

CMenuDlg::CMenuDlg(QWidget* parent) : LayeredWindow(parent, Qt::Tool)
{
    // Only the hover fill is set here; text, background and frame keep the MenuColors defaults.
    m_colors.hover = Color(255, 234, 213, 162);
}

CMenuDlg::~CMenuDlg() = default;

void CMenuDlg::AddItem(int id, const QString& text, int hasSubmenu, int checked, int enabled)
{
    m_items.push_back(MenuItem::Make(id, text, hasSubmenu, checked, enabled));
}

// Returns the first item with the id, or nullptr. The item stays owned by m_items and is destroyed
// by RemoveAllItems.
MenuItem* CMenuDlg::FindItem(int id) const
{
    for (const auto& item : m_items)
        if (item->id == id)
            return item.get();
    return nullptr;
}

void CMenuDlg::SetBackgroundImage(const QString& path)
{
    m_background = LoadSkinImage(path);
}

void CMenuDlg::HideSubMenu()
{
    if (m_submenu)
        m_submenu->hide();
}

int CMenuDlg::HitTest(int x, int y)
{
    // Sets m_hoverIndex as a side effect. A miss returns 0, so an item with id 0 cannot be told
    // from a miss by the return value alone.
    m_hoverIndex = HitMenuItem(m_items, x, y);
    return m_hoverIndex >= 0 ? m_items[size_t(m_hoverIndex)]->id : 0;
}

void CMenuDlg::Render()
{
    // The rectangle is read again on every render, so the frame matches the window's current size.
    m_windowRect = GetWindowRect();
    QImage frame = CreateArgbBitmap(m_windowRect.Width(), m_windowRect.Height());
    if (frame.isNull())
        return;
    {
        // The painter lives in its own scope so it ends before the image is handed to
        // UpdateLayered.
        QPainter painter(&frame);
        Paint(painter);
    }
    UpdateLayered(this, frame);
}

void CMenuDlg::Paint(QPainter& painter)
{
    // With no items, neither the background nor any rows are drawn.
    if (m_items.empty())
        return;
    const int W = m_windowRect.Width();
    const int H = m_windowRect.Height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!m_background.isNull()) {
        // For a 200 by 120 window, the splits passed are 15, 40, 185 and 80.
        DrawImageNineGrid(painter, m_background, RectLTRB(0, 0, W, H), m_skinSideSplit, m_skinEndSplit,
                          W - m_skinSideSplit, H - m_skinEndSplit);
    } else {
        painter.fillRect(QRect(0, 0, W, H), m_colors.background.toQColor());
        painter.setPen(QPen(m_colors.frame.toQColor(), 1.0));
        painter.drawRect(QRect(0, 0, W - 1, H - 1));
    }
    // State is restored before the rows are drawn; PaintMenuItems sets its own hints.
    painter.restore();
    PaintMenuItems(painter, m_items, m_hoverIndex, Font(), m_colors, QPoint(0, 0), -1);
}

void CMenuDlg::Layout()
{
    if (m_items.empty())
        return;
    // Every row is as tall as the first item's text plus 4. The extra 40 in width leaves room for
    // the 20-pixel text inset and the submenu triangle.
    const QSize measured = MeasureMenuItems(m_items, Font());
    const int W = measured.width() + 40;
    const int R = measured.height() + 4;
    m_windowRect = GetWindowRect();
    m_windowRect.right = m_windowRect.left + W;
    // Example: three items with text height 16 give R = 20, rows 1–21, 21–41 and 41–61, and a
    // window height of 62.
    m_windowRect.bottom = m_windowRect.top + int(m_items.size()) * R + 2;
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->rect = RectLTRB(0, 1 + int(i) * R, W, 1 + (int(i) + 1) * R);
    MoveWindow(m_windowRect);
    Render();
}

void CMenuDlg::OnLButtonDown(int x, int y)
{
    m_pressed = 1;
    const int id = HitTest(x, y);
    m_lastItemId = id;
    // Pressing a submenu row reports it at once; other rows are reported only on release.
    if (m_hoverIndex >= 0 && m_items[size_t(m_hoverIndex)]->hasSubmenu)
        OnItem(m_menuTag, id);
    Render();
}

void CMenuDlg::OnMouseMove(int x, int y)
{
    const int index = HitMenuItem(m_items, x, y);
    // Moving off all rows, or within the same row, changes nothing, so the last hovered row stays
    // lit.
    if (index < 0 || index == m_hoverIndex)
        return;
    m_hoverIndex = index;
    const MenuItem* item = m_items[size_t(index)].get();
    if (item->hasSubmenu && item->enabled)
        OnItem(m_menuTag, item->id);
    else
        HideSubMenu();
    Render();
}

void CMenuDlg::OnLButtonUp(int x, int y)
{
    m_pressed = 0;
    // Hover is cleared first so a release outside every row leaves none; HitTest sets it again
    // when the release is on a row.
    m_hoverIndex = -1;
    const int id = HitTest(x, y);
    m_lastItemId = id;
    if (m_hoverIndex < 0)
        return;
    const MenuItem* item = m_items[size_t(m_hoverIndex)].get();
    const int enabled = item->enabled;
    // A submenu row keeps the menu on screen; any other row hides the menu before OnItem runs.
    if (item->hasSubmenu)
        Render();
    else
        hide();
    // A disabled row closes the menu without reporting a choice.
    if (enabled)
        OnItem(m_menuTag, id);
}

void CMenuDlg::OnKillFocus()
{
    m_pressed = 0;
}

void CMenuDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(int(e->position().x()), int(e->position().y()));
}

void CMenuDlg::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(int(e->position().x()), int(e->position().y()));
}

void CMenuDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(int(e->position().x()), int(e->position().y()));
}

bool CMenuDlg::event(QEvent* e)
{
    // Deactivation goes to the virtual OnKillFocus, then to the base handling.
    if (e->type() == QEvent::WindowDeactivate)
        OnKillFocus();
    return LayeredWindow::event(e);
}

void CMenuDlg::showEvent(QShowEvent* e)
{
    LayeredWindow::showEvent(e);
    // Rendered after the base show so the first frame uses the window's current rectangle.
    Render();
}
