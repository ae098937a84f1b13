// The speech engine of the program: espeak-ng in the speech module, loaded with the first
// text spoken.

#include "FeatureModules.h"
#include "Speech.h"

namespace {

class EspeakEngine final : public ISpeechEngine {
public:
    bool Create() override
    {
        module_ = SpeechModule();
        rate_ = module_ ? module_->Start() : 0;
        return rate_ > 0;
    }

    bool Synthesize(const QString& text, const QString& voice, CWave& wave, const std::atomic<bool>& cancel) override
    {
        if (rate_ <= 0)
            return false;
        std::vector<uint8_t> pcm;
        if (!module_->Synthesize(text.toUtf8(), voice.toUtf8(), pcm, cancel))
            return false;
        wave.BuildFormat(1, uint32_t(rate_), 16);
        wave.SetSamples(pcm);
        return !pcm.empty();
    }

private:
    ISpeechModule* module_ = nullptr;
    int rate_ = 0;
};

} // namespace

std::unique_ptr<ISpeechEngine> CreateEspeakEngine()
{
    return std::make_unique<EspeakEngine>();
}
