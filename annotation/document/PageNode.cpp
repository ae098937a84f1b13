/*
 * Implements pages that own an ordered list of drawable objects. Objects are drawn bottom-up over
 * a background, hit-tested top-down for selection, and zoomed or panned by transforming every
 * object. A page is written to and read from a data stream, and can be exported as an image file.
 * The subclasses differ only in their background: a fitted picture, a screen capture, or a
 * different default colour. LoadPageNode reads the kind prefix written by SavePageNode, builds the
 * matching class and sets the handler before Load runs, so every loaded object gets its owner.
 */
#include "PageNode.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DataStream.h"
#include "DocumentServices.h"
#include "DrawingAdapter.h"
#include "Folders.h"
#include "GifWriter.h"
#include "PenNodeFactory.h"
#include "PenNodeType.h"
#include "RecordLimits.h"
#include "WholeFile.h"

#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>

// The default page size is the screen size; PageNode::PageSize uses the same fallback when it has
// no host.
void IPageEventHandler::GetPageSize(int& width, int& height)
{
    width = GetScreenWidth();
    height = GetScreenHeight();
}

RectLTRB GetScreenRect()
{
    return RectLTRB(0, 0, GetScreenWidth(), GetScreenHeight());
}

// ---- PageNode ----

PageNode::PageNode() : pageId_(NewObjectId()), creationTime_(int(Tick())) {}

// Host, handler and link are shared with the original, and the page id is kept, so the copy has
// the same id. Each object and the animation are cloned, so the copy's objects can be changed
// without touching the original's.
PageNode::PageNode(const PageNode& o)
    : host_(o.host_),
      handler_(o.handler_),
      animation_(o.animation_ ? o.animation_->Clone() : nullptr),
      background_(o.background_),
      kind_(o.kind_),
      pageId_(o.pageId_),
      transition_(o.transition_),
      zoom_(o.zoom_),
      panX_(o.panX_),
      panY_(o.panY_),
      creationTime_(o.creationTime_),
      link_(o.link_)
{
    objects_.reserve(o.objects_.size());
    for (const auto& obj : o.objects_)
        objects_.push_back(obj->Clone());
}

PageNode::~PageNode() = default;

std::unique_ptr<PageNode> PageNode::Clone() const
{
    return std::make_unique<PageNode>(*this);
}

void PageNode::SetObjectHandler(IPenEventHandler* handler)
{
    handler_ = handler;
    if (animation_)
        animation_->SetOwner(handler);
}

void PageNode::PageSize(int& w, int& h) const
{
    if (host_) {
        host_->GetPageSize(w, h);
    } else {
        w = GetScreenWidth();
        h = GetScreenHeight();
    }
}

// The background comes first and the objects follow in list order, so a later object paints over
// an earlier one.
void PageNode::Draw(QPainter& dc)
{
    DrawBackground(dc);
    DrawObjects(dc);
}

void PageNode::DrawBackground(QPainter& dc)
{
    int w = 0, h = 0;
    PageSize(w, h);
    dc.fillRect(QRect(0, 0, w, h), background_.toQColor());
}

void PageNode::DrawObjects(QPainter& dc)
{
    for (const auto& obj : objects_)
        obj->Draw(dc);
}

// Only StateNormal objects are drawn here and only StateSelected ones in DrawSelected, so an
// object in any other state, such as hidden, is drawn by neither.
void PageNode::DrawUnselected(QPainter& dc)
{
    for (const auto& obj : objects_)
        if (obj->GetState() == StateNormal)
            obj->Draw(dc);
}

void PageNode::DrawSelected(QPainter& dc)
{
    for (const auto& obj : objects_)
        if (obj->GetState() == StateSelected)
            obj->Draw(dc);
}

// A preview fills the screen rectangle with grey instead of drawing the page's own background.
void PageNode::DrawPreview(QPainter& dc)
{
    dc.fillRect(GetScreenRect().toQRect(), QColor(125, 125, 125));
    DrawObjects(dc);
}

void PageNode::AddObject(std::unique_ptr<PenNode> node)
{
    InsertObject(std::move(node), int(objects_.size()));
}

