// The variable-values dialog of both programs: its rows, its results, its cancel and its translation.

#include "FormulaDlg.h"
#include "Language.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TEST(FormulaDlg, GeometryFollowsTheNumberOfVariables)
{
    for (const QStringList& names : {QStringList{"x"}, QStringList{"a", "x", "b"}}) {
        const int n = int(names.size());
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
            EXPECT_EQ(dlg.Labels()[size_t(i)]->text(), names[i] + QLatin1Char(':'));
            EXPECT_TRUE(dlg.Labels()[size_t(i)]->alignment() & Qt::AlignRight);
        }
    }
}

TEST(FormulaDlg, ResultsAreNameColonTextInRowOrder)
{
    CFormulaDlg dlg({"a", "x", "b"}, QStringLiteral("Formula"));
    dlg.Edits()[0]->setText(QStringLiteral("2"));
    dlg.Edits()[1]->setText(QStringLiteral("3"));
    EXPECT_TRUE(dlg.GetValues().isEmpty());
    dlg.CalculateButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetValues(), (QStringList{"a:2", "x:3", "b:"}));
}

TEST(FormulaDlg, EnteredTextsPassUnchanged)
{
    CFormulaDlg dlg({"t"}, QStringLiteral("Formula"));
    dlg.Edits()[0]->setText(QStringLiteral(" -1.5e3 kg"));
    dlg.OnBnClickedCalculate();
    EXPECT_EQ(dlg.GetValues(), QStringList{"t: -1.5e3 kg"});
}

TEST(FormulaDlg, CancelGivesNoResultsWhateverWasTyped)
{
    CFormulaDlg dlg({"x"}, QStringLiteral("Formula"));
    dlg.Edits()[0]->setText(QStringLiteral("4"));
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.reject(); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(dlg.GetValues().isEmpty());
}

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
    CFormulaDlg dlg({"x"}, QStringLiteral("Formula"), [&](QWidget* w) {
        // The button is found by its dialog id, as the language file names it.
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->property(kCtrlIdProperty).toUInt() == CFormulaDlg::kCalculateId) {
                seenButton = b->text();
                b->setText(QStringLiteral("Rechnen"));
            }
        w->setWindowTitle(QStringLiteral("Formel"));
    });
    EXPECT_EQ(seenButton, QStringLiteral("Calculate"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Formel"));
    EXPECT_EQ(dlg.CalculateButton()->text(), QStringLiteral("Rechnen"));
}
