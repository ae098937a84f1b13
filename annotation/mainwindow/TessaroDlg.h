#pragma once
// The annotation program's main window: a caption-less window covering the primary screen
// that is at once the view and the open document. Its code is spread by concern:
// TessaroDlg.cpp (life from start-up to exit, window services), TessaroInput.cpp (mouse and
// touch), TessaroTimers.cpp (timers, settings, autosave), TessaroFunctions.cpp (function
// buttons and the main menu), TessaroPopups.cpp (popups, fonts, file dialogs) and
// TessaroPrograms.cpp (outside programs, help, the board/desktop toggle), TessaroDrop.cpp
// (drags onto the page), TessaroCustomKeys.cpp (the custom-key bar and the profiles) and
// TessaroReading.cpp (an opened lesson's later pages, and the input that waits for them).

#include "DocumentServices.h"
#include "DragImageHelper.h"
#include "MainToolBar.h"
#include "FileNode.h"
#include "IntRingBuffer.h"
#include "BoardKeyReader.h"
#include "CustomKeysDlg.h"
#include "FontSettingDlg.h"
#include "MainMenuDlg.h"
#include "PenPopup.h"
#include "Settings.h"
#include "StartupServices.h"
#include "TitleTip.h"
#include "VirMenu.h"
#include "WidgetEvents.h"
#include "WindowMemory.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CMathsCurveSettingDlg;
class CMainToolBar;
class CResIndexDlg;
class CDustbinDlg;
class IMediaViewers;
class QKeyEvent;
class CVirEdit;
class CTrailList;
class CoverEraser;
class EraserRect;
class LassoPath;
class QTouchEvent;
class QDateTime;
class QDialog;
class QProgressDialog;
class MessageEndpoint;
class QSystemTrayIcon;
class QTimer;
class CSoundRecorder;
struct FunctionAction;

// Timer ids of the main window.
enum TessaroTimer {
    kTimerClickThrough = 0,   // 800 ms
    kTimerAutoSave = 1,       // AutoSaveTime minutes
    kTimerLaser = 2,          // 600 ms
    kTimerStrokeOrder = 3,    // 1000 ms
    kTimerRecognition = 4,    // RecTime ms
};

class CStrokeSettingDlg;

