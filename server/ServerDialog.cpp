/*
 * Runs the server's hidden main widget: it chooses the input injector and the board transport,
 * wires the board reader, event poster and client message endpoint together, and drives the tray
 * icon and menu, the hold indicator window and the status text. The board is read on a separate
 * thread, which reaches the UI only through the lower-case methods near the end; these queue the
 * matching upper-case handlers onto the UI thread. Four timers pace reconnection, the hiding of
 * the menu and status text, and the delayed shutdown after Exit. Shutdown tears everything down
 * once, whether the exit timer or the destructor calls it.
 */
#include "ServerDialog.h"

#include "Desktop.h"
#include "Folders.h"
#include "Injectors.h"
#include "Messaging.h"
#include "PictureEx.h"
#include "ShellRequest.h"
#include "SlideShowDetector.h"
#include "WindowShape.h"
#include "SocketTransport.h"
#include "UsbTransport.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>

namespace {

// Tray and program icons, drawn here: a board with a dot, green when connected.
QIcon MakeIcon(const QColor& dot)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(3, 5, 26, 20), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(QPointF(16, 15), 6, 6);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(QRectF(14, 25, 4, 4));
    return QIcon(pm);
}

class NullInjector : public IInputInjector {
public:
    void mouse(int, int, unsigned) override {}
    void key(InjectKey, bool) override {}
};

} // namespace

