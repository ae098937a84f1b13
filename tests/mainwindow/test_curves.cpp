// "Set MathsCurve": the selected curve's settings through their dialog and back.

#include "MainWindowFixture.h"

#include "MathsCurveSettingDlg.h"
#include "PageNode.h"
#include "PenNodeMathsCurve.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Puts one selected maths curve on the page and drives ShowCurveDialog through the curve-dialog
// hook, which fills in the open CMathsCurveSettingDlg and clicks as a user would. Ok on valid
// input writes the function and range values into the curve and marks the document modified.
// Cancel, an unchanged Ok, or input the dialog refuses all leave the curve's settings as they
// were. SetUp clears the modified flag after adding the curve, so the flag shows only what the
// dialog did. TearDown clears the hook, so no later test calls a lambda bound to dead locals.
class SetMathsCurve : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        dlg->show();
        auto c = std::make_unique<PenNode_MathsCurve>();
        c->SetFigureRect(100, 100, 500, 400);
        c->SetState(StateSelected);
        curve = c.get();
        dlg->AddObjectToPage(std::move(c));
        dlg->SetModified(0);
    }
    void TearDown() override
    {
        CTessaroDlg::SetCurveDialogHook({});
        MainWindowTest::TearDown();
    }

    PenNode_MathsCurve* curve = nullptr;
};

TEST_F(SetMathsCurve, TheDialogShowsTheCurveAndOkSetsIt)
{
    int shown = 0;
    // The hook runs once per showing. It first checks that the dialog was filled from the new
    // curve (sin[X], 360.0 in the second field), then types the new values.
    CTessaroDlg::SetCurveDialogHook([&](CMathsCurveSettingDlg& d) {
        ++shown;
        EXPECT_EQ(d.FunctionEdit()->text(), QStringLiteral("sin[X]"));
        EXPECT_EQ(d.ValueEdit(1)->text(), QStringLiteral("360.0"));
        d.FunctionEdit()->setText(QStringLiteral("pow[X,2]/4-1"));
        d.ValueEdit(0)->setText(QStringLiteral("-4"));
        d.ValueEdit(1)->setText(QStringLiteral("4"));
        d.ValueEdit(2)->setText(QStringLiteral("1"));
        d.OkButton()->click();
    });
    dlg->ShowCurveDialog();
    EXPECT_EQ(shown, 1);
    const CurveSettings want{QStringLiteral("pow[X,2]/4-1"), -4, 4, 1, 0, -2, 2, 1, 0};
    EXPECT_EQ(curve->Settings(), want);
    EXPECT_TRUE(dlg->IsModified());
}

TEST_F(SetMathsCurve, OkWithoutEditsAndCancelChangeNothing)
{
    curve->SetExpression(QStringLiteral("X"), -10, 10, 0.05f, 0, -1, 1, 0.04f, 0);
    const CurveSettings before = curve->Settings();
    // For Ok, the fourth field gets its own text back, an edit that changes nothing. For Cancel,
    // it gets 7, which must be thrown away. Both times the settings compare equal to before and
    // the flag stays cleared.
    for (bool ok : {true, false}) {
        CTessaroDlg::SetCurveDialogHook([&](CMathsCurveSettingDlg& d) {
            d.ValueEdit(3)->setText(ok ? d.ValueEdit(3)->text() : QStringLiteral("7"));
            (ok ? d.OkButton() : d.CancelButton())->click();
        });
        dlg->ShowCurveDialog();
        EXPECT_EQ(curve->Settings(), before);
        EXPECT_FALSE(dlg->IsModified());
    }
}

