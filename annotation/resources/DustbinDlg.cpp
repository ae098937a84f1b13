#include "DustbinDlg.h"

#include "Clock.h"
#include "DrawingHelpers.h"
#include "Folders.h"
#include "SkinImage.h"

#include <QEvent>
#include <QPainter>

CDustbinDlg::CDustbinDlg(QWidget* parent)
    : LayeredWindow(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      m_icon(LoadSkinImage(ProgramFolder() + QStringLiteral("/UI/Icon/DustbinDlg.png")))
{
    setWindowTitle(QStringLiteral("Dustbin"));
    // Shown during a drag on the page: it must not take the focus from the page.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

RectLTRB CDustbinDlg::PlaceFor(QSize screen, QSize icon)
{
    const int left = screen.width() - icon.width() - 5;
    const int top = screen.height() - icon.height() - 5;
    return RectLTRB(left, top, left + icon.width(), top + icon.height());
}

void CDustbinDlg::OnInitDialog()
{
    // Without its picture the bin is a 64-pixel square of its own drawing.
    const QSize icon = m_icon.isNull() ? QSize(64, 64) : m_icon.size();
    MoveWindow(PlaceFor(ScreenSize(), icon));
    Render();
}

void CDustbinDlg::Render()
{
    QImage frame = NewFrame();
    if (frame.isNull())
        return;
    {
        QPainter g(&frame);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_icon.isNull()) {
            g.drawImage(QRect(0, 0, width(), height()), m_icon);
        } else {
            g.setPen(QPen(QColor(60, 60, 60), 3));
            g.setBrush(QColor(200, 200, 200, 230));
            g.drawRoundedRect(QRectF(8, 12, width() - 16, height() - 16), 6, 6);
        }
    }
    Present(frame);
}

bool CDustbinDlg::event(QEvent* e)
{
    // Losing the focus hides it.
    if (e->type() == QEvent::WindowDeactivate && isVisible())
        hide();
    return LayeredWindow::event(e);
}
