// The keyboard on the real main window: chords that play board events, the shortcuts,
// the ring of the last keys and the notice box, whichever window of the program has the key.

#include "MainWindowFixture.h"
#include "VirEdit.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

constexpr Color kRed{255, 255, 0, 0};
constexpr Color kBlue{255, 0, 0, 255};
constexpr Color kBlack{255, 0, 0, 0};
constexpr Color kStartColor{255, 250, 250, 255};

// X key codes of the digit row of the PC layouts.
constexpr quint32 kKeyCodeOf[10] = {19, 10, 11, 12, 13, 14, 15, 16, 17, 18};

class FunctionSpy : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == FunctionButtonEvent::eventType())
            ids.push_back(static_cast<FunctionButtonEvent*>(e)->id());
        return false;
    }
    std::vector<int> ids;
};

class KeysTest : public MainWindowTest {
protected:
    CTessaroDlg& Prepare()
    {
        CTessaroDlg& w = Start();
        w.NewPage(kStartColor);
        w.NewPage(kStartColor);
        w.SelectPage(1);
        w.SetTool(ToolId::Texture);
        w.SwitchToSelectTool();
        w.show();
        w.installEventFilter(&spy);
        return w;
    }
    // A key as the window system delivers it; true when something consumed it.
    bool Press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 keyCode = 0)
    {
        tick += 50;
        // Accepted unless a window ignores it, as the window system's events start.
        QKeyEvent e(QEvent::KeyPress, key, mods, keyCode, 0, 0);
        QApplication::sendEvent(target, &e);
        return e.isAccepted();
    }
    void Release(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 keyCode = 0)
    {
        QKeyEvent e(QEvent::KeyRelease, key, mods, keyCode, 0, 0);
        QApplication::sendEvent(target, &e);
    }
    // Shift held with the digit's key, then the letter: what the teacher types for a chord.
    void Chord(QWidget* target, int digit, int letter)
    {
        static const int shifted[10] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
                                        Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                        Qt::Key_Asterisk, Qt::Key_ParenLeft};
        Press(target, shifted[digit], Qt::ShiftModifier, kKeyCodeOf[digit]);
        Press(target, letter, Qt::ShiftModifier);
        Release(target, letter, Qt::ShiftModifier);
        Release(target, shifted[digit], Qt::ShiftModifier, kKeyCodeOf[digit]);
    }
    FunctionSpy spy;
};

struct ChordCase {
    int digit;
    int letter;
    int tool;                     // -1: unchanged (select)
    std::optional<Color> colour;
    int pages;
    bool toggle;
};

TEST_F(KeysTest, ShiftWithAHeldDigitPlaysTheBoardsKeys)
{
    const ChordCase cases[] = {
        // '1' and '2' are the side strips (letter + 834), '3' the bottom strip (letter + 734).
        {1, Qt::Key_Q, ToolId::Semitransparent, {}, 3, false},   // 915
        {2, Qt::Key_Q, ToolId::Semitransparent, {}, 3, false},
        {1, Qt::Key_C, ToolId::Pan, {}, 3, false},               // 901
        {1, Qt::Key_K, -1, {}, 4, false},                        // 909: new page
        {1, Qt::Key_A, ToolId::Texture, {}, 3, false},           // 899: the remembered tool
        {1, Qt::Key_B, -1, {}, 3, false},                        // 900: the resource panel, not the toolbar
        {3, Qt::Key_B, -1, {}, 3, true},                         // 800: the board/desktop button
        {3, Qt::Key_C, -1, {}, 4, false},                        // 801: new page
        {3, Qt::Key_J, ToolId::Semitransparent, {}, 3, false},   // 808
        // '5' with a tray letter.
        {5, Qt::Key_R, ToolId::Curve, kRed, 3, false},
        {5, Qt::Key_B, ToolId::Curve, kBlue, 3, false},
        {5, Qt::Key_W, ToolId::Curve, kBlack, 3, false},
        {5, Qt::Key_E, ToolId::LassoEraser, {}, 3, false},
        {5, Qt::Key_M, ToolId::Pan, {}, 3, false},
        {5, Qt::Key_F, ToolId::Texture, {}, 3, false},
        {5, Qt::Key_Z, -1, {}, 3, false},
        {4, Qt::Key_B, -1, {}, 3, false},
        {0, Qt::Key_B, -1, {}, 3, false},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "Shift+" << c.digit << "+" << char(c.letter));
        spy.ids.clear();
        CTessaroDlg& w = Prepare();
        w.Settings().Gusture = 1;
        const Color before = w.GetPenColor();
        Chord(&w, c.digit, c.letter);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.GetPageCount(), c.pages);
        EXPECT_EQ(w.GetTool(), c.tool < 0 ? int(ToolId::Select) : c.tool);
        EXPECT_EQ(w.GetPenColor(), c.colour.value_or(before));
        EXPECT_EQ(spy.ids, c.toggle ? std::vector<int>{CMainToolBar::kBoardDesktopToggle} : std::vector<int>{});
        dlg.reset();
    }
}

