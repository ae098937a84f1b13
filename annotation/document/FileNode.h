#pragma once
// The open document and the controller of its canvas: the page list and current page,
// the drawing defaults new objects receive, the undo ring, the writing recorder and the
// objects being drawn by the pointer and by up to two touch contacts.
//
// The document knows no window. Whatever needs one (showing a picture, asking for a file
// name, a message box) is a virtual operation that the main window overrides; the
// defaults do nothing or answer "cancel".

#include "PageAnimation.h"
#include "PageNode.h"
#include "StepRecorder.h"
#include "UndoRing.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DataStream;

// The current tool. For a creating tool the id equals the type tag of what it creates.
namespace ToolId {
enum : int {
    Polyline = 0,
    Curve = 1,
    Brush = 2,
    Semitransparent = 3,
    Stamp = 4,
    Writingbrush = 5,
    Texture = 6,
    Intelligence = 7,
    Line = 9,
    TriFigure = 10,
    FixFigure = 11,
    ArcAndAngle = 12,
    ChemicalFigure = 13,
    PhysicalFigure = 14,
    PhyMovement = 15,
    MathsFigure = 16,
    Text = 17,
    Select = 21,
    LassoEraser = 22,
    RectEraser = 23,
    Pan = 24,
    MotionPath = 25,
    Fill = 26,
    ReadAloud = 27,
    Cover = 28,
    CoverEraser = 29,
    Laser = 31,
    Stroke = 33,
};
}

// One touch contact report: x and y in hundredths of a pixel, a contact id (0 is never
// a contact) and the flags below.
struct TouchInput {
    int x = 0;
    int y = 0;
    int id = 0;
    int flags = 0;
};
enum TouchFlags { TouchMove = 0x1, TouchDown = 0x2, TouchUp = 0x4 };

// Answers of ShowMessage and its button sets.
enum MessageAnswer { AnswerNone = 0, AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };
enum MessageButtons { ButtonsOk = 0, ButtonsOkCancel = 1, ButtonsYesNo = 2, ButtonsNoYesCancel = 3 };

class FileNode : public IPageEventHandler, public IPenEventHandler, public IAnimationHost {
public:
    static constexpr int32_t kVersion = 20110914;
    static constexpr int32_t kOldVersion = 20101116;
    static constexpr int kUndoLevels = 20;

    FileNode();
    FileNode(const FileNode&) = delete;
    FileNode& operator=(const FileNode&) = delete;
    ~FileNode() override;

    // ---- host operations (the main window overrides them) ----
    void Redraw() override;
    std::unique_ptr<QImage> CaptureScreen() override { return nullptr; }
    void GetPageSize(int& width, int& height) override { IPageEventHandler::GetPageSize(width, height); }
    virtual void UpdateActiveObject();
    virtual void UpdateActiveSegment();
    virtual void ShowRubberBand(int x1, int y1, int x2, int y2);
    virtual void PresentRect(const QImage& memory, const QRect& rect);
    virtual void Present(const QImage& memory);
    virtual void OnPageChanged() {}
    virtual int ShowMessage(const QString& text, int buttons)
    {
        (void)text; (void)buttons;
        return AnswerNone;
    }
    virtual void SetTool(int tool) { tool_ = tool; }
    virtual void SetTopmost(int topmost) { (void)topmost; }

    // Window services; without a window nothing is shown.
    virtual bool HasWindow() const { return false; }
    virtual QSize GetClientSize();
    // Shows rect of the picture at the same place on the window; layered: with per-pixel
    // alpha (the desktop shows through), else opaque.
    virtual void ShowOnWindow(const QImage& picture, const QRect& rect, bool layered)
    {
        (void)picture; (void)rect; (void)layered;
    }
    // Draws a small picture straight onto the window, leaving the back buffer as it is.
    virtual void DrawOnWindow(const QImage& picture, QPoint at) { (void)picture; (void)at; }
    // The pause between two frames of a page transition.
    virtual void TransitionWait(int ms);
    // File dialogs: true and the chosen path on OK.
    virtual bool AskSaveFileName(const QString& proposed, QString& chosen)
    {
        (void)proposed; (void)chosen;
        return false;
    }
    virtual bool AskOpenFileName(const QString& proposed, QString& chosen)
    {
        (void)proposed; (void)chosen;
        return false;
    }
    // Multi-select image dialog for NewBackgroundPages; empty when cancelled.
    virtual QStringList AskBackgroundFiles(const QString& folder, const QString& filter)
    {
        (void)folder; (void)filter;
        return {};
    }
    // Starts a program for typing on the board (before a file name is asked for).
    virtual void StartTextInput() {}
    // The current user's default folder as the user profile names it.
    virtual QString GetUserDefaultPath();

