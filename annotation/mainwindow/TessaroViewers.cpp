// The main window's video player, document viewer and dustbin: made on first use, then only
// shown and hidden. Office documents reach the viewer as PDFs made by the office suite's
// converter.
#include "TessaroDlg.h"

#include "Clock.h"
#include "DustbinDlg.h"
#include "FileContainer.h"
#include "MediaViewers.h"
#include "OfficeConverter.h"
#include "VideoDlg.h"

namespace {

class ViewerWindows final : public IMediaViewers {
public:
    explicit ViewerWindows(QWidget* window) : m_window(window) {}

    void PlayVideo(const QString& path, const RectLTRB& rect) override
    {
        if (!m_player)
            m_player = new CVideoDlg(m_window);
        const QRect place = CTessaroDlg::PlacePlayer(
            QRect(m_window->mapToGlobal(QPoint(rect.left, rect.top)), QSize(rect.Width(), rect.Height())), ScreenSize());
        m_player->MoveTo(place.x(), place.y(), place.width());
        m_player->Show(true);
        m_player->Play(path);
    }

    void OpenDocument(const QString& path, const RectLTRB& rect) override
    {
        if (!m_viewer) {
            m_viewer = new CFileContainer(m_window);
            // A fresh converter for every conversion: each runs on its own thread.
            m_viewer->SetConverter([](const QString& source, const QString& output) {
                return OfficeConverter().ConvertToPdf(source, output);
            });
        }
        const QPoint at = m_window->mapToGlobal(QPoint(rect.left, rect.top));
        m_viewer->Layout(at.x(), at.y(), rect.Width(), rect.Height());
        m_viewer->show();
        m_viewer->raise();
        m_viewer->OpenFile(path);
    }

    bool IsPlayerVisible() const override { return m_player && m_player->isVisible(); }
    bool IsViewerVisible() const override { return m_viewer && m_viewer->isVisible(); }
    void StopPlayer() override
    {
        if (m_player)
            m_player->Stop();
    }
    void CloseViewer() override
    {
        if (m_viewer)
            m_viewer->Close();
    }
    void ShowPlayer(bool show) override
    {
        if (m_player)
            m_player->Show(show);
    }
    void ShowViewer(bool show) override
    {
        if (m_viewer)
            m_viewer->setVisible(show);
    }

private:
    QWidget* m_window;
    QPointer<CVideoDlg> m_player;
    QPointer<CFileContainer> m_viewer;
};

IMediaViewers*& ViewersForTests()
{
    static IMediaViewers* viewers = nullptr;
    return viewers;
}

} // namespace

QRect CTessaroDlg::PlacePlayer(const QRect& frame, QSize screen)
{
    // The player's height follows its width; it goes whole on the screen.
    const int widest = std::min(screen.width(), (screen.height() - 20) * 5 / 4);
    const int width = std::min(std::max(140, frame.width()), widest);
    const QSize size(width, CVideoDlg::HeightForWidth(width));
    return {KeepOnScreen(frame.topLeft(), size, QRect(QPoint(0, 0), screen)), size};
}

void CTessaroDlg::SetMediaViewers(IMediaViewers* viewers)
{
    ViewersForTests() = viewers;
}

IMediaViewers* CTessaroDlg::Viewers(bool create)
{
    if (IMediaViewers* viewers = ViewersForTests())
        return viewers;
    if (!m_viewers && create)
        m_viewers = std::make_shared<ViewerWindows>(this);
    return m_viewers.get();
}

CDustbinDlg* CTessaroDlg::Dustbin() const
{
    return m_dustbin.data();
}

void CTessaroDlg::ShowDustbin(bool show)
{
    if (!m_dustbin) {
        if (!show)
            return;
        m_dustbin = new CDustbinDlg(this);
        m_dustbin->OnInitDialog();
    }
    if (show && !m_dustbin->isVisible()) {
        m_dustbin->show();
        m_dustbin->raise();
    } else if (!show && m_dustbin->isVisible()) {
        m_dustbin->hide();
    }
}

bool CTessaroDlg::DropOnDustbin(int x, int y)
{
    if (GetTool() != ToolId::Select || !m_dustbin || !m_dustbin->isVisible())
        return false;
    const QPoint global = mapToGlobal(QPoint(x, y));
    if (!m_dustbin->GetWindowRect().PtInRect(PointI(global.x(), global.y())))
        return false;
    // Objects put on the page without a pen-up (drops from the library) are in no undo
    // state yet: the page is kept first, with the selection back where the drag began, so
    // that undo always brings the deleted objects back.
    RevertDragOffset();
    SaveUndoState();
    DeleteSelected();
    ResetDragOffset();
    return true;
}
