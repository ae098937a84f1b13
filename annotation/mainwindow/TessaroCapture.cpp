// The screen-camera toolbar and the capture overlay: created on first use, kept for the
// program's life, found again among the main window's children.
#include "TessaroDlg.h"

#include "CaptureToolBar.h"
#include "ScreenCapture.h"

namespace {

// The main window as the overlay sees it: the cut goes onto the current page.
class CaptureHost : public ICaptureHost {
public:
    explicit CaptureHost(CTessaroDlg& window) : m_window(window) {}

    bool IsMainWindowVisible() override { return m_window.isVisible(); }

    void InsertCapturedImage(const QImage& image, const RectLTRB& rect) override
    {
        // The overlay covers the screen; the page lies in the main window.
        const QPoint origin = m_window.mapToGlobal(QPoint(0, 0));
        RectLTRB onPage = rect;
        onPage.OffsetRect(-origin.x(), -origin.y());
        m_window.InsertImageObject(&image, onPage);
        m_window.Redraw();
    }

private:
    CTessaroDlg& m_window;
};

} // namespace

void CTessaroDlg::RunCaptureFunction(int id)
{
    if (id == 84) {
        auto* bar = findChild<CCameraToolBarDlg*>(QString(), Qt::FindDirectChildrenOnly);
        if (!bar) {
            bar = new CCameraToolBarDlg(this, this);
            bar->OnInitDialog();
        }
        ShowBelowButton(bar, 84);
        bar->Redraw();
        return;
    }
    auto* camera = findChild<CCameraDlg*>(QString(), Qt::FindDirectChildrenOnly);
    if (!camera) {
        camera = new CCameraDlg(this, std::make_unique<CaptureHost>(*this));
        camera->hide();
    }
    if (id >= 160 && id <= 162) {
        camera->SetMode(id - 160);
        camera->Start();
    } else if (id == 163 || id == 164) {
        camera->ToggleCaptureFlag();
    }
}
