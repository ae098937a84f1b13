#pragma once
// Balloon tip of the self-drawn bars: a white rounded box whose pointer touches the point
// it is about. It never takes input itself; it hides as soon as the pointer leaves the
// hot rectangle or any key or button is pressed, and that input goes on to its target.

#include "LayeredWindow.h"

#include <QFont>
#include <QPainterPath>
#include <QTimer>

#include <functional>

class CTitleTip : public LayeredWindow {
    Q_OBJECT
public:
    enum Position { AboveRight = 0, BelowRight = 1, AboveLeft = 2, BelowLeft = 3 };

    CTitleTip();
    ~CTitleTip() override;

    // Binds the tip to the window whose client coordinates Show receives.
    bool Create(QWidget* owner);
    // hotRect and (x, y) in the owner's client coordinates.
    void Show(const RectLTRB& hotRect, int x, int y, const QString& text, int pointerWidth = 10,
              int pointerLength = 20);
    void Hide();

    // Placement of the tip window around the screen point (X, Y) for a text of tw x th.
    static RectLTRB PlaceTip(int X, int Y, int tw, int th, int pointerLength, int screenWidth,
                             int* position);
    // Outline of the balloon in a w x h window.
    static QPainterPath BalloonPath(int w, int h, int position, int pointerWidth, int pointerLength);

    const QString& GetText() const { return m_text; }
    int GetPosition() const { return m_position; }
    const RectLTRB& GetHotRect() const { return m_hotRect; }
    // The 2-second check, callable by tests.
    void OnCheckTimer();
    // Tests replace the cursor source.
    void SetCursorSource(std::function<QPoint()> source) { m_cursor = std::move(source); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Render();

    QWidget* m_owner = nullptr;
    RectLTRB m_hotRect;
    QString m_text;
    QFont m_font;
    int m_position = AboveRight;
    int m_pointerWidth = 10;
    int m_pointerLength = 20;
    QTimer m_timer;
    bool m_filtering = false;
    std::function<QPoint()> m_cursor;
};
