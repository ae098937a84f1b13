// The variable-values dialog of both programs: its rows, its results, its cancel and its translation.

#include "FormulaDlg.h"
#include "Language.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// Each pass builds a fresh dialog, for one variable and then for three, and checks the sizes that
// follow from the count. For n = 1 the dialog is 230x120 with the button at y 60. For n = 3 it is
// 230x200 with the button at y 140. That is 25 pixels below the last edit's bottom at 40n - 5. The
// button's x of 75 centres its 80 pixels in the 230-pixel width.
TEST(FormulaDlg, GeometryFollowsTheNumberOfVariables)
{
    for (const QStringList& names : {QStringList{"x"}, QStringList{"a", "x", "b"}}) {
        const int n = int(names.size());
        // Tags every failure inside the pass with the variable count, so a geometry mismatch shows
        // which of the two dialogs it came from.
        SCOPED_TRACE(n);
        CFormulaDlg dlg(names, QStringLiteral("Calculate"));
        EXPECT_EQ(dlg.size(), QSize(230, n * 40 + 80));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Calculate"));
        EXPECT_EQ(dlg.CalculateButton()->geometry(), QRect(75, n * 40 + 20, 80, 30));
        EXPECT_EQ(dlg.CalculateButton()->text(), QStringLiteral("Calculate"));
        ASSERT_EQ(int(dlg.Labels().size()), n);
        ASSERT_EQ(int(dlg.Edits().size()), n);
        for (int i = 0; i < n; ++i) {
            // Label (20, 10)-(40, 40), edit (60, 5)-(200, 35), 40 pixels further per row.
            EXPECT_EQ(dlg.Labels()[size_t(i)]->geometry(), QRect(20, 10 + 40 * i, 20, 30));
            EXPECT_EQ(dlg.Edits()[size_t(i)]->geometry(), QRect(60, 5 + 40 * i, 140, 30));
            // Each label reads the variable's name followed by a colon, in the order the names
            // were given.
            EXPECT_EQ(dlg.Labels()[size_t(i)]->text(), names[i] + QLatin1Char(':'));
            EXPECT_TRUE(dlg.Labels()[size_t(i)]->alignment() & Qt::AlignRight);
        }
    }
}

// Values stay empty until a Calculate succeeds. A click with one edit still blank keeps the dialog
// open and sets a note naming that variable. Once every edit holds a number the dialog is
// accepted, and the values come back as "name:text" in row order.
TEST(FormulaDlg, ResultsAreNameColonTextInRowOrder)
{
    CFormulaDlg dlg({"a", "x", "b"}, QStringLiteral("Formula"));
    dlg.show();
    dlg.Edits()[0]->setText(QStringLiteral("2"));
    dlg.Edits()[1]->setText(QStringLiteral("3"));
    // Two of three edits already hold text, yet nothing is reported before the button has been
    // pressed.
    EXPECT_TRUE(dlg.GetValues().isEmpty());
    // b has no value yet: the dialog stays and says so.
    dlg.CalculateButton()->click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.GetValues().isEmpty());
    EXPECT_EQ(dlg.Note(), QStringLiteral("The value of b is not a number."));
    // A leading minus sign is accepted, and the text is reported with it.
    dlg.Edits()[2]->setText(QStringLiteral("-4"));
    dlg.CalculateButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetValues(), (QStringList{"a:2", "x:3", "b:-4"}));
}

// Calling the click handler directly needs no shown dialog. The text is reported as typed, with
// its blanks and exponent kept, and only "t:" is put in front.
TEST(FormulaDlg, EnteredTextsPassUnchanged)
{
    CFormulaDlg dlg({"t"}, QStringLiteral("Formula"));
    dlg.Edits()[0]->setText(QStringLiteral(" -1.5e3 "));
    dlg.OnBnClickedCalculate();
    EXPECT_EQ(dlg.GetValues(), QStringList{"t: -1.5e3 "});
}

