#pragma once
// The open document and the controller of its canvas: the page list and current page,
// the drawing defaults new objects receive, the undo ring, the writing recorder and the
// objects being drawn by the pointer and by up to two touch contacts.
//
// The document knows no window. Whatever needs one (showing a picture, asking for a file
// name, a message box) is a virtual operation that the main window overrides; the
// defaults do nothing or answer "cancel".

#include "PageAnimation.h"
#include "PageLayers.h"
#include "PageNode.h"
#include "StepRecorder.h"
#include "UndoRing.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DataStream;
class LaterPictures;
struct WorkProgress;
class PictureTally;
class IExportServices;
class IFormulaRecord;
class IStrokeOrder;
struct DataTable;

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

// Answers of ShowMessage and its button sets; the numbers are the message box's own.
enum MessageAnswer { AnswerNone = 0, AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };
enum MessageButtons { ButtonsOk = 1, ButtonsYesNo = 2, ButtonsOkCancel = 3, ButtonsNoYesCancel = 4 };

class FileNode : public IPageEventHandler, public IPenEventHandler, public IAnimationHost {
public:
    static constexpr int32_t kVersion = 20110914;
    static constexpr int32_t kOldVersion = 20101116;
    static constexpr int kUndoLevels = 20;
    // Language keys of the file messages.
    static constexpr int kTextOpenFailed = 288;   // "The file could not be opened."
    static constexpr int kTextSaveFailed = 289;   // "The file could not be saved."
    static constexpr int kTextPrintFailed = 330;      // "Print Faild"
    static constexpr int kTextNestingTooDeep = 331;   // "Groups cannot be nested any deeper."
    static constexpr int kTextMailFailed = 332;       // "CreateDispatch() failed w/error 0x%1"
    static constexpr int kTextPicturesKept = 314;     // "Unreadable pictures are kept."
    static constexpr int kTextReplaceFile = 333;      // "This file exists already. Replace it?"
    static constexpr int kTextReplaceFiles = 334;     // "%1 files exist already. Replace them?"
    static QString OpenFailedText();
    static QString PicturesKeptText();
    // With the system's reason for the failure (an errno value, as LastWholeFileError gives
    // it), a second line says it in the user's words where it is one a user can act on.
    static QString SaveFailedText(int error = 0);
    // Language keys and texts of long exports and imports.
    static constexpr int kTextExporting = 306;          // "Exporting…"
    static constexpr int kTextConverting = 307;         // "Converting…"
    static constexpr int kTextImporting = 308;          // "Importing…"
    static constexpr int kTextConversionTimedOut = 309;
    static constexpr int kTextPagesLeftOut = 310;
    static constexpr int kTextSaving = 450;             // "Saving…"
    static constexpr int kTextOpening = 451;            // "Opening…"
    static QString ExportingText();
    static QString SavingText();
    static QString OpeningText();
    static QString ConvertingText();
    static QString ImportingText();
    static QString ConversionTimedOutText();
    static QString PagesLeftOutText();
    // A picture the lesson cannot take without passing what a lesson may hold.
    static constexpr int kTextPictureTooMuch = 440;
    static constexpr int kTextPicturesLeftOut = 441;
    // A lesson a file cannot hold, and the question or notice when only its recording makes
    // it so.
    static constexpr int kTextLessonTooLarge = 442;
    static constexpr int kTextRecordingTooLarge = 443;
    static constexpr int kTextAutoSavedWithoutRecording = 444;
    static QString LessonTooLargeText();
    static QString RecordingTooLargeText();
    static QString AutoSavedWithoutRecordingText();
    static QString PictureTooMuchText();
    static QString PicturesLeftOutText();
    static QString PrintFailedText();
    static QString NestingTooDeepText();
    // %1 is the error code, eight hexadecimal digits.
    static QString MailFailedText(unsigned code);
    // The question before a save replaces files: the one file's name, or how many and the
    // first one's name, shortened in its middle to fit the message box's line.
    static QString ReplaceQuestionText(const QStringList& existing);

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
    // Ends what the pointer or a finger is drawing as its release would, on the page it is
    // drawn on: called first by every operation that changes the current page or the
    // document's pages wholesale (page turns, new and deleted pages, undo and redo, a new
    // document, the replay). The main window, which feeds the strokes, overrides it.
    virtual void EndPointerStroke() {}
    // What an autosave left out; a window says it once no stroke is in hand.
    virtual void TellAutoSaveNotice(const QString& text) { ShowMessage(text, ButtonsOk); }
    // A notice that comes by itself rather than of the teacher's act (what an open's reading
    // or the pictures decoded after it found); a window says it once no stroke or word is in
    // hand.
    virtual void TellNotice(const QString& text) { ShowMessage(text, ButtonsOk); }
    // Pictures decoded later came (PicturesCame): whatever shows the pages besides the page
    // drawn again here (thumbnails) is drawn again.
    virtual void OnPicturesCame() {}
    virtual int ShowMessage(const QString& text, int buttons)
    {
        (void)text; (void)buttons;
        return AnswerNone;
    }
    virtual void SetTool(int tool) { tool_ = tool; }
    virtual void SetTopmost(int topmost) { (void)topmost; }

