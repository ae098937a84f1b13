/*
 * Runs the floating key bar as a layered, never-focused tool window. LoadKeys reads the visible
 * keys from the user key file into buttons, and Layout stacks them 40 pixels apart. Layout also
 * sizes and centres the window on the chosen screen edge and places the two handles. Paint draws
 * the three-part skin, mirrored for the right edge, under the buttons. The mouse handlers share
 * m_buttonPressed, m_draggingOut and m_side. A press can flip the edge or slide the bar. A move
 * with a key still held hands that key to IButtonDragHost, and the release ends the drag. A click
 * first tries the slide show path and otherwise posts a FunctionButtonEvent to m_target.
 */
#include "CustomKeysDlg.h"

#include "Clock.h"
#include "DrawingHelpers.h"
#include "Folders.h"
#include "FunctionTips.h"
#include "NumberText.h"
#include "SkinImage.h"
#include "SlideShowDetector.h"
#include "UserConfig.h"
#include "XmlWrapper.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The pen keys: over the desktop they bring the board back with a transparent page.
bool IsPenKey(int id)
{
    // Ids 20 to 23 and 25; 24 is not in the set.
    return id == 20 || id == 21 || id == 22 || id == 23 || id == 25;
}

// Rows the bottom skin keeps for the side strip, and its top border.
constexpr int kStripRows = 30;
constexpr int kSkinBorder = 5;

} // namespace

// Without a separate function target, the events go to the parent widget.
CCustomKeysDlg::CCustomKeysDlg(QWidget* parent, QObject* functionTarget, ICustomKeysHost* host,
                               IButtonDragHost* dragHost)
    : LayeredWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_keyFile(CUserConfig::KeyFile()),
      m_target(functionTarget ? functionTarget : parent),
      m_host(host),
      m_dragHost(dragHost)
{
    setWindowTitle(QStringLiteral("CustomKeys"));
    const QString icons = ProgramFolder() + QStringLiteral("/UI/Icon");
    m_normalBk = LoadSkinImage(icons + QStringLiteral("/NormalBtBk.png"));
    m_selectedBk = LoadSkinImage(icons + QStringLiteral("/SelectedBtBk.png"));
    m_downBk = LoadSkinImage(icons + QStringLiteral("/DownBtBk.png"));
    m_disabledBk = LoadSkinImage(icons + QStringLiteral("/DisableBtBk.png"));
    m_top = LoadSkinImage(icons + QStringLiteral("/CustomTopDlg.png"));
    m_middle = LoadSkinImage(icons + QStringLiteral("/CustomMidDlg.png"));
    m_bottom = LoadSkinImage(icons + QStringLiteral("/CustomBottomDlg.png"));
    // The template is copied to the user key file before any LoadKeys reads m_keyFile.
    CUserConfig::CopyTemplate(CUserConfig::KeyTemplate(), m_keyFile);
    // Clicks on the bar must not take the keyboard from the page, nor from a slide show,
    // which gets its keys where the keyboard is. Out of the window manager's hands the bar
    // also stays above a full-screen slide show, which a manager stacks over "keep above".
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    setWindowFlag(Qt::X11BypassWindowManagerHint, true);
}

CCustomKeysDlg::~CCustomKeysDlg() = default;

void CCustomKeysDlg::OnInitDialog()
{
    SetOwner(this, this);
    // Keys must be loaded, and Layout run, before the first Redraw, since Paint reads m_windowRect
    // and the button rectangles.
    LoadKeys();
    Redraw();
}

void CCustomKeysDlg::ReloadKeys()
{
    LoadKeys();
    Redraw();
}

