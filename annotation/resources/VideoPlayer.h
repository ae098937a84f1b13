#pragma once
// What the video window plays through: Qt Multimedia's player in the media module, or a
// test's own.

#include <QString>

#include <functional>

class QWidget;

// What shows and plays the video (Qt Multimedia; tests give their own).
class IVideoPlayer {
public:
    virtual ~IVideoPlayer() = default;
    // The file to play; empty unsets it.
    virtual void SetSource(const QString& file) = 0;
    virtual bool HasSource() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // The view inside the window, null when the player draws nothing.
    virtual QWidget* View() = 0;
    // Called with a sentence for the user when the file cannot be played.
    virtual void SetErrorSink(std::function<void(const QString&)> sink) = 0;
};
