// The server window's visible faces: the calibration target screen, the hold indicator,
// the status text, the About box and the notice box.

#include "ServerDialog.h"

#include "PictureEx.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A frameless strip that paints its text in red on one centred line, cut with an ellipsis on the
// right when it is wider than the widget.
class StatusText : public QWidget {
public:
    using QWidget::QWidget;
    QString text;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QColor(255, 0, 0));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, p.fontMetrics().elidedText(text, Qt::ElideRight, width()));
    }
};

// Right-clicking the box, or pressing the menu key, pops up the menu it was given; the box keeps
// only the pointer and does not own the menu.
class AboutBox : public QDialog {
public:
    AboutBox(QMenu* context, QWidget* parent) : QDialog(parent), context_(context) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // From the keyboard the menu opens 5 pixels inside the top-left corner.
        const QPoint at = e->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5)) : e->globalPos();
        context_->popup(at);
    }

private:
    QMenu* context_;
};

// Fixed key sequence that opens the notice box.
constexpr int kNoticeKeys[CKeyRing::kSize] = {Qt::Key_V, Qt::Key_E, Qt::Key_L, Qt::Key_M, Qt::Key_O, Qt::Key_R, Qt::Key_A,
                                              Qt::Key_S, Qt::Key_E, Qt::Key_R, Qt::Key_V, Qt::Key_E, Qt::Key_R, Qt::Key_F1,
                                              Qt::Key_F2};

} // namespace

// Refused unless the board is running, which also rules out a second start while targets are
// already shown. Without a primary screen the size falls back to 1024x768. The size is stored
// before linkState moves to target 1, because painting reads it as soon as the state is in the
// target range. The keyboard grab makes Escape reach keyPressEvent.
bool CTVR_ServerDlg::StartCalibration()
{
    if (state_.linkState.load() != kLinkRunning)
        return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect g = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    state_.screenX = g.width();
    state_.screenY = g.height();
    state_.linkState = kLinkTarget1;
    setGeometry(g);
    show();
    raise();
    activateWindow();
    grabKeyboard();
    update();
    return true;
}

// Brings the windows into line with the state. When the calibration ends on the reader's side,
// this hides the target screen and releases the keyboard.
void CTVR_ServerDlg::refreshWindows()
{
    if (state_.calibrating()) {
        if (!isVisible())
            show();
        update();
    } else if (isVisible()) {
        releaseKeyboard();
        hide();
    }
    if (!holdWindow_)
        return;
    // The indicator sits 24 px left of the cursor and 40 px above it, so a cursor at (500,300)
    // puts it at (476,260); it stays hidden while targets are shown.
    if (state_.holdIndicatorShown.load() && !state_.calibrating()) {
        const QPoint c = QCursor::pos();
        holdWindow_->move(c.x() - 24, c.y() - 40);
        holdWindow_->show();
        holdWindow_->raise();
    } else {
        holdWindow_->hide();
    }
}

void CTVR_ServerDlg::paintEvent(QPaintEvent*)
{
    const int ls = state_.linkState.load();
    if (ls < kLinkTarget1 || ls > kLinkTarget4)
        return;
    // For example, linkState 4 gives target index 2, the language key "4" and the third target's
    // pixel from TargetPixel.
    const int k = ls - kLinkTarget1; // target 0 to 3
    const int w = state_.screenX.load(), h = state_.screenY.load();
    int cx, cy;
    TargetPixel(k, w, h, cx, cy);
    QPainter p(this);
    p.fillRect(QRect(0, 0, w, h), Qt::black);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(cx, cy - 25, cx, cy + 25);
    p.drawLine(cx - 25, cy, cx + 25, cy);
    p.drawEllipse(QPoint(cx, cy), 20, 20);
    p.drawEllipse(QPoint(cx, cy), 10, 10);
    // The counter restarts at each run's first target and then counts the paints passed to
    // LoadLangTextNumber.
    if (k == 0)
        paintCounter_ = 0;
    const QString prompt = language_.LoadLangTextNumber(QString::number(k + 2), QString::fromLatin1(servertext::kTarget[k]),
                                                        paintCounter_);
    p.drawText(QPoint(w / 2 - 100, h / 2), prompt);
    ++paintCounter_;
}

void CTVR_ServerDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        if (state_.calibrating()) {
            state_.linkState = kLinkCalibrationDone; // the reader drops the run and commits nothing
            releaseKeyboard();
            hide();
        }
        e->accept(); // swallowed in every state
        return;
    }
    // Every other key goes into the ring for the notice sequence and is then passed on to QWidget.
    onKey(e->key());
    QWidget::keyPressEvent(e);
}

