// The window while the large pictures of an opened lesson's later pages are decoded on the
// worker: what they find that does not decode is said once, after the stroke drawn
// meanwhile, which ends on its page; a box that takes the pointer anyway leaves the stroke
// on its page; and the open page index shows each picture once it comes.
#include "MainWindowFixture.h"

#include "ResIndexDlg.h"
#include "damagedpictures.h"
#include "decodegate.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace {

using testsupport::DecodeGate;

// Large enough for the worker.
constexpr int kW = 1100;
constexpr int kH = 1000;

class LaterPicturesWindowTest : public MainWindowTest {
protected:
    // Lets one held picture through and serves events until it came.
    bool NextDelivery(DecodeGate& gate)
    {
        const uint64_t before = dlg->PicturesCame();
        gate.Pass();
        return ServeUntil([&] { return dlg->PicturesCame() > before; });
    }
    void Move(int x, int y)
    {
        tick += 10;
        dlg->OnMouseMove(x, y);
    }
};

} // namespace

// A lesson opened from the menu or given at start, whose later pages hold three large
// pictures that do not decode and a small one: the pictures come one by one while a stroke
// is being drawn. Nothing comes into the stroke; once it ends, one box says the pictures are
// kept, and the stroke is on its page.
TEST_F(LaterPicturesWindowTest, OneNoticeComesAfterTheStrokeDrawnMeanwhile)
{
    const QByteArray large = testsupport::StripedPng(kW, kH, qRgb(200, 40, 90));
    const QString path = root + "/docs/damaged.inkd";
    ASSERT_TRUE(testsupport::WriteLessonOfPictures(
        path, {testsupport::CutShort(large), testsupport::WithFlippedPixelData(large),
               testsupport::WithFlippedPixelData(testsupport::CutShort(large)),
               testsupport::WithFlippedPixelData(testsupport::StripedPng(200, 100, qRgb(200, 40, 90)))}));
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "given at start" : "opened from the menu");
        DecodeGate gate;
        if (atStart) {
            Start({path});
        } else {
            Start();
            ASSERT_TRUE(dlg->OpenDocument(path));
        }
        asked.clear();
        ASSERT_EQ(ObjectCount(), 0u);
        dlg->SetTool(ToolId::Curve);
        dlg->OnLButtonDown(100, 100);
        for (int i = 0; i < 3; ++i) {
            Move(120 + i * 40, 110 + i * 10);
            ASSERT_TRUE(NextDelivery(gate));
        }
        ASSERT_TRUE(ServeUntil([&] { return !dlg->IsReadingPages() && !dlg->ArePicturesComing(); }));
        Move(300, 200);
        Settle(300);
        EXPECT_TRUE(asked.empty()) << "a box came into the stroke";
        ASSERT_TRUE(dlg->IsPointerDown());

        tick += 10;
        dlg->OnLButtonUp(320, 210);
        EXPECT_EQ(ObjectCount(), 1u);
        ASSERT_TRUE(ServeUntil([&] { return !asked.empty(); }));
        Settle(300);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first.toStdString(), "Unreadable pictures are kept.");
        EXPECT_EQ(asked[0].second, MB_SET_OK);
        EXPECT_EQ(ObjectCount(), 1u);
        dlg.reset();
    }
}

