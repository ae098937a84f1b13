// Tools that change while the teacher works: keys and board keys that select for a moment
// while the pen is still down, a tool chosen while such a moment waits to end, the pan
// tool's pick-up, and figures dragged out thin or empty.

#include "MainWindowFixture.h"

#include "PageNode.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <functional>
#include <vector>

// A namespace of its own, tests included: a unity build compiles the folder's files together.
namespace toolchanges {

using Action = std::function<void(CTessaroDlg&)>;

Action Key(int key, Qt::KeyboardModifiers mods)
{
    return [key, mods](CTessaroDlg& w) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&w, &e);
    };
}

// A key report of the board's function keys.
Action BoardKey(int group, int kind)
{
    return [group, kind](CTessaroDlg& w) {
        QByteArray r(14, '\0');
        r[0] = 0x02;
        r[1] = char(0x80);
        r[4] = char(group);
        r[5] = char(kind);
        r[10] = 1;
        w.OnBoardKeyReport(r);
    };
}

Action Button(int id)
{
    return [id](CTessaroDlg& w) { w.OnFunctionButton(id); };
}

struct Tool {
    const char* name;
    Action choose;
    int type;   // of the object it draws
    bool squares = false;   // its figure squares the box to its longer side
};

const Tool kPen{"the pen", Button(20), ToolId::Curve};
const Tool kRectangle{"the rectangle", Button(34), ToolId::TriFigure};
const Tool kEllipse{"the ellipse", Button(35), ToolId::FixFigure};
const Tool kLine{"the line", Button(30), ToolId::Line};
// The other figures drawn by their box.
const Tool kBoxFigures[] = {
    {"the circle", Button(36), ToolId::FixFigure, true},
    {"the rounded rectangle", Button(47), ToolId::FixFigure},
    {"the cube", Button(44), ToolId::FixFigure},
    {"the cone", Button(46), ToolId::FixFigure},
    {"the cylinder", Button(45), ToolId::FixFigure},
    {"the arc", Button(48), ToolId::ArcAndAngle, true},
    {"the sector", Button(49), ToolId::ArcAndAngle, true},
    {"the angle", Button(43), ToolId::ArcAndAngle, true},
};

// A key pressed while the pen is still down ends the stroke or figure being drawn as the
// release would: it is an object of the page, and the release that follows selects nothing.
TEST_F(MainWindowTest, KeysPressedWhileThePenIsDownKeepWhatWasDrawn)
{
    const struct {
        const char* name;
        Action press;
    } keys[] = {
        {"Ctrl+K", Key(Qt::Key_K, Qt::ControlModifier)},
        {"Ctrl+L", Key(Qt::Key_L, Qt::ControlModifier)},
        {"keypad +", Key(Qt::Key_Plus, Qt::KeypadModifier)},
        {"keypad -", Key(Qt::Key_Minus, Qt::KeypadModifier)},
        {"main-row +", Key(Qt::Key_Equal, Qt::NoModifier)},
        {"main-row -", Key(Qt::Key_Minus, Qt::NoModifier)},
        {"the board's zoom in", BoardKey(2, 46)},
        {"the board's zoom out", BoardKey(2, 45)},
        {"the board's left turn", BoardKey(1, 14)},
        {"the board's right turn", BoardKey(1, 15)},
        {"a palm on the board", [](CTessaroDlg& w) { w.OnBoardEvent(20, 0); }},
        {"the board's brush key", [](CTessaroDlg& w) { w.OnBoardEvent(806, 0); }},
        {"the toolbar's lasso", Button(70)},
    };
    for (const Tool& tool : {kPen, kRectangle, kLine}) {
        for (const auto& key : keys) {
            SCOPED_TRACE(testing::Message() << tool.name << ", " << key.name);
            CTessaroDlg& w = Start();
            w.show();
            // A stroke inside the box that the press and the release span.
            Stroke({{400, 300}, {420, 310}, {440, 320}});
            ASSERT_EQ(ObjectCount(), 1u);
            tool.choose(w);
            tick += 1000;
            w.OnLButtonDown(100, 100);
            for (const QPoint p : {QPoint(200, 150), QPoint(300, 200)}) {
                tick += 20;
                w.OnMouseMove(p.x(), p.y());
            }
            tick += 50;
            key.press(w);
            for (const QPoint p : {QPoint(500, 380), QPoint(600, 450)}) {
                tick += 20;
                w.OnMouseMove(p.x(), p.y());
            }
            tick += 20;
            w.OnLButtonUp(600, 450);
            EXPECT_EQ(ObjectCount(), 2u) << "what was drawn is no object";
            if (ObjectCount() != 2u)
                continue;
            const PenNode* first = w.GetCurrentPage()->Objects().front().get();
            const PenNode* drawn = w.GetCurrentPage()->Objects().back().get();
            EXPECT_EQ(drawn->GetType(), tool.type);
            EXPECT_NE(first->GetState(), StateSelected) << "the release selected";
            // Drawn as far as the pen had gone when the key came (200 pixels and the figure's
            // margins), not on to the release.
            const RectXYWH bounds = drawn->GetBounds();
            EXPECT_GE(bounds.Width, 190);
            EXPECT_LE(bounds.Width, 230);
            EXPECT_FALSE(w.IsPointerDown());
            EXPECT_FALSE(w.ActiveObject());
        }
    }
}