    // Window services; without a window nothing is shown.
    virtual bool HasWindow() const { return false; }
    // Client size in logical pixels.
    virtual QSize GetClientSize();
    // Device pixels per logical pixel of the window; pictures shown on it are made at that ratio.
    virtual qreal PixelRatio() const { return 1.0; }
    // Shows rect (logical pixels) of the picture at the same place on the window; layered: with per-pixel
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
    // Multi-select file dialog (thumbnail view) of the insert commands, opened in the
    // folder (none: the dialog's own choice); the chosen files, empty when cancelled.
    virtual QStringList AskObjectFiles(const QString& folder, const QString& filter)
    {
        (void)folder; (void)filter;
        return {};
    }
    // Starts a program for typing on the board (before a file name is asked for).
    virtual void StartTextInput() {}
    // The current user's default folder as the user profile names it.
    virtual QString GetUserDefaultPath();

    // ---- object callbacks ----
    // A handle dragged on a selected object: rotates (1), moves (2) or scales (4) every
    // selected, unlocked object; records the page on the first report and every eighth
    // after it.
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
    // Every change of the document is one for the autosave too.
    void SetModified(int modified)
    {
        modified_ = modified;
        ++changes_;
    }
    // A change that may have come without SetModified (input from the teacher or another
    // program): the next autosave writes the lesson again.
    void NoteChange() { ++changes_; }
    int GetRecordingMark() const { return recordingMark_; }
    void SetDashKind(int k) { dashKind_ = k; }
    int GetDashKind() const { return dashKind_; }
    void SetCapKind(int k) { capKind_ = k; }
    int GetCapKind() const { return capKind_; }
    float GetLineWidth() const { return lineWidth_; }
    Color GetPenColor() const { return penColor_; }
    Color GetFillColor() const { return fillColor_; }
    const FontSpec& GetTextFont() const { return textFont_; }
    void SetTextFont(const FontSpec& font) { textFont_ = font; }
    void SetStampImage(const QImage* image);
    const QImage* GetStampImage() const { return stampImage_.get(); }

    // ---- pages ----
    void NewPage(Color color);
    void NewTransparentPage();
    // False, said, when the lesson cannot hold the picture (RoomForPictures).
    bool NewImagePage(const QString& path);
    // The same with the picture already decoded.
    bool NewImagePage(const QImage& picture);
    void NewScreenPage();
    void NewBackgroundPages();
    void InsertPage(std::unique_ptr<PageNode> page);
    void DeletePage(int index);
    // The two pages change places; the current page stays the same page.
    void SwapPages(int a, int b);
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
    // Puts the object on the current page and records it; without a current page, or with
    // pictures the lesson cannot hold (said), the object is dropped. Returns the object as
    // it is on the page (or nullptr).
    PenNode* AddObjectToPage(std::unique_ptr<PenNode> object);
    // A picture object just made from a file: false, said, when the file gave no picture
    // (damaged or cut short). Any other object: true.
    bool HoldsNewPicture(const PenNode& object);
    void OnTouchPoint(const TouchInput& input);
    // The pointer's object being drawn and the two touch strokes.
    std::unique_ptr<PenNode>& ActiveObject() { return active_; }
    PenNode* TouchStroke(int n) const { return n == 1 ? touch1_.get() : n == 2 ? touch2_.get() : nullptr; }