// language_ is built from settings_, so settings_ must stay declared before it.
CTVR_ServerDlg::CTVR_ServerDlg(Options options, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      settings_(options.documentsFolder),
      language_(settings_)
{
    setWindowTitle(QStringLiteral("TVR_Server"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    // The primary screen's size goes into the shared state; without a primary screen the state
    // keeps its defaults.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        state_.screenX = s->geometry().width();
        state_.screenY = s->geometry().height();
    }
    // A board socket path selects the socket transport; otherwise USB with the saved configuration
    // is used.
    if (!options.boardSocket.isEmpty())
        link_ = std::make_unique<SocketTransport>(options.boardSocket.toStdString());
    else
        link_ = std::make_unique<UsbTransport>(settings_.usbConfig());
    injector_ = std::move(options.injector);
    // An injector passed in the options wins; otherwise XTest is tried first, then uinput, then
    // the null injector.
    if (!injector_) {
        auto x = std::make_unique<XTestInjector>();
        if (x->available()) {
            if (QScreen* s = QGuiApplication::primaryScreen()) {
                const QRect g = s->geometry();
                const qreal r = s->devicePixelRatio();
                // XTest positions in device pixels, so the logical geometry is scaled by the
                // device pixel ratio: 1920 x 1080 at ratio 2 becomes 3840 x 2160.
                x->setScreenRect(int(g.x() * r), int(g.y() * r), int(g.width() * r), int(g.height() * r));
            }
            injector_ = std::move(x);
        } else if (auto u = std::make_unique<UInputInjector>(); u->available()) {
            if (QScreen* s = QGuiApplication::primaryScreen()) {
                const QRect g = s->geometry(), desk = s->virtualGeometry();
                // uinput gets the screen's offset within the virtual desktop and the desktop's
                // full size.
                u->setGeometry(g.x() - desk.x(), g.y() - desk.y(), g.width(), g.height(), desk.width(), desk.height());
            }
            injector_ = std::move(u);
        } else {
            qWarning("TVR_Server: neither XTest nor /dev/uinput is usable; touches will not move the pointer");
            injector_ = std::make_unique<NullInjector>();
        }
    }
    // Slide shows are told apart on X11 only.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        slideShow_ = std::make_unique<X11SlideShowDetector>();
    // The poster shares the client list, clock, injector and palm flag, delivers board events to a
    // client handle through PostToHandle, and gets a slide-show detector only on X11, null
    // elsewhere.
    poster_ = std::make_unique<BoardEventPoster>(
        clients_, clock_, *injector_, state_.palmActive,
        [](uint32_t handle, int code) { return PostToHandle(handle, kWmBoardEvent, code, 0, {}, 200); }, slideShow_.get());
    // This dialog is one of the reader's dependencies; its queued methods at the end are the ones
    // called from the reader thread.
    reader_ = std::make_unique<BoardReader>(BoardReader::Deps{*link_, clock_, *injector_, *poster_, *this, state_});
    reader_->setDoubleClickTime(QGuiApplication::styleHints()->mouseDoubleClickInterval());

    // Client messages are answered synchronously: register and shell requests return their
    // results, and every other message returns 0.
    endpoint_ = std::make_unique<MessageEndpoint>(
        QStringLiteral("TVR_Server"), [this](int32_t msg, int32_t wParam, int32_t lParam, const QByteArray&) -> int32_t {
            if (msg == kWmServerRegister)
                return OnRegisterClient(wParam, lParam);
            if (msg == kWmServerShell)
                return OnShellRequest(wParam);
            return 0;
        });

    // Every 2 s a disconnected link is retried; ConnectBoard itself refuses while a connection is
    // up or once shutdown has begun.
    timer1_.setInterval(2000);
    connect(&timer1_, &QTimer::timeout, this, [this] {
        if (state_.linkState.load() == kLinkDisconnected)
            ConnectBoard();
    });
    timer2_.setSingleShot(true);
    timer2_.setInterval(5000);
    connect(&timer2_, &QTimer::timeout, this, [this] {
        if (trayMenu_)
            trayMenu_->hide();
    });
    // Exit waits 500 ms through this timer before Shutdown runs.
    timer3_.setSingleShot(true);
    timer3_.setInterval(500);
    connect(&timer3_, &QTimer::timeout, this, [this] { Shutdown(); });
    // Hides the status text; callers restart it with their own interval, 2 s or 6 s.
    timer4_.setSingleShot(true);
    timer4_.setInterval(2000);
    connect(&timer4_, &QTimer::timeout, this, [this] {
        if (statusWindow_)
            statusWindow_->hide();
    });
}

CTVR_ServerDlg::~CTVR_ServerDlg()
{
    Shutdown();
}

uint32_t CTVR_ServerDlg::endpointHandle() const
{
    return endpoint_ ? endpoint_->handle() : 0;
}

void CTVR_ServerDlg::buildMenu()
{
    trayMenu_ = new QMenu(QStringLiteral("TVR Server"), this);
    languageMenu_ = trayMenu_->addMenu(QStringLiteral("Language"));
    languageMenu_->addAction(QStringLiteral("Default"))->setData(menuid::kLanguageDefault);
    // Each action carries its menu id as data, which the triggered handler passes to OnCommand.
    auto add = [this](int id, bool checkable) {
        QAction* a = trayMenu_->addAction(ServerLanguage::BuiltInMenuText(id, false));
        a->setData(id);
        a->setCheckable(checkable);
        return a;
    };
    add(menuid::kAutoRun, true);
    add(menuid::kShortCutKeys, true);
    add(menuid::kRightClick, true);
    calibrateAction_ = add(menuid::kCalibrate, false);
    trayMenu_->addSeparator();
    add(menuid::kAbout, false);
    add(menuid::kExit, false);
    connect(trayMenu_, &QMenu::triggered, this, [this](QAction* a) { OnCommand(a->data().toInt()); });
    // Check marks are refreshed from the shared state each time the menu opens, and the 5 s hide
    // timer starts.
    connect(trayMenu_, &QMenu::aboutToShow, this, [this] {
        updateMenuChecks();
        timer2_.start();
    });
}

void CTVR_ServerDlg::updateMenuChecks()
{
    for (QAction* a : trayMenu_->actions()) {
        switch (a->data().toInt()) {
        case menuid::kAutoRun: a->setChecked(state_.autoRun.load() != 0); break;
        case menuid::kShortCutKeys: a->setChecked(state_.shortCutKeys.load() != 0); break;
        case menuid::kRightClick: a->setChecked(state_.rightClick.load() != 0); break;
        default: break;
        }
    }
    // Calibrate follows the link, not just the first connect.
    calibrateAction_->setEnabled(state_.linkState.load() != kLinkDisconnected);
}

bool CTVR_ServerDlg::OnInitDialog()
{
    // A server that was killed with the board pressed left the system's button down; only
    // buttons this injector's device holds are released, a mouse's are not touched.
    injector_->mouse(0, 0, kMouseLeftUp | kMouseRightUp);
    // The menu must exist before the tray icon, which takes it as its context menu, and before
    // SetTrayState, which enables the calibrate action.
    buildMenu();
    setWindowIcon(MakeIcon(QColor(40, 110, 230)));
    SetTrayState(0);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        AddTrayIcon();
    } else if (!autostart_.WriteMenuEntry()) {
        // Without a tray the desktop entry's actions are the way to the menu.
        qWarning("TVR_Server: no tray, and the menu entry could not be written");
    }

    // Menu texts are translated only when a language other than the default is selected.
    if (language_.BuildLanguageMenu(languageMenu_) != menuid::kLanguageDefault)
        language_.TranslateMenu(trayMenu_);

    // The hold indicator: a 64 x 64 input-transparent window with the animated picture.
    // Its magenta key becomes the picture's alpha, and the window is shaped to that alpha:
    // no compositor may be running to honour a colour key or translucency.
    // Kept from the window manager, which could otherwise place it away from the pen.
    holdWindow_ = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                                           Qt::X11BypassWindowManagerHint);
    holdWindow_->setAttribute(Qt::WA_ShowWithoutActivating);
    holdWindow_->resize(64, 64);
    picture_ = new CPictureEx(holdWindow_);
    // If the generated GIF fails to load, the picture stays empty and the window unshaped.
    if (picture_->LoadFromMemory(MakeHoldIndicatorGif())) {
        // The back buffer first takes the key colour, then SetTransparentColor turns that colour
        // and every key pixel to alpha 0, so the shape comes only from the drawn ring.
        picture_->SetBkColor(QColor(255, 0, 255));
        picture_->SetTransparentColor(QColor(255, 0, 255));
        picture_->Draw();
        ShapeWindowToPicture(holdWindow_, picture_->OpaqueUnion());
    }

    if (!endpoint_->listen())
        qWarning("TVR_Server: cannot listen for clients: %s", qPrintable(endpoint_->errorString()));

    // logind announces the end of a suspend with PrepareForSleep(false).
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                         this, SLOT(onPrepareForSleep(bool)));

    // The reconnect poll starts before the settings load and the first connect attempt, so a board
    // that is missing now is picked up later.
    timer1_.start();
    const SettingsLoad loaded = settings_.LoadSettings(state_);
    if (loaded.autoRunLost)
        state_.autoRun = autostart_.HasStartupShortcut() ? 1 : 0; // the check mark says what is there
    if (loaded.damaged)
        showBox(QStringLiteral("CalibrationDamagedBox"),
                language_.LoadLangText(QStringLiteral("470"), QString::fromUtf8(servertext::kCalibrationDamaged)));
    else if (loaded.screenChanged)
        showBox(QStringLiteral("SettingChangedBox"),
                language_.LoadLangText(QStringLiteral("0"), QString::fromLatin1(servertext::kSettingChanged)));
    // A failed first attempt leaves Calibrate greyed until a connect succeeds.
    if (!ConnectBoard())
        calibrateAction_->setEnabled(false);
    return true;
}

