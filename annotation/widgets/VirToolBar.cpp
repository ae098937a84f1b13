/*
 * Owns two lists of buttons, fixed and custom, paints them and routes pointer events to them.
 * Events go to buttons from the last added back, the fixed list before the custom one, and stop at
 * the first that takes them. Redraw reads the owner's window rectangle, paints background and
 * buttons into a new ARGB frame and hands it to UpdateLayered; until SetOwner sets an owner it
 * does nothing.
 */
#include "VirToolBar.h"

#include "SkinImage.h"
#include "DrawingHelpers.h"

CVirToolBar::CVirToolBar() = default;

CVirToolBar::~CVirToolBar()
{
    RemoveAllButtons();
}

void CVirToolBar::SetOwner(LayeredWindow* owner, IBtEvent* hostSink)
{
    m_owner = owner;
    m_hostSink = hostSink;
    // The tip is made once; Create runs on every call with the new owner.
    if (!m_tip)
        m_tip = std::make_unique<CTitleTip>();
    m_tip->Create(owner);
}

static std::unique_ptr<CVirButton> MakeButton(IBtEvent* sink, const QString& text, int id, RectLTRB rect,
                                              const QString& image0, const QString& image1,
                                              const QString& image2, const QString& image3)
{
    auto button = std::make_unique<CVirButton>();
    button->Init(text, rect, id);
    button->SetImages(image0, image1, image2, image3);
    // A null sink leaves the button without one, so its presses are never recorded and it never
    // clicks.
    button->SetSink(sink, sink != nullptr);
    return button;
}

void CVirToolBar::AddButton(IBtEvent* sink, const QString& text, int id, RectLTRB rect, const QString& image0,
                            const QString& image1, const QString& image2, const QString& image3)
{
    m_fixed.push_back(MakeButton(sink, text, id, rect, image0, image1, image2, image3));
}

void CVirToolBar::AddCustomButton(IBtEvent* sink, const QString& text, int id, RectLTRB rect,
                                  const QString& image0, const QString& image1, const QString& image2,
                                  const QString& image3)
{
    m_custom.push_back(MakeButton(sink, text, id, rect, image0, image1, image2, image3));
}

CVirButton* CVirToolBar::FindButton(int id) const
{
    // Fixed buttons are searched first, so with a duplicate id the fixed one wins.
    for (const auto& b : m_fixed)
        if (b->GetId() == id)
            return b.get();
    for (const auto& b : m_custom)
        if (b->GetId() == id)
            return b.get();
    return nullptr;
}

RectLTRB CVirToolBar::GetButtonRect(int id) const
{
    const CVirButton* b = FindButton(id);
    // An unknown id gives an empty rectangle.
    return b ? b->GetRect() : RectLTRB();
}

void CVirToolBar::SetButtonRect(int id, int left, int top, int right, int bottom)
{
    if (CVirButton* b = FindButton(id))
        b->SetRect(RectLTRB(left, top, right, bottom));
}

void CVirToolBar::ShowButton(int id, int visible)
{
    if (CVirButton* b = FindButton(id))
        b->SetVisible(visible);
}

void CVirToolBar::SetBackgroundImage(const QString& path)
{
    m_background = LoadSkinImage(path);
}

void CVirToolBar::RemoveAllButtons()
{
    RemoveFixedButtons();
    RemoveCustomButtons();
}

void CVirToolBar::OnButtonDown(int)
{
    // Buttons call this on their sink before marking themselves, so every button returns to Normal
    // and unpressed and the caller then sets its own state alone.
    for (const auto& b : m_fixed)
        b->ResetState(CVirButton::Normal);
    for (const auto& b : m_custom)
        b->ResetState(CVirButton::Normal);
}

template <typename Fn>
CVirButton* CVirToolBar::Route(Fn&& fn)
{
    // Reverse order because Paint draws each list forward, so within a list the button drawn last
    // is tried first.
    for (auto it = m_fixed.rbegin(); it != m_fixed.rend(); ++it)
        if (fn(**it))
            return it->get();
    for (auto it = m_custom.rbegin(); it != m_custom.rend(); ++it)
        if (fn(**it))
            return it->get();
    return nullptr;
}

int CVirToolBar::OnLButtonDown(int x, int y)
{
    // Set even when no button takes the press.
    m_pressed = 1;
    CVirButton* taken = Route([&](CVirButton& b) { return b.OnLButtonDown(x, y) != 0; });
    m_pressedButtonId = taken ? taken->GetId() : 0;
    return taken ? 1 : 0;
}

int CVirToolBar::OnMouseMove(int x, int y)
{
    return Route([&](CVirButton& b) { return b.OnMouseMove(x, y) != 0; }) ? 1 : 0;
}

int CVirToolBar::OnLButtonUp(int x, int y)
{
    m_pressed = 0;
    m_pressedButtonId = 0;
    CVirButton* taken = Route([&](CVirButton& b) { return b.OnLButtonUp(x, y) != 0; });
    // Every press ends with this release: a button released elsewhere must not click
    // later on a release that no press of its own started. Its drawn state stays.
    for (const auto& b : m_fixed)
        b->ClearPressed();
    for (const auto& b : m_custom)
        b->ClearPressed();
    return taken ? 1 : 0;
}

void CVirToolBar::Paint(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int W = m_windowRect.Width();
    const int H = m_windowRect.Height();
    if (!m_background.isNull()) {
        // The nine-grid's split column depends on whether any custom buttons exist.
        const int split = m_custom.empty() ? 343 : 371;
        DrawImageNineGrid(painter, m_background, RectLTRB(0, 0, W, H), split, 0, split, H);
    } else {
        painter.fillRect(QRect(0, 0, W, H), Qt::white);
        // Without antialiasing and with W - 1, H - 1 the 1 px frame lands on the bitmap's
        // outermost pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Color(255, 0, 0, 255).toQColor(), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, W - 1, H - 1));
    }
    // Restored before the buttons so each starts from the caller's painter state.
    painter.restore();
    for (const auto& b : m_fixed)
        b->Draw(painter);
    for (const auto& b : m_custom)
        b->Draw(painter);
}

QImage CVirToolBar::ComposeFrame()
{
    // A negative window size becomes 0; a frame that cannot be created comes back null and
    // unpainted.
    QImage frame = CreateArgbBitmap(std::max(0, m_windowRect.Width()), std::max(0, m_windowRect.Height()));
    if (!frame.isNull()) {
        QPainter painter(&frame);
        Paint(painter);
    }
    return frame;
}

void CVirToolBar::Redraw()
{
    if (!m_owner)
        return;
    // Rereads the owner's rectangle every time so the frame matches its current size.
    m_windowRect = m_owner->GetWindowRect();
    UpdateLayered(m_owner, ComposeFrame());
}