// A box that opens while the pointer or a finger draws takes the release: the stroke ends on
// its page as the box comes, and the next stroke is one of its own.
TEST_F(LaterPicturesWindowTest, ABoxThatTakesThePointerLeavesTheStrokeOnItsPage)
{
    CTessaroDlg::SetMessageBoxHook({});
    struct Case {
        const char* name;
        bool finger;
        std::function<void(CTessaroDlg&)> box;
    };
    const Case cases[] = {
        {"the window's question, under the pointer", false,
         [](CTessaroDlg& w) { w.ShowMessage("Go on?", MB_SET_YESNO); }},
        {"another modal dialog, under the pointer", false,
         [](CTessaroDlg& w) {
             QDialog other(&w);
             other.exec();
         }},
        {"the window's question, under a finger", true,
         [](CTessaroDlg& w) { w.ShowMessage("Go on?", MB_SET_YESNO); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTessaroDlg& w = Start();
        w.show();
        ASSERT_EQ(ObjectCount(), 0u);
        if (c.finger) {
            w.OnTouchInputs({{10000, 10000, 1, TouchDown}});
            for (int i = 1; i <= 10; ++i)
                w.OnTouchInputs({{10000 + i * 2000, 10000 + (i % 2) * 1000, 1, TouchMove}});
        } else {
            w.OnLButtonDown(100, 100);
            for (int i = 1; i <= 10; ++i)
                Move(100 + i * 20, 100 + (i % 2) * 10);
        }
        ASSERT_TRUE(w.IsPointerInHand());
        // The box goes as soon as it is up; the release went to it.
        bool boxCame = false;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                boxCame = true;
                box->reject();
            }
        });
        c.box(w);
        ASSERT_TRUE(boxCame);
        EXPECT_FALSE(w.IsPointerInHand());
        ASSERT_EQ(ObjectCount(), 1u) << "the stroke is not on its page";
        RectXYWH drawn;
        w.GetCurrentPage()->Objects().front()->GetTransformedBounds(drawn);
        EXPECT_GE(drawn.Width, 150);

        tick += 1000;   // the mouse again, long after the finger
        Stroke({{100, 300}, {200, 320}, {300, 300}});
        EXPECT_EQ(ObjectCount(), 2u);
        dlg.reset();
    }
}

// A notice asked for while the pointer or a finger draws (the document's own, which does not
// know what is in hand) waits for the stroke's end.
TEST_F(LaterPicturesWindowTest, ANoticeAskedForDuringAStrokeWaitsForItsEnd)
{
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "a finger" : "the pointer");
        CTessaroDlg& w = Start();
        const auto draw = [&](int i, uint32_t flags) {
            if (finger)
                w.OnTouchInputs({{10000 + i * 2000, 10000 + (i % 2) * 1000, 1, flags}});
            else if (flags == TouchDown)
                w.OnLButtonDown(100, 100);
            else if (flags == TouchUp)
                w.OnLButtonUp(100 + i * 20, 100 + (i % 2) * 10);
            else
                Move(100 + i * 20, 100 + (i % 2) * 10);
        };
        draw(0, TouchDown);
        for (int i = 1; i <= 5; ++i)
            draw(i, TouchMove);
        asked.clear();
        w.ShowMessage("A notice", MB_SET_OK);
        Settle(200);
        EXPECT_TRUE(asked.empty()) << "the box came into the stroke";
        ASSERT_TRUE(w.IsPointerInHand());
        for (int i = 6; i <= 10; ++i)
            draw(i, TouchMove);
        draw(10, TouchUp);
        EXPECT_EQ(ObjectCount(), 1u);
        ASSERT_TRUE(ServeUntil([&] { return !asked.empty(); }));
        EXPECT_EQ(asked.size(), 1u);
        dlg.reset();
    }
}

// The page index, opened while a later page's picture is still to come, shows the page
// without it, then, once it comes, with it.
TEST_F(LaterPicturesWindowTest, TheOpenPageIndexShowsAPictureWhenItComes)
{
    const QString path = root + "/docs/photo.inkd";
    {
        FileNode lesson;
        lesson.NewPage(Color(255, 255, 255, 255));
        QImage photo(kW, kH, QImage::Format_RGB32);
        photo.fill(qRgb(200, 40, 90));
        ASSERT_TRUE(lesson.NewImagePage(photo));
        lesson.SelectPage(0);
        ASSERT_TRUE(lesson.SaveFile(path));
    }
    DecodeGate gate;
    CTessaroDlg& w = Start();
    w.show();
    ASSERT_TRUE(w.OpenDocument(path));
    w.OnFunctionButton(131);
    CResIndexDlg* panel = w.ResourcePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->GetCategory(), int(Res_PageIndex));
    ASSERT_TRUE(ServeUntil([&] { return !w.IsReadingPages(); }));
    ASSERT_TRUE(gate.Held());
    panel->Refresh();
    panel->FlushRefresh();
    const auto thumbnailMiddle = [&] {
        const RectLTRB cell = panel->GetResource(Res_PageIndex)->GetItemRect(1);
        return panel->Picture().pixel((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) & 0xffffff;
    };
    ASSERT_EQ(thumbnailMiddle(), 0xffffffu);

    gate.Open();
    ASSERT_TRUE(ServeUntil([&] { return !w.ArePicturesComing(); }));
    panel->FlushRefresh();
    EXPECT_EQ(thumbnailMiddle(), qRgb(200, 40, 90) & 0xffffffu);
}
