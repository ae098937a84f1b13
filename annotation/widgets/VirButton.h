#pragma once
// Windowless image button of the self-drawn bars. It lives in its bar owner's client
// coordinates and reports through IBtEvent: redraw first, then the event.

#include "WidgetEvents.h"

#include <QImage>
#include <QPainter>

class CVirButton {
public:
    enum State { Normal = 0, Down = 2, Selected = 3, Disabled = 4 };

    CVirButton() = default;
    virtual ~CVirButton() = default;
    CVirButton(const CVirButton&) = delete;
    CVirButton& operator=(const CVirButton&) = delete;

    virtual void Draw(QPainter& painter);
    virtual int OnLButtonDown(int x, int y);
    virtual int OnMouseMove(int x, int y);
    virtual int OnLButtonUp(int x, int y);
    virtual bool HitTest(int x, int y) const;
    // Argument order normal, down, selected, disabled; a path that does not load leaves
    // that image null.
    virtual void SetImages(const QString& normal, const QString& down, const QString& selected,
                           const QString& disabled);

    int Init(const QString& text, const RectLTRB& rect, int id);
    void SetSink(IBtEvent* sink, bool attach) { m_sink = attach ? sink : nullptr; }
    int GetId() const { return m_id; }
    void SetVisible(int visible) { m_visible = visible; }
    int IsVisible() const { return m_visible; }
    void ResetState(int state) { m_state = state; m_pressed = 0; }
    // Forgets a press without changing the drawn state (a release elsewhere ends it).
    void ClearPressed() { m_pressed = 0; }
    const QImage& GetNormalImage() const { return m_normal; }

    int GetState() const { return m_state; }
    int IsPressed() const { return m_pressed; }
    const RectLTRB& GetRect() const { return m_rect; }
    void SetRect(const RectLTRB& rect) { m_rect = rect; }
    const QString& GetText() const { return m_text; }
    int GetImageIndex() const { return m_imageIndex; }

private:
    RectLTRB m_rect;
    QString m_text = QStringLiteral("button");
    QImage m_normal, m_selected, m_down, m_disabled;
    int m_id = 0;
    int m_state = Normal;
    int m_pressed = 0;
    int m_visible = 1;
    int m_imageIndex = 0;
    IBtEvent* m_sink = nullptr;
};
