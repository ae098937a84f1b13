#pragma once
// The sound of the writing recorder: records the microphone while the writing is recorded
// and plays it when the recording is replayed (8000 Hz, 16 bits, mono, 4096-byte buffers).

#include "DocumentServices.h"
#include "Wave.h"

#include <functional>

class CSoundRecorder final : public ISoundRecorder {
public:
    enum State { Idle = 0, Recording = 1, Playing = 2 };

    CSoundRecorder();
    ~CSoundRecorder() override;
    void Record() override;
    void Play() override;
    void Stop() override;

    int GetState() const { return state_; }
    bool IsEnabled() const { return enabled_; }
    // Told once, when the recorder gives up for the rest of the run (no usable microphone).
    void SetDisabledNotice(std::function<void()> notice) { notice_ = std::move(notice); }

private:
    void Disable();

    CWaveIn input_;
    CWaveOut output_;
    CWaveDevice device_{kWaveMapper};
    CWave sound_;
    int state_ = Idle;
    bool enabled_ = true;
    std::function<void()> notice_;
};
