#pragma once
// The strip every resource category shows: equal cells in pages, one selected cell with a
// delete icon, and a drag that starts when the pointer leaves a pressed cell. The
// categories supply their items, the cell contents, loading, dragging and deleting.

#include "types.h"

#include <QImage>
#include <QMetaType>
#include <QPainter>
#include <QString>
#include <QVariant>

#include <memory>

class FileNode;
class PenNode;

// A figure handed over by value: the receiver clones it again before it goes on a page.
using ResFigure = std::shared_ptr<const PenNode>;
Q_DECLARE_METATYPE(ResFigure)

// What a category drags onto the page.
enum ResDragKind {
    ResDrag_Picture = 1,   // data: the picture file's full path
    ResDrag_Text = 2,      // data: the text line
    ResDrag_Figure = 3,    // data: a ResFigure
    ResDrag_File = 4,      // data: the file's full path
};

// The panel as its strips see it.
class IResIndexEvent {
public:
    virtual ~IResIndexEvent() = default;
    virtual void Refresh() {}
    // image is valid only during the call; data are values.
    virtual void OnItemDragged(int kind, const QImage* image, const QVariant& data)
    {
        (void)kind; (void)image; (void)data;
    }
    virtual void RefreshCursor() {}
    // The panel window's rectangle in screen coordinates.
    virtual RectLTRB GetOrigin() { return RectLTRB(); }
    // Where the pointer is, in screen coordinates.
    virtual PointI GetCursorPos();
    // A failure the user must hear of (a refused link, a set that could not be written).
    virtual void ReportError(const QString& text) { (void)text; }
    // Starts a tool program (no arguments); false with the reason when it did not start.
    virtual bool LaunchProgram(const QString& program, QString* error);
};

class CBaseRes {
public:
    CBaseRes();
    virtual ~CBaseRes();
    CBaseRes(const CBaseRes&) = delete;
    CBaseRes& operator=(const CBaseRes&) = delete;

    virtual void DrawItems(QPainter& dc);
    virtual void DrawItem(QPainter& dc, int index);
    virtual bool OnLButtonDown(int x, int y);
    virtual bool OnMouseMove(int x, int y);
    virtual bool OnLButtonUp(int x, int y);
    virtual int HitTest(int x, int y);
    virtual void Load();
    virtual void BeginDrag() {}
    virtual void SetRect(const RectLTRB& strip);
    virtual void DeleteItem(int index);
    virtual int GetCount() const = 0;

    void SetOwner(IResIndexEvent* sink, FileNode* document)
    {
        m_sink = sink;
        m_document = document;
    }
    void SetPath(const QString& path);
    const QString& GetPath() const { return m_path; }
    RectLTRB GetItemRect(int index) const;
    void NextPage();
    void PrevPage();

    int GetSelected() const { return m_selected; }
    void SetSelected(int index) { m_selected = index; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetLastVisible() const { return m_lastVisible; }
    int GetItemsPerPage() const { return m_itemsPerPage; }
    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    const RectLTRB& GetStripRect() const { return m_stripRect; }
    bool IsPressed() const { return m_pressed; }
    bool DragStarted() const { return m_dragStarted; }
    // The delete zone of a cell: 20 x 20, 5 pixels in from its bottom-right corner.
    static RectLTRB DeleteZone(const RectLTRB& cell)
    {
        return RectLTRB(cell.right - 25, cell.bottom - 25, cell.right - 5, cell.bottom - 5);
    }

protected:
    virtual void RemoveRecord(int index) = 0;
    void RestartPaging();
    void DrawFrame(QPainter& dc, int index);
    void Notify() { if (m_sink) m_sink->Refresh(); }

    IResIndexEvent* m_sink = nullptr;
    FileNode* m_document = nullptr;
    RectLTRB m_stripRect;
    RectLTRB m_pressedCellRect;
    int m_pressedIndex = -1;
    PointI m_pressPoint;
    PointI m_lastPoint;
    bool m_pressed = false;
    int m_itemsPerPage = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_firstVisible = 0;
    int m_lastVisible = -1;
    int m_selected = -1;
    bool m_dragStarted = false;
    QString m_path;
    QImage m_deleteIcon;
};

// A cell-sized white card with the file's desktop icon and a name under it.
QImage RenderIconCard(int cellWidth, int cellHeight, const QString& iconFile, const QString& label, float points,
                      int labelLeft);
