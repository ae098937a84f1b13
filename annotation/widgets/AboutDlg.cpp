#include "AboutDlg.h"

#include "Clock.h"
#include "Folders.h"
#include "SkinImage.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CAboutDlg::CAboutDlg(QWidget* parent)
    : LayeredWindow(parent, Qt::Dialog),
      m_picture(LoadSkinImage(ProgramFolder() + QStringLiteral("/UI/Icon/AboutDlg.png")))
{
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
}

void CAboutDlg::OnInitDialog()
{
    const QSize size = m_picture.isNull() ? kPlainSize : m_picture.size();
    const QSize screen = ScreenSize();
    const int left = (screen.width() - size.width()) / 2;
    const int top = (screen.height() - size.height()) / 2;
    MoveWindow(RectLTRB(left, top, left + size.width(), top + size.height()));
    Present();
}

void CAboutDlg::Present()
{
    QImage frame = NewFrame();
    if (frame.isNull())
        return;
    {
        QPainter g(&frame);
        if (!m_picture.isNull()) {
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(QRect(0, 0, width(), height()), m_picture);
        } else {
            // Nothing to show but a box that can be closed.
            g.setPen(QPen(QColor(120, 120, 120), 1));
            g.setBrush(QColor(245, 245, 245));
            g.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
        }
    }
    LayeredWindow::Present(frame);
}

int CAboutDlg::DoModal()
{
    OnInitDialog();
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    hide();
    return 1;
}

void CAboutDlg::EndDialog()
{
    hide();
    if (m_loop)
        m_loop->quit();
}

void CAboutDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        EndDialog();
}

void CAboutDlg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        EndDialog();
        return;
    }
    LayeredWindow::keyPressEvent(e);
}

void CAboutDlg::closeEvent(QCloseEvent* e)
{
    EndDialog();
    e->accept();
}
