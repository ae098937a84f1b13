// The main window's side of the resource library, links, media and dropped files: the
// panel's toggle and hand-overs, opening links and media, files dropped from a file
// manager, and the mask of visible windows used around screen captures.

#include "TessaroDlg.h"

#include "BaseHelpers.h"
#include "CaptureUtils.h"
#include "Clock.h"
#include "Folders.h"
#include "CustomKeysDlg.h"
#include "DialogResults.h"
#include "FontSettingDlg.h"
#include "Geometry.h"
#include "Language.h"
#include "MainToolBar.h"
#include "MediaViewers.h"
#include "PageNode.h"
#include "PathUtils.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "ResIndexDlg.h"
#include "ResReaders.h"
#include "SafeOpener.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>

namespace {

bool OneOf(const QString& ext, std::initializer_list<const char*> list)
{
    for (const char* e : list)
        if (ext == QLatin1String(e))
            return true;
    return false;
}

// Dropped ".dat" selections are small; larger files are refused unread.
constexpr qint64 kMaxDroppedFigureBytes = qint64(64) << 20;

} // namespace

IMediaServices*& MediaServices();

CResIndexDlg* CTessaroDlg::ResourcePanel() const
{
    return m_resPanel.data();
}

void CTessaroDlg::ToggleResourcePanel()
{
    if (!m_resPanel) {
        EnsureUserResLib();
        ResPanelHost host;
        host.beginDrag = [this](int kind, const QImage* image, const QVariant& data) {
            BeginDrag(kind, image, data);
        };
        host.dragTo = [this](QPoint global) { DragTo(global); };
        // A drop that does not happen ends the drag, and the page comes back either way.
        host.drop = [this](QPoint global) {
            DropAt(global);
            Redraw();
        };
        host.cancelDrag = [this] { EndDrag(); };
        host.showError = [this](const QString& text) { ShowMessage(text, MB_SET_OK); };
        host.isDragging = [this] { return m_dragHelper && m_dragHelper->IsDragging(); };
        host.launchTool = [this](const QString& program, QString* error) {
            const QFileInfo info(program);
            if (!info.isFile() || !info.isExecutable()) {
                if (error)
                    *error = QStringLiteral("\"%1\" is no program that can be started.").arg(program);
                return false;
            }
            // The suite's own programs are raised when they already run.
            if (info.absolutePath() == QFileInfo(ProgramFolder()).absoluteFilePath()) {
                LaunchToolProgram(info.fileName());
                return true;
            }
            return StartProgramDetached(program, error);
        };
        m_resPanel = new CResIndexDlg(this, this, std::move(host));
    }
    if (m_resPanel->isVisible()) {
        m_resPanel->hide();
        return;
    }
    m_resPanel->Relayout();
    m_resPanel->show();
    m_resPanel->raise();
    m_resPanel->Refresh();
}

void CTessaroDlg::RefreshResourcePanel()
{
    if (m_resPanel && m_resPanel->isVisible() && m_resPanel->GetCategory() == Res_PageIndex)
        m_resPanel->Refresh();
}

void CTessaroDlg::OnPicturesCame()
{
    RefreshResourcePanel();
}

bool CTessaroDlg::DropOnResourcePanel(int x, int y)
{
    if (GetTool() != ToolId::Select || !m_resPanel || !m_resPanel->isVisible())
        return false;
    const QPoint global = mapToGlobal(QPoint(x, y));
    if (!m_resPanel->GetWindowRect().PtInRect(PointI(global.x(), global.y())))
        return false;
    RevertDragOffset();
    m_resPanel->DropSelectionAt(GetCurrentPage(), global);
    ResetDragOffset();
    return true;
}