// In Select the key changes no tool: a selection being dragged goes on with the pointer.
TEST_F(MainWindowTest, AKeyDuringASelectionsDragLetsTheDragGoOn)
{
    CTessaroDlg& w = Start();
    w.show();
    Stroke({{100, 100}, {200, 150}, {300, 200}});
    Button(119)(w);
    tick += 1000;
    Stroke({{200, 150}});
    ASSERT_EQ(w.CountSelected(), 1);
    const PenNode* stroke = w.GetCurrentPage()->Objects().front().get();
    RectXYWH before;
    stroke->GetTransformedBounds(before);
    tick += 1000;
    w.OnLButtonDown(200, 150);
    tick += 20;
    w.OnMouseMove(240, 170);
    tick += 50;
    Key(Qt::Key_K, Qt::ControlModifier)(w);
    EXPECT_TRUE(w.IsPointerDown());
    tick += 20;
    w.OnMouseMove(300, 200);
    tick += 20;
    w.OnLButtonUp(300, 200);
    RectXYWH after;
    stroke->GetTransformedBounds(after);
    EXPECT_NEAR(after.X + after.Width / 2 - (before.X + before.Width / 2), 100, 2);
    EXPECT_NEAR(after.Y + after.Height / 2 - (before.Y + before.Height / 2), 50, 2);
    EXPECT_FALSE(stroke->GetMatrix().IsIdentity());
    EXPECT_EQ(w.GetTool(), ToolId::Select);
}

// The same for strokes written with fingers: each is an object of the page once the key
// has come, and nothing stays half drawn for a later touch to pick up.
TEST_F(MainWindowTest, KeysPressedWhileFingersWriteKeepTheirStrokes)
{
    const struct {
        const char* name;
        Action press;
    } keys[] = {
        {"Ctrl+K", Key(Qt::Key_K, Qt::ControlModifier)},
        {"the board's zoom in", BoardKey(2, 46)},
        {"the board's brush key", [](CTessaroDlg& w) { w.OnBoardEvent(806, 0); }},
    };
    for (const int fingers : {1, 2}) {
        for (const auto& key : keys) {
            SCOPED_TRACE(testing::Message() << fingers << " fingers, " << key.name);
            CTessaroDlg& w = Start();
            w.show();
            const auto contacts = [fingers](int step, int flags) {
                std::vector<TouchInput> in;
                for (int f = 0; f < fingers; ++f)
                    in.push_back({(100 + 300 * f + 20 * step) * 100, (100 + 15 * step) * 100, f + 1, flags});
                return in;
            };
            w.OnTouchInputs(contacts(0, TouchDown));
            for (int step = 1; step <= 5; ++step) {
                tick += 10;
                w.OnTouchInputs(contacts(step, TouchMove));
            }
            tick += 50;
            key.press(w);
            EXPECT_EQ(ObjectCount(), size_t(fingers));
            EXPECT_FALSE(w.TouchStroke(1));
            EXPECT_FALSE(w.TouchStroke(2));
            for (int step = 6; step <= 8; ++step) {
                tick += 10;
                w.OnTouchInputs(contacts(step, TouchMove));
            }
            tick += 10;
            w.OnTouchInputs(contacts(8, TouchUp));
            EXPECT_EQ(ObjectCount(), size_t(fingers));
            EXPECT_FALSE(w.IsPointerDown());
        }
    }
}

