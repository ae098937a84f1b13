// The formula program's main dialog: input, hand-over, calculation, curve, font sizes,
// node selection and the math input panel.

#include "FormaviaDlg.h"
#include "formavia_test_util.h"
#include "testsupport.h"

#include "DataStream.h"
#include "Folders.h"
#include "FormulaRecord.h"
#include "FormulaView.h"
#include "MathText.h"
#include "MessageFrame.h"
#include "Messaging.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <vector>

using namespace formavia_test;

namespace {

// One message as a listener received it: message id, wParam, lParam and the payload bytes.
struct Frame {
    int32_t message = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
    QByteArray payload;
};

// A MathML formula with no content. It makes the view hold a formula that nevertheless must not be
// handed over.
const QString kEmptyMath = QStringLiteral("<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"/>");
// The formula y = 2 in MathML, used as the text the math input panel inserts.
const QString kYMath = QStringLiteral(
    "<mml:math xmlns:mml=\"http://www.w3.org/1998/Math/MathML\"><mml:mi>y</mml:mi><mml:mo>=</mml:mo>"
    "<mml:mn>2</mml:mn></mml:math>");

// The record a hand-over payload carries.
std::unique_ptr<FormulaRecord> decode(const QByteArray& payload)
{
    // Gives null when the payload cannot be loaded as a record, so callers assert non-null before
    // comparing trees.
    DataStream stream(reinterpret_cast<const uint8_t*>(payload.constData()), int(payload.size()));
    auto record = std::make_unique<FormulaRecord>();
    if (!record->Load(stream))
        return nullptr;
    return record;
}

QByteArray written(const FormulaRecord& record)
{
    // Serialises the record the same way the hand-over does, so payloads can be compared byte for
    // byte.
    DataStream stream;
    record.Write(stream);
    return stream.ToByteArray();
}

void click(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so the dialog has handled the press before the
    // release is sent.
    QApplication::sendEvent(widget, &press);
    // On release no button is held any more, hence NoButton for the buttons state.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A window titled "Tessaro" on another thread, reached through its socket.
class ListenerThread {
public:
    // When hold is given, each received message blocks on it first, so the listener looks busy to
    // the sender.
    explicit ListenerThread(QSemaphore* hold = nullptr) : hold_(hold)
    {
        // The endpoint lives on the listener's thread, so sends from here use its socket.
        context_.moveToThread(&thread_);
        thread_.start();
        // The BlockingQueuedConnection makes the constructor wait until the endpoint exists on the
        // listener thread and listening_ is set.
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                endpoint_ = std::make_unique<MessageEndpoint>(
                    kMainWindowTitle, [this](int32_t m, int32_t w, int32_t l, const QByteArray& p) {
                        if (hold_)
                            hold_->acquire();
                        // frames_ is written on the listener thread and read by frames() on the
                        // test thread, so both sides take the mutex.
                        QMutexLocker lock(&mutex_);
                        frames_.push_back({m, w, l, p});
                        // The listener answers 1 to every message.
                        return 1;
                    });
                listening_ = endpoint_->listen();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ListenerThread()
    {
        // The endpoint is destroyed on its own thread, and the call waits for that before the
        // thread is stopped and joined.
        QMetaObject::invokeMethod(&context_, [this] { endpoint_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    bool listening() const { return listening_; }
    std::vector<Frame> frames()
    {
        QMutexLocker lock(&mutex_);
        // Returns a copy taken under the lock, so the caller can read it while more frames arrive.
        return frames_;
    }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<MessageEndpoint> endpoint_;
    bool listening_ = false;
    QSemaphore* hold_;
    QMutex mutex_;
    std::vector<Frame> frames_;
};

struct FormaviaDlgTest : ::testing::Test {
    PanelLog log;
    std::unique_ptr<CFormaviaDlg> dlg;
    std::vector<QStringList> asked;
    std::vector<Frame> frames;   // what a listener on this thread received
    std::unique_ptr<MessageEndpoint> listener;

    // A private runtime folder for the test. It is set before the dialog is built, so the dialog
    // finds only listeners from this test.
    void SetUp() override
    {
        // A private runtime folder: no other program's "Tessaro" is reached.
        SetRuntimeFolderForTests(testsupport::scratchDir());
        dlg = std::make_unique<CFormaviaDlg>(FakePanelFactory(log));
    }
    void TearDown() override
    {
        // The dialog goes first, then the listener it may send to; the runtime folder is restored
        // last.
        dlg.reset();
        listener.reset();
        SetRuntimeFolderForTests(QString());
    }
    void listen()
    {
        // This listener runs on the test thread. The tests count frames right after input() with
        // no wait, so they rely on delivery finishing within the send.
        listener = std::make_unique<MessageEndpoint>(kMainWindowTitle,
                                                     [this](int32_t m, int32_t w, int32_t l, const QByteArray& p) {
                                                         frames.push_back({m, w, l, p});
                                                         return 1;
                                                     });
        ASSERT_TRUE(listener->listen()) << listener->errorString().toStdString();
    }
    void input(const QString& text)
    {
        // Input reads the edit's text when the button is clicked, so the text is set first.
        dlg->Edit()->setPlainText(text);
        dlg->InputButton()->click();
    }
    // Answers the variable dialog with the values, or cancels it when there are none.
    void answer(QStringList values, bool ok = true)
    {
        // The callback records each list of names asked for, hands back the values in "name:value"
        // form, and returns ok. With ok false the dialog sees the request as cancelled.
        dlg->SetAskValues([this, values, ok](const QStringList& names, QStringList& out) {
            asked.push_back(names);
            out = values;
            return ok;
        });
    }
    // Null until a formula has been accepted.
    FormulaRecord* record() const { return dlg->View()->GetRecord(); }
};

} // namespace

TEST_F(FormaviaDlgTest, OpensWithItsControlsAndFontsOfSixteen)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Formavia"));
    EXPECT_EQ(dlg->size(), QSize(CFormaviaDlg::kClientWidth, CFormaviaDlg::kClientHeight));
    EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dlg->windowIcon().isNull());
    EXPECT_EQ(dlg->HandWritingButton()->text(), QStringLiteral("HandWriting"));
    EXPECT_EQ(dlg->InputButton()->text(), QStringLiteral("Input"));
    EXPECT_EQ(dlg->CalculateButton()->text(), QStringLiteral("Calculate"));
    EXPECT_EQ(dlg->CurveButton()->text(), QStringLiteral("Curve"));
    QStringList sizes;
    for (int i = 0; i < dlg->FontSizeBox()->count(); ++i)
        sizes << dlg->FontSizeBox()->itemText(i);
    EXPECT_EQ(sizes, (QStringList{"14", "16", "18", "20", "22", "24", "26", "28", "30", "32", "34", "36", "38", "40",
                                  "42", "44"}));
    // The box starts on "24" while the math fonts are 16, because a size is applied only once a
    // formula is shown.
    EXPECT_EQ(dlg->FontSizeBox()->currentText(), QStringLiteral("24"));
    EXPECT_FLOAT_EQ(GetMathFontSize(), 16.0f);
    const RectLTRB r = dlg->View()->GetRect();
    EXPECT_EQ(QRect(r.left, r.top, r.Width(), r.Height()), CFormaviaDlg::DrawingArea());
    EXPECT_EQ(CFormaviaDlg::DrawingArea(), QRect(24, 79, 450, 214));
    EXPECT_EQ(record(), nullptr);
}

TEST_F(FormaviaDlgTest, InputShowsTheFormulaAndHandsItToTessaro)
{
    listen();
    input(QStringLiteral("x+1"));
    ASSERT_TRUE(dlg->View()->HasFormula());
    // The formula's root is placed 10 pixels inside the drawing area.
    EXPECT_EQ(record()->GetRoot()->GetRect().left, CFormaviaDlg::DrawingArea().left() + 10);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].message, WM_COPYDATA);
    EXPECT_EQ(frames[0].wParam, 0);
    EXPECT_EQ(frames[0].lParam, FORMULA_COPYDATA_ID);
    // The payload holds exactly the bytes the shown record writes; comparing in hex makes a
    // difference readable.
    EXPECT_EQ(testsupport::hex(frames[0].payload), testsupport::hex(written(*record())));
    std::unique_ptr<FormulaRecord> got = decode(frames[0].payload);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DumpTree(got->GetRoot(), true), DumpTree(record()->GetRoot(), true));
    EXPECT_EQ(DumpTree(got->GetRoot()), QStringLiteral("10: 1:x 3:+ 2:1"));
    // Only the formula goes over, before any calculation: no result, value 0 and no value texts.
    EXPECT_FALSE(got->HasResult());
    EXPECT_FLOAT_EQ(got->GetValue(), 0.0f);
    EXPECT_TRUE(got->GetValueStrings().isEmpty());
}

TEST_F(FormaviaDlgTest, HandOverCrossesTheSocketOfAnotherThread)
{
    ListenerThread tessaro;
    ASSERT_TRUE(tessaro.listening());
    input(QStringLiteral("(a+b)/2"));
    const std::vector<Frame> got = tessaro.frames();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_COPYDATA);
    // The same message arrives intact through the socket of a listener on another thread.
    EXPECT_EQ(got[0].lParam, 101);
    EXPECT_EQ(got[0].payload, written(*record()));
    std::unique_ptr<FormulaRecord> decoded = decode(got[0].payload);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(DumpTree(decoded->GetRoot(), true), DumpTree(record()->GetRoot(), true));
}

