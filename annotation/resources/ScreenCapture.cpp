/*
 * Runs a screen capture in two layers. CCamera holds the logic: Start grabs through m_grabber and
 * scales the grab to m_screen, and Paint dims it into m_dimmed and m_frame. Mouse calls then build
 * m_selection or m_outline, and EndSelection leads to FinishSelection, which crops into m_cut and
 * sets m_cutRect. A timer-driven shutter runs next, and OnSelectionDone follows its last step.
 * CCameraDlg overrides Start to hide windows, grab after a single-shot delay and show itself over
 * the screen; it turns widget coordinates into screen coordinates and hands the cut to its host.
 */
#include "ScreenCapture.h"

#include "Clock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

namespace {

// Twice the enclosed area of the outline closed between its last and first points.
long long DoubledArea(const QPolygon& outline)
{
    // This is the shoelace sum. For the square (0,0),(2,0),(2,2),(0,2) it gives 0+4+4+0 = 8, twice
    // the area of 4. The long long casts keep large coordinates from overflowing, and the absolute
    // value drops the sign the drawing direction gives.
    long long sum = 0;
    const int n = int(outline.size());
    for (int i = 0; i < n; ++i) {
        const QPoint& a = outline[i];
        // The modulo pairs the last point with the first, closing the outline.
        const QPoint& b = outline[(i + 1) % n];
        sum += (long long)a.x() * b.y() - (long long)b.x() * a.y();
    }
    return std::llabs(sum);
}

// The outline's bounds as the drawing sees them: width and height are the spans.
QRect OutlineBounds(const QPolygon& outline)
{
    const QRect r = outline.boundingRect();
    // boundingRect counts both end pixels, so points spanning x 0..10 give width 11; subtracting
    // one gives the span of 10.
    return QRect(r.left(), r.top(), r.width() - 1, r.height() - 1);
}

} // namespace

QImage GrabPrimaryScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the null image makes callers stop without dimming or showing
    // anything.
    if (!screen)
        return QImage();
    return screen->grabWindow(0).toImage();
}

// ---- the logic ----

CCamera::CCamera()
{
    const QSize size = ScreenSize();
    m_screen = RectLTRB(0, 0, size.width(), size.height());
    m_grabber = GrabPrimaryScreen;
    m_shutterTimer.setInterval(kShutterStepMs);
    // Each tick of the timer runs one shutter step.
    QObject::connect(&m_shutterTimer, &QTimer::timeout, [this] { ShutterStep(); });
}

CCamera::~CCamera() = default;

int CCamera::ToggleCaptureFlag()
{
    // Only 0 and 1 swap; any other value is returned unchanged, and CCameraDlg::Start refuses such
    // a flag.
    if (m_captureFlag == 0)
        m_captureFlag = 1;
    else if (m_captureFlag == 1)
        m_captureFlag = 0;
    return m_captureFlag;
}

void CCamera::BeginSelection(int x, int y)
{
    // A press during the shutter is ignored, so a new selection cannot start mid-effect.
    if (IsShutterRunning())
        return;
    m_pressed = 1;
    // The anchor is the fixed corner of a rectangle; m_last is where the next outline segment
    // starts.
    m_anchor = m_last = PointI{x, y};
    m_outline.clear();
}

void CCamera::OnMouseMove(int x, int y)
{
    if (m_pressed) {
        if (m_mode == kRectangle)
            SetSelectionRect(m_anchor.x, m_anchor.y, x, y);
        else if (m_mode == kFreeOutline)
            AddOutlineSegment(m_last.x, m_last.y, x, y);
        // The whole-screen mode draws no feedback.
        if (m_mode != kWholeScreen) {
            DrawSelectionFeedback();
            OnFrameChanged();
        }
    }
    // This runs even without a press, so m_last always holds the latest pointer position.
    m_last = PointI{x, y};
}

void CCamera::EndSelection(int x, int y)
{
    // A release with no press, or in whole-screen mode, only clears the flag.
    if (!m_pressed || m_mode == kWholeScreen) {
        m_pressed = 0;
        return;
    }
    m_pressed = 0;
    // The release point is added before finishing, so the last stretch of the drag counts.
    if (m_mode == kRectangle)
        SetSelectionRect(m_anchor.x, m_anchor.y, x, y);
    else
        AddOutlineSegment(m_last.x, m_last.y, x, y);
    FinishSelection();
}

void CCamera::CancelSelection()
{
    m_pressed = 0;
    m_outline.clear();
    m_selection = RectLTRB();
}

