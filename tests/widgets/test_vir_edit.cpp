/*
 * Drives a CVirEdit directly through its character, key and mouse handlers, with no window, and
 * checks its text, caret index, caret point and box. A counting sink stands in for the owner, so a
 * test can tell whether a key led to a Redraw. Expected sizes come from measuring text with the
 * fixture font, with the box 10 pixels wider and 4 taller than the text, and the text starting 5
 * in and 2 down.
 */
#include "BaseHelpers.h"
#include "VirEdit.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

namespace {

struct CountingSink : IVirEditEvent {
    int redraws = 0;
    void Redraw() override { ++redraws; }
};

class VirEditTest : public ::testing::Test {
protected:
    CountingSink sink;
    CVirEdit edit{nullptr, &sink};
    // Expected sizes are measured with this font rather than written as fixed numbers, so the
    // tests follow the platform's font metrics.
    QFont font = FontSpec{QStringLiteral("Tahoma"), 20.0f, FontSpec::Regular, FontSpec::UnitPoint}.toQFont();

    QSize Measure(const QString& s) const { return MeasureText(s, font, RectLTRB()); }
    // Feeds each character through OnChar, the way typed input arrives.
    void Type(const QString& s)
    {
        for (QChar c : s)
            edit.OnChar(c.unicode());
    }
};

TEST_F(VirEditTest, EmptyBoxIsOneLineSquare)
{
    edit.SetPosition(100, 100);
    const QSize text = Measure("Text");
    // A freshly placed edit is sized as if it held "Text"; for example, a 30 by 24 measure gives a
    // box from (100,100) to (140,128).
    EXPECT_EQ(edit.GetBox(), RectLTRB(100, 100, 100 + text.width() + 10, 100 + text.height() + 4));
    edit.SetText(QString());
    // An empty edit uses one line height for both sides of its box. That height is the measured
    // height of "LineText" minus 2.
    const int lh = Measure("LineText").height() - 2;
    EXPECT_EQ(edit.LineHeight(), lh);
    EXPECT_EQ(edit.GetBox(), RectLTRB(100, 100, 100 + lh + 10, 100 + lh + 4));
    EXPECT_EQ(edit.GetCaretPoint().x, 5);
}

TEST_F(VirEditTest, TypingEnterAndMoreGrowsTheBoxByOneLine)
{
    edit.SetPosition(0, 0);
    Type("ab");
    const int oneLineBottom = edit.GetBox().bottom;
    // Return is handled (result 1) and inserts a line feed. Typing "c" afterwards gives "ab\nc"
    // with the caret after the c, at index 4.
    EXPECT_EQ(edit.OnKeyDown(Qt::Key_Return), 1);
    Type("c");
    EXPECT_EQ(edit.GetText(), QString("ab\nc"));
    EXPECT_EQ(edit.GetCaretIndex(), 4);
    EXPECT_EQ(edit.GetBox().bottom, Measure("ab\nc").height() + 4);
    EXPECT_GT(edit.GetBox().bottom, oneLineBottom);
    const PointI caret = edit.GetCaretPoint();
    // The caret sits after the last character of the last line. Its x is the width of "c", and its
    // y is the height of both lines minus one line.
    EXPECT_EQ(caret, PointI(Measure("c").width(), Measure("ab\nc").height() - Measure("c").height()));
    EXPECT_GT(caret.y, 0);
}

TEST_F(VirEditTest, TrailingLineFeedAddsALine)
{
    edit.SetPosition(0, 0);
    edit.SetText("ab\n");
    // A trailing line feed measures as one line, so one more line height is added for the empty
    // last line.
    EXPECT_EQ(edit.GetBox().bottom, Measure("ab\n").height() + 4 + edit.LineHeight());
}

struct KeyCase {
    int key;
    int result;
    int caretIndex;
    bool redraw;
};

TEST_F(VirEditTest, KeysAtTheStartAndEnd)
{
    edit.SetPosition(0, 0);
    edit.SetText("ab");   // caret at 2, one line
    // Starting from caret 2 in "ab": Right, Up and Delete at the end do nothing, and Home is not
    // handled and returns 0. Two Lefts reach index 0 with a redraw each, a third Left at 0 does
    // not redraw, and Delete there removes "a".
    const KeyCase atEnd[] = {{Qt::Key_Right, 1, 2, false}, {Qt::Key_Up, 1, 2, false}, {Qt::Key_Delete, 1, 2, false},
                             {Qt::Key_Home, 0, 2, false},  {Qt::Key_Left, 1, 1, true},  {Qt::Key_Left, 1, 0, true},
                             {Qt::Key_Left, 1, 0, false},  {Qt::Key_Delete, 1, 0, true}};
    for (const KeyCase& c : atEnd) {
        const int before = sink.redraws;
        EXPECT_EQ(edit.OnKeyDown(c.key), c.result) << c.key;
        EXPECT_EQ(edit.GetCaretIndex(), c.caretIndex) << c.key;
        EXPECT_EQ(sink.redraws > before, c.redraw) << c.key;
    }
    EXPECT_EQ(edit.GetText(), QString("b"));
}

TEST_F(VirEditTest, BackspaceAtStartDoesNothingElseRemoves)
{
    edit.SetPosition(0, 0);
    edit.SetText("xy");
    edit.OnKeyDown(Qt::Key_Left);
    edit.OnKeyDown(Qt::Key_Left);
    const int before = sink.redraws;
    // Character 8 is backspace. At index 0 it removes nothing and causes no redraw.
    edit.OnChar(8);
    EXPECT_EQ(edit.GetText(), QString("xy"));
    EXPECT_EQ(sink.redraws, before);
    edit.OnKeyDown(Qt::Key_Right);
    // After one move right, backspace removes "x" and leaves the caret at 0.
    edit.OnChar(8);
    EXPECT_EQ(edit.GetText(), QString("y"));
    EXPECT_EQ(edit.GetCaretIndex(), 0);
}

TEST_F(VirEditTest, ControlCharactersAreNoText)
{
    edit.SetPosition(0, 0);
    // Characters 27, 1 and 3 are dropped rather than inserted.
    for (char16_t c : {char16_t(27), char16_t(1), char16_t(3)})
        edit.OnChar(c);
    EXPECT_TRUE(edit.GetText().isEmpty());
    edit.OnChar(13);   // a carriage return is kept as typed
    EXPECT_EQ(edit.GetText(), QString("\r"));
}

TEST_F(VirEditTest, UpAndDownMoveBetweenLines)
{
    edit.SetPosition(0, 0);
    edit.SetText("abc\nabc");
    // From the end of "abc\nabc" (index 7), Up keeps column 3 and lands on index 3 of the first
    // line, and Down returns to index 7.
    EXPECT_EQ(edit.OnKeyDown(Qt::Key_Up), 1);
    EXPECT_EQ(edit.GetCaretIndex(), 3);
    EXPECT_EQ(edit.OnKeyDown(Qt::Key_Down), 1);
    EXPECT_EQ(edit.GetCaretIndex(), 7);
}

TEST_F(VirEditTest, ClickPutsTheCaretByMeasuredPrefixes)
{
    edit.SetPosition(10, 20);
    edit.SetText("hello\nworld");
    const int lh = edit.LineHeight();
    struct ClickCase {
        int x, y;   // relative to the text origin (box + 5, box + 2)
        int index;
    };
    const int wHe = Measure("he").width();
    // On the second line the index counts the five letters of "hello" and their line feed, so
    // column 2 there is 6 + 2.
    const ClickCase cases[] = {
        {-3, 2, 0},                          // left of the margin: start of the line
        {wHe - 1, 2, 2},                     // inside the third character of the first line
        {1000, 2, 5},                        // beyond the end: the line's length
        {wHe - 1, lh + 2, 6 + 2},            // second line
    };
    for (const ClickCase& c : cases) {
        if (10 + 5 + c.x >= edit.GetBox().right || 10 + 5 + c.x < 10)
            continue;   // the point must lie inside the box to be taken
        EXPECT_EQ(edit.OnLButtonDown(10 + 5 + c.x, 20 + 2 + c.y), 1);
        EXPECT_EQ(edit.GetCaretIndex(), c.index) << c.x << "," << c.y;
        EXPECT_EQ(edit.OnLButtonUp(0, 0), 1);
    }
    // IndexAt takes the same text-origin coordinates as the cases above. Past the end of the first
    // line it gives that line's length, 5.
    EXPECT_EQ(edit.IndexAt(1000, 2), 5);
    // Point (5,5) lies outside a box placed at (10,20), so the press is not taken and the release
    // that follows returns 0 too.
    EXPECT_EQ(edit.OnLButtonDown(5, 5), 0);   // outside the box
    EXPECT_EQ(edit.OnLButtonUp(0, 0), 0);
}

TEST_F(VirEditTest, PasteInsertsClipboardTextAsItIs)
{
    edit.SetPosition(0, 0);
    edit.SetText("ad");
    edit.OnKeyDown(Qt::Key_Left);
    QGuiApplication::clipboard()->setText(QStringLiteral("b\r\nc"));
    // Character 22 pastes. "b\r\nc" goes in at index 1 unchanged, carriage return included, and
    // the caret ends after it at 1 + 4 = 5.
    edit.OnChar(22);
    EXPECT_EQ(edit.GetText(), QString("ab\r\ncd"));
    EXPECT_EQ(edit.GetCaretIndex(), 5);
}

TEST_F(VirEditTest, InvisibleEditIgnoresInput)
{
    edit.SetPosition(0, 0);
    // Show(0) hides the edit. Typing, Return and presses then return 0 and leave the text empty.
    edit.Show(0);
    edit.OnChar('a');
    EXPECT_EQ(edit.OnKeyDown(Qt::Key_Return), 0);
    EXPECT_EQ(edit.OnLButtonDown(3, 3), 0);
    EXPECT_TRUE(edit.GetText().isEmpty());
}

} // namespace
