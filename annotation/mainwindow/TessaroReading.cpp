// An opened lesson's pages after the first, read on a worker once the first is shown: the
// input that waits for them, and what follows the reading's end.
#include "TessaroDlg.h"

#include <QTimer>

#include <utility>

namespace {

// Input that may change the document waits this long for the rest of an open on this
// thread: a moment no one notices; past it, the reading's box comes.
constexpr int kReadingMomentMs = 100;
int g_readingMomentForTests = 0;

} // namespace

void CTessaroDlg::KeepReadingPages()
{
    if (IsReadingPages() && !m_quitRequested)
        ReadRestOnWorker();
}

void CTessaroDlg::SetReadingMomentForTests(int ms)
{
    g_readingMomentForTests = ms;
}

bool CTessaroDlg::FinishReadingForInput()
{
    // Under another long work's box the input is that box's.
    if (!IsReadingPages() || IsBusy())
        return true;
    return FinishReadingWithin(g_readingMomentForTests > 0 ? g_readingMomentForTests : kReadingMomentMs);
}

void CTessaroDlg::OnReadingEnded(bool failed, bool replaced, bool picturesKept)
{
    // Said from the event loop: the reading may end inside a paint or an input's delivery.
    QTimer::singleShot(0, this, [this, failed, replaced, picturesKept, restored = std::exchange(m_restoringAutoSave, {})] {
        AfterReading(failed, replaced, picturesKept, restored);
    });
}

void CTessaroDlg::AfterReading(bool failed, bool replaced, bool picturesKept, const QString& restored)
{
    if (m_quitRequested)
        return;
    // A failure is said, and asks about the last session's work, once the stroke or word
    // in hand (on a page the failure took away) has ended.
    if (failed && !IsFreeForBox()) {
        QTimer::singleShot(kNoticeRetryMs, this, [this, replaced, restored] { AfterReading(true, replaced, false, restored); });
        return;
    }
    // A read that ended well and says nothing leaves the page as it is.
    if (failed || picturesKept)
        FinishFirstPicture();
    if (failed && !restored.isEmpty()) {
        // A later page of the restored autosave: as when its start cannot be read, the older
        // one is offered after the latest, else the board starts on its start page.
        SayAutoSaveUnreadable(restored);
        m_documentOpened = restored == m_autoSavePath && OfferOlderAutoSave();
        if (!m_documentOpened)
            MakeStartPage();
        Redraw();
    } else {
        FileNode::OnReadingEnded(failed, replaced, picturesKept);
    }
    // A document given at start that could not be read: the board starts as it does
    // without one, as when the start of the file cannot be read, pen in hand.
    if (failed && !replaced && restored.isEmpty() && m_documentOpened && GetPageCount() == 0) {
        m_documentOpened = false;
        SetTool(ToolId::Curve);
        StartWithoutDocument();
        Redraw();
    }
    // An autosave restored meanwhile is read as the document was; the autosave runs once
    // start-up has settled.
    KeepReadingPages();
    if (!IsReadingPages() && !m_timers.IsActive(kTimerAutoSave))
        SetAutoSaveTimer(m_settings.AutoSaveTime);
}
