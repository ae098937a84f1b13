/*
 * Lays out, paints and runs the program's own message box. ComputeTipPopLayout is a pure function:
 * it widens the box until the set's buttons fit with kMargin to spare, centres it on the screen
 * and places the buttons at kButtonTop around the box's middle. DoLayout feeds it measured widths
 * and skin heights, then sets the window's geometry. Paint draws the whole picture into one ARGB
 * image, which paintEvent shows and which ApplyShape cuts the mask from where the desktop does not
 * blend. Mouse presses and Enter end the dialog through EndWithButton with IDOK, IDYES, IDNO or
 * IDCANCEL; Esc and reject end it as IDCANCEL.
 */
#include "TipPopDlg.h"

#include "BaseHelpers.h"
#include "Clock.h"
#include "DrawingHelpers.h"
#include "Language.h"
#include "SystemMessageBox.h"
#include "WindowStyles.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Top of the button row in client coordinates, just below the message rectangle that Paint uses
// (15 to 55).
constexpr int kButtonTop = 60;
constexpr int kMargin = 20;   // least room between a button and the box's edge

// Buttons of a set from left to right (1 Ok, 2 Yes, 3 No, 4 Cancel).
std::vector<int> ButtonsOfSet(int set)
{
    switch (set) {
    case MB_SET_OK: return {1};
    case MB_SET_YESNO: return {2, 3};
    case MB_SET_OKCANCEL: return {1, 4};
    case MB_SET_YESNOCANCEL: return {2, 3, 4};
    default: return {1};
    }
}

// Horizontal places of the set's buttons around the middle m; index by button - 1.
std::array<std::pair<int, int>, 4> PlaceButtons(int set, int m, const std::array<int, 4>& w)
{
    // Zero-initialised: buttons outside the set keep {0, 0}, and callers read only the set's
    // entries.
    std::array<std::pair<int, int>, 4> x{};
    const std::vector<int> buttons = ButtonsOfSet(set);
    // The only one-button set is Ok, so w[0] is used; e.g. m = 160 and an Ok width of 48 give
    // {136, 184}.
    if (buttons.size() == 1) {
        const int b = w[0];
        const int width = m * 2;
        x[0] = {(width - b) / 2, (width + b) / 2};
    } else if (buttons.size() == 2) {
        const int first = buttons[0] - 1;
        const int second = buttons[1] - 1;
        x[first] = {m - 10 - w[first], m - 10};
        x[second] = {m + 10, m + 10 + w[second]};
    } else {
        const int no = w[2];
        x[2] = {m - no / 2, m + no / 2};
        x[1] = {m - no / 2 - 20 - w[1], m - no / 2 - 20};
        x[3] = {m + no / 2 + 20, m + no / 2 + 20 + w[3]};
    }
    return x;
}

} // namespace

TipPopLayout ComputeTipPopLayout(int textWidth, const std::array<int, 4>& labelWidths, int buttonSet, QSize screen,
                                 int backHeight, int buttonHeight)
{
    // Each button is its label's measured width plus 8.
    std::array<int, 4> w{};
    for (int i = 0; i < 4; ++i)
        w[i] = labelWidths[i] + 8;
    // The message counts for at most 200 pixels, so on its own it never makes the box wider than
    // 320.
    const int t = std::min(textWidth, 200);
    int boxW = t + 120;
    // A short message with long labels would push the outer buttons past the edges.
    {
        // reach is the furthest any button edge lies from the middle. For example, t = 60 gives
        // boxW 180 and m 90; with No 38, Yes 38 and Cancel 62, Cancel ends at 191, so reach is 101
        // and the box grows to 242.
        const int m = boxW / 2;
        const auto x = PlaceButtons(buttonSet, m, w);
        int reach = 0;
        for (int b : ButtonsOfSet(buttonSet))
            reach = std::max({reach, m - x[b - 1].first, x[b - 1].second - m});
        boxW = std::max(boxW, 2 * reach + 2 * kMargin);
    }
    const int boxH = backHeight;
    TipPopLayout layout;
    layout.window = RectLTRB((screen.width() - boxW) / 2, (screen.height() - boxH) / 2, (screen.width() + boxW) / 2,
                             (screen.height() + boxH) / 2);
    // Recomputed from the final width, since the buttons are placed in client coordinates starting
    // at 0.
    const int m = layout.window.Width() / 2;
    const auto x = PlaceButtons(buttonSet, m, w);
    for (int b : ButtonsOfSet(buttonSet))
        layout.buttons[b - 1] = RectLTRB(x[b - 1].first, kButtonTop, x[b - 1].second, kButtonTop + buttonHeight);
    return layout;
}

CTipPopDlg::CTipPopDlg(QWidget* parent, const QString& text, int buttonSet)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_text(text),
      m_set(buttonSet)
{
    setWindowTitle(QStringLiteral("TipPop"));
    m_blends = MakeSeeThrough(this);
    const QString skins = GetModuleFolder() + QStringLiteral("/UI/Icon");
    if (auto image = LoadImageFromFile(skins + QStringLiteral("/TipDlg.png")))
        m_back = *image;
    if (auto image = LoadImageFromFile(skins + QStringLiteral("/TipButton.png")))
        m_button = *image;
    // An unknown set falls back to Ok, so the layout, ButtonsOfSet and DefaultButton all agree on
    // one set.
    if (m_set < MB_SET_OK || m_set > MB_SET_YESNOCANCEL)
        m_set = MB_SET_OK;
    // Layout comes first: ApplyShape paints the picture, which needs the window size and button
    // rectangles.
    DoLayout();
    ApplyShape(m_blends);
}