TEST_F(FormaviaDlgTest, BusyTessaroCostsOnlyTheTimeOut)
{
    QSemaphore hold;
    ListenerThread tessaro(&hold);
    ASSERT_TRUE(tessaro.listening());
    // The listener never answers while hold has no permits. The timeout of 200 ms bounds each
    // send, and the formula is shown regardless.
    dlg->SetHandOverTimeout(200);
    input(QStringLiteral("x"));
    EXPECT_TRUE(dlg->View()->HasFormula());
    EXPECT_FALSE(dlg->SendFormulaToMainWindow());
    // One permit for each of the two sends, so the blocked handler calls can return and the
    // listener's destructor is not stuck behind them.
    hold.release(2);
}

TEST_F(FormaviaDlgTest, WithoutTessaroNothingIsSentAndNothingIsShown)
{
    input(QStringLiteral("x+1"));
    EXPECT_TRUE(dlg->View()->HasFormula());
    EXPECT_FALSE(dlg->SendFormulaToMainWindow());
    // A failed hand-over opens no window, such as an error message.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

TEST_F(FormaviaDlgTest, NothingIsSentForEmptyOrRefusedInput)
{
    listen();
    input(QStringLiteral("x+1"));
    ASSERT_EQ(frames.size(), 1u);
    const QString shown = DumpTree(record()->GetRoot());
    // Empty input is ignored: the formula shown before stays, and nothing new is sent.
    input(QString());   // empty: the old formula stays
    EXPECT_EQ(DumpTree(record()->GetRoot()), shown);
    // A refused text removes the formula from the view and sets LinearError.
    input(QStringLiteral("^"));   // refused: no formula to hand over
    EXPECT_FALSE(dlg->View()->HasFormula());
    EXPECT_FALSE(dlg->View()->LinearError().isEmpty());
    EXPECT_EQ(frames.size(), 1u);
    // A formula that holds nothing would be an invisible object on the page.
    dlg->View()->SetMathML(kEmptyMath);
    ASSERT_TRUE(dlg->View()->HasFormula());
    // A formula that holds nothing is shown but not sent, and the explicit send reports false.
    EXPECT_FALSE(dlg->SendFormulaToMainWindow());
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(FormaviaDlgTest, CalculateWithoutVariablesShowsTheValueAtOnce)
{
    // There are no variables, so the ask callback must not run; the asked list proves it.
    answer({});
    input(QStringLiteral("2+3"));
    dlg->CalculateButton()->click();
    EXPECT_TRUE(asked.empty());
    EXPECT_FLOAT_EQ(record()->GetValue(), 5.0f);
    EXPECT_TRUE(dlg->View()->GetValuesShown());
}

TEST_F(FormaviaDlgTest, AnUnclosedGroupIsRefusedNotComputed)
{
    answer({"x:2"});
    input(QStringLiteral("y=x+1"));
    dlg->CalculateButton()->click();
    ASSERT_TRUE(dlg->View()->GetValuesShown());
    // The group would take the "+" for its closing fence, and Calculate would show "=2".
    input(QStringLiteral("y=(x+"));
    EXPECT_FALSE(dlg->View()->HasFormula());
    EXPECT_EQ(dlg->View()->LinearError(), QStringLiteral("A \"(\" is not closed."));
    asked.clear();
    dlg->CalculateButton()->click();
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(dlg->View()->GetValuesShown());
}

TEST_F(FormaviaDlgTest, CalculateAsksForTheVariablesButNotForY)
{
    listen();
    answer({"a:2", "x:3", "b:1"});
    input(QStringLiteral("y=a*x+b"));
    dlg->CalculateButton()->click();
    ASSERT_EQ(asked.size(), 1u);
    // Names are asked in the order they first appear, and y, the left side of the equation, is not
    // asked for. With a = 2, x = 3 and b = 1 the value is 2·3 + 1 = 7.
    EXPECT_EQ(asked[0], (QStringList{"a", "x", "b"}));
    EXPECT_FLOAT_EQ(record()->GetValue(), 7.0f);
    EXPECT_TRUE(dlg->View()->GetValuesShown());
    // The computed value is not handed over.
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(FormaviaDlgTest, FailedCalculationShowsNoValueButWhy)
{
    // A cancelled request leaves no result, only the error text.
    answer({"x:9"}, false);
    input(QStringLiteral("x+1"));
    dlg->CalculateButton()->click();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(dlg->View()->GetValuesShown());
    EXPECT_FALSE(record()->HasResult());
    EXPECT_EQ(dlg->View()->CalculationError(), QStringLiteral("The formula cannot be calculated."));

    answer({"x:2"});
    // The same formula with x = 2 computes 2 + 1 = 3 and clears the error.
    dlg->CalculateButton()->click();
    EXPECT_TRUE(dlg->View()->GetValuesShown());
    EXPECT_TRUE(dlg->View()->CalculationError().isEmpty());
    EXPECT_FLOAT_EQ(record()->GetValue(), 3.0f);
    // Cancelled values: the earlier "=3" would read as this calculation's value.
    answer({}, false);
    dlg->CalculateButton()->click();
    EXPECT_FALSE(dlg->View()->GetValuesShown());
    EXPECT_FALSE(dlg->View()->CalculationError().isEmpty());

    // A formula the evaluator cannot reduce: no value, the reason instead.
    answer({"x:2"});
    // "y=x+" is accepted by the reader but cannot be reduced, so the error appears only on
    // Calculate.
    input(QStringLiteral("y=x+"));
    EXPECT_TRUE(dlg->View()->CalculationError().isEmpty()) << "a new formula starts clean";
    dlg->CalculateButton()->click();
    EXPECT_FALSE(dlg->View()->GetValuesShown());
    EXPECT_EQ(dlg->View()->CalculationError(), QStringLiteral("The formula cannot be calculated."));
}

// A value that is not a number is refused and said so, never computed as 0: "abc²+1 = 1".
TEST_F(FormaviaDlgTest, AValueThatIsNoNumberIsRefusedAndSaidSo)
{
    input(QStringLiteral("x^2+1"));
    // Letters, an empty text, a number followed by letters and "nan" are all refused for x.
    for (const char* typed : {"abc", "", "2abc", "nan"}) {
        SCOPED_TRACE(typed);
        answer({QStringLiteral("x:") + QString::fromLatin1(typed)});
        dlg->CalculateButton()->click();
        EXPECT_FALSE(dlg->View()->GetValuesShown());
        EXPECT_FALSE(record()->HasResult());
        EXPECT_EQ(dlg->View()->CalculationError(), QStringLiteral("The value of x is not a number."));
    }
    answer({"x:3"});
    dlg->CalculateButton()->click();
    EXPECT_TRUE(dlg->View()->GetValuesShown());
    // With x = 3 the value is 3² + 1 = 10 exactly.
    EXPECT_EQ(record()->GetValue(), 10.0);
}

// Computed in double, rounded only where the value is shown; and what is drawn is what is
// computed: sin(30)^2 is drawn as sin(30)² and is (sin 30)².
TEST_F(FormaviaDlgTest, ResultsAreExactUntilShown)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"(1/3000000)*3000000", "1"},
        {"1/(1/3000000)", "3000000"},
        {"123456789+1", "123456790"},
        {"sqrt(2)*sqrt(2)", "2"},
        {"sin(30)^2", "0.25"},
        {"cos(60)^2+sin(60)^2", "1"},
        {"sin(30^2)", "0"},
        // No value but 0 shows as 0, and no digit shows that the computation does not hold.
        {"1/3000000", "3.33333333333333e-7"},
        {"10^(-7)", "1e-7"},
        {"0.5^30", "9.31322574615479e-10"},
        {"10^23", "1e23"},
        {"123456789*987654321", "1.21932631112635e17"},
        {"sin(30)-0.5", "0"},
    };
    // None of these formulas has a variable, so the ask callback is never run.
    answer({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        input(QString::fromLatin1(c.typed));
        ASSERT_TRUE(dlg->View()->HasFormula()) << dlg->View()->LinearError().toStdString();
        dlg->CalculateButton()->click();
        ASSERT_TRUE(dlg->View()->GetValuesShown());
        // The last value row holds two children, and the second is the value as shown.
        const std::vector<std::unique_ptr<CRowNode>> rows = record()->LayoutValueRows();
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(rows.back()->ChildCount(), 2);
        // sin(30^2) shows that angles are in degrees: 900° = 2·360° + 180°, whose sine is 0.
        EXPECT_EQ(rows.back()->Child(1)->GetText(), QString::fromLatin1(c.shown));
    }
}

// A formula of more than 20 parts in a row says so, like the other limits, and nothing of
// it is shown or handed over: the board would get it without its last parts.
TEST_F(FormaviaDlgTest, AFormulaOfMoreThanTwentyPartsIsRefusedNotCut)
{
    listen();
    answer({});
    // "-1" and nine "+1" make 2 + 18 = 20 parts in one row, the most allowed. The value is -1 + 9
    // = 8.
    input(QStringLiteral("-1") + QStringLiteral("+1").repeated(9));
    ASSERT_TRUE(dlg->View()->HasFormula());
    ASSERT_EQ(frames.size(), 1u);
    dlg->CalculateButton()->click();
    EXPECT_EQ(record()->GetValue(), 8.0);
    // Adding "+100" makes 22 parts. The formula is refused whole, not cut to 20, and nothing more
    // is sent.
    input(QStringLiteral("-1") + QStringLiteral("+1").repeated(9) + QStringLiteral("+100"));
    EXPECT_FALSE(dlg->View()->HasFormula());
    EXPECT_EQ(dlg->View()->LinearError(), QStringLiteral("The formula has more than 20 parts in one row."));
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_FALSE(dlg->SendFormulaToMainWindow());
}

TEST_F(FormaviaDlgTest, CalculateAndCurveWithoutAFormulaDoNothing)
{
    answer({});
    int curves = 0;
    // The curve callback counts calls; with no formula it must not be reached.
    dlg->SetShowCurve([&curves](const FormulaRecord&) { ++curves; });
    dlg->CalculateButton()->click();
    dlg->CurveButton()->click();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(curves, 0);
    EXPECT_EQ(record(), nullptr);
}

TEST_F(FormaviaDlgTest, CurveShowsTheFormulaAndLeavesTheFontsAsTheyWere)
{
    input(QStringLiteral("y=x"));
    // Index 8 of the size list is "30".
    dlg->FontSizeBox()->setCurrentIndex(8);   // "30"
    ASSERT_FLOAT_EQ(GetMathFontSize(), 30.0f);
    QString seen;
    dlg->SetShowCurve([&seen](const FormulaRecord& f) {
        seen = DumpTree(f.GetRoot());
        // The callback replaces the math fonts as a curve view would. The dialog restores its own
        // size of 30 afterwards.
        CreateMathFonts(16);   // as the curve dialog's own view does
    });
    dlg->CurveButton()->click();
    EXPECT_EQ(seen, QStringLiteral("10: 1:y 3:= 1:x"));
    EXPECT_FLOAT_EQ(GetMathFontSize(), 30.0f);
}

TEST_F(FormaviaDlgTest, SizeChosenBeforeAFormulaChangesNothing)
{
    // Before any formula, choosing a size leaves the math fonts at 16, even after a formula is
    // then typed.
    dlg->FontSizeBox()->setCurrentIndex(0);   // "14"
    EXPECT_FLOAT_EQ(GetMathFontSize(), 16.0f);
    input(QStringLiteral("x+1"));
    EXPECT_FLOAT_EQ(GetMathFontSize(), 16.0f);
}

TEST_F(FormaviaDlgTest, SizeChosenWithAFormulaRebuildsFontsAndLayout)
{
    answer({"x:2"});
    input(QStringLiteral("x+1"));
    dlg->CalculateButton()->click();
    ASSERT_TRUE(dlg->View()->GetValuesShown());
    const int narrow = record()->GetRoot()->GetRect().Width();
    // Index 15 is "44". The fonts are rebuilt and the formula is laid out again at the same
    // anchor, 10 pixels inside the drawing area.
    dlg->FontSizeBox()->setCurrentIndex(15);   // "44"
    EXPECT_FLOAT_EQ(GetMathFontSize(), 44.0f);
    const RectLTRB root = record()->GetRoot()->GetRect();
    EXPECT_GT(root.Width(), narrow);
    EXPECT_EQ(root.left, CFormaviaDlg::DrawingArea().left() + 10);
    EXPECT_EQ(root.top, CFormaviaDlg::DrawingArea().top() + 10);
    // The shown result stays under the formula with the new fonts.
    ASSERT_NE(record()->GetResult(), nullptr);
    const RectLTRB result = record()->GetResult()->GetRect();
    EXPECT_GE(result.top, root.bottom);
    EXPECT_EQ(result.Height(), root.Height());
    // The result row lies below the formula, has its height, and is indented by half of
    // MathAHeight.
    EXPECT_EQ(result.left, root.left + MathAHeight() / 2);
}

TEST_F(FormaviaDlgTest, ClicksFrameANodeOrClearTheFrame)
{
    input(QStringLiteral("x+1"));
    CMathNode* plus = FindLeaf(record()->GetRoot(), QStringLiteral("+"));
    ASSERT_NE(plus, nullptr);
    const PointI c = plus->GetRect().CenterPoint();
    // A click on a node frames it. The frame's left edge is drawn in the math text colour, as the
    // grabbed pixel shows.
    click(dlg.get(), QPoint(c.x, c.y));
    EXPECT_EQ(dlg->View()->GetHighlighted(), plus);
    const QImage shot = dlg->grab().toImage();
    EXPECT_TRUE(SameRgb(shot.pixel(plus->GetRect().left, c.y), GetMathTextColor().argb));
    // A click in an empty corner of the drawing area clears the frame.
    click(dlg.get(), QPoint(CFormaviaDlg::DrawingArea().right() - 5, CFormaviaDlg::DrawingArea().bottom() - 5));
    EXPECT_EQ(dlg->View()->GetHighlighted(), nullptr);
    // A new formula clears the frame too.
    click(dlg.get(), QPoint(c.x, c.y));
    // Replacing the formula drops the frame, because the framed node belonged to the old tree.
    input(QStringLiteral("x+2"));
    EXPECT_EQ(dlg->View()->GetHighlighted(), nullptr);
}

TEST_F(FormaviaDlgTest, HandWritingCreatesThePanelOnceAndShowsItEachTime)
{
    dlg->HandWritingButton()->click();
    dlg->HandWritingButton()->click();
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.advises, 1);
    EXPECT_EQ(log.shows, 2);
    // The panel's position is the rectangle from (200, 100) to (799, 599), with both corners
    // inclusive in QRect.
    EXPECT_EQ(log.position, QRect(QPoint(200, 100), QPoint(799, 599)));
    EXPECT_EQ(log.owner, dlg.get());
    EXPECT_EQ(log.sink, dlg->PanelSink());
    // A sink that is connected refuses a second connection.
    EXPECT_FALSE(dlg->PanelSink()->Advise(dlg->Panel()));
}

