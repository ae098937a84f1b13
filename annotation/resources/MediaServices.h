#pragma once
// The media the main window reaches: sound links for now.

#include "DocumentServices.h"

class CMediaServices final : public IMediaServices {
public:
    ~CMediaServices() override;
    void PlaySoundFile(const QString& path) override;
    bool IsSoundFinished() const override;
    void StopSound() override;
    // Speech and the webcam come with their own devices; until then nothing is spoken
    // and no camera opens.
    void SpeakText(const QString&) override {}
    int OpenWebcam(QWidget*, int, int, int, int) override { return 0; }
    int IsWebcamOpen() const override { return 0; }
    void SaveWebcamFrame(const QString&) override {}
    void CloseWebcam() override {}
};
