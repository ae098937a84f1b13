/*
 * Draws and drives the curve dialog's settings panel without any widgets. The panel owns eight
 * fields in two rows of four; each field owns a keypad that it opens and closes on click, and each
 * keypad calls back into its field's OnKey to edit the value text. Clicks and typed keys enter at
 * the panel, which offers them to the fields in order and asks its owner to redraw when one is
 * taken. The panel is drawn first, then all fields, then all keypads, so an open keypad covers the
 * fields next to it.
 */
#include "CurveSettings.h"

#include "MathEval.h"
#include "MathText.h"

#include <QPainter>

namespace {

// Outline and glyph colours; blue marks the keypad key that was pressed last.
const Color kBlack(0xFF000000u);
const Color kBlue(0xFF0000FFu);

// Turns the left-top-right-bottom rectangle into a QRect of the same width and height for the
// painter.
QRect outline(const RectLTRB& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// White fill and a black outline of width 1, as every part of the panel is drawn.
void drawBox(QPainter& painter, const RectLTRB& r, Color line = kBlack, bool fill = true)
{
    // Saving and restoring keeps the pen, brush and antialiasing changes out of the caller's later
    // drawing.
    painter.save();
    // With antialiasing off, the 1-pixel outlines stay sharp instead of blending across two
    // pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Keys pass fill = false, so they are outlined on top of the keypad's white fill, which is
    // already drawn.
    if (fill)
        painter.fillRect(outline(r), Qt::white);
    painter.setPen(QPen(line.toQColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline(r));
    painter.restore();
}

bool contains(const RectLTRB& r, PointI p)
{
    return r.PtInRect(p);
}

} // namespace

QFont CurveTextFont(float points)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    // A size of zero or below becomes 1 point, because a font needs a positive point size.
    font.setPointSizeF(points > 0 ? points : 1);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// ---- keypad ---------------------------------------------------------------------------

CNumKeypad::CNumKeypad(CNumButton* owner, float fontSize, int x, int y) : owner_(owner), font_(CurveTextFont(fontSize))
{
    // Each key is a square as tall as the text "0", so the whole keypad scales with the font size.
    const int c = MeasureMathText(QStringLiteral("0"), &font_).height;
    // Five columns of width c, with 5-pixel gaps and margins, give 5 + 5c + 4·5 + 5 = 5c + 30
    // wide. Thirteen keys need three rows, so the keypad is 3c + 20 tall. With c = 20 that is 130
    // by 80.
    rect_ = RectLTRB(x, y, x + 5 * c + 30, y + 3 * c + 20);
    // Key k sits in column (k-1) mod 5 and row (k-1)/5. Key 13 with c = 20 is in column 2, row 2,
    // so its left is x + 5 + 25·2 = x + 55 and its top is y + 55.
    for (int k = 1; k <= kKeyCount; ++k) {
        const int column = (k - 1) % 5;
        const int row = (k - 1) / 5;
        const int left = x + 5 + (c + 5) * column;
        const int top = y + 5 + (c + 5) * row;
        keys_[size_t(k - 1)] = RectLTRB(left, top, left + c, top + c);
    }
}

QString CNumKeypad::KeyGlyph(int key)
{
    // Keys 1 to 9 show their own digit; 10 shows "0", 11 ".", 12 "-" and 13 "<" for erase; any
    // other number gives an empty text.
    if (key >= 1 && key <= 9)
        return QString::number(key);
    switch (key) {
    case 10: return QStringLiteral("0");
    case 11: return QStringLiteral(".");
    case 12: return QStringLiteral("-");
    case 13: return QStringLiteral("<");
    default: return {};
    }
}

int CNumKeypad::HitTest(PointI point) const
{
    // Keys are checked in order and the first whose square holds the point is returned; the
    // 5-pixel gaps between squares give 0.
    for (int k = 1; k <= kKeyCount; ++k)
        if (contains(keys_[size_t(k - 1)], point))
            return k;
    return 0;
}

void CNumKeypad::Draw(QPainter& painter) const
{
    if (!visible_)
        return;
    drawBox(painter, rect_);
    for (int k = 1; k <= kKeyCount; ++k) {
        // The last pressed key is drawn in blue, outline and glyph, until another key is pressed
        // or the keypad closes.
        const Color c = k == pressed_ ? kBlue : kBlack;
        const RectLTRB& r = keys_[size_t(k - 1)];
        drawBox(painter, r, c, false);
        DrawMathText(painter, KeyGlyph(k), c, true, r.left, r.top, r.right, r.bottom, &font_);
    }
}

int CNumKeypad::OnClick(PointI point)
{
    if (!visible_)
        return 0;
    // A click outside an open keypad closes it and still returns 1, so CNumButton::OnClick and
    // CCurveSettings::OnClick stop there and the same click does not also toggle a field.
    if (!contains(rect_, point)) {
        visible_ = 0;
        pressed_ = 0;
        return 1;
    }
    // A click inside the keypad but between keys clears the pressed mark and sends no key.
    pressed_ = HitTest(point);
    if (pressed_ != 0 && owner_)
        owner_->OnKey(pressed_);
    return 1;
}

int CNumKeypad::PressKey(int key)
{
    // Only an open keypad accepts a key, and this is how CCurveSettings::OnTypedKey finds the
    // field being edited.
    if (!visible_ || key < 1 || key > kKeyCount)
        return 0;
    pressed_ = key;
    if (owner_)
        owner_->OnKey(key);
    return 1;
}

int CNumKeypad::KeyOfTyped(int qtKey)
{
    // Qt's codes for the keys 1 to 9 are consecutive, so Key_1 maps to 1 and Key_9 maps to 9.
    if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9)
        return qtKey - Qt::Key_1 + 1;
    switch (qtKey) {
    case Qt::Key_0: return 10;
    case Qt::Key_Period: return 11;
    case Qt::Key_Minus: return 12;
    case Qt::Key_Backspace: return 13;
    default: return 0;
    }
}

// ---- field ----------------------------------------------------------------------------

CNumButton::CNumButton(IMathEvent* owner, float fontSize, const QString& label, float value, const RectLTRB& rect)
    : owner_(owner), rect_(rect), value_(FormatMathNumber(value, kMathFloatDigits)), label_(label), font_(CurveTextFont(fontSize))
{
    // The keypad opens right under the field, at the bottom edge the caller passed in;
    // rect_.bottom is only changed after this.
    keypad_ = std::make_unique<CNumKeypad>(this, fontSize, rect.left, rect.bottom);
    const MathTextSize m = MeasureMathText(label_, &font_);
    // The field is one text line tall and at least 20 pixels wider than its label, which leaves
    // room for the value.
    rect_.bottom = rect_.top + m.height;
    if (rect_.Width() < m.width + 20)
        rect_.right = rect_.left + m.width + 20;
}

void CNumButton::Draw(QPainter& painter) const
{
    if (!visible_)
        return;
    drawBox(painter, rect_);
    // The label gets a boxed cell exactly as wide as its text; the value is drawn in whatever
    // width is left to its right.
    const int lw = MeasureMathText(label_, &font_).width;
    drawBox(painter, RectLTRB(rect_.left, rect_.top, rect_.left + lw, rect_.bottom), kBlack, false);
    DrawMathText(painter, label_, kBlack, true, rect_.left, rect_.top, rect_.left + lw, rect_.bottom, &font_);
    DrawMathText(painter, value_, kBlack, true, rect_.left + lw, rect_.top, rect_.right, rect_.bottom, &font_);
}

int CNumButton::OnClick(PointI point)
{
    // The keypad is asked first. While it is open it takes every click, inside or outside, so a
    // click cannot both close the keypad and toggle this field.
    if (keypad_->OnClick(point) == 1)
        return 1;
    if (!visible_ || !contains(rect_, point))
        return 0;
    // Clicking the field toggles its keypad; closing it also clears the blue pressed mark.
    if (keypad_->IsVisible()) {
        keypad_->SetVisible(false);
        keypad_->ClearPressed();
    } else {
        keypad_->SetVisible(true);
    }
    return 1;
}

void CNumButton::OnKey(int key)
{
    // Keys append characters without checking the result, so the text may hold several points or
    // minus signs. Backspace on an empty text does nothing.
    if (key >= 1 && key <= 9)
        value_ += QString::number(key);
    else if (key == 10)
        value_ += QLatin1Char('0');
    else if (key == 11)
        value_ += QLatin1Char('.');
    else if (key == 12)
        value_ += QLatin1Char('-');
    else if (key == 13 && !value_.isEmpty())
        value_.chop(1);
}

float CNumButton::GetValue() const
{
    // The text is parsed on every read, so an edit counts from the next time the values are read.
    return CalTextValue(value_);
}

// ---- panel ----------------------------------------------------------------------------

CCurveSettings::CCurveSettings(IMathEvent* owner, float fontSize, const RectLTRB& rect) : owner_(owner), rect_(rect)
{
    const QFont font = CurveTextFont(fontSize);
    // Every field is sized from the sample "XStep:00000000", a five-letter label with room for an
    // eight-digit value, so all eight cells share one width w and height h.
    const MathTextSize m = MeasureMathText(QStringLiteral("XStep:00000000"), &font);
    const int w = m.width;
    const int h = m.height;
    RectLTRB r(rect.left + 20, rect.top + 20, rect.left + 20 + w, rect.top + 20 + h);
    struct Entry {
        const char* label;
        float value;
    };
    static const Entry firstRow[] = {{"XMin", 0}, {"XMax", 1}, {"XStep", 1}, {"XZero", 0}};
    static const Entry secondRow[] = {{"YMin", 0}, {"YMax", 1}, {"YStep", 1}, {"YZero", 0}};
    // Each next field moves right by w + 20. With w = 120 the lefts are 20, 160, 300 and 440 past
    // the panel's left edge.
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0)
            r.OffsetRect(w + 20, 0);
        AddField(owner, fontSize, QString::fromLatin1(firstRow[i].label), firstRow[i].value, r);
    }
    // Moving by -(3w + 60) undoes the three moves of w + 20 and brings r back to the first column.
    // The h + 10 drops it one row: with h = 20 the second row starts 30 pixels lower.
    r.OffsetRect(-3 * w - 60, h + 10);
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0)
            r.OffsetRect(w + 20, 0);
        AddField(owner, fontSize, QString::fromLatin1(secondRow[i].label), secondRow[i].value, r);
    }
}

