/*
 * Pops up a 256 by 180 panel of 44 fixed cells. Codes 1 to 20 are pen swatches, 21 asks the colour
 * dialog for the pen, and 22 loads a picture as a texture. Codes 23 to 42, 43 and 44 do the same
 * on the right for the fill colour and the selected object's image. CellRect maps a code to its
 * rectangle, and HitTest scans those rectangles to turn a release point into a code. OnLButtonUp
 * then runs that code against the IPenAttributes target and always hides the popup. PaintOver
 * labels the cells and, when no skin is loaded, draws them itself.
 */
#include "ColorPopup.h"

#include "BaseHelpers.h"
#include "Folders.h"
#include "Language.h"

#include <QPainter>

namespace {

// Pixel spans (left, right) of the five swatch columns; a swatch's column is its palette index mod
// 5.
constexpr int kColumnsLeft[5][2] = {{11, 30}, {33, 52}, {55, 74}, {77, 96}, {99, 118}};
constexpr int kColumnsRight[5][2] = {{137, 156}, {159, 179}, {182, 200}, {203, 222}, {225, 244}};
// Pixel spans (top, bottom) of the four swatch rows, shared by both halves; the row is the palette
// index divided by 5.
constexpr int kRowSpans[4][2] = {{38, 56}, {59, 78}, {81, 100}, {103, 122}};

} // namespace

// Indexed by palette position minus one, so each entry serves both the left code n and the right
// code n + 22.
const Color CColorSettingDlg::kPalette[20] = {
    Color(255, 6, 7, 7),       Color(255, 90, 90, 91),    Color(255, 129, 130, 130), Color(255, 175, 175, 176),
    Color(255, 255, 255, 255), Color(255, 236, 34, 42),   Color(255, 253, 241, 7),   Color(255, 39, 178, 81),
    Color(255, 6, 164, 232),   Color(255, 67, 76, 205),   Color(255, 164, 77, 166),  Color(255, 253, 175, 202),
    Color(255, 237, 227, 178), Color(255, 181, 229, 35),  Color(255, 154, 217, 234), Color(255, 114, 148, 191),
    Color(255, 199, 191, 231), Color(255, 137, 6, 28),    Color(255, 253, 129, 45),  Color(255, 253, 201, 21),
};

// The skin picture name and the fixed 256 by 180 size go to the base popup. Every cell rectangle
// below fits inside that size, with right edges up to 244 and bottoms up to 170.
CColorSettingDlg::CColorSettingDlg(QWidget* parent, IPenAttributes* target)
    : CPenPopup(parent, target, QStringLiteral("ColorDlg.png"), QSize(256, 180))
{
}

RectLTRB CColorSettingDlg::CellRect(int code)
{
    if (code >= 1 && code <= 20) {
        const int n = code - 1;
        // For code 7, n is 6, giving column 6 % 5 = 1 ({33, 52}) and row 6 / 5 = 1 ({59, 78}), so
        // the rectangle is (33, 59, 52, 78).
        return RectLTRB(kColumnsLeft[n % 5][0], kRowSpans[n / 5][0], kColumnsLeft[n % 5][1], kRowSpans[n / 5][1]);
    }
    if (code == 21)
        return RectLTRB(11, 125, 118, 146);
    if (code == 22)
        return RectLTRB(11, 149, 118, 170);
    if (code >= 23 && code <= 42) {
        const int n = code - 23;
        // For code 30, n is 7, giving column 2 ({182, 200}) and row 1, so the rectangle is (182,
        // 59, 200, 78).
        return RectLTRB(kColumnsRight[n % 5][0], kRowSpans[n / 5][0], kColumnsRight[n % 5][1], kRowSpans[n / 5][1]);
    }
    if (code == 43)
        return RectLTRB(137, 125, 243, 146);
    if (code == 44)
        return RectLTRB(137, 149, 243, 170);
    // Codes outside 1 to 44 get a default-constructed rectangle; HitTest never asks for one.
    return RectLTRB();
}

int CColorSettingDlg::HitTest(int x, int y)
{
    // The scan runs in code order and stops at the first cell holding the point. A point in a gap
    // between cells, such as x = 125, falls through to 0.
    for (int code = 1; code <= 44; ++code)
        if (CellRect(code).PtInRect({x, y}))
            return code;
    return 0;
}

