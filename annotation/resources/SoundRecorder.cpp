/*
 * Records the microphone and replays that recording through one wave input, one wave output and
 * the default device. Record opens the input at 8000 Hz, 16 bits, mono with 4096-byte buffers.
 * Play stops any recording, joins the recorded blocks into sound_ and plays them, and Stop closes
 * whichever side is active. Any failure while starting a recording calls Disable.
 */
#include "SoundRecorder.h"

CSoundRecorder::CSoundRecorder() = default;

CSoundRecorder::~CSoundRecorder()
{
    output_.Close();
    input_.Close();
}

void CSoundRecorder::Disable()
{
    // Only the first failure notifies, because enabled_ never becomes true again and every later
    // call returns at once.
    if (!enabled_)
        return;
    enabled_ = false;
    if (notice_)
        notice_();
}

void CSoundRecorder::Record()
{
    if (state_ == Recording || input_.IsRecording() || !enabled_)
        return;
    // state_ is set before the checks, so a start that then fails still reports Recording.
    state_ = Recording;
    if (output_.IsPlaying() && !output_.Close())
        return Disable();
    sound_.BuildFormat(1, 8000, 16);
    if (!device_.CanRecord(sound_))
        return Disable();
    input_.SetFormat(sound_.GetFormat());
    input_.SetDevice(device_);
    if (!input_.Open())
        return Disable();
    if (!input_.Record(4096))
        Disable();
}

void CSoundRecorder::Play()
{
    state_ = Playing;
    if (!enabled_)
        return;
    if (output_.IsPlaying())
        output_.Close();
    // A replay may start while the microphone still records: stop it before joining.
    if (input_.IsOpen() && !input_.IsStopping())
        input_.Stop();
    sound_ = input_.JoinBlocks();
    // A join from an input that has no format gives blockAlign 0, so the recording format is
    // rebuilt to give the device check and the output a usable frame size.
    if (sound_.GetFormat().blockAlign == 0)
        sound_.BuildFormat(1, 8000, 16);
    if (!device_.CanPlay(sound_))
        return;
    // Each replay opens the output with this sound's format.
    output_.Close();
    output_.SetWave(sound_);
    output_.SetDevice(device_);
    if (output_.Open())
        output_.Play(-1, -1);
}

void CSoundRecorder::Stop()
{
    state_ = Idle;
    if (!enabled_)
        return;
    if (input_.IsRecording())
        input_.Close();
    if (output_.IsPlaying())
        output_.Close();
}
