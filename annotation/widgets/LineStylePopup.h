#pragma once
// The line style popup: a "Line Style" page of seven dash kinds and a "Line Cap" page of
// seven line ends; a release on a row applies it to the selection and to new strokes.

#include "PenPopup.h"

class CLineStyleDlg : public CPenPopup {
    Q_OBJECT
public:
    static const RectLTRB kStyleTab;
    static const RectLTRB kCapTab;
    static const RectLTRB kRows[7];

    CLineStyleDlg(QWidget* parent, IPenAttributes* target);

    // 1 style tab, 9 cap tab, 2 to 8 style rows, 10 to 16 cap rows, 0 elsewhere.
    int HitTest(int x, int y) const;

    void OnLButtonDown(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnKillFocus() override;

    int GetPage() const { return m_page; }
    int GetHotItem() const { return m_hot; }

protected:
    void PaintOver(QPainter& g) override;

private:
    QImage m_capSkin;
    int m_hot = 0;
    int m_page = 0;
    int m_pressed = 0;
};