bool CTVR_ServerDlg::AddTrayIcon()
{
    if (!tray_) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setContextMenu(trayMenu_);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick)
                trayMenu_->popup(QCursor::pos());
        });
    }
    // Icon and tip first: a tray icon without a picture is refused.
    SetTrayState(trayState_);
    tray_->show();
    // Reports whether the desktop actually shows the icon.
    return tray_->isVisible();
}

int32_t CTVR_ServerDlg::OnShellRequest(int32_t request)
{
    // Returns 1 when the request was carried out and 0 otherwise, as the reply to the client.
    switch (request) {
    case kShellCalibrate:
        if (StartCalibration())
            return 1;
        // The item would be greyed in the menu: say why nothing happens.
        ShowStatusText(language_.LoadLangText(QStringLiteral("7"), QString::fromLatin1(servertext::kDisconnected)));
        timer4_.start(2000);
        return 0;
    case kShellMenu:
        trayMenu_->popup(QCursor::pos());
        return 1;
    default:
        return 0;
    }
}

void CTVR_ServerDlg::CalibrateWhenConnected()
{
    if (state_.linkState.load() == kLinkRunning)
        StartCalibration();
    else
        calibrateWhenConnected_ = true;
}

bool CTVR_ServerDlg::ConnectBoard()
{
    // Also refuses after shutdown, so the poll timer cannot restart the reader during teardown.
    if (shutDown_ || state_.linkState.load() != kLinkDisconnected)
        return false;
    // The previous reader has ended (it set the state to 0 on its way out): collect it.
    if (readerThread_.joinable())
        readerThread_.join();
    // Calibrate is enabled and a reader thread started only once the link opens; a calibration
    // asked for while disconnected runs now.
    if (!reader_->ConnectBoard())
        return false;
    calibrateAction_->setEnabled(true);
    startReader();
    if (calibrateWhenConnected_) {
        calibrateWhenConnected_ = false;
        StartCalibration();
    }
    return true;
}

