// The main window's settings and timers: Setting.ini, the settings dialog, the autosave
// period, the end of click-through and the laser colours.
#include "TessaroDlg.h"

#include "Clock.h"
#include "DialogResults.h"
#include "IniFile.h"
#include "SettingDlg.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
std::function<std::unique_ptr<IHWRecognizer>()>& RecognizerSource()
{
    static std::function<std::unique_ptr<IHWRecognizer>()> source;
    return source;
}
} // namespace

namespace {
constexpr int kMinRecognitionPeriodMs = 100;
constexpr int kMinTestAutoSaveMs = 500;
}

void CTessaroDlg::SetRecognizerSource(std::function<std::unique_ptr<IHWRecognizer>()> source)
{
    RecognizerSource() = std::move(source);
}

void CTessaroDlg::LoadSettings()
{
    m_settings.Load(InkoraSettings::DefaultPath());
}

void CTessaroDlg::SaveSettings()
{
    // The values stay in use for this run either way; the user learns that the next start
    // will not have them.
    if (!m_settings.Save(InkoraSettings::DefaultPath()))
        ShowMessage(SettingsNotStoredText(IniFile::LastError()), MB_SET_OK);
}

void CTessaroDlg::SetAutoSaveTimer(int minutes)
{
    m_timers.KillTimer(kTimerAutoSave);
    int period = AutoSavePeriodMs(minutes);
    // Tests of the built program wait for the autosave file in seconds, not in minutes. It
    // can only come sooner, never later than the setting says.
    bool ok = false;
    const int testPeriod = qEnvironmentVariableIntValue("INKORA_TEST_AUTOSAVE_MS", &ok);
    if (ok && testPeriod >= kMinTestAutoSaveMs && testPeriod < period)
        period = testPeriod;
    m_timers.SetTimer(kTimerAutoSave, period);
}

void CTessaroDlg::OnTimer(int id)
{
    switch (id) {
    case kTimerClickThrough:
        if (!AnyButtonDown()) {
            SetClickThrough(false);
            m_timers.KillTimer(kTimerClickThrough);
        }
        break;
    case kTimerAutoSave:
        // A save is long work of its own: it waits for the one that runs.
        if (IsBusy()) {
            m_autoSaveAfterWork = true;
            break;
        }
        AutoSave();
        break;
    case kTimerLaser:
        if (!AnyButtonDown() && isVisible())
            StepLaserColours();
        break;
    case kTimerStrokeOrder:
        if (isVisible())
            StepStrokeOrder();
        break;
    case kTimerRecognition:
        if (!AnyButtonDown() && isVisible() && !IsBusy() && IsRecognizerReady() &&
            uint32_t(Tick() - m_lastPenUpTick) > uint32_t(m_settings.RecTime))
            RecognizeAndType();
        break;
    default:
        break;
    }
}

void CTessaroDlg::StepLaserColours()
{
    PageNode* page = GetCurrentPage();
    if (!page)
        return;
    bool any = false;
    for (const auto& object : page->Objects())
        if (object->GetType() == ToolId::Laser) {
            object->SetRandomColor();
            any = true;
        }
    if (any)
        Redraw();
}

void CTessaroDlg::ShowSettingsDialog()
{
    CSettingDlg dlg(this);
    dlg.m_startupPage = m_settings.StartupPage;
    dlg.m_returnPage = m_settings.ReturnPage;
    dlg.m_gesture = m_settings.Gusture;
    dlg.m_recordSound = m_settings.RecordSound;
    dlg.m_autoSaveMinutes = QString::number(m_settings.AutoSaveTime);
    if (dlg.DoModal() != IDOK)
        return;
    m_settings.StartupPage = dlg.m_startupPage;
    m_settings.ReturnPage = dlg.m_returnPage;
    m_settings.Gusture = dlg.m_gesture;
    m_settings.RecordSound = dlg.m_recordSound;
    m_settings.AutoSaveTime = IniFile::ParseProfileInt(dlg.m_autoSaveMinutes);
    Recorder().SetAudioEnabled(m_settings.RecordSound);
    // A start still settling starts the autosave itself, with the new period.
    if (m_timers.IsActive(kTimerAutoSave))
        SetAutoSaveTimer(m_settings.AutoSaveTime);
    SaveSettings();
}

// ---- handwriting ----

bool CTessaroDlg::IsRecognizerReady() const
{
    return m_recognizer && m_recognizer->IsReady();
}

int CTessaroDlg::SetHandwritingMode(int on)
{
    if (!on) {
        m_recognizer.reset();
        m_timers.KillTimer(kTimerRecognition);
        return 1;
    }
    if (!m_recognizer) {
        if (RecognizerSource())
            m_recognizer = RecognizerSource()();
        if (!m_recognizer || !m_recognizer->Create(this)) {
            m_recognizer.reset();
            return 0;
        }
    }
    m_recognizer->SetMaxAlternates(1);
    m_recognizer->SelectRecognizer(m_settings.RecLanguage);
    m_recognizer->SetMode(1);
    // The hand-over waits RecTime after the last pen up; the timer only looks, and a period
    // below a tenth of a second would keep the program busy.
    m_timers.SetTimer(kTimerRecognition, std::max(kMinRecognitionPeriodMs, m_settings.RecTime));
    return 1;
}

void CTessaroDlg::SetRecognizerLanguage(const QString& name)
{
    m_settings.RecLanguage = name;
    SaveSettings();
    // A running recognition (the text editor is open) goes on in the new language.
    if (m_recognizer) {
        m_recognizer->SelectRecognizer(name);
        return;
    }
    std::unique_ptr<IHWRecognizer> made;
    if (RecognizerSource())
        made = RecognizerSource()();
    if (made && made->Create(this))
        made->SelectRecognizer(name);
}

int CTessaroDlg::ListRecognizerNames(QStringList& names)
{
    std::unique_ptr<IHWRecognizer> made;
    IHWRecognizer* recognizer = m_recognizer.get();
    if (!recognizer) {
        if (RecognizerSource())
            made = RecognizerSource()();
        if (!made || !made->Create(this))
            return 0;
        recognizer = made.get();
    }
    // Only a recognizer made for the list goes; a running one keeps recognising.
    recognizer->ListRecognizers(names);
    return 1;
}

void CTessaroDlg::RecognizeAndType()
{
    if (!m_recognizer)
        return;
    QStringList candidates;
    m_recognizer->Recognize(candidates);
    m_recognizer->Clear();
    if (!candidates.isEmpty())
        TypeText(candidates.front());
}

void CTessaroDlg::TypeText(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || text.isEmpty())
        return;
    // One unit at a time, as typed characters arrive.
    for (QChar unit : text)
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(unit)));
}
