// Hand-overs from other programs through WM_COPYDATA: formulas, lines and arcs, their
// answers, and payloads that must place nothing.

#include "FormulaHandOver.h"
#include "MainWindowFixture.h"

#include "../document_objects/RecordBuilder.h"

#include "DataStream.h"
#include "FormulaRecord.h"
#include "MathNode.h"
#include "MessageFrame.h"
#include "Messaging.h"
#include "PageNode.h"
#include "PenNodeArcAndAngle.h"
#include "PenNodeFormula.h"
#include "PenNodeType.h"
#include "xsupport.h"

#include <atomic>
#include <limits>
#include <optional>
#include <thread>

namespace {

// Drives the main window's WM_COPYDATA handling with hand-built payloads and checks two things:
// the number answered and what lands on the current page. Line and Arc build shape records through
// RecordBuilder, and FormulaPayload and RowPayload give serialized formula records. The CopyData
// fixture starts a shown window with a red pen and the curve tool, so a placement shows up as one
// more object in that colour and a switch to the select tool. Hand-overs go through
// OnWindowMessage, through OnCopyData, or through SendToWindow from another thread, and
// CalculateFormula then works on a formula placed this way.
QByteArray Line(int kind, int x1, int y1, int x2, int y2)
{
    return RecordBuilder().Int(kind).Point(x1, y1).Point(x2, y2).Bytes();
}

// Only kind 1 writes a figure-kind field after the kind, so figureKind is dropped for every other
// kind. Radius and angles go in as text, which lets a case state values such as 3000000000 that no
// int32 can hold.
QByteArray Arc(int kind, int figureKind, int cx, int cy, const char* radius, const char* a1 = "30.000000",
               const char* a2 = "120.000000")
{
    RecordBuilder rb;
    rb.Int(kind);
    if (kind == 1)
        rb.Int(figureKind);
    return rb.Point(cx, cy).FloatText(radius).FloatText(a1).FloatText(a2).Bytes();
}

// Each test gets a started, shown window. SetPenColor sets the colour every placed object must
// carry, and SetTool sets the tool that a refused payload must leave alone.
class CopyData : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        dlg->show();
        dlg->SetPenColor(Color(255, 0, 0, 255));
        dlg->SetTool(ToolId::Curve);
    }

    // The object added last to the current page. It is only valid when the page has at least one
    // object, since back() on an empty list is undefined.
    PenNode* Last() const { return dlg->GetCurrentPage()->Objects().back().get(); }
};

// The answer and the placement vary apart from each other: a truncated or malformed payload still
// answers 1 but places nothing. Only the empty formula answers 0; an empty shape answers 1.
TEST_F(CopyData, AnswersAndPlacesAsTheTableSays)
{
    const QByteArray formula = FormulaPayload();
    struct Case {
        const char* name;
        int32_t dwData;
        QByteArray data;
        int32_t answer;
        int placedType;   // -1: nothing placed
    };
    // The two out-of-range arcs overflow a 32-bit int. The radius 3000000000 is above 2147483647
    // on its own, and a centre at 2147483600 plus a radius of 100 reaches 2147483700.
    const Case cases[] = {
        {"empty formula", 101, {}, 0, -1},
        {"formula", 101, formula, 1, PenNodeType::Formula},
        {"truncated formula", 101, formula.left(formula.size() - 3), 1, -1},
        {"formula that is no row", 101, QByteArray::fromHex("05000000"), 1, -1},
        {"line", 100, Line(0, 10, 20, 300, 200), 1, PenNodeType::Line},
        {"line of kind 3", 100, Line(3, 5, 5, 6, 6), 1, PenNodeType::Line},
        {"truncated line", 100, Line(0, 10, 20, 300, 200).left(15), 1, -1},
        {"arc of kind 1", 100, Arc(1, 1, 400, 300, "50.000000"), 1, PenNodeType::ArcAndAngle},
        {"arc of kind 2", 100, Arc(2, 0, 400, 300, "50.500000"), 1, PenNodeType::ArcAndAngle},
        {"arc of figure kind 7", 100, Arc(1, 7, 400, 300, "50.000000"), 1, PenNodeType::ArcAndAngle},
        {"arc with a huge radius", 100, Arc(2, 0, 0, 0, "3000000000.000000"), 1, -1},
        {"arc past int32", 100, Arc(2, 0, 2147483600, 0, "100.000000"), 1, -1},
        {"truncated arc", 100, Arc(2, 0, 400, 300, "50.000000").chopped(2), 1, -1},
        {"other shape kind", 100, Line(5, 1, 2, 3, 4), 1, -1},
        {"empty shape", 100, {}, 1, -1},
        {"other dwData", 7, formula, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A placement switches the tool to Select, so each case starts again from Curve. Without
        // this, the Curve check on a refused case would fail after any earlier placement.
        dlg->SetTool(ToolId::Curve);
        const size_t before = ObjectCount();
        EXPECT_EQ(dlg->OnWindowMessage(WM_COPYDATA, 0, c.dwData, c.data), c.answer);
        if (c.placedType < 0) {
            EXPECT_EQ(ObjectCount(), before);
            EXPECT_EQ(dlg->GetTool(), ToolId::Curve);
            continue;
        }
        // ASSERT returns from the whole test, so the checks below only run when exactly one object
        // was added and Last() is that object.
        ASSERT_EQ(ObjectCount(), before + 1);
        EXPECT_EQ(Last()->GetType(), c.placedType);
        EXPECT_EQ(Last()->GetColor(), Color(255, 0, 0, 255));
        EXPECT_EQ(dlg->GetTool(), ToolId::Select);
        EXPECT_FALSE(dlg->ActiveObject());
    }
}

// The formula is laid out with its top-left at 400,300 and a width above zero. GetBounds, turned
// from x,y,width,height into left,top,right,bottom, must match the record's rectangle exactly.
TEST_F(CopyData, FormulaIsSelectedAtItsLaidOutRectangle)
{
    ASSERT_EQ(dlg->OnCopyData(101, FormulaPayload()), 1);
    auto* f = dynamic_cast<PenNode_Formula*>(Last());
    ASSERT_TRUE(f);
    const RectLTRB r = f->GetRecord().GetRect();
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 300);
    EXPECT_GT(r.right, 400);
    const RectXYWH b = f->GetBounds();
    EXPECT_EQ(RectLTRB(b.X, b.Y, b.X + b.Width, b.Y + b.Height), r);
    EXPECT_EQ(f->GetState(), StateSelected);
    EXPECT_TRUE(dlg->IsModified());
}