void CCustomKeysDlg::LoadKeys()
{
    // Old buttons are removed first, so a reload does not stack duplicates. A key file that fails
    // to load leaves the bar empty, sized from the middle image.
    RemoveAllButtons();
    CXmlDocumentWrapper doc;
    if (doc.Load(m_keyFile)) {
        for (const CXmlNodeWrapper& key : CUserConfig::KeyElements(doc)) {
            if (!CUserConfig::IsKeyShown(key))
                continue;
            const int x = ParseIntText(key.GetAttribVal(2));
            const int y = ParseIntText(key.GetAttribVal(3));
            // Attributes 2 to 5 give left, top, width and height; x=10 y=20 w=32 h=32 becomes (10,
            // 20, 42, 52).
            const RectLTRB rect(x, y, x + ParseIntText(key.GetAttribVal(4)), y + ParseIntText(key.GetAttribVal(5)));
            AddButton(this, key.GetAttribVal(0), CUserConfig::KeyId(key), rect,
                      CUserConfig::KeyPicture(key.GetAttribVal(6)), CUserConfig::KeyPicture(key.GetAttribVal(7)),
                      CUserConfig::KeyPicture(key.GetAttribVal(8)), CUserConfig::KeyPicture(key.GetAttribVal(9)));
        }
    }
    Layout();
}

void CCustomKeysDlg::Layout()
{
    const QSize screen = ScreenSize();
    const int iw = m_middle.width();
    const int ih = m_middle.height();
    const int n = int(m_fixed.size());
    // With 5 keys, H is 5 * 40 + 37 = 237. The 37 covers the 8-row top margin and the strip rows
    // below the last key.
    const int H = n > 0 ? n * kKeyStep + 37 : ih;
    // Many keys would push the top out of the screen, out of reach.
    const int top = std::max(0, (screen.height() - H) / 2);
    // The window takes the middle image's width and hugs the left edge (x = 0) or the right edge.
    // On a screen 1080 high, H = 237 gives top = 421.
    const RectLTRB window = m_side == 0 ? RectLTRB(0, top, iw, top + H)
                                        : RectLTRB(screen.width() - iw, top, screen.width(), top + H);
    m_windowRect = window;
    MoveWindow(window);
    int keyLeft = 3;
    int keyWidth = 0;
    for (int k = 0; k < n; ++k) {
        CVirButton& b = *m_fixed[size_t(k)];
        const int w = b.GetRect().Width();
        const int h = b.GetRect().Height();
        const int left = m_side == 0 ? 3 : iw - w - 2;
        // Each key keeps its own width and height, but its position is recomputed from the step.
        // On the left the keys sit 3 pixels in; on the right they sit 2 pixels from the right
        // edge.
        b.SetRect(RectLTRB(left, 8 + kKeyStep * k, left + w, 8 + kKeyStep * k + h));
        // The first key's column defines the side handle's x span. With no keys, keyWidth stays 0,
        // so that handle is empty.
        if (k == 0) {
            keyLeft = left;
            keyWidth = w;
        }
    }
    const int p = (H - ih) / 2;
    // The slide tab is the vertically centred band as tall as the middle image. It lies at x ≥ 40
    // on the left edge and in the first 20 pixels on the right edge.
    m_slideHandle = m_side == 0 ? RectLTRB(40, p, iw, p + ih) : RectLTRB(0, p, 20, p + ih);
    // The side handle is the bottom kStripRows rows under the key column. The press handler checks
    // it before the slide tab.
    m_sideHandle = RectLTRB(keyLeft, H - kStripRows, keyLeft + keyWidth, H);
}

void CCustomKeysDlg::PaintSkin(QPainter& g, int H)
{
    const int iw = m_middle.width();
    const int ih = m_middle.height();
    // With H = 237 and ih = 100, the top part is 68 rows high and the bottom part 69.
    const int p = (H - ih) / 2;
    // The bottom part takes the row that an odd height leaves over, so no gap shows.
    const int bottom = H - p - ih;
    if (p > 0)
        DrawImageNineGrid(g, m_top, RectLTRB(0, 0, iw, p), 0, kSkinBorder, iw, p - kSkinBorder);
    // Only a bottom part of at least the border plus the strip (35 rows) is stretched as a
    // nine-grid. A shorter part is cut from the image's bottom rows rather than scaled.
    if (bottom >= kSkinBorder + kStripRows) {
        DrawImageNineGrid(g, m_bottom, RectLTRB(0, H - bottom, iw, H), 0, kSkinBorder, iw, bottom - kStripRows);
    } else if (bottom > 0 && !m_bottom.isNull()) {
        // A part lower than the strip shows the strip's last rows only.
        const int rows = std::min(bottom, m_bottom.height());
        g.drawImage(QRect(0, H - rows, iw, rows), m_bottom, QRect(0, m_bottom.height() - rows, m_bottom.width(), rows));
    }
    if (!m_middle.isNull())
        g.drawImage(QRect(0, p, iw, ih), m_middle);
}