void CCamera::SetSelectionRect(int x1, int y1, int x2, int y2)
{
    // The corners are ordered: a drag from (100,80) to (40,20) gives (40,20,100,80).
    m_selection = RectLTRB(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void CCamera::AddOutlineSegment(int x1, int y1, int x2, int y2)
{
    // The start point is added only when it differs from the last point, so the segments
    // (0,0)-(5,5) and (5,5)-(9,2) give three points.
    if (m_outline.isEmpty() || m_outline.last() != QPoint(x1, y1))
        m_outline << QPoint(x1, y1);
    m_outline << QPoint(x2, y2);
}

QImage CCamera::GrabScreen()
{
    QImage image = m_grabber ? m_grabber() : QImage();
    // An empty grabber result or an empty screen rectangle both give null.
    if (image.isNull() || m_screen.IsRectEmpty())
        return QImage();
    // A scaled screen grabs device pixels; the selection is in window pixels.
    if (image.size() != QSize(m_screen.Width(), m_screen.Height()))
        image = image.scaled(m_screen.Width(), m_screen.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Paint writes each pixel as a QRgb and so needs this 32-bit format.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage CCamera::CropSelection() const
{
    if (m_grabbed.isNull())
        return QImage();
    switch (m_mode) {
    case kRectangle:
        if (m_selection.IsRectEmpty())
            return QImage();
        // The selection is in screen coordinates while the grab starts at m_screen's corner. With
        // that corner at (0,0), (40,20,100,80) copies 60 x 60 from (40,20).
        return m_grabbed.copy(m_selection.left - m_screen.left, m_selection.top - m_screen.top, m_selection.Width(),
                              m_selection.Height());
    case kWholeScreen:
        return m_grabbed.copy();
    case kFreeOutline: {
        // Fewer than three points, or points all on one line, enclose nothing.
        if (m_outline.size() < 3 || DoubledArea(m_outline) == 0)
            return QImage();
        const QRect bounds = OutlineBounds(m_outline);
        if (bounds.width() <= 0 || bounds.height() <= 0)
            return QImage();
        // Pixels outside the outline stay transparent. The translation puts the outline's corner
        // at (0,0), and the brush origin lines the grab up with screen coordinates. With
        // OddEvenFill, doubly covered parts of a self-crossing outline stay transparent.
        QImage cut(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        cut.fill(Qt::transparent);
        QPainter painter(&cut);
        painter.translate(-bounds.left(), -bounds.top());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(m_grabbed));
        painter.setBrushOrigin(m_screen.left, m_screen.top);
        painter.drawPolygon(m_outline, Qt::OddEvenFill);
        return cut;
    }
    default:
        return QImage();
    }
}

void CCamera::Start()
{
    if (IsShutterRunning())
        return;
    m_grabbed = GrabScreen();
    if (m_grabbed.isNull())
        return;
    Paint();
    // The whole-screen mode needs no mouse input, so it finishes at once.
    if (m_mode == kWholeScreen) {
        m_selection = m_screen;
        FinishSelection();
    }
}

void CCamera::Paint()
{
    if (m_grabbed.isNull())
        return;
    // Writing through scanLine detaches the shared data, so m_grabbed keeps its undimmed pixels.
    m_dimmed = m_grabbed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = m_dimmed.width();
    const int h = m_dimmed.height();
    const QRgb black = qRgba(0, 0, 0, 255);
    // Every third pixel of every third row turns black. With w=10 the loop writes x = 0, 3 and 6.
    for (int y = 0; y < h - 2; y += 3) {
        QRgb* line = reinterpret_cast<QRgb*>(m_dimmed.scanLine(y));
        for (int x = 0; x < w - 2; x += 3)
            line[x] = black;
    }
    // m_frame still shares m_dimmed's data here, which DrawSelectionFeedback detects by the equal
    // cacheKey.
    m_frame = m_dimmed;
    OnFrameChanged();
}

void CCamera::DrawSelectionFeedback()
{
    if (m_dimmed.isNull())
        return;
    // The frame is kept between moves, so a move costs one copy and the red lines.
    if (m_frame.size() != m_dimmed.size() || m_frame.cacheKey() == m_dimmed.cacheKey())
        m_frame = QImage(m_dimmed.size(), m_dimmed.format());
    std::copy_n(m_dimmed.constBits(), m_dimmed.sizeInBytes(), m_frame.bits());
    if (m_mode == kWholeScreen)
        return;
    // Plain lines: a long outline drawn smooth would cost more than the whole frame.
    QPainter painter(&m_frame);
    painter.setPen(QPen(QColor(255, 0, 0, 255), 2.0));
    painter.setBrush(Qt::NoBrush);
    // The selection is in screen coordinates; the frame starts at m_screen's corner.
    painter.translate(-m_screen.left, -m_screen.top);
    if (m_mode == kRectangle)
        painter.drawRect(QRect(m_selection.left, m_selection.top, m_selection.Width(), m_selection.Height()));
    else if (m_outline.size() > 1)
        painter.drawPolyline(m_outline);
}

void CCamera::FinishSelection()
{
    // The crop must come before m_outline is cleared, because CropSelection reads it.
    m_cut = CropSelection();
    if (m_mode == kFreeOutline) {
        const QRect bounds = OutlineBounds(m_outline);
        m_cutRect = RectLTRB(bounds.left(), bounds.top(), bounds.left() + bounds.width(),
                             bounds.top() + bounds.height());
        m_outline.clear();
    } else {
        m_cutRect = m_selection;
    }
    // (40,20,100,80) becomes (35,15,105,85).
    m_cutRect.InflateRect(5, 5);
    if (m_cut.isNull()) {
        // Nothing to show a shutter for: the overlay just goes.
        OnSelectionDone();
        return;
    }
    PlayShutterEffect();
}

void CCamera::PlayShutterEffect()
{
    // A screen narrower than 20 pixels would never close the bands.
    m_stepX = std::max(1, m_screen.Width() / 20);
    m_stepY = std::max(1, m_screen.Height() / 20);
    m_bandX = m_bandY = 0;
    m_shutterDone = false;
    m_shutterTimer.start();
    // The first step runs now rather than one interval later.
    ShutterStep();
}

void CCamera::ShutterStep()
{
    // The step that set the flag has already been painted; handing over on the next tick leaves
    // that last frame on screen for one interval.
    if (m_shutterDone) {
        m_shutterTimer.stop();
        m_bandX = m_bandY = 0;
        OnSelectionDone();
        return;
    }
    m_bandX += m_stepX;
    m_bandY += m_stepY;
    m_shutterDone = m_bandX > m_screen.Width() / 2 || m_bandY > m_screen.Height() / 2;
    OnFrameChanged();
}

// ---- the overlay ----

CCameraDlg::CCameraDlg(QWidget* parent, std::unique_ptr<ICaptureHost> host)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_host(std::move(host))
{
    setWindowTitle(QStringLiteral("Camera"));
    // The property makes Start hide this overlay before any grab.
    setProperty(kCaptureWindowProperty, true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

CCameraDlg::~CCameraDlg() = default;

void CCameraDlg::Start()
{
    // Out-of-range flags and restarts while a grab or shutter is under way are refused.
    if (m_grabPending || IsShutterRunning() || (m_captureFlag != 0 && m_captureFlag != 1))
        return;
    // The overlay covers the primary screen, and the selection is in its coordinates.
    const QSize size = ScreenSize();
    // The size is read again on each start, as the screen may have changed.
    m_screen = RectLTRB(0, 0, size.width(), size.height());
    CancelSelection();
    m_hidden.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        // Flag 0 hides every visible top-level window; flag 1 hides only this overlay and windows
        // marked with the property.
        if (m_captureFlag == 0 || w == this || w->property(kCaptureWindowProperty).toBool()) {
            // QPointer turns null if a hidden window is destroyed during the delay, so it is
            // skipped when reshowing.
            m_hidden.emplace_back(w);
            w->hide();
        }
    }
    m_grabPending = true;
    // The window system needs a moment to take the hidden windows off the screen.
    QTimer::singleShot(kGrabDelayMs, this, [this] { GrabNow(); });
}

void CCameraDlg::GrabNow()
{
    m_grabPending = false;
    m_grabbed = GrabScreen();
    // The overlay is left out of reshowing; only the selection modes show it, further down.
    for (const QPointer<QWidget>& w : m_hidden)
        if (w && w != this)
            w->show();
    m_hidden.clear();
    if (m_grabbed.isNull())
        return;
    Paint();
    // In whole-screen mode the overlay is never shown.
    if (m_mode == kWholeScreen) {
        m_selection = m_screen;
        FinishSelection();
        return;
    }
    setGeometry(m_screen.left, m_screen.top, m_screen.Width(), m_screen.Height());
    show();
    raise();
    activateWindow();
    setFocus();
}

void CCameraDlg::OnSelectionDone()
{
    // The overlay goes whatever happens, so it can never trap the screen.
    hide();
    // The overlay hides first. The cut is handed over only when there is one and the main window
    // is visible.
    if (!m_cut.isNull() && m_host && m_host->IsMainWindowVisible())
        m_host->InsertCapturedImage(m_cut, m_cutRect);
}

void CCameraDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(0, 0, m_frame);
    if (IsShutterRunning()) {
        // The same band width closes in from left and right, and the same band height from top and
        // bottom.
        const int bx = ShutterBandX(), by = ShutterBandY();
        painter.fillRect(0, 0, bx, height(), Qt::black);
        painter.fillRect(width() - bx, 0, bx, height(), Qt::black);
        painter.fillRect(0, 0, width(), by, Qt::black);
        painter.fillRect(0, height() - by, width(), by, Qt::black);
    }
}

void CCameraDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        BeginSelection(int(e->position().x()) + m_screen.left, int(e->position().y()) + m_screen.top);
}

void CCameraDlg::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(int(e->position().x()) + m_screen.left, int(e->position().y()) + m_screen.top);
}

void CCameraDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        EndSelection(int(e->position().x()) + m_screen.left, int(e->position().y()) + m_screen.top);
}

void CCameraDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Esc drops the selection and hides the overlay without calling the host.
        CancelSelection();
        hide();
        return;
    }
    QWidget::keyPressEvent(e);
}
