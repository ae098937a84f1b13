// The main window's side of sound: the writing recorder's microphone.

#include "TessaroDlg.h"

#include "DialogResults.h"
#include "Language.h"
#include "SoundRecorder.h"

#include <QPointer>
#include <QTimer>

void CTessaroDlg::AttachSoundRecorder()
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
}
