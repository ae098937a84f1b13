#pragma once
// Windowless multi-line text box of the text tool. No selection, no scrolling: the box
// grows with its text. Caret positions come from measured text prefixes.

#include "WidgetEvents.h"

#include <QFont>
#include <QPainter>

class QKeyEvent;
class QWidget;

class CVirEdit {
public:
    CVirEdit(QWidget* owner, IVirEditEvent* sink);
    virtual ~CVirEdit() = default;

    int IsVisible() const { return m_visible; }
    void Show(int visible);
    void SetTextColor(Color color) { m_textColor = color; }
    Color GetTextColor() const { return m_textColor; }
    void SetFont(const QFont& font);
    void SetPosition(int x, int y);
    void SetText(const QString& text);
    const QString& GetText() const { return m_text; }
    PointI GetOrigin() const { return m_box.TopLeft(); }

    int OnLButtonDown(int x, int y);
    int OnMouseMove(int x, int y) { (void)x; (void)y; return 0; }
    int OnLButtonUp(int x, int y);
    // Editing keys; 1 when the key is consumed.
    int OnKeyDown(const QKeyEvent* event);
    int OnKeyDown(int key);
    // One typed character; 8 is Backspace and 22 is Ctrl+V.
    int OnChar(char16_t ch);
    void Paste();
    void Paint(QPainter& painter);

    // Measuring rules, exposed for tests.
    int LineHeight() const;
    PointI CaretPointOf(int index) const;
    int IndexAt(int x, int y) const;

    const RectLTRB& GetBox() const { return m_box; }
    PointI GetCaretPoint() const { return m_caret; }
    int GetCaretIndex() const { return m_caretIndex; }

private:
    QSize Measure(const QString& text) const;
    void Refit();
    void UpdateCaretPoint() { m_caret = CaretPointOf(m_caretIndex); }
    void Insert(const QString& text);
    void NotifyRedraw();

    int m_visible = 1;
    int m_pressed = 0;
    QString m_text;
    QString m_clip;
    PointI m_caret{5, 2};
    int m_caretIndex = 0;
    RectLTRB m_box;
    QWidget* m_owner = nullptr;
    IVirEditEvent* m_sink = nullptr;
    QFont m_font;
    Color m_background = Color(255, 255, 255, 255);
    Color m_textColor = Color(255, 255, 0, 0);
    Color m_frameColor = Color(255, 0, 0, 0);
    Color m_caretColor = Color(255, 0, 0, 255);
};
