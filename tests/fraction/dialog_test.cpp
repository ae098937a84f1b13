#include "PartiloRunDlg.h"
#include "partilo_test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <sstream>
#include <string>
#include <vector>

using namespace partilo_test;

namespace {

const QPoint kHub(160, 160);
const QPoint kSet(277, 277);
const QPoint kReveal(475, 150);
const QPoint kAddCircle(429, 246);
const QPoint kAddLabel(500, 262);
const QPoint kClear(550, 350);
const QPoint kPlus(95, 350);
const QPoint kMinus(125, 350);
const QPoint kTimes(155, 350);
const QPoint kDivide(185, 350);
const QPoint kClose(567, 17);
const QPoint kResult(530, 405);

std::string text(const CFraction& f)
{
    return std::to_string(f.Numerator()) + "/" + std::to_string(f.Denominator());
}

// A dialog on a fixed eight-sector wheel and a fixed clock.
struct Exercise {
    CPartiloRunDlg dlg;
    int64_t now = 1000;
    uint32_t tick = TickForSectorCount(8);

    Exercise()
    {
        dlg.Wheel().SetTickSource([this] { return tick; });
        dlg.SetSecondsClock([this] { return now; });
        dlg.FullPaint();
    }

    // Colours the wheel so that `count` sectors share the colour under the pointer (the
    // last sector before any spin), then reveals, which recounts.
    void setCount(int count)
    {
        auto& sectors = dlg.Wheel().Sectors();
        for (auto& s : sectors)
            s->colour = Color(0xFF0000FFu);
        for (int i = 0; i < count; ++i)
            sectors[sectors.size() - 1 - size_t(i)]->colour = Color(0xFFFF0000u);
        dlg.HandleClick(kReveal);
        ASSERT_EQ(dlg.Wheel().Fraction().Numerator(), count);
    }

    std::vector<uint32_t> colours()
    {
        std::vector<uint32_t> out;
        for (const auto& s : dlg.Wheel().Sectors())
            out.push_back(s->colour.argb);
        return out;
    }

    // Clicks by name: "a" adds as the wheel stands, "a3" reveals three sectors of eight and
    // adds, "+ - x /" choose the operation, "C" clears, "=" touches the result card.
    void play(const std::string& script)
    {
        std::istringstream in(script);
        for (std::string step; in >> step;) {
            if (step[0] == 'a') {
                if (step.size() > 1)
                    setCount(std::stoi(step.substr(1)));
                dlg.HandleClick(kAddCircle);
            } else if (step == "+" || step == "-" || step == "x" || step == "/") {
                dlg.HandleClick(step == "+" ? kPlus : step == "-" ? kMinus : step == "x" ? kTimes : kDivide);
            } else if (step == "C") {
                dlg.HandleClick(kClear);
            } else if (step == "=") {
                dlg.HandleClick(kResult);
            }
        }
    }

    // What the result card shows: "" when blank, "?" for the mark, the stored result as
    // "n/d" when that is drawn, otherwise "something else". Draws over the card to compare.
    std::string resultCard()
    {
        const QRect card = CPartiloRunDlg::kResultBox.toQRect().adjusted(-1, -1, 1, 1);
        const QImage shown = dlg.Canvas().copy(card);
        if (AllPixels(shown, shown.rect(), qRgb(255, 255, 255)))
            return "";
        const int32_t revealed = dlg.Wheel().Revealed();
        const auto drawnAs = [&](int32_t reveal, const CFraction& f) {
            dlg.Wheel().SetRevealed(reveal);
            dlg.DrawCard(f, CPartiloRunDlg::kResultBox);
            return dlg.Canvas().copy(card) == shown;
        };
        std::string seen = "something else";
        if (drawnAs(0, CFraction()))
            seen = "?";
        else if (drawnAs(1, dlg.Result()))
            seen = text(dlg.Result());
        dlg.Wheel().SetRevealed(revealed);
        return seen;
    }
};

struct DialogFixture : ::testing::Test, Exercise {
    void SetUp() override { ASSERT_EQ(dlg.Wheel().SectorCount(), 8); }
};

} // namespace