// Each failure leaves the panel unused, and the next click tries again from the start.
TEST_F(FormaviaDlgTest, PanelThatCannotBeMadeOrConnectedIsTriedAgain)
{
    log.failCreate = true;
    dlg->HandWritingButton()->click();
    EXPECT_EQ(dlg->Panel(), nullptr);
    EXPECT_EQ(log.shows, 0);

    log.failCreate = false;
    log.failAdvise = true;
    dlg->HandWritingButton()->click();
    EXPECT_EQ(log.created, 1);
    // A panel that was created but failed to connect keeps no sink and is not shown. The next
    // attempt creates a new panel.
    EXPECT_EQ(dlg->PanelSink(), nullptr);
    EXPECT_EQ(log.shows, 0);

    log.failAdvise = false;
    dlg->HandWritingButton()->click();
    EXPECT_EQ(log.created, 2);
    EXPECT_NE(dlg->PanelSink(), nullptr);
    EXPECT_EQ(log.shows, 1);
}

TEST_F(FormaviaDlgTest, PanelInsertReplacesSendsAndHides)
{
    listen();
    input(QStringLiteral("x+1"));
    dlg->HandWritingButton()->click();
    ASSERT_NE(log.sink, nullptr);
    CMathNode* x = FindLeaf(record()->GetRoot(), QStringLiteral("x"));
    dlg->View()->SetHighlighted(x);

    // Invoke returns 0 for every event here, so the effects are read from the frames, the view and
    // the log.
    EXPECT_EQ(log.sink->Invoke(kMathInputInsert, {QString()}), 0);   // empty: nothing
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(log.hides, 0);

    // Although x is framed, the inserted text replaces the whole formula. The frame is cleared,
    // the new formula is sent, and the panel is hidden.
    EXPECT_EQ(log.sink->Invoke(kMathInputInsert, {kYMath}), 0);
    EXPECT_EQ(DumpTree(record()->GetRoot()), QStringLiteral("10: 1:y 3:= 2:2"));
    EXPECT_EQ(dlg->View()->GetHighlighted(), nullptr);
    ASSERT_EQ(frames.size(), 2u);
    std::unique_ptr<FormulaRecord> got = decode(frames[1].payload);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(DumpTree(got->GetRoot(), true), DumpTree(record()->GetRoot(), true));
    EXPECT_EQ(log.hides, 1);
}

