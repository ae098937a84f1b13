#pragma once
// Screen capture: the whole screen is grabbed, shown dimmed under a full-screen overlay where
// the user drags a rectangle or a free outline (or the whole screen is taken at once), and
// the cut-out goes onto the current page as an image object.

#include "types.h"

#include <QImage>
#include <QPointer>
#include <QPolygon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// The capture logic, free of any window: tests drive it with a grabber of their own.
class CCamera {
public:
    enum Mode { kRectangle = 0, kWholeScreen = 1, kFreeOutline = 2 };
    static constexpr int kGrabDelayMs = 200;
    static constexpr int kShutterStepMs = 15;
    using Grabber = std::function<QImage()>;

    CCamera();
    virtual ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // 0 hides the program's windows for the grab, 1 grabs them too; other values stay.
    int ToggleCaptureFlag();
    int GetCaptureFlag() const { return m_captureFlag; }
    void SetGrabber(Grabber grabber) { m_grabber = std::move(grabber); }
    void SetScreenRect(const RectLTRB& rect) { m_screen = rect; }
    const RectLTRB& GetScreenRect() const { return m_screen; }

    void BeginSelection(int x, int y);
    void OnMouseMove(int x, int y);
    void EndSelection(int x, int y);
    // Forgets the selection in progress (Esc).
    void CancelSelection();
    void SetSelectionRect(int x1, int y1, int x2, int y2);
    void AddOutlineSegment(int x1, int y1, int x2, int y2);

    // The screen at the screen rectangle's size; null when nothing could be grabbed.
    virtual QImage GrabScreen();
    // The selection cut from the grab; null when it has no area (a click, a flat outline).
    virtual QImage CropSelection() const;
    // Called once per finished selection, after the shutter effect.
    virtual void OnSelectionDone() {}
    // Grabs and dims the screen; the whole-screen mode finishes at once.
    virtual void Start();

    // Dims the grab with a grid of black dots into the kept dimmed picture.
    void Paint();
    // The dimmed screen with the selection drawn in red, into the kept frame.
    void DrawSelectionFeedback();
    // Black bands close in from the edges, one step every 15 ms; the selection is handed on
    // after the last.
    void PlayShutterEffect();
    bool IsShutterRunning() const { return m_shutterTimer.isActive(); }
    // The band widths of the shutter step that just ran.
    int ShutterBandX() const { return m_bandX; }
    int ShutterBandY() const { return m_bandY; }

    bool IsPressed() const { return m_pressed != 0; }
    const RectLTRB& GetSelection() const { return m_selection; }
    const QPolygon& GetOutline() const { return m_outline; }
    const QImage& GetGrabbedImage() const { return m_grabbed; }
    const QImage& GetCutImage() const { return m_cut; }
    const QImage& GetDimmedImage() const { return m_dimmed; }
    const QImage& GetFrame() const { return m_frame; }
    // Where the cut goes on the page, in screen coordinates: the selection (or the
    // outline's bounds) grown by 5 on every side.
    const RectLTRB& GetCutRect() const { return m_cutRect; }

protected:
    // A shutter step ran, or the frame changed: the overlay repaints.
    virtual void OnFrameChanged() {}
    // Crops, then plays the shutter; a selection without area skips straight to the end.
    void FinishSelection();

    RectLTRB m_screen;
    RectLTRB m_selection;
    int m_pressed = 0;
    PointI m_last;
    PointI m_anchor;
    int m_captureFlag = 0;
    int m_mode = kRectangle;
    QPolygon m_outline;
    QImage m_grabbed;
    QImage m_cut;
    QImage m_dimmed;
    QImage m_frame;
    RectLTRB m_cutRect;
    Grabber m_grabber;

private:
    void ShutterStep();

    QTimer m_shutterTimer;
    int m_stepX = 0, m_stepY = 0;
    int m_bandX = 0, m_bandY = 0;
    bool m_shutterDone = false;
};

// The primary screen as the X server shows it now.
QImage GrabPrimaryScreen();

// What the overlay asks of the main window.
class ICaptureHost {
public:
    virtual ~ICaptureHost() = default;
    virtual bool IsMainWindowVisible() = 0;
    // rect is in screen coordinates.
    virtual void InsertCapturedImage(const QImage& image, const RectLTRB& rect) = 0;
};

// The full-screen overlay that shows the dimmed grab while the user selects.
class CCameraDlg : public QWidget, public CCamera {
    Q_OBJECT
public:
    // Windows with this property set are the capture's own and never appear in a grab.
    static constexpr const char* kCaptureWindowProperty = "wbCaptureWindow";

    CCameraDlg(QWidget* parent, std::unique_ptr<ICaptureHost> host);
    ~CCameraDlg() override;

    // Hides the windows the capture flag asks for, grabs after 200 ms, shows them again.
    void Start() override;
    void OnSelectionDone() override;
    bool IsGrabPending() const { return m_grabPending; }

protected:
    void OnFrameChanged() override { update(); }
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void GrabNow();

    std::unique_ptr<ICaptureHost> m_host;
    std::vector<QPointer<QWidget>> m_hidden;
    bool m_grabPending = false;
};