TEST_F(DialogFixture, OpensOnANewExercise)
{
    EXPECT_EQ(dlg.Step(), 1);
    EXPECT_EQ(dlg.Operation(), CPartiloRunDlg::kNoOperation);
    EXPECT_EQ(dlg.Wheel().Revealed(), 0);
    EXPECT_EQ(dlg.ButtonHeld(), 0);
    EXPECT_EQ(dlg.PointerPoint(), QPointF(209, 160));
    EXPECT_EQ(dlg.Wheel().PointerPoint(), QPointF(209, 160));
    EXPECT_FALSE(dlg.Spinning());
    EXPECT_EQ(text(dlg.FirstOperand()), "0/0");
    // Wheel, panel and buttons are drawn; the card row is blank.
    const QImage& c = dlg.Canvas();
    EXPECT_EQ(c.size(), QSize(CPartiloRunDlg::kClientWidth, CPartiloRunDlg::kClientHeight));
    EXPECT_EQ(c.pixel(540, 220), dlg.Wheel().SelectedColour().argb);
    EXPECT_NE(c.pixel(95, 355), qRgb(255, 255, 255));
    EXPECT_TRUE(AllPixels(c, QRect(20, 365, 550, 80), qRgb(255, 255, 255)));
}

TEST_F(DialogFixture, AddBeforeRevealOnlyPrompts)
{
    const QRgb before = dlg.Canvas().pixel(474, 182);
    dlg.HandleClick(kAddCircle);
    EXPECT_EQ(text(dlg.FirstOperand()), "0/0");
    EXPECT_EQ(dlg.Step(), 1);
    const QColor after = dlg.Canvas().pixelColor(474, 182);
    EXPECT_NE(after.rgb(), before);
    EXPECT_GT(after.lightness(), QColor(before).lightness());   // the prompt's light ellipse
}

TEST_F(DialogFixture, AddFillsFirstThenReplacesSecond)
{
    setCount(3);
    dlg.HandleClick(kAddCircle);
    EXPECT_EQ(text(dlg.FirstOperand()), "3/8");   // raw count, unreduced
    EXPECT_EQ(dlg.Step(), 2);
    EXPECT_EQ(dlg.Wheel().Revealed(), 1);

    setCount(2);
    dlg.HandleClick(kAddLabel);   // the label adds as well
    EXPECT_EQ(text(dlg.SecondOperand()), "2/8");
    setCount(5);
    dlg.HandleClick(kAddCircle);
    EXPECT_EQ(text(dlg.SecondOperand()), "5/8");
    EXPECT_EQ(text(dlg.FirstOperand()), "3/8");
    EXPECT_EQ(dlg.Step(), 2);

    // Clear blanks the cards and the symbol but keeps the values; the next add is the first.
    dlg.HandleClick(kPlus);
    dlg.HandleClick(kClear);
    EXPECT_EQ(dlg.Step(), 1);
    EXPECT_TRUE(AllPixels(dlg.Canvas(), QRect(19, 364, 552, 82), qRgb(255, 255, 255)));
    EXPECT_EQ(text(dlg.SecondOperand()), "5/8");
    EXPECT_EQ(dlg.Operation(), 0);
    setCount(1);
    dlg.HandleClick(kAddCircle);
    EXPECT_EQ(text(dlg.FirstOperand()), "1/8");
    EXPECT_EQ(dlg.Step(), 2);
}

TEST_F(DialogFixture, ResultNeedsAnOperation)
{
    dlg.HandleClick(kResult);
    EXPECT_EQ(text(dlg.Result()), "0/0");
    EXPECT_TRUE(AllPixels(dlg.Canvas(), QRect(489, 364, 82, 82), qRgb(255, 255, 255)));
    // An operation alone gives no result either: there is nothing on the cards to combine.
    dlg.HandleClick(kPlus);
    dlg.HandleClick(kResult);
    EXPECT_EQ(text(dlg.Result()), "0/0");
    EXPECT_EQ(resultCard(), "?");
}

