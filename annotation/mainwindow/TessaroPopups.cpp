// The popups under the toolbar buttons, the font popup with the text-font setters, and the
// document's multi-select file dialogs.
#include "TessaroDlg.h"

#include "CaptureToolBar.h"
#include "Clock.h"
#include "ColorPopup.h"
#include "FileFilters.h"
#include "FontSettingDlg.h"
#include "LineStylePopup.h"
#include "MainMenuDlg.h"
#include "PenPopup.h"
#include "VirEdit.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>

namespace {

std::function<QStringList(const QString&, const QString&)>& FilesDialogHook()
{
    static std::function<QStringList(const QString&, const QString&)> hook;
    return hook;
}
std::function<bool(Color&)>& ColorDialogHook()
{
    static std::function<bool(Color&)> hook;
    return hook;
}

// The document's attribute commands as the pen popups see them.
class WindowPenAttributes : public IPenAttributes {
public:
    explicit WindowPenAttributes(CTessaroDlg& w) : m_w(w) {}
    void SetLineWidth(float width) override { m_w.SetLineWidth(width); SelectionStep(); }
    void SetAlphaOfSelected(int percent) override { m_w.SetAlphaOfSelected(percent); SelectionStep(); }
    void ApplyDashKind(int kind) override { m_w.ApplyDashKind(kind); SelectionStep(); }
    void ApplyCapKind(int kind) override { m_w.ApplyCapKind(kind); SelectionStep(); }
    void SetPenColor(Color colour) override { m_w.SetPenColor(colour); SelectionStep(); }
    void SetFillColor(Color colour) override { m_w.SetFillColor(colour); SelectionStep(); }
    void SetTextureOfSelected(const QImage* image) override { m_w.SetTextureOfSelected(image); SelectionStep(); }
    void SetImageOfSelected(const QImage* image) override { m_w.SetImageOfSelected(image); SelectionStep(); }
    bool AskColor(Color& chosen) override
    {
        if (ColorDialogHook())
            return ColorDialogHook()(chosen);
        const QColor c = QColorDialog::getColor(QColor(0, 0, 0), nullptr);
        if (!c.isValid())
            return false;
        chosen = Color(255, c.red(), c.green(), c.blue());
        return true;
    }
    QStringList AskObjectFiles(const QString& folder, const QString& filter) override
    {
        return m_w.AskObjectFiles(folder, filter);
    }
    std::unique_ptr<QImage> ReadPicture(const QString& path) override
    {
        const std::optional<QImage> picture = m_w.ReadPictureFile(path, false);
        if (!picture || picture->isNull())
            return nullptr;
        return std::make_unique<QImage>(*picture);
    }

private:
    // What a popup changes on the selection is an undo step of its own; without one it
    // only sets the pen for what comes next.
    void SelectionStep()
    {
        if (m_w.CountSelected() > 0)
            m_w.SaveUndoStep();
    }

    CTessaroDlg& m_w;
};

// The main window's font setters and recognizer as the font popup sees them.
class WindowTextFontHost : public ITextFontHost {
public:
    explicit WindowTextFontHost(CTessaroDlg& w) : m_w(w) {}
    void SetFontFamily(const QString& family) override { m_w.SetFontFamily(family); }
    void SetFontSize(float size) override { m_w.SetFontSize(size); }
    void SetFontBold(int on) override { m_w.SetFontBold(on); }
    void SetFontItalic(int on) override { m_w.SetFontItalic(on); }
    void SetRecognizerLanguage(const QString& name) override { m_w.SetRecognizerLanguage(name); }
    int ListRecognizerNames(QStringList& names) override { return m_w.ListRecognizerNames(names); }
    QString RecognizerLanguage() override { return m_w.Settings().RecLanguage; }
    void EndTextEntry() override
    {
        m_w.CommitTextInput();
        m_w.SetTool(ToolId::Select);
    }
    void ShowKeyboard() override { m_w.ShowTextKeyboard(); }
    void ActivateMainWindow() override
    {
        m_w.activateWindow();
        m_w.setFocus();
    }

private:
    CTessaroDlg& m_w;
};

} // namespace

void CTessaroDlg::SetFilesDialogHook(std::function<QStringList(const QString&, const QString&)> hook)
{
    FilesDialogHook() = std::move(hook);
}
void CTessaroDlg::SetColorDialogHook(std::function<bool(Color&)> hook)
{
    ColorDialogHook() = std::move(hook);
}

