// The main window's life: construction, initialisation, the first document, exit, and the
// window services the document asks for.
#include "TessaroDlg.h"

#include "BaseHelpers.h"
#include "CaptureUtils.h"
#include "Clock.h"
#include "Desktop.h"
#include "DesktopPointer.h"
#include "DesktopExportServices.h"
#include "DialogResults.h"
#include "DocumentExport.h"
#include "Erasers.h"
#include "FeatureModule.h"
#include "FigureKinds.h"
#include "FileFilters.h"
#include "Folders.h"
#include "SoundRecorder.h"
#include "LassoPath.h"
#include "MathText.h"
#include "Language.h"
#include "MainToolBar.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "PathUtils.h"
#include "PenPopup.h"
#include "PixelRatio.h"
#include "ProgramFonts.h"
#include "FontSettingDlg.h"
#include "MainMenuDlg.h"
#include "PopupInterfaces.h"
#include "SystemMessageBox.h"
#include "TipPopDlg.h"
#include "TrailList.h"
#include "VirEdit.h"
#include "WindowStyles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <utility>

namespace {

std::function<int(const QString&, int)>& MessageBoxHook()
{
    static std::function<int(const QString&, int)> hook;
    return hook;
}
std::function<bool(const QString&, const QString&)>& QuestionHook()
{
    static std::function<bool(const QString&, const QString&)> hook;
    return hook;
}
std::function<QString(const QString&, bool)>& FileDialogHook()
{
    static std::function<QString(const QString&, bool)> hook;
    return hook;
}
std::function<QString(const QString&, const QString&, QString&)>& ExportDialogHook()
{
    static std::function<QString(const QString&, const QString&, QString&)> hook;
    return hook;
}
std::function<bool()>& ButtonStateHook()
{
    static std::function<bool()> hook;
    return hook;
}

// The tray icon: a pen nib drawn by code.
QIcon ProgramIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 90, 170));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QPainterPath nib;
    nib.moveTo(9, 24);
    nib.lineTo(12, 16);
    nib.lineTo(22, 6);
    nib.lineTo(26, 10);
    nib.lineTo(16, 20);
    nib.closeSubpath();
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(nib);
    return QIcon(QPixmap::fromImage(image));
}

// The button set of a question as the document and the program pass it (the document's
// "Ok" is 0).
int ButtonSetOf(int buttons)
{
    return buttons >= MB_SET_OK && buttons <= MB_SET_YESNOCANCEL ? buttons : MB_SET_OK;
}

} // namespace

void CTessaroDlg::SetMessageBoxHook(std::function<int(const QString&, int)> hook)
{
    MessageBoxHook() = std::move(hook);
}
void CTessaroDlg::SetSystemQuestionHook(std::function<bool(const QString&, const QString&)> hook)
{
    QuestionHook() = std::move(hook);
}
void CTessaroDlg::SetFileDialogHook(std::function<QString(const QString&, bool)> hook)
{
    FileDialogHook() = std::move(hook);
}
void CTessaroDlg::SetExportDialogHook(std::function<QString(const QString&, const QString&, QString&)> hook)
{
    ExportDialogHook() = std::move(hook);
}
void CTessaroDlg::SetButtonStateHook(std::function<bool()> hook)
{
    ButtonStateHook() = std::move(hook);
}

CTessaroDlg::CTessaroDlg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_timers([this](int id) { OnTimer(id); })
{
    // Documents read from here on may hold formulas and figures.
    RegisterFigureKinds();
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    // Opaque until a transparent page first needs the desktop (LetDesktopThrough): an X
    // server composites a window with an alpha channel off screen, which slows its first
    // showing and every frame. Opaque pages paint every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    m_previousTool = ToolId::Curve;
    m_settings.Gusture = 1;
    m_settings.RecTime = 1000;
    m_autoSavePath = DefaultAutoSavePath();
    CreateMathFonts(24.0f);
    // Exports and imports reach the desktop's programs unless a test put its own in place.
    if (!ExportServices()) {
        static DesktopExportServices desktopServices;
        SetExportServices(&desktopServices);
    }
    // Keys reach the program's key handling whichever of its windows has the focus.
    qApp->installEventFilter(this);
}

