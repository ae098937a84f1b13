/*
 * Drives one snapshot at a time over an IWebcamBackend. OpenWebcam connects with event callbacks
 * bound to this object, SaveWebcamFrame stores the path and callback and arms the deadline, the
 * first preview frame asks for a still, and the still is written as a JPEG. Finish is the single
 * exit for success, timeout and backend error: it stops the timer, empties the pending callback
 * and posts the result to the event loop. CloseWebcam drops a pending request without reporting
 * it.
 */
#include "Webcam.h"

#include "FeatureModules.h"
#include "WholeFile.h"

#include <QImageWriter>

namespace {

// A function-local static exists on first use, whatever the order of static initialisation; an
// empty function means tests set no maker.
std::function<std::unique_ptr<IWebcamBackend>()>& BackendMaker()
{
    static std::function<std::unique_ptr<IWebcamBackend>()> make;
    return make;
}

} // namespace

CWebcam::CWebcam(std::unique_ptr<IWebcamBackend> backend)
    : backend_(std::move(backend))
{
    // A null backend becomes the test maker's when one is set, else the media module's, which may
    // itself be null; OpenWebcam then returns false.
    if (!backend_)
        backend_ = BackendMaker() ? BackendMaker()() : CreateQtWebcamBackend();
    // One single-shot timer serves both the wait for a frame and the wait for the still, and each
    // timeout ends the request through Finish(false).
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline_, &QTimer::timeout, [this] { Finish(false); });
}

CWebcam::~CWebcam()
{
    CloseWebcam();
}

bool CWebcam::OpenWebcam(QWidget* parent, const QRect& rect)
{
    if (open_)
        return true;
    if (!backend_)
        return false;
    // Flags are reset before connecting so that nothing from an earlier session counts.
    frameSeen_ = false;
    captureAsked_ = false;
    failed_ = false;
    IWebcamBackend::Events events;
    events.frame = [this] { OnFrame(); };
    events.image = [this](const QImage& image) { OnImage(image); };
    // A failed session makes every later SaveWebcamFrame report false at once until the camera is
    // closed.
    events.error = [this] {
        failed_ = true;
        Finish(false);
    };
    // Up to 12 connects in a row with no pause between them; the first success returns.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (backend_->Connect(parent, rect, events)) {
            open_ = true;
            return true;
        }
    }
    return false;
}

void CWebcam::SaveWebcamFrame(const QString& path, SavedCallback done)
{
    // done is stored before the check so that Finish can report false through it.
    done_ = std::move(done);
    if (!open_ || failed_) {
        Finish(false);
        return;
    }
    path_ = path;
    captureAsked_ = false;
    deadline_.start(kFrameWaitMs);
    // A frame that came before the request already shows the camera works.
    if (frameSeen_)
        OnFrame();
}

void CWebcam::CloseWebcam()
{
    if (!open_)
        return;
    // The timer stops first so no timeout fires after closing, and done_ is dropped without being
    // called.
    deadline_.stop();
    done_ = nullptr;
    path_.clear();
    backend_->Disconnect();
    open_ = false;
    frameSeen_ = false;
    captureAsked_ = false;
    failed_ = false;
}

void CWebcam::OnFrame()
{
    frameSeen_ = true;
    // Frames with no pending request only mark the camera as working; once a still is asked, later
    // frames are ignored, so Capture runs once per request.
    if (!done_ || captureAsked_)
        return;
    // The still gets its own wait: a camera that shows frames may still refuse a still.
    captureAsked_ = true;
    deadline_.start(kFrameWaitMs);
    backend_->Capture();
}

void CWebcam::OnImage(const QImage& image)
{
    // An image that arrives with no request, or before a still was asked, is dropped.
    if (!done_ || !captureAsked_)
        return;
    Finish(SaveJpeg(image, path_));
}

void CWebcam::Finish(bool saved)
{
    deadline_.stop();
    SavedCallback done = std::move(done_);
    // The moved-from function is set empty explicitly so that OnFrame and OnImage see no pending
    // request.
    done_ = nullptr;
    captureAsked_ = false;
    // Later, from the event loop: the caller may close the camera whose event got us here.
    if (done)
        QMetaObject::invokeMethod(&deadline_, [done, saved] { done(saved); }, Qt::QueuedConnection);
}

bool SaveJpeg(const QImage& image, const QString& path)
{
    // A null image or an empty path writes nothing and reports false.
    if (image.isNull() || path.isEmpty())
        return false;
    return WriteFileWhole(path, [&image](QIODevice& out) {
        QImageWriter writer(&out, "jpeg");
        writer.setQuality(90);
        // The conversion gives the writer an opaque 32-bit image whatever format the backend
        // delivered.
        return writer.write(image.convertToFormat(QImage::Format_RGB32));
    });
}

void SetWebcamBackendForTests(std::function<std::unique_ptr<IWebcamBackend>()> make)
{
    BackendMaker() = std::move(make);
}

std::unique_ptr<IWebcamBackend> CreateQtWebcamBackend()
{
    // Null when there is no media module.
    IMediaModule* media = MediaModule();
    return media ? media->NewWebcamBackend() : nullptr;
}