    // ---- selection and object commands (current page) ----
    // Commands change the selection's objects, redraw and set the modified flag; none
    // saves an undo state (the caller does). Locked objects are not moved, scaled,
    // rotated or deleted with the selection; flips and RotateSelected turn them too.
    void DeselectAll();
    int CountSelected() const;
    // Wider or taller than 5 pixels: the objects wholly inside; else the top-most object
    // at its top-left corner. Returns the number selected.
    int SelectInRect(const RectLTRB& rect);
    // 1 when something is selected and all of it is locked.
    int AreSelectedLocked() const;
    // Moves the selection back by the offset of the current drag and zeroes it.
    void RevertDragOffset();
    // Leaves a copy (new identity) of every selected object where the drag dropped it and
    // puts the dragged objects back.
    void DragCopySelected();
    float GetDragOffsetX() const { return dragX_; }
    float GetDragOffsetY() const { return dragY_; }
    void ResetDragOffset() { dragX_ = dragY_ = 0.0f; }
    int GetDragCopy() const { return dragCopy_; }
    void SetDragCopy(int on) { dragCopy_ = on; }
    void TwoFingerStart(PointI p1, PointI p2);
    // Redraws the selected layer on the first call and on every fifth after it.
    void TwoFingerTransform(PointI p1, PointI p2);
    void RotateSelected(float angle);
    // Stacking acts with at most one object selected.
    void BringToFront();
    void SendToBack();
    void BringForward();
    void SendBackward();
    void FlipHorizontal();
    void FlipVertical();
    // A mirrored copy (new identity) beside or below each selected object.
    void MirrorHorizontal();
    void MirrorVertical();
    void Copy();
    void Cut();
    // Copies (new identities) of the clipboard 20 pixels right and down; the clipboard keeps them.
    void Paste();
    void ClearClipboard();
    const ObjectList& GetClipboard() const { return clipboard_; }
    // A copy (new identity) of each selected object to its right.
    void CloneSelectedOffset();
    void SetLockSelected(int flag);
    void DeleteSelected();
    void ClearPage();
    void InsertCombination();
    void Ungroup();
    // Attributes: the selection takes the value, and it becomes the default for new objects.
    void SetPenColor(Color c);
    // The colour of new objects only; the selection keeps its own.
    void SetDefaultPenColor(Color c) { penColor_ = c; }
    void SetLineWidth(float w);
    // The width of new objects only.
    void SetDefaultLineWidth(float w) { lineWidth_ = w; }
    void ApplyDashKind(int kind);
    void ApplyCapKind(int kind);
    void SetAlphaOfSelected(int percent);
    // With a selection: triangle and fixed figures; without: the background of a plain page.
    void SetFillColor(Color c);
    // With a selection: the fill of triangle and fixed figures; without: the background
    // of an image or screen page.
    void SetImageOfSelected(const QImage* image);
    // The stamp of stamp strokes, the texture of texture strokes, the picture of images.
    void SetTextureOfSelected(const QImage* image);
    void SetLinkSounds(const QString& pageSound, const QString& objectSound);
    void ZoomIn();
    void ZoomOut();
    void PanPage(int x1, int y1, int x2, int y2);
    void ResetPan();
    // Alpha for a transparency percentage: 0 gives 255, 50 gives 128, 100 gives 1.
    static int AlphaOfPercent(int percent);

    // ---- object insertion ----
    // Shaped objects become the object being drawn with the drawing defaults.
    void InsertLine();
    void InsertTriFigure();
    void InsertFixFigure();
    void InsertArcAndAngle();
    void InsertMathsFigure();
    void InsertChemicalFigure();
    void InsertPhysicalFigure();
    void InsertPhyMovement();
    void InsertCover();
    void InsertStroke(const IStrokeOrder* strokeData);
    // Placed objects go onto the page selected, and each is an undo state of its own;
    // the object as placed, or nullptr.
    PenNode* InsertText(const QString& text, PointI position);
    // The text in that colour (the one its editor showed) instead of the pen colour.
    PenNode* InsertText(const QString& text, PointI position, Color color);
    // The picture drawn exactly over rect, which the caller gives the picture's shape.
    PenNode* InsertImageObject(const QImage* image, const RectLTRB& rect);
    PenNode* InsertPictures();
    PenNode* InsertFlash();
    PenNode* InsertVideo();
    PenNode* InsertOfficeFile();
    PenNode* InsertTable(const QString& title, int a, int b);
    PenNode* InsertDataGraph(const DataTable* data);
    PenNode* InsertFormula(const IFormulaRecord* record);
    // 1 when a picture was chosen and loaded as the new stamp image.
    int ChooseStampImage(int kind);
    // The picture of a file as LoadImageFromFile gives it (with stored, as LoadPictureFromFile
    // does for a picture the lesson keeps): a null one when the file gives none. One that does
    // not decode in a moment (PictureFileCost) is decoded on a worker behind the progress box
    // (RunLongWork). Nothing when that was cut short by the program's end or other long
    // work runs.
    std::optional<QImage> ReadPictureFile(const QString& path, bool stored);
    void AddAnimationEffect(int effect);
    // Switches to the motion-path tool and asks on the page for the path to be drawn.
    void PlayPathEffect();
    static const QString& GraphicsFilter();
    // The dialog filter of InsertOfficeFile: every kind the document viewer shows.
    static const QString& OfficeFilter();

