#pragma once
// The webcam snapshot: a preview over the main window while one frame is taken, saved as a
// JPEG and the camera closed again. The camera itself is behind IWebcamBackend (Qt
// Multimedia's camera; tests give their own).

#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

// What the snapshot needs of a camera. Events come on the UI thread and only while connected.
class IWebcamBackend {
public:
    struct Events {
        std::function<void()> frame;                   // a preview frame arrived
        std::function<void(const QImage&)> image;      // the still asked for by Capture
        std::function<void()> error;                   // the camera or the still failed
    };
    virtual ~IWebcamBackend() = default;
    // Connects to the default camera with its preview in a child of parent at rect (parent's
    // coordinates); false when there is no camera or it does not start.
    virtual bool Connect(QWidget* parent, const QRect& rect, Events events) = 0;
    virtual void Disconnect() = 0;
    // Asks for one still: image or error follows. The backend waits until it can take one.
    virtual void Capture() = 0;
};

class CWebcam {
public:
    using SavedCallback = std::function<void(bool saved)>;

    explicit CWebcam(std::unique_ptr<IWebcamBackend> backend = nullptr);   // null: the system's camera
    ~CWebcam();
    CWebcam(const CWebcam&) = delete;
    CWebcam& operator=(const CWebcam&) = delete;

    bool IsWebcamOpen() const { return open_; }
    // True at once when already open; the driver gets kConnectAttempts tries.
    bool OpenWebcam(QWidget* parent, const QRect& rect);
    // Waits for the first frame (at most kFrameWaitMs), takes a still and writes it to path as
    // a JPEG; done (later, from the event loop) tells whether the file was written. Closed:
    // writes nothing, done(false).
    // Closing the webcam first drops the wait without calling done.
    void SaveWebcamFrame(const QString& path, SavedCallback done);
    void CloseWebcam();

    static constexpr int kConnectAttempts = 12;
    static constexpr int kFrameWaitMs = 3000;

private:
    void OnFrame();
    void OnImage(const QImage& image);
    void Finish(bool saved);

    std::unique_ptr<IWebcamBackend> backend_;
    bool open_ = false;
    bool frameSeen_ = false;
    bool captureAsked_ = false;
    bool failed_ = false;   // the camera reported an error since it opened
    QString path_;
    SavedCallback done_;
    QTimer deadline_;
};

// Writes image to path as a JPEG, whole or not at all.
bool SaveJpeg(const QImage& image, const QString& path);

std::unique_ptr<IWebcamBackend> CreateQtWebcamBackend();
// Makes the backend of every CWebcam built without one; empty restores the system's.
void SetWebcamBackendForTests(std::function<std::unique_ptr<IWebcamBackend>()> make);
