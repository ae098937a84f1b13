#pragma once
// Windowless button bar: owns its buttons and background, routes the host's mouse input to
// them and composes the bar for its owner window.

#include "LayeredWindow.h"
#include "TitleTip.h"
#include "VirButton.h"

#include <memory>
#include <vector>

class CVirToolBar : public IBtEvent {
public:
    CVirToolBar();
    ~CVirToolBar() override;
    CVirToolBar(const CVirToolBar&) = delete;
    CVirToolBar& operator=(const CVirToolBar&) = delete;

    // IBtEvent as the bar itself implements it.
    void Redraw() override;
    void OnButtonDown(int id) override;
    void OnButtonClick(int id) override { (void)id; }
    void OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect) override
    {
        (void)id; (void)tip; (void)x; (void)y; (void)rect;
    }

    virtual void Paint(QPainter& painter);
    virtual int OnLButtonDown(int x, int y);
    virtual int OnMouseMove(int x, int y);
    virtual int OnLButtonUp(int x, int y);
    virtual int LoadLayout(const QString& path) { (void)path; return 0; }

    void SetOwner(LayeredWindow* owner, IBtEvent* hostSink);
    void AddButton(IBtEvent* sink, const QString& text, int id, RectLTRB rect, const QString& image0,
                   const QString& image1, const QString& image2, const QString& image3);
    void AddCustomButton(IBtEvent* sink, const QString& text, int id, RectLTRB rect, const QString& image0,
                         const QString& image1, const QString& image2, const QString& image3);
    CVirButton* FindButton(int id) const;
    RectLTRB GetButtonRect(int id) const;
    void SetButtonRect(int id, int left, int top, int right, int bottom);
    void ShowButton(int id, int visible);
    int GetPressedButtonId() const { return m_pressedButtonId; }
    int IsPressed() const { return m_pressed; }
    void SetBackgroundImage(const QString& path);
    void RemoveFixedButtons() { m_fixed.clear(); }
    void RemoveCustomButtons() { m_custom.clear(); }
    void RemoveAllButtons();

    const std::vector<std::unique_ptr<CVirButton>>& FixedButtons() const { return m_fixed; }
    const std::vector<std::unique_ptr<CVirButton>>& CustomButtons() const { return m_custom; }
    CTitleTip* GetTitleTip() const { return m_tip.get(); }
    const RectLTRB& GetBarWindowRect() const { return m_windowRect; }
    // The bar composed at the size of the last window rectangle, for hosts and tests.
    QImage ComposeFrame();

protected:
    IBtEvent* m_hostSink = nullptr;
    std::vector<std::unique_ptr<CVirButton>> m_fixed;
    std::vector<std::unique_ptr<CVirButton>> m_custom;
    std::unique_ptr<CTitleTip> m_tip;
    LayeredWindow* m_owner = nullptr;
    QImage m_background;
    RectLTRB m_windowRect;
    int m_pressed = 0;
    int m_pressedButtonId = 0;

private:
    // Offers an event to the fixed buttons, then the custom ones, each from the last added.
    template <typename Fn>
    CVirButton* Route(Fn&& fn);
};