    // ---- undo ----
    void Undo();
    void Redo();
    const UndoRing& GetUndoRing() const { return undo_; }

    // ---- file ----
    // Writes the whole document; false (reported by the caller) when nothing was written.
    bool SaveFile(const QString& path);
    // What writing the document came to: RecordingTooLarge when the lesson without its
    // recording would fit in one file but with it does not; nothing is written then.
    // Fresh pictures that take long to encode, and a file that takes long to write, are
    // done on a worker while the progress box shows (RunLongWork).
    enum class Written { Saved, Failed, TooLarge, RecordingTooLarge };
    Written WriteDocumentFile(const QString& path, bool withRecording = true);
    // The system's reason when the last WriteDocumentFile failed to write, as
    // LastWholeFileError gives it (which tells nothing of a write on a worker); else 0.
    int LastSaveError() const;
    // Tests: what makes a save long instead of pictures of 8 M pixels to encode or a file
    // of 64 MB (0, 0 restores them), and a call on the worker before each piece of its work
    // (an autosave's too).
    static void SetLongSaveForTests(int64_t pixels, int64_t bytes);
    static void SetSavePauseForTests(std::function<void()> pause);
    // Save File, Save As and mailing: the whole document, or, when only the recording makes
    // it too large and the teacher agrees, the document without the recording (which stays
    // in the lesson). False, with the reason said, when nothing was written.
    bool SaveFileAsking(const QString& path);
    // The autosave, written here: the whole document, or without the recording when only
    // that makes it too large, which is said once per recording through TellAutoSaveNotice.
    // One being written on a worker ends first; nothing is written (Saved) when the lesson
    // has not changed since the last autosave to path. No box shows.
    Written AutoSaveFile(const QString& path);
    // The autosave as the program's own business: its records are made here, at once, and
    // written on a worker (its fresh pictures encoded there first), with no box; done gets
    // what it came to, on this thread. Nothing is written when the lesson has not changed
    // since the last autosave to path; one asked for while another is under way follows it.
    void StartAutoSave(const QString& path, std::function<void(Written)> done);
    // Whether an autosave is under way (its pictures being encoded or its file written).
    bool IsAutoSaving() const { return autoSave_ != nullptr; }
    // The autosave under way ends (its done called when it wrote), so that nothing else
    // writes its file meanwhile and the program may end.
    void WaitForAutoSave();
    // Tests: how many autosave files were written.
    int AutoSaveWrites() const { return autoSaveWrites_; }
    // Appends the pages of the file and selects its stored current page; loads the
    // recording. A file that cannot be read whole loads nothing: false.
    bool LoadFile(const QString& path);
    bool SaveAs();
    // True when a save may write the files: none of them is there, or the teacher agrees to
    // replace those that are (asked once).
    bool MayReplaceFiles(const QStringList& files);
    // Asks for a file, then OpenDocumentFile.
    bool Open();
    // Replaces the document by the file, read whole before anything of the open document
    // is given up; a file that cannot be read is said and changes nothing: false.
    bool OpenDocumentFile(const QString& path);
    // Appends the pages of the file like LoadFile, but reads only the first of them now and
    // selects it; the others follow on a worker (ReadRestOnWorker) or when first needed
    // (GetPage, SelectPage, any operation on the page list, saving, exports), the recording
    // last. A file whose start or first page cannot be read loads nothing: false.
    bool LoadFileInParts(const QString& path);
    // While the picture of a page just read is drawn on workers, after an open asked to
    // keep it drawing: the page must not change until FinishDrawingAhead, which every
    // redraw and reading to the end does first.
    bool IsDrawingAhead() const { return layers_.IsDrawingAhead(); }
    void FinishDrawingAhead() { layers_.FinishDrawingAhead(); }
    // Whether the opens that follow return while their first page's picture is still being
    // drawn (a start with a document, whose window is made and shown meanwhile).
    void KeepDrawingAhead(bool keep) { keepDrawingAhead_ = keep; }
    // While pages of an open (OpenDocumentFile, LoadFileInParts) are still to be read, or
    // read and not yet taken in.
    bool IsReadingPages() const { return bool(pending_); }
    // Reads the pages still to be read, and the recording, on a worker from now on; they
    // are taken in on this thread once read (from the event loop), or by the first call
    // that needs them, which waits for the worker.
    void ReadRestOnWorker();
    // Reads whatever remains; false when a later page could not be read: the open then
    // fails as a whole, as if the file had been read at once (OnReadingEnded).
    bool FinishReading();
    // For input that may change the document while the rest of an open is read: waits up
    // to ms for it on the worker and takes it in; true then (the document as read, or as
    // before an open that replaced it and failed; false after a failed one that added its
    // pages: the failure's box takes the input). When it takes longer, it is waited for
    // behind the long work's box, which stands half a second at least, while this thread
    // serves its events: false, the box took the input.
    bool FinishReadingWithin(int ms);
    // The large pictures of pages read after the first are decoded on a worker and shown
    // when they come; a page turned to before shows without them until then. Whatever
    // draws pages elsewhere (exports, printing) first waits for those of its pages'
    // pictures still to come, and for no others, in one of two ways.
    // Behind the long work's box; false when the program's end cut the wait short. At once,
    // without a box, when none is to come.
    bool AwaitPictures(const std::vector<const PageNode*>& pages);
    // On the long work's worker: the wait given (empty when none is to come) answers false
    // when the work was cancelled. Nothing may draw those pictures on another thread before
    // it answered true.
    std::function<bool()> PicturesWait(const std::vector<const PageNode*>& pages);
    bool ArePicturesComing() const;
    // Counts the times pictures decoded later came: what was drawn of the pages before
    // (thumbnails too) is drawn again when it changes.
    uint64_t PicturesCame() const { return picturesCame_; }
    // Tests: how much of a file is read before its first page; 0 or less restores the default.
    static void SetReadAheadForTests(int bytes);
    // Tests: called on the worker of ReadRestOnWorker before it reads (an empty function: none).
    static void SetReadPauseForTests(std::function<void()> pause);
    QString GetDefaultFolder();
    // The folders holding the files extracted by the loads of this document.
    const QStringList& ExtractionFolders() const { return extractionFolders_; }
    // The whole document as stored in a file (with an empty recording: without the steps).
    void SaveToStream(DataStream& ds, bool withRecording = true);
    // The time-stamp file name proposed by Save As.
    static QString TimeStampName(const QDateTime& when);