void CTessaroDlg::DropResourceItem(int kind, const QImage* image, const QVariant& data, int x, int y)
{
    const int e = m_dragHelper ? m_dragHelper->GetImageSize() : 200;
    switch (kind) {
    case ResDrag_Picture: {
        // The drag showed the picture's thumbnail: the picture itself is read now.
        const std::optional<QImage> picture = ReadPictureFile(data.toString(), false);
        if (!picture)
            return;   // the program is ending
        if (picture->isNull()) {
            ShowMessage(OpenFailedText(), MB_SET_OK);
            break;
        }
        // As large as the drag's square holds, with its own shape, centred on the drop point.
        const RectLTRB square(x - e / 2, y - e / 2, x - e / 2 + e, y - e / 2 + e);
        InsertImageObject(&*picture, GdiRectToRect(FitImageRect(picture->size(), square)));
        break;
    }
    case ResDrag_Text: {
        const QString text = data.toString();
        if (text.isEmpty())
            break;
        const QSize size = MeasureText(text, GetTextFont(), RectLTRB(0, 0, 4000, 4000));
        InsertText(text, PointI(x - size.width() / 2, y - size.height() / 2));
        SetTool(ToolId::Select);
        break;
    }
    case ResDrag_Figure: {
        const ResFigure figure = data.value<ResFigure>();
        if (!figure || !GetCurrentPage())
            break;
        DeselectAll();
        std::unique_ptr<PenNode> clone = figure->Clone();
        RectXYWH b;
        clone->GetTransformedBounds(b);
        // Centred on the drop point wherever the stored figure lies.
        clone->Translate(float(x - b.Width / 2 - b.X), float(y - b.Height / 2 - b.Y));
        clone->SetState(StateSelected);
        AddObjectToPage(std::move(clone));
        Redraw();
        SetTool(ToolId::Select);
        break;
    }
    case ResDrag_File:
        DeselectAll();
        DropResourceFile(data.toString(), x, y);
        Redraw();
        break;
    default:
        break;
    }
    // A drop is a step of its own: undo after a later change goes back to it, not before it.
    SaveUndoState();
}

void CTessaroDlg::DropResourceFile(const QString& path, int x, int y)
{
    const QString ext = GetFileExtension(path);
    const int W = ScreenSize().width();
    const int H = ScreenSize().height();
    if (ext == QLatin1String("dat")) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxDroppedFigureBytes)
            return;
        std::unique_ptr<PenNode> node = ReadSingleFigure(f.readAll());
        if (!node)
            return;
        RectXYWH b;
        node->GetTransformedBounds(b);
        node->Translate(float(x - b.Width / 2 - b.X), float(y - b.Height / 2 - b.Y));
        node->SetState(StateSelected);
        AddObjectToPage(std::move(node));
        Redraw();
        SetTool(ToolId::Select);
        return;
    }
    auto placeFile = [&](int tag, const RectLTRB& rect) -> bool {
        std::unique_ptr<PenNode> node = CreatePenNode(tag);
        if (!node || !GetCurrentPage())
            return false;
        QString p = path;
        node->SetProperty(17, {&p});
        ActiveObject() = std::move(node);
        SetCreatedObjectRect(rect.left, rect.top, rect.right, rect.bottom);
        ActiveObject()->SetState(StateSelected);
        AddObjectToPage(std::move(ActiveObject()));
        ActiveObject().reset();
        Redraw();
        return true;
    };
    // The player's own formats beside the old media list: they would otherwise reach the
    // desktop's opener.
    if (OneOf(ext, {"avi", "swf", "wmv", "flv", "mpe", "ram", "3gp", "mpg", "mp4"})) {
        RectLTRB rect(x - W / 6, y - H / 6, x + W / 6, y + H / 6);
        if (!placeFile(PenNodeType::Media, rect))
            return;
        rect.InflateRect(5, 5);
        OpenMediaFile(path, rect);
        return;
    }
    if (OneOf(ext, {"doc", "docx", "ppt", "pptx", "xls", "xlsx", "pdf"})) {
        RectLTRB rect(W / 2 - W / 4, H / 2 - H / 4, W / 2 + W / 4, H / 2 + H / 4);
        if (!placeFile(PenNodeType::File, rect))
            return;
        SetTool(ToolId::Select);
        rect.InflateRect(5, 5);
        OpenMediaFile(path, rect);
        return;
    }
    // A picture by its name or its content; one that does not decode says so (HoldsNewPicture).
    if (OneOf(ext.toLower(), {"jpg", "jpeg", "bmp", "gif", "tif", "tiff", "png", "emf", "wmf"}) || IsImageFile(path)) {
        std::unique_ptr<PenNode> node = CreatePenNode(PenNodeType::Image);
        if (!node || !GetCurrentPage())
            return;
        // Read as a picture object reads its file, a large one behind the progress box.
        const std::optional<QImage> picture = ReadPictureFile(path, true);
        if (!picture)
            return;   // the program is ending
        if (!picture->isNull())
            node->SetProperty(9, {const_cast<QImage*>(&*picture)});
        if (!HoldsNewPicture(*node))
            return;
        ActiveObject() = std::move(node);
        SetCreatedObjectRect(x - 100, y - 100, x + 100, y + 100);
        ActiveObject()->SetState(StateSelected);
        AddObjectToPage(std::move(ActiveObject()));
        ActiveObject().reset();
        Redraw();
        SetTool(ToolId::Select);
        return;
    }
    // Videos and documents the windows do not take (an upper-case extension) never go to
    // the desktop; anything else goes there when safe.
    if (OneOf(ext.toLower(), {"avi", "swf", "wmv", "flv", "mpe", "ram", "3gp", "mpg", "mp4", "doc", "docx", "ppt",
                              "pptx", "xls", "xlsx", "pdf"}))
        return;
    OpenWithShellAsync(path);
}

