#pragma once
// The resource panel's logic: a band along the bottom of the screen with seven category
// tabs, page buttons, a close button and the strip of the current category. It has no
// window of its own; the panel window feeds it the pointer and shows what it paints.

#include "DocumentServices.h"
#include "ResCategories.h"

#include <QImage>
#include <QTimer>

#include <array>
#include <memory>

class QWidget;

class CResIndex : public IResIndexEvent, public IResIndex {
public:
    CResIndex();
    ~CResIndex() override;

    // Every repaint request of one turn of the event loop paints once, after it.
    void Refresh() override;
    virtual void OnCategoryButton(int x, int y, int type) { (void)x; (void)y; (void)type; }
    // Draws the panel now; the window shows the picture.
    virtual void PaintWorker();

    void Attach(QWidget* window, FileNode* document);
    void Layout();
    void Relayout() override;
    int GetCategory() const override { return m_currentType; }
    CBaseRes* GetResource(int type);
    void SetCategoryPath(const QString& path);
    void DropSelection(PageNode* page) override;
    bool OnLButtonDown(int x, int y);
    bool OnMouseMove(int x, int y);
    bool OnLButtonUp(int x, int y);
    int HitTest(int x, int y) const;

    const RectLTRB& PanelRect() const { return m_panelRect; }
    const RectLTRB& StripRect() const { return m_stripRect; }
    const RectLTRB& CloseRect() const { return m_closeRect; }
    const RectLTRB& NextPageRect() const { return m_nextPageRect; }
    const RectLTRB& PrevPageRect() const { return m_prevPageRect; }
    // Tab rectangle and arrow (empty for tabs without one) of a category type.
    const RectLTRB& TabRect(int type) const { return m_tabs[size_t(type)]; }
    const RectLTRB& ArrowRect(int type) const { return m_arrows[size_t(type)]; }
    int GetPressedCode() const { return m_pressedCode; }
    // The last painted picture and how many paints ran.
    const QImage& Picture() const { return m_picture; }
    int PaintCount() const { return m_paints; }
    bool RepaintPending() const { return m_repaintPending; }
    // Paints at once if a repaint is pending (tests, and before the window shows).
    void FlushRefresh();
    // Band height when the background picture is missing.
    static constexpr int kBandHeight = 170;

protected:
    virtual void HidePanel();
    // Shows the painted picture on the window.
    virtual void Present(const QImage& picture) { (void)picture; }

    QWidget* m_window = nullptr;
    FileNode* m_document = nullptr;

private:
    void PressAction(int code);
    void LoadImages();

    std::array<std::unique_ptr<CBaseRes>, 7> m_categories;
    RectLTRB m_panelRect;
    std::array<RectLTRB, 7> m_tabs;
    std::array<RectLTRB, 7> m_arrows;
    std::array<QString, 7> m_labels;
    RectLTRB m_nextPageRect, m_prevPageRect, m_closeRect, m_stripRect;
    int m_currentType = 0;
    int m_pressedCode = 0;
    PointI m_pressPoint, m_lastPoint;
    bool m_pressed = false;
    float m_labelFontSize = 9.0f;
    QImage m_background;
    QImage m_selectedLabel, m_normalLabel, m_classify, m_last, m_next;
    std::array<QImage, 7> m_icons;
    QImage m_picture;
    int m_paints = 0;
    bool m_repaintPending = false;
    QTimer m_repaintTimer;
};

// Screen order of the tabs: "Discipline Resource" stands before "Custom Resource".
inline constexpr std::array<int, 7> kResTabOrder{0, 1, 2, 3, 5, 4, 6};
