#pragma once
// The curve dialog's settings panel: eight labelled number fields in two rows, each with
// an on-screen keypad of 13 keys, so ranges can be set with a pen and no keyboard. All of
// it is drawn into the plotter's picture and driven by the plotter's clicks.

#include "MathEvent.h"
#include "types.h"

#include <QFont>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QPainter;
class CNumButton;

class CNumKeypad {
public:
    static constexpr int kKeyCount = 13;

    CNumKeypad(CNumButton* owner, float fontSize, int x, int y);

    void Draw(QPainter& painter) const;
    // 1 when the keypad took the click (it is open), else 0.
    int OnClick(PointI point);
    // The 1-based number of the key under the point, 0 between keys or outside.
    int HitTest(PointI point) const;
    // What key k shows.
    static QString KeyGlyph(int key);

    const RectLTRB& GetRect() const { return rect_; }
    const RectLTRB& KeyRect(int key) const { return keys_[size_t(key - 1)]; }
    bool IsVisible() const { return visible_ != 0; }
    void SetVisible(bool visible) { visible_ = visible ? 1 : 0; }
    int GetPressed() const { return pressed_; }
    void ClearPressed() { pressed_ = 0; }
    // Key k pressed from the keyboard: as a click on it, when the keypad is open; 1 then.
    int PressKey(int key);
    // The key a typed character stands for ("0" to "9", ".", "-", and the backspace as "<"),
    // 0 for any other.
    static int KeyOfTyped(int qtKey);

private:
    CNumButton* owner_;
    RectLTRB rect_;
    int visible_ = 0;
    int pressed_ = 0;
    QFont font_;
    std::array<RectLTRB, kKeyCount> keys_{};
};

class CNumButton : public IMathEvent {
public:
    CNumButton(IMathEvent* owner, float fontSize, const QString& label, float value, const RectLTRB& rect);

    void Draw(QPainter& painter) const;
    int OnClick(PointI point);
    // Edits the value text: 1-9 and 10 append a digit, 11 ".", 12 "-", 13 removes the
    // last character; other keys are ignored.
    void OnKey(int key) override;

    const QString& GetLabel() const { return label_; }
    const QString& GetValueText() const { return value_; }
    void SetValueText(const QString& text) { value_ = text; }
    // The value text read as a decimal number: its leading number, 0 when it has none.
    float GetValue() const;
    const RectLTRB& GetRect() const { return rect_; }
    bool IsVisible() const { return visible_ != 0; }
    void SetVisible(bool visible) { visible_ = visible ? 1 : 0; }
    CNumKeypad& Keypad() { return *keypad_; }
    const CNumKeypad& Keypad() const { return *keypad_; }

private:
    IMathEvent* owner_;
    RectLTRB rect_;
    std::unique_ptr<CNumKeypad> keypad_;
    QString value_;
    QString label_;
    int visible_ = 1;
    QFont font_;
};

class CCurveSettings {
public:
    CCurveSettings(IMathEvent* owner, float fontSize, const RectLTRB& rect);
    ~CCurveSettings();
    CCurveSettings(const CCurveSettings&) = delete;
    CCurveSettings& operator=(const CCurveSettings&) = delete;

    void AddField(IMathEvent* owner, float fontSize, const QString& label, float value, const RectLTRB& rect);
    void Draw(QPainter& painter) const;
    // 1 when a field or keypad took the click (the owner has redrawn), else 0.
    int OnClick(PointI point);
    // A key typed on the keyboard goes to the first field whose keypad is open, as if its
    // keypad key were clicked; 1 when one took it (the owner has redrawn).
    int OnTypedKey(int qtKey);
    // Shows or hides the panel; hiding also closes every keypad.
    void Show(bool show);
    bool IsVisible() const { return visible_ != 0; }
    // The number in the first field of that label; 0 when no field has it.
    float GetValue(const QString& label) const;

    const std::vector<std::unique_ptr<CNumButton>>& Fields() const { return fields_; }
    CNumButton* Field(const QString& label) const;
    const RectLTRB& GetRect() const { return rect_; }

private:
    IMathEvent* owner_;
    std::vector<std::unique_ptr<CNumButton>> fields_;
    // The panel starts hidden, so the whole graph shows until "setting" is pressed.
    int visible_ = 0;
    RectLTRB rect_;
};

// "Times New Roman", regular, at a size in points: the font of the panel's texts.
QFont CurveTextFont(float points);
