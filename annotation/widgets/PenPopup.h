#pragma once
// The small layered popups under the toolbar's attribute buttons: drawn from a skin (a
// plain box of the same size when the skin is missing), hidden when they lose the focus
// or on Esc, and placed with their top middle at a point below their button.

#include "LayeredWindow.h"
#include "PopupInterfaces.h"
#include "VirSlider.h"

#include <QPoint>

class CPenPopup : public LayeredWindow {
    Q_OBJECT
public:
    // skinName: below the program folder's "UI/Icon"; plainSize: the size without it.
    CPenPopup(QWidget* parent, IPenAttributes* target, const QString& skinName, QSize plainSize);

    // Sizes the window by its skin and renders; called once after construction.
    virtual void OnInitDialog();
    void Render();
    // Top middle at the point, then shown and given the focus.
    void ShowBelow(QPoint point);
    // The window's top-left for a popup of that width whose top middle is at the point.
    static QPoint OriginBelow(QPoint point, int width) { return {point.x() - width / 2, point.y()}; }

    // Mouse input in client coordinates (the Qt events end here; tests call them).
    virtual void OnLButtonDown(int x, int y) = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnLButtonUp(int x, int y) = 0;
    virtual void OnKillFocus();

    bool HasSkin() const { return !m_skin.isNull(); }

protected:
    // Draws the popup's face; the skin (or the plain box) is already there.
    virtual void PaintOver(QPainter& g) = 0;
    void PaintSkin(QPainter& g, const QImage& skin);

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

    static QString IconPath(const QString& name);

    IPenAttributes* m_target = nullptr;
    QImage m_skin;
    QSize m_plainSize;
};

// The width (1 to 50) and transparency (0 to 100) popups: a slider and six presets.
class CSliderPopup : public CPenPopup, public ISliderEvent {
    Q_OBJECT
public:
    struct Kind {
        const char* skin;
        int min;
        int max;
        int presets[6];
        int titleKey;
        const char* title;
        bool width;   // applied as the line width, else as the transparency
    };
    static const RectLTRB kSliderRect;
    static const RectLTRB kCells[6];

    CSliderPopup(QWidget* parent, IPenAttributes* target, const Kind& kind);

    void OnLButtonDown(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnKillFocus() override;

    // ISliderEvent
    void Redraw() override { Render(); }

    int GetValue() const { return m_value; }
    const CVirSlider& Slider() const { return m_slider; }
    // The preset cell under the point, -1 for none.
    static int CellAt(int x, int y);

protected:
    void PaintOver(QPainter& g) override;

private:
    void TakeSliderValue();
    bool TakePreset(int x, int y);
    void Apply();

    const Kind& m_kind;
    QImage m_thumb;
    CVirSlider m_slider;
    int m_value = 1;
};

class CLineWidthDlg : public CSliderPopup {
    Q_OBJECT
public:
    static const Kind kKind;
    CLineWidthDlg(QWidget* parent, IPenAttributes* target) : CSliderPopup(parent, target, kKind) {}
};

class CTransparenceSettingDlg : public CSliderPopup {
    Q_OBJECT
public:
    static const Kind kKind;
    CTransparenceSettingDlg(QWidget* parent, IPenAttributes* target) : CSliderPopup(parent, target, kKind) {}
};