class CTessaroDlg : public QWidget, public FileNode, public IMenuEvent, public IVirEditEvent, public IDragEvent,
                    public IButtonDragHost, public ICustomKeysHost {
    Q_OBJECT
public:
    static constexpr const char* kWindowTitle = "Tessaro";
    static constexpr Color kStartPageColor{255, 250, 250, 255};

    explicit CTessaroDlg(QWidget* parent = nullptr);
    ~CTessaroDlg() override;

    // ---- start-up and exit ----
    // The program's arguments, without the program name; read by StartUp.
    void SetCommandLine(const QStringList& arguments) { m_arguments = arguments; }
    // Server registration, touch, full screen, first document, the main toolbar.
    bool OnInitDialog();
    void StartUp();
    void CreateToolBars();
    // The windows the first frame does not show (the custom-key bar, the tray icon): made
    // just after the first paint, or at once by the first input that needs them. Runs once,
    // after OnInitDialog, and not once the exit has begun.
    void FinishStartUp();
    // The first page's picture drawn ahead at start, and the frame it was waited for.
    void FinishFirstPicture();
    bool IsStartUpFinished() const { return m_startUpFinished; }
    // Reads the pages of an open document that are still to be read on a worker, once its
    // first page is shown.
    void KeepReadingPages();
    // Input that may change the document waits for those pages: a moment, on this thread;
    // longer behind the long work's box, which takes the input (false: drop it).
    bool FinishReadingForInput();
    // Tests: how long input waits before the box comes (0 or less: the program's 450 ms).
    static void SetReadingMomentForTests(int ms);
    // Whether no open is being read and what the end of the last one says has been said
    // (AfterReading): the lesson on the board is the one that stays.
    bool IsReadingSettled() const;
    // Work the first frame does not wait for, run once with the rest of the start-up.
    void SetAfterStartUp(std::function<void()> work) { m_afterStartUp = std::move(work); }
    void RegisterTouchInput();
    void ExitApplication();
    // The end asked for by the session or by kill (SIGTERM, SIGHUP, SIGINT): nobody is there
    // to answer "Save this file?", so the stroke or text in hand ends on its page as at Exit,
    // unsaved work goes to the autosave file, which stays for the next start to offer; then
    // the program ends as Exit ends it.
    void EndOnSignal();
    void OnTrayIcon();
    // Back from the desktop to the board: the page ReturnPage asks for (0 or any unknown
    // value: the current page), then the window shows.
    void ReturnToBoard();
    // Whether the exit path has asked the program to end.
    bool IsQuitRequested() const { return m_quitRequested; }
    const QString& AutoSavePath() const { return m_autoSavePath; }
    uint32_t WindowHandle() const;
    // Where autosave keeps the document: a per-user folder that survives reboots.
    static QString DefaultAutoSavePath();
    // Beside it, the last autosave set aside when a later one could not be written: older
    // than the work, and offered at start as such.
    QString OlderAutoSavePath() const;
    // What the user is told once when the autosave cannot be written (error: the system's
    // reason, as LastWholeFileError gives it), and asked at start about an older one.
    static QString AutoSaveFailedText(int error);
    static QString OlderAutoSaveQuestionText(const QDateTime& written);
    // What the user is told when the autosave offered at start cannot be read: whether it
    // could not even be opened (denied) or its bytes are damaged.
    static QString AutoSaveUnreadableText(bool denied);
    // The opened-document flag of the last StartUp (command line or autosave).
    bool StartedWithDocument() const { return m_documentOpened; }

    // ---- settings and timers ----
    void LoadSettings();
    void SaveSettings();
    void SetAutoSaveTimer(int minutes);
    void OnTimer(int id);
    void AutoSave();
    // The autosave written now, with no box, after the one under way: the program's end.
    void AutoSaveNow();
    void StepLaserColours();
    void ShowSettingsDialog();
    InkoraSettings& Settings() { return m_settings; }
    TimerHost& Timers() { return m_timers; }

    // ---- pointer input (client coordinates) ----
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void PenDown(int x, int y);
    void PenMove(int x, int y);
    void PenUp(int x, int y);
    // The page as an undo state of its own, after a change that ends in no pointer-up on
    // the page. A text taken out for editing is not on the page until its entry ends, and
    // a state without it would lose it to the next undo: none is taken then.
    void SaveUndoStep();
    // Zoom scales the page's objects: each press is an undo step of its own.
    void ZoomStep(bool in);
    // One touch message: the contacts in hundredths of a pixel, ids never 0.
    void OnTouchInputs(const std::vector<TouchInput>& inputs);
    bool OnSingleTouch(const TouchInput& input);
    bool IsMouseSuppressed();
    void MarkTouchInput();
    void SwitchToSelectTool();
    void RestoreToolAfterSelect();
    bool IsPointerDown() const { return m_penDown != 0; }
    // The editor open on the page (text tool, a text's edit, a cell), keys going into it.
    bool IsTextBeingTyped() const;
    // A stroke being drawn or text being typed: a box that comes by itself waits for its
    // end, or it would take the pointer or the keys from it.
    bool IsWorkInHand() const;
    // A stroke of the pointer or of a finger being drawn.
    bool IsPointerInHand() const;
    void FillRegion(int x, int y, uint32_t rgb);
    void OnRButtonUp(int x, int y);
    // The text tool's editor: opened at a point, committed as a text object.
    void BeginTextInput(int x, int y);
    void CommitTextInput();
    // Ends text entry whatever the tool: the text goes onto the page and the editor closes.
    void EndTextEntry();
    void EditTextObject(int x, int y);
    CVirEdit* TextEditor() const { return m_editor.get(); }
    // The page icons at the right edge: their tips, and a click on them.
    void ShowPageIconTip(int x, int y);
    bool ClickPageIcon(int x, int y);
    static RectLTRB LinkIconRect(int screenWidth) { return RectLTRB(screenWidth - 50, 50, screenWidth - 10, 90); }
    static RectLTRB AnimationIconRect(int screenWidth)
    {
        return RectLTRB(screenWidth - 50, 100, screenWidth - 10, 140);
    }
    CTitleTip& TitleTip() { return m_titleTip; }
    // Stroke-order objects: restart the selected ones and step them every second.
    void StartStrokeOrder();
    void StepStrokeOrder();
    // The cursor for the tool and the selection handle under the pointer.
    Qt::CursorShape CursorShapeForTool() const;
    // Handwriting recognition around the text tool.
    bool IsRecognizerReady() const;
    int SetHandwritingMode(int on);
    void SetRecognizerLanguage(const QString& name);
    int ListRecognizerNames(QStringList& names);
    void RecognizeAndType();
    void TypeText(const QString& text);
    void SetLastPenUpTick(uint32_t tick) { m_lastPenUpTick = tick; }
    IHWRecognizer* Recognizer() const { return m_recognizer.get(); }
    // Tool 27: the topmost visible text under the point is selected and spoken.
    void ReadTextAloud(int x, int y);
    // The speech, sound and camera services; without them text is only selected.
    static void SetMediaServices(IMediaServices* services);
    // Where recognisers come from; without a source recognition stays off.
    static void SetRecognizerSource(std::function<std::unique_ptr<IHWRecognizer>()> source);

    // ---- host operations ----
    void Redraw() override;
    std::unique_ptr<QImage> CaptureScreen() override;
    void GetPageSize(int& width, int& height) override;
    int ShowMessage(const QString& text, int buttons) override;
    // A notice that comes by itself, not of what the user just did: shown from the event loop
    // once no handler of another program's message runs and no work is in hand.
    void ShowNoticeWhenFree(const QString& text);
    // A feature whose module is missing says so in this window, whichever thread asked for it.
    void SayMissingModules();
    void OnReadingEnded(bool failed, bool replaced, bool picturesKept) override;
    // What follows the reading's end, from the event loop; restored: the autosave it read.
    void AfterReading(bool failed, bool replaced, bool picturesKept, const QString& restored);
    void TellNotice(const QString& text) override;
    // The open page index draws the thumbnails again with the pictures.
    void OnPicturesCame() override;
    void SetTool(int tool) override;
    void SetTopmost(int topmost) override;
    bool HasWindow() const override { return true; }
    void ShowOnWindow(const QImage& picture, const QRect& rect, bool layered) override;
    void setVisible(bool visible) override;
    qreal PixelRatio() const override;
    void DrawOnWindow(const QImage& picture, QPoint at) override;
    bool AskSaveFileName(const QString& proposed, QString& chosen) override;
    bool AskOpenFileName(const QString& proposed, QString& chosen) override;
    bool AskExportFileName(const QString& proposed, const QString& filter, QString& chosen, int& entry) override;
    // A long export or import: a modal progress box, so that nothing is done to the board
    // meanwhile, while the program keeps answering. It stays until the work ends; Esc on it
    // asks for the program's end, which is asked about once the work is over.
    void ShowProgress(const QString& text, int done, int total) override;
    void HideProgress() override;

    // ---- drags onto the page (TessaroDrop.cpp) ----
    // Starts a drag of an item of the kind (1 picture, 2 text, 3 object, 4 file, 5 custom
    // key, 6 toolbar button); the picture follows the pointer until the drop.
    void BeginDrag(int kind, const QImage* image, const QVariant& data);
    // A button dragged off a bar: the bar keeps the pointer and forwards its moves and the
    // release in screen coordinates.
    void BeginDrag(int kind, const QImage& image, int id) override;
    void DragTo(QPoint globalPos) override;
    void DropAt(QPoint globalPos) override;
    // Ends a drag without a drop.
    void EndDrag() override;
    void OnDrop(int kind, const QImage* image, const QVariant& data, int x, int y) override;

    // ---- the custom-key bar and the profiles (TessaroCustomKeys.cpp) ----
    void CreateCustomKeys();
    // The bar reads its keys afresh (the user dialog changed them).
    void RefreshCustomKeys();
    // The user dialog, modal (main menu item 115).
    void ShowUserDialog();
    // The current profile's folder for documents.
    QString GetUserDefaultPath() override;
    bool IsMainWindowHidden() override;
    void ShowWithTransparentPage() override;
    CCustomKeysDlg* CustomKeys() const { return m_customKeys; }
    // Messages from other programs; the board events and hand-overs are served elsewhere.
    virtual int32_t OnWindowMessage(int32_t message, int32_t wParam, int32_t lParam, const QByteArray& payload);

    // ---- function buttons, menus and popups ----
    // One function id: a tool, page, colour, popup, program or command. Ids without an
    // action, and shown-only ones while the window is hidden, do nothing. Returns 0.
    int OnFunctionButton(int id);
    // The dispatch: one row per function id.
    static const std::vector<FunctionAction>& FunctionTable();
    void OnMenu(int menuTag, int itemId) override;
    void ChangeLanguage(const QString& name);
    // Raises the running program's window, else starts the file of the program folder; a
    // program that is missing or does not start is named in a message box.
    void LaunchToolProgram(const QString& fileName);
    // Starts the on-screen keyboard; without one the message box names the programs that
    // would serve. True when one started.
    bool StartKeyboard();
    // The font popup's keyboard button: a running keyboard comes to the front, else one starts.
    void ShowTextKeyboard();
    void LaunchRecorder();
    void ShowHelp();
    void ToggleBoardDesktop();
    void SaveNotesToOffice();
    void SetEraserSize(int edge);
    void SetCoverImage();
    void TakeWebcamPhoto();
    void RefreshResourcePanel();
    void ShowFontDialog();
    void ShowAboutBox();
    // Open asks to save a modified document first, then opens path, or the file chosen in
    // the open dialog when path is empty; true when a document was opened.
    bool OpenDocument(const QString& path = {});
    // The text font of new text and of the open editor.
    void SetFontFamily(const QString& family);
    void SetFontSize(float size);
    void SetFontBold(int on);
    void SetFontItalic(int on);
    QStringList AskObjectFiles(const QString& folder, const QString& filter) override;
    QStringList AskBackgroundFiles(const QString& folder, const QString& filter) override;
    // Where a window of `size` opened from a bar goes: its middle at x, its top just below
    // the bar's buttons (`buttons`, screen coordinates, exclusive right and bottom), so that
    // none of them is covered; above them when there is no room below; always whole on the
    // screen.
    static QPoint PlaceOffBar(const QRect& buttons, int x, QSize size, const QRect& screen);
    // The nearest place for a window of `size` at `origin` that lies whole on the screen
    // (the top-left one when the window is larger than the screen).
    static QPoint KeepOnScreen(QPoint origin, QSize size, const QRect& screen);
    // The video player's place for a media object's frame (screen coordinates): at the frame's
    // top-left with its width (at least 140), the height following the width, narrowed and
    // moved so as to be whole on the screen.
    static QRect PlacePlayer(const QRect& frame, QSize screen);
    // Where a window of that size goes below a button of the main toolbar (PlaceOffBar); with
    // clearOfBar, off the bar's whole window rather than only off its buttons.
    QPoint PlaceBelowButton(QSize size, int buttonId, bool clearOfBar = false) const;
    // The popup placed off the main toolbar below one of its buttons, then shown.
    void ShowBelowButton(QWidget* popup, int buttonId);
    // The font popup's first place: below the text tool's button.
    void PlaceFontDialog();
    // Makes the popup of a function id on first use and shows it below its button.
    void ShowPopup(int functionId);
    // The menus and the popups below the toolbar's buttons that are shown now.
    QList<QWidget*> OpenPopups() const;
    // Hides every open popup: nothing of them stays in the way of a modal box.
    void ClosePopups();
    // Hides one popup; the language submenu hands the keyboard back to its menu.
    void ClosePopup(QWidget* popup);
    void RunCaptureFunction(int id);
    CPenPopup* LineWidthPopup() const { return m_lineWidthDlg; }
    CPenPopup* TransparencyPopup() const { return m_transparencyDlg; }
    CPenPopup* LineStylePopup() const { return m_lineStyleDlg; }
    CPenPopup* ColorPopup() const { return m_colorDlg; }
    CMainMenuDlg* MainMenu() const { return m_mainMenu; }
    CFontSettingDlg* FontDialog() const { return m_fontDlg; }
    IPenAttributes* PenAttributes();
    ITextFontHost* TextFontHost();
    // Multi-select file dialogs: (folder, Qt filter) -> the chosen files.
    static void SetFilesDialogHook(std::function<QStringList(const QString&, const QString&)> hook);
    // The system colour dialog: true and the colour on OK.
    static void SetColorDialogHook(std::function<bool(Color&)> hook);
    // Starting a program file and opening a file with the desktop: true when it started.
    static void SetStartProgramHook(std::function<bool(const QString&)> hook);
    static void SetOpenFileHook(std::function<bool(const QString&)> hook);
    // Raising a running on-screen keyboard, and starting one: true when it did.
    static void SetKeyboardHooks(std::function<bool()> raiseRunning, std::function<bool()> start);

    // ---- formulas and hand-overs from other programs (TessaroCopyData.cpp) ----
    // WM_COPYDATA: dwData 101 a formula, 100 a line or an arc. Answers 0 while hidden and
    // for a formula without bytes, else 1; a payload that does not read whole inserts nothing.
    int32_t OnCopyData(int32_t dwData, const QByteArray& data);
    // kDocumentHandOver: a document given to a second start. Answers 1 when the path was
    // taken (it opens from the event loop, as Open opens it, once no modal window, popup or
    // stroke is in the way; a path handed over meanwhile replaces it), 0 when refused.
    int32_t TakeHandedDocument(const QByteArray& data);
    // The handed document still waiting to be opened; empty when none.
    const QString& HandedDocument() const { return m_handedDocument; }
    // The selected formula: showing its values, they are hidden again; otherwise its
    // variables are asked for (Cancel changes nothing) and the result is shown
    // (TessaroFormulas.cpp). Item 25 of the object menu.
    void CalculateFormula();
    // Stands in for the values dialog in tests: names in, "name:value" strings out; false
    // for Cancel.
    static void SetFormulaValuesHook(std::function<bool(const QStringList&, QStringList&)> hook);
    // "Set MathsCurve" (item 28 of the object menu): the settings dialog on the first
    // selected function curve of the page; its OK gives them back (TessaroCurves.cpp).
    void ShowCurveDialog();
    // Gives the first selected function curve of the page the settings and redraws.
    void ApplyToSelectedCurve(const QString& function, float xMin, float xMax, float xStep, float xZero, float yMin,
                              float yMax, float yStep, float yZero);
    // Stands in for running the curve dialog in tests: it gets the dialog to drive.
    static void SetCurveDialogHook(std::function<void(CMathsCurveSettingDlg&)> hook);

    // ---- object menu, tables and charts (TessaroObjectMenu.cpp) ----
    static constexpr int kObjectMenuTag = 100;
    static constexpr int kObjectSubmenuTag = 101;
    // The object menu at a point: the fixed items, then those the selection offers.
    void ShowNodeMenu(int x, int y) override;
    void BuildObjectMenu();
    void ShowObjectSubmenu(int itemId);
    void OnObjectMenu(int menuTag, int itemId);
    void HideObjectMenus();
    bool IsObjectMenuVisible() const;
    CVirMenu* ObjectMenu() const { return m_objectMenu.get(); }
    CVirMenu* ObjectSubmenu() const { return m_objectSubmenu.get(); }
    // The menus take the pointer first: kind 0 press, 1 move, 2 release. True when used.
    bool ObjectMenuPointer(int kind, int x, int y);
    void PaintObjectMenus(QPainter& p);
    // One rectangle and at least one line selected; the table replaces them.
    bool CanCombineTable();
    bool CombineTable();
    void ShowLinkDialog();
    void ShowAnimationDialog();
    void ToggleIncircle();
    void ToggleCircumcircle();
    void ShowChartOfSelection();
    void ShowTableDialog();
    // Edits a copy of the table, or a new one without.
    void ShowChartDialog(const DataTable* source);
    // The first selected chart takes a copy; without one a new chart is inserted.
    void ApplyChartSettings(const DataTable& table);
    // A tapped table cell: the font popup, size 11 and the editor inside the cell.
    void EditTableCell(int x, int y, int w, int h) override;
    // Runs the modal dialogs of the object menu and function buttons in tests: gets the
    // dialog instead of its exec() and returns its result.
    static void SetModalDialogHook(std::function<int(QDialog&)> hook);

    // ---- resource panel, links, media and dropped files (TessaroResources.cpp) ----
    // Kinds 1 to 4 of a dropped resource item: a picture, a text, a figure, a file.
    void DropResourceItem(int kind, const QImage* image, const QVariant& data, int x, int y);
    // The selection tool released over the visible panel hands the selection to it.
    bool DropOnResourcePanel(int x, int y);
    CResIndexDlg* ResourcePanel() const;
    void OpenLink(const QString& path) override;
    void OpenMedia(const QString& path, int left, int top, int right, int bottom) override;
    void OnPageChanged() override;
    void OpenLinkFile(const QString& path);
    void OpenMediaFile(const QString& path, const RectLTRB& rect);
    // Hands a link or file to the desktop when it is safe; refusals are shown.
    void OpenWithShellAsync(const QString& path);
    void DropResourceFile(const QString& path, int x, int y);
    // Files dropped from a file manager; true when the first one became a picture.
    bool OnDropFiles(const QStringList& paths);
    int GetVisibleWindowsMask() const;
    void ShowWindowsByMask(int mask);
    // Puts other player and viewer windows in place of the program's own (tests).
    static void SetMediaViewers(IMediaViewers* viewers);

    // ---- the video player, the document viewer and the dustbin (TessaroViewers.cpp) ----
    // The player and viewer windows; made on first use unless create is false.
    IMediaViewers* Viewers(bool create = true);
    // Shown while a selection is dragged; made hidden on first use.
    void ShowDustbin(bool show);
    // The select tool released over the visible dustbin deletes the selection.
    bool DropOnDustbin(int x, int y);
    CDustbinDlg* Dustbin() const;

    // ---- stroke order and pinyin (TessaroStrokes.cpp) ----
    // The pinyin picture of a text, made afresh from the table for every call.
    void RenderPhoneticText(std::unique_ptr<QImage>& out, const QString& text, int pinyinColor, int textColor,
                            int lineHeight) override;
    // The first selected stroke-order object takes a copy of the record.
    void SetStrokeCharacter(const IStrokeOrder& record);
    // Object-menu items 26 "Set Strokes" and 27 "Phoneticize".
    void ShowStrokeDialog();
    void PhoneticizeText();
    // Stands in for running the stroke dialog in tests: gets the dialog before it would show.
    static void SetStrokeDialogHook(std::function<void(CStrokeSettingDlg&)> hook);

    // What the window shows now.
    const QImage& FrontImage() const
    {
        const_cast<CTessaroDlg*>(this)->FinishFirstPicture();
        return m_front;
    }
    // Paints that put the front buffer on the screen so far.
    int FramesShown() const { return m_framesShown; }
    int FramesComposed() const { return m_framesComposed; }
    CMainToolBar* MainToolBar() const { return m_mainToolBar; }
    CDragImageHelper* DragHelper() const { return m_dragHelper.get(); }

    // ---- replaceable services (tests script them) ----
    // The program's message box: (text, button set) -> IDOK, IDYES, IDNO or IDCANCEL.
    static void SetMessageBoxHook(std::function<int(const QString&, int)> hook);
    // The system's Yes/No question: (text, caption) -> true for Yes.
    static void SetSystemQuestionHook(std::function<bool(const QString&, const QString&)> hook);
    // The file dialogs: (proposed, save) -> the chosen path, empty when cancelled.
    static void SetFileDialogHook(std::function<QString(const QString&, bool)> hook);
    // The filter that the open and save dialogs of the document file show.
    static QString DocumentDialogFilter();
    // The export dialogs: (proposed, Qt filter, selected filter out) -> the chosen path.
    static void SetExportDialogHook(std::function<QString(const QString&, const QString&, QString&)> hook);
    // Whether a mouse button is held anywhere on the desktop.
    static void SetButtonStateHook(std::function<bool()> hook);

    // ---- board events and keys (TessaroBoard.cpp, TessaroKeys.cpp) ----
    // One board event code (WM_BOARD_EVENT), from the server, the board's own keys or a
    // key chord: a page, pen colour, width, tool, zoom or window. Returns 0.
    int32_t OnBoardEvent(int32_t code, int32_t lParam = 0);
    // The one guard of the program: true when the previous guarded event is less than
    // 30 ms old. Every call becomes the previous guarded event.
    static bool IsKeyRepeat();
    static void ResetKeyRepeatGuard();
    // One report of the board's own keys, report id first.
    void OnBoardKeyReport(const QByteArray& report);
    // The program's keys before their window sees them: chords, the key ring and the
    // shortcuts. True when the key is consumed.
    bool PreTranslateMessage(QKeyEvent* e);
    void ShowNoticeBox();
    void ToggleResourcePanel();
    const CIntRingBuffer& KeyRing() const { return m_keyRing; }
    // The 15 keys that show the notice box.
    static const std::array<int, 15>& NoticeSequence();
    // The Windows key code of a key event (letters and digits as themselves), 0 for none.
    static int VirtualKeyOf(const QKeyEvent* e);
    // The digit 0 to 9 of a key's unshifted symbol, -1 for other keys.
    static int HeldDigitOf(const QKeyEvent* e);
    // Where the board's key reports come from; without a source the board keys stay off.
    static void SetBoardKeySource(std::function<std::unique_ptr<IHidBackend>()> source);
    BoardKeyReader* BoardKeys() const { return m_boardKeys.get(); }
    void RegisterRawBoardInput();
    // Maps the shown tool windows of this window again, so they stay above it.
    void RestackToolWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool IsProgramWindow(const QObject* object) const;
    bool IsDigitHeld(int digit) const { return (m_heldDigits >> digit) & 1u; }
    void RotateSelection(float angle);
    void ToggleTriangleFlag(int bit);
    std::unique_ptr<CVirMenu> m_objectMenu;
    std::unique_ptr<CVirMenu> m_objectSubmenu;
    QPointer<QProgressDialog> m_progress;
    // How often a notice or an exit held back (a handler's wait, a long work) looks again.
    static constexpr int kNoticeRetryMs = 50;
    // Exit asked for while a long work ran: asked once the work and what its end says are over.
    bool m_exitAfterWork = false;
    void AfterLongWork();
    // Un-iconifies the board and the long work's box, if any, and brings them to the front.
    void ShowBoardAgain();
    bool m_exiting = false;   // ExitApplication runs (its question, its save)
    bool m_autoSaveAfterWork = false;   // the autosave came due while a long work ran
    bool m_menuHasPointer = false;
    CIntRingBuffer m_keyRing{15};
    uint32_t m_heldDigits = 0;   // bit n: the key of digit n is down
    std::unique_ptr<BoardKeyReader> m_boardKeys;
    bool m_toolBarWaitsForWindow = false;
    int m_framesShown = 0;
    // Pages composed into the back buffer and shown on the window's picture.
    int m_framesComposed = 0;
    bool m_redrawWhenDrawn = false;   // a redraw came while the first picture was drawn ahead
    WindowMemoryWarmer m_windowMemory;
    bool m_hiddenSinceShown = false;
    bool m_painting = false;
    // Messages from other programs being handled: their senders wait for the answer.
    int m_handlingMessages = 0;
    std::optional<bool> m_desktopBlends;   // asked when first needed after each showing
    // The window takes an alpha channel, for a transparent page, and keeps it.
    void LetDesktopThrough();
    void RemakeNativeWindow();
    bool m_startUpPending = false;
    bool m_startUpFinished = false;
    std::function<void()> m_afterStartUp;
    // The board as it starts without a document: the last session's work or a start page.
    void StartWithoutDocument();
    // The page the board starts on without a document, as the settings choose it.
    void MakeStartPage();
    // Mapped while its first page is made, where that shows nothing wrong meanwhile.
    void ShowBeforeFirstPage();
    bool m_filledUntilFirstFrame = false;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The board looks the same with and without the keyboard: no repaint of the whole screen
    // as it gains or loses it.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
    bool event(QEvent* e) override;

private:
    void AddTrayIcon();
    void RemoveTrayIcon();
    // The end of every exit path once it is decided.
    void QuitProgram();
    // What the pointer or the text editor has in hand goes onto its page before an exit.
    void EndWorkInProgress();
    bool HasAutoSave() const;
    // The question about the last session's work at start: true when it was loaded.
    bool OfferAutoSave();
    // The same about the older autosave, set aside when a later one could not be written.
    bool OfferOlderAutoSave();
    // The autosave at path loaded after a Yes, as an open is: its first page now, the rest
    // on a worker once the board shows. One whose start cannot be read is set aside and
    // said (SayAutoSaveUnreadable); one whose later page cannot be read, when that is found.
    bool RestoreAutoSave(const QString& path);
    void SayAutoSaveUnreadable(const QString& path);
    // The autosave being read in parts after its restore.
    QString m_restoringAutoSave;
    // Set aside beside the autosave, as the first free one of AutoSave.damaged.inkd,
    // AutoSave.damaged-2.inkd, …, which no autosave replaces, no start offers and no exit
    // removes: the path it has now, empty when it could not be moved.
    QString SetAsideUnreadableAutoSave(const QString& path);
    // A notice over the board once it shows, or once the board it comes over is made if
    // it shows already; never into a stroke.
    void SayOverBoard(const QString& text);
    // Whether a box that comes by itself may come now: no handler's sender waits, no long
    // work's box is up, and no stroke or word is in hand.
    bool IsFreeForBox() const;
    bool AskSystemQuestion(const QString& text, const QString& caption);
    void SetAsideStaleAutoSave();
    void AutoSaveWritten(Written written);
    void TellAutoSaveNotice(const QString& text, bool failure);
    void ShowAutoSaveNotice(const QString& text, bool failure);
    // At exit, once the autosave runs.
    void RemoveAutoSaves();
    void OpenHandedDocument();
    // For what acts once an open's reading has settled: through the door input takes (a
    // moment, or the reading's box); true once settled, else retry runs again later.
    bool SettleReading(std::function<void()> retry);
    // Another program's hand-over that comes while an open is read acts once the reading has
    // settled, on the lesson then open; false when too many wait already.
    bool HandOverAfterReading(int32_t kind, const QByteArray& data);
    void DeliverHandOversAfterReading();
    std::vector<std::pair<int32_t, QByteArray>> m_handOversAfterReading;
    // Reading ends whose AfterReading has not run to its end yet.
    int m_readingEndsPending = 0;
    void RegisterWithServer();
    // Whether it made new buffers: a page of the old size is then to be composed again.
    bool EnsureBuffers();
    void RefreshCursor();
    bool AnyButtonDown() const;
    void SetClickThrough(bool on);
    void CommitActiveStroke();
    // A press and release within a few pixels while the text editor is open: it ends the
    // entry (and, with the text tool, opens a new box there) instead of writing ink.
    bool TapEndsTextEntry(int x, int y);
    // What such a tap does once the entry has ended: the text tool opens a new box there;
    // Select acts on the selection there as its press would, so a tap on another cell of a
    // table opens that cell's editor.
    void ContinueAfterEntryTap(int tool, int x, int y);
    bool HasSelectedText();
    // Ends what the pointer or a finger is drawing as a release would, before a tool change,
    // a change of the page or of the document, or a key that acts on the page.
    void EndPointerStroke() override;
    void TellAutoSaveNotice(const QString& text) override;
    // The text taken out for editing goes back to its place with the editor's words (none
    // deletes it) in the font of the entry; the text font of before the edit returns.
    void PutBackEditedText();
    // The release's end of a stroke, line, figure or motion path at (x, y); false for a tool
    // that drags nothing out.
    bool FinishDraggedOut(int tool, int x, int y);
    // A press beside what the pan tool picked up gives the tool back.
    void ReturnFromPickUp(int x, int y);
    void OnTouchEvent(QTouchEvent* e);

    // Input state
    int m_penDown = 0;
    PointI m_downPoint;
    PointI m_lastPoint;
    int m_pressedHit = 0;
    int m_hoverHit = 0;
    // The back buffer holds the page without the selected objects, for a handle drag.
    bool m_staticLayerShown = false;
    // The pointer has gone further than a tap from where it was pressed.
    bool m_movedFromDown = false;
    // The press came while the editor was open and the recogniser took the pointer.
    bool m_downInTextEntry = false;
    // Tool return
    int m_previousTool = ToolId::Curve;
    int m_panReturns = 0;
    int m_selectReturns = 0;
    int m_pickUpReturnTool = ToolId::Pan;
    uint32_t m_lastPenUpTick = 0;
    int m_touchSuppress = 0;
    uint32_t m_touchTick = 0;
    // A key that selects for a moment returns to the tool the teacher had before it.
    int m_selectReturnFlag = 0;
    uint32_t m_selectReturnTick = 0;
    int m_selectReturnTool = ToolId::Curve;
    int m_dblClickMark = 0;
    uint32_t m_dblClickTick = 0;
    unsigned m_gestureCounter = 0;

    InkoraSettings m_settings;
    QString m_autoSavePath;
    // From a failed autosave until one works; the box saying so is up.
    bool m_autoSaveFailing = false;
    bool m_autoSaveNoticeUp = false;
    QStringList m_arguments;
    bool m_documentOpened = false;
    bool m_quitRequested = false;
    QString m_handedDocument;
    bool m_clickThrough = false;

    TimerHost m_timers;
    QImage m_front;
    CTitleTip m_titleTip;
    QPointer<CMainToolBar> m_mainToolBar;
    QPointer<CCustomKeysDlg> m_customKeys;
    bool m_customKeysWaitForWindow = false;
    std::unique_ptr<CDragImageHelper> m_dragHelper;
    // The writing recorder's sound and the sound links' player, made at start-up.
    std::unique_ptr<CSoundRecorder> m_soundRecorder;
    std::unique_ptr<IMediaServices> m_mediaServices;
    void AttachMedia();
    void DetachMedia();
    QPointer<CResIndexDlg> m_resPanel;
    std::shared_ptr<IMediaViewers> m_viewers;
    QPointer<CDustbinDlg> m_dustbin;
    // Tool helpers, made on the first press of their tool.
    std::unique_ptr<LassoPath> m_lasso;
    std::unique_ptr<EraserRect> m_eraser;
    std::unique_ptr<CoverEraser> m_coverEraser;
    std::unique_ptr<CTrailList> m_trail;
    std::unique_ptr<CVirEdit> m_editor;
    // The text object taken off the page for editing, until its edit is committed; its
    // index among the page's objects, and the text font in use before the edit.
    std::unique_ptr<PenNode> m_editedText;
    int m_editedTextIndex = 0;
    FontSpec m_fontBeforeEdit;
    std::unique_ptr<IHWRecognizer> m_recognizer;
    std::unique_ptr<MessageEndpoint> m_endpoint;
    QSystemTrayIcon* m_tray = nullptr;
    // Popups and tool windows of the function buttons, made on first use and kept.
    QPointer<CPenPopup> m_lineWidthDlg;
    QPointer<CPenPopup> m_transparencyDlg;
    QPointer<CPenPopup> m_lineStyleDlg;
    QPointer<CPenPopup> m_colorDlg;
    QPointer<CMainMenuDlg> m_mainMenu;
    QPointer<CFontSettingDlg> m_fontDlg;
    std::unique_ptr<IPenAttributes> m_penAttributes;
    std::unique_ptr<ITextFontHost> m_fontHost;
};