// The result card gives a result only for the two operands and the operation on show:
// never one of an operand that was not added or was cleared, nor a stale one.
TEST(Dialog, ResultCardShowsOnlyTheSumOnTheCards)
{
    const struct {
        const char* script;
        const char* card;
    } cases[] = {
        // An add before the reveal only prompts; "+" reveals, so the next add is the first.
        {"a + a =", "?"},
        {"+ =", "?"},
        {"a3 + =", "?"},
        {"a3 - =", "?"},
        {"a3 x =", "?"},
        {"a3 / =", "?"},
        {"a3 = + =", "?"},
        // Clear blanks the cards: the stored operands and operation no longer count.
        {"a3 a2 + = C =", ""},
        {"a3 a2 + = C a1 =", "?"},
        {"a3 a2 + = C a1 - =", "?"},
        {"a3 a2 + = C a1 a2 =", "?"},
        // A replaced second operand takes the old result off the card until asked again.
        {"a3 a2 + = a1", "?"},
        {"a3 a2 + = a1 =", "1/2"},
        {"a3 a2 + =", "5/8"},
        {"a3 a2 - =", "1/8"},
        {"a3 a2 x =", "3/32"},
        {"a4 a2 / =", "2/1"},
        {"+ a3 a2 =", "5/8"},
        {"a3 + a2 =", "5/8"},
        {"a3 a2 + = C a1 a2 x =", "1/32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Exercise e;
        e.play(c.script);
        EXPECT_EQ(e.resultCard(), c.card);
    }
}

TEST_F(DialogFixture, OperationsGiveReducedResults)
{
    struct Case {
        QPoint button;
        int32_t operation;
        int first, second;
        const char* expected;
    };
    const Case cases[] = {
        {kPlus, 0, 4, 2, "3/4"},
        {kMinus, 1, 4, 6, "-1/4"},   // raw -16/64: lowest terms, the sign in front
        {kMinus, 1, 1, 4, "-3/8"},
        {kTimes, 2, 4, 2, "1/8"},
        {kDivide, 3, 4, 2, "2/1"},
        {kDivide, 3, 3, 6, "1/2"},
        {kPlus, 0, 8, 8, "2/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        dlg.HandleClick(kClear);
        setCount(c.first);
        dlg.HandleClick(kAddCircle);
        setCount(c.second);
        dlg.HandleClick(kAddCircle);
        dlg.HandleClick(c.button);
        EXPECT_EQ(dlg.Operation(), c.operation);
        dlg.HandleClick(kResult);
        EXPECT_EQ(text(dlg.Result()), c.expected);
    }
}

// Choosing an operation while the fraction is hidden reveals it for the next addition.
TEST_F(DialogFixture, OperationSetsRevealed)
{
    ASSERT_EQ(dlg.Wheel().Revealed(), 0);
    dlg.HandleClick(kTimes);
    EXPECT_EQ(dlg.Wheel().Revealed(), 1);
    dlg.HandleClick(kAddCircle);
    EXPECT_EQ(dlg.Step(), 2);
    EXPECT_EQ(dlg.FirstOperand().Denominator(), 8);
}

TEST_F(DialogFixture, SpinRunsUntilTheClockPassesStartPlusOne)
{
    const std::vector<float> start = [&] {
        std::vector<float> a;
        for (const auto& s : dlg.Wheel().Sectors())
            a.push_back(s->startAngle);
        return a;
    }();
    dlg.HandleClick(kReveal);
    dlg.HandleClick(kHub);
    EXPECT_TRUE(dlg.Spinning());
    EXPECT_EQ(dlg.SpinStart(), 1000);
    EXPECT_EQ(dlg.Wheel().Revealed(), 0);

    int steps = 0;
    for (; steps < 3; ++steps)
        dlg.OnTimer();
    now = 1001;
    dlg.OnTimer();
    ++steps;
    EXPECT_TRUE(dlg.Spinning());   // 1001 is not later than 1000 + 1
    // A click on the hub while turning restarts the spin.
    dlg.HandleClick(kHub);
    EXPECT_EQ(dlg.SpinStart(), 1001);
    now = 1002;
    dlg.OnTimer();
    ++steps;
    EXPECT_TRUE(dlg.Spinning());
    now = 1003;
    dlg.OnTimer();
    ++steps;
    EXPECT_FALSE(dlg.Spinning());
    for (size_t i = 0; i < start.size(); ++i)
        EXPECT_FLOAT_EQ(dlg.Wheel().Sectors()[i]->startAngle, start[i] + 10.0f * steps);
}

// The panel's card follows the sector under the pointer while the wheel turns.
TEST_F(DialogFixture, PanelFollowsThePointerDuringASpin)
{
    auto& sectors = dlg.Wheel().Sectors();
    for (size_t i = 0; i < sectors.size(); ++i)
        sectors[i]->colour = kSectorColours[i % 7];
    sectors[7]->colour = Color(0xFF123456u);   // all eight distinct
    dlg.HandleClick(kHub);
    for (int step = 0; step < 36; ++step) {
        dlg.OnTimer();
        if (DistanceFromBorder(dlg.Wheel(), 0.0) < 0.5)
            continue;
        const int under = SectorAt(dlg.Wheel(), 0.0);
        ASSERT_GE(under, 0);
        EXPECT_EQ(dlg.Wheel().SelectedColour(), sectors[size_t(under)]->colour) << "step " << step;
        EXPECT_EQ(dlg.Canvas().pixel(540, 220), sectors[size_t(under)]->colour.argb);
    }
}

// Hovering, spinning and repainting never make a new wheel; only SET does.
TEST_F(DialogFixture, OnlySetChangesTheExercise)
{
    const std::vector<uint32_t> before = colours();
    for (const QPoint& p : {kHub, kSet, kAddCircle, QPoint(5, 5), kClose, QPoint(300, 300), kReveal, kHub})
        dlg.OnMouseMove(p);
    dlg.HandleClick(kHub);
    for (int i = 0; i < 20; ++i)
        dlg.OnTimer();
    dlg.repaint();
    EXPECT_EQ(colours(), before);
    EXPECT_EQ(dlg.Wheel().SectorCount(), 8);

    tick = TickForSectorCount(11);
    dlg.HandleClick(kSet);
    EXPECT_EQ(dlg.Wheel().SectorCount(), 11);
    EXPECT_EQ(dlg.Wheel().Revealed(), 0);
    // Drawn one step on.
    EXPECT_FLOAT_EQ(dlg.Wheel().Sectors()[0]->startAngle, 25.0f);
}

TEST(Dialog, ShowingAgainKeepsTheWheel)
{
    CPartiloRunDlg dlg;
    uint32_t tick = TickForSectorCount(5);
    dlg.Wheel().SetTickSource([&tick] { return tick; });
    dlg.show();
    ASSERT_EQ(dlg.Wheel().SectorCount(), 5);
    tick = TickForSectorCount(9);
    dlg.hide();
    dlg.show();
    dlg.repaint();
    EXPECT_EQ(dlg.Wheel().SectorCount(), 5);
    dlg.hide();
}

// Active shapes at their edges: boxes hold their left and top edge, not their right and bottom.
TEST_F(DialogFixture, HoverShapes)
{
    struct Case {
        QPoint at;
        QRectF shape;   // empty: no shape
    };
    const QRectF none;
    const Case cases[] = {
        {{160, 160}, QRectF(132, 132, 56, 56)},
        {{131, 160}, none},
        {{277, 277}, QRectF(254, 254, 46, 46)},
        {{429, 246}, QRectF(418, 235, 23, 23)},
        {{80, 340}, QRectF(80, 340, 30, 20)},
        {{79, 340}, none},
        {{110, 359}, QRectF(110, 340, 30, 20)},
        {{199, 359}, QRectF(170, 340, 30, 20)},
        {{200, 350}, none},
        {{150, 360}, none},
        {{530, 340}, QRectF(530, 340, 40, 20)},
        {{570, 350}, none},
        {{550, 8}, QRectF(550, 8, 34, 18)},
        {{583, 25}, QRectF(550, 8, 34, 18)},
        {{584, 20}, none},
        {{560, 26}, none},
        {{475, 150}, none},   // the reveal area is not a hover shape
        {{500, 262}, none},   // nor the add label
        {{530, 405}, none},   // nor the result card
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        dlg.UpdateHoverShape(c.at);
        if (c.shape.isNull()) {
            EXPECT_TRUE(dlg.HoverShape().isEmpty());
        } else {
            const QRectF b = dlg.HoverShape().boundingRect();
            EXPECT_NEAR(b.left(), c.shape.left(), 0.05);
            EXPECT_NEAR(b.top(), c.shape.top(), 0.05);
            EXPECT_NEAR(b.width(), c.shape.width(), 0.05);
            EXPECT_NEAR(b.height(), c.shape.height(), 0.05);
        }
    }
}

TEST_F(DialogFixture, ClickAreasHoldLeftAndTopEdgesOnly)
{
    struct Case {
        QPoint at;
        bool reveals;
    };
    const Case cases[] = {
        {{408, 78}, true}, {{541, 210}, true}, {{542, 150}, false}, {{475, 211}, false}, {{407, 150}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        dlg.Wheel().SetRevealed(0);
        dlg.HandleClick(c.at);
        EXPECT_EQ(dlg.Wheel().Revealed(), c.reveals ? 1 : 0);
    }
    // Operation buttons: 110 belongs to subtract, 140 to multiply, 200 to none.
    dlg.HandleClick(QPoint(110, 340));
    EXPECT_EQ(dlg.Operation(), 1);
    dlg.HandleClick(QPoint(140, 359));
    EXPECT_EQ(dlg.Operation(), 2);
    dlg.HandleClick(QPoint(200, 350));
    EXPECT_EQ(dlg.Operation(), 2);
}

TEST_F(DialogFixture, HoverHighlightsTheShapeAndTheCloseBoxInRed)
{
    dlg.OnMouseMove(QPoint(5, 200));
    const QRgb plain = dlg.Canvas().pixel(560, 20);
    dlg.OnMouseMove(kClose);
    const QColor hot = dlg.Canvas().pixelColor(560, 20);
    EXPECT_GT(hot.red(), QColor(plain).red());
    dlg.OnMouseMove(QPoint(5, 200));
    EXPECT_EQ(dlg.Canvas().pixel(560, 20), plain);
}

TEST_F(DialogFixture, CloseBoxEnterAndEscEndTheDialog)
{
    dlg.HandleClick(kClose);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    for (auto [key, expected] : {std::pair{Qt::Key_Return, QDialog::Accepted}, std::pair{Qt::Key_Enter, QDialog::Accepted},
                                 std::pair{Qt::Key_Escape, QDialog::Rejected}}) {
        CPartiloRunDlg other;
        other.setResult(-1);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&other, &press);
        EXPECT_EQ(other.result(), int(expected)) << key;
    }
}

TEST_F(DialogFixture, DraggingAnywhereMovesTheWindow)
{
    dlg.show();
    dlg.move(100, 100);
    const QPoint start = dlg.pos();
    const QPointF local(300, 330);   // on no shape
    QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(start) + local, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&dlg, &press);
    EXPECT_EQ(dlg.ButtonHeld(), 1);
    QMouseEvent move(QEvent::MouseMove, local, QPointF(start) + local + QPointF(40, 25), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &move);
    EXPECT_EQ(dlg.pos(), start + QPoint(40, 25));
    QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(start) + local + QPointF(40, 25),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &release);
    EXPECT_EQ(dlg.ButtonHeld(), 0);
    dlg.hide();
}

TEST_F(DialogFixture, AboutCommandOpensTheAboutBox)
{
    struct Case {
        int command;
        bool opens;
    };
    for (const Case& c : {Case{16, true}, Case{17, true}, Case{32, false}}) {
        QString title;
        QTimer::singleShot(0, [&title] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                title = w->windowTitle();
                w->close();
            }
        });
        dlg.OnSysCommand(c.command);
        QApplication::processEvents();
        EXPECT_EQ(title, c.opens ? QStringLiteral("关于 Partilo") : QString()) << c.command;
    }
}