void CTVR_ServerDlg::onKey(int key)
{
    keyRing_.Add(key);
    // The whole ring is compared only when the key just added is the sequence's last one (F2) and
    // the ring holds enough keys. Any position that differs from kNoticeKeys ends the check.
    if (key != kNoticeKeys[CKeyRing::kSize - 1] || keyRing_.count() < CKeyRing::kSize - 1)
        return;
    for (int i = 0; i < CKeyRing::kSize; ++i)
        if (keyRing_.GetAt(i) != kNoticeKeys[i])
            return;
    ShowNoticeBox();
}

void CTVR_ServerDlg::ShowNoticeBox()
{
    // A top-most tool label of 400x100, centred on the stored screen size: 1920x1080 places it at
    // (760,490). It closes itself after 5 s and is deleted on close.
    auto* box = new QLabel(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral("background: white; color: rgb(0,0,255); border: 1px solid rgb(0,0,255);"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    box->setFont(f);
    box->setText(QStringLiteral("TVR Server\nTouch board calibration server\nVelmora"));
    box->setGeometry(state_.screenX.load() / 2 - 200, state_.screenY.load() / 2 - 50, 400, 100);
    box->show();
    QTimer::singleShot(5000, box, &QWidget::close);
}

void CTVR_ServerDlg::ShowStatusText(const QString& text)
{
    auto* w = static_cast<StatusText*>(statusWindow_);
    // The strip is created once and reused. It ignores input and never takes focus, so it does not
    // get in the way of touches or keys.
    if (!w) {
        statusWindow_ = w = new StatusText(nullptr);
        w->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus);
    }
    w->text = text;
    // It spans the bottom 30 px of the stored screen, so a height of 1080 puts it at y 1050.
    w->setGeometry(0, state_.screenY.load() - 30, state_.screenX.load(), 30);
    w->show();
    w->update();
}

QString CTVR_ServerDlg::statusText() const
{
    // Empty until ShowStatusText has run once.
    return statusWindow_ ? static_cast<const StatusText*>(statusWindow_)->text : QString();
}

QString CTVR_ServerDlg::AboutText() const
{
    return QString::asprintf("Hard ID:%d HardwareVer:%d SoftwareVer:%d(X:%d,Y:%d)", state_.hardId.load(),
                             state_.hardwareVer.load(), state_.softwareVer.load(), state_.lenX.load(), state_.lenY.load());
}

void CTVR_ServerDlg::OnAbout()
{
    // Modal, and lives on the stack. The layout, labels and buttons are its children and go with
    // it when exec returns.
    AboutBox box(trayMenu_, nullptr);
    box.setWindowTitle(QStringLiteral("About Server"));
    auto* layout = new QVBoxLayout(&box);
    auto* notice = new QLabel(QStringLiteral("TVR Server: touch board calibration server"), &box);
    notice->setObjectName(QStringLiteral("1002"));
    auto* ids = new QLabel(AboutText(), &box);
    ids->setObjectName(QStringLiteral("1003"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(notice);
    layout->addWidget(ids);
    layout->addWidget(buttons);
    box.exec();
}

void CTVR_ServerDlg::showBox(const QString& name, const QString& text)
{
    // Never blocks the server: the board keeps working while the box is up.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Server"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(name);
    box->open();
}

QString CTVR_ServerDlg::RefusedText(PointsFault fault) const
{
    // Any fault other than the two named ones gets text "471".
    switch (fault) {
    case PointsFault::OnOneLine:
        return language_.LoadLangText(QStringLiteral("472"), QString::fromLatin1(servertext::kPointsOnOneLine));
    case PointsFault::TooClose:
        return language_.LoadLangText(QStringLiteral("473"), QString::fromLatin1(servertext::kPointsTooClose));
    default:
        return language_.LoadLangText(QStringLiteral("471"), QString::fromLatin1(servertext::kPointsNotLikeTargets));
    }
}

void CTVR_ServerDlg::OnCalibrationRefused(PointsFault fault)
{
    ShowStatusText(RefusedText(fault));
    timer4_.start(6000);
}

QString CTVR_ServerDlg::NotSavedText(int error) const
{
    const QString failed = language_.LoadLangText(QStringLiteral("474"), QString::fromLatin1(servertext::kCalibrationNotSaved));
    const QString reason = language_.SaveFailureText(error);
    // The system's reason is added on its own line only when the language gives text for that
    // error.
    return reason.isEmpty() ? failed : failed + QLatin1Char('\n') + reason;
}

// A successful save stays silent. A failed one logs the path and opens the non-blocking box, so
// the calibration in memory stays in use.
void CTVR_ServerDlg::OnCalibrationCommitted()
{
    int error = 0;
    if (settings_.SaveSettings(state_, &error))
        return;
    qWarning("TVR_Server: the calibration could not be saved to %s", qPrintable(settings_.settingsPath()));
    showBox(QStringLiteral("CalibrationNotSavedBox"), NotSavedText(error));
}