IPenAttributes* CTessaroDlg::PenAttributes()
{
    if (!m_penAttributes)
        m_penAttributes = std::make_unique<WindowPenAttributes>(*this);
    return m_penAttributes.get();
}

ITextFontHost* CTessaroDlg::TextFontHost()
{
    if (!m_fontHost)
        m_fontHost = std::make_unique<WindowTextFontHost>(*this);
    return m_fontHost.get();
}

// ---- popups below their buttons ----

QPoint CTessaroDlg::KeepOnScreen(QPoint origin, QSize size, const QRect& screen)
{
    const int right = screen.left() + screen.width() - size.width();
    const int bottom = screen.top() + screen.height() - size.height();
    return {std::max(screen.left(), std::min(origin.x(), right)), std::max(screen.top(), std::min(origin.y(), bottom))};
}

QPoint CTessaroDlg::PlaceOffBar(const QRect& buttons, int x, QSize size, const QRect& screen)
{
    int top = buttons.top() + buttons.height();
    if (top + size.height() > screen.top() + screen.height() && buttons.top() - size.height() >= screen.top())
        top = buttons.top() - size.height();
    return KeepOnScreen(QPoint(x - size.width() / 2, top), size, screen);
}

QPoint CTessaroDlg::PlaceBelowButton(QSize size, int buttonId, bool clearOfBar) const
{
    QRect buttons;
    int middle = 0;
    if (m_mainToolBar) {
        // A button of the bar's second row must stay reachable under a popup of the first.
        const RectLTRB bar = m_mainToolBar->GetWindowRect();
        auto take = [&](const auto& list) {
            if (clearOfBar)
                return;
            for (const auto& b : list)
                if (b->IsVisible() && !b->GetRect().IsRectEmpty()) {
                    const RectLTRB& r = b->GetRect();
                    buttons |= QRect(bar.left + r.left, bar.top + r.top, r.Width(), r.Height());
                }
        };
        take(m_mainToolBar->FixedButtons());
        take(m_mainToolBar->CustomButtons());
        if (buttons.isEmpty())
            buttons = QRect(bar.left, bar.top, bar.Width(), bar.Height());
        const RectLTRB button = m_mainToolBar->GetButtonRect(buttonId);
        // A button of a closed group is not on the bar: the bar's middle stands for it.
        middle = button.IsRectEmpty() ? buttons.center().x() : bar.left + (button.left + button.right) / 2;
    }
    return PlaceOffBar(buttons, middle, size, QRect(QPoint(0, 0), ScreenSize()));
}

void CTessaroDlg::ShowBelowButton(QWidget* popup, int buttonId)
{
    // The frame a window manager adds counts as part of the window.
    popup->move(PlaceBelowButton(popup->frameGeometry().size().expandedTo(popup->size()), buttonId));
    popup->show();
    popup->raise();
    popup->activateWindow();
}

void CTessaroDlg::PlaceFontDialog()
{
    if (!m_fontDlg)
        return;
    const int button = m_mainToolBar && !m_mainToolBar->GetButtonRect(62).IsRectEmpty() ? 62 : 60;
    // Clear of the whole bar, not only of its buttons: the window stays open while the bar is
    // used, and the bar, raised on every click, would hide the upper part of its caption.
    m_fontDlg->move(
        PlaceBelowButton(m_fontDlg->frameGeometry().size().expandedTo(m_fontDlg->size()), button, true));
}

void CTessaroDlg::ShowPopup(int functionId)
{
    if (functionId == 170) {
        if (!m_mainMenu)
            m_mainMenu = new CMainMenuDlg(this, this, [this](const QString& name) { ChangeLanguage(name); });
        m_mainMenu->Popup();
        ShowBelowButton(m_mainMenu, 170);
        m_mainMenu->Render();
        return;
    }
    QPointer<CPenPopup>* slot = functionId == 132 ? &m_lineWidthDlg
                                : functionId == 133 ? &m_lineStyleDlg
                                : functionId == 135 ? &m_colorDlg
                                : functionId == 136 ? &m_transparencyDlg
                                                    : nullptr;
    if (!slot)
        return;
    if (!*slot) {
        CPenPopup* popup = nullptr;
        switch (functionId) {
        case 132: popup = new CLineWidthDlg(this, PenAttributes()); break;
        case 133: popup = new CLineStyleDlg(this, PenAttributes()); break;
        case 135: popup = new CColorSettingDlg(this, PenAttributes()); break;
        default: popup = new CTransparenceSettingDlg(this, PenAttributes()); break;
        }
        popup->OnInitDialog();
        *slot = popup;
    }
    ShowBelowButton(*slot, functionId);
    (*slot)->Render();
}