// A tool the teacher chooses while a key's moment in Select waits to end is the teacher's:
// a later press keeps it, however long after the key it comes. Select chosen from the
// toolbar stays Select.
TEST_F(MainWindowTest, AToolChosenWhileAMomentWaitsEndsIt)
{
    for (const uint32_t later : {200u, 1000u, 2500u}) {
        SCOPED_TRACE(later);
        CTessaroDlg& w = Start();
        w.show();
        kPen.choose(w);
        tick += 1000;
        Key(Qt::Key_K, Qt::ControlModifier)(w);
        ASSERT_EQ(w.GetTool(), ToolId::Select);
        tick += later;
        Button(119)(w);
        for (int drag = 0; drag < 2; ++drag) {
            tick += 400;
            Stroke({{100, 100}, {200, 160}, {300, 220}});
            EXPECT_EQ(w.GetTool(), ToolId::Select);
            EXPECT_EQ(ObjectCount(), 0u) << "the drag drew";
        }
    }
    // The same after the pan tool picked an object up.
    CTessaroDlg& w = Start();
    w.show();
    Stroke({{100, 100}, {300, 100}, {300, 300}});
    Button(113)(w);
    tick += 1000;
    Stroke({{250, 150}});
    ASSERT_EQ(w.GetTool(), ToolId::Select);
    ASSERT_EQ(w.CountSelected(), 1);
    Button(119)(w);
    tick += 1000;
    Stroke({{600, 450}, {650, 480}, {700, 520}});
    EXPECT_EQ(w.GetTool(), ToolId::Select);
    EXPECT_EQ(ObjectCount(), 1u) << "the drag drew";
    EXPECT_EQ(w.GetCurrentPage()->GetPanX(), 0.0f);
}

// The pan tool picks an object up with the select tool; the first press beside it gives the
// pan tool back to a teacher who chose it, and the pen back to one whose finger only panned
// for a moment.
TEST_F(MainWindowTest, ThePanToolsPickUpGivesBackThePanTool)
{
    const struct {
        const char* name;
        Action pan;
        bool deleteFirst;   // the picked-up object is deleted before the press beside
        int expected;
    } cases[] = {
        {"Pan from the toolbar", Button(113), false, ToolId::Pan},
        {"Pan from the board's pan key", [](CTessaroDlg& w) { w.OnBoardEvent(819, 0); }, false, ToolId::Pan},
        {"Pan from the toolbar, the object deleted", Button(113), true, ToolId::Pan},
        {"a finger on the board",
         [](CTessaroDlg& w) {
             w.Settings().Gusture = 1;
             w.OnBoardEvent(2, 0);
         },
         false, ToolId::Brush},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        w.show();
        Stroke({{100, 100}, {300, 100}, {300, 300}});
        Button(22)(w);   // the brush
        c.pan(w);
        ASSERT_EQ(w.GetTool(), ToolId::Pan);
        tick += 1000;
        Stroke({{250, 150}});
        ASSERT_EQ(w.GetTool(), ToolId::Select);
        ASSERT_EQ(w.CountSelected(), 1);
        if (c.deleteFirst) {
            Key(Qt::Key_Delete, Qt::NoModifier)(w);
            ASSERT_EQ(ObjectCount(), 0u);
        }
        const size_t objects = ObjectCount();
        tick += 1000;
        w.OnLButtonDown(600, 450);
        EXPECT_EQ(w.GetTool(), c.expected);
        EXPECT_EQ(w.CountSelected(), 0);
        tick += 20;
        w.OnMouseMove(650, 480);
        tick += 20;
        w.OnLButtonUp(700, 520);
        if (c.expected == ToolId::Pan) {
            EXPECT_EQ(ObjectCount(), objects) << "the drag drew";
            EXPECT_EQ(w.GetCurrentPage()->GetPanX(), 100.0f);
            EXPECT_EQ(w.GetTool(), ToolId::Pan);
        } else {
            EXPECT_EQ(ObjectCount(), objects + 1);
        }
    }
}