TEST_F(FormaviaDlgTest, PanelCloseOnlyHidesAndOtherEventsAreIgnored)
{
    input(QStringLiteral("x+1"));
    const QString shown = DumpTree(record()->GetRoot());
    dlg->HandWritingButton()->click();
    ASSERT_NE(log.sink, nullptr);
    // Event 3, unknown numbers and -1 are all ignored, even when they carry a formula.
    for (int event : {int(kMathInputEvent3), 2, 4, -1, 99})
        EXPECT_EQ(log.sink->Invoke(event, {kYMath}), 0);
    EXPECT_EQ(log.hides, 0);
    // Closing only hides the panel; the formula shown stays as it was.
    EXPECT_EQ(log.sink->Invoke(kMathInputClose, {}), 0);
    EXPECT_EQ(log.hides, 1);
    EXPECT_EQ(DumpTree(record()->GetRoot()), shown);
}

TEST(FormaviaPanel, ThisSystemHasNoPanelSoHandWritingDoesNothing)
{
    // Without a math input panel on the system, the default dialog's HandWriting button creates
    // nothing and connects nothing.
    EXPECT_EQ(CreateMathInputControl(), nullptr);
    CFormaviaDlg dlg;
    dlg.HandWritingButton()->click();
    dlg.HandWritingButton()->click();
    EXPECT_EQ(dlg.Panel(), nullptr);
    EXPECT_EQ(dlg.PanelSink(), nullptr);
}