// A value that is not a number, all of it, is refused where it is typed, with a note that
// names the variable and the text selected: it would be computed as 0 (or as its leading
// digits) and the result shown as the formula's value.
TEST(FormulaDlg, AValueThatIsNoNumberIsRefusedWithANote)
{
    // Each case pairs a typed text with whether it must be accepted. Surrounding blanks are
    // allowed, as in " 7 ", but a text of blanks alone is refused. "inf", "nan", "1e999", hex and
    // a decimal comma are refused, while exponents, a leading dot and a plus sign pass.
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {
        {"abc", false}, {"", false},    {"   ", false}, {"2abc", false}, {"1,5", false},  {"inf", false},
        {"nan", false}, {"1e999", false}, {"0x10", false}, {"3", true},     {"-2.5", true}, {" 7 ", true},
        {"1e3", true},  {".5", true},    {"+4", true},
    };
    // A new dialog per case, so the note and result of one case cannot carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CFormulaDlg dlg({"x", "y"}, QStringLiteral("Formula"));
        dlg.show();
        // x always gets a valid "1", so only the text typed for y decides whether the dialog is
        // accepted.
        dlg.Edits()[0]->setText(QStringLiteral("1"));
        dlg.Edits()[1]->setText(QString::fromLatin1(c.typed));
        dlg.CalculateButton()->click();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.taken);
        // The static check used without a dialog must give the same verdict as the button click.
        EXPECT_EQ(CFormulaDlg::IsNumber(QString::fromLatin1(c.typed)), c.taken);
        if (c.taken) {
            EXPECT_TRUE(dlg.Note().isEmpty());
            EXPECT_EQ(dlg.GetValues(), (QStringList{"x:1", "y:" + QString::fromLatin1(c.typed)}));
        } else {
            EXPECT_EQ(dlg.Note(), QStringLiteral("The value of y is not a number."));
            EXPECT_TRUE(dlg.GetValues().isEmpty());
            // On refusal, the whole refused text is left selected in y's edit.
            EXPECT_EQ(dlg.Edits()[1]->selectedText(), QString::fromLatin1(c.typed));
        }
    }
}

// A cancelled dialog reports no values, even though its edit held a valid number.
TEST(FormulaDlg, CancelGivesNoResultsWhateverWasTyped)
{
    CFormulaDlg dlg({"x"}, QStringLiteral("Formula"));
    dlg.Edits()[0]->setText(QStringLiteral("4"));
    // A zero-delay single-shot timer fires only once exec() has started its event loop. The reject
    // therefore ends the modal run from inside it.
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(dlg.GetValues().isEmpty());
}

// The click made from inside the modal loop accepts the dialog, so exec() returns Accepted with
// the typed value kept.
TEST(FormulaDlg, ModalRunEndsWithTheButton)
{
    CFormulaDlg dlg({"x"}, QStringLiteral("Formula"));
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.Edits()[0]->setText(QStringLiteral("7"));
        dlg.CalculateButton()->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetValues(), QStringList{"x:7"});
}

TEST(FormulaDlg, TranslationRunsOverTheFinishedDialog)
{
    QString seenButton;
    // The third constructor argument is a callback that receives the dialog widget. It finds the
    // button through the id stored in its kCtrlIdProperty rather than by its text.
    CFormulaDlg dlg({"x"}, QStringLiteral("Formula"), [&](QWidget* w) {
        // The button is found by its dialog id, as the language file names it.
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->property(kCtrlIdProperty).toUInt() == CFormulaDlg::kCalculateId) {
                seenButton = b->text();
                b->setText(QStringLiteral("Rechnen"));
            }
        w->setWindowTitle(QStringLiteral("Formel"));
    });
    // The callback saw the button already labelled "Calculate". It therefore ran after the
    // controls were made and before the constructor returned.
    EXPECT_EQ(seenButton, QStringLiteral("Calculate"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Formel"));
    EXPECT_EQ(dlg.CalculateButton()->text(), QStringLiteral("Rechnen"));
}