CTessaroDlg::~CTessaroDlg()
{
    // The document must not be reached by windows or threads that outlive it.
    DetachMedia();
    m_boardKeys.reset();
    RemoveTrayIcon();
    m_dragHelper.reset();
    // The popups call into the document: they go before it does.
    delete m_lineWidthDlg.data();
    delete m_transparencyDlg.data();
    delete m_lineStyleDlg.data();
    delete m_colorDlg.data();
    delete m_mainMenu.data();
    delete m_fontDlg.data();
    delete m_customKeys.data();
    delete m_mainToolBar.data();
    m_endpoint.reset();
}

uint32_t CTessaroDlg::WindowHandle() const
{
    return m_endpoint ? m_endpoint->handle() : 0;
}

bool CTessaroDlg::OnInitDialog()
{
    RegisterWithServer();
    RegisterTouchInput();
    Attach(this, this);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint(0, 0);
    setGeometry(QRect(origin, ScreenSize()));
    // An ordinary window: the always-on-top programs of the suite stay above the board.
    setWindowState(windowState() | ScreenWindowState());
    // Mapped while the page and the toolbars are made.
    m_windowMemory.Start(this);
    EnsureBuffers();
    StartUp();
    CreateToolBars();
    m_titleTip.Create(this);
    RegisterRawBoardInput();
    // The rest waits for the first frame, unless it has been painted already.
    m_startUpPending = true;
    if (m_framesShown > 0)
        QTimer::singleShot(0, this, [this] { FinishStartUp(); });
    return true;
}

void CTessaroDlg::FinishStartUp()
{
    FinishFirstPicture();
    if (!m_startUpPending)
        return;
    m_startUpPending = false;
    m_startUpFinished = true;
    m_windowMemory.Finish();
    // Painted from here on: a fill would flash under every later exposure before its paint.
    if (std::exchange(m_filledUntilFirstFrame, false))
        SetWindowFill(windowHandle(), std::nullopt);
    if (m_quitRequested)
        return;
    // The screen-sized pictures made ahead for the first frame that it did not use.
    pixels::ReleasePreparedPictures();
    AddTrayIcon();
    CreateCustomKeys();
    KeepReadingPages();
    if (auto work = std::exchange(m_afterStartUp, nullptr))
        work();
}

void CTessaroDlg::AddTrayIcon()
{
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(ProgramIcon(), this);
    m_tray->setToolTip(QString::fromLatin1(kWindowTitle));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            OnTrayIcon();
    });
    m_tray->show();
}

void CTessaroDlg::RemoveTrayIcon()
{
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
        m_tray = nullptr;
    }
}

void CTessaroDlg::OnTrayIcon()
{
    // A click like those the long work's box keeps from every window.
    if (IsBusy())
        return;
    if (ShowMessage(GetLanguageText(273, QStringLiteral("Exit?")), MB_SET_YESNO) == IDYES)
        ExitApplication();
}

void CTessaroDlg::ReturnToBoard()
{
    switch (m_settings.ReturnPage) {
    case 1: NewTransparentPage(); break;
    case 2: NewScreenPage(); break;
    default: break;   // a value from a damaged settings file must not leave the board hidden
    }
    show();
}

void CTessaroDlg::RegisterWithServer()
{
    if (m_endpoint)
        return;
    const auto listenAs = [this](const QString& title) {
        m_endpoint = std::make_unique<MessageEndpoint>(
            title, [this](int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload) {
                return OnWindowMessage(message, wParam, lParam, payload);
            });
        if (m_endpoint->listen())
            return true;
        std::fprintf(stderr, "Inkora: other programs cannot reach the window%s: %s\n",
                     title.isEmpty() ? "" : " by its title", qPrintable(m_endpoint->errorString()));
        if (!m_endpoint->isRetrying())
            return false;
        // No room for its socket now: reached, and known to the server, once there is.
        std::fprintf(stderr, "Inkora: trying again until there is room\n");
        connect(m_endpoint.get(), &MessageEndpoint::listening, this, [this] {
            std::fprintf(stderr, "Inkora: other programs reach the window now\n");
            ::RegisterWithServer(m_endpoint->handle());
        });
        return false;
    };
    if (!listenAs(QString::fromLatin1(kWindowTitle))) {
        if (m_endpoint->isRetrying())
            return;
        // The title is taken (another session's window): still reachable by handle.
        if (!listenAs(QString()))
            return;
    }
    ::RegisterWithServer(m_endpoint->handle());
}

