// The speech module: espeak-ng synthesising into memory, no sound device of its own.

#include "FeatureModules.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>

#include <mutex>
#include <vector>

namespace {

// espeak-ng keeps one state for the process, set up once: after espeak_Terminate a second
// set-up can hang. Engines share it, one call at a time; it goes when the program ends.
class EspeakProcess {
public:
    static EspeakProcess& Get()
    {
        static EspeakProcess process;
        return process;
    }
    std::mutex mutex;
    // The sample rate; 0 when espeak-ng cannot run here. Under the mutex.
    int Start();

private:
    ~EspeakProcess()
    {
        if (rate_ > 0)
            espeak_Terminate();
    }
    bool tried_ = false;
    int rate_ = 0;
};

struct Collected {
    std::vector<uint8_t> bytes;
    const std::atomic<bool>* cancel = nullptr;
};

int OnSamples(short* samples, int count, espeak_EVENT* events)
{
    auto* into = events ? static_cast<Collected*>(events->user_data) : nullptr;
    if (!into)
        return 1;
    if (samples && count > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
        into->bytes.insert(into->bytes.end(), bytes, bytes + size_t(count) * sizeof(short));
    }
    return into->cancel && *into->cancel ? 1 : 0;
}

int EspeakProcess::Start()
{
    if (!tried_) {
        tried_ = true;
        // Without the flag a missing data folder ends the whole program.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate > 0) {
            rate_ = rate;
            espeak_SetSynthCallback(&OnSamples);
        }
    }
    return rate_;
}

class EspeakModule final : public ISpeechModule {
public:
    int Start() override
    {
        EspeakProcess& espeak = EspeakProcess::Get();
        std::lock_guard lock(espeak.mutex);
        return espeak.Start();
    }

    bool Synthesize(const QByteArray& utf8, const QByteArray& language, std::vector<uint8_t>& pcm,
                    const std::atomic<bool>& cancel) override
    {
        EspeakProcess& espeak = EspeakProcess::Get();
        std::lock_guard lock(espeak.mutex);
        if (espeak.Start() <= 0)
            return false;
        espeak_VOICE wanted{};
        wanted.languages = language.constData();
        if (espeak_SetVoiceByProperties(&wanted) != EE_OK)
            return false;
        Collected into;
        into.cancel = &cancel;
        into.bytes = std::move(pcm);
        const bool done = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                       nullptr, &into) == EE_OK;
        pcm = std::move(into.bytes);
        return done;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) ISpeechModule* InkoraSpeechModule()
{
    static EspeakModule module;
    return &module;
}