TEST_F(CopyData, LinesAndArcsTakeTheHandedOverGeometry)
{
    // Line(0, 10, 20, 300, 200) gives the points (10,20) and (300,200); the test reads the first x
    // and the second y.
    ASSERT_EQ(dlg->OnCopyData(100, Line(0, 10, 20, 300, 200)), 1);
    ASSERT_EQ(Last()->GetPointCount(), 2);
    EXPECT_EQ(Last()->GetPoints()[0].x, 10);
    EXPECT_EQ(Last()->GetPoints()[1].y, 200);

    struct ArcCase {
        QByteArray data;
        int kind;
        RectXYWH bounds;
    };
    // The tool is set before the arcs because the third case, with an unknown figure kind, takes
    // its kind from the tool and not from the payload.
    dlg->SelectArcAndAngleTool(2);
    // The expected bounds are the circle's square grown by 5 on each side and taken down to whole
    // pixels. For centre 400,300 and radius 50: X = 400 − 50 − 5 = 345 and Width = 2·50 + 10 =
    // 110. For radius 50.5: 344.5 becomes 344 and 101 + 10 = 111. For centre 100,100 and radius
    // 10: 85 and 30.
    const ArcCase arcs[] = {
        {Arc(1, 1, 400, 300, "50.000000"), 1, RectXYWH(345, 245, 110, 110)},
        {Arc(2, 0, 400, 300, "50.500000", "-10.000000", "80.000000"), 0, RectXYWH(344, 244, 111, 111)},
        // An unknown figure kind keeps the kind the tool had.
        {Arc(1, 7, 100, 100, "10.000000"), 0, RectXYWH(85, 85, 30, 30)},
    };
    for (const ArcCase& c : arcs) {
        ASSERT_EQ(dlg->OnCopyData(100, c.data), 1);
        auto* arc = dynamic_cast<PenNode_ArcAndAngle*>(Last());
        ASSERT_TRUE(arc);
        EXPECT_EQ(arc->GetKind(), c.kind);
        EXPECT_EQ(arc->GetBounds().X, c.bounds.X);
        EXPECT_EQ(arc->GetBounds().Y, c.bounds.Y);
        EXPECT_EQ(arc->GetBounds().Width, c.bounds.Width);
        EXPECT_EQ(arc->GetBounds().Height, c.bounds.Height);
        EXPECT_EQ(arc->GetState(), StateSelected);
        EXPECT_EQ(dlg->CountSelected(), 1);   // the earlier ones were deselected
    }
    // After the loop, Last() is the radius-10 arc built with Arc's default angles, so its stored
    // angles must come back as 30 and 120.
    auto* last = dynamic_cast<PenNode_ArcAndAngle*>(Last());
    EXPECT_FLOAT_EQ(last->GetStartAngle(), 30.0f);
    EXPECT_FLOAT_EQ(last->GetEndAngle(), 120.0f);
}

