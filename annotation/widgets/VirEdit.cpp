/*
 * Keeps an editable text, a caret index and a box that grows with the text, and paints them with a
 * fixed Tahoma font. Every size comes from Measure, so box, caret point and hit-testing agree.
 * Edits keep one order: change text and caret index, UpdateCaretPoint, Refit (which refreshes the
 * caret again), then NotifyRedraw so the sink repaints.
 */
#include "VirEdit.h"

#include "BaseHelpers.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

static QFont EditFont()
{
    return FontSpec::FromPoints(QStringLiteral("Tahoma"), 20.0f).toQFont();
}

CVirEdit::CVirEdit(QWidget* owner, IVirEditEvent* sink) : m_owner(owner), m_sink(sink), m_font(EditFont()) {}

QSize CVirEdit::Measure(const QString& text) const
{
    return MeasureText(text, m_font, RectLTRB());
}

void CVirEdit::NotifyRedraw()
{
    if (m_sink)
        m_sink->Redraw();
}

void CVirEdit::Show(int visible)
{
    m_visible = visible;
    NotifyRedraw();
}

void CVirEdit::SetFont(const QFont& font)
{
    m_font = font;
    Refit();
}

void CVirEdit::SetPosition(int x, int y)
{
    const QSize s = Measure(QStringLiteral("Text"));
    // Sizes the box from the sample word, not the current text; the next Refit resizes it.
    m_box = RectLTRB(x, y, x + s.width() + 10, y + s.height() + 4);
    NotifyRedraw();
}

void CVirEdit::SetText(const QString& text)
{
    m_text = text;
    Refit();
    m_caretIndex = int(m_text.size());
    UpdateCaretPoint();
    NotifyRedraw();
}

int CVirEdit::LineHeight() const
{
    // A text that starts with a line break would measure two lines here.
    if (m_text.isEmpty() || m_text[0] == QLatin1Char('\n') || m_text[0] == QLatin1Char('\r'))
        return Measure(QStringLiteral("LineText")).height() - 2;
    // A line is the height of the first character, less 2.
    return Measure(m_text.left(1)).height() - 2;
}

void CVirEdit::Refit()
{
    const int lh = LineHeight();
    if (!m_text.isEmpty()) {
        const QSize s = Measure(m_text);
        m_box.right = m_box.left + s.width() + 10;
        m_box.bottom = m_box.top + s.height() + 4;
        // A trailing line break gets one more line of room for the empty line after it.
        if (m_text.endsWith(QLatin1Char('\n')))
            m_box.bottom += lh;
    } else {
        m_box.right = m_box.left + lh + 10;
        m_box.bottom = m_box.top + lh + 4;
    }
    UpdateCaretPoint();
}

PointI CVirEdit::CaretPointOf(int index) const
{
    index = std::clamp(index, 0, int(m_text.size()));
    const QString prefix = m_text.left(index);
    if (prefix.isEmpty())
        return {5, 0};
    // y is the prefix height less its last line's height, the top of the caret's line: for
    // "ab\ncd" that is one line height.
    const int h1 = Measure(prefix).height();
    const int nl = int(prefix.lastIndexOf(QLatin1Char('\n')));
    const QString last = nl >= 0 ? prefix.mid(nl + 1) : prefix;
    const QSize s2 = Measure(last);
    // An empty last line measures 0 x 0 but still is one line high.
    const int h2 = last.isEmpty() ? 0 : s2.height();
    const int w2 = s2.width();
    // x is the last line's width, or 5 at the start of a line.
    return {w2 == 0 ? 5 : w2, h1 - h2};
}

int CVirEdit::IndexAt(int x, int y) const
{
    // At least 1 so an empty measure cannot divide by zero.
    const int lh = std::max(1, LineHeight());
    const int n = y / lh;
    QString line = m_text;
    int start = 0;
    // With no line break, or a negative y, the whole text is the line and start stays 0.
    if (!m_text.isEmpty() && m_text.contains(QLatin1Char('\n')) && n >= 0) {
        const QStringList lines = m_text.split(QLatin1Char('\n'));
        // Rows past the end use the last line; start adds each earlier line's length plus 1 for
        // its line break.
        const int k = std::min(n, int(lines.size()) - 1);
        for (int i = 0; i < k; ++i)
            start += int(lines[i].size()) + 1;
        line = lines[k];
    }
    // The character at width x within the line.
    int at = 0;
    if (line.isEmpty() || x < 0) {
        at = 0;
    } else if (x > Measure(line).width()) {
        at = int(line.size());
    } else {
        const int len = int(line.size());
        // Starts halfway when the first half fits within x, then takes the first prefix wider than
        // x: widths 0, 10, 20, 30 for "abc" and x = 15 give index 2.
        int i = (Measure(line.left(len / 2)).width() <= x) ? len / 2 : 0;
        at = len;
        for (; i <= len; ++i) {
            if (Measure(line.left(i)).width() > x) {
                at = i;
                break;
            }
        }
    }
    return start + at;
}