TEST_F(KeysTest, ChordsNeedShiftAndADigitStillHeld)
{
    CTessaroDlg& w = Prepare();
    // Without Shift the letter is only a letter.
    Press(&w, Qt::Key_3, Qt::NoModifier, kKeyCodeOf[3]);
    Press(&w, Qt::Key_C);
    Release(&w, Qt::Key_3, Qt::NoModifier, kKeyCodeOf[3]);
    EXPECT_EQ(w.GetPageCount(), 3);
    // A released digit no longer counts.
    Press(&w, Qt::Key_NumberSign, Qt::ShiftModifier, kKeyCodeOf[3]);
    Release(&w, Qt::Key_NumberSign, Qt::ShiftModifier, kKeyCodeOf[3]);
    Press(&w, Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(w.GetPageCount(), 3);
    // A digit typed by the program itself (no key code) counts while unshifted.
    Press(&w, Qt::Key_3);
    Press(&w, Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(w.GetPageCount(), 4);
    Release(&w, Qt::Key_3);
    // The letter within 30 ms of the last guarded key is dropped.
    Press(&w, Qt::Key_NumberSign, Qt::ShiftModifier, kKeyCodeOf[3]);
    QKeyEvent quick(QEvent::KeyPress, Qt::Key_C, Qt::ShiftModifier);
    CTessaroDlg::IsKeyRepeat();
    tick += 10;
    QApplication::sendEvent(&w, &quick);
    EXPECT_EQ(w.GetPageCount(), 4);
}

TEST_F(KeysTest, ChordsTypedOnTheToolbarReachTheMainWindow)
{
    CTessaroDlg& w = Prepare();
    ASSERT_TRUE(w.MainToolBar());
    Chord(w.MainToolBar(), 5, Qt::Key_R);
    EXPECT_EQ(w.GetPenColor(), kRed);
    EXPECT_EQ(w.GetTool(), ToolId::Curve);
    // Enter on the toolbar does nothing at all.
    EXPECT_TRUE(Press(w.MainToolBar(), Qt::Key_Return));
    // Shift+5 gave '5', then 'R', then Enter.
    ASSERT_EQ(w.KeyRing().GetTopIndex(), 3);
    EXPECT_EQ(w.KeyRing().Get(0), '5');
    EXPECT_EQ(w.KeyRing().Get(1), 'R');
    EXPECT_EQ(w.KeyRing().Get(2), 13);
}

TEST_F(KeysTest, ShortcutsTurnPagesZoomRotateAndDelete)
{
    CTessaroDlg& w = Prepare();
    EXPECT_TRUE(Press(&w, Qt::Key_Return));
    EXPECT_EQ(w.GetCurrentIndex(), 1);
    Press(&w, Qt::Key_Right);
    EXPECT_EQ(w.GetCurrentIndex(), 2);
    Press(&w, Qt::Key_Up);
    EXPECT_EQ(w.GetCurrentIndex(), 1);
    Press(&w, Qt::Key_Left);
    EXPECT_EQ(w.GetCurrentIndex(), 0);
    Press(&w, Qt::Key_Down);
    EXPECT_EQ(w.GetCurrentIndex(), 1);
    // A second turn within 30 ms is dropped.
    CTessaroDlg::IsKeyRepeat();
    tick += 10;
    QKeyEvent quick(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&w, &quick);
    EXPECT_EQ(w.GetCurrentIndex(), 1);

    // Zoom: keypad and main keys, each to the select tool first.
    const std::tuple<int, Qt::KeyboardModifiers, float> zooms[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, 1.1f},
        {Qt::Key_Equal, Qt::NoModifier, 1.1f},
        {Qt::Key_Plus, Qt::ShiftModifier, 1.1f},
        {Qt::Key_Minus, Qt::KeypadModifier, 1.0f / 1.1f},
        {Qt::Key_Minus, Qt::NoModifier, 1.0f / 1.1f},
    };
    for (const auto& [key, mods, factor] : zooms) {
        w.SetTool(ToolId::Curve);
        const float before = w.GetCurrentPage()->GetZoom();
        Press(&w, key, mods);
        EXPECT_FLOAT_EQ(w.GetCurrentPage()->GetZoom(), before * factor) << key;
        EXPECT_EQ(w.GetTool(), ToolId::Select) << key;
    }

    // Rotation with Ctrl, of the selection only.
    w.SetTool(ToolId::Curve);
    Stroke({{100, 100}, {150, 120}, {200, 140}});
    ASSERT_EQ(ObjectCount(), 1u);
    const PenNode* stroke = w.GetCurrentPage()->Objects().front().get();
    w.SelectInRect(RectLTRB(0, 0, 800, 600));
    float m[6];
    EXPECT_FALSE(Press(&w, Qt::Key_K));
    EXPECT_TRUE(stroke->GetMatrix().IsIdentity());
    Press(&w, Qt::Key_K, Qt::ControlModifier);
    stroke->GetMatrix().GetElements(m);
    EXPECT_NEAR(m[1], 0.7071f, 1e-3);
    Press(&w, Qt::Key_L, Qt::ControlModifier);
    Press(&w, Qt::Key_L, Qt::ControlModifier);
    stroke->GetMatrix().GetElements(m);
    EXPECT_NEAR(m[1], -0.7071f, 1e-3);

    Press(&w, Qt::Key_Delete);
    EXPECT_EQ(ObjectCount(), 0u);
}

TEST_F(KeysTest, EscAsksBeforeExitOnTheBoardAndTheToolbarSwallowsIt)
{
    CTessaroDlg& w = Prepare();
    w.SetModified(1);
    EXPECT_TRUE(Press(&w, Qt::Key_Escape));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, QStringLiteral("Save this file?"));
    EXPECT_EQ(asked[0].second, MB_SET_YESNOCANCEL);
    EXPECT_FALSE(w.IsQuitRequested()) << "Cancel keeps the program";
    // The bar keeps Esc to itself: a teacher on the toolbar never leaves the board by it.
    ASSERT_TRUE(w.MainToolBar());
    answers.push_back(IDNO);
    EXPECT_TRUE(Press(w.MainToolBar(), Qt::Key_Escape));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(w.IsQuitRequested());
    Press(&w, Qt::Key_Escape);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(w.IsQuitRequested());
}

