// The media module's sound and video players on Qt Multimedia, and its entry point.

#include "MediaModuleParts.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace {

class QtSoundBackend final : public ISoundBackend {
public:
    // output_ is declared before player_, so it is built first and destroyed last, outliving the
    // player that plays into it.
    QtSoundBackend() { player_.setAudioOutput(&output_); }
    ~QtSoundBackend() override { player_.stop(); }
    void Play(const QString& file) override
    {
        player_.setSource(QUrl::fromLocalFile(file));
        // Position 0 makes a repeated Play of the same file start again from the beginning.
        player_.setPosition(0);
        player_.play();
    }
    bool HasEnded() const override
    {
        // Unplayable media counts as ended, so a caller polling for the end also stops on a file
        // that cannot be played.
        const auto status = player_.mediaStatus();
        return status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia;
    }

private:
    QAudioOutput output_;
    QMediaPlayer player_;
};

class QtVideoPlayer final : public IVideoPlayer {
public:
    // The video widget is made with the given parent, which owns it; the player only holds it as
    // its output.
    QtVideoPlayer(QWidget* parent, std::function<QString()> cannotPlay) : m_view(new QVideoWidget(parent))
    {
        m_player.setAudioOutput(&m_audio);
        m_player.setVideoOutput(m_view);
        m_view->setAspectRatioMode(Qt::IgnoreAspectRatio);   // stretched to the window
        // The view is the connection's context, so the handler goes when the view is destroyed.
        // cannotPlay is called only when an error comes, and errors before SetErrorSink are
        // dropped.
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, m_view,
                         [this, cannotPlay = std::move(cannotPlay)](QMediaPlayer::Error error, const QString&) {
                             if (error != QMediaPlayer::NoError && m_sink)
                                 m_sink(cannotPlay());
                         });
    }
    ~QtVideoPlayer() override { m_player.stop(); }
    void SetSource(const QString& file) override
    {
        // An empty name clears the source, so HasSource then gives false.
        m_player.setSource(file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file));
    }
    bool HasSource() const override { return !m_player.source().isEmpty(); }
    void Play() override { m_player.play(); }
    void Pause() override { m_player.pause(); }
    void Stop() override { m_player.stop(); }
    bool IsPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    QWidget* View() override { return m_view; }
    void SetErrorSink(std::function<void(const QString&)> sink) override { m_sink = std::move(sink); }

private:
    QVideoWidget* m_view;   // a child of the window
    // m_audio is declared before m_player, so the player is destroyed first.
    QAudioOutput m_audio;
    QMediaPlayer m_player;
    std::function<void(const QString&)> m_sink;
};

class QtMediaModule final : public IMediaModule {
public:
    IWaveDriver& SystemWaveDriver() override { return QtSystemWaveDriver(); }
    std::unique_ptr<ISoundBackend> NewSoundBackend() override { return NewQtSoundBackend(); }
    std::unique_ptr<IVideoPlayer> NewVideoPlayer(QWidget* parent, std::function<QString()> cannotPlay) override
    {
        return NewQtVideoPlayer(parent, std::move(cannotPlay));
    }
    std::unique_ptr<IWebcamBackend> NewWebcamBackend() override { return NewQtWebcamBackend(); }
};

} // namespace

std::unique_ptr<ISoundBackend> NewQtSoundBackend()
{
    return std::make_unique<QtSoundBackend>();
}

std::unique_ptr<IVideoPlayer> NewQtVideoPlayer(QWidget* parent, std::function<QString()> cannotPlay)
{
    return std::make_unique<QtVideoPlayer>(parent, std::move(cannotPlay));
}

// Exported unmangled under the module's entry name; each call returns the same static module,
// whose players are made anew by each New call.
extern "C" __attribute__((visibility("default"))) IMediaModule* InkoraMediaModule()
{
    static QtMediaModule module;
    return &module;
}