CCurveSettings::~CCurveSettings() = default;

void CCurveSettings::AddField(IMathEvent* owner, float fontSize, const QString& label, float value,
                              const RectLTRB& rect)
{
    // Fields are held by unique pointers, so each keypad's pointer back to its field stays valid
    // while the vector grows.
    fields_.push_back(std::make_unique<CNumButton>(owner, fontSize, label, value, rect));
}

void CCurveSettings::Draw(QPainter& painter) const
{
    // A hidden panel draws neither fields nor keypads, whatever their own flags say.
    if (!visible_)
        return;
    drawBox(painter, rect_);
    for (const auto& f : fields_)
        f->Draw(painter);
    // Keypads lie over every field.
    for (const auto& f : fields_)
        f->Keypad().Draw(painter);
}

int CCurveSettings::OnClick(PointI point)
{
    if (!visible_)
        return 0;
    // Fields are asked in the order they were added, and the first one to take the click ends the
    // search. With several keypads open, the earliest field's keypad takes the click and closes if
    // the click is outside it.
    for (const auto& f : fields_) {
        if (f->OnClick(point) == 1) {
            if (owner_)
                owner_->OnRedraw();
            return 1;
        }
    }
    return 0;
}

int CCurveSettings::OnTypedKey(int qtKey)
{
    const int key = CNumKeypad::KeyOfTyped(qtKey);
    // Visibility is checked after the mapping, so an unknown key and a hidden panel both give 0.
    if (!visible_ || key == 0)
        return 0;
    for (const auto& f : fields_) {
        if (f->Keypad().PressKey(key) == 1) {
            if (owner_)
                owner_->OnRedraw();
            return 1;
        }
    }
    return 0;
}

void CCurveSettings::Show(bool show)
{
    // Showing does not reopen any keypad that an earlier hide closed.
    visible_ = show ? 1 : 0;
    for (const auto& f : fields_) {
        f->SetVisible(show);
        if (!show) {
            f->Keypad().SetVisible(false);
            f->Keypad().ClearPressed();
        }
    }
}

CNumButton* CCurveSettings::Field(const QString& label) const
{
    // Labels are matched exactly, one by one; when two fields share a label, the one added first
    // wins.
    for (const auto& f : fields_)
        if (f->GetLabel() == label)
            return f.get();
    return nullptr;
}

float CCurveSettings::GetValue(const QString& label) const
{
    const CNumButton* f = Field(label);
    // A missing label reads as 0, the same as a value text with no leading number.
    return f ? f->GetValue() : 0.0f;
}
