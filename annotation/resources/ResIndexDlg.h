#pragma once
// The resource panel's window and its classification popups.

#include "MenuDlg.h"
#include "LayeredWindow.h"
#include "ResIndex.h"

#include <QCursor>

#include <functional>

class CResClassifyDlg;
class CSubResClassify;

// What the panel needs of the main window.
struct ResPanelHost {
    // An item drag starts; the picture is copied during the call.
    std::function<void(int kind, const QImage* image, const QVariant& data)> beginDrag;
    // The pointer of a running item drag, in screen coordinates.
    std::function<void(QPoint global)> dragTo;
    // The release of an item drag over the page (screen coordinates).
    std::function<void(QPoint global)> drop;
    // The release of an item drag anywhere else.
    std::function<void()> cancelDrag;
    // A message for the user.
    std::function<void(const QString&)> showError;
    // Whether an item drag is running.
    std::function<bool()> isDragging;
    // Starts a tool program; false with the reason when it did not start.
    std::function<bool(const QString& program, QString* error)> launchTool;
};

class CResIndexDlg : public LayeredWindow, public CResIndex {
    Q_OBJECT
public:
    CResIndexDlg(QWidget* parent, FileNode* document, ResPanelHost host);
    ~CResIndexDlg() override;

    void OnItemDragged(int kind, const QImage* image, const QVariant& data) override;
    void RefreshCursor() override;
    RectLTRB GetOrigin() override { return GetWindowRect(); }
    void OnCategoryButton(int x, int y, int type) override;
    void ReportError(const QString& text) override;
    bool LaunchProgram(const QString& program, QString* error) override;
    // The release point of a selection dropped on the panel (screen coordinates).
    PointI GetCursorPos() override { return m_hasDropPoint ? m_dropPoint : IResIndexEvent::GetCursorPos(); }
    void DropSelectionAt(PageNode* page, QPoint global);
    void ShowClassifyPopup(int x, int y, int type);
    CResClassifyDlg* ClassifyPopup() const { return m_classifyPopup; }
    // Whether the panel is handing its pointer to an item drag.
    bool IsItemDragging() const { return m_itemDrag; }

protected:
    void Present(const QImage& picture) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    ResPanelHost m_host;
    CResClassifyDlg* m_classifyPopup = nullptr;
    bool m_itemDrag = false;
    bool m_hasDropPoint = false;
    PointI m_dropPoint;
};

class CResClassifyDlg : public CMenuDlg {
    Q_OBJECT
public:
    explicit CResClassifyDlg(CResIndexDlg* panel);

    void Fill(int type);
    void FillImage() { Fill(Res_Image); }
    void FillText() { Fill(Res_Text); }
    void FillCustom() { Fill(Res_Custom); }
    void FillDiscipline() { Fill(Res_VirtualClass); }
    void Layout() override;
    void OnItem(int menuTag, int itemId) override;
    void OnKillFocus() override;
    void ShowSubPopup(QPoint at, const QString& folder);
    CSubResClassify* SubPopup() const { return m_subPopup; }
    int GetType() const { return m_type; }
    const QString& LastPath() const { return m_lastPath; }
    // The folder behind an item: its real name, also for a title cut at a dot.
    QString ItemPath(const QString& root, const QString& text) const;

private:
    CResIndexDlg* m_panel;
    CSubResClassify* m_subPopup = nullptr;
    QString m_imageRoot, m_textRoot, m_disciplineRoot, m_customRoot;
    QString m_currentRoot;
    QString m_lastPath;
    int m_type = 0;
    // Real folder names behind the shown titles, by item id.
    QHash<int, QString> m_realNames;
};

class CSubResClassify : public CMenuDlg {
    Q_OBJECT
public:
    explicit CSubResClassify(CResClassifyDlg* parent);

    void Fill(int type, const QString& folder);
    void Layout() override;
    void OnItem(int menuTag, int itemId) override;
    void OnKillFocus() override;
    const QString& Folder() const { return m_folder; }
    QString RealName(int itemId) const { return m_realNames.value(itemId); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CResClassifyDlg* m_parentPopup;
    QString m_folder;
    QHash<int, QString> m_realNames;
};

// The panel's drag cursor: an arrow carrying a sheet, drawn by the program.
QCursor ResDragCursor();

// Titles and real names of a folder's subfolders, and its ".txt" files without extension.
struct ResFolderEntry {
    QString title;
    QString name;
    bool hasSubfolders = false;
};
QList<ResFolderEntry> ResSubfolders(const QString& folder);
QStringList ResFilesWithExtension(const QString& folder, const QString& extension);