// What a mathematics teacher means by what is typed, as the formula program shows it: the
// value, or that it cannot be calculated; and a negative value put in parentheses.
TEST_F(FormaviaDlgTest, TypedFormulasComputeAsWritten)
{
    // Each case pairs a typed formula and its variable values with the value shown, or null when
    // the formula cannot be calculated.
    const struct {
        const char* typed;
        QStringList values;
        const char* shown;   // null: cannot be calculated
    } cases[] = {
        {"1/x^2", {"x:2"}, "0.25"},
        {"3/4^2", {}, "0.1875"},
        {"2^2/4", {}, "1"},
        {"x^2/(x+1)", {"x:3"}, "2.25"},
        {"8/4/2", {}, "1"},
        {"x/2/2", {"x:8"}, "2"},
        {"2^-1", {}, "0.5"},
        {"1+sin(30)", {}, "1.5"},
        {"cos(60)+sin(30)", {}, "1"},
        {"2*sin(30)", {}, "1"},
        {"2sin(30)", {}, "1"},
        {"-sin(30)", {}, "-0.5"},
        {"2*-3", {}, "-6"},
        {"2^3^2", {}, "512"},
        {"x^2+1", {"x:-3"}, "10"},
        {"x^2-y^2", {"x:5", "y:-4"}, "9"},
        {"tan(90)", {}, nullptr},
        {"tan(270)", {}, nullptr},
        // A division after a function divides its value (Python: math.sin(math.radians(30)) / 2).
        {"sin(30)/2", {}, "0.25"},
        {"cos(60)/2", {}, "0.25"},
        {"sin(90)/sin(30)", {}, "2"},
        {"1/sin(30)", {}, "2"},
        {"2sin(30)/2", {}, "0.5"},
        {"sin(30)^2/2", {}, "0.125"},
        {"sin(30)/sin(30)/2", {}, "0.5"},
        {"sin x/2", {"x:30"}, "0.25"},
    };
    // Each case sets its own answers before the formula is typed, so values cannot leak from the
    // case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        answer(c.values);
        input(QString::fromLatin1(c.typed));
        ASSERT_TRUE(dlg->View()->HasFormula()) << dlg->View()->LinearError().toStdString();
        dlg->CalculateButton()->click();
        if (!c.shown) {
            EXPECT_FALSE(dlg->View()->GetValuesShown());
            EXPECT_EQ(dlg->View()->CalculationError(), QStringLiteral("The formula cannot be calculated."));
            continue;
        }
        ASSERT_TRUE(dlg->View()->GetValuesShown()) << dlg->View()->CalculationError().toStdString();
        const std::vector<std::unique_ptr<CRowNode>> rows = record()->LayoutValueRows();
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(rows.back()->ChildCount(), 2);
        EXPECT_EQ(rows.back()->Child(1)->GetText(), QString::fromLatin1(c.shown));
    }
    // The shown row: (-3)²+1, not -3²+1, which reads -8.
    answer({"x:-3"});
    input(QStringLiteral("x^2+1"));
    dlg->CalculateButton()->click();
    ASSERT_TRUE(record()->HasResult());
    // The result row starts with a superscript whose base is the value -3 wrapped in a fenced "()"
    // node.
    const CMathNode* power = record()->GetResult()->Child(0);
    ASSERT_EQ(power->GetKind(), kMathSup);
    const CMathNode* base = power->AsRow()->Child(0);
    EXPECT_EQ(base->GetKind(), kMathFenced);
    EXPECT_EQ(base->GetText(), QStringLiteral("()"));
}