const QString& CColorSettingDlg::PictureFilter()
{
    // The filter is a function-local static, so it is built once and the same reference is handed
    // to every call.
    static const QString filter = QStringLiteral(
        "(ImageFile)|*.bmp;*.jpg;*.jpeg;*.gif;*.tif;*.emf;*.png;*.wmf\t\t   |(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.gif)|*.gif|"
        "(*.tif)|*.tif|(*.emf)\t\t   |*.emf|(*.png)|*.png|(*.wmf)|*.wmf||");
    return filter;
}

void CColorSettingDlg::OnLButtonUp(int x, int y)
{
    // The hit is stored even when it is 0, so GetLastCell reports a miss as 0.
    m_lastCell = HitTest(x, y);
    if (m_lastCell != 0)
        RunCell(m_lastCell);
    // The popup hides on every release, whether or not a cell was hit.
    hide();
}

std::unique_ptr<QImage> CColorSettingDlg::ChoosePicture()
{
    // With no target there is nowhere to ask for files or to read the picture, so nothing is
    // chosen.
    if (!m_target)
        return nullptr;
    const QStringList files = m_target->AskObjectFiles(ProgramFolder() + QStringLiteral("/pic"), PictureFilter());
    if (files.isEmpty())
        return nullptr;
    // Only the first of the returned files is read.
    return m_target->ReadPicture(files.front());
}

void CColorSettingDlg::RunCell(int code)
{
    if (!m_target)
        return;
    if (code <= 20 || (code >= 23 && code <= 42)) {
        // Left codes map to index code - 1 and right codes to code - 23. Code 25, for example,
        // takes kPalette[2], the same colour as left code 3.
        m_colour = kPalette[code <= 20 ? code - 1 : code - 23];
        if (code <= 20)
            m_target->SetPenColor(m_colour);
        else
            m_target->SetFillColor(m_colour);
        return;
    }
    if (code == 21 || code == 43) {
        Color chosen(255, 0, 0, 0);
        if (!m_target->AskColor(chosen))
            return;
        // Only the low 24 bits that the dialog returns are kept, as the three colour components.
        // The first argument is rebuilt as 255, as in every palette entry.
        m_colour = Color(255, (chosen.argb >> 16) & 0xFF, (chosen.argb >> 8) & 0xFF, chosen.argb & 0xFF);
        if (code == 21)
            m_target->SetPenColor(m_colour);
        else
            m_target->SetFillColor(m_colour);
        return;
    }
    // This step is reached only by codes 22 and 44 (and any other code not matched above). It
    // returns early when the target declines the file dialog or no file is chosen.
    const std::unique_ptr<QImage> picture = ChoosePicture();
    if (!picture)
        return;
    // The picture is owned here and freed when this method returns. The target receives only the
    // raw pointer for the duration of the call.
    if (code == 22)
        m_target->SetTextureOfSelected(picture.get());
    else
        m_target->SetImageOfSelected(picture.get());
}

void CColorSettingDlg::PaintOver(QPainter& g)
{
    // Swatches get their palette colour as fill; the four button cells get a flat light grey.
    if (!HasSkin()) {
        // The plain box draws the swatches the skin would carry.
        g.setPen(QPen(QColor(150, 150, 150), 1));
        for (int code = 1; code <= 44; ++code) {
            const RectLTRB r = CellRect(code);
            const bool swatch = code <= 20 || (code >= 23 && code <= 42);
            g.setBrush(swatch ? kPalette[code <= 20 ? code - 1 : code - 23].toQColor() : QColor(230, 230, 230));
            g.drawRect(r.toQRect());
        }
    }
    const Color black(255, 0, 0, 0);
    // Each label comes from the language file by id, with the given text as fallback. The two
    // headings sit above the left and right halves.
    const QString more = GetLanguageText(222, QStringLiteral("MoreColor"));
    const QString texture = GetLanguageText(223, QStringLiteral("TextureImage"));
    DrawTextInRect(g, black, GetLanguageText(220, QStringLiteral("ForeColor")), 9.0f, RectLTRB(16, 10, 120, 28), false);
    DrawTextInRect(g, black, GetLanguageText(221, QStringLiteral("BackColor")), 9.0f, RectLTRB(135, 10, 244, 28),
                   false);
    // The button labels are drawn into the same rectangles that HitTest uses, so the text and the
    // click area match.
    DrawTextInRect(g, black, more, 9.0f, CellRect(21), true);
    DrawTextInRect(g, black, more, 9.0f, CellRect(43), true);
    DrawTextInRect(g, black, texture, 9.0f, CellRect(22), true);
    DrawTextInRect(g, black, texture, 9.0f, CellRect(44), true);
}
