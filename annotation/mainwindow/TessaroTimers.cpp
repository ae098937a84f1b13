// The main window's settings and timers: Setting.ini, the settings dialog, autosave, the
// end of click-through and the laser colours.
#include "TessaroDlg.h"

#include "DialogResults.h"
#include "IniFile.h"
#include "SettingDlg.h"

#include <QFile>

void CTessaroDlg::LoadSettings()
{
    m_settings.Load(InkoraSettings::DefaultPath());
}

void CTessaroDlg::SaveSettings()
{
    m_settings.Save(InkoraSettings::DefaultPath());
}

void CTessaroDlg::SetAutoSaveTimer(int minutes)
{
    m_timers.KillTimer(kTimerAutoSave);
    m_timers.SetTimer(kTimerAutoSave, AutoSavePeriodMs(minutes));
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
    default:
        break;
    }
}

void CTessaroDlg::AutoSave()
{
    // SaveFile writes a new file and renames it over the old one, so a failed write keeps
    // the previous autosave whole.
    SaveFile(m_autoSavePath);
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
    SetAutoSaveTimer(m_settings.AutoSaveTime);
    SaveSettings();
}
