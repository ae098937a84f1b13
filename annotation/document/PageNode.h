#pragma once
// Pages: an ordered, owning array of objects in drawing order (the last is on top), a
// background, zoom and pan, a transition effect, a link file and an optional animation
// list. Four kinds: a plain board, an image background, a frozen screen capture and a
// transparent page over the desktop.

#include "PageAnimation.h"
#include "PenNode.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataStream;

class IPageEventHandler {
public:
    virtual ~IPageEventHandler() = default;
    virtual void Redraw() { EmptyHandler(); }
    virtual std::unique_ptr<QImage> CaptureScreen() { return nullptr; }
    // The primary screen's size unless the host says otherwise.
    virtual void GetPageSize(int& width, int& height);
};

enum PageKind { PageKind_Board = 0, PageKind_Image = 1, PageKind_Screen = 2, PageKind_Transparent = 3 };

using ObjectList = std::vector<std::unique_ptr<PenNode>>;

// (0, 0, primary screen width, primary screen height).
RectLTRB GetScreenRect();

class PageNode {
public:
    PageNode();
    PageNode(const PageNode& o);
    PageNode& operator=(const PageNode&) = delete;

    virtual void Draw(QPainter& dc);
    virtual void DrawBackground(QPainter& dc);
    virtual void Save(DataStream& ds);
    virtual void Load(DataStream& ds);
    virtual void SetBackgroundSource(int sourceKind, const QStringList& files);
    virtual int HitTestSelected(int x, int y, int start);
    virtual void DragSelectedHandle(int x1, int y1, int x2, int y2);
    virtual std::unique_ptr<PageNode> Clone() const;
    virtual ~PageNode();

    void SetHost(IPageEventHandler* host, int flag) { host_ = flag ? host : nullptr; }
    IPageEventHandler* GetHost() const { return host_; }
    void SetObjectHandler(IPenEventHandler* handler);
    IPenEventHandler* GetObjectHandler() const { return handler_; }
    void SetTransitionEffect(int effect) { transition_ = effect; }
    int GetTransitionEffect() const { return transition_; }
    void SetLinkSound(const QString& path) { link_ = path; }
    const QString& GetLinkSound() const { return link_; }
    void SetSelectedLinkSound(const QString& path);
    QString GetSelectedLinkSound() const;

    void AddObject(std::unique_ptr<PenNode> node);
    void InsertObject(std::unique_ptr<PenNode> node, int index);
    // Adds an object kept as it was on a page (an undo state's), taking nothing anew from
    // its points: a group moved keeps its matrix, so the page is the state it came from.
    void AddKeptObject(std::unique_ptr<PenNode> node);
    void ClearObjects() { objects_.clear(); }
    const ObjectList& Objects() const { return objects_; }
    ObjectList& Objects() { return objects_; }
    PenNode* FindObjectById(int id) const;
    int CountSelected() const;
    int DeselectAll();
    // Deselects one object as DeselectAll does: a table lets go of its cell being edited too.
    static void Deselect(PenNode& obj);
    int ClearHandleStates();
    int SelectAt(int x, int y);
    int SelectInRect(int left, int top, int right, int bottom);
    void DrawObjects(QPainter& dc);
    void DrawUnselected(QPainter& dc);
    void DrawSelected(QPainter& dc);
    void DrawPreview(QPainter& dc);

    void ZoomIn();
    void ZoomOut();
    void Pan(int x1, int y1, int x2, int y2);
    void ResetPan();
    QPointF GetZoomCenter() const;

    void AddAnimationStep(int effect);
    void SetAnimationPath(const PointList& points);
    void PlayAnimation();
    int HasAnimation() const;
    void SaveAnimation(DataStream& ds) const;
    void LoadAnimation(DataStream& ds);
    PageAnimation* GetAnimation() const { return animation_.get(); }
    // Replaces the animation list (none removes it); the page's object handler owns its steps.
    void SetAnimation(std::unique_ptr<PageAnimation> animation)
    {
        animation_ = std::move(animation);
        if (animation_)
            animation_->SetOwner(handler_);
    }