// A row of leaves with the given texts, as the formula program hands it over.
QByteArray RowPayload(int leaves, const QString& text)
{
    // The row is the root and each leaf is its child, so the record holds leaves + 1 nodes. The
    // returned bytes are exactly what FormulaRecord::Write puts into the DataStream.
    FormulaRecord record;
    auto row = std::make_unique<CRowNode>();
    for (int i = 0; i < leaves; ++i) {
        auto leaf = CreateMathNode(kMathIdentifier);
        leaf->SetText(text);
        row->AddChild(std::move(leaf));
    }
    record.SetRoot(std::move(row));
    DataStream ds;
    record.Write(ds);
    return ds.ToByteArray();
}

// Hand-overs larger than the formula program can make (more nodes, a longer text, more
// bytes) are refused with a message and place nothing, before they are laid out.
TEST_F(CopyData, FormulasLargerThanTheFormulaProgramMakesAreRefused)
{
    // A row of kMaxHandOverNodes leaves is one node too many because the row itself counts. The
    // third case is kMaxHandOverBytes + 1 bytes of 0x01 that never form a record, so its size
    // alone refuses it. Each refusal still answers 1 to the sender.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"one node too many", RowPayload(kMaxHandOverNodes, "x")},
        {"a name one character too long", RowPayload(1, QString(kMaxHandOverTextLength + 1, QLatin1Char('n')))},
        {"more bytes than any", QByteArray(kMaxHandOverBytes + 1, '\x01')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // asked holds the messages shown. It is cleared so each case counts only its own message.
        asked.clear();
        const size_t before = ObjectCount();
        EXPECT_EQ(dlg->OnCopyData(101, c.data), 1);
        EXPECT_EQ(ObjectCount(), before);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, QStringLiteral("The formula is too large."));
    }
    // What the program makes still goes in, without a word.
    asked.clear();
    const size_t before = ObjectCount();
    // Three leaves of 200 characters stay inside every limit above, so the same path places one
    // formula and shows nothing.
    EXPECT_EQ(dlg->OnCopyData(101, RowPayload(3, QString(200, QLatin1Char('a')))), 1);
    EXPECT_EQ(ObjectCount(), before + 1);
    EXPECT_TRUE(asked.empty());
}

// A sender waits for its answer, not for the user: what a message tells the user comes
// after the answer. The box stays up here until the sender has its answer or gives up.
TEST_F(CopyData, TheSenderHasItsAnswerWhileTheUserIsTold)
{
    // Both keyboard hooks return false, and the board-event case relies on that to be answered 0.
    // The hooks are cleared again after the loop.
    CTessaroDlg::SetKeyboardHooks([] { return false; }, [] { return false; });
    const struct {
        const char* name;
        int32_t message;
        int32_t wParam;
        int32_t lParam;
        QByteArray payload;
        int32_t answer;
    } cases[] = {
        {"a 4 MB formula", WM_COPYDATA, 0, 101, RowPayload(1, QString(2 * 1024 * 1024, QLatin1Char('n'))), 1},
        {"a formula of one node too many", WM_COPYDATA, 0, 101, RowPayload(kMaxHandOverNodes, "x"), 1},
        {"the board asking for a keyboard that is not there", WM_BOARD_EVENT, 822, 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> answered{false};
        std::optional<int32_t> answer;
        std::vector<bool> answeredWhenTold;
        // The hook blocks, as a modal box would, until the sender thread has its answer or 15
        // seconds pass, and then records whether the answer had come. A box shown before the
        // answer would record false, and a second box would add a second entry.
        CTessaroDlg::SetMessageBoxHook([&](const QString&, int) {
            testsupport::WaitFor([&] { return answered.load(); }, 15000);
            answeredWhenTold.push_back(answered.load());
            return IDOK;
        });
        // Another thread: its send goes through the socket, served by this thread's events.
        std::thread sender([&] {
            // answer is written only here and read after join(), so it needs no atomic. answered
            // is atomic because the main thread polls it while this thread runs.
            answer = SendToWindow(QStringLiteral("Tessaro"), c.message, c.wParam, c.lParam, c.payload, 5000);
            answered = true;
        });
        // The wait ends once the sender has its answer and the box has recorded its entry. join()
        // then only collects a thread that has already finished its work.
        testsupport::WaitFor([&] { return answered.load() && !answeredWhenTold.empty(); }, 15000);
        sender.join();
        EXPECT_EQ(answer, c.answer);
        // Exactly one box per case, and it came after the sender had its answer.
        EXPECT_EQ(answeredWhenTold, std::vector<bool>{true});
    }
    CTessaroDlg::SetKeyboardHooks({}, {});
}

// With the window hidden, every WM_COPYDATA answers 0 whatever dwData is, including the unknown 9,
// and nothing is placed.
TEST_F(CopyData, HiddenWindowAnswersZeroAndPlacesNothing)
{
    dlg->hide();
    const size_t before = ObjectCount();
    EXPECT_EQ(dlg->OnWindowMessage(WM_COPYDATA, 0, 101, FormulaPayload()), 0);
    EXPECT_EQ(dlg->OnWindowMessage(WM_COPYDATA, 0, 100, Line(0, 1, 2, 3, 4)), 0);
    EXPECT_EQ(dlg->OnWindowMessage(WM_COPYDATA, 0, 9, {}), 0);
    EXPECT_EQ(ObjectCount(), before);
}

// The window must be found by its title before SendToWindow can reach it. Across the socket, an
// empty formula answers 0 just as it does through OnWindowMessage.
TEST_F(CopyData, FormulaArrivesAcrossTheSocket)
{
    ASSERT_TRUE(FindWindowByTitle(QStringLiteral("Tessaro")));
    EXPECT_EQ(SendToWindow(QStringLiteral("Tessaro"), WM_COPYDATA, 0, 101, FormulaPayload()), 1);
    ASSERT_TRUE(dynamic_cast<PenNode_Formula*>(Last()));
    EXPECT_EQ(SendToWindow(QStringLiteral("Tessaro"), WM_COPYDATA, 0, 101, {}), 0);
}

} // namespace

