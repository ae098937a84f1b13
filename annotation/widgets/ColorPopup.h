#pragma once
// The colour popup: the pen colour on the left, the fill or page colour on the right, each
// with 20 swatches of its skin, the system colour dialog and a picture. A release applies
// the cell under it and hides the popup.

#include "PenPopup.h"

class CColorSettingDlg : public CPenPopup {
    Q_OBJECT
public:
    // Palette position n (1 to 20) as red, green, blue: code n on the left, n + 22 on the right.
    static const Color kPalette[20];

    CColorSettingDlg(QWidget* parent, IPenAttributes* target);

    // The cell rectangle of a code from 1 to 44.
    static RectLTRB CellRect(int code);
    // The first code from 1 to 44 whose cell holds the point, else 0.
    static int HitTest(int x, int y);
    // The picture chooser's filter, as the open-file dialog takes it.
    static const QString& PictureFilter();

    void OnLButtonDown(int x, int y) override { (void)x; (void)y; }
    void OnMouseMove(int x, int y) override { (void)x; (void)y; }
    void OnLButtonUp(int x, int y) override;

    int GetLastCell() const { return m_lastCell; }
    Color GetColor() const { return m_colour; }

protected:
    void PaintOver(QPainter& g) override;

private:
    void RunCell(int code);
    std::unique_ptr<QImage> ChoosePicture();

    int m_lastCell = 0;
    Color m_colour = Color(255, 0, 0, 0);
};