    int GetKind() const { return kind_; }
    int GetPageId() const { return pageId_; }
    void SetPageId(int id) { pageId_ = id; }
    Color GetBackgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }
    float GetZoom() const { return zoom_; }
    float GetPanX() const { return panX_; }
    float GetPanY() const { return panY_; }
    int GetCreationTime() const { return creationTime_; }
    // Zoom and pan as stored; the objects are not moved.
    void SetView(float zoom, float panX, float panY)
    {
        zoom_ = zoom;
        panX_ = panX;
        panY_ = panY;
    }
    // The page's drawing rectangle: the primary screen.
    static RectLTRB GetScreenRect() { return ::GetScreenRect(); }

protected:
    void PageSize(int& w, int& h) const;
    void Zoom(bool in);

    IPageEventHandler* host_ = nullptr;
    IPenEventHandler* handler_ = nullptr;
    std::unique_ptr<PageAnimation> animation_;
    ObjectList objects_;
    Color background_{255, 255, 255, 255};
    int kind_ = PageKind_Board;
    int pageId_ = 0;
    int transition_ = 0;
    float zoom_ = 1.0f;
    float panX_ = 0.0f;
    float panY_ = 0.0f;
    int creationTime_ = 0;
    QString link_;
};

class PageNode_Image : public PageNode {
public:
    PageNode_Image();
    PageNode_Image(const PageNode_Image& o);
    void Draw(QPainter& dc) override;
    void DrawBackground(QPainter& dc) override;
    void Save(DataStream& ds) override;
    void Load(DataStream& ds) override;
    void SetBackgroundSource(int sourceKind, const QStringList& files) override;
    std::unique_ptr<PageNode> Clone() const override;

    void SetImage(const QImage* image);
    void LoadImageFile(const QString& path);
    const QImage* GetImage() const { return image_.get(); }

protected:
    std::unique_ptr<QImage> image_;
};

class PageNode_Screen : public PageNode_Image {
public:
    PageNode_Screen();
    PageNode_Screen(const PageNode_Screen&) = default;
    void SetBackgroundSource(int sourceKind, const QStringList& files) override;
    std::unique_ptr<PageNode> Clone() const override;
    void CaptureScreen();
};

class PageNode_Transparent : public PageNode {
public:
    PageNode_Transparent();
    PageNode_Transparent(const PageNode_Transparent&) = default;
    std::unique_ptr<PageNode> Clone() const override;
};

// A new page of kind 0 to 3; null for any other kind.
std::unique_ptr<PageNode> CreatePageNode(int kind);
// The page's kind, then its record.
void SavePageNode(DataStream& ds, PageNode* page);
// Reads a kind and the page record, objects owned by the handler. Null for an unknown
// kind or a damaged record (the stream is then failed).
std::unique_ptr<PageNode> LoadPageNode(DataStream& ds, IPageEventHandler* host, IPenEventHandler* handler);

// While it lives, the page's selected objects draw as unselected, so that a picture made of
// the page shows what is on it and not the frame and handles of the moment.
class SelectionHidden {
public:
    explicit SelectionHidden(PageNode* page);
    ~SelectionHidden();
    SelectionHidden(const SelectionHidden&) = delete;
    SelectionHidden& operator=(const SelectionHidden&) = delete;

private:
    std::vector<PenNode*> selected_;
};

// Renders the page at the screen's size into an image file chosen by the extension
// ("bmp", "png", "jpg"/"jpeg", "gif", "tif"; "emf"/"wmf" write PNG), compared exactly.
// A file name without a dot gets "." and the extension. The file is written whole or not
// at all (an old one stays as it was); false when it was not written.
bool ExportPageImage(PageNode* page, const QString& path, const QString& extension);
// The file ExportPageImage writes for path and extension.
QString PageImageFilePath(const QString& path, const QString& extension);
// Whether ExportPageImage writes a picture for the extension.
bool IsPageImageType(const QString& extension);
// The same at the size given (any thread: the screen is not asked).
bool ExportPageImage(PageNode* page, const QString& path, const QString& extension, QSize size);
