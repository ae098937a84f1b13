// The main window's side of sound and pictures: the writing recorder's microphone, the player
// of sound links, read-aloud and the webcam snapshot.

#include "TessaroDlg.h"

#include "BaseHelpers.h"
#include "DialogResults.h"
#include "FeatureModule.h"
#include "FeatureModules.h"
#include "Language.h"
#include "Folders.h"
#include "MediaServices.h"
#include "PathUtils.h"
#include "SoundRecorder.h"

#include <QPointer>
#include <QTimer>

IMediaServices*& MediaServices();

void CTessaroDlg::AttachMedia()
{
    if (!m_soundRecorder) {
        m_soundRecorder = std::make_unique<CSoundRecorder>();
        // Said once per run, by a tip at the record mark: a box would hold the board while
        // the recording's clock runs. The tip goes with the first press.
        QPointer<CTessaroDlg> self(this);
        m_soundRecorder->SetDisabledNotice([self] {
            QTimer::singleShot(0, self, [self] {
                if (!self)
                    return;
                const QRect mark = PageNumberRect(GetScreenWidth());
                self->TitleTip().Show(RectLTRB(0, 0, self->width(), self->height()), mark.left(),
                                      mark.top() + mark.height() * 3 / 4,
                                      GetLanguageText(299, QStringLiteral("No microphone: recording without sound.")));
            });
        });
    }
    Recorder().SetSoundRecorder(m_soundRecorder.get());
    Recorder().SetAudioEnabled(m_settings.RecordSound);
    // Tests may have put their own in place.
    if (!MediaServices()) {
        auto services = std::make_unique<CMediaServices>();
        QPointer<CTessaroDlg> self(this);
        services->SetNoOutputNotice([self] {
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->ShowNoticeWhenFree(GetLanguageText(298, QStringLiteral("No sound output: nothing can be heard.")));
            });
        });
        m_mediaServices = std::move(services);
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

void CTessaroDlg::TakeWebcamPhoto()
{
    IMediaServices* media = MediaServices();
    if (!media)
        return;
    if (media->IsWebcamOpen())
        media->CloseWebcam();
    const int noticeMark = FeatureModuleNoticeMark();
    if (!media->OpenWebcam(this, 0, 0, width(), height())) {
        // Without the media module its own notice says why, once for each photo asked for.
        if (!SayFeatureModuleMissing(kMediaModuleFile, noticeMark))
            ShowMessage(GetLanguageText(284, QStringLiteral("No Camera")), MB_SET_OK);
        return;
    }
    const QString path = JoinPath(GetDefaultFolder(), GetTimeStampName() + QStringLiteral(".jpg"));
    QPointer<CTessaroDlg> self(this);
    media->SaveWebcamFrame(path, [self, path](bool saved) {
        if (!self)
            return;
        if (IMediaServices* media = MediaServices())
            media->CloseWebcam();
        // A camera that gives no picture is as good as none. Its frame comes by itself, maybe
        // into a stroke or a word begun meanwhile.
        if (!saved) {
            self->ShowNoticeWhenFree(GetLanguageText(284, QStringLiteral("No Camera")));
            return;
        }
        self->NewImagePage(path);
        self->Redraw();
    });
}