void CCustomKeysDlg::Paint(QPainter& painter)
{
    const int W = m_windowRect.Width();
    const int H = m_windowRect.Height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Only the left-edge skin exists, so for the right edge it is painted into an offscreen image
    // of the window's size and drawn mirrored horizontally.
    if (m_side == 0) {
        PaintSkin(painter, H);
    } else {
        QImage skin = CreateArgbBitmap(W, H);
        if (!skin.isNull()) {
            {
                QPainter g(&skin);
                PaintSkin(g, H);
            }
            painter.drawImage(0, 0, skin.mirrored(true, false));
        }
    }
    // The buttons are drawn after the restore and straight onto the window, never mirrored, at the
    // positions Layout gave them.
    painter.restore();
    for (const auto& b : m_fixed)
        b->Draw(painter);
    for (const auto& b : m_custom)
        b->Draw(painter);
}

void CCustomKeysDlg::ShowKey(int id)
{
    // The bar reloads only when SetKeyShown reports true.
    if (CUserConfig::SetKeyShown(id, true))
        ReloadKeys();
}

void CCustomKeysDlg::HideKey()
{
    // The key removed is the one being pressed, normally the key dragged off the bar; 0 means none
    // is pressed.
    const int id = GetPressedButtonId();
    if (id == 0)
        return;
    if (CUserConfig::SetKeyShown(id, false))
        ReloadKeys();
}

void CCustomKeysDlg::SetSlideShowDriver(std::unique_ptr<ISlideShowDetector> detector,
                                        std::unique_ptr<IInputInjector> keys)
{
    m_slideShow = std::move(detector);
    m_slideKeys = std::move(keys);
}

std::vector<SlideShowKeyEvent> CCustomKeysDlg::SlideShowKeys(int id)
{
    auto chord = [](InjectKey key) {
        // Ctrl goes down first and comes up last, after the key itself is released.
        return std::vector<SlideShowKeyEvent>{
            {InjectKey::Ctrl, true}, {key, true}, {key, false}, {InjectKey::Ctrl, false}};
    };
    if (IsPenKey(id))
        return chord(InjectKey::P);
    if (id == 71)
        return chord(InjectKey::E);
    // A page key is released too: a key left down would repeat and race through the slides.
    if (id == 117)
        return {{InjectKey::Left, true}, {InjectKey::Left, false}};
    if (id == 118)
        return {{InjectKey::Right, true}, {InjectKey::Right, false}};
    return {};
}

bool CCustomKeysDlg::DriveSlideShow(int id)
{
    // Every part is needed: both drivers, a host, and the board hidden. If one is missing, the
    // caller falls back to the normal click path.
    if (!m_slideShow || !m_slideKeys || !m_host || !m_host->IsMainWindowHidden())
        return false;
    const std::vector<SlideShowKeyEvent> keys = SlideShowKeys(id);
    // The bar never takes the focus, so a slide show in front still has the keyboard.
    if (keys.empty() || !m_slideShow->slideShowInFront())
        return false;
    for (const auto& [key, down] : keys)
        m_slideKeys->key(key, down);
    return true;
}

void CCustomKeysDlg::OnButtonClick(int id)
{
    // A key sent to the slide show stops here, so the board neither shows nor receives the
    // function.
    if (DriveSlideShow(id))
        return;
    // A pen key pressed over the desktop first brings the board back with a transparent page. The
    // function event is then still posted.
    if (IsPenKey(id) && m_host && m_host->IsMainWindowHidden())
        m_host->ShowWithTransparentPage();
    // m_target is a QPointer and is null once that object is gone. postEvent takes ownership of
    // the event.
    if (m_target)
        QCoreApplication::postEvent(m_target, new FunctionButtonEvent(id));
}

