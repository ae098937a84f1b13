// On a real X display, as a new user: the stroke-order object of the figure set
// "Chinese.dat" dropped on the page plays its strokes one per second after a double click;
// 十 written with the mouse while the text editor is open is typed into it after "我们";
// and the text phoneticized shows its pinyin. The built program folder's data are used.

#include "MainWindowFixture.h"

#include "FigureKinds.h"
#include "HWRecognizer.h"
#include "PageNode.h"
#include "PenNodePhoneticize.h"
#include "PenNodeStroke.h"
#include "PenNodeType.h"
#include "ResReaders.h"
#include "ResStrip.h"
#include "VirEdit.h"
#include "xsupport.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

namespace {

class XStrokesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The recognition timer waits for real pen-up time; timers 3 and 4 run on the clock.
        SetTickSource(nullptr);
        SetProgramFolderForTests(QCoreApplication::applicationDirPath());
        CTessaroDlg::SetRecognizerSource([] { return std::make_unique<CHWRecognizer>(); });
        // Recognition waits while a button is held: the pointer's real state.
        CTessaroDlg::SetButtonStateHook({});
    }
    void TearDown() override
    {
        CTessaroDlg::SetRecognizerSource({});
        MainWindowTest::TearDown();
    }
    QStringList At(CTessaroDlg& w, int x, int y) const
    {
        const QPoint g = w.mapToGlobal(QPoint(x, y));
        return {QString::number(g.x()), QString::number(g.y())};
    }
    // A pen stroke from one point to another, written in one go.
    void Write(CTessaroDlg& w, QPoint from, QPoint to)
    {
        QStringList args = QStringList{"mousemove"} + At(w, from.x(), from.y()) + QStringList{"mousedown", "1"};
        for (int i = 1; i <= 12; ++i) {
            const QPoint p = from + (to - from) * i / 12;
            args << "sleep" << "0.02" << "mousemove" << At(w, p.x(), p.y());
        }
        args << "mouseup" << "1";
        testsupport::Xdotool(args);
        testsupport::Pause(100);
    }
};

bool IsGreen(const QColor& c)
{
    return c.green() > 180 && c.red() < 100 && c.blue() < 100;
}