// A null node is ignored. The index is clamped, so in a page of 3 objects an index of 99 inserts
// at 3 (appends) and -1 inserts at 0. The owner is set and the bounds are recalculated before the
// node joins the list.
void PageNode::InsertObject(std::unique_ptr<PenNode> node, int index)
{
    if (!node)
        return;
    if (node->GetType() == PenNodeType::Intelligence)
        node->SetProperty(7, {});
    node->SetOwner(handler_, 1);
    node->RecalcBounds();
    index = std::clamp(index, 0, int(objects_.size()));
    objects_.insert(objects_.begin() + index, std::move(node));
}

// Unlike InsertObject, this always appends and skips the bounds recalculation and the property
// reset for Intelligence objects.
void PageNode::AddKeptObject(std::unique_ptr<PenNode> node)
{
    if (!node)
        return;
    node->SetOwner(handler_, 1);
    objects_.push_back(std::move(node));
}

// The match is on the creation tick. The first match from the bottom is returned, or null if none.
PenNode* PageNode::FindObjectById(int id) const
{
    for (const auto& obj : objects_)
        if (obj->GetCreationTick() == id)
            return obj.get();
    return nullptr;
}

int PageNode::CountSelected() const
{
    return int(std::count_if(objects_.begin(), objects_.end(),
                             [](const auto& o) { return o->GetState() == StateSelected; }));
}

// Objects that are not selected are left alone. For a table, the selection of its cells is cleared
// as well, so none of them stay selected.
void PageNode::Deselect(PenNode& obj)
{
    if (obj.GetState() != StateSelected)
        return;
    if (obj.GetType() == PenNodeType::Table)
        if (auto* table = dynamic_cast<ITableCells*>(&obj))
            table->ClearCellSelection();
    obj.SetState(StateNormal);
}

// Returns the number of objects, not how many were deselected.
int PageNode::DeselectAll()
{
    for (const auto& obj : objects_)
        Deselect(*obj);
    return int(objects_.size());
}

int PageNode::ClearHandleStates()
{
    for (const auto& obj : objects_)
        obj->ClearHandleState();
    return int(objects_.size());
}

// Walks from the top down, so only the topmost non-hidden object whose handle test hits is
// selected. Returns 1 on a hit, else 0; no other object's state changes.
int PageNode::SelectAt(int x, int y)
{
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        PenNode* obj = it->get();
        if (obj->GetState() == StateHidden)
            continue;
        if (obj->HitTestHandle(x, y) != HandleNone) {
            obj->SetState(StateSelected);
            return 1;
        }
    }
    return 0;
}

// Returns how many objects HitTestRect reports for the rectangle; this loop sets no state itself.
int PageNode::SelectInRect(int left, int top, int right, int bottom)
{
    const RectLTRB r(left, top, right, bottom);
    int n = 0;
    for (const auto& obj : objects_)
        n += obj->HitTestRect(r) ? 1 : 0;
    return n;
}

// Only selected objects are tested, topmost first. A code above 0 is a hit. When start is nonzero
// the object also receives the code as a click. Returns that code, or 0 when nothing is hit.
int PageNode::HitTestSelected(int x, int y, int start)
{
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        PenNode* obj = it->get();
        if (obj->GetState() != StateSelected)
            continue;
        const int code = obj->HitTestHandle(x, y);
        if (code > 0) {
            if (start)
                obj->OnHandleClick(code);
            return code;
        }
    }
    return 0;
}

// At most one object is acted on: the topmost selected one whose handle state is above 0. The loop
// returns after it whether or not it was dragged.
void PageNode::DragSelectedHandle(int x1, int y1, int x2, int y2)
{
    if (CountSelected() == 0)
        return;
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        PenNode* obj = it->get();
        if (obj->GetState() == StateSelected && obj->GetHandleState() > 0) {
            // A locked object's own handles (corners, edges, headers, hidden scale and rotate
            // squares) reshape nothing; its body still drags the unlocked ones along.
            if (obj->GetLock() && obj->GetHandleState() != HandleBody)
                return;
            obj->DragHandle(x1, y1, x2, y2);
            return;
        }
    }
}

void PageNode::SetSelectedLinkSound(const QString& path)
{
    for (const auto& obj : objects_)
        if (obj->GetState() == StateSelected)
            obj->SetLink(path);
}

// Returns the link of the lowest selected object, or an empty string if none is selected.
QString PageNode::GetSelectedLinkSound() const
{
    for (const auto& obj : objects_)
        if (obj->GetState() == StateSelected)
            return obj->GetLink();
    return QString();
}

