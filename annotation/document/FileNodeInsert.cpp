// Making objects other than freehand strokes: figures and lines shaped by dragging, and
// texts, pictures, media, files, tables, charts and formulas placed at once; the stamp
// image and the page animation effects.
#include "FileNode.h"

#include "BaseHelpers.h"
#include "DocumentServices.h"
#include "DrawingHelpers.h"
#include "Language.h"
#include "PenNodeFactory.h"
#include "PenNodeImage.h"
#include "PenNodeType.h"
#include "PixelRatio.h"

#include <QPainter>

namespace {

const QString kGraphicsFilter = QStringLiteral(
    "(Graphics file)|*.bmp;*.jpg;*.jpeg;*.gif;*.tif;*.emf;*.png;*.wmf;\t\t   |(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.gif)|"
    "*.gif|(*.tif)|*.tif|(*.emf)\t\t   |*.emf|(*.png)|*.png|(*.wmf)|*.wmf||");
const QString kStampFilter = QStringLiteral(
    "(ImageFile)|*.bmp;*.jpg;*.jpeg;*.gif;*.tif;*.emf;*.png;*.wmf\t\t   |(*.bmp)|*.bmp|(*.jpg)|*.jpg|(*.gif)|*.gif|"
    "(*.tif)|*.tif|(*.emf)\t\t   |*.emf|(*.png)|*.png|(*.wmf)|*.wmf||");
const QString kFlashFilter = QStringLiteral("(*.swf)|*.swf||");
const QString kVideoFilter = QStringLiteral(
    "(*.avi)|*.avi|(*.wmv)|*.wmv|(*.flv)|*.flv|(*.3gp)|*.3gp|(*.mpg)|*.mpg|(*.mp4)|*.mp4||");
// The first entry lists every kind the document viewer shows, so that the dialog opens
// showing them all.
const QString kOfficeFilter = QStringLiteral(
    "(Documents)|*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx;*.pdf|(*.doc)|*.doc|(*.docx)|*.docx|(*.ppt)|*.ppt|"
    "(*.pptx)|*.pptx|(*.xls)\t\t   |*.xls|(*.xlsx)|*.xlsx|(*.pdf)|*.pdf||");

QString ProgramSubfolder(const char* sub)
{
    return GetModuleFolder() + QLatin1String(sub);
}

} // namespace

const QString& FileNode::GraphicsFilter()
{
    return kGraphicsFilter;
}

const QString& FileNode::OfficeFilter()
{
    return kOfficeFilter;
}

QString FileNode::ChooseObjectFile(const QString& folder, const QString& filter)
{
    // Only one object is made; of several chosen files the first is taken.
    const QStringList files = AskObjectFiles(folder, filter);
    return files.isEmpty() ? QString() : files.front();
}

// ---- shaped objects ----

void FileNode::BeginShapedObject(int tag, bool withKind, bool withWidth)
{
    active_ = CreatePenNode(tag);
    if (!active_)
        return;
    if (withKind) {
        int kind = toolParam_;
        active_->SetProperty(13, {&kind});
    }
    active_->SetColor(penColor_);
    if (withWidth)
        active_->SetPenWidth(lineWidth_);
}

void FileNode::InsertLine()
{
    active_ = CreatePenNode(PenNodeType::Line);
    if (!active_)
        return;
    int dash = dashKind_;
    active_->SetProperty(16, {&dash});
    active_->SetColor(penColor_);
    active_->SetPenWidth(lineWidth_);
}

void FileNode::InsertTriFigure()
{
    BeginShapedObject(PenNodeType::TriFigure, true, true);
}

void FileNode::InsertFixFigure()
{
    BeginShapedObject(PenNodeType::FixFigure, true, true);
}

void FileNode::InsertArcAndAngle()
{
    BeginShapedObject(PenNodeType::ArcAndAngle, true, true);
}

void FileNode::InsertMathsFigure()
{
    BeginShapedObject(PenNodeType::MathsFigure, true, true);
}

void FileNode::InsertChemicalFigure()
{
    BeginShapedObject(PenNodeType::ChemicalFigure, true, false);
}

void FileNode::InsertPhysicalFigure()
{
    BeginShapedObject(PenNodeType::PhysicalFigure, true, false);
}

void FileNode::InsertPhyMovement()
{
    BeginShapedObject(PenNodeType::PhyMovement, true, false);
}

void FileNode::InsertCover()
{
    active_ = CreatePenNode(PenNodeType::Cover);
    if (active_)
        active_->SetProperty(6, {static_cast<void*>(stampImage_.get())});
}

void FileNode::InsertStroke(const IStrokeOrder* strokeData)
{
    active_ = CreatePenNode(PenNodeType::Stroke);
    if (!active_)
        return;
    if (strokeData)
        if (auto* stroke = dynamic_cast<IStrokeObject*>(active_.get()))
            stroke->SetCharacter(*strokeData);
    active_->SetColor(penColor_);
}

