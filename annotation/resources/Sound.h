#pragma once
// Sound files of links: one sound at a time, always played from a copy in "TempFiles" in
// the private temporary folder, so a file on a removable drive or a share is read once.

#include <QString>

#include <functional>
#include <memory>

// What plays one file (Qt Multimedia's player; tests give their own).
class ISoundBackend {
public:
    virtual ~ISoundBackend() = default;
    virtual void Play(const QString& file) = 0;
    // True once the file has played to its end.
    virtual bool HasEnded() const = 0;
};

class Sound {
public:
    Sound();
    virtual ~Sound();
    void Play(const QString& file);
    // Once started it counts as playing, also after its end, until it is deleted.
    bool IsPlaying() const { return started_; }
    bool HasEnded() const { return started_ && backend_ && backend_->HasEnded(); }

private:
    std::unique_ptr<ISoundBackend> backend_;
    bool started_ = false;
};

// Copies path to "TempFiles" under its plain name (an older copy of that name goes first) and
// returns the copy; empty when it cannot be made. A file already there is used as it is.
QString CopyToTempFiles(const QString& path);

// Stops the current sound and plays path's copy; a copy that fails plays nothing.
void PlaySoundFile(const QString& path);
void StopSound();
// A current sound exists (playing, or played to its end and not yet stopped).
bool IsSoundPlaying();
// A current sound exists and has played to its end.
bool IsSoundFinished();

void SetSoundBackendForTests(std::function<std::unique_ptr<ISoundBackend>()> make);   // empty: the real one
