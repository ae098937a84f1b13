#pragma once
// Frameless top-level window that shows a picture with per-pixel alpha, the host of every
// self-drawn window. Pixels it does not show let clicks through.

#include "DrawingHelpers.h"
#include "types.h"

#include <QImage>
#include <QWidget>

class LayeredWindow : public QWidget, public ILayeredSurface {
    Q_OBJECT
public:
    explicit LayeredWindow(QWidget* parent = nullptr, Qt::WindowFlags kind = Qt::Tool);

    // Shows the picture from the window's top-left; it is kept for tests.
    void Present(const QImage& frame) override;
    const QImage& lastFrame() const { return m_frame; }

    // The window rectangle in screen coordinates.
    RectLTRB GetWindowRect() const;
    void MoveWindow(const RectLTRB& rect);
    // A fresh transparent picture of the window's size.
    QImage NewFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the window has an alpha channel, blended by the desktop (MakeSeeThrough).
    bool m_blends;
    QImage m_frame;
};