int32_t CTessaroDlg::OnWindowMessage(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload)
{
    const QScopedValueRollback<int> handling(m_handlingMessages, m_handlingMessages + 1);
    FinishFirstPicture();
    // The board's pen acts on the document as the pointer does (see eventFilter).
    if (message == WM_BOARD_EVENT && !FinishReadingForInput())
        return 0;
    // Another program's data waits for an open being read, as input does, and is never
    // dropped with it: it acts once the reading has settled, on the lesson then open.
    if (message == WM_COPYDATA && lParam != kDocumentHandOver && !IsReadingSettled())
        return HandOverAfterReading(lParam, payload) ? 1 : 0;
    // The board's input and another program's data may change the lesson, as the pointer's.
    if (message == WM_BOARD_EVENT || message == WM_COPYDATA)
        NoteChange();
    if (message == WM_BOARD_EVENT)
        return OnBoardEvent(wParam, lParam);
    if (message == WM_COPYDATA)
        return OnCopyData(lParam, payload);
    return 0;
}

void CTessaroDlg::RegisterTouchInput()
{
    for (const QInputDevice* device : QInputDevice::devices()) {
        const auto* pointing = qobject_cast<const QPointingDevice*>(device);
        if (device->type() == QInputDevice::DeviceType::TouchScreen && pointing && pointing->maximumPoints() >= 2) {
            setAttribute(Qt::WA_AcceptTouchEvents);
            return;
        }
    }
}

void CTessaroDlg::StartUp()
{
    // The program fonts, registered on a worker since start, are in place before the first text.
    InstallProgramFonts();
    LoadSettings();
    AttachMedia();
    m_documentOpened = false;
    const CommandLineRequest request = ParseCommandLine(m_arguments);
    if (request.kind != CommandLineRequest::Document)
        ShowBeforeFirstPage();
    if (request.kind == CommandLineRequest::PenColour) {
        SetPenColor(request.pen);
    } else if (request.kind == CommandLineRequest::Document) {
        // Its first page now; the others once the window shows it (KeepReadingPages). The
        // page's picture is drawn on workers while the window is made and shown: the first
        // frame waits for it.
        KeepDrawingAhead(true);
        const bool loaded = LoadFileInParts(request.path);
        KeepDrawingAhead(false);
        if (loaded && GetPageCount() > 0) {
            // The open shows and notes its first page already: noting it again would copy
            // every object of the page a second time.
            if (GetCurrentIndex() != 0)
                SelectPage(0);
            SetTool(ToolId::Select);
            SetModified(0);
            m_timers.SetTimer(kTimerLaser, 600);
            m_documentOpened = true;
        } else if (!loaded) {
            // The board starts as it does without a document, and the failure is said once over
            // it when it shows, as a failure found further into the file is.
            SayOverBoard(OpenFailedText());
        }
    }
    if (m_documentOpened) {
        Redraw();
    } else {
        const int composed = m_framesComposed;
        StartWithoutDocument();
        // The start page composes itself when made, and nothing shown has changed since.
        if (m_framesComposed == composed)
            Redraw();
    }
    // The autosave file holds the last session's work until start-up has settled: a
    // document given at start is read to its end first, and one that fails leads to the
    // question about that work (OnReadingEnded).
    if (!IsReadingPages())
        SetAutoSaveTimer(m_settings.AutoSaveTime);
}

void CTessaroDlg::ShowBeforeFirstPage()
{
    // Only a start page of its own colour, and only on X, where the server fills the window
    // with the board's colour until the first frame: elsewhere an unpainted window shows
    // whatever lay there. A transparent page settles the window's alpha before it maps, a
    // screen page captures the desktop without this window on it, and the question about
    // the last session's work comes before the board.
    const int page = m_settings.StartupPage;
    if (isVisible() || (page != 0 && page != 3) || HasAutoSave())
        return;
    if (!SetWindowFill(windowHandle(), kStartPageColor.toQColor()))
        return;
    m_filledUntilFirstFrame = true;
    show();
}

void CTessaroDlg::StartWithoutDocument()
{
    m_documentOpened = OfferAutoSave();
    if (!m_documentOpened)
        MakeStartPage();
}