// ---- placed objects ----

bool FileNode::HoldsNewPicture(const PenNode& object)
{
    const auto* picture = dynamic_cast<const PenNode_Image*>(&object);
    if (!picture || (picture->GetImage() && !picture->GetImage()->isNull()))
        return true;
    ShowMessage(OpenFailedText(), ButtonsOk);
    return false;
}

PenNode* FileNode::PlaceActiveObject(bool selectTool)
{
    if (!active_)
        return nullptr;
    // A picture file that did not decode makes no empty object and no undo step.
    if (!HoldsNewPicture(*active_)) {
        active_.reset();
        return nullptr;
    }
    active_->SetState(StateSelected);
    PenNode* placed = AddObjectToPage(std::move(active_));
    active_.reset();
    if (!placed)
        return nullptr;   // the lesson cannot hold its pictures (said)
    Redraw();
    // No pointer-up follows a button, a dialog, a drop or a hand-over: without a state of
    // its own the insert would go with the next change's undo.
    if (insertStateHolds_ == 0)
        SaveUndoState();
    if (selectTool)
        SetTool(ToolId::Select);
    return placed;
}

PenNode* FileNode::InsertText(const QString& text, PointI position)
{
    return InsertText(text, position, penColor_);
}

PenNode* FileNode::InsertText(const QString& text, PointI position, Color color)
{
    if (!currentPage_)
        return nullptr;
    currentPage_->DeselectAll();
    active_ = CreatePenNode(PenNodeType::Text);
    if (!active_)
        return nullptr;
    QString t = text;
    FontSpec font = textFont_;
    PointI at = position;
    active_->SetProperty(10, {&t});
    active_->SetProperty(11, {&font});
    active_->SetProperty(12, {&at});
    active_->SetColor(color);
    active_->RecalcBounds();
    return PlaceActiveObject(false);
}

PenNode* FileNode::InsertImageObject(const QImage* image, const RectLTRB& rect)
{
    if (!currentPage_ || !image)
        return nullptr;
    currentPage_->DeselectAll();
    active_ = CreatePenNode(PenNodeType::Image);
    if (!active_)
        return nullptr;
    active_->SetProperty(9, {const_cast<QImage*>(image)});
    RectLTRB r = rect;
    r.InflateRect(PenNode_Image::kMargin, PenNode_Image::kMargin);
    SetCreatedObjectRect(r.left, r.top, r.right, r.bottom);
    // The caller's rectangle is where the picture is drawn, to the pixel (a capture or a fill
    // lies over what it was made from), so the bounds are exactly the grown one. A caller with
    // a box to place a picture in fits the picture into it first (FitImageRect).
    if (active_->GetBounds().Width > 0)
        active_->PenNode::SetBounds(RectLTRB(std::min(r.left, r.right), std::min(r.top, r.bottom),
                                             std::max(r.left, r.right), std::max(r.top, r.bottom)));
    return PlaceActiveObject(true);
}

PenNode* FileNode::InsertPictures()
{
    if (!currentPage_)
        return nullptr;
    const QString path = ChooseObjectFile(ProgramSubfolder("/pic/figure"), kGraphicsFilter);
    if (path.isEmpty())
        return nullptr;
    // Decoded on a worker: a large picture takes seconds.
    int leftOut = 0;
    const std::optional<std::vector<QImage>> pictures = DecodePictureFiles({path}, leftOut);
    if (!pictures || !currentPage_)
        return nullptr;   // the program is ending
    if (leftOut > 0) {
        ShowMessage(PictureTooMuchText(), ButtonsOk);
        return nullptr;
    }
    currentPage_->DeselectAll();
    active_ = CreatePenNode(PenNodeType::Image);
    if (!active_)
        return nullptr;
    // One that gives no picture makes no object (PlaceActiveObject says so).
    if (!pictures->empty() && !pictures->front().isNull())
        active_->SetProperty(9, {const_cast<QImage*>(&pictures->front())});
    const int w = GetScreenWidth(), h = GetScreenHeight();
    SetCreatedObjectRect(w / 3, h / 3, 2 * w / 3, 2 * h / 3);
    return PlaceActiveObject(true);
}

PenNode* FileNode::PlaceFileObject(int tag, const QString& folder, const QString& filter, bool half)
{
    if (!currentPage_)
        return nullptr;
    QString path = ChooseObjectFile(folder, filter);
    if (path.isEmpty())
        return nullptr;
    active_ = CreatePenNode(tag);
    if (!active_)
        return nullptr;
    active_->SetProperty(17, {&path});
    const int w = GetScreenWidth(), h = GetScreenHeight();
    if (half)
        SetCreatedObjectRect(w / 2 - w / 4, h / 2 - h / 4, w / 2 + (w / 2) / 2, h / 2 + (h / 2) / 2);
    else
        SetCreatedObjectRect(w / 2 - w / 6, h / 2 - h / 6, w / 2 + (w / 3) / 2, h / 2 + (h / 3) / 2);
    return PlaceActiveObject(true);
}

