#include "Speech.h"

#include "FeatureModule.h"
#include "FeatureModules.h"

#include <QChar>
#include <QList>

#include <chrono>

namespace {

std::function<std::unique_ptr<ISpeechEngine>()>& EngineMaker()
{
    static std::function<std::unique_ptr<ISpeechEngine>()> make;
    return make;
}

// The output takes the last chunk a little before it is heard.
constexpr auto kTailMargin = std::chrono::milliseconds(200);
constexpr auto kPollStep = std::chrono::milliseconds(20);

} // namespace

QString VoiceForText(const QString& text)
{
    for (const uint c : text.toUcs4())
        if (QChar::script(c) == QChar::Script_Han)
            return QStringLiteral("cmn");
    return QStringLiteral("en");
}

CSpeechVoice::CSpeechVoice(std::unique_ptr<ISpeechEngine> engine)
    : engine_(std::move(engine))
{
    if (!engine_)
        engine_ = EngineMaker() ? EngineMaker()() : CreateEspeakEngine();
}

CSpeechVoice::~CSpeechVoice()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void CSpeechVoice::SpeakText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(text);
        // The thread starts with the first text: most lessons never speak.
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

void CSpeechVoice::SetNoOutputNotice(std::function<void()> notice)
{
    std::lock_guard lock(mutex_);
    noOutput_ = std::move(notice);
}

bool CSpeechVoice::IsIdle() const
{
    std::lock_guard lock(mutex_);
    return queue_.empty() && !busy_;
}

void CSpeechVoice::Run()
{
    for (;;) {
        QString text;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_)
                return;
            text = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        Speak(text);
    }
}

bool CSpeechVoice::InitSpeechVoice()
{
    if (!initialised_) {
        initialised_ = true;
        // A failed set-up is final: a missing engine does not appear during a lesson.
        created_ = engine_ && engine_->Create();
    }
    return created_;
}

void CSpeechVoice::Speak(const QString& text)
{
    if (!InitSpeechVoice())
        return;
    CWave wave;
    // A text that fails leaves the voice as it was for the next one.
    if (!engine_->Synthesize(text, VoiceForText(text), wave, quit_) || wave.GetDataSize() == 0 || quit_)
        return;
    Play(wave);
}

bool CSpeechVoice::Play(const CWave& wave)
{
    CWaveOut out;
    out.SetWave(wave);
    out.SetDevice(CWaveDevice(kWaveMapper));
    if (!out.Open()) {
        std::function<void()> notice;
        {
            std::lock_guard lock(mutex_);
            notice = noOutput_;
        }
        // Without the media module its own notice says why.
        if (notice && !FeatureModuleMissing(kMediaModuleFile))
            notice();
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const WaveFormat format = wave.GetFormat();
    const auto length = std::chrono::milliseconds(
        format.samplesPerSec ? uint64_t(wave.GetNumSamples()) * 1000 / format.samplesPerSec : 0);
    const auto end = start + length + kTailMargin;
    out.Play();
    // The next text waits until this one has been heard; leaving the program cuts it short.
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!out.IsPlaying() && std::chrono::steady_clock::now() >= end)
            break;
        wake_.wait_for(lock, kPollStep);
    }
    lock.unlock();
    out.Close();
    return true;
}

void SetSpeechEngineForTests(std::function<std::unique_ptr<ISpeechEngine>()> make)
{
    EngineMaker() = std::move(make);
}
