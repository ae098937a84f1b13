#pragma once
// The server's hidden window: owns the board link, the reader thread, the client list,
// the tray icon and menu, and becomes visible only as the calibration target screen.

#include "BoardEvents.h"
#include "BoardReader.h"
#include "Clocks.h"
#include "KeyRing.h"
#include "ServerLanguage.h"
#include "ServerSettings.h"
#include "ServerState.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <thread>

class CPictureEx;
class MessageEndpoint;
class QMenu;
class QAction;
class QSystemTrayIcon;

class CTVR_ServerDlg : public QWidget, private IServerUi {
    Q_OBJECT
public:
    struct Options {
        QString boardSocket;                       // simulator link instead of USB
        std::unique_ptr<IInputInjector> injector;  // default: XTest on the display
        QString documentsFolder;                   // default: DocumentsFolder()/"Board Files"
    };
    explicit CTVR_ServerDlg(Options options, QWidget* parent = nullptr);
    ~CTVR_ServerDlg() override;

    // Set-up: tray, language menu, indicator, timers, settings, first connect.
    bool OnInitDialog();

    // Menu commands.
    void OnCommand(int id);
    bool StartCalibration();
    void OnRightClick();
    void OnShortCutKeys();
    void OnAutoRun();
    void OnAbout();
    void OnExit();
    // Ends at once: stops and joins the reader, releases held buttons, removes the tray.
    void Shutdown();

    int32_t OnRegisterClient(int32_t wParam, int32_t lParam);
    // A second start's request (ShellRequest.h): 1 when done, 0 when not.
    int32_t OnShellRequest(int32_t request);
    // Calibration starts as soon as the board is connected (a start with --calibrate).
    void CalibrateWhenConnected();
    // The tray icon, its picture set before it shows; false where the desktop has no tray.
    bool AddTrayIcon();
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // Asked before board events are posted; none off X11.
    ISlideShowDetector* slideShowDetector() const { return slideShow_.get(); }
    bool ConnectBoard();
    void SetTrayState(int state);
    void ShowStatusText(const QString& text);
    // A calibration run ended for want of touches: a short notice that nothing changed.
    void OnCalibrationTimedOut();
    // A complete run whose points were refused: the notice says why; nothing changed.
    void OnCalibrationRefused(PointsFault fault);
    // A complete run was taken: it is saved, and a save that fails is said with its reason.
    void OnCalibrationCommitted();
    // The texts of those notices.
    QString RefusedText(PointsFault fault) const;
    QString NotSavedText(int error) const;

    ServerState& state() { return state_; }
    ServerSettings& settings() { return settings_; }
    ServerLanguage& language() { return language_; }
    QMenu* trayMenu() const { return trayMenu_; }
    QString trayToolTip() const { return trayTip_; }
    int trayIconState() const { return trayState_; }
    uint32_t endpointHandle() const;
    QString AboutText() const;
    int paintCounter() const { return paintCounter_; }
    QWidget* statusWindow() const { return statusWindow_; }
    QString statusText() const;
    QWidget* holdIndicator() const { return holdWindow_; }

    // After a suspend the board is reconnected from scratch.
    void OnResumeFromSuspend();

signals:
    void finished();

private slots:
    void onPrepareForSleep(bool goingToSleep);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    // IServerUi, called on the reader thread: everything is handed to the UI thread.
    void setTrayState(int state) override;
    void repaint() override;
    void startCalibration() override;
    void showOnScreenKeyboard() override;
    void toggleRightClick() override;
    void connectStateChanged(int connected) override;
    void calibrationCommitted() override;
    void calibrationTimedOut() override;
    void calibrationRefused(PointsFault fault) override;
    void showBox(const QString& name, const QString& text);

    void buildMenu();
    void updateMenuChecks();
    void refreshWindows();
    void startReader();
    void stopReader();
    void ShowNoticeBox();
    void onKey(int key);

    ServerState state_;
    SteadyClock clock_;
    ServerSettings settings_;
    ServerLanguage language_;
    Autostart autostart_;
    std::unique_ptr<IBoardTransport> link_;
    std::unique_ptr<IInputInjector> injector_;
    ClientList clients_;
    std::unique_ptr<ISlideShowDetector> slideShow_;
    std::unique_ptr<BoardEventPoster> poster_;
    std::unique_ptr<BoardReader> reader_;
    std::thread readerThread_;
    std::unique_ptr<MessageEndpoint> endpoint_;

    QMenu* trayMenu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QAction* calibrateAction_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QString trayTip_;
    int trayState_ = -1;
    QTimer timer1_, timer2_, timer3_, timer4_;
    QWidget* statusWindow_ = nullptr;
    QWidget* holdWindow_ = nullptr;
    CPictureEx* picture_ = nullptr;
    CKeyRing keyRing_;
    int paintCounter_ = 0;
    bool shutDown_ = false;
    bool calibrateWhenConnected_ = false;
};