QList<QWidget*> CTessaroDlg::OpenPopups() const
{
    QList<QWidget*> open;
    auto add = [&open](QWidget* w) {
        if (w && w->isVisible())
            open << w;
    };
    // The language submenu first: it lies above its menu.
    if (m_mainMenu)
        add(m_mainMenu->GetLanguageMenu());
    add(m_mainMenu);
    add(m_lineWidthDlg);
    add(m_lineStyleDlg);
    add(m_colorDlg);
    add(m_transparencyDlg);
    add(findChild<CCameraToolBarDlg*>(QString(), Qt::FindDirectChildrenOnly));
    return open;
}

void CTessaroDlg::ClosePopups()
{
    for (QWidget* popup : OpenPopups())
        popup->hide();
    m_titleTip.Hide();
}

void CTessaroDlg::ClosePopup(QWidget* popup)
{
    if (!popup)
        return;
    CSubMenuDlg* submenu = m_mainMenu ? m_mainMenu->GetLanguageMenu() : nullptr;
    if (submenu && popup == submenu) {
        // The menu stays and takes the keyboard back.
        submenu->CloseToMenu();
        return;
    }
    popup->hide();
}

// ---- the font popup and the text font ----

void CTessaroDlg::ShowFontDialog()
{
    CommitTextInput();
    if (!m_fontDlg) {
        m_fontDlg = new CFontSettingDlg(this, TextFontHost());
        m_fontDlg->OnInitDialog();
        m_fontDlg->adjustSize();
        // First below the text tool's button, off the bar and whole on the screen; later
        // wherever the teacher leaves it.
        PlaceFontDialog();
    }
    if (!m_fontDlg->isVisible()) {
        m_fontDlg->show();
        activateWindow();
        setFocus();
    }
}

namespace {

void ApplyTextFont(CTessaroDlg& w, const FontSpec& font)
{
    w.SetTextFont(font);
    if (CVirEdit* editor = w.TextEditor(); editor && editor->IsVisible())
        editor->SetFont(font.toQFont());
    w.Redraw();
}

} // namespace

void CTessaroDlg::SetFontFamily(const QString& family)
{
    // A family the system does not have keeps the old font.
    if (family.isEmpty() || !QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        return;
    FontSpec font = GetTextFont();
    font.family = family;
    ApplyTextFont(*this, font);
}

void CTessaroDlg::SetFontSize(float size)
{
    if (!(size > 0.0f))
        return;
    FontSpec font = GetTextFont();
    font.emSize = size;
    ApplyTextFont(*this, font);
}

void CTessaroDlg::SetFontBold(int on)
{
    FontSpec font = GetTextFont();
    font.style = on ? (font.style | FontSpec::Bold) : (font.style & ~FontSpec::Bold);
    ApplyTextFont(*this, font);
}

void CTessaroDlg::SetFontItalic(int on)
{
    FontSpec font = GetTextFont();
    font.style = on ? (font.style | FontSpec::Italic) : (font.style & ~FontSpec::Italic);
    ApplyTextFont(*this, font);
}

// ---- the document's file dialogs ----

namespace {

QStringList RunFilesDialog(QWidget* owner, const QString& folder, const QString& filter)
{
    const QString qtFilter = ToQtFilter(filter);
    if (FilesDialogHook())
        return FilesDialogHook()(folder, qtFilter);
    return QFileDialog::getOpenFileNames(owner, QString(), folder, qtFilter);
}

} // namespace

QStringList CTessaroDlg::AskObjectFiles(const QString& folder, const QString& filter)
{
    return RunFilesDialog(this, folder, filter);
}

QStringList CTessaroDlg::AskBackgroundFiles(const QString& folder, const QString& filter)
{
    return RunFilesDialog(this, folder, filter);
}
