#pragma once
// The video player window: a video played from its copy in "TempFiles", with Play, Pause
// and Stop buttons drawn by the button bar; dragged by its body, resized at its lower right
// corner with the height following the width.

#include "VideoPlayer.h"
#include "ViewerWindow.h"

#include <QString>

#include <functional>
#include <memory>

class CVideoDlg : public CViewerWindow {
    Q_OBJECT
public:
    static constexpr int kPlay = 1, kPause = 2, kStop = 3;

    // The player is made by the factory set for tests, else on Qt Multimedia.
    explicit CVideoDlg(QWidget* parent);
    ~CVideoDlg() override;

    // Stops, copies the file into "TempFiles" and plays the copy.
    void Play(const QString& path);
    void PlayCurrent();
    void Pause();
    // Stops, unsets the file (the media path stays) and hides the window.
    void Stop();
    void Show(bool show);
    // Height = width x 4 / 5 + 20.
    void MoveTo(int x, int y, int width);
    static int HeightForWidth(int width) { return width * 4 / 5 + 20; }

    const QString& MediaPath() const { return m_mediaPath; }
    // What the window says instead of playing (a format it cannot play, a failed copy).
    const QString& Notice() const { return m_notice; }
    IVideoPlayer& Player() { return *m_player; }

    void OnButtonClick(int id) override;
    const QImage* GetNormalBackImage(int) override { return m_normalBk.isNull() ? nullptr : &m_normalBk; }
    const QImage* GetSelectedBackImage(int) override { return m_selectedBk.isNull() ? nullptr : &m_selectedBk; }

    static void SetPlayerFactoryForTests(std::function<std::unique_ptr<IVideoPlayer>()> make);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void ResizeBy(QPoint d) override;

private:
    void PlaceControls();
    void SetNotice(const QString& text);

    std::unique_ptr<IVideoPlayer> m_player;
    QString m_mediaPath;
    QString m_notice;
    QImage m_normalBk, m_selectedBk;
};
