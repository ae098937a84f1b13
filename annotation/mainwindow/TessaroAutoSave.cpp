// The autosave document: where it lies, its periodic rewrite, the notice when it cannot be
// written, the offer of the last session's work at start, one that cannot be read set aside,
// and its removal at exit.
#include "TessaroDlg.h"

#include "DialogResults.h"
#include "Folders.h"
#include "Language.h"
#include "Settings.h"
#include "WholeFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTimer>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int kTextAutoSaveFailed = 420;
constexpr int kTextOlderAutoSave = 421;
constexpr int kTextAutoSaveUnreadable = 422;
constexpr int kTextFileDamaged = 423;
constexpr int kTextMayNotRead = 424;
// Names tried for one set aside before giving up.
constexpr int kMostSetAside = 1000;
// How often a notice held back while a stroke is drawn or text typed looks again.
constexpr int kAutoSaveNoticeRetryMs = 100;

// The caption of the questions about the last session's work.
QString NoticeCaption()
{
    return GetLanguageText(276, QStringLiteral("Notice"));
}

} // namespace

QString CTessaroDlg::DefaultAutoSavePath()
{
    // The temporary folder is emptied at boot, and a power cut is what autosave is for.
    QString folder = UserStateFolder(QStringLiteral("Inkora"));
    if (!folder.isEmpty())
        return folder + QStringLiteral("/AutoSave.inkd");
    folder = GetTempFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("AutoSave.inkd");
}

QString CTessaroDlg::OlderAutoSavePath() const
{
    if (m_autoSavePath.isEmpty())
        return {};
    return QFileInfo(m_autoSavePath).path() + QStringLiteral("/AutoSave.older.inkd");
}

QString CTessaroDlg::AutoSaveFailedText(int error)
{
    return WithWriteFailureReason(
        GetLanguageText(kTextAutoSaveFailed, QStringLiteral("Your work cannot be autosaved.")), error);
}

QString CTessaroDlg::OlderAutoSaveQuestionText(const QDateTime& written)
{
    return GetLanguageText(kTextOlderAutoSave,
                           QStringLiteral("Your latest work could not be autosaved. Continue with the older "
                                          "autosave of %1?"),
                           QLocale().toString(written, QLocale::ShortFormat));
}

QString CTessaroDlg::AutoSaveUnreadableText(bool denied)
{
    // Two lines, as the box holds: where the bytes were set aside is for the log.
    return GetLanguageText(kTextAutoSaveUnreadable, QStringLiteral("The autosave of your last work could not be read.")) +
           QLatin1Char('\n') +
           (denied ? GetLanguageText(kTextMayNotRead, QStringLiteral("You may not read it."))
                   : GetLanguageText(kTextFileDamaged, QStringLiteral("The file is damaged.")));
}

bool CTessaroDlg::HasAutoSave() const
{
    return QFileInfo(m_autoSavePath).isFile() || QFileInfo(OlderAutoSavePath()).isFile();
}

void CTessaroDlg::AutoSave()
{
    // Until start-up has settled and the timer runs, the file is the last session's work,
    // and the document may be one that fails to read.
    if (!m_timers.IsActive(kTimerAutoSave))
        return;
    // The program's own business: made here between two events and written on a worker,
    // with no box, so the pen and the keys stay the teacher's. What is being drawn comes
    // with the next autosave, or ends on its page before the program does. The save writes
    // a new file and renames it over the old one, so a failed write keeps the previous
    // autosave whole.
    StartAutoSave(m_autoSavePath, [this](Written written) { AutoSaveWritten(written); });
}

void CTessaroDlg::AutoSaveNow()
{
    if (!m_timers.IsActive(kTimerAutoSave))
        return;
    // The one under way ends first; what it lacks is written here.
    AutoSaveWritten(AutoSaveFile(m_autoSavePath));
}