void CTessaroDlg::MakeStartPage()
{
    switch (m_settings.StartupPage) {
    case 0: NewPage(kStartPageColor); break;
    case 1: NewTransparentPage(); break;
    case 2: NewScreenPage(); break;
    case 3:
        NewImagePage(GetModuleFolder() + QStringLiteral("/UI/Icon/StartPageLogo.png"));
        break;
    default: break;
    }
    SaveUndoState();
    // A fresh start page holds nothing to save.
    SetModified(0);
}

bool CTessaroDlg::AskSystemQuestion(const QString& text, const QString& caption)
{
    if (QuestionHook())
        return QuestionHook()(text, caption);
    return RunSystemMessageBox(nullptr, caption, text, MB_SET_YESNO) == IDYES;
}

void CTessaroDlg::CreateToolBars()
{
    if (!m_mainToolBar) {
        // Owned by the main window, so the window manager keeps it above the page.
        m_mainToolBar = new CMainToolBar(this, this);
        m_mainToolBar->SetDragHost(this);
        m_mainToolBar->OnInitDialog();
    }
    // A window manager keeps the bar above this window only when this window is there
    // when the bar is mapped: on X, before this window shows, the bar waits for it.
    if (isVisible() || QGuiApplication::platformName() != QLatin1String("xcb"))
        m_mainToolBar->show();
    else
        m_toolBarWaitsForWindow = true;
    // The custom-key bar follows just after the first frame (FinishStartUp).
}

void CTessaroDlg::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Once this window is mapped: the toolbar that waited for it shows, and tool windows
    // mapped while it was hidden are mapped again to be kept above it.
    QTimer::singleShot(0, this, [this] { RestackToolWindows(); });
}

void CTessaroDlg::RestackToolWindows()
{
    if (!isVisible())
        return;
    QWidget* active = QApplication::activeWindow();
    // Shown, or mapped again, without taking the keyboard from the window that has it.
    auto showQuietly = [](QWidget* w) {
        const bool quiet = w->testAttribute(Qt::WA_ShowWithoutActivating);
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    };
    if (m_toolBarWaitsForWindow && m_mainToolBar) {
        m_toolBarWaitsForWindow = false;
        showQuietly(m_mainToolBar);
    }
    if (m_customKeysWaitForWindow && m_customKeys) {
        m_customKeysWaitForWindow = false;
        showQuietly(m_customKeys);
    }
    // Only an X server may have a window manager that stacks by owner, and it forgets the
    // owner of a window while the owner is unmapped.
    const bool remap = m_hiddenSinceShown && QGuiApplication::platformName() == QLatin1String("xcb");
    m_hiddenSinceShown = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Tool windows only: dialogs may be running modally, popups have no window manager.
        if (w == this || !w->isVisible() || w->windowType() != Qt::Tool || !IsProgramWindow(w))
            continue;
        if (remap) {
            w->hide();
            showQuietly(w);
        } else {
            w->raise();
        }
    }
    if (active && active->isVisible() && QApplication::activeWindow() != active)
        active->activateWindow();
}

void CTessaroDlg::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    m_hiddenSinceShown = true;
}

void CTessaroDlg::closeEvent(QCloseEvent* e)
{
    if (m_quitRequested) {
        e->accept();
        return;
    }
    e->ignore();
    ExitApplication();
}

void CTessaroDlg::keyPressEvent(QKeyEvent* e)
{
    // Esc, the shortcuts and the editor's own keys were served before (PreTranslateMessage).
    if (m_editor && m_editor->IsVisible()) {
        for (QChar ch : e->text())
            if (ch.unicode() >= 0x20 || ch.unicode() == 8 || ch.unicode() == '\r' || ch.unicode() == 22)
                m_editor->OnChar(ch.unicode());
        return;
    }
    QWidget::keyPressEvent(e);
}

void CTessaroDlg::inputMethodEvent(QInputMethodEvent* e)
{
    if (m_editor && m_editor->IsVisible())
        for (QChar ch : e->commitString())
            m_editor->OnChar(ch.unicode());
    e->accept();
}

// ---- window services ----

qreal CTessaroDlg::PixelRatio() const
{
    return devicePixelRatioF();
}

