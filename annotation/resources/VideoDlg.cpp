/*
 * Shows one video at a time in a frameless window. The player is built once: the test factory,
 * else the media module's player, else NoVideoPlayer, which only reports the cannot-play sentence.
 * Play stops the player, clears the notice, then refuses .swf files and failed copies with a
 * notice, and otherwise plays the copy in TempFiles. A notice hides the player's view so that
 * paintEvent's text shows on the black area. PlaceControls runs on every resize and puts the view
 * above a 40-pixel strip that holds the three buttons and the grip.
 */
#include "VideoDlg.h"

#include "FeatureModules.h"
#include "Folders.h"
#include "Language.h"
#include "SkinImage.h"
#include "Sound.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace {

// For example, "PlayN.png" gives ProgramFolder() + "/UI/Icon/PlayN.png".
QString IconPath(const char* name)
{
    return ProgramFolder() + QStringLiteral("/UI/Icon/") + QString::fromLatin1(name);
}

// Without the media module: says of every file that it cannot be played.
class NoVideoPlayer final : public IVideoPlayer {
public:
    explicit NoVideoPlayer(std::function<QString()> cannotPlay) : m_cannotPlay(std::move(cannotPlay)) {}
    void SetSource(const QString& file) override { m_source = file; }
    bool HasSource() const override { return !m_source.isEmpty(); }
    // It reports only when a source is set and a sink exists, and fetches the sentence from
    // m_cannotPlay at that moment.
    void Play() override
    {
        if (!m_source.isEmpty() && m_sink)
            m_sink(m_cannotPlay());
    }
    void Pause() override {}
    void Stop() override {}
    bool IsPlaying() const override { return false; }
    QWidget* View() override { return nullptr; }
    void SetErrorSink(std::function<void(const QString&)> sink) override { m_sink = std::move(sink); }

private:
    std::function<QString()> m_cannotPlay;
    QString m_source;
    std::function<void(const QString&)> m_sink;
};

// This is a function-local static, so the factory exists before its first use; an empty function
// means no test factory is set.
std::function<std::unique_ptr<IVideoPlayer>()>& PlayerFactory()
{
    static std::function<std::unique_ptr<IVideoPlayer>()> make;
    return make;
}

} // namespace

void CVideoDlg::SetPlayerFactoryForTests(std::function<std::unique_ptr<IVideoPlayer>()> make)
{
    PlayerFactory() = std::move(make);
}