// The centre of the screen, shifted by the accumulated pan.
QPointF PageNode::GetZoomCenter() const
{
    return QPointF(float(GetScreenWidth()) / 2.0f + panX_, float(GetScreenHeight()) / 2.0f + panY_);
}

namespace {

constexpr float kZoomStep = 1.1f;

} // namespace

void PageNode::Zoom(bool in)
{
    // A step out undoes a step in: zooming in and out as often comes back to the same view.
    const float factor = in ? kZoomStep : 1.0f / kZoomStep;
    // With nothing selected, every object scales about the pan-shifted centre and zoom_ records
    // the total: 1.0 becomes 1.1 after one step in and returns to 1.0 after one step out. With a
    // selection, only unlocked selected objects scale and zoom_ stays unchanged.
    if (CountSelected() == 0) {
        const QPointF c = GetZoomCenter();
        for (const auto& obj : objects_)
            obj->ScaleAt(factor, factor, float(c.x()), float(c.y()));
        zoom_ = in ? zoom_ * kZoomStep : zoom_ / kZoomStep;
    } else {
        for (const auto& obj : objects_)
            if (obj->GetState() == StateSelected && !obj->GetLock())
                obj->Scale(factor, factor);
    }
    if (handler_)
        handler_->Redraw();
}

void PageNode::ZoomIn()
{
    Zoom(true);
}

void PageNode::ZoomOut()
{
    Zoom(false);
}

// A drag from (10,10) to (15,7) moves every object by (5,-3) and adds that to panX_/panY_. The
// running total is what ResetPan moves back.
void PageNode::Pan(int x1, int y1, int x2, int y2)
{
    const float dx = float(x2 - x1), dy = float(y2 - y1);
    panX_ += dx;
    panY_ += dy;
    for (const auto& obj : objects_)
        obj->Translate(dx, dy);
}

void PageNode::ResetPan()
{
    for (const auto& obj : objects_)
        obj->Translate(-panX_, -panY_);
    panX_ = 0.0f;
    panY_ = 0.0f;
}

// The base page takes no background source; the image and screen pages override this.
void PageNode::SetBackgroundSource(int, const QStringList&) {}

// The animation is made on the first step, with the current handler as its owner.
void PageNode::AddAnimationStep(int effect)
{
    if (!animation_)
        animation_ = std::make_unique<PageAnimation>(handler_);
    animation_->AddStep(effect);
}

void PageNode::SetAnimationPath(const PointList& points)
{
    if (animation_)
        animation_->SetPath(points);
}

void PageNode::PlayAnimation()
{
    if (animation_)
        animation_->PlayNext();
}

int PageNode::HasAnimation() const
{
    return animation_ && animation_->HasSteps() ? 1 : 0;
}

// The leading 0/1 flag tells LoadAnimation whether an animation record follows.
void PageNode::SaveAnimation(DataStream& ds) const
{
    if (!animation_) {
        ds.WriteInt(0);
        return;
    }
    ds.WriteInt(1);
    animation_->Save(ds);
}

// A 0 flag or a failed stream leaves any existing animation in place.
void PageNode::LoadAnimation(DataStream& ds)
{
    int32_t flag = 0;
    ds.ReadInt(flag);
    if (flag == 0 || ds.Failed())
        return;
    animation_ = std::make_unique<PageAnimation>(handler_);
    animation_->Load(ds);
}

// The field order here must match Load exactly. The kind is written again here besides
// SavePageNode's prefix, and Load checks the two against each other.
void PageNode::Save(DataStream& ds)
{
    ds.WriteInt(int32_t(objects_.size()));
    for (const auto& obj : objects_) {
        record::GrowAhead(ds);
        SavePenNode(ds, obj.get());
    }
    ds.WriteInt(kind_);
    ds.WriteInt(transition_);
    ds.WriteColor(background_);
    ds.WriteInt(pageId_);
    ds.WriteFloat(zoom_);
    ds.WriteFloat(panX_);
    ds.WriteFloat(panY_);
    ds.WriteIntText(creationTime_);
    ds.WriteFile(link_);
    SaveAnimation(ds);
}

