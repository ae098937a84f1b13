#pragma once
// A resource item dragged onto the page: its picture follows the pointer in a square over a
// frozen copy of the window, and on release the item goes to the IDragEvent sink.

#include <QImage>
#include <QVariant>

#include <functional>

class QWidget;

class IDragEvent {
public:
    virtual ~IDragEvent() = default;
    // image is the helper's copy, valid only during the call; data travels unchanged.
    virtual void OnDrop(int kind, const QImage* image, const QVariant& data, int x, int y)
    {
        (void)kind; (void)image; (void)data; (void)x; (void)y;
    }
};

class CDragImageHelper {
public:
    // present shows a composed frame on the owner window; without it the frame is only kept.
    CDragImageHelper(QWidget* owner, IDragEvent* sink, std::function<void(const QImage&)> present = {});
    ~CDragImageHelper();

    void SetImageSize(int edge) { m_imageSize = edge; }
    int GetImageSize() const { return m_imageSize; }

    // Starts a drag (replacing one in progress); a null image drags without a picture.
    // Returns the frozen copy of the window.
    QImage BeginDrag(int kind, const QImage* image, const QVariant& data);
    // Shows the picture centred on the point; false without a drag or a picture.
    bool DragTo(int x, int y);
    // Hands the item to the sink and ends the drag; false (calling nothing) without a drag
    // or a picture.
    bool Drop(int x, int y);
    // Ends a drag without a drop.
    void EndDrag();

    bool IsDragging() const { return m_dragging; }
    int GetKind() const { return m_kind; }
    const QImage& Background() const { return m_background; }
    // The last frame DragTo composed (tests).
    const QImage& LastFrame() const { return m_frame; }
    // The frame for a pointer at (x, y): the frozen window with the picture's square.
    QImage Compose(int x, int y) const;

private:
    void Release();

    QWidget* m_owner;
    IDragEvent* m_sink;
    std::function<void(const QImage&)> m_present;
    QImage m_image;
    bool m_hasImage = false;
    QImage m_background;
    QImage m_frame;
    bool m_dragging = false;
    int m_kind = 0;
    int m_imageSize = 100;
    QVariant m_data;
};