namespace {

// Each test places a formula through the CopyData path first. It then drives CalculateFormula,
// with the formula-values hook standing in for the dialog that asks for variable values.
class CalculateFormula : public CopyData {
protected:
    // The hook is cleared before the base teardown, so no later test calls a lambda holding
    // references to a finished test's locals.
    void TearDown() override
    {
        CTessaroDlg::SetFormulaValuesHook({});
        CopyData::TearDown();
    }

    // EXPECT is used here, not ASSERT, because a gtest ASSERT only works in a function returning
    // void. Callers check the returned pointer, which is null when the last object is no formula.
    PenNode_Formula* HandOver()
    {
        EXPECT_EQ(dlg->OnCopyData(101, FormulaPayload()), 1);
        return dynamic_cast<PenNode_Formula*>(Last());
    }
};

TEST_F(CalculateFormula, AsksForTheVariablesShowsTheResultAndHidesItAgain)
{
    PenNode_Formula* f = HandOver();
    ASSERT_TRUE(f);
    QStringList asked;
    int calls = 0;
    // The hook gets the formula's variable names and fills values as name:value text; returning
    // true accepts them.
    CTessaroDlg::SetFormulaValuesHook([&](const QStringList& names, QStringList& values) {
        ++calls;
        asked = names;
        values = {"x:3"};
        return true;
    });
    dlg->CalculateFormula();
    EXPECT_EQ(asked, QStringList{"x"});
    // Mode 1 shows the result, and the typed strings are kept on the record beside the computed
    // value.
    EXPECT_EQ(f->GetMode(), 1);
    EXPECT_FLOAT_EQ(f->GetRecord().GetValue(), 3.0f);
    EXPECT_EQ(f->GetRecord().GetValueStrings(), QStringList{"x:3"});

    dlg->CalculateFormula();   // shown values are hidden without asking
    EXPECT_EQ(f->GetMode(), 0);
    EXPECT_EQ(calls, 1);
}

// The hook writes values but returns false, and the record must not take them: no result, no value
// strings, mode still 0.
TEST_F(CalculateFormula, CancelChangesNothing)
{
    PenNode_Formula* f = HandOver();
    ASSERT_TRUE(f);
    CTessaroDlg::SetFormulaValuesHook([](const QStringList&, QStringList& values) {
        values = {"x:5"};
        return false;
    });
    dlg->CalculateFormula();
    EXPECT_EQ(f->GetMode(), 0);
    EXPECT_FALSE(f->GetRecord().HasResult());
    EXPECT_TRUE(f->GetRecord().GetValueStrings().isEmpty());
}

TEST_F(CalculateFormula, WithoutASelectedFormulaNothingIsAsked)
{
    PenNode_Formula* f = HandOver();
    ASSERT_TRUE(f);
    dlg->DeselectAll();
    bool asked = false;
    // The assignment's value, true, is the hook's return. Since CalculateFormula needs a selected
    // formula, the hook is never reached after DeselectAll.
    CTessaroDlg::SetFormulaValuesHook([&](const QStringList&, QStringList&) { return asked = true; });
    dlg->CalculateFormula();
    EXPECT_FALSE(asked);
    EXPECT_EQ(f->GetMode(), 0);
}

} // namespace
