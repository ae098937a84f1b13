#pragma once
// The floating custom-key bar: a topmost strip at the left or right screen edge, centred
// vertically, with the keys marked shown in the key file. A click sends the key's function
// id to the main window; a key dragged off the bar leaves it; the strip below the keys moves
// the bar to the other edge, the tab at its side slides it 40 pixels out of the screen.
// Over a slide show, with the board hidden, the pen, eraser and page keys drive the slide
// show with its own keyboard shortcuts.

#include "InputInjector.h"
#include "LayeredWindow.h"
#include "MainToolBar.h"
#include "VirToolBar.h"

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

class ISlideShowDetector;

// What the bar asks of the main window.
class ICustomKeysHost {
public:
    virtual ~ICustomKeysHost() = default;
    // Whether the main window exists and is hidden (the desktop is in front).
    virtual bool IsMainWindowHidden() = 0;
    // Adds a transparent page and shows the main window, so a pen writes over the desktop.
    virtual void ShowWithTransparentPage() = 0;
};

// One key event sent to a slide show: the key, and whether it goes down.
using SlideShowKeyEvent = std::pair<InjectKey, bool>;

class CCustomKeysDlg : public LayeredWindow, public CVirToolBar {
    Q_OBJECT
public:
    static constexpr int kKeyStep = 40;
    static constexpr int kSlideDistance = 40;

    // functionTarget receives a FunctionButtonEvent for every click.
    CCustomKeysDlg(QWidget* parent, QObject* functionTarget, ICustomKeysHost* host, IButtonDragHost* dragHost);
    ~CCustomKeysDlg() override;

    void OnInitDialog();
    // The key file read afresh (the user dialog changed it), then the bar repainted.
    void ReloadKeys();
    void LoadKeys();
    void Layout();
    // A toolbar button dropped on the page joins the bar; the profile's keys stay.
    void ShowKey(int id);
    // The key being dragged off leaves the bar; the profile's keys stay.
    void HideKey();

    // What tells a slide show in front, and what sends it keys. Without both the keys
    // always go to the main window.
    void SetSlideShowDriver(std::unique_ptr<ISlideShowDetector> detector, std::unique_ptr<IInputInjector> keys);
    // The shortcut a key stands for in a slide show; empty for keys that have none.
    static std::vector<SlideShowKeyEvent> SlideShowKeys(int id);

    int GetSide() const { return m_side; }
    const RectLTRB& GetSlideHandle() const { return m_slideHandle; }
    const RectLTRB& GetSideHandle() const { return m_sideHandle; }
    QSize MiddleSize() const { return m_middle.size(); }

    // IBtEvent and the bar as this window implements them.
    void OnButtonDown(int id) override { CVirToolBar::OnButtonDown(id); }
    void OnButtonClick(int id) override;
    void OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect) override;
    const QImage* GetNormalBackImage(int) override { return Backdrop(m_normalBk); }
    const QImage* GetSelectedBackImage(int) override { return Backdrop(m_selectedBk); }
    const QImage* GetDownBackImage(int) override { return Backdrop(m_downBk); }
    const QImage* GetDisabledBackImage(int) override { return Backdrop(m_disabledBk); }
    void Paint(QPainter& painter) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    static const QImage* Backdrop(const QImage& image) { return image.isNull() ? nullptr : &image; }
    void DragKeyOut();
    // Sends the key's shortcut when a slide show is in front of the hidden board.
    bool DriveSlideShow(int id);
    void PaintSkin(QPainter& painter, int H);

    QString m_keyFile;
    int m_side = 0;
    int m_buttonPressed = 0;
    bool m_draggingOut = false;
    QImage m_normalBk, m_selectedBk, m_downBk, m_disabledBk;
    QImage m_top, m_middle, m_bottom;
    RectLTRB m_slideHandle;
    RectLTRB m_sideHandle;
    QPointer<QObject> m_target;
    ICustomKeysHost* m_host = nullptr;
    IButtonDragHost* m_dragHost = nullptr;
    std::unique_ptr<ISlideShowDetector> m_slideShow;
    std::unique_ptr<IInputInjector> m_slideKeys;
};