bool CTessaroDlg::EnsureBuffers()
{
    // Logical size, device resolution: the buffers follow the window's pixel ratio.
    const QSize size = this->size();
    if (size.isEmpty())
        return false;
    const qreal ratio = PixelRatio();
    auto stale = [&](const QImage& buffer) {
        return buffer.size() != pixels::DeviceSize(size, ratio) || buffer.devicePixelRatio() != ratio;
    };
    bool made = false;
    if (stale(m_front)) {
        m_front = pixels::CreatePicture(size, ratio);
        m_front.fill(QColor(kStartPageColor.toQColor()));
        made = true;
    }
    if (stale(GetBackBuffer())) {
        CreateBackBuffer(size);
        made = true;
    }
    return made;
}

void CTessaroDlg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The first showing delivers the size the window was given before it: the page composed
    // at that size is not composed again.
    if (EnsureBuffers() || m_framesComposed == 0)
        Redraw();
}

void CTessaroDlg::FinishFirstPicture()
{
    FinishDrawingAhead();
    if (std::exchange(m_redrawWhenDrawn, false))
        Redraw();
}

void CTessaroDlg::setVisible(bool visible)
{
    // Shown on a transparent page (at start, or back from the desktop): the alpha channel
    // comes before the window maps. Each showing asks the desktop anew.
    if (visible) {
        m_desktopBlends.reset();
        if (GetPageKind() == PageKind_Transparent)
            LetDesktopThrough();
    }
    QWidget::setVisible(visible);
}

void CTessaroDlg::LetDesktopThrough()
{
    // Once on, the alpha channel stays: no remaking of the window as pages turn. A desktop
    // that does not blend windows would show black through it, and black edges around the
    // tool windows above it: the window stays opaque there.
    if (testAttribute(Qt::WA_TranslucentBackground))
        return;
    if (!m_desktopBlends)
        m_desktopBlends = DesktopBlendsWindows();
    if (!*m_desktopBlends)
        return;
    setAttribute(Qt::WA_TranslucentBackground);
    if (!testAttribute(Qt::WA_WState_Created))
        return;   // the native window is made with it
    if (m_painting)
        QTimer::singleShot(0, this, [this] { RemakeNativeWindow(); });
    else
        RemakeNativeWindow();
}

void CTessaroDlg::RemakeNativeWindow()
{
    // X fixes a window's visual when the window is made, so the native window is made
    // again: with the flags set on it since (topmost, click-through), and as the owner of
    // the tool windows, which are mapped again once it shows (RestackToolWindows).
    QWindow* handle = windowHandle();
    if (!handle || handle->requestedFormat().hasAlpha())
        return;
    m_windowMemory.Finish();
    const bool shown = isVisible();
    const bool active = isActiveWindow();
    overrideWindowFlags(handle->flags());
    if (shown)
        hide();
    destroy(true, false);
    create();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->parentWidget() && w->parentWidget()->window() == this && w->windowHandle())
            w->windowHandle()->setTransientParent(windowHandle());
    if (shown)
        show();
    if (active)
        activateWindow();
}

void CTessaroDlg::paintEvent(QPaintEvent* e)
{
    const QScopedValueRollback<bool> painting(m_painting, true);
    FinishFirstPicture();
    if (m_front.isNull())
        return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(e->rect(), m_front, pixels::DeviceRect(e->rect(), m_front.devicePixelRatio()));
    // Queued behind this paint: the first frame reaches the screen before the windows it
    // does not show are made.
    if (++m_framesShown == 1 && m_startUpPending)
        QTimer::singleShot(0, this, [this] { FinishStartUp(); });
}

void CTessaroDlg::Redraw()
{
    // The first page's picture is still being drawn on workers: the frame is made once it
    // is done (FinishFirstPicture), at the latest when the window first paints.
    if (IsDrawingAhead()) {
        m_redrawWhenDrawn = true;
        return;
    }
    m_staticLayerShown = false;
    EnsureBuffers();
    if (GetCurrentPage() && !GetBackBuffer().isNull()) {
        // The page, the objects being drawn and the open overlays, composed then shown.
        QImage& back = GetBackBuffer();
        back.fill(Qt::transparent);
        // The page's cached picture and what is drawn live above it.
        ComposePage(back);
        {
            QPainter p(&back);
            p.setRenderHint(QPainter::Antialiasing);
            if (ActiveObject())
                ActiveObject()->Draw(p);
            PaintObjectMenus(p);
            if (m_editor && m_editor->IsVisible())
                m_editor->Paint(p);
        }
        Present(back);
        ++m_framesComposed;
        return;
    }
    // No page (a document that loaded nothing, or no start page): a plain board colour.
    if (!m_front.isNull()) {
        m_front.fill(QColor(kStartPageColor.toQColor()));
        update();
    }
}