void CTessaroDlg::OpenLink(const QString& path)
{
    OpenLinkFile(path);
}

void CTessaroDlg::OpenMedia(const QString& path, int left, int top, int right, int bottom)
{
    OpenMediaFile(path, RectLTRB(left, top, right, bottom));
}

void CTessaroDlg::OpenLinkFile(const QString& path)
{
    const QString ext = GetFileExtension(path);
    if (OneOf(ext, {"mp3", "wav", "wma"})) {
        if (!QFileInfo(path).isFile())
            return;
        if (IMediaServices* media = MediaServices()) {
            // Opening a sound link again stops the sound it started.
            if (media->IsSoundPlaying())
                media->StopSound();
            else
                media->PlaySoundFile(path);
            return;
        }
        // Without the sound service the desktop's player plays it.
        OpenWithShellAsync(path);
        return;
    }
    // Videos and documents open in the program's own windows, never through the desktop,
    // whatever the case of their extension (the windows themselves take lower case only).
    const QSize screen = ScreenSize();
    const int W = screen.width(), H = screen.height();
    const QString lower = ext.toLower();
    if (OneOf(lower, {"avi", "swf", "wmv", "flv", "3gp", "mpg", "mp4"})) {
        OpenMediaFile(path, RectLTRB(W / 2 - W / 6, H / 2 - H / 6, W / 2 + W / 6, H / 2 + H / 6));
        return;
    }
    if (OneOf(lower, {"doc", "docx", "ppt", "pptx", "xls", "xlsx", "pdf"})) {
        OpenMediaFile(path, RectLTRB(W / 2 - W / 4, H / 2 - H / 4, W / 2 + W / 4, H / 2 + H / 4));
        return;
    }
    if (!path.isEmpty())
        OpenWithShellAsync(path);
}

void CTessaroDlg::OpenWithShellAsync(const QString& path)
{
    // The desktop's opener runs on its own (xdg-open, detached); only safe targets go.
    QString error;
    if (!OpenSafely(path, &error))
        ShowMessage(error, MB_SET_OK);
}

void CTessaroDlg::OpenMediaFile(const QString& path, const RectLTRB& rect)
{
    // A media object that plays nothing says why: its file is gone, or neither window takes
    // such a file (a sound inserted as a video).
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        ShowMessage(GetLanguageText(345, QStringLiteral("File not found: %1"), info.fileName()), MB_SET_OK);
        return;
    }
    const QString full = info.absoluteFilePath();
    const QString ext = GetFileExtension(full);
    const bool video = OneOf(ext, {"avi", "swf", "wmv", "flv", "3gp", "mpg", "mp4"});
    const bool document = OneOf(ext, {"doc", "docx", "ppt", "pptx", "xls", "xlsx", "pdf"});
    if (!video && !document) {
        ShowMessage(GetLanguageText(344, QStringLiteral("Not a video or document: %1"), info.fileName()), MB_SET_OK);
        return;
    }
    IMediaViewers* viewers = Viewers();
    if (!viewers)
        return;
    if (video)
        viewers->PlayVideo(full, rect);
    else
        viewers->OpenDocument(full, rect);
}