// Pixels that differ between two pictures of the window within a rectangle.
int ChangedPixels(const QImage& before, const QImage& after, const QRect& within)
{
    int n = 0;
    const QRect r = within.intersected(before.rect()).intersected(after.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    return n;
}

// A figure drawn by its box leaves nothing only where it would leave no ink: a drag within
// the tap distance both ways, or a box of no width or no height. A thin box is a figure the
// teacher sees and means, drawn on the page. A line is drawn by its two ends and a short one
// is a line.
TEST_F(MainWindowTest, AFigureLeavesNothingOnlyForAnEmptyBoxAndAShortLineStays)
{
    const struct {
        QPoint to;   // the release, from a press at (400, 300)
        bool figure;   // a box figure stays
        bool line;
    } drags[] = {
        // No height or no width, however long.
        {{415, 300}, false, true},  {{400, 315}, false, true},  {{411, 300}, false, true},
        {{700, 300}, false, true},  {{400, 100}, false, true},
        // Within a tap both ways.
        {{409, 300}, false, false}, {{405, 305}, false, false}, {{391, 309}, false, true},
        // Thin, short or whole boxes stay.
        {{700, 308}, true, true},   {{600, 309}, true, true},   {{391, 100}, true, true},
        {{700, 301}, true, true},   {{700, 302}, true, true},
        {{401, 500}, true, true},   {{415, 301}, true, true},   {{410, 310}, true, true},
        {{380, 280}, true, true},   {{560, 420}, true, true},
    };
    std::vector<Tool> tools{kRectangle, kEllipse, kLine};
    tools.insert(tools.end(), std::begin(kBoxFigures), std::end(kBoxFigures));
    for (const Tool& tool : tools) {
        for (const auto& d : drags) {
            SCOPED_TRACE(testing::Message() << tool.name << " to " << d.to.x() << "," << d.to.y());
            CTessaroDlg& w = Start();
            tool.choose(w);
            const int chosen = w.GetTool();
            const QImage blank = w.FrontImage().copy();
            const QPoint mid((400 + d.to.x()) / 2, (300 + d.to.y()) / 2);
            Stroke({{400, 300}, mid, d.to});
            const bool stays = tool.type == ToolId::Line ? d.line : d.figure;
            ASSERT_EQ(ObjectCount(), stays ? 1u : 0u);
            if (stays) {
                // As wide and as high as the drag, the figure's margins aside; a circle or
                // arc squares it to the longer side.
                const PenNode& drawn = *w.GetCurrentPage()->Objects().front();
                EXPECT_EQ(drawn.GetType(), tool.type);
                const RectXYWH bounds = drawn.GetBounds();
                const int longer = std::max(std::abs(d.to.x() - 400), std::abs(d.to.y() - 300));
                const int width = tool.squares ? longer : std::abs(d.to.x() - 400);
                const int height = tool.squares ? longer : std::abs(d.to.y() - 300);
                EXPECT_GE(bounds.Width, width);
                EXPECT_LE(bounds.Width, width + 20);
                EXPECT_GE(bounds.Height, height);
                EXPECT_LE(bounds.Height, height + 20);
                EXPECT_TRUE(w.IsModified());
                // And it shows on the page, within its box.
                w.DeselectAll();
                w.Redraw();
                const QRect box(bounds.X, bounds.Y, bounds.Width, bounds.Height);
                EXPECT_GT(ChangedPixels(blank, w.FrontImage(), box.adjusted(-2, -2, 2, 2)), 0);
                // Along the whole of a long box, however thin: not marks at its ends only.
                const bool wide = box.width() >= box.height();
                const int along = wide ? box.width() : box.height();
                for (int third = 0; along >= 100 && third < 3; ++third) {
                    const int from = 10 + third * (along - 20) / 3, length = (along - 20) / 3;
                    const QRect part = wide ? QRect(box.left() + from, box.top() - 2, length, box.height() + 4)
                                            : QRect(box.left() - 2, box.top() + from, box.width() + 4, length);
                    EXPECT_GT(ChangedPixels(blank, w.FrontImage(), part), 0) << "nothing in third " << third;
                }
                EXPECT_EQ(ChangedPixels(blank, w.FrontImage(), blank.rect()),
                          ChangedPixels(blank, w.FrontImage(), box.adjusted(-12, -12, 12, 12)));
            } else {
                EXPECT_EQ(w.GetTool(), chosen);
                EXPECT_FALSE(w.IsModified());
                // A selection box there finds nothing either.
                w.SetTool(ToolId::Select);
                w.SelectInRect(RectLTRB(300, 50, 720, 520));
                EXPECT_EQ(w.CountSelected(), 0);
            }
        }
    }
}

} // namespace toolchanges
