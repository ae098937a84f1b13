#pragma once
// A picture control that shows a still picture or plays an animated GIF frame by frame.
// Frames are decoded by Qt's reader (disposal already applied) and advanced by a timer
// on the UI thread, so painting and animation never race.

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

class CPictureEx : public QWidget {
    Q_OBJECT
public:
    explicit CPictureEx(QWidget* parent = nullptr);
    ~CPictureEx() override;

    // Display time of a frame from its delay in hundredths of a second (-1: none given).
    static int effectiveDelayMs(int hundredths);

    bool LoadFromResource(const QString& path);
    bool LoadFromMemory(const QByteArray& data);
    void SetBkColor(const QColor& colour);
    bool Draw();
    void StopAnimation();
    void ReleaseFrames();

    int frameCount() const { return int(frames_.size()); }
    int currentFrame() const { return current_; }
    bool isAnimating() const { return timer_.isActive(); }
    int currentDelayMs() const;
    // Shows the next frame, as the timer does.
    void advance();
    QImage backBuffer() const { return buffer_; }
    // Pixels of the key colour become transparent in every frame (and the background);
    // the picture then carries its own shape.
    void SetTransparentColor(const QColor& key);
    // Where any frame is opaque: the shape a window showing the animation needs.
    QImage OpaqueUnion() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Frame {
        QImage image;
        int delay = -1; // hundredths of a second, -1 when the frame has none
    };
    void render();

    std::vector<Frame> frames_;
    QImage buffer_;
    QColor background_{Qt::white};
    int current_ = 0;
    QTimer timer_;
};

// The press-and-hold indicator's animation as GIF bytes, drawn by code.
QByteArray MakeHoldIndicatorGif();
