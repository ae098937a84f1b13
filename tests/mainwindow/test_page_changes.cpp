// The page or the document changed while the pen or a finger is still drawing: what was
// drawn ends first, as the release would end it, on the page it was drawn on.

#include "MainWindowFixture.h"

#include "MainMenuDlg.h"
#include "PageNode.h"

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <vector>

// A namespace of its own, tests included: a unity build compiles the folder's files together.
namespace pagechanges {

using Action = std::function<void(CTessaroDlg&)>;

Action Key(int key)
{
    return [key](CTessaroDlg& w) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
}

Action Button(int id)
{
    return [id](CTessaroDlg& w) { w.OnFunctionButton(id); };
}

Action BoardEvent(int code)
{
    return [code](CTessaroDlg& w) { w.OnBoardEvent(code, 0); };
}

// What draws, in two halves: up to (300, 200) from (100, 100) before the command, then on
// to (600, 450) and the release after it. Fingers draw the same, the second 200 pixels lower.
struct Drawer {
    const char* name;
    int tool;      // the toolbar's button
    int fingers;   // 0: the mouse
    int objects;   // what a whole drag leaves
};

const Drawer kDrawers[] = {
    {"the pen", 20, 0, 1},
    {"the rectangle", 34, 0, 1},
    {"the line", 30, 0, 1},
    {"one finger", 20, 1, 1},
    {"two fingers", 20, 2, 2},
};

class Drag {
public:
    Drag(const Drawer& drawer, CTessaroDlg& w, uint32_t& tick) : d_(drawer), w_(w), tick_(tick) {}

    void FirstHalf()
    {
        w_.OnFunctionButton(d_.tool);
        tick_ += 1000;
        if (d_.fingers == 0) {
            w_.OnLButtonDown(100, 100);
            for (const QPoint p : {QPoint(200, 150), QPoint(300, 200)}) {
                tick_ += 20;
                w_.OnMouseMove(p.x(), p.y());
            }
        } else {
            w_.OnTouchInputs(Contacts(0, TouchDown));
            for (int step = 1; step <= 5; ++step) {
                tick_ += 10;
                w_.OnTouchInputs(Contacts(step, TouchMove));
            }
        }
        tick_ += 50;
    }

    void SecondHalf()
    {
        if (d_.fingers == 0) {
            for (const QPoint p : {QPoint(500, 380), QPoint(600, 450)}) {
                tick_ += 20;
                w_.OnMouseMove(p.x(), p.y());
            }
            tick_ += 20;
            w_.OnLButtonUp(600, 450);
        } else {
            for (int step = 6; step <= 12; ++step) {
                tick_ += 10;
                w_.OnTouchInputs(Contacts(step, TouchMove));
            }
            tick_ += 10;
            w_.OnTouchInputs(Contacts(12, TouchUp));
        }
    }

private:
    std::vector<TouchInput> Contacts(int step, int flags) const
    {
        std::vector<TouchInput> in;
        for (int f = 0; f < d_.fingers; ++f)
            in.push_back({(100 + 40 * step) * 100, (100 + 200 * f + 20 * step) * 100, f + 1, flags});
        return in;
    }

