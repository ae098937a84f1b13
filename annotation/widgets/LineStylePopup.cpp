/*
 * A popup with two pages that share seven row rectangles. HitTest turns a point into a code, and
 * the press, move and release handlers keep that code as the hot item. A release either switches
 * the page or applies the row's index to the target as a dash or cap kind. PaintOver lays the cap
 * page's own skin over the base one. When the current page's skin is missing it outlines and
 * numbers the rows. It also writes the translated tab captions and tints the hot row.
 */
#include "LineStylePopup.h"

#include "Language.h"
#include "SkinImage.h"

#include <QPainter>

const RectLTRB CLineStyleDlg::kStyleTab(65, 11, 126, 30);
const RectLTRB CLineStyleDlg::kCapTab(6, 11, 66, 30);
const RectLTRB CLineStyleDlg::kRows[7] = {
    RectLTRB(7, 33, 124, 56),   RectLTRB(7, 56, 124, 79),   RectLTRB(7, 79, 124, 102),  RectLTRB(7, 102, 124, 125),
    RectLTRB(7, 125, 124, 148), RectLTRB(7, 148, 124, 172), RectLTRB(7, 172, 124, 194),
};

CLineStyleDlg::CLineStyleDlg(QWidget* parent, IPenAttributes* target)
    : CPenPopup(parent, target, QStringLiteral("LineStyleDlg.png"), QSize(131, 200)),
      m_capSkin(LoadSkinImage(IconPath(QStringLiteral("LineCapDlg.png"))))
{
}

int CLineStyleDlg::HitTest(int x, int y) const
{
    if (kStyleTab.PtInRect({x, y}))
        return 1;
    if (kCapTab.PtInRect({x, y}))
        return 9;
    for (int i = 0; i < 7; ++i)
        if (kRows[i].PtInRect({x, y}))
            return (m_page == 0 ? 2 : 10) + i;
    return 0;
}

void CLineStyleDlg::OnLButtonDown(int x, int y)
{
    m_hot = HitTest(x, y);
    if (m_hot != 0)
        Render();
    // Set whatever was hit, so after any press the moves keep updating the hot item until release
    // or focus loss.
    m_pressed = 1;
}

void CLineStyleDlg::OnMouseMove(int x, int y)
{
    if (!m_pressed)
        return;
    const int hit = HitTest(x, y);
    if (hit != m_hot) {
        m_hot = hit;
        Render();
    }
}

void CLineStyleDlg::OnLButtonUp(int x, int y)
{
    m_hot = HitTest(x, y);
    m_pressed = 0;
    if (m_hot == 0)
        return;
    if (m_hot == 1)
        m_page = 0;
    else if (m_hot == 9)
        m_page = 1;
    else if (m_target && m_hot <= 8)
        m_target->ApplyDashKind(m_hot - 2);
    else if (m_target)
        m_target->ApplyCapKind(m_hot - 10);
    Render();
}

void CLineStyleDlg::OnKillFocus()
{
    // Clears the press so that moves after focus returns do not track a hot item.
    m_pressed = 0;
    CPenPopup::OnKillFocus();
}

void CLineStyleDlg::PaintOver(QPainter& g)
{
    if (m_page == 1)
        PaintSkin(g, m_capSkin);
    const bool plain = m_page == 0 ? !HasSkin() : m_capSkin.isNull();
    if (plain) {
        g.setPen(QPen(QColor(150, 150, 150), 1));
        g.setBrush(Qt::NoBrush);
        g.drawRect(kStyleTab.toQRect());
        g.drawRect(kCapTab.toQRect());
        for (const RectLTRB& row : kRows) {
            g.drawRect(row.toQRect());
        }
        for (int i = 0; i < 7; ++i)
            DrawTextInRect(g, Color(255, 0, 0, 0), QString::number(i), 9.0f, kRows[i], true);
    }
    const Color black(255, 0, 0, 0);
    DrawTextInRect(g, black, GetLanguageText(133, QStringLiteral("Line Style")), 9.0f, kStyleTab, false);
    DrawTextInRect(g, black, GetLanguageText(134, QStringLiteral("Line Cap")), 9.0f, kCapTab, false);
    // Only row codes are tinted; the tab codes 1 and 9 and the empty code 0 leave every row plain.
    if ((m_hot >= 2 && m_hot <= 8) || (m_hot >= 10 && m_hot <= 16)) {
        const int row = m_hot <= 8 ? m_hot - 2 : m_hot - 10;
        g.fillRect(kRows[row].toQRect(), QColor(234, 213, 162, 120));
    }
}