void CTessaroDlg::OnPageChanged()
{
    // What is being drawn ends on the page it was drawn on (Clear page, the desktop).
    EndPointerStroke();
    if (IMediaViewers* viewers = Viewers(false)) {
        if (viewers->IsPlayerVisible())
            viewers->StopPlayer();
        if (viewers->IsViewerVisible())
            viewers->CloseViewer();
    }
}

bool CTessaroDlg::OnDropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return false;
    const QString path = paths.front();
    if (path.size() > 4096)
        return false;
    const QString ext = GetFileExtension(path);
    if (!OneOf(ext, {"jpg", "bmp", "gif", "tif", "emf", "png", "wmf"}))
        return false;
    if (!isVisible()) {
        show();
        activateWindow();
        if (m_mainToolBar && m_mainToolBar->IsAutoHide())
            m_mainToolBar->ToggleAutoHide();
    }
    // Read once, as a picture object or a page reads its file: a large one behind the box.
    const std::optional<QImage> image = ReadPictureFile(path, true);
    if (!image)
        return false;   // the program is ending
    // A file that does not decode inserts nothing, and says so.
    if (image->isNull()) {
        ShowMessage(OpenFailedText(), MB_SET_OK);
        return false;
    }
    const QSize screen = ScreenSize();
    if (image->width() < screen.width() && image->height() < screen.height()) {
        // At its own size in the middle of the screen (the object's frame comes around it).
        const int left = (screen.width() - image->width()) / 2;
        const int top = (screen.height() - image->height()) / 2;
        InsertImageObject(&*image, RectLTRB(left, top, left + image->width(), top + image->height()));
    } else {
        NewImagePage(*image);
        Redraw();
    }
    RefreshResourcePanel();
    return true;
}

void CTessaroDlg::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData() && e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CTessaroDlg::dropEvent(QDropEvent* e)
{
    QStringList paths;
    if (e->mimeData())
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
    OnDropFiles(paths);
    e->acceptProposedAction();
}

int CTessaroDlg::GetVisibleWindowsMask() const
{
    int mask = 0;
    if (isVisible())
        mask |= 0x01;
    if (m_mainToolBar && m_mainToolBar->isVisible())
        mask |= 0x02;
    if (IMediaViewers* viewers = const_cast<CTessaroDlg*>(this)->Viewers(false)) {
        if (viewers->IsPlayerVisible())
            mask |= 0x08;
        if (viewers->IsViewerVisible())
            mask |= 0x10;
    }
    if (m_resPanel && m_resPanel->isVisible())
        mask |= 0x40;
    if (m_fontDlg && m_fontDlg->isVisible())
        mask |= 0x80;
    if (m_customKeys && m_customKeys->isVisible())
        mask |= 0x100;
    return mask;
}

void CTessaroDlg::ShowWindowsByMask(int mask)
{
    setVisible(mask & 0x01);
    if (m_mainToolBar)
        m_mainToolBar->setVisible(mask & 0x02);
    if (IMediaViewers* viewers = Viewers(false)) {
        viewers->ShowPlayer(mask & 0x08);
        viewers->ShowViewer(mask & 0x10);
    }
    if (m_resPanel)
        m_resPanel->setVisible(mask & 0x40);
    if (m_fontDlg)
        m_fontDlg->setVisible(mask & 0x80);
    if (m_customKeys)
        m_customKeys->setVisible(mask & 0x100);
}

std::unique_ptr<QImage> CTessaroDlg::CaptureScreen()
{
    // Windows still to be made are made first: made during the wait below they would be in
    // the shot.
    FinishStartUp();
    const int mask = GetVisibleWindowsMask();
    ShowWindowsByMask(0);
    // The windows must be gone from the screen before it is copied: events keep running
    // while the window manager and the X server catch up.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 150) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QSize screen = ScreenSize();
    std::unique_ptr<QImage> shot = CaptureScreenRect(0, 0, screen.width(), screen.height());
    ShowWindowsByMask(mask);
    return shot;
}