    // ---- export, import, printing and mail (FileNodeExport.cpp, FileNodeImport.cpp) ----
    // The outside programs these reach; null: none (every such operation does nothing).
    static void SetExportServices(IExportServices* services);
    static IExportServices* ExportServices();
    // The export dialog: true, the path to write and the 1-based filter entry whose type is
    // written on OK.
    virtual bool AskExportFileName(const QString& proposed, const QString& filter, QString& chosen, int& entry)
    {
        (void)proposed; (void)filter; (void)chosen; (void)entry;
        return false;
    }
    void Export();
    void SavePageImage();
    // Each true when its file was written.
    bool ExportPictures(const QString& chosen, const QString& type);
    bool ExportPdf(const QString& path);
    bool ExportPowerPoint(const QString& path, const QString& format);
    bool ExportPagesForWord(const QString& target, const QString& format);
    bool ExportHtml(const QString& path);
    // The stroke file of the current page ("worddate.txt" in the private temp folder).
    bool WriteStrokeData();
    void ExportStrokesToWord();
    void ExportStrokesToExcel();
    // 1 when the page was printed, else 0; *missing: the module the printer lacked, if any.
    int PrintPage(PageNode* page, const char** missing = nullptr);
    void PrintCurrent();
    void PrintAll();
    // Shows the mail program's failure, now or when it ends later.
    void MailFile(const QString& path);
    void SendByMail();
    void Import();
    // Every file in order: pictures become pages, presentations their slides, any other
    // document its printed pages; all after the current page.
    void ImportFiles(const QStringList& files);
    // The number of pages added.
    int ImportPpt(const QString& path);
    int ImportImageFolder(const QString& path);
    // The private work folder, emptied (created 0700, never through a symlink); empty when
    // it cannot be had.
    static QString FreshWorkFolder();
    static QString GetTempWorkFolder();
    static QString StrokeFilePath();
    // The page at the screen's size, as every export draws it.
    static QImage RenderPageImage(PageNode* page);
    // The same at the size given (any thread: the screen is not asked).
    static QImage RenderPageImage(PageNode* page, QSize size);
    // A page of pageSize drawn scaled into a picture of pictureSize, which it covers, in
    // that many bands (0: as many as pay).
    static QImage RenderPageImage(PageNode* page, QSize pageSize, QSize pictureSize, int bands = 0);
    // The same into picture, drawn over whole; false (picture untouched) for nothing to draw.
    static bool RenderPageImage(PageNode* page, QSize pageSize, QImage& picture, int bands = 0);

