// The function curve's settings dialog: what its fields show, what OK hands back, and the
// steps it refuses.

#include "MathsCurveSettingDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

using Values = CMathsCurveSettingDlg::Values;

struct Applied {
    QString function;
    Values values{};
};

// FormatValue and ReadValue must round-trip each value to the same float. Whole numbers show one
// decimal ("10.0"). Other values keep the digits they need ("0.05", "1234.5677"). Very small ones
// take exponent form ("1e-07").
TEST(MathsCurveSettingDlg, FieldsShowOneDecimalOnlyWhenExact)
{
    struct Case {
        float value;
        const char* shown;
    } cases[] = {{-10.0f, "-10.0"}, {10.0f, "10.0"}, {0.5f, "0.5"}, {90.0f, "90.0"},
                 {0.05f, "0.05"},   {0.04f, "0.04"}, {1e-7f, "1e-07"}, {1234.5677f, "1234.5677"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const QString text = CMathsCurveSettingDlg::FormatValue(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.shown));
        // An exact comparison: the shown text must keep enough digits for 1234.5677f to read back
        // bit for bit.
        EXPECT_EQ(CMathsCurveSettingDlg::ReadValue(text), c.value);
    }
    // Text that is not a finite number, "inf" among them, reads as 0; surrounding spaces do not
    // stop a read, so " 2.5 " gives 2.5.
    EXPECT_EQ(CMathsCurveSettingDlg::ReadValue(QStringLiteral("abc")), 0.0f);
    EXPECT_EQ(CMathsCurveSettingDlg::ReadValue(QStringLiteral("inf")), 0.0f);
    EXPECT_EQ(CMathsCurveSettingDlg::ReadValue(QStringLiteral(" 2.5 ")), 2.5f);
}

TEST(MathsCurveSettingDlg, OkWithoutEditsHandsBackTheSameValues)
{
    // Eight values in the dialog's field order. Fields 0 and 1 show the first two, formatted as in
    // the test above.
    const Values values{-10.0f, 10.0f, 0.05f, 0.0f, -2.0f, 2.0f, 0.25f, 0.1f};
    std::optional<Applied> applied;
    CMathsCurveSettingDlg dlg(QStringLiteral("pow[X,2]/4-1"), values,
                              [&](const QString& f, const Values& v) { applied = Applied{f, v}; });
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("MathsCurveSetting"));
    EXPECT_EQ(dlg.FunctionEdit()->text(), QStringLiteral("pow[X,2]/4-1"));
    EXPECT_EQ(dlg.ValueEdit(0)->text(), QStringLiteral("-10.0"));
    EXPECT_EQ(dlg.ValueEdit(1)->text(), QStringLiteral("10.0"));
    // OK hands the function text and all eight values to the callback, then accepts the dialog.
    dlg.OkButton()->click();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->function, QStringLiteral("pow[X,2]/4-1"));
    EXPECT_EQ(applied->values, values);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(MathsCurveSettingDlg, EditedFieldsAreReadAndTextThatIsNoNumberGivesZero)
{
    std::optional<Applied> applied;
    CMathsCurveSettingDlg dlg(QStringLiteral("sin[X]"), {0, 360, 90, 0, -2, 2, 1, 0},
                              [&](const QString& f, const Values& v) { applied = Applied{f, v}; });
    dlg.FunctionEdit()->setText(QStringLiteral("tan[X]"));
    dlg.ValueEdit(1)->setText(QStringLiteral("720"));
    // "zero" is no number and reads as 0, so the handed-back list holds 0 at index 3.
    dlg.ValueEdit(3)->setText(QStringLiteral("zero"));
    dlg.OkButton()->click();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->function, QStringLiteral("tan[X]"));
    EXPECT_EQ(applied->values, (Values{0, 720, 90, 0, -2, 2, 1, 0}));
}

TEST(MathsCurveSettingDlg, AStepOfZeroOrLessIsRefusedAndTheDialogStays)
{
    // Fields 2 and 6 are the steps, XStep and YStep as the note names them. Each text reads as 0,
    // as less than 0, or as no number at all.
    for (int field : {2, 6}) {
        for (const char* text : {"0", "-1", "1x", "nonsense"}) {
            SCOPED_TRACE(std::to_string(field) + text);
            bool applied = false;
            CMathsCurveSettingDlg dlg(QStringLiteral("sin[X]"), {0, 360, 90, 0, -2, 2, 1, 0},
                                      [&](const QString&, const Values&) { applied = true; });
            dlg.ValueEdit(field)->setText(QString::fromLatin1(text));
            dlg.OkButton()->click();
            EXPECT_FALSE(applied);
            // A refused step keeps the dialog open, leaves the callback uncalled, and names the
            // field in the note.
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(dlg.Note().contains(field == 2 ? QStringLiteral("XStep") : QStringLiteral("YStep")));
        }
    }
}

TEST(MathsCurveSettingDlg, CancelHandsNothingBack)
{
    bool applied = false;
    CMathsCurveSettingDlg dlg(QStringLiteral("sin[X]"), {0, 360, 90, 0, -2, 2, 1, 0},
                              [&](const QString&, const Values&) { applied = true; });
    dlg.FunctionEdit()->setText(QStringLiteral("cos[X]"));
    // Cancel discards the edited function: no callback, and the result is Rejected.
    dlg.CancelButton()->click();
    EXPECT_FALSE(applied);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

} // namespace