// A function the curve cannot compute is refused in the dialog with a note naming what is
// wrong; the dialog stays and the curve keeps its settings.
TEST_F(SetMathsCurve, AFunctionOutsideTheLanguageIsRefusedWithANote)
{
    const CurveSettings before = curve->Settings();
    // start and length give the selection the dialog must make over the offending text. For "2X+1"
    // that is the X right after the digit, at index 1. For an unclosed bracket or blank text it is
    // the whole text.
    struct Case {
        const char* typed;
        const char* named;   // in the note; null: the note about the form
        int start;
        int length;
    } cases[] = {
        {"X^2-2*X+1", "\"^\"", 1, 1},
        {"2X+1", "\"X\"", 1, 1},
        {"sqrt[X]", "\"sqrt\"", 0, 4},
        {"sin[X", nullptr, 0, 5},
        {"  ", nullptr, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int shown = 0;
        CTessaroDlg::SetCurveDialogHook([&](CMathsCurveSettingDlg& d) {
            ++shown;
            d.FunctionEdit()->setText(QString::fromLatin1(c.typed));
            d.OkButton()->click();
            EXPECT_FALSE(d.Note().isEmpty());
            if (c.named) {
                EXPECT_TRUE(d.Note().contains(QString::fromLatin1(c.named))) << d.Note().toStdString();
            }
            EXPECT_EQ(d.FunctionEdit()->selectionStart(), c.start);
            EXPECT_EQ(d.FunctionEdit()->selectedText().size(), c.length);
            // result() still 0 means the dialog stayed open. The valid function typed next is
            // taken in the same showing, which is why shown ends at 1.
            EXPECT_EQ(d.result(), 0);
            // Written with pow[...] it is taken.
            d.FunctionEdit()->setText(QStringLiteral("pow[X,2]-2*X+1"));
            d.OkButton()->click();
        });
        dlg->ShowCurveDialog();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(curve->Settings().expression, QStringLiteral("pow[X,2]-2*X+1"));
        // The curve is put back so each case starts from the same settings.
        curve->SetSettings(before);
    }
}

// A function the curve could compute at no X of the range typed with it is refused too: it
// would show empty axes. The same function over a range where it can be computed is taken.
TEST_F(SetMathsCurve, AFunctionThatCannotBeComputedInItsRangeIsRefused)
{
    const struct {
        const char* typed;
        const char* xMin;
        const char* xMax;
        bool taken;
    } cases[] = {
        {"pow[X,0.5]", "-4", "-1", false},
        {"pow[X,0.5]", "-4", "4", true},
        {"log[2,X]", "-10", "0", false},
        {"1/0", "0", "360", false},
        {"2.5", "0", "360", true},
        {"X", "5", "5", true},   // no sample at all: nothing fails
        // Computed below zero as above it.
        {"1+X*X", "-5", "-1", true},
        {"0-X*X", "-5", "-1", true},
        {"pow[0-X,0.5]", "-4", "-1", true},
    };
    // A root of X is refused over -4..-1 but taken over -4..4, where X ≥ 0 can be computed. A
    // range from 5 to 5 gives no sample, and with nothing failing it is taken.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << " from " << c.xMin << " to " << c.xMax);
        curve->SetSettings(CurveSettings());
        bool refused = false;
        CTessaroDlg::SetCurveDialogHook([&](CMathsCurveSettingDlg& d) {
            d.FunctionEdit()->setText(QString::fromLatin1(c.typed));
            d.ValueEdit(0)->setText(QString::fromLatin1(c.xMin));
            d.ValueEdit(1)->setText(QString::fromLatin1(c.xMax));
            d.OkButton()->click();
            // result() still 0 after Ok means refused. In that case the whole function is
            // selected, unlike the single-token selection for a form error.
            refused = d.result() == 0;
            if (refused) {
                EXPECT_TRUE(d.Note().contains(QStringLiteral("cannot be computed for any X from XMin to XMax")))
                    << d.Note().toStdString();
                EXPECT_EQ(d.FunctionEdit()->selectedText(), QString::fromLatin1(c.typed));
            }
        });
        dlg->ShowCurveDialog();
        EXPECT_EQ(refused, !c.taken);
        EXPECT_EQ(curve->Settings().expression == QString::fromLatin1(c.typed), c.taken);
    }
}

TEST_F(SetMathsCurve, OnlyASelectedCurveIsEdited)
{
    // With the curve in StateNormal the dialog is never shown. ApplyToSelectedCurve called
    // directly also leaves the expression at sin[X].
    curve->SetState(StateNormal);
    bool shown = false;
    CTessaroDlg::SetCurveDialogHook([&](CMathsCurveSettingDlg&) { shown = true; });
    dlg->ShowCurveDialog();
    EXPECT_FALSE(shown);
    dlg->ApplyToSelectedCurve(QStringLiteral("cos[X]"), 0, 1, 1, 0, 0, 1, 1, 0);
    EXPECT_EQ(curve->Settings().expression, QStringLiteral("sin[X]"));
}

} // namespace
