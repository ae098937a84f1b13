// An opened lesson's pages after the first, read on a worker once the first is shown: the
// input that waits for them, and what follows the reading's end.
#include "TessaroDlg.h"

#include <QScopeGuard>
#include <QTimer>

#include <utility>

namespace {

// Input that may change the document waits this long for the rest of an open on this
// thread: a wait that does not matter, after which the input acts; past it, the reading's
// box comes, and stands long enough to be seen.
constexpr int kReadingMomentMs = 450;
int g_readingMomentForTests = 0;
// Hand-overs from other programs kept while an open is read; more are refused.
constexpr size_t kMostHandOversKept = 32;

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

bool CTessaroDlg::IsReadingSettled() const
{
    return !IsReadingPages() && m_readingEndsPending == 0;
}

bool CTessaroDlg::SettleReading(std::function<void()> retry)
{
    if (IsReadingPages())
        FinishReadingForInput();
    if (IsReadingSettled())
        return true;
    QTimer::singleShot(kNoticeRetryMs, this, std::move(retry));
    return false;
}

bool CTessaroDlg::HandOverAfterReading(int32_t kind, const QByteArray& data)
{
    if (m_handOversAfterReading.size() >= kMostHandOversKept)
        return false;
    m_handOversAfterReading.emplace_back(kind, data);
    if (m_handOversAfterReading.size() == 1)
        QTimer::singleShot(0, this, [this] { DeliverHandOversAfterReading(); });
    return true;
}

void CTessaroDlg::DeliverHandOversAfterReading()
{
    if (m_quitRequested) {
        m_handOversAfterReading.clear();
        return;
    }
    if (!SettleReading([this] { DeliverHandOversAfterReading(); }))
        return;
    NoteChange();
    for (const auto& [kind, data] : std::exchange(m_handOversAfterReading, {}))
        OnCopyData(kind, data);
}

void CTessaroDlg::OnReadingEnded(bool failed, bool replaced, bool picturesKept)
{
    // Said from the event loop: the reading may end inside a paint or an input's delivery.
    ++m_readingEndsPending;
    QTimer::singleShot(0, this, [this, failed, replaced, picturesKept, restored = std::exchange(m_restoringAutoSave, {})] {
        AfterReading(failed, replaced, picturesKept, restored);
    });
}

void CTessaroDlg::AfterReading(bool failed, bool replaced, bool picturesKept, const QString& restored)
{
    if (m_quitRequested)
        return;
    // A failure is said, and asks about the last session's work, once the stroke or word
    // in hand has ended, and not into the exit's question: an exit that goes on says nothing.
    if (failed && (!IsFreeForBox() || m_exiting)) {
        QTimer::singleShot(kNoticeRetryMs, this, [this, replaced, restored] { AfterReading(true, replaced, false, restored); });
        return;
    }
    // Whatever waits for the reading to settle waits for all this too, boxes included.
    const auto settled = qScopeGuard([this] { --m_readingEndsPending; });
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
