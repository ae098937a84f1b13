// The main window's side of sound: the writing recorder's microphone and the player of
// sound links.

#include "TessaroDlg.h"

#include "DialogResults.h"
#include "Language.h"
#include "MediaServices.h"
#include "SoundRecorder.h"

#include <QPointer>
#include <QTimer>

IMediaServices*& MediaServices();

void CTessaroDlg::AttachMedia()
{
    if (!m_soundRecorder) {
        m_soundRecorder = std::make_unique<CSoundRecorder>();
        // Said once per run, after the recording has started without sound.
        QPointer<CTessaroDlg> self(this);
        m_soundRecorder->SetDisabledNotice([self] {
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->ShowMessage(GetLanguageText(299, QStringLiteral("No microphone: the writing is recorded without sound.")),
                                      MB_SET_OK);
            });
        });
    }
    Recorder().SetSoundRecorder(m_soundRecorder.get());
    Recorder().SetAudioEnabled(m_settings.RecordSound);
    // Tests may have put their own in place.
    if (!MediaServices()) {
        m_mediaServices = std::make_unique<CMediaServices>();
        SetMediaServices(m_mediaServices.get());
    }
}

void CTessaroDlg::DetachMedia()
{
    Recorder().SetSoundRecorder(nullptr);
    if (m_mediaServices && MediaServices() == m_mediaServices.get())
        SetMediaServices(nullptr);
    // The player goes with the window, not after the application.
    m_mediaServices.reset();
}