CVideoDlg::CVideoDlg(QWidget* parent)
    : CViewerWindow(parent),
      m_normalBk(LoadSkinImage(IconPath("NormalBtBk.png"))),
      m_selectedBk(LoadSkinImage(IconPath("SelectedBtBk.png")))
{
    setWindowTitle(QStringLiteral("Video"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    // The sentence is looked up when it is needed, by text id 295 with an English fallback.
    const auto cannotPlay = [] { return GetLanguageText(295, QStringLiteral("This video cannot be played.")); };
    if (PlayerFactory())
        m_player = PlayerFactory()();
    else if (IMediaModule* media = MediaModule())
        m_player = media->NewVideoPlayer(this, cannotPlay);
    else
        m_player = std::make_unique<NoVideoPlayer>(cannotPlay);
    // Player errors become the window's notice, which hides the view and repaints.
    m_player->SetErrorSink([this](const QString& text) { SetNotice(text); });
    // A null view, as from NoVideoPlayer, leaves only the painted background.
    if (QWidget* view = m_player->View())
        view->setParent(this);
    struct Button {
        int id, key;
        const char* tip;
        const char* image;
    };
    // Each entry gives the button id, the language key of its tooltip, the English fallback and
    // the icon; the rectangle stays empty until PlaceControls.
    for (const Button& b : {Button{kPlay, 102, "Play", "PlayN.png"}, Button{kPause, 103, "Pause", "PauseN.png"},
                            Button{kStop, 104, "Stop", "StopN.png"}})
        AddButton(this, GetLanguageText(b.key, QString::fromLatin1(b.tip)), b.id, RectLTRB(), IconPath(b.image),
                  QString(), QString(), QString());
    // A width of 400 gives a height of 400 * 4 / 5 + 20 = 340.
    resize(400, HeightForWidth(400));
    PlaceControls();
}

CVideoDlg::~CVideoDlg() = default;

void CVideoDlg::SetNotice(const QString& text)
{
    m_notice = text;
    // An empty text shows the view again.
    if (QWidget* view = m_player->View())
        view->setVisible(text.isEmpty());
    update();
}

void CVideoDlg::Play(const QString& path)
{
    // Stopping and clearing first keeps the previous video or notice from lingering when this file
    // is refused.
    m_player->Stop();
    SetNotice(QString());
    // Flash files have no player on this system: the window says so and plays nothing.
    if (QFileInfo(path).suffix().compare(QLatin1String("swf"), Qt::CaseInsensitive) == 0) {
        m_player->SetSource(QString());
        m_mediaPath.clear();
        SetNotice(GetLanguageText(295, QStringLiteral("This video cannot be played.")));
        return;
    }
    const QString copy = CopyToTempFiles(path);
    if (copy.isEmpty()) {
        // Never an older copy of that name in its place.
        m_player->SetSource(QString());
        m_mediaPath.clear();
        SetNotice(GetLanguageText(295, QStringLiteral("This video cannot be played.")));
        return;
    }
    // m_mediaPath is set only after a successful copy, and PlayCurrent acts only when it is
    // non-empty.
    m_mediaPath = copy;
    m_player->SetSource(copy);
    m_player->Play();
}

void CVideoDlg::PlayCurrent()
{
    // Replays the last copy when the player is not already playing; does nothing before any
    // successful Play.
    if (!m_mediaPath.isEmpty() && !m_player->IsPlaying())
        m_player->Play();
}

void CVideoDlg::Pause()
{
    if (m_player->IsPlaying())
        m_player->Pause();
}

void CVideoDlg::Stop()
{
    m_player->Stop();
    m_player->SetSource(QString());
    hide();
}

void CVideoDlg::Show(bool show)
{
    setVisible(show);
    // raise brings the window above its siblings each time it is shown.
    if (show)
        raise();
}

void CVideoDlg::MoveTo(int x, int y, int width)
{
    setGeometry(x, y, width, HeightForWidth(width));
    PlaceControls();
}

void CVideoDlg::PlaceControls()
{
    // For example, with W=400 and H=340 the grip is 360..400 by 300..340, the view is 398x299 at
    // (1,1), and the 35-pixel buttons span y 303..338.
    const int W = width();
    const int H = height();
    m_grip = RectLTRB(W - 40, H - 40, W, H);
    // std::max keeps the view's size from going negative in a very small window.
    if (QWidget* view = m_player->View())
        view->setGeometry(1, 1, std::max(0, W - 2), std::max(0, H - 40));
    SetButtonRect(kPlay, 10, H - 37, 45, H - 2);
    SetButtonRect(kPause, 50, H - 37, 85, H - 2);
    SetButtonRect(kStop, 90, H - 37, 125, H - 2);
    m_windowRect = RectLTRB(0, 0, W, H);
    update();
}

void CVideoDlg::OnButtonClick(int id)
{
    switch (id) {
    case kPlay: PlayCurrent(); break;
    case kPause: Pause(); break;
    case kStop: Stop(); break;
    default: break;
    }
}

void CVideoDlg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    PlaceControls();
}

void CVideoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(236, 240, 246));
    // The black area matches the view's geometry, so text drawn here shows only while the view is
    // hidden.
    painter.fillRect(QRect(1, 1, width() - 2, height() - 40), Qt::black);
    if (!m_notice.isEmpty()) {
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.drawText(QRect(10, 1, width() - 20, height() - 40), Qt::AlignCenter | Qt::TextWordWrap, m_notice);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const auto& b : m_fixed)
        b->Draw(painter);
    DrawViewerGrip(painter, m_grip);
}

void CVideoDlg::ResizeBy(QPoint d)
{
    // Only d.x counts because the height follows the width; the width never drops below 140, which
    // gives a height of 132.
    MoveTo(x(), y(), std::max(140, width() + d.x()));
}