int CVirEdit::OnLButtonDown(int x, int y)
{
    if (!m_visible || !m_box.PtInRect({x, y}))
        return 0;
    m_pressed = 1;
    // The press in text coordinates, with the box origin and the 5 and 2 padding removed;
    // UpdateCaretPoint then snaps it to the hit index.
    m_caret = PointI(x - m_box.left - 5, y - m_box.top - 2);
    m_caretIndex = IndexAt(m_caret.x, m_caret.y);
    UpdateCaretPoint();
    NotifyRedraw();
    return 1;
}

int CVirEdit::OnLButtonUp(int, int)
{
    if (m_visible && m_pressed) {
        m_pressed = 0;
        return 1;
    }
    return 0;
}

int CVirEdit::OnKeyDown(const QKeyEvent* event)
{
    return event ? OnKeyDown(event->key()) : 0;
}

int CVirEdit::OnKeyDown(int key)
{
    if (!m_visible)
        return 0;
    // Returns 1 for every editing key even when the caret cannot move, 0 for any other key.
    const int lh = LineHeight();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_text.insert(m_caretIndex, QLatin1Char('\n'));
        ++m_caretIndex;
        UpdateCaretPoint();
        Refit();
        NotifyRedraw();
        return 1;
    case Qt::Key_Left:
        if (m_caretIndex > 0) {
            --m_caretIndex;
            UpdateCaretPoint();
            NotifyRedraw();
        }
        return 1;
    case Qt::Key_Right:
        if (m_caretIndex < int(m_text.size())) {
            ++m_caretIndex;
            UpdateCaretPoint();
            NotifyRedraw();
        }
        return 1;
    case Qt::Key_Up:
        // Up and Down keep the caret's x and hit-test one line higher or lower; Down stops once
        // the next line would leave the box.
        if (m_caret.y >= lh) {
            m_caret.y -= lh;
            m_caretIndex = IndexAt(m_caret.x, m_caret.y);
            UpdateCaretPoint();
            NotifyRedraw();
        }
        return 1;
    case Qt::Key_Down:
        if (m_caret.y < m_box.Height() - lh - 4) {
            m_caret.y += lh;
            m_caretIndex = IndexAt(m_caret.x, m_caret.y);
            UpdateCaretPoint();
            NotifyRedraw();
        }
        return 1;
    case Qt::Key_Delete:
        if (m_caretIndex < int(m_text.size())) {
            // Delete removes the character after the caret, so the index stays where it is.
            m_text.remove(m_caretIndex, 1);
            UpdateCaretPoint();
            Refit();
            NotifyRedraw();
        }
        return 1;
    default:
        return 0;
    }
}

void CVirEdit::Insert(const QString& text)
{
    m_text.insert(m_caretIndex, text);
    m_caretIndex += int(text.size());
}

int CVirEdit::OnChar(char16_t ch)
{
    if (!m_visible)
        return 0;
    // Backspace moves the index back first, then removes the character it passed.
    if (ch == 8) {
        if (m_caretIndex <= 0)
            return 0;
        --m_caretIndex;
        m_text.remove(m_caretIndex, 1);
    } else if (ch == 22) {
        Paste();
        return 0;
    } else if (ch < 32 && ch != 9 && ch != 10 && ch != 13) {
        // Other control characters (Esc, Ctrl+letters) are no text.
        return 0;
    } else {
        // Tab, LF and CR pass the control filter and go in as text.
        Insert(QString(QChar(ch)));
    }
    UpdateCaretPoint();
    Refit();
    NotifyRedraw();
    return 0;
}

void CVirEdit::Paste()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    const QMimeData* data = clipboard->mimeData();
    if (data && data->hasText()) {
        m_clip = data->text();
        Insert(m_clip);
        UpdateCaretPoint();
        m_clip.clear();
    }
    // Refit and redraw run even when the clipboard holds no text.
    Refit();
    NotifyRedraw();
}

void CVirEdit::Paint(QPainter& painter)
{
    if (!m_visible)
        return;
    const int W = m_box.Width();
    const int H = m_box.Height();
    painter.save();
    painter.translate(m_box.left, m_box.top);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(0, 0, W, H), m_background.toQColor());
    painter.setPen(QPen(m_frameColor.toQColor(), 1.0));
    painter.drawRect(QRect(0, 0, W, H));
    if (!m_text.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(m_textColor.toQColor());
        const QFontMetricsF fm(m_font);
        // A sixth of the font's pixel size, converted from points at 96 dpi when no pixel size is
        // set: 20 pt gives 26.67 px and a pad of about 4.4.
        const qreal pad = (m_font.pixelSize() > 0 ? m_font.pixelSize() : m_font.pointSizeF() * 96.0 / 72.0) / 6.0;
        QString t = m_text;
        // CR is stripped so CRLF text splits into lines on LF alone.
        t.remove(QLatin1Char('\r'));
        const QStringList lines = t.split(QLatin1Char('\n'));
        painter.setClipRect(QRect(5, 2, W - 5, H - 2));
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(5 + pad, 2 + fm.ascent() + i * fm.lineSpacing()), lines[i]);
        painter.setClipping(false);
    }
    painter.setPen(QPen(m_caretColor.toQColor(), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The caret is a 1 px wide rectangle one line high, 2 below its point.
    painter.drawRect(QRectF(m_caret.x, m_caret.y + 2, 1, LineHeight()));
    painter.restore();
}
