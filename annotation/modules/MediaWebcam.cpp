// The system's default camera through Qt Multimedia: a capture session with the camera, a
// still-image capture and a video widget as the preview.

#include "MediaModuleParts.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

class QtWebcamBackend final : public IWebcamBackend {
public:
    ~QtWebcamBackend() override { Disconnect(); }

    bool Connect(QWidget* parent, const QRect& rect, Events events) override
    {
        Disconnect();
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull())
            return false;
        // Events are stored only once a camera is found, so an early false return leaves the
        // handlers that Disconnect just cleared.
        events_ = std::move(events);
        // Our connections hang on the guard: deleting it silences a session that is going.
        guard_ = new QObject;
        session_ = new QMediaCaptureSession;
        // The camera and the still capture are children of the session, so one deleteLater of the
        // session in Disconnect removes all three.
        camera_ = new QCamera(device, session_);
        capture_ = new QImageCapture(session_);
        session_->setCamera(camera_);
        session_->setImageCapture(capture_);
        preview_ = new QVideoWidget(parent);
        preview_->setGeometry(rect);
        session_->setVideoOutput(preview_.data());

        // The guard is the context of every lambda here, so deleting it in Disconnect cuts them
        // off before `this` or events_ change.
        QObject::connect(preview_->videoSink(), &QVideoSink::videoFrameChanged, guard_, [this](const QVideoFrame& frame) {
            if (frame.isValid() && events_.frame)
                events_.frame();
        });
        QObject::connect(camera_, &QCamera::errorOccurred, guard_, [this](QCamera::Error error, const QString&) {
            if (error != QCamera::NoError && events_.error)
                events_.error();
        });
        QObject::connect(capture_, &QImageCapture::imageCaptured, guard_, [this](int, const QImage& image) {
            if (events_.image)
                events_.image(image);
        });
        QObject::connect(capture_, &QImageCapture::errorOccurred, guard_, [this](int, QImageCapture::Error, const QString&) {
            if (events_.error)
                events_.error();
        });
        // Takes a still that Capture asked for before the capture was ready; stillWanted_ makes it
        // one shot per request.
        QObject::connect(capture_, &QImageCapture::readyForCaptureChanged, guard_, [this](bool ready) {
            if (ready && stillWanted_)
                TakeStill();
        });

        preview_->show();
        preview_->raise();
        camera_->start();
        // Only an error raised during start is caught here; a later one arrives through
        // errorOccurred as events_.error.
        if (camera_->error() != QCamera::NoError) {
            Disconnect();
            return false;
        }
        return true;
    }

    void Disconnect() override
    {
        // The guard goes first, so no handler fires into the emptied events_ during the rest of
        // the teardown.
        delete guard_;
        guard_ = nullptr;
        events_ = {};
        stillWanted_ = false;
        if (session_) {
            // camera_ is set whenever session_ is, because Connect creates them together.
            camera_->stop();
            // Later: this may run inside one of the session's own signals.
            session_->deleteLater();
            session_ = nullptr;
            camera_ = nullptr;
            capture_ = nullptr;
        }
        if (preview_) {
            preview_->hide();
            preview_->deleteLater();
            preview_ = nullptr;
        }
    }

    // Marks a still as wanted and takes it now if the capture is ready; otherwise the readiness
    // handler takes it later, unless a Disconnect clears the request first.
    void Capture() override
    {
        stillWanted_ = true;
        if (capture_ && capture_->isReadyForCapture())
            TakeStill();
    }

private:
    // Clears the request before capturing so a readiness change does not repeat the shot; a
    // negative id from capture() means the request failed at once.
    void TakeStill()
    {
        stillWanted_ = false;
        if (capture_ && capture_->capture() < 0 && events_.error)
            events_.error();
    }

    Events events_;
    QObject* guard_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QCamera* camera_ = nullptr;           // owned by the session
    QImageCapture* capture_ = nullptr;    // owned by the session
    QPointer<QVideoWidget> preview_;      // a child of the main window
    bool stillWanted_ = false;
};

} // namespace

std::unique_ptr<IWebcamBackend> NewQtWebcamBackend()
{
    return std::make_unique<QtWebcamBackend>();
}
