// The program's end, by Exit, Esc or a signal, and the long work's box, which the end waits
// for: nothing is asked under it.
#include "TessaroDlg.h"

#include "Language.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// A long work's box: it goes only when the work ends. Its close is refused, and Esc, which
// asks for the program's end elsewhere, asks for it here too: the end then waits for the work.
// It has no minimize button, but a window manager may draw one all the same (and iconify the
// board with it): iconified, it is put back, and the board with it.
class LongWorkBox : public QProgressDialog {
public:
    LongWorkBox(QWidget* parent, std::function<void()> onEscape, std::function<void()> onIconified)
        : QProgressDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          m_onEscape(std::move(onEscape)), m_onIconified(std::move(onIconified))
    {
    }
    void reject() override {}

protected:
    void changeEvent(QEvent* e) override
    {
        QProgressDialog::changeEvent(e);
        // Put back once the window system is done with the change, not inside it.
        if (e->type() == QEvent::WindowStateChange && isMinimized() && m_onIconified)
            QTimer::singleShot(0, this, m_onIconified);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            if (m_onEscape)
                m_onEscape();
            return;
        }
        QProgressDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override { e->ignore(); }

private:
    std::function<void()> m_onEscape;
    std::function<void()> m_onIconified;
};

} // namespace

void CTessaroDlg::ExitApplication()
{
    if (m_quitRequested)
        return;
    // One end at a time: one asked for while this one saves is this one.
    if (m_exiting)
        return;
    // Nothing is asked under a long work's box: the end waits for the work.
    if (IsBusy()) {
        m_exitAfterWork = true;
        return;
    }
    const QScopedValueRollback<bool> exiting(m_exiting, true);
    // Nor about a lesson still being read: it is read first, as for input (a moment, or
    // behind the reading's box), and an open that fails puts back the one before it, unsaved
    // work included, which is then asked about.
    if (IsReadingPages()) {
        FinishReadingForInput();
        if (m_quitRequested)
            return;
    }
    EndWorkInProgress();
    if (IsModified()) {
        const int answer = ShowMessage(GetLanguageText(270, QStringLiteral("Save this file?")), MB_SET_YESNOCANCEL);
        if (answer == IDYES) {
            // Without a saved copy the autosave file is the only one: keep running.
            if (!SaveAs())
                return;
        } else if (answer != IDNO) {
            // Cancel, and whatever else closed the box (Esc), keeps the document.
            return;
        }
    }
    // Ended by a signal while the question was open: the autosave it wrote stays.
    if (m_quitRequested)
        return;
    RemoveAutoSaves();
    QuitProgram();
}

void CTessaroDlg::AfterLongWork()
{
    if (!m_exitAfterWork || m_quitRequested)
        return;
    // Not under what the work's end says (a notice, the next step's box) nor inside it.
    if (IsBusy() || QApplication::activeModalWidget()) {
        QTimer::singleShot(kNoticeRetryMs, this, [this] { AfterLongWork(); });
        return;
    }
    m_exitAfterWork = false;
    ExitApplication();
}

void CTessaroDlg::EndOnSignal()
{
    if (m_quitRequested)
        return;
    // The autosave is of the lesson the open leaves: one that fails puts back the one
    // before it, unsaved work included.
    FinishReading();
    EndWorkInProgress();
    if (IsModified())
        AutoSaveNow();
    QuitProgram();
}

void CTessaroDlg::EndWorkInProgress()
{
    // A stroke still being drawn and text still being typed are the teacher's work: they
    // end on their page, as a release or a tool change ends them, and count as a change.
    EndPointerStroke();
    EndTextEntry();
}

void CTessaroDlg::QuitProgram()
{
    m_quitRequested = true;
    m_handedDocument.clear();
    m_timers.KillTimer(kTimerAutoSave);
    if (m_mainToolBar)
        m_mainToolBar->hide();
    if (m_customKeys)
        m_customKeys->hide();
    hide();
    // An autosave being written ends whole before the program does.
    WaitForAutoSave();
    QCoreApplication::exit(0);
}

void CTessaroDlg::ShowProgress(const QString& text, int done, int total)
{
    if (!m_progress) {
        m_progress = new LongWorkBox(this, [this] { ExitApplication(); }, [this] { ShowBoardAgain(); });
        m_progress->setWindowModality(Qt::ApplicationModal);
        m_progress->setCancelButton(nullptr);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        m_progress->setMinimumWidth(360);
    }
    m_progress->setLabelText(text);
    m_progress->setWindowTitle(text);
    // Nothing counted yet: a busy bar.
    m_progress->setRange(0, std::max(0, total));
    if (total > 0)
        m_progress->setValue(std::clamp(done, 0, total));
    if (!m_progress->isVisible()) {
        m_progress->show();
        m_progress->raise();
    }
}

void CTessaroDlg::HideProgress()
{
    const bool boxWasUp = m_progress;
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    // Iconified under the box or with it, the board would stay so, and what the work's end
    // asks would come up over an empty screen.
    if (boxWasUp || isMinimized())
        ShowBoardAgain();
    if (std::exchange(m_autoSaveAfterWork, false))
        QTimer::singleShot(0, this, [this] {
            if (IsBusy())
                m_autoSaveAfterWork = true;   // the next step's end saves
            else if (!m_quitRequested)
                AutoSave();
        });
    if (m_exitAfterWork)
        QTimer::singleShot(0, this, [this] { AfterLongWork(); });
}

void CTessaroDlg::ShowBoardAgain()
{
    if (m_quitRequested || !isVisible())
        return;
    // Not shown full screen again: the board is a plain window of the screen's size.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    if (m_progress) {
        if (m_progress->isMinimized())
            m_progress->setWindowState(m_progress->windowState() & ~Qt::WindowMinimized);
        m_progress->raise();
        m_progress->activateWindow();
        return;
    }
    // The keys come back to the board, unless another of its windows has them.
    const QWidget* active = QApplication::activeWindow();
    if (!active || active == this || !active->isVisible())
        activateWindow();
}

void CTessaroDlg::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Iconified while a long work runs (its box with it, under some window managers): nothing
    // would bring either back, so both come back at once.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && m_progress)
        QTimer::singleShot(0, this, [this] {
            if (m_progress)
                ShowBoardAgain();
        });
}