    // ---- object callbacks ----
    // Records the page on the first report and on every eighth after it.
    void OnNodeTransformed(int kind, float dx, float dy, float sx, float sy, float angle) override;
    void SaveUndoState() override;
    void RenderStaticLayer() override;
    void RenderSelectedLayer() override;
    void SetMotionRunning(int running) override { motionRunning_ = running; }

    // ---- animation host ----
    PageNode* GetCurrentPage() override { return currentPage_; }
    PageNode* FindPageById(int id) override;
    void SetPlaying(int playing) override { playing_ = playing; }

    // ---- setup and queries ----
    void Attach(IPageEventHandler* pageHost, IPenEventHandler* objectHandler);
    int GetPageCount() const { return int(pages_.size()); }
    int GetCurrentIndex() const { return currentIndex_; }
    PageNode* GetPage(int index) const;
    int GetPageKind() const { return currentPage_ ? currentPage_->GetKind() : -1; }
    int IsPlaying() const { return playing_; }
    int IsMotionRunning() const { return motionRunning_; }
    static int IsDrawingTool(int tool);
    int IsDrawingTool() const { return IsDrawingTool(tool_); }
    int GetTool() const { return tool_; }
    int GetToolParameter() const { return toolParam_; }
    void SetPageTransitionEffect(int effect);
    void SelectTriFigureTool(int kind);
    void SelectFixFigureTool(int kind);
    void SelectArcAndAngleTool(int kind);

    int IsModified() const { return modified_; }
    void SetModified(int modified) { modified_ = modified; }
    int GetRecordingMark() const { return recordingMark_; }
    void SetDashKind(int k) { dashKind_ = k; }
    int GetDashKind() const { return dashKind_; }
    void SetCapKind(int k) { capKind_ = k; }
    int GetCapKind() const { return capKind_; }
    void SetLineWidth(float w) { lineWidth_ = w; }
    float GetLineWidth() const { return lineWidth_; }
    void SetPenColor(Color c) { penColor_ = c; }
    Color GetPenColor() const { return penColor_; }
    void SetFillColor(Color c) { fillColor_ = c; }
    Color GetFillColor() const { return fillColor_; }
    const FontSpec& GetTextFont() const { return textFont_; }
    void SetStampImage(const QImage* image);
    const QImage* GetStampImage() const { return stampImage_.get(); }

    // ---- pages ----
    void NewPage(Color color);
    void NewTransparentPage();
    void NewImagePage(const QString& path);
    void NewScreenPage();
    void NewBackgroundPages();
    void InsertPage(std::unique_ptr<PageNode> page);
    void DeletePage(int index);
    void DeleteCurrentPage();
    void SelectPage(int index);
    void GotoPage(int index);
    int NextPage();
    int PrevPage();
    void ClearPages();
    void NewFile();

    // ---- pen input ----
    void BeginObject(std::unique_ptr<PenNode>& slot, int contactId);
    void AddPointToActiveObject(int x, int y);
    int TrackObject(std::unique_ptr<PenNode>& slot, PointI point, int contactId);
    void SetCreatedObjectRect(int x1, int y1, int x2, int y2);
    void DrawActiveObjects();
    // Puts the object on the current page and records it; without a current page the
    // object is dropped. Returns the object as it is on the page (or nullptr).
    PenNode* AddObjectToPage(std::unique_ptr<PenNode> object);
    void OnTouchPoint(const TouchInput& input);
    // The pointer's object being drawn and the two touch strokes.
    std::unique_ptr<PenNode>& ActiveObject() { return active_; }
    PenNode* TouchStroke(int n) const { return n == 1 ? touch1_.get() : n == 2 ? touch2_.get() : nullptr; }

