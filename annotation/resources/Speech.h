#pragma once
// Text to speech: texts are queued and spoken one after the other on a thread of their own,
// synthesised by a speech engine (espeak-ng; tests give their own) and played through the
// wave output of the sound recorder.

#include "Wave.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Used on the speaking thread only.
class ISpeechEngine {
public:
    virtual ~ISpeechEngine() = default;
    // Sets the engine up; false when this machine has no speech.
    virtual bool Create() = 0;
    // The text spoken by the named voice as PCM; false when it cannot be synthesised. A set
    // cancel asks the engine to stop early.
    virtual bool Synthesize(const QString& text, const QString& voice, CWave& wave, const std::atomic<bool>& cancel) = 0;
};

// "cmn" for a text with Chinese characters in it, else "en".
QString VoiceForText(const QString& text);

class CSpeechVoice {
public:
    explicit CSpeechVoice(std::unique_ptr<ISpeechEngine> engine = nullptr);   // null: espeak-ng
    ~CSpeechVoice();
    CSpeechVoice(const CSpeechVoice&) = delete;
    CSpeechVoice& operator=(const CSpeechVoice&) = delete;

    // Queues text behind those still to be spoken and returns at once. The engine is set up
    // with the first text; when that fails nothing is ever spoken.
    void SpeakText(const QString& text);
    // Called on the speaking thread when a text could not be played for want of a sound output.
    void SetNoOutputNotice(std::function<void()> notice);
    // Nothing queued and nothing being spoken.
    bool IsIdle() const;

private:
    void Run();
    bool InitSpeechVoice();
    void Speak(const QString& text);
    bool Play(const CWave& wave);

    std::unique_ptr<ISpeechEngine> engine_;
    bool initialised_ = false;   // speaking thread only
    bool created_ = false;       // speaking thread only
    std::function<void()> noOutput_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QString> queue_;
    bool busy_ = false;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

std::unique_ptr<ISpeechEngine> CreateEspeakEngine();
// Makes the engine of every CSpeechVoice built without one; empty restores espeak-ng.
void SetSpeechEngineForTests(std::function<std::unique_ptr<ISpeechEngine>()> make);