    const Drawer& d_;
    CTessaroDlg& w_;
    uint32_t& tick_;
};

// Each object on the page is what was drawn up to the command: 200 pixels wide (with the
// figure's or the pen's margins), not on to the release.
void ExpectDrawnUpToTheCommand(const PageNode* page, int objects)
{
    ASSERT_TRUE(page);
    ASSERT_EQ(int(page->Objects().size()), objects) << "what was drawn is not on its page";
    for (const auto& object : page->Objects()) {
        const RectXYWH bounds = object->GetBounds();
        EXPECT_GE(bounds.Width, 190);
        EXPECT_LE(bounds.Width, 230);
    }
}

void ExpectNothingDrawing(const CTessaroDlg& w)
{
    EXPECT_FALSE(w.IsPointerDown());
    EXPECT_FALSE(const_cast<CTessaroDlg&>(w).ActiveObject());
    EXPECT_FALSE(w.TouchStroke(1));
    EXPECT_FALSE(w.TouchStroke(2));
}

// Every key, button and board event that turns, adds, deletes or clears a page, and undo and
// redo, pressed halfway through a stroke, a figure, a line or a finger's stroke: what was
// drawn is on the page it was drawn on, as far as it had gone, and the rest of the drag
// draws nothing anywhere.
TEST_F(MainWindowTest, ACommandThatChangesThePageEndsWhatIsDrawnOnItsPage)
{
    const struct {
        const char* name;
        Action press;
        int from;         // the page drawn on, of two
        int shown;        // the page shown after
        int pages;        // after
        int strokePage;   // the page that holds what was drawn after; -1: none
        Action then;      // a further command, and where what was drawn is after it
        int strokePageThen;
    } commands[] = {
        {"Right", Key(Qt::Key_Right), 0, 1, 2, 0, {}, 0},
        {"Down", Key(Qt::Key_Down), 0, 1, 2, 0, {}, 0},
        {"Left", Key(Qt::Key_Left), 1, 0, 2, 1, {}, 0},
        {"Up", Key(Qt::Key_Up), 1, 0, 2, 1, {}, 0},
        {"the next-page button", Button(118), 0, 1, 2, 0, {}, 0},
        {"the previous-page button", Button(117), 1, 0, 2, 1, {}, 0},
        {"the board's next page", BoardEvent(815), 0, 1, 2, 0, {}, 0},
        {"the board key's next page", BoardEvent(905), 0, 1, 2, 0, {}, 0},
        {"the board's previous page", BoardEvent(816), 1, 0, 2, 1, {}, 0},
        {"the board key's previous page", BoardEvent(906), 1, 0, 2, 1, {}, 0},
        {"New page", Button(11), 0, 1, 3, 0, {}, 0},
        {"New black page", Button(12), 0, 1, 3, 0, {}, 0},
        {"New transparent page", Button(14), 0, 1, 3, 0, {}, 0},
        {"the board's new page", BoardEvent(801), 0, 1, 3, 0, {}, 0},
        {"the board's new green page", BoardEvent(802), 1, 2, 3, 1, {}, 0},
        {"Delete page", Button(121), 0, 0, 1, -1, {}, 0},
        {"Clear page", Button(120), 0, 0, 2, -1, Button(115), 0},
        {"Undo", Button(115), 0, 0, 2, -1, Button(116), 0},
        {"Redo", Button(116), 1, 1, 2, 1, Button(115), -1},
    };
    for (const Drawer& drawer : kDrawers) {
        for (const auto& c : commands) {
            SCOPED_TRACE(testing::Message() << drawer.name << ", " << c.name);
            CTessaroDlg& w = Start();
            w.show();
            w.NewPage(CTessaroDlg::kStartPageColor);
            w.GotoPage(c.from);
            ASSERT_EQ(w.GetPageCount(), 2);
            Drag drag(drawer, w, tick);
            drag.FirstHalf();
            c.press(w);
            ExpectNothingDrawing(w);
            drag.SecondHalf();
            ExpectNothingDrawing(w);
            EXPECT_EQ(w.GetCurrentIndex(), c.shown);
            ASSERT_EQ(w.GetPageCount(), c.pages);
            auto expectPages = [&](int strokePage) {
                for (int i = 0; i < w.GetPageCount(); ++i) {
                    SCOPED_TRACE(testing::Message() << "page " << i + 1);
                    if (i == strokePage)
                        ExpectDrawnUpToTheCommand(w.GetPage(i), drawer.objects);
                    else
                        EXPECT_EQ(w.GetPage(i)->Objects().size(), 0u);
                }
            };
            expectPages(c.strokePage);
            if (c.then) {
                // Undone and redone as a step of its own, as a release makes it.
                tick += 1000;
                c.then(w);
                SCOPED_TRACE("then");
                expectPages(c.strokePageThen);
            }
        }
    }
}

// A new document, an open and the program's exit, chosen halfway through a stroke: what was
// drawn belongs to the document that is asked about and saved.
TEST_F(MainWindowTest, ANewOrOpenedDocumentSavesWhatIsDrawnFirst)
{
    enum After { Empty, Opened, Ended };
    const struct {
        const char* name;
        Action press;
        After after;   // a new empty document, the saved file opened again, the program's end
    } commands[] = {
        {"the menu's New", [](CTessaroDlg& w) { w.OnMenu(CMainMenuDlg::kMenuTag, 101); }, Empty},
        {"the menu's Open", [](CTessaroDlg& w) { w.OnMenu(CMainMenuDlg::kMenuTag, 102); }, Opened},
        {"the toolbar's Open", Button(106), Opened},
        {"Esc", Key(Qt::Key_Escape), Ended},
        {"the menu's Exit", [](CTessaroDlg& w) { w.OnMenu(CMainMenuDlg::kMenuTag, 114); }, Ended},
    };
    for (const Drawer& drawer : kDrawers) {
        for (const auto& c : commands) {
            SCOPED_TRACE(testing::Message() << drawer.name << ", " << c.name);
            CTessaroDlg& w = Start();
            w.show();
            savePath = root + "/docs/lesson.inkd";
            QFile::remove(savePath);
            // Changed already: the question comes whatever was drawn.
            w.SetModified(1);
            asked.clear();
            answers = {IDYES};
            Drag drag(drawer, w, tick);
            drag.FirstHalf();
            c.press(w);
            ExpectNothingDrawing(w);
            drag.SecondHalf();
            ExpectNothingDrawing(w);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].first, "Save this file?");
            // What was drawn is in the saved file; the document shown now has only what the
            // file holds, and the rest of the drag drew nothing on it.
            FileNode saved;
            ASSERT_TRUE(saved.LoadFile(savePath));
            ExpectDrawnUpToTheCommand(saved.GetPage(0), drawer.objects);
            EXPECT_EQ(w.IsQuitRequested(), c.after == Ended);
            if (c.after == Ended)
                continue;
            ASSERT_EQ(w.GetPageCount(), 1);
            if (c.after == Opened)
                ExpectDrawnUpToTheCommand(w.GetPage(0), drawer.objects);
            else
                EXPECT_EQ(w.GetPage(0)->Objects().size(), 0u);
        }
    }
}

// The replay takes the pointer: a stroke being drawn when Play is pressed is in the
// recording and on the page, and nothing goes on drawing after the replay.
TEST_F(MainWindowTest, PlayEndsTheStrokeBeingDrawn)
{
    CTessaroDlg& w = Start();
    w.show();
    Button(101)(w);
    Drag drag(kDrawers[0], w, tick);
    drag.FirstHalf();
    Button(102)(w);
    ExpectNothingDrawing(w);
    Button(104)(w);
    drag.SecondHalf();
    ExpectNothingDrawing(w);
    ExpectDrawnUpToTheCommand(w.GetCurrentPage(), 1);
}

} // namespace pagechanges