TEST_F(XStrokesTest, TheSetsCharacterPlaysAndTenWrittenByHandJoinsThePhoneticizedText)
{
    if (!testsupport::OnX())
        GTEST_SKIP() << "needs an X server";
    if (CHWRecognizer::InstalledModels().empty())
        GTEST_SKIP() << "no tegaki zinnia model installed";
    QFile set(QCoreApplication::applicationDirPath() + "/ResLib/VirtualClassRes/Chinese.dat");
    ASSERT_TRUE(set.open(QIODevice::ReadOnly)) << "the figure sets are built with the programs";
    ASSERT_TRUE(RegisterFigureKinds());
    std::vector<std::unique_ptr<PenNode>> figures;
    ASSERT_EQ(ReadFigureSet(set.readAll(), figures), SetReadResult::Complete);
    ASSERT_EQ(figures.size(), 1u);

    CTessaroDlg& w = Start();
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    PageNode* page = w.GetCurrentPage();
    ASSERT_NE(page, nullptr);

    // The panel's drop of the set's figure at (300, 250).
    const ResFigure figure(figures.front().release());
    w.DropResourceItem(ResDrag_Figure, nullptr, QVariant::fromValue(figure), 300, 250);
    auto* stroke = dynamic_cast<PenNode_Stroke*>(page->Objects().back().get());
    ASSERT_NE(stroke, nullptr);
    const int count = stroke->Record().CountStrokes();
    ASSERT_GT(count, 0);
    RectXYWH b;
    stroke->GetTransformedBounds(b);
    const QRect grid(b.X, b.Y, b.Width, b.Height);
    EXPECT_TRUE(grid.contains(300, 250));
    testsupport::Pause(300);
    const int whole = testsupport::CountPixels(w.grab().toImage(), grid, IsGreen);
    EXPECT_GT(whole, 1000);

    // A double click plays it: one more stroke every tick, then the whole character.
    testsupport::Xdotool(QStringList{"mousemove"} + At(w, 300, 250));
    testsupport::Xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(testsupport::WaitFor([&] { return stroke->IsStepping(); }, 5000));
    std::vector<int> shown;
    int seen = -2;
    testsupport::WaitFor(
        [&] {
            if (stroke->GetShownStroke() != seen && stroke->IsStepping()) {
                seen = stroke->GetShownStroke();
                testsupport::Pause(100);
                const QImage shot = w.grab().toImage();
                if (seen >= 0)
                    testsupport::SaveShot(shot, QStringLiteral("inkora_stroke_step_%1").arg(seen));
                shown.push_back(testsupport::CountPixels(shot, grid, IsGreen));
            }
            return !stroke->IsStepping();
        },
        (count + 4) * 1000);
    ASSERT_FALSE(stroke->IsStepping());
    // The grid alone after the double click, then steps 0 .. count - 1.
    ASSERT_EQ(int(shown.size()), count + 1);
    EXPECT_EQ(shown.front(), 0);
    for (int k = 1; k <= count; ++k)
        EXPECT_GT(shown[size_t(k)], shown[size_t(k - 1)]) << "step " << k - 1;
    testsupport::Pause(300);
    EXPECT_NEAR(testsupport::CountPixels(w.grab().toImage(), grid, IsGreen), whole, whole / 50);

    // The text button, a click on the page, "我们" typed, then 十 written with the mouse.
    w.OnFunctionButton(62);
    testsupport::Xdotool(QStringList{"mousemove"} + At(w, 120, 480));
    testsupport::Xdotool({"click", "1"});
    ASSERT_TRUE(testsupport::WaitFor([&] { return w.TextEditor() && w.TextEditor()->IsVisible(); }, 5000));
    ASSERT_TRUE(w.IsRecognizerReady());
    w.activateWindow();
    testsupport::WaitFor([&] { return QApplication::focusWidget() == &w; }, 3000);
    // xdotool types characters outside the keyboard map by remapping a key, which this
    // process does not pick up: the two characters come as the key events Qt makes of them.
    for (QChar c : QStringLiteral("我们")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&w, &press);
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return w.TextEditor()->GetText() == QStringLiteral("我们"); }, 5000))
        << w.TextEditor()->GetText().toStdString();
    Write(w, {450, 420}, {650, 420});
    Write(w, {550, 330}, {550, 530});
    EXPECT_TRUE(testsupport::WaitFor([&] { return w.TextEditor()->GetText() == QStringLiteral("我们十"); }, 10000))
        << w.TextEditor()->GetText().toStdString();
    testsupport::SaveShot(w.grab().toImage(), QStringLiteral("inkora_handwritten_ten"));

    // Ending text entry leaves the text selected; "Phoneticize" puts pinyin above it.
    w.CommitTextInput();
    ASSERT_EQ(page->Objects().back()->GetType(), PenNodeType::Text);
    ASSERT_EQ(page->Objects().back()->GetState(), StateSelected);
    w.PhoneticizeText();
    auto* phonetic = dynamic_cast<PenNode_Phoneticize*>(page->Objects().back().get());
    ASSERT_NE(phonetic, nullptr);
    EXPECT_EQ(phonetic->GetText(), QStringLiteral("我们十"));
    ASSERT_NE(phonetic->GetImage(), nullptr);
    phonetic->SetState(StateNormal);
    w.Redraw();
    testsupport::Pause(300);
    const QImage shot = w.grab().toImage();
    testsupport::SaveShot(shot, QStringLiteral("inkora_phoneticized"));
    phonetic->GetTransformedBounds(b);
    // The pinyin row over the characters, in the text's colour.
    const QColor colour = phonetic->GetColor().toQColor();
    const auto ink = [&](const QColor& c) {
        return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                   std::abs(c.blue() - colour.blue()) < 90;
    };
    EXPECT_GT(testsupport::CountPixels(shot, QRect(b.X, b.Y, b.Width, b.Height / 3), ink), 20);
    EXPECT_GT(testsupport::CountPixels(shot, QRect(b.X, b.Y + b.Height / 2, b.Width, b.Height / 2), ink), 50);
    w.hide();
}

} // namespace
