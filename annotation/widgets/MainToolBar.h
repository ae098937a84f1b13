#pragma once
// The annotation program's main toolbar: buttons laid out from "MainToolBar.xml", group
// buttons that open further buttons inside the bar, function ids posted to the main
// window, docking at the screen edges, and a small logo in desktop state.

#include "MyDialogEx.h"
#include "VirToolBar.h"

#include <QPointer>

#include <functional>

// Receiver of a button dragged out of a bar (kind 6 from the main toolbar).
class IButtonDragHost {
public:
    virtual ~IButtonDragHost() = default;
    virtual void BeginDrag(int kind, const QImage& image, int id) = 0;
    virtual void DragTo(QPoint globalPos) = 0;
    virtual void DropAt(QPoint globalPos) = 0;
    virtual void EndDrag() = 0;
};

class CMainToolBar : public CMyDialogEx, public CVirToolBar {
    Q_OBJECT
public:
    static constexpr int kGroupIds[] = {10, 20, 30, 60, 70, 80, 100, 110, 130, 131};
    static constexpr int kBoardDesktopToggle = 122;

    // functionTarget receives a FunctionButtonEvent for every click.
    explicit CMainToolBar(QWidget* parent = nullptr, QObject* functionTarget = nullptr);
    ~CMainToolBar() override;

    // Loads the layout, places the window and starts the poll; the dialog's start-up.
    void OnInitDialog();

    void ToggleAutoHide();
    bool IsAutoHide() const { return m_state == 1; }
    void SetDocked(int moveMode) { m_moveMode = moveMode; }
    void SetDragHost(IButtonDragHost* host) { m_dragHost = host; }
    void SetFunctionTarget(QObject* target) { m_target = target; }

    // IBtEvent and the bar as this toolbar implements them.
    void OnButtonDown(int id) override { CVirToolBar::OnButtonDown(id); }
    void OnButtonClick(int id) override;
    void OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect) override;
    const QImage* GetNormalBackImage(int) override { return nullptr; }
    const QImage* GetSelectedBackImage(int) override { return Backdrop(m_selectedBk); }
    const QImage* GetDownBackImage(int) override { return Backdrop(m_downBk); }
    const QImage* GetDisabledBackImage(int) override { return Backdrop(m_disabledBk); }
    int LoadLayout(const QString& path) override;
    void Paint(QPainter& painter) override;
    virtual void Relayout();

    // Opens the group's buttons in the bar; an id without a group closes the open group.
    int OpenGroup(const QString& layoutPath, int groupId);
    static bool IsGroupId(int id);
    // Width of the bar for n open group buttons.
    static int BarWidth(int groupButtons);

    const QString& GetLayoutPath() const { return m_layoutPath; }
    void SetLayoutPath(const QString& path) { m_layoutPath = path; }
    // Where the layout is written back: the per-user data folder, never the program folder.
    static QString UserLayoutPath();
    // The pictures the bar shows first, decoded on a worker while the program starts.
    static void PreloadImages();
    int IsButtonPressed() const { return m_buttonPressed; }
    int GetMoveMode() const { return m_moveMode; }

    // The poll of the main toolbar (1000 ms), callable by tests.
    void OnPollTimer();
    // In board state the bar docks at an edge but never slides away.
    void OnWatchTick() override;
    // Whether a presentation slide show is on screen; none is known on this platform.
    static void SetSlideShowProbe(std::function<bool()> probe);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    static const QImage* Backdrop(const QImage& image) { return image.isNull() ? nullptr : &image; }
    void ReadButtons(const class CXmlNodeWrapper& parent, const QString& imageFolder, bool custom);
    void SaveLayoutCopy(class CXmlDocumentWrapper& doc);
    void DragButtonOut();
    void EndOfWindowDrag(QPoint globalCursor);
    void OnKillFocus();

    QString m_layoutPath;
    int m_state = 1;
    QPoint m_pressPoint;
    int m_buttonPressed = 0;
    int m_moveMode = 0;
    bool m_draggingOut = false;
    QImage m_logo, m_selectedBk, m_normalBk, m_downBk, m_disabledBk;
    QPointer<QObject> m_target;
    IButtonDragHost* m_dragHost = nullptr;
    QTimer m_pollTimer;
};