    // ---- undo ----
    void Undo();
    void Redo();
    const UndoRing& GetUndoRing() const { return undo_; }

    // ---- file ----
    // Writes the whole document; false (reported by the caller) when nothing was written.
    bool SaveFile(const QString& path);
    // Appends the pages of the file and selects its stored current page; loads the
    // recording. A file that cannot be read whole loads nothing: false.
    bool LoadFile(const QString& path);
    bool SaveAs();
    bool Open();
    QString GetDefaultFolder();
    // The whole document as stored in a file.
    void SaveToStream(DataStream& ds);
    // The time-stamp file name proposed by Save As.
    static QString TimeStampName(const QDateTime& when);

    // ---- recorder ----
    void StartRecording();
    void PlayRecording();
    void PauseReplay();
    void StopRecorder();
    CStepRecorder& Recorder() { return recorder_; }

    // ---- rendering ----
    // The back buffer (the host gives its size, normally its client size).
    void CreateBackBuffer(QSize size);
    QImage& GetBackBuffer() { return backBuffer_; }
    void RenderPage(QPainter& dc);
    void DrawPageNumber(QPainter& dc);
    void DrawPageIcons(QPainter& dc);
    void PlayTransition();
    // Whether the last presentation was with per-pixel alpha.
    bool IsLayered() const { return layered_; }
    static QString PageNumberText(int index, int count);
    // Where the page number goes on a screen of that width.
    static QRect PageNumberRect(int screenWidth);

protected:
    // Empties the pointer's and both touch slots.
    void EmptySlots();
    void ShowSegmentOf(PenNode* object);
    // Commits a slot's object: drawn into the back buffer, put on the page.
    void CommitSlot(std::unique_ptr<PenNode>& slot);
    void DrawIntoBackBuffer(PenNode* object);
    // Steps common to the page-creating operations, before the new page is inserted.
    void PreparePageChange(bool emptyPointer, bool notTopmost);
    void SelectPageAfterLoad(int index);
    bool ReadDocument(DataStream& ds, std::vector<std::unique_ptr<PageNode>>& pages, int& current,
                      StepList& steps);
    void RestoreSnapshot(PageSnapshot* snapshot);
    void RenderLayerCopy(bool selected);
    const QImage* Icon(std::unique_ptr<QImage>& icon, const char* file);

    int currentIndex_ = -1;
    PageNode* currentPage_ = nullptr;
    IPageEventHandler* pageHost_ = nullptr;
    IPenEventHandler* objectHandler_ = nullptr;
    UndoRing undo_{kUndoLevels};
    CStepRecorder recorder_;
    ObjectList clipboard_;
    std::vector<std::unique_ptr<PageNode>> pages_;
    float dragX_ = 0.0f;
    float dragY_ = 0.0f;
    int modified_ = 0;
    int recordingMark_ = 0;
    int playing_ = 0;
    int dragCopy_ = 0;
    int motionRunning_ = 0;
    int dashKind_ = 1;
    int capKind_ = 0;
    int tool_ = ToolId::Curve;
    int toolParam_ = 0;
    float lineWidth_ = 2.0f;
    Color penColor_{255, 255, 0, 0};
    Color fillColor_{255, 0, 0, 0};
    std::unique_ptr<PenNode> active_;
    std::unique_ptr<PenNode> touch1_;
    std::unique_ptr<PenNode> touch2_;
    QImage backBuffer_;
    FontSpec textFont_;
    std::unique_ptr<QImage> stampImage_;
    std::unique_ptr<QImage> linkIcon_;
    std::unique_ptr<QImage> animationIcon_;
    bool layered_ = false;
    int transformCount_ = 0;
};