void CTessaroDlg::ShowOnWindow(const QImage& picture, const QRect& rect, bool layered)
{
    if (layered)
        LetDesktopThrough();
    EnsureBuffers();
    if (m_front.isNull() || picture.isNull())
        return;
    const QRect area = rect.intersected(pixels::LogicalRect(m_front)).intersected(pixels::LogicalRect(picture));
    if (area.isEmpty())
        return;
    {
        QPainter p(&m_front);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (!layered) {
            // Opaque pages never let the desktop through, whatever alpha the picture has: it
            // is laid over white (the same pixels as white laid under it, in one thread).
            p.fillRect(area, Qt::white);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.drawImage(QRectF(area), picture, QRectF(pixels::DeviceRect(area, picture.devicePixelRatio())));
    }
    update(area);
}

void CTessaroDlg::DrawOnWindow(const QImage& picture, QPoint at)
{
    EnsureBuffers();
    if (m_front.isNull() || picture.isNull())
        return;
    {
        QPainter p(&m_front);
        p.drawImage(at, picture);
    }
    update(QRect(at, pixels::LogicalSize(picture)));
}

void CTessaroDlg::GetPageSize(int& width, int& height)
{
    if (size().isEmpty()) {
        FileNode::GetPageSize(width, height);
        return;
    }
    width = this->width();
    height = this->height();
}

bool CTessaroDlg::IsPointerInHand() const
{
    return m_penDown || TouchStroke(1) || TouchStroke(2);
}

bool CTessaroDlg::IsWorkInHand() const
{
    return IsPointerInHand() || IsTextBeingTyped();
}

void CTessaroDlg::SayMissingModules()
{
    QPointer<CTessaroDlg> window(this);
    SetFeatureModuleNotice([window](const QString& text) {
        QMetaObject::invokeMethod(
            qApp, [window, text] {
                if (window)
                    window->ShowNoticeWhenFree(text);
            },
            Qt::QueuedConnection);
    });
}

void CTessaroDlg::SayOverBoard(const QString& text)
{
    // After what is under way: the board it comes over is made first.
    if (IsStartUpFinished()) {
        TellNotice(text);
        return;
    }
    SetAfterStartUp([this, then = std::move(m_afterStartUp), text] {
        if (then)
            then();
        ShowNoticeWhenFree(text);
    });
}

bool CTessaroDlg::IsFreeForBox() const
{
    return m_handlingMessages == 0 && !IsBusy() && !IsWorkInHand();
}

void CTessaroDlg::TellNotice(const QString& text)
{
    // From the event loop: it may be found inside a paint, an export's wait for the pictures
    // or the reading's end.
    QTimer::singleShot(0, this, [this, text] { ShowNoticeWhenFree(text); });
}

void CTessaroDlg::ShowNoticeWhenFree(const QString& text)
{
    if (m_quitRequested)
        return;
    // Come up inside a handler's own wait, under a long work's box, or into a stroke or a
    // word: looked at again once that is over.
    if (!IsFreeForBox()) {
        QTimer::singleShot(kNoticeRetryMs, this, [this, text] { ShowNoticeWhenFree(text); });
        return;
    }
    ShowMessage(text, MB_SET_OK);
}

int CTessaroDlg::ShowMessage(const QString& text, int buttons)
{
    const int set = ButtonSetOf(buttons);
    // Nothing comes up under a long work's box (it would hold the program): a question,
    // which nothing the box lets through asks, has the answer Esc gives.
    if (set != MB_SET_OK && IsBusy())
        return IDCANCEL;
    // A notice waits for the end of what it would come into: another program's message (its
    // sender has its answer first and is never held while the box is up), a long work, or a
    // stroke being drawn.
    if (set == MB_SET_OK && (m_handlingMessages > 0 || IsBusy() || IsPointerInHand())) {
        TellNotice(text);
        return IDOK;
    }
    // Every question and notice goes through here: the popups go before the box comes.
    ClosePopups();
    if (MessageBoxHook())
        return MessageBoxHook()(text, set);
    CTipPopDlg box(this, text, set);
    return box.DoModal();
}

void CTessaroDlg::SetTool(int tool)
{
    // The stroke in progress belongs to the tool it began with; it ends before the change.
    if (tool != GetTool())
        EndPointerStroke();
    // A tool the teacher chooses, Select too, is the one in hand: no moment in Select that
    // waits to give another tool back outlives it.
    m_selectReturnFlag = 0;
    m_selectReturns = 0;
    // Choosing another tool ends text entry: the editor would otherwise stay open, taking
    // the new tool's strokes as handwriting. What was typed is committed as the tool the
    // entry was opened with would commit it.
    const bool leavesEntry = tool != GetTool() && tool != ToolId::Text && tool != ToolId::Select &&
                             m_editor && m_editor->IsVisible();
    if (leavesEntry)
        CommitTextInput();
    FileNode::SetTool(tool);
    if (tool == ToolId::Select)
        CommitTextInput();
    else if (leavesEntry)
        EndTextEntry();
    RefreshCursor();
}

Qt::CursorShape CTessaroDlg::CursorShapeForTool() const
{
    const int tool = GetTool();
    if (tool == ToolId::Select) {
        switch (m_penDown ? m_pressedHit : m_hoverHit) {
        case 1: return Qt::CrossCursor;          // rotate
        case 2: return Qt::SizeAllCursor;        // move
        case 3: case 5: case 6: return Qt::PointingHandCursor;
        case 4: return Qt::SizeFDiagCursor;      // scale
        default: return Qt::ArrowCursor;
        }
    }
    switch (tool) {
    case ToolId::LassoEraser: case ToolId::RectEraser: case ToolId::CoverEraser: return Qt::PointingHandCursor;
    case ToolId::Pan: return Qt::OpenHandCursor;
    case ToolId::Fill: return Qt::UpArrowCursor;
    default: break;
    }
    return IsDrawingTool(tool) ? Qt::CrossCursor : Qt::ArrowCursor;
}

void CTessaroDlg::RefreshCursor()
{
    const Qt::CursorShape shape = CursorShapeForTool();
    if (cursor().shape() != shape)
        setCursor(shape);
}

void CTessaroDlg::SetTopmost(int topmost)
{
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowStaysOnTopHint, topmost != 0);
}