// sin(30)/2 is drawn as sin(30) over 2, here and on the board that gets it, and computes
// (sin 30)/2.
TEST_F(FormaviaDlgTest, AFunctionBeforeADivisionIsDrawnOverTheDenominator)
{
    listen();
    input(QStringLiteral("sin(30)/2"));
    ASSERT_TRUE(dlg->View()->HasFormula()) << dlg->View()->LinearError().toStdString();
    ASSERT_EQ(frames.size(), 1u);
    std::unique_ptr<FormulaRecord> got = decode(frames[0].payload);
    ASSERT_NE(got, nullptr);
    // The shown record and the one decoded from the hand-over are checked alike. In both, the root
    // holds a single fraction.
    for (FormulaRecord* r : {record(), got.get()}) {
        ASSERT_EQ(r->GetRoot()->ChildCount(), 1);
        EXPECT_EQ(r->GetRoot()->Child(0)->GetKind(), kMathFraction);
        const CMathNode* sine = FindLeaf(r->GetRoot(), QStringLiteral("sin"));
        const CMathNode* thirty = FindLeaf(r->GetRoot(), QStringLiteral("30"));
        const CMathNode* two = FindLeaf(r->GetRoot(), QStringLiteral("2"));
        ASSERT_TRUE(sine && thirty && two);
        EXPECT_LE(sine->GetRect().bottom, two->GetRect().top);
        EXPECT_LE(thirty->GetRect().bottom, two->GetRect().top);
        // "sin" starts left of the 2 and "30" ends right of it, so the whole numerator spans the
        // denominator.
        EXPECT_LT(sine->GetRect().left, two->GetRect().left);
        EXPECT_GT(thirty->GetRect().right, two->GetRect().right);
    }
    answer({});
    dlg->CalculateButton()->click();
    ASSERT_TRUE(dlg->View()->GetValuesShown()) << dlg->View()->CalculationError().toStdString();
    // sin 30° / 2 = 0.5 / 2 = 0.25, within 1e-15.
    EXPECT_NEAR(record()->GetValue(), 0.25, 1e-15);
}