void PageNode::Load(DataStream& ds)
{
    int32_t n = 0;
    ds.ReadInt(n);
    // An object count the remaining bytes could not hold fails before any object is read.
    if (!record::CheckCount(ds, n, record::kMinObjectBytes))
        return;
    // Each object goes through AddObject, so it gets the owner and fresh bounds. The first failure
    // stops loading and leaves the objects read so far on the page.
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<PenNode> obj = LoadPenNode(ds);
        if (!obj)
            return;   // unknown kind or damaged record: the stream is failed
        AddObject(std::move(obj));
    }
    // The kind set by the constructor that CreatePageNode chose from the prefix.
    const int expectedKind = kind_;
    ds.ReadInt(kind_);
    if (!ds.Failed() && kind_ != expectedKind) {
        // The record names another page kind than its prefix: its tail would be misread.
        kind_ = expectedKind;
        record::Fail(ds);
        return;
    }
    ds.ReadInt(transition_);
    ds.ReadColor(background_);
    ds.ReadInt(pageId_);
    ds.ReadFloat(zoom_);
    ds.ReadFloat(panX_);
    ds.ReadFloat(panY_);
    ds.ReadIntText(creationTime_);
    QString linkPath;
    ds.ReadFile(linkPath);
    link_ = linkPath;
    LoadAnimation(ds);
}

// ---- PageNode_Image ----

PageNode_Image::PageNode_Image()
{
    kind_ = PageKind_Image;
}

PageNode_Image::PageNode_Image(const PageNode_Image& o)
    : PageNode(o), image_(CopyOf(o.image_))
{
}

std::unique_ptr<PageNode> PageNode_Image::Clone() const
{
    return std::make_unique<PageNode_Image>(*this);
}

void PageNode_Image::Draw(QPainter& dc)
{
    DrawBackground(dc);
    DrawObjects(dc);
}

// The image page always paints white first and ignores background_. The image is then fitted to
// the screen rectangle under a matrix built from the pan, the zoom and the zoom centre.
void PageNode_Image::DrawBackground(QPainter& dc)
{
    int w = 0, h = 0;
    PageSize(w, h);
    dc.fillRect(QRect(0, 0, w, h), QColor(255, 255, 255));
    if (!image_ || image_->isNull())
        return;
    const QPointF c = GetZoomCenter();
    Matrix m;
    m.Translate(panX_, panY_);
    m.Translate(-float(c.x()), -float(c.y()));
    m.Scale(zoom_, zoom_);
    m.Translate(float(c.x()), float(c.y()));
    dc.save();
    drawing::SetHighQuality(dc);
    dc.setTransform(m.toQTransform(), true);
    DrawImageFit(dc, image_.get(), GetScreenRect());
    dc.restore();
}

void PageNode_Image::Save(DataStream& ds)
{
    PageNode::Save(ds);
    ds.WriteImage(image_.get());
}

// The image is read only when the base record succeeded; otherwise the stream is already failed.
void PageNode_Image::Load(DataStream& ds)
{
    PageNode::Load(ds);
    if (ds.Failed())
        return;
    ds.ReadImage(image_);
}

// Only source kind 1 with exactly one file loads a picture; anything else is ignored.
void PageNode_Image::SetBackgroundSource(int sourceKind, const QStringList& files)
{
    if (sourceKind == 1 && files.size() == 1)
        LoadImageFile(files.front());
}

void PageNode_Image::SetImage(const QImage* image)
{
    if (image)
        image_ = std::make_unique<QImage>(*image);
}

void PageNode_Image::LoadImageFile(const QString& path)
{
    image_ = LoadPictureFromFile(path);
}

// ---- PageNode_Screen ----

PageNode_Screen::PageNode_Screen()
{
    kind_ = PageKind_Screen;
}

std::unique_ptr<PageNode> PageNode_Screen::Clone() const
{
    return std::make_unique<PageNode_Screen>(*this);
}

// Only source kind 2 with no files captures the screen.
void PageNode_Screen::SetBackgroundSource(int sourceKind, const QStringList& files)
{
    if (sourceKind == 2 && files.isEmpty())
        CaptureScreen();
}

// The old image is dropped first, so a page without a host ends up with no image.
void PageNode_Screen::CaptureScreen()
{
    image_.reset();
    if (host_)
        image_ = host_->CaptureScreen();
}

// ---- PageNode_Transparent ----

PageNode_Transparent::PageNode_Transparent()
{
    kind_ = PageKind_Transparent;
    background_ = Color(1, 255, 255, 255);
}

std::unique_ptr<PageNode> PageNode_Transparent::Clone() const
{
    return std::make_unique<PageNode_Transparent>(*this);
}