void CTipPopDlg::ApplyShape(bool blends)
{
    // When blending, a null bitmap clears the mask and the picture's alpha does the shaping; a
    // null result from ShownPixels also leaves the window unmasked.
    const QBitmap shown = blends ? QBitmap() : ShownPixels(Paint(), false);
    if (shown.isNull())
        clearMask();
    else
        setMask(shown);
}

CTipPopDlg::~CTipPopDlg() = default;

QString CTipPopDlg::ButtonLabel(int button)
{
    return MessageButtonLabel(button);
}

int CTipPopDlg::ResultOfButton(int button)
{
    switch (button) {
    case 1: return IDOK;
    case 2: return IDYES;
    case 3: return IDNO;
    case 4: return IDCANCEL;
    default: return 0;
    }
}

void CTipPopDlg::DoLayout()
{
    // Measured at m_fontSize, the size Paint draws the message and labels at.
    const QFont font = CreateTimesFont(m_fontSize);
    const int textWidth = MeasureText(m_text, font, RectLTRB()).width();
    std::array<int, 4> labels{};
    for (int b = 1; b <= 4; ++b)
        labels[b - 1] = MeasureText(ButtonLabel(b), font, RectLTRB()).width();
    // The skin heights are used only when both skins loaded; otherwise both heights are the plain
    // constants, matching the plain look in Paint.
    const int backHeight = m_back.isNull() || m_button.isNull() ? kPlainBoxHeight : m_back.height();
    const int buttonHeight = m_back.isNull() || m_button.isNull() ? kPlainButtonHeight : m_button.height();
    m_layout = ComputeTipPopLayout(textWidth, labels, m_set, ScreenSize(), backHeight, buttonHeight);
    const RectLTRB& r = m_layout.window;
    setGeometry(r.left, r.top, r.Width(), r.Height());
}

int CTipPopDlg::DoModal()
{
    return exec();
}

int CTipPopDlg::DefaultButtonOfSet(int buttonSet)
{
    // front() is safe: ButtonsOfSet returns at least one button for any set.
    return ButtonsOfSet(buttonSet).front();
}

int CTipPopDlg::DefaultButton() const
{
    return DefaultButtonOfSet(m_set);
}

int CTipPopDlg::HitTest(QPoint p) const
{
    for (int b = 1; b <= 4; ++b)
        if (m_layout.buttons[b - 1].PtInRect(PointI{p.x(), p.y()}))
            return b;
    return 0;
}

QImage CTipPopDlg::Paint() const
{
    const int W = m_layout.window.Width();
    const int H = m_layout.window.Height();
    QImage picture = CreateArgbBitmap(W, H);
    // An image that could not be made is returned null, and nothing is drawn.
    if (picture.isNull())
        return picture;
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const bool plain = m_back.isNull() || m_button.isNull();
    if (plain) {
        // Square corners: without a compositor transparent corners would show black.
        g.fillRect(QRect(0, 0, W, H), QColor(245, 247, 250));
        g.setPen(QPen(QColor(90, 110, 140), 1.0));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(0.5, 0.5, W - 1.0, H - 1.0));
    } else {
        DrawImageNineGrid(g, m_back, RectLTRB(0, 0, W, H), 10, 10, W - 10, H - 10);
    }
    g.save();
    g.setClipRect(QRect(0, 0, W, H));
    // The message sits 50 pixels in from each side, above the button row at kButtonTop.
    DrawTextInRect(g, Color(255, 0, 0, 0), m_text, m_fontSize, RectLTRB(50, 15, W - 50, 55), true);
    g.restore();
    for (int b = 1; b <= 4; ++b) {
        const RectLTRB& r = m_layout.buttons[b - 1];
        if (r.IsRectEmpty())
            continue;
        if (plain) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1.0, r.Height() - 1.0), 4, 4);
            g.fillPath(shape, QColor(225, 232, 242));
            g.setPen(QPen(QColor(90, 110, 140), 1.0));
            g.drawPath(shape);
        } else {
            DrawImageNineGrid(g, m_button, r, 5, 5, r.Width() - 5, r.Height() - 5);
        }
        // The frame is drawn 2 pixels outside the button's own rectangle.
        if (b == DefaultButton()) {
            // The default's frame, as a dialog marks the button that Enter presses.
            g.setPen(QPen(QColor(40, 80, 160), 2.0));
            g.setBrush(Qt::NoBrush);
            g.drawRoundedRect(QRectF(r.left - 2.0, r.top - 2.0, r.Width() + 4.0, r.Height() + 4.0), 5, 5);
        }
        DrawTextInRect(g, Color(255, 0, 0, 0), ButtonLabel(b), m_fontSize, r, true);
    }
    return picture;
}

void CTipPopDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source mode replaces the window's pixels, alpha included, rather than blending over what was
    // there; without blending the colours are made opaque first.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_blends ? Paint() : OpaqueColours(Paint()));
}

void CTipPopDlg::mousePressEvent(QMouseEvent* e)
{
    QDialog::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // A press outside every button sets m_pressed to 0 and leaves the box open.
    m_pressed = HitTest(e->position().toPoint());
    if (m_pressed != 0)
        EndWithButton(m_pressed);
}

void CTipPopDlg::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the default button: its answer is one the question offers, so a caller
    // that takes only Yes or No gets one. Esc closes the box as Cancel.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        m_pressed = DefaultButton();
        EndWithButton(m_pressed);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        done(IDCANCEL);
        return;
    }
    QDialog::keyPressEvent(e);
}

void CTipPopDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Above the tool windows that were shown before it, and with the keyboard.
    raise();
    activateWindow();
}

void CTipPopDlg::reject()
{
    // QDialog's own reject would end with Rejected; here the title bar or any other reject path
    // ends as Cancel, like Esc.
    done(IDCANCEL);
}

void CTipPopDlg::EndWithButton(int button)
{
    done(ResultOfButton(button));
}