TEST_F(KeysTest, TheRingKeepsTheLast15KeyCodes)
{
    CTessaroDlg& w = Prepare();
    Press(&w, Qt::Key_X);
    Press(&w, Qt::Key_1, Qt::NoModifier, kKeyCodeOf[1]);
    Release(&w, Qt::Key_1, Qt::NoModifier, kKeyCodeOf[1]);
    Press(&w, Qt::Key_Return);
    Press(&w, Qt::Key_Left);
    Press(&w, Qt::Key_Minus);
    Press(&w, Qt::Key_7, Qt::KeypadModifier);
    const CIntRingBuffer& ring = w.KeyRing();
    ASSERT_EQ(ring.GetTopIndex(), 6);
    const int expected[] = {'X', '1', 13, 37, 189, 103};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ring.Get(i), expected[i]) << i;
    for (int i = 0; i < 20; ++i)
        Press(&w, Qt::Key_A + (i % 26));
    EXPECT_EQ(ring.GetTopIndex(), 14);
    EXPECT_EQ(ring.Get(0), 'A' + 5);
    EXPECT_EQ(ring.Get(14), 'A' + 19);
}

TEST_F(KeysTest, TheNoticeSequenceShowsTheBoxUntilTheNextRedraw)
{
    CTessaroDlg& w = Prepare();
    const QPoint frame(800 / 2 - 200, 600 / 2 - 50);   // the box's top-left corner
    auto boxShown = [&] { return w.FrontImage().pixelColor(frame) == QColor(255, 0, 0); };
    auto type = [&](const std::vector<int>& keys) {
        for (int k : keys)
            Press(&w, Qt::Key_A + (k - 'A'));
    };
    const auto& sequence = CTessaroDlg::NoticeSequence();
    std::vector<int> keys(sequence.begin(), sequence.end());
    ASSERT_FALSE(boxShown());
    // One key short, or one key wrong, shows nothing.
    type(std::vector<int>(keys.begin() + 1, keys.end()));
    EXPECT_FALSE(boxShown());
    std::vector<int> wrong = keys;
    wrong[7] = 'Z';
    type(wrong);
    EXPECT_FALSE(boxShown());
    // The whole sequence after other keys: the ring holds the last 15.
    type(keys);
    EXPECT_TRUE(boxShown());
    const QImage shown = w.FrontImage();
    EXPECT_EQ(shown.pixelColor(frame + QPoint(200, 0)), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(frame + QPoint(5, 5)), QColor(255, 255, 255));
    w.Redraw();
    EXPECT_FALSE(boxShown());
}