// ---- factory and records ----

std::unique_ptr<PageNode> CreatePageNode(int kind)
{
    // An unknown kind yields null, which LoadPageNode turns into a failed stream.
    switch (kind) {
    case PageKind_Board: return std::make_unique<PageNode>();
    case PageKind_Image: return std::make_unique<PageNode_Image>();
    case PageKind_Screen: return std::make_unique<PageNode_Screen>();
    case PageKind_Transparent: return std::make_unique<PageNode_Transparent>();
    default: return nullptr;
    }
}

// The kind goes first so the reader can build the right class before its Load runs. A null page
// writes nothing.
void SavePageNode(DataStream& ds, PageNode* page)
{
    if (!page)
        return;
    ds.WriteInt(page->GetKind());
    page->Save(ds);
}

// The handler is set before Load, so each object that AddObject takes in gets it as owner. On any
// failure the partly loaded page is discarded and null is returned.
std::unique_ptr<PageNode> LoadPageNode(DataStream& ds, IPageEventHandler* host, IPenEventHandler* handler)
{
    int32_t kind = 0;
    ds.ReadInt(kind);
    if (ds.Failed())
        return nullptr;
    std::unique_ptr<PageNode> page = CreatePageNode(kind);
    if (!page) {
        record::Fail(ds);
        return nullptr;
    }
    page->SetObjectHandler(handler);
    page->SetHost(host, 1);
    page->Load(ds);
    if (ds.Failed())
        return nullptr;
    return page;
}

// Remembers every selected object and sets it to normal; the destructor selects them again. The
// page must keep those objects alive until then.
SelectionHidden::SelectionHidden(PageNode* page)
{
    if (!page)
        return;
    for (const auto& obj : page->Objects())
        if (obj->GetState() == StateSelected) {
            selected_.push_back(obj.get());
            obj->SetState(StateNormal);
        }
}

SelectionHidden::~SelectionHidden()
{
    for (PenNode* obj : selected_)
        obj->SetState(StateSelected);
}

namespace {

// The picture format written for an extension of the page export; empty for none.
QByteArray PageImageFormat(const QString& extension)
{
    if (extension == QLatin1String("bmp"))
        return "bmp";
    // EMF and WMF exports are written as PNG data.
    if (extension == QLatin1String("png") || extension == QLatin1String("emf") || extension == QLatin1String("wmf"))
        return "png";
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return "jpeg";
    if (extension == QLatin1String("tif"))
        return "tiff";
    if (extension == QLatin1String("gif"))
        return "gif";
    return {};
}

} // namespace

bool IsPageImageType(const QString& extension)
{
    return !PageImageFormat(extension).isEmpty();
}

// "dir.v2/page" becomes "dir.v2/page.png", while "page.old" is returned unchanged whatever
// extension was asked for.
QString PageImageFilePath(const QString& path, const QString& extension)
{
    // Only the file name decides whether an extension is appended: a dot in a folder
    // name does not count.
    if (QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + extension;
}

bool ExportPageImage(PageNode* page, const QString& path, const QString& extension)
{
    const RectLTRB screen = GetScreenRect();
    return ExportPageImage(page, path, extension, QSize(screen.Width(), screen.Height()));
}

// Fails on a null page, an unknown extension, an empty size or an image that could not be
// allocated, in that order.
bool ExportPageImage(PageNode* page, const QString& path, const QString& extension, QSize size)
{
    if (!page)
        return false;
    const QByteArray format = PageImageFormat(extension);
    if (format.isEmpty())
        return false;
    const QString target = PageImageFilePath(path, extension);
    if (size.isEmpty())
        return false;
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.fill(Qt::black);
    {
        const SelectionHidden plain(page);
        QPainter p(&image);
        page->Draw(p);
    }
    // GIF goes through its own writer; every other format is written whole with QImageWriter.
    if (format == "gif")
        return WriteGifImage(image, target);
    return WriteFileWhole(target, [&](QIODevice& out) {
        QImageWriter writer(&out, format);
        // Quality is JPEG's alone: for PNG it is the compression level, and 100 is none.
        // The lossless types get their usual compression, LZW for TIFF.
        if (format == "jpeg")
            writer.setQuality(100);
        else if (format == "tiff")
            writer.setCompression(1);
        return writer.write(image);
    });
}
