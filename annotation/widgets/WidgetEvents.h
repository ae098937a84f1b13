#pragma once
// Event interfaces of the self-drawn widgets. Every interface starts with Redraw: a widget
// asks its host to repaint first and reports the event after that.

#include "types.h"

#include <QEvent>
#include <QImage>
#include <QString>

#include <memory>

class IBtEvent {
public:
    virtual ~IBtEvent() = default;
    virtual void Redraw() {}
    virtual void OnButtonDown(int id) { (void)id; }
    virtual void OnButtonClick(int id) { (void)id; }
    virtual void OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect)
    {
        (void)id; (void)tip; (void)x; (void)y; (void)rect;
    }
    // Backdrops drawn behind a button's image; a null image means none. Not owned by the caller.
    virtual const QImage* GetNormalBackImage(int index) { (void)index; return nullptr; }
    virtual const QImage* GetSelectedBackImage(int index) { (void)index; return nullptr; }
    virtual const QImage* GetDownBackImage(int index) { (void)index; return nullptr; }
    virtual const QImage* GetDisabledBackImage(int index) { (void)index; return nullptr; }
};

class IMenuEvent {
public:
    virtual ~IMenuEvent() = default;
    virtual void Redraw() {}
    virtual void OnMenu(int menuTag, int itemId) { (void)menuTag; (void)itemId; }
};

class IVirEditEvent {
public:
    virtual ~IVirEditEvent() = default;
    virtual void Redraw() {}
};

class ISliderEvent {
public:
    virtual ~ISliderEvent() = default;
    virtual void Redraw() {}
    virtual void OnSliderReleased() {}
};

// One row of a popup menu; shared by the windowless menu and the menu windows.
struct MenuItem {
    int id = 0;           // 0 never counts as a hit
    RectLTRB rect;        // set by the layout
    QString text;
    int hasSubmenu = 0;
    int checked = 0;
    int enabled = 1;

    static std::unique_ptr<MenuItem> Make(int id, const QString& text, int hasSubmenu, int checked, int enabled)
    {
        auto item = std::make_unique<MenuItem>();
        item->id = id;
        item->text = text;
        item->hasSubmenu = hasSubmenu;
        item->checked = checked;
        item->enabled = enabled;
        return item;
    }
};

// A function button press travelling to the main window; posted, so the sender never
// waits for the command to run.
class FunctionButtonEvent : public QEvent {
public:
    explicit FunctionButtonEvent(int id);
    int id() const { return m_id; }
    // The event type, registered once per process.
    static QEvent::Type eventType();

private:
    int m_id;
};
