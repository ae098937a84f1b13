#pragma once
// Callback interfaces through which objects and pages report to their host. Every
// operation has a default that does nothing, so a host overrides only what it serves.

#include <QImage>
#include <QString>

#include <memory>

// The shared do-nothing default of the callbacks without arguments.
void EmptyHandler();

class IPenEventHandler {
public:
    virtual ~IPenEventHandler() = default;
    // kind 1 rotate, 2 move, 4 scale.
    virtual void OnNodeTransformed(int kind, float dx, float dy, float sx, float sy, float angle)
    {
        (void)kind; (void)dx; (void)dy; (void)sx; (void)sy; (void)angle;
    }
    virtual void Redraw() { EmptyHandler(); }
    virtual void ShowNodeMenu(int x, int y) { (void)x; (void)y; }
    virtual void OpenLink(const QString& path) { (void)path; }
    virtual void OpenMedia(const QString& path, int left, int top, int right, int bottom)
    {
        (void)path; (void)left; (void)top; (void)right; (void)bottom;
    }
    virtual void SaveUndoState() { EmptyHandler(); }
    virtual void RenderStaticLayer() { EmptyHandler(); }
    virtual void RenderSelectedLayer() { EmptyHandler(); }
    virtual void SetMotionRunning(int running) { (void)running; }
    virtual void EditTableCell(int x, int y, int w, int h) { (void)x; (void)y; (void)w; (void)h; }
    virtual void RenderPhoneticText(std::unique_ptr<QImage>& out, const QString& text, int pinyinColor,
                                    int textColor, int lineHeight)
    {
        (void)out; (void)text; (void)pinyinColor; (void)textColor; (void)lineHeight;
    }
};