TEST_F(KeysTest, TextBeingTypedIsNoShortcut)
{
    CTessaroDlg& w = Prepare();
    w.SetTool(ToolId::Text);
    w.OnLButtonDown(100, 100);
    ASSERT_TRUE(w.TextEditor() && w.TextEditor()->IsVisible());
    const float zoom = w.GetCurrentPage()->GetZoom();
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    tick += 50;
    QApplication::sendEvent(&w, &minus);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_C, Qt::ShiftModifier, QStringLiteral("C"));
    tick += 50;
    QApplication::sendEvent(&w, &letter);
    EXPECT_EQ(w.TextEditor()->GetText(), QStringLiteral("-C"));
    EXPECT_FLOAT_EQ(w.GetCurrentPage()->GetZoom(), zoom);
    // The editor's own keys stay its own; Esc still asks about exit.
    Press(&w, Qt::Key_Left);
    EXPECT_EQ(w.GetCurrentIndex(), 1);
    w.SetModified(1);
    Press(&w, Qt::Key_Escape);
    EXPECT_EQ(asked.size(), 1u);
}

TEST(VirtualKeys, QtKeysMapToTheWindowsCodes)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        quint32 keyCode;
        int vk;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0, 65},       {Qt::Key_Z, Qt::ShiftModifier, 0, 90},
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, '1'}, {Qt::Key_5, Qt::NoModifier, 0, '5'},
        {Qt::Key_5, Qt::KeypadModifier, 0, 101},  {Qt::Key_Return, Qt::NoModifier, 0, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, 13}, {Qt::Key_Escape, Qt::NoModifier, 0, 27},
        {Qt::Key_Left, Qt::NoModifier, 0, 37},    {Qt::Key_Up, Qt::NoModifier, 0, 38},
        {Qt::Key_Right, Qt::NoModifier, 0, 39},   {Qt::Key_Down, Qt::NoModifier, 0, 40},
        {Qt::Key_Delete, Qt::NoModifier, 0, 46},  {Qt::Key_Plus, Qt::KeypadModifier, 0, 107},
        {Qt::Key_Equal, Qt::NoModifier, 0, 187},  {Qt::Key_Minus, Qt::KeypadModifier, 0, 109},
        {Qt::Key_Minus, Qt::NoModifier, 0, 189},  {Qt::Key_Underscore, Qt::ShiftModifier, 0, 189},
        {Qt::Key_Shift, Qt::ShiftModifier, 0, 16}, {Qt::Key_F5, Qt::NoModifier, 0, 116},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, 0}, {Qt::Key_Eacute, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.keyCode, 0, 0);
        EXPECT_EQ(CTessaroDlg::VirtualKeyOf(&e), c.vk) << std::hex << c.key;
    }
}

} // namespace
