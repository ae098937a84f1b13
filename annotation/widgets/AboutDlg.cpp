/*
 * Shows the about box as a layered, application-modal window. The constructor loads the picture,
 * OnInitDialog sizes and centres the window and paints it once through Present, and DoModal runs a
 * local event loop until EndDialog quits it. A click, Esc or a close request all end through
 * EndDialog.
 */
#include "AboutDlg.h"

#include "Clock.h"
#include "Folders.h"
#include "Language.h"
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
    // Without the picture the box is 420 by 260; on a 1920 by 1080 screen it sits at left 750, top
    // 410.
    const QSize size = m_picture.isNull() ? kPlainSize : m_picture.size();
    const QSize screen = ScreenSize();
    const int left = (screen.width() - size.width()) / 2;
    const int top = (screen.height() - size.height()) / 2;
    MoveWindow(RectLTRB(left, top, left + size.width(), top + size.height()));
    Present();
}

void CAboutDlg::Present()
{
    // A null frame from NewFrame leaves the window unpainted.
    QImage frame = NewFrame();
    if (frame.isNull())
        return;
    {
        // The painter is scoped so that it ends before the frame goes to LayeredWindow::Present.
        QPainter g(&frame);
        if (!m_picture.isNull()) {
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(QRect(0, 0, width(), height()), m_picture);
        } else {
            // Nothing to show but a box that can be closed.
            g.setPen(QPen(QColor(120, 120, 120), 1));
            g.setBrush(QColor(245, 245, 245));
            // The half-pixel offset puts the 1-pixel border on whole pixels inside the window's
            // edge.
            g.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
        }
        const QFont* language = GetLanguageFont();
        // A fixed family stands in when the language gives no font.
        QFont body = language ? *language : QFont(QStringLiteral("DejaVu Sans"));
        body.setPixelSize(15);
        g.setFont(body);
        g.setPen(QColor(20, 30, 50));
        // The description fills a band 80 pixels tall from y 130 with 30-pixel side margins; the
        // hint sits 40 pixels above the bottom.
        g.drawText(QRectF(30, 130, width() - 60, 80), Qt::AlignLeft | Qt::TextWordWrap, Description());
        body.setPixelSize(12);
        g.setFont(body);
        g.setPen(QColor(110, 120, 140));
        g.drawText(QRectF(30, height() - 40, width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, CloseHint());
    }
    LayeredWindow::Present(frame);
}

QString CAboutDlg::Description()
{
    return GetLanguageText(328, QStringLiteral("Interactive whiteboard annotation: pages, pens, figures and the "
                                               "writing recorder for the classroom board."));
}

QString CAboutDlg::CloseHint()
{
    return GetLanguageText(329, QStringLiteral("Click anywhere to close."));
}

int CAboutDlg::DoModal()
{
    OnInitDialog();
    show();
    raise();
    activateWindow();
    // The local loop blocks the caller until EndDialog quits it; outside this run m_loop is null,
    // so EndDialog only hides.
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    hide();
    // The result is 1 however the box was closed.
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
    // Ending the loop here lets DoModal return when the window is closed.
    EndDialog();
    e->accept();
}
