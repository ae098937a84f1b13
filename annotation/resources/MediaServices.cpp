/*
 * Gives the main window sound playback, read-aloud and webcam snapshots behind one interface.
 * Sound calls go straight to the global sound functions, while the webcam and the speech voice are
 * made on first use. A sound link without output and the voice's own notice both end in
 * TellNoOutput, which calls the set notice at most once.
 */
#include "MediaServices.h"

#include "Sound.h"
#include "Speech.h"
#include "WaveDriver.h"
#include "Webcam.h"

#include <QThread>

namespace {

// Any output plays plain CD sound; a machine without one has no output at all.
bool HasSoundOutput()
{
    WaveFormat format;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    // A 16-bit stereo frame is 4 bytes, so 44100 frames a second make 176400 bytes.
    format.avgBytesPerSec = 44100 * 4;
    return WaveDriver().CanPlay(kWaveMapper, format);
}

} // namespace

CMediaServices::CMediaServices() = default;

CMediaServices::~CMediaServices()
{
    // The voice is reset first, then the webcam, and sound is stopped last.
    voice_.reset();
    webcam_.reset();
    ::StopSound();
}

void CMediaServices::PlaySoundFile(const QString& path)
{
    if (!HasSoundOutput())
        TellNoOutput();
    // Played all the same: the link's play/stop state stays as it would be.
    ::PlaySoundFile(path);
}

bool CMediaServices::IsSoundPlaying() const
{
    return ::IsSoundPlaying();
}

void CMediaServices::StopSound()
{
    ::StopSound();
}

// ---- read-aloud ----

void CMediaServices::SpeakText(const QString& text)
{
    if (!voice_) {
        voice_ = std::make_unique<CSpeechVoice>();
        voice_->SetNoOutputNotice([this] {
            // The voice reports from its speaking thread; queuing the call to context_ runs
            // TellNoOutput on the thread that made these services.
            QMetaObject::invokeMethod(&context_, [this] { TellNoOutput(); }, Qt::QueuedConnection);
        });
    }
    voice_->SpeakText(text);
}

// ---- webcam ----

int CMediaServices::OpenWebcam(QWidget* parent, int left, int top, int right, int bottom)
{
    if (!webcam_)
        webcam_ = std::make_unique<CWebcam>();
    // The right and bottom given are exclusive while QRect's corners are inclusive: left 10 and
    // right 330 make a rect 320 wide.
    return webcam_->OpenWebcam(parent, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))) ? 1 : 0;
}

int CMediaServices::IsWebcamOpen() const
{
    return webcam_ && webcam_->IsWebcamOpen() ? 1 : 0;
}

void CMediaServices::SaveWebcamFrame(const QString& path, std::function<void(bool saved)> done)
{
    if (!webcam_)
        webcam_ = std::make_unique<CWebcam>();
    webcam_->SaveWebcamFrame(path, std::move(done));
}

void CMediaServices::CloseWebcam()
{
    if (webcam_)
        webcam_->CloseWebcam();
}

// ---- no output ----

void CMediaServices::SetNoOutputNotice(std::function<void()> notice)
{
    noOutput_ = std::move(notice);
}

void CMediaServices::TellNoOutput()
{
    // The flag stays set for the services' lifetime, so later failures stay silent.
    if (toldNoOutput_)
        return;
    toldNoOutput_ = true;
    if (noOutput_)
        noOutput_();
}
