// The main window's side of the custom-key bar and the teachers' profiles: the bar made at
// start-up, its keys read afresh after the user dialog, and the profile's document folder.
#include "TessaroDlg.h"

#include "CustomKeysDlg.h"
#include "Injectors.h"
#include "SlideShowDetector.h"
#include "UserConfig.h"
#include "UserDlg.h"

#include <QGuiApplication>

void CTessaroDlg::CreateCustomKeys()
{
    if (!m_customKeys) {
        m_customKeys = new CCustomKeysDlg(this, this, this, this);
        m_customKeys->OnInitDialog();
        // Slide shows are told, and get their keys, on X11 only.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            auto keys = std::make_unique<XTestInjector>();
            if (keys->available())
                m_customKeys->SetSlideShowDriver(std::make_unique<X11SlideShowDetector>(), std::move(keys));
        }
    }
    // As the main toolbar: on X the bar is mapped once this window is, to stay above it.
    if (isVisible() || QGuiApplication::platformName() != QLatin1String("xcb"))
        m_customKeys->show();
    else
        m_customKeysWaitForWindow = true;
}

void CTessaroDlg::RefreshCustomKeys()
{
    FinishStartUp();
    if (m_customKeys)
        m_customKeys->ReloadKeys();
}

void CTessaroDlg::ShowUserDialog()
{
    CUserDlg dialog(this, [this] { RefreshCustomKeys(); });
    dialog.exec();
}

QString CTessaroDlg::GetUserDefaultPath()
{
    CUserConfig profiles;
    const QString path = profiles.GetDefaultPath();
    // Without a profile file documents still get the profile's usual folder.
    return path.isEmpty() ? CUserConfig::FallbackPath() : path;
}

bool CTessaroDlg::IsMainWindowHidden()
{
    return !isVisible();
}

void CTessaroDlg::ShowWithTransparentPage()
{
    NewTransparentPage();
    show();
}