void CTVR_ServerDlg::startReader()
{
    // Reset before the thread starts, pairing with requestStop in stopReader.
    reader_->resetStop();
    readerThread_ = std::thread([this] { reader_->run(); });
}

void CTVR_ServerDlg::stopReader()
{
    // Blocks the UI thread until the reader thread has returned.
    reader_->requestStop();
    if (readerThread_.joinable())
        readerThread_.join();
}

void CTVR_ServerDlg::onPrepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        OnResumeFromSuspend();
}

void CTVR_ServerDlg::OnResumeFromSuspend()
{
    // The reader ends at its next pass; timer 1 connects again. A calibration run ends
    // with it, and its target screen goes.
    state_.linkState = kLinkDisconnected;
    refreshWindows();
}

int32_t CTVR_ServerDlg::OnRegisterClient(int32_t wParam, int32_t lParam)
{
    // The client list decides the reply and is given the current link state.
    return clients_.OnRegisterClient(wParam, lParam, state_.linkState.load());
}

void CTVR_ServerDlg::SetTrayState(int s)
{
    // Only 0 and 1 change the state and reload the tip text, so passing trayState_ after a
    // language change re-reads the tip in the new language; other values only reapply the current
    // icon and tip.
    if (s == 1 || s == 0) {
        trayState_ = s;
        trayTip_ = s == 1 ? language_.LoadLangText(QStringLiteral("6"), QString::fromLatin1(servertext::kConnected))
                          : language_.LoadLangText(QStringLiteral("7"), QString::fromLatin1(servertext::kDisconnected));
    }
    if (tray_) {
        // Green when connected, grey otherwise.
        tray_->setIcon(MakeIcon(trayState_ == 1 ? QColor(30, 170, 60) : QColor(150, 150, 150)));
        tray_->setToolTip(trayTip_);
    }
    if (calibrateAction_)
        calibrateAction_->setEnabled(state_.linkState.load() != kLinkDisconnected);
}

void CTVR_ServerDlg::OnCommand(int id)
{
    switch (id) {
    case menuid::kRightClick: OnRightClick(); return;
    case menuid::kShortCutKeys: OnShortCutKeys(); return;
    case menuid::kAbout: OnAbout(); return;
    case menuid::kAutoRun: OnAutoRun(); return;
    case menuid::kCalibrate: StartCalibration(); return;
    case menuid::kExit: OnExit(); return;
    default: break;
    }
    // An id in the language range selects that language unless it is already current; then the
    // menu and tray tip are retranslated.
    if (id >= menuid::kLanguageDefault && id <= menuid::kLanguageLast && id != language_.currentItem()) {
        language_.SelectLanguage(languageMenu_, id);
        language_.TranslateMenu(trayMenu_);
        SetTrayState(trayState_);
    }
}

void CTVR_ServerDlg::OnShortCutKeys()
{
    state_.shortCutKeys = state_.shortCutKeys.load() ? 0 : 1;
    settings_.SaveOption("ShortCutKeys", state_.shortCutKeys.load());
}