void CCustomKeysDlg::OnButtonHover(int id, QString tip, int x, int y, RectLTRB rect)
{
    if (m_tip)
        m_tip->Show(rect, x, y, FunctionTip(id, tip), 10, 20);
}

void CCustomKeysDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    // The base sees the press first, so a key under the point records its press even when a handle
    // is hit too.
    m_buttonPressed = OnLButtonDown(x, y);
    if (m_sideHandle.PtInRect({x, y})) {
        // The side toggles between 0 (left) and 1 (right); Layout then moves the window to the
        // other edge.
        m_side = 1 - m_side;
        Layout();
        Redraw();
        return;
    }
    if (m_slideHandle.PtInRect({x, y})) {
        const int sw = ScreenSize().width();
        RectLTRB r = GetWindowRect();
        const int width = r.Width();
        int left = 0;
        if (m_side == 0)
            left = r.left == 0 ? -kSlideDistance : 0;
        else
            left = r.right == sw ? sw - width + kSlideDistance : sw - width;
        MoveWindow(RectLTRB(left, r.top, left + width, r.bottom));
        // The rectangle is read back from the window, so Paint uses the position the move actually
        // gave.
        m_windowRect = GetWindowRect();
    }
}

void CCustomKeysDlg::mouseMoveEvent(QMouseEvent* e)
{
    if (m_draggingOut) {
        if (m_dragHost)
            m_dragHost->DragTo(e->globalPosition().toPoint());
        return;
    }
    const int taken = OnMouseMove(int(e->position().x()), int(e->position().y()));
    // A drag starts when the base did not take the move while the pressed key is still held.
    // m_buttonPressed is then cleared, so it starts only once per press.
    if (!taken && m_buttonPressed && IsPressed()) {
        DragKeyOut();
        m_buttonPressed = 0;
    }
}

void CCustomKeysDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_buttonPressed = 0;
    if (m_draggingOut) {
        m_draggingOut = false;
        const QPoint global = e->globalPosition().toPoint();
        // The drop reads the pressed key, so the bar forgets it only afterwards.
        if (m_dragHost) {
            // A drop back onto the bar's own window ends the drag without placing the key.
            if (!GetWindowRect().PtInRect({global.x(), global.y()}))
                m_dragHost->DropAt(global);
            else
                m_dragHost->EndDrag();
        }
        // The point (-1, -1) lies outside the window's coordinates, so the press ends without a
        // click on any key.
        OnLButtonUp(-1, -1);
        Redraw();
        return;
    }
    OnLButtonUp(int(e->position().x()), int(e->position().y()));
}

void CCustomKeysDlg::DragKeyOut()
{
    const CVirButton* button = FindButton(GetPressedButtonId());
    // A key without a normal image cannot be dragged, and a bar without a drag host cannot drag
    // either.
    if (!button || button->GetNormalImage().isNull() || !m_dragHost)
        return;
    const QImage& normal = button->GetNormalImage();
    // The drag image is the key's normal image laid over the normal button background, at the size
    // of the key image.
    QImage image = CreateArgbBitmap(normal.width(), normal.height());
    {
        QPainter painter(&image);
        if (!m_normalBk.isNull())
            painter.drawImage(QPoint(0, 0), m_normalBk);
        painter.drawImage(QPoint(0, 0), normal);
    }
    m_draggingOut = true;
    m_dragHost->BeginDrag(5, image, button->GetId());
}

void CCustomKeysDlg::keyPressEvent(QKeyEvent* e)
{
    // Return, Enter and Escape are swallowed and never reach LayeredWindow's handler.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)
        return;
    LayeredWindow::keyPressEvent(e);
}

bool CCustomKeysDlg::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // Losing activation forgets the pressed key, so a later move cannot start a drag from a
        // stale press.
        m_buttonPressed = 0;
        if (m_tip)
            m_tip->Hide();
    }
    return LayeredWindow::event(e);
}