void CTessaroDlg::AutoSaveWritten(Written written)
{
    if (written == Written::Saved) {
        m_autoSaveFailing = false;
        // One set aside by a failure before is older than this one.
        QFile::remove(OlderAutoSavePath());
        return;
    }
    const QString text = written == Written::Failed
                             ? AutoSaveFailedText(LastSaveError())
                             : AutoSaveFailedText(0) + QLatin1Char('\n') + LessonTooLargeText();
    SetAsideStaleAutoSave();
    if (m_autoSaveFailing)
        return;
    m_autoSaveFailing = true;
    std::fprintf(stderr, "Inkora: the autosave cannot be written: %s\n",
                 qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    TellAutoSaveNotice(text, true);
}

void CTessaroDlg::TellAutoSaveNotice(const QString& text)
{
    TellAutoSaveNotice(text, false);
}

void CTessaroDlg::TellAutoSaveNotice(const QString& text, bool failure)
{
    // From the event loop: a box inside the timer's own call would hold the timer until the
    // box closes, and a signal's end must not wait for it.
    QTimer::singleShot(0, this, [this, text, failure] { ShowAutoSaveNotice(text, failure); });
}

void CTessaroDlg::SetAsideStaleAutoSave()
{
    // The autosave there no longer holds the work: the next start must not offer it as the
    // latest, but it still holds what was there before. A rename needs no room on a full
    // disk and replaces one set aside earlier.
    if (!QFileInfo::exists(m_autoSavePath))
        return;
    if (::rename(QFile::encodeName(m_autoSavePath).constData(), QFile::encodeName(OlderAutoSavePath()).constData()) ==
        0)
        return;
    // Where even that is refused, older work passing for the latest is worse than none.
    QFile::remove(m_autoSavePath);
}

void CTessaroDlg::ShowAutoSaveNotice(const QString& text, bool failure)
{
    // A failure that worked again meanwhile is no news, nor one whose box is up already.
    if (m_quitRequested || (failure && (!m_autoSaveFailing || m_autoSaveNoticeUp)))
        return;
    // A box now would take the pointer from the stroke being drawn, or the keys from the
    // word being typed: it waits for their end, and for another notice's box to close.
    if (IsWorkInHand() || m_autoSaveNoticeUp) {
        QTimer::singleShot(kAutoSaveNoticeRetryMs, this, [this, text, failure] { ShowAutoSaveNotice(text, failure); });
        return;
    }
    const QScopedValueRollback<bool> up(m_autoSaveNoticeUp, true);
    ShowMessage(text, MB_SET_OK);
}

bool CTessaroDlg::OfferAutoSave()
{
    if (QFileInfo(m_autoSavePath).isFile()) {
        if (!AskSystemQuestion(GetLanguageText(279, QStringLiteral("Continue last operate?")), NoticeCaption()))
            return false;
        if (RestoreAutoSave(m_autoSavePath))
            return true;
    }
    // Said as what it is: the work drawn after it is not in it. Offered after a latest one
    // that could not be read too, as the next autosave would remove it unasked.
    return OfferOlderAutoSave();
}

bool CTessaroDlg::OfferOlderAutoSave()
{
    const QFileInfo older(OlderAutoSavePath());
    if (!older.isFile() || !AskSystemQuestion(OlderAutoSaveQuestionText(older.lastModified()), NoticeCaption()))
        return false;
    return RestoreAutoSave(older.filePath());
}

bool CTessaroDlg::RestoreAutoSave(const QString& path)
{
    if (!LoadFileInParts(path)) {
        SayAutoSaveUnreadable(path);
        return false;
    }
    if (IsReadingPages())
        m_restoringAutoSave = path;
    // The read shows and notes its first page already.
    if (GetCurrentIndex() != 0)
        SelectPage(0);
    // The restored work exists nowhere but in the autosave file, which exit deletes: it
    // counts as unsaved so that exit offers to save it.
    SetModified(1);
    return GetPageCount() > 0;
}

void CTessaroDlg::SayAutoSaveUnreadable(const QString& path)
{
    // Nothing of it is loaded, as with an open that fails; the board starts as without it.
    // Its bytes may still be what is left of the work: moved out of the autosave's way, so
    // that no autosave replaces them and no start offers them again.
    const bool denied = ::access(QFile::encodeName(path).constData(), R_OK) != 0 && errno == EACCES;
    const QString text = AutoSaveUnreadableText(denied);
    const QString kept = SetAsideUnreadableAutoSave(path);
    QString said = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!kept.isEmpty())
        said += QStringLiteral(" It is kept as %1.").arg(kept);
    std::fprintf(stderr, "Inkora: the autosave %s cannot be read: %s\n", qPrintable(path), qPrintable(said));
    SayOverBoard(text);
}

QString CTessaroDlg::SetAsideUnreadableAutoSave(const QString& path)
{
    const QString stem = QFileInfo(path).path() + QStringLiteral("/AutoSave.damaged");
    for (int n = 1; n <= kMostSetAside; ++n) {
        const QString kept = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".inkd");
        if (QFileInfo::exists(kept))
            continue;
        // A rename that replaces nothing: one set aside before stays whole.
        if (QFile::rename(path, kept))
            return kept;
        break;
    }
    std::fprintf(stderr, "Inkora: the autosave %s cannot be set aside\n", qPrintable(path));
    return {};
}

void CTessaroDlg::RemoveAutoSaves()
{
    // Before the autosave runs the files are still the last session's work, not yet offered.
    if (!m_timers.IsActive(kTimerAutoSave))
        return;
    // Not while a worker writes it: its rename would bring it back.
    WaitForAutoSave();
    QFile::remove(m_autoSavePath);
    QFile::remove(OlderAutoSavePath());
}
