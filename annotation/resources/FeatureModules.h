#pragma once
// The feature modules under the sound, video, camera, speech and handwriting features, loaded
// on first use (FeatureModule.h): the program starts without Qt Multimedia, espeak-ng and
// zinnia. Each accessor gives null, after a warning, when its module cannot be loaded, and
// the feature then behaves as on a machine without the device or the data.

#include "Sound.h"
#include "VideoPlayer.h"
#include "WaveDriver.h"
#include "Webcam.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Qt Multimedia: sound devices, the sound and video players and the camera.
class IMediaModule {
public:
    virtual ~IMediaModule() = default;
    // The system's default sound devices.
    virtual IWaveDriver& SystemWaveDriver() = 0;
    virtual std::unique_ptr<ISoundBackend> NewSoundBackend() = 0;
    // The view is made a child of parent; cannotPlay gives what the player says, in the
    // language of the moment, of a file it cannot play.
    virtual std::unique_ptr<IVideoPlayer> NewVideoPlayer(QWidget* parent, std::function<QString()> cannotPlay) = 0;
    virtual std::unique_ptr<IWebcamBackend> NewWebcamBackend() = 0;
};

// espeak-ng: one state for the process, one call at a time, from any thread.
class ISpeechModule {
public:
    virtual ~ISpeechModule() = default;
    // Sets the synthesiser up once; the sample rate of its 16-bit mono PCM, 0 when this
    // machine has no speech.
    virtual int Start() = 0;
    // Appends the PCM of the UTF-8 text spoken in that language; false when it cannot be
    // synthesised. A set cancel stops it early.
    virtual bool Synthesize(const QByteArray& utf8, const QByteArray& language, std::vector<uint8_t>& pcm,
                            const std::atomic<bool>& cancel) = 0;
};

// One zinnia model.
class IHandwritingModel {
public:
    virtual ~IHandwritingModel() = default;
    // The strokes (points in a box x box square; stroke ids follow their order) classified:
    // at most max candidates appended, best first; false when the recogniser fails.
    virtual bool Classify(int box, const std::vector<std::vector<QPoint>>& strokes, int max,
                          QStringList& candidates) = 0;
};

class IHandwritingModule {
public:
    virtual ~IHandwritingModule() = default;
    // Null when the model file cannot be opened.
    virtual std::unique_ptr<IHandwritingModel> Open(const QString& modelPath) = 0;
};

inline constexpr const char* kMediaModuleFile = "libInkoraMedia.so";
inline constexpr const char* kMediaModuleEntry = "InkoraMediaModule";
inline constexpr const char* kSpeechModuleFile = "libInkoraSpeech.so";
inline constexpr const char* kSpeechModuleEntry = "InkoraSpeechModule";
inline constexpr const char* kHandwritingModuleFile = "libInkoraHandwriting.so";
inline constexpr const char* kHandwritingModuleEntry = "InkoraHandwritingModule";

IMediaModule* MediaModule();
ISpeechModule* SpeechModule();
IHandwritingModule* HandwritingModule();