void CTVR_ServerDlg::OnRightClick()
{
    state_.rightClick = state_.rightClick.load() ? 0 : 1;
    // The text offers the opposite action: after right click is turned off, it shows the enable
    // text.
    ShowStatusText(state_.rightClick.load() == 0
                       ? language_.LoadLangText(QStringLiteral("10"), QString::fromLatin1(servertext::kEnableRightClick))
                       : language_.LoadLangText(QStringLiteral("9"), QString::fromLatin1(servertext::kDisableRightClick)));
    timer4_.start(2000);
    settings_.SaveOption("RightClick", state_.rightClick.load());
}

void CTVR_ServerDlg::OnAutoRun()
{
    if (state_.autoRun.load() == 0) {
        // The check mark says only what really happened.
        state_.autoRun = autostart_.CreateShortcut() ? 1 : 0;
    } else {
        state_.autoRun = 0;
        autostart_.RemoveStartupShortcuts();
    }
    settings_.SaveOption("AutoRun", state_.autoRun.load());
}

void CTVR_ServerDlg::OnExit()
{
    // Records whether the link was running, then lets 500 ms pass before Shutdown while the other
    // timers stop.
    settings_.SaveConnectState(state_.linkState.load() == kLinkRunning ? 1 : 0);
    timer3_.start();
    timer1_.stop();
    timer2_.stop();
    timer4_.stop();
}

void CTVR_ServerDlg::Shutdown()
{
    // Runs once, although both the exit timer and the destructor call it.
    if (shutDown_)
        return;
    shutDown_ = true;
    timer1_.stop();
    timer2_.stop();
    timer3_.stop();
    timer4_.stop();
    // The reader thread is joined before the endpoint and link close, so the link closes only
    // after the thread that reads it has ended.
    stopReader();
    if (endpoint_)
        endpoint_->close();
    if (tray_)
        tray_->hide();
    if (picture_)
        picture_->StopAnimation();
    // Deleting the hold window also deletes picture_, its child, so picture_ is only set to null.
    delete holdWindow_;
    holdWindow_ = nullptr;
    picture_ = nullptr;
    delete statusWindow_;
    statusWindow_ = nullptr;
    if (link_)
        link_->close();
    hide();
    emit finished();
}

// Reader-thread requests, handed to the UI thread.
void CTVR_ServerDlg::setTrayState(int s)
{
    // Each of these queues a UI-thread handler with Qt::QueuedConnection, so the reader thread
    // never touches widgets itself and returns without waiting.
    QMetaObject::invokeMethod(this, [this, s] { SetTrayState(s); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::repaint()
{
    QMetaObject::invokeMethod(this, [this] { refreshWindows(); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::startCalibration()
{
    QMetaObject::invokeMethod(this, [this] { StartCalibration(); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::showOnScreenKeyboard()
{
    QMetaObject::invokeMethod(
        this, [] { StartOnScreenKeyboard(); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::toggleRightClick()
{
    // Goes through OnCommand, so it behaves exactly like the menu item.
    QMetaObject::invokeMethod(this, [this] { OnCommand(menuid::kRightClick); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::connectStateChanged(int connected)
{
    // The settings write also happens on the UI thread.
    QMetaObject::invokeMethod(this, [this, connected] { settings_.SaveConnectState(connected); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::calibrationCommitted()
{
    QMetaObject::invokeMethod(this, [this] { OnCalibrationCommitted(); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::calibrationRefused(PointsFault fault)
{
    QMetaObject::invokeMethod(this, [this, fault] { OnCalibrationRefused(fault); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::calibrationTimedOut()
{
    QMetaObject::invokeMethod(this, [this] { OnCalibrationTimedOut(); }, Qt::QueuedConnection);
}

void CTVR_ServerDlg::OnCalibrationTimedOut()
{
    // Long enough to be read by someone who has stepped back from the board.
    ShowStatusText(language_.LoadLangText(QStringLiteral("8"), QString::fromLatin1(servertext::kCalibrationTimedOut)));
    // Overrides timer 4's 2 s interval for this message only.
    timer4_.start(6000);
}
