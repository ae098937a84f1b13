// The writing recorder in the main window: whatever the teacher does to the page shown while
// recording (page buttons and keys, Clear page, undo, erasers, object commands, zoom) is in
// the recording, so that the replay reaches each moment with the page as it was.

#include "MainWindowFixture.h"

#include "PageNode.h"
#include "StepRecorder.h"

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <string>

// A namespace of its own: the unity build puts neighbours' file-local names beside these.
namespace recorder_in_window {
namespace {

const Color kBlue(255, 0, 0, 255);

std::string Describe(const PenNode& o)
{
    RectXYWH b;
    o.GetTransformedBounds(b);
    // Erased points keep their place: their count tells an erased stroke apart.
    int erased = 0;
    for (const PointNode& p : o.GetPoints())
        erased += p.flag == 0 ? 1 : 0;
    return std::to_string(o.GetType()) + "-" + std::to_string(erased) + "@" + std::to_string(b.X) + "," + std::to_string(b.Y) + "," +
           std::to_string(b.Width) + "," + std::to_string(b.Height) + "#" +
           std::to_string(o.GetColor().GetValue()) + "/" + std::to_string(o.GetPenWidth());
}

std::string Describe(const PageNode& page)
{
    std::string s = "page " + std::to_string(page.GetPageId()) + ":";
    for (const auto& o : page.Objects())
        s += " " + Describe(*o);
    return s;
}

// What a replay of the steps shows at their end: the page of the last page step with the
// objects of the pen steps after it drawn over it.
std::string Replayed(const StepList& steps)
{
    std::string s;
    for (const auto& step : steps) {
        if (step->kind == 0 && step->page)
            s = Describe(*step->page);
        else if (step->kind == 1 && step->object)
            s += " " + Describe(*step->object);
    }
    return s;
}

class RecorderInWindow : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        dlg->show();
    }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        tick += 1000;   // no repeat of the last key
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(dlg.get(), &e);
    }

    void Select()
    {
        dlg->SetTool(ToolId::Select);
        EXPECT_GT(dlg->SelectInRect(RectLTRB(50, 50, 400, 400)), 0);
    }

    std::string Shown() const { return Describe(*dlg->GetCurrentPage()); }
    std::string Recorded() const { return Replayed(dlg->Recorder().Steps()); }
};

TEST_F(RecorderInWindow, EveryChangeOfThePageShownIsRecorded)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        bool changes = true;   // the page shown differs afterwards
    } cases[] = {
        {"next page button", [&] { dlg->OnFunctionButton(118); }},
        {"previous page button", [&] { dlg->OnFunctionButton(117); }},
        {"page down key", [&] { Key(Qt::Key_Right); }},
        {"clear page", [&] { dlg->OnFunctionButton(120); }},
        {"delete page", [&] { dlg->OnFunctionButton(121); }},
        {"undo", [&] { dlg->OnFunctionButton(115); }},
        {"undo and redo", [&] {
             dlg->OnFunctionButton(115);
             EXPECT_EQ(Recorded(), Shown());
             dlg->OnFunctionButton(116);
         }, false},
        {"undo across a page turn", [&] {
             dlg->OnFunctionButton(118);
             dlg->OnFunctionButton(115);
         }},
        {"rectangle eraser", [&] {
             dlg->SetTool(ToolId::RectEraser);
             Stroke({{90, 90}, {150, 150}, {200, 200}});
         }},
        {"lasso eraser", [&] {
             dlg->SetTool(ToolId::LassoEraser);
             Stroke({{60, 60}, {300, 60}, {300, 300}, {60, 300}, {60, 70}});
         }},
        {"delete key", [&] {
             Select();
             Key(Qt::Key_Delete);
         }},
        {"rotate key", [&] {
             Select();
             Key(Qt::Key_K, Qt::ControlModifier);
         }},
        {"object menu cut", [&] {
             Select();
             dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 11);
         }},
        {"object menu copy and paste", [&] {
             Select();
             dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 10);
             dlg->OnObjectMenu(CTessaroDlg::kObjectMenuTag, 12);
         }},
        {"colour of the selection", [&] {
             Select();
             dlg->PenAttributes()->SetPenColor(kBlue);
         }},
        {"move by dragging", [&] {
             Select();
             tick += 1000;
             Stroke({{150, 150}, {170, 180}, {200, 220}, {260, 300}});
         }},
        {"zoom in", [&] { dlg->OnFunctionButton(111); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->NewPage(Color(255, 255, 255, 255));
        dlg->SetTool(ToolId::Curve);
        Stroke({{100, 100}, {150, 150}, {200, 200}, {250, 220}});
        dlg->NewPage(Color(255, 255, 255, 255));
        Stroke({{300, 500}, {350, 520}, {400, 540}});
        dlg->OnFunctionButton(117);
        dlg->OnFunctionButton(101);
        ASSERT_EQ(Recorded(), Shown());
        tick += 1000;
        Stroke({{120, 300}, {160, 320}, {220, 330}});
        const std::string before = Shown();
        EXPECT_EQ(Recorded(), before);
        tick += 1000;
        c.act();
        if (c.changes) {
            ASSERT_NE(Shown(), before);
        }
        EXPECT_EQ(Recorded(), Shown());
        tick += 2000;   // no mouse message made from a touch, no double tap
        dlg->SetTool(ToolId::Curve);
        dlg->DeselectAll();
        Stroke({{100, 600}, {150, 620}, {200, 640}});
        EXPECT_EQ(Recorded(), Shown());
        dlg->OnFunctionButton(104);
        EXPECT_EQ(dlg->Recorder().GetState(), CStepRecorder::Stopped);
    }
}

} // namespace
} // namespace recorder_in_window