// A character the reader does not know refuses the formula and is named: nothing is
// computed from what is left, nothing is handed over, and the typed text stays.
TEST_F(FormaviaDlgTest, AnUnknownCharacterIsRefusedAndNamed)
{
    listen();
    input(QStringLiteral("x+1"));
    ASSERT_EQ(frames.size(), 1u);
    // U+2212 is a minus sign distinct from the ASCII hyphen, so the reader does not know it.
    const QString minus = QStringLiteral("5\u22123");
    input(minus);
    EXPECT_FALSE(dlg->View()->HasFormula());
    EXPECT_EQ(dlg->View()->LinearError(), QStringLiteral("The character \"\u2212\" (U+2212) cannot be read in a formula."));
    // The refused text stays in the edit for correcting, and no frame is sent.
    EXPECT_EQ(dlg->Edit()->toPlainText(), minus);
    EXPECT_EQ(frames.size(), 1u);
    answer({});
    dlg->CalculateButton()->click();
    // Calculate after the refusal asks nothing and shows no value.
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(dlg->View()->GetValuesShown());
    input(QStringLiteral("5-3"));
    dlg->CalculateButton()->click();
    EXPECT_EQ(record()->GetValue(), 2.0);
    // 5 - 3 = 2, and the accepted formula is sent as the second frame.
    EXPECT_EQ(frames.size(), 2u);
}