    // ---- long exports and imports ----
    // They run on a worker, on copies of the pages, while this thread keeps serving its
    // events; the window shows their progress from start to end and takes no input
    // meanwhile (the main window overrides these; total 0: not known yet).
    virtual void ShowProgress(const QString& text, int done, int total)
    {
        (void)text; (void)done; (void)total;
    }
    virtual void HideProgress() {}
    // Whether one runs now; another export or import then does nothing.
    bool IsBusy() const { return busy_; }
    // The pixels the pictures of the document's file take, each once: every picture its
    // pages, objects and recording store.
    int64_t PicturePixels() const;
    // What they may take together: what a document may hold when it is opened again.
    static int64_t PictureBudget();
    // Tests: another budget; 0 or less restores the document's.
    static void SetPictureBudgetForTests(int64_t pixels);
    // Tests: called on the worker before each picture file is decoded, with its index (an
    // empty function: none).
    static void SetPictureDecodePauseForTests(std::function<void(int)> pause);
    // The pixels of the object's pictures, its group's included.
    static int64_t PicturePixelsOf(const PenNode& object);
    // The pixels the objects' pictures and images add to what the document's file stores
    // (a picture it stores already adds nothing).
    int64_t NewPicturePixels(const std::vector<const PenNode*>& objects,
                             const std::vector<const QImage*>& images = {}) const;
    // Whether pictures of that many more pixels keep the document within PictureBudget.
    bool RoomForPictures(int64_t pixels) const;
    // The same, saying PictureTooMuchText when there is no room.
    bool TakesPictures(int64_t pixels);

    // ---- recorder ----
    void StartRecording();
    void PlayRecording();
    void PauseReplay();
    void StopRecorder();
    CStepRecorder& Recorder() { return recorder_; }

    // ---- rendering ----
    // The back buffer of that logical size (normally the client size), at PixelRatio().
    void CreateBackBuffer(QSize size);
    QImage& GetBackBuffer() { return backBuffer_; }
    // Draws the whole page afresh (no cached picture).
    void RenderPage(QPainter& dc);
    // What RenderPage draws, onto the cleared back buffer (or an image of its size and
    // pixel ratio), from the page's cached picture where it still holds.
    void ComposePage(QImage& target);
    // Forgets the cached picture of the page (null: the current page).
    void DropPageLayer(const PageNode* page = nullptr);
    PageLayerCache& PageLayers() { return layers_; }
    void DrawPageNumber(QPainter& dc);
    void DrawPageIcons(QPainter& dc);
    void PlayTransition();
    // Whether the last presentation was with per-pixel alpha.
    bool IsLayered() const { return layered_; }
    static QString PageNumberText(int index, int count);
    // Where the page number goes on a screen of that width.
    static QRect PageNumberRect(int screenWidth);

protected:
    // Says a print failed, or the missing module it failed for (from PrintPage), once since
    // noticeMark (a FeatureModuleNoticeMark taken before the print).
    void SayPrintFailed(const char* missing, int noticeMark);
    // An open read in parts ended. failed: a later page could not be read, and the pages are
    // as before the open (replaced: the document that was open, with its recording and
    // modified flag; else without the file's pages). picturesKept: pictures that did not
    // decode are kept as stored, said once per open (TellNotice), also when found only by
    // the worker decoding the later pictures. The default says either at once.
    virtual void OnReadingEnded(bool failed, bool replaced, bool picturesKept);
    // Empties the pointer's and both touch slots.
    void EmptySlots();
    void ShowSegmentOf(PenNode* object);
    // Commits a slot's object: drawn into the back buffer, put on the page.
    void CommitSlot(std::unique_ptr<PenNode>& slot);
    // Commits both touch strokes being drawn.
    void CommitTouchStrokes();
    void DrawIntoBackBuffer(PenNode* object);
    // Steps common to the page-creating operations, before the new page is inserted.
    void PreparePageChange(bool emptyPointer, bool notTopmost);
    void SelectPageAfterLoad(int index);
    // SelectPage of a page just read, whose picture is drawn meanwhile on workers while
    // this thread notes the page as shown: both only read it.
    void SelectReadPage(int index);
    // The file's start: version, pages and current page index.
    void SaveDocumentStart(DataStream& ds);
    bool ReadDocument(DataStream& ds, std::vector<std::unique_ptr<PageNode>>& pages, int& current,
                      StepList& steps);
    // The files a load extracted live in its stream's folder: kept while the document holds
    // them, removed with a load that failed.
    void KeepExtractionFolder(const DataStream& ds);
    // Says once per loaded document that pictures which do not decode are kept as stored.
    void TellPicturesKept(const DataStream& ds);
    static void DiscardExtractionFolder(const DataStream& ds);
    // The document was replaced: the folders of its loads go, except those the clipboard
    // still refers to (they go at exit).
    void DropExtractionFolders();
    void RestoreSnapshot(PageSnapshot* snapshot);
    // PicturePixels with the page holding objects instead of its own.
    int64_t PicturePixelsWith(const PageNode* page, const FrozenObjectList* objects) const;
    void TallyPictures(PictureTally& tally, const PageNode* page, const FrozenObjectList* objects) const;
    // False, said, when the selected objects' pictures made transparent would pass what a
    // lesson may hold.
    bool TakesAlphaOfSelected(uint8_t alpha);
    // The page a state goes back into: the one it was taken from (null when it is gone).
    PageNode* SnapshotPage(const PageSnapshot& snapshot);
    // False, said, when the state would bring back pictures the lesson has no room for now
    // (RoomForPictures); a state with no page, or whose page is gone, restores nothing.
    bool TakesSnapshot(const PageSnapshot* snapshot);
    // The mark is drawn with the page number: a change shows at once.
    void SetRecordingMark(int on);
    // The page now shown: unless the ring's state is already this page's, its state as
    // shown is kept, to be stored before the page's first change.
    void NoteShownPage();
    void RenderLayerCopy(bool selected);
    const QImage* Icon(std::unique_ptr<QImage>& icon, const char* file);
    // An identity no object of the current page carries.
    int32_t FreshObjectId() const;
    // A clone of the object under such an identity.
    std::unique_ptr<PenNode> FreshCopy(const PenNode& source) const;
    // The selected objects of the current page in page order, taken before copies are added.
    std::vector<const PenNode*> SelectedObjects() const;
    // Whether copies of the objects keep the lesson's pictures within bounds; says why not.
    bool TakesCopiesOf(const std::vector<const PenNode*>& objects);
    void Changed(bool redraw);
    void Restack(int where);
    void FlipSelected(bool horizontal);
    void MirrorSelected(bool horizontal);
    void BeginShapedObject(int tag, bool withKind, bool withWidth);
    PenNode* PlaceActiveObject(bool selectTool);
    // While one lives, placed objects leave their undo state to the action around them,
    // which records one state for all it does (a fill ends in its pointer-up).
    class InsertStateHold {
    public:
        explicit InsertStateHold(FileNode& doc) : doc_(doc) { ++doc_.insertStateHolds_; }
        ~InsertStateHold() { --doc_.insertStateHolds_; }
        InsertStateHold(const InsertStateHold&) = delete;
        InsertStateHold& operator=(const InsertStateHold&) = delete;