PenNode* FileNode::InsertFlash()
{
    return PlaceFileObject(PenNodeType::Media, ProgramSubfolder("/pic/media"), kFlashFilter, false);
}

PenNode* FileNode::InsertVideo()
{
    return PlaceFileObject(PenNodeType::Media, ProgramSubfolder("/pic/media"), kVideoFilter, false);
}

PenNode* FileNode::InsertOfficeFile()
{
    return PlaceFileObject(PenNodeType::File, QString(), kOfficeFilter, true);
}

PenNode* FileNode::InsertTable(const QString& title, int a, int b)
{
    if (!currentPage_)
        return nullptr;
    currentPage_->DeselectAll();
    active_ = CreatePenNode(PenNodeType::Table);
    if (!active_)
        return nullptr;
    if (auto* table = dynamic_cast<ITableCells*>(active_.get())) {
        table->SetRowsCols(a, b);
        table->SetTitle(title);
    }
    active_->SetColor(penColor_);
    const int w = GetScreenWidth(), h = GetScreenHeight();
    active_->SetBounds(RectLTRB(w / 4, h / 3, 3 * w / 4, 2 * h / 3));
    return PlaceActiveObject(true);
}

PenNode* FileNode::InsertDataGraph(const DataTable* data)
{
    if (!currentPage_)
        return nullptr;
    currentPage_->DeselectAll();
    active_ = CreatePenNode(PenNodeType::DataGraph);
    if (!active_)
        return nullptr;
    if (data)
        if (auto* chart = dynamic_cast<IDataGraph*>(active_.get()))
            chart->SetData(*data);
    const int w = GetScreenWidth(), h = GetScreenHeight();
    active_->SetBounds(RectLTRB(w / 4, h / 3, 3 * w / 4, 3 * h / 4));
    return PlaceActiveObject(true);
}

PenNode* FileNode::InsertFormula(const IFormulaRecord* record)
{
    if (!currentPage_ || !record)
        return nullptr;
    std::unique_ptr<IFormulaRecord> copy = record->Clone();
    if (!copy)
        return nullptr;
    const RectLTRB where = copy->Layout(RectLTRB(400, 300, 410, 310));
    active_ = CreatePenNode(PenNodeType::Formula);
    if (!active_)
        return nullptr;
    if (auto* formula = dynamic_cast<IFormulaObject*>(active_.get()))
        formula->SetRecord(*copy);
    active_->SetBounds(where);
    active_->SetColor(penColor_);
    return PlaceActiveObject(true);
}

// ---- stamp image and animation effects ----

int FileNode::ChooseStampImage(int kind)
{
    // The program's own textures and stamps lie in the first set of each.
    const char* sub = kind == 0 ? "/pic/Texture/1" : kind == 1 ? "/pic/Png/1" : "/pic";
    const QString path = ChooseObjectFile(ProgramSubfolder(sub), kStampFilter);
    if (path.isEmpty())
        return 0;
    // A file that holds no picture keeps the stamp the user had.
    const std::optional<QImage> image = ReadPictureFile(path, false);
    if (!image || image->isNull())
        return 0;
    // Nor does one the lesson has no room for: the strokes made with it would pass it.
    const QImage stamp = image->convertToFormat(QImage::Format_ARGB32);
    if (!TakesPictures(NewPicturePixels({}, {&stamp})))
        return 0;
    SetStampImage(&stamp);
    return 1;
}

void FileNode::AddAnimationEffect(int effect)
{
    if (!currentPage_)
        return;
    currentPage_->AddAnimationStep(effect);
    SetModified(1);
    Redraw();
    if (effect == 4)
        PlayPathEffect();
}

void FileNode::PlayPathEffect()
{
    SetTool(ToolId::MotionPath);
    if (backBuffer_.isNull())
        return;
    const QSize logical = pixels::LogicalSize(backBuffer_);
    const int width = logical.width(), height = logical.height();
    {
        QPainter p(&backBuffer_);
        p.setPen(QColor(0, 0, 0));
        for (int x = 0; x < width - 3; x += 3)
            for (int y = 0; y < height - 3; y += 3)
                p.drawPoint(x, y);
        const QString text = GetLanguageText(281, QStringLiteral("Please Set Effect Path"));
        const QFont font = CreateTimesFont(15.0f);
        const QSize size = MeasureText(text, font, RectLTRB(0, 0, width, height));
        const RectLTRB box(width / 2 - size.width() / 2 - 5, height / 3, width / 2 + size.width() / 2 + 5,
                           height / 3 + size.height());
        p.fillRect(box.toQRect(), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        DrawTextInRectEx(p, Color(255, 255, 0, 0), text, font, box, true);
    }
    if (HasWindow())
        ShowOnWindow(backBuffer_, pixels::LogicalRect(backBuffer_), false);
}