void CTessaroDlg::SetClickThrough(bool on)
{
    m_clickThrough = on;
    SetTransparentStyle(this, on);
}

QString CTessaroDlg::DocumentDialogFilter()
{
    return ToQtFilter(DocumentExport::kDocumentFilter);
}

bool CTessaroDlg::AskSaveFileName(const QString& proposed, QString& chosen)
{
    // The document asks about replacing, after it has added the extension.
    if (FileDialogHook())
        chosen = FileDialogHook()(proposed, true);
    else
        chosen = QFileDialog::getSaveFileName(this, QString(), proposed + QStringLiteral(".inkd"),
                                              DocumentDialogFilter(), nullptr, QFileDialog::DontConfirmOverwrite);
    return !chosen.isEmpty();
}

bool CTessaroDlg::AskOpenFileName(const QString& proposed, QString& chosen)
{
    if (FileDialogHook())
        chosen = FileDialogHook()(proposed, false);
    else
        chosen = QFileDialog::getOpenFileName(this, QString(), QFileInfo(proposed).absolutePath(),
                                              DocumentDialogFilter());
    return !chosen.isEmpty();
}

bool CTessaroDlg::AskExportFileName(const QString& proposed, const QString& filter, QString& chosen, int& entry)
{
    // No default suffix: a typed extension that the list offers says the type, whatever entry
    // the list shows; any other name gets the chosen entry's type and extension. The dialog
    // asks nothing about replacing: the name typed is seldom the file written, so the
    // document asks once it knows the files.
    const QString qtFilter = ToQtFilter(filter);
    QString selected, typed;
    if (ExportDialogHook())
        typed = ExportDialogHook()(proposed, qtFilter, selected);
    else
        typed = QFileDialog::getSaveFileName(this, QString(), proposed, qtFilter, &selected,
                                             QFileDialog::DontConfirmOverwrite);
    if (typed.isEmpty())
        return false;
    const SaveTarget target = ResolveSaveTarget(typed, filter, ChosenFilterIndex(filter, selected));
    chosen = target.path;
    entry = target.entry;
    return entry > 0;
}

bool CTessaroDlg::AnyButtonDown() const
{
    if (ButtonStateHook())
        return ButtonStateHook()();
    return DesktopButtonsDown();
}
