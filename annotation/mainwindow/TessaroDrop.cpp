// Drags onto the page: items from the resource library, keys dragged off the custom-key
// bar and buttons dragged off the main toolbar. The bars keep the pointer while a button is
// dragged out of them and forward its moves and release here in screen coordinates; the
// picture follows the pointer over a frozen copy of this window until the drop.
#include "TessaroDlg.h"

#include "CustomKeysDlg.h"

// The kinds of dragged items.
enum DragKind {
    kDragPicture = 1,      // image
    kDragText = 2,         // text snippet (data: the string)
    kDragObject = 3,       // ready-made object (data: the object)
    kDragFile = 4,         // resource library file (data: the path)
    kDragCustomKey = 5,    // a key dragged off the custom-key bar (data: its id)
    kDragToolButton = 6,   // a main-toolbar button dragged onto the page (data: its id)
};

void CTessaroDlg::BeginDrag(int kind, const QImage* image, const QVariant& data)
{
    if (!m_dragHelper) {
        m_dragHelper = std::make_unique<CDragImageHelper>(this, this, [this](const QImage& frame) {
            ShowOnWindow(frame, frame.rect(), IsLayered());
        });
    }
    switch (kind) {
    case kDragPicture:
    case kDragObject:
        m_dragHelper->SetImageSize(200);
        break;
    case kDragText:
    case kDragCustomKey:
    case kDragToolButton:
        if (image)
            m_dragHelper->SetImageSize(image->width());
        break;
    default:
        break;   // a file keeps the size of the last drag
    }
    m_dragHelper->BeginDrag(kind, image, data);
}

void CTessaroDlg::BeginDrag(int kind, const QImage& image, int id)
{
    BeginDrag(kind, &image, QVariant(id));
}

void CTessaroDlg::DragTo(QPoint globalPos)
{
    if (!m_dragHelper)
        return;
    const QPoint at = mapFromGlobal(globalPos);
    m_dragHelper->DragTo(at.x(), at.y());
}

void CTessaroDlg::DropAt(QPoint globalPos)
{
    if (!m_dragHelper)
        return;
    const QPoint at = mapFromGlobal(globalPos);
    if (!m_dragHelper->Drop(at.x(), at.y()))
        EndDrag();
}

void CTessaroDlg::EndDrag()
{
    if (!m_dragHelper || !m_dragHelper->IsDragging())
        return;
    m_dragHelper->EndDrag();
    // The drag's frames showed the picture over the page: the page comes back.
    Redraw();
}

void CTessaroDlg::OnDrop(int kind, const QImage* image, const QVariant& data, int x, int y)
{
    switch (kind) {
    case kDragPicture:
    case kDragText:
    case kDragObject:
    case kDragFile:
        DropResourceItem(kind, image, data, x, y);
        break;
    case kDragCustomKey:
        if (m_customKeys)
            m_customKeys->HideKey();
        Redraw();
        break;
    case kDragToolButton:
        // A button dropped before the bar was made still joins it.
        FinishStartUp();
        if (m_customKeys)
            m_customKeys->ShowKey(data.toInt());
        Redraw();
        break;
    default:
        break;
    }
}
