#pragma once
// The media the main window reaches: sound links, the webcam snapshot and read-aloud.

#include "DocumentServices.h"

#include <QObject>

#include <functional>
#include <memory>

class CSpeechVoice;
class CWebcam;

class CMediaServices final : public IMediaServices {
public:
    CMediaServices();
    ~CMediaServices() override;
    void PlaySoundFile(const QString& path) override;
    bool IsSoundPlaying() const override;
    void StopSound() override;

    void SpeakText(const QString& text) override;

    int OpenWebcam(QWidget* parent, int left, int top, int right, int bottom) override;
    int IsWebcamOpen() const override;
    void SaveWebcamFrame(const QString& path, std::function<void(bool saved)> done) override;
    void CloseWebcam() override;

    // Called on the UI thread, once for these services, when a sound link or a spoken text
    // finds no sound output.
    void SetNoOutputNotice(std::function<void()> notice);

private:
    void TellNoOutput();

    QObject context_;   // the UI thread's end of calls from the speaking thread
    std::function<void()> noOutput_;
    bool toldNoOutput_ = false;
    std::unique_ptr<CWebcam> webcam_;       // made on first use
    std::unique_ptr<CSpeechVoice> voice_;   // made with the first text; joined before the rest goes
};