    private:
        FileNode& doc_;
    };
    int insertStateHolds_ = 0;
    PenNode* PlaceFileObject(int tag, const QString& folder, const QString& filter, bool half);
    QString ChooseObjectFile(const QString& folder, const QString& filter);

    int currentIndex_ = -1;
    PageNode* currentPage_ = nullptr;
    IPageEventHandler* pageHost_ = nullptr;
    IPenEventHandler* objectHandler_ = nullptr;
    UndoRing undo_{kUndoLevels};
    std::unique_ptr<PageSnapshot> shownState_;
    CStepRecorder recorder_;
    // The recording (CStepRecorder::Recordings) the autosave said it left out; -1: none.
    int recordingLeftOutTold_ = -1;
    ObjectList clipboard_;
    QStringList extractionFolders_;
    // Runs work on a worker while the progress shows; false when it failed or was cut
    // short by the program's end (workCut_).
    bool RunLongWork(const QString& text, const std::function<bool(WorkProgress&)>& work);
    // Makes the document's records in ds, the pictures' bytes left for ds.FillPictures. With
    // fresh: the pictures that have no bytes kept are listed there (each once) instead of
    // encoded, and ds is to be made again once they are.
    Written MakeSaveRecords(DataStream& ds, bool withRecording, std::vector<QImage>* fresh);
    // What a save writes, as far as it is counted: the same means no change since.
    struct SaveState {
        uint64_t changes = 0;
        size_t pages = 0;
        int current = -1;
        size_t steps = 0;
        int recordings = 0;
        bool operator==(const SaveState&) const = default;
    };
    SaveState CurrentSaveState() const;
    bool ChangedSinceAutoSave(const QString& path) const;
    struct AutoSaveJob;
    void MakeAutoSave(const std::shared_ptr<AutoSaveJob>& job);
    void EndAutoSave(const std::shared_ptr<AutoSaveJob>& job, bool again);
    // Waits for the autosave's worker without telling anyone (the document goes).
    void EndAutoSaveWorker();
    // Said once per recording: the autosave left it out.
    void TellRecordingLeftOut();
    // An autosave of the lesson as it was at state written to path.
    void NoteAutoSaved(const SaveState& state, const QString& path, bool withoutRecording);
    std::shared_ptr<AutoSaveJob> autoSave_;
    std::unique_ptr<QObject> autoSaveAnswers_;   // where its workers' ends are served
    std::optional<SaveState> autoSaved_;
    QString autoSavedPath_;
    bool autoSaveAgain_ = false;
    bool saveInline_ = false;   // the save's work runs here, without the box
    int autoSaveWrites_ = 0;
    uint64_t changes_ = 0;
    // A save's work on a worker while the window answers, behind the progress box (or,
    // inside other long work, behind that work's box); with saveInline_ (AutoSaveFile),
    // here with no box.
    void RunSaveWork(const std::function<bool(WorkProgress&)>& work);
    // Encodes them on a worker behind the progress box when that takes long; else the save
    // encodes them as it writes them.
    void EncodeFreshPictures(const std::vector<QImage>& fresh);
    // Fills in the saved records' pictures and writes them, on a worker behind the progress
    // box when they are large; saveError_ gets the system's reason for a failure.
    bool WriteSavedStream(DataStream& ds, const QString& path);
    int saveError_ = 0;
    // A presentation's slides or a document's printed pages, converted and decoded on a
    // worker within what the document's pictures may still take; the pages added.
    int ImportConverted(const QString& path, bool presentation);
    // The picture files decoded on a worker (RunLongWork), in order, within what the
    // document's pictures may still take: a null picture for a file that gives none; from
    // the first that does not fit on, none are decoded and leftOut counts them. Nothing
    // when it was cut short by the program's end (workCut_) or other work runs.
    std::optional<std::vector<QImage>> DecodePictureFiles(const QStringList& files, int& leftOut);
    bool busy_ = false;
    bool workCut_ = false;
    int importLeftOut_ = 0;   // pages the current import left out for the pictures' budget
    // Lets a mail program that fails after the call know whether this document is still there.
    std::shared_ptr<int> mailToken_ = std::make_shared<int>(0);
    std::vector<std::unique_ptr<PageNode>> pages_;
    // The open being read in parts (FileNodeReading.cpp); its pages' slots in pages_ are
    // empty until read.
    struct PendingRead;
    std::unique_ptr<PendingRead> pending_;
    std::unique_ptr<LaterPictures> laterPictures_;
    LaterPictures& laterPictures();
    uint64_t picturesCame_ = 0;
    // Whether the open being read, or last read, said that pictures did not decode: once
    // per open, whether its reader found them or the worker decoding them after its end.
    bool picturesKeptSaid_ = false;
    // Undecoded pictures delivered by the worker, after the reading ended.
    void NoteLaterPicturesKept();
    // Starts reading path: its first page into first; false when that cannot be read.
    bool StartReading(PendingRead& read, const QString& path, std::unique_ptr<PageNode>& first);
    // Ends any read, then starts one of path; null, with nothing of it kept, when it cannot start.
    std::unique_ptr<PendingRead> BeginReading(const QString& path, std::unique_ptr<PageNode>& first);
    // Makes read the pending one; false when a read with no page left after the first fails.
    bool KeepReading(std::unique_ptr<PendingRead> read);
    // Reads the rest of the file when slot index is one of its pages still to be read.
    void EnsureRead(int index);
    // What is left of the read (the pages after those read, then the recording), read on
    // the thread that calls it into read's own lists; it touches nothing of the document.
    static void ReadRest(PendingRead& read, IPageEventHandler* host, IPenEventHandler* handler);
    // Puts what the rest read into the document and ends the reading; the rest is read.
    void TakeRestIn();
    // Where the worker's end is taken in.
    std::unique_ptr<QObject> readAnswers_;
    void EndReading(bool failed);
    // FinishReading without OnReadingEnded for a failure: the open that started it says so.
    bool FinishReadingQuietly();
    bool readFailed_ = false;
    bool quietFailure_ = false;
    // Drops the open being read without telling anything (the pages are being cleared).
    void CancelReading();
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
    PageLayerCache layers_;
    bool keepDrawingAhead_ = false;
    FontSpec textFont_;
    std::unique_ptr<QImage> stampImage_;
    std::unique_ptr<QImage> linkIcon_;
    std::unique_ptr<QImage> animationIcon_;
    bool layered_ = false;
    int transformCount_ = 0;
    int twoFingerCount_ = 0;
};
