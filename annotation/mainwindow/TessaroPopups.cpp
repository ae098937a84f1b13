// The popups under the toolbar buttons, the font popup with the text-font setters, and the
// document's multi-select file dialogs.
#include "TessaroDlg.h"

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
    void SetLineWidth(float width) override { m_w.SetLineWidth(width); }
    void SetAlphaOfSelected(int percent) override { m_w.SetAlphaOfSelected(percent); }
    void ApplyDashKind(int kind) override { m_w.ApplyDashKind(kind); }
    void ApplyCapKind(int kind) override { m_w.ApplyCapKind(kind); }
    void SetPenColor(Color colour) override { m_w.SetPenColor(colour); }
    void SetFillColor(Color colour) override { m_w.SetFillColor(colour); }
    void SetTextureOfSelected(const QImage* image) override { m_w.SetTextureOfSelected(image); }
    void SetImageOfSelected(const QImage* image) override { m_w.SetImageOfSelected(image); }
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

private:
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

QPoint CTessaroDlg::PointBelowButton(int buttonId) const
{
    if (!m_mainToolBar)
        return {};
    const RectLTRB bar = m_mainToolBar->GetWindowRect();
    const RectLTRB button = m_mainToolBar->GetButtonRect(buttonId);
    return {bar.left + (button.left + button.right) / 2, bar.top + button.bottom};
}

void CTessaroDlg::ShowBelowButton(QWidget* popup, int buttonId)
{
    const QPoint at = PointBelowButton(buttonId);
    QPoint origin = CPenPopup::OriginBelow(at, popup->width());
    // A button near the screen's edge must not push half of its popup off the screen.
    const QSize screen = ScreenSize();
    origin.setX(std::max(0, std::min(origin.x(), screen.width() - popup->width())));
    popup->move(origin);
    popup->show();
    popup->raise();
    popup->activateWindow();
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

// ---- the font popup and the text font ----

void CTessaroDlg::ShowFontDialog()
{
    CommitTextInput();
    if (!m_fontDlg) {
        m_fontDlg = new CFontSettingDlg(this, TextFontHost());
        m_fontDlg->OnInitDialog();
        m_fontDlg->adjustSize();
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
