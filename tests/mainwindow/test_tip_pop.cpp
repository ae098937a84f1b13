// The program's message box: layout, button sets, presses and keys.

#include "Clock.h"
#include "Folders.h"
#include "Language.h"
#include "TipPopDlg.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets a 1024 x 768 screen, the scratch folder as program folder and a fresh language
// state; TearDown sets empty values back so later tests see the defaults.
class TipPopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetScreenSizeForTests(QSize(1024, 768));
        SetProgramFolderForTests(testsupport::scratchDir());
        ResetLanguageState();
    }
    void TearDown() override
    {
        SetScreenSizeForTests(QSize());
        SetProgramFolderForTests(QString());
        ResetLanguageState();
    }

    // Runs the box and does `act` once it is shown; the box's result.
    static int Run(CTipPopDlg& dlg, const std::function<void()>& act)
    {
        // The action is queued with the dialog as context before DoModal blocks, so it runs inside
        // the dialog's event loop once the box shows; Qt drops it if the dialog is gone first.
        QTimer::singleShot(0, &dlg, act);
        return dlg.DoModal();
    }
};

struct LayoutCase {
    const char* name;
    int textWidth;
    int set;
    int width;                       // expected box width
    std::array<std::pair<int, int>, 4> x;   // expected left/right of Ok, Yes, No, Cancel; {0,0} absent
};

// Labels measured as Ok 20, Yes 22, No 14, Cancel 40 (buttons 28, 30, 22, 48 wide).
const std::array<int, 4> kLabels{20, 22, 14, 40};

TEST_F(TipPopTest, LayoutPlacesEachSetAroundTheMiddle)
{
    // The button row is centred on the box's middle with a 20 px gap between neighbours. Box width
    // 320 gives middle 160, so Ok is 146..174 and Yes/No meet 10 px either side of 160. In set 4,
    // No is centred at 160 and Yes and Cancel sit 20 px off it. At width 198 the middle is 99,
    // Cancel ends at 178, 79 right of the middle, leaving 20 px to the box's edge.
    const LayoutCase cases[] = {
        {"ok centred", 300, 1, 320, {{{146, 174}, {0, 0}, {0, 0}, {0, 0}}}},
        {"yes no either side", 300, 2, 320, {{{0, 0}, {120, 150}, {170, 192}, {0, 0}}}},
        {"ok cancel either side", 300, 3, 320, {{{122, 150}, {0, 0}, {0, 0}, {170, 218}}}},
        {"no in the centre", 300, 4, 320, {{{0, 0}, {99, 129}, {149, 171}, {191, 239}}}},
        {"text capped at 200", 1000, 1, 320, {{{146, 174}, {0, 0}, {0, 0}, {0, 0}}}},
        // A short question widens the box so Cancel stays inside (79 right of the middle).
        {"short text widened", 30, 4, 198, {{{0, 0}, {38, 68}, {88, 110}, {130, 178}}}},
        {"short text not widened", 30, 2, 150, {{{0, 0}, {35, 65}, {85, 107}, {0, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two arguments are the box height (100) and the button height (26).
        const TipPopLayout layout = ComputeTipPopLayout(c.textWidth, kLabels, c.set, QSize(1024, 768), 100, 26);
        EXPECT_EQ(layout.window.Width(), c.width);
        // The box is centred on the screen: for width 320, left is 352 and top is 334.
        EXPECT_EQ(layout.window.left, (1024 - c.width) / 2);
        EXPECT_EQ(layout.window.top, (768 - 100) / 2);
        EXPECT_EQ(layout.window.Height(), 100);
        for (int b = 0; b < 4; ++b) {
            const RectLTRB& r = layout.buttons[b];
            // {0, 0} marks a button the set does not show; its rectangle must be empty.
            if (c.x[b].first == 0 && c.x[b].second == 0) {
                EXPECT_TRUE(r.IsRectEmpty()) << "button " << b + 1;
                continue;
            }
            EXPECT_EQ(r.left, c.x[b].first) << "button " << b + 1;
            EXPECT_EQ(r.right, c.x[b].second) << "button " << b + 1;
            // Every shown button spans rows 60 to 86, the 26 px button height given above.
            EXPECT_EQ(r.top, 60);
            EXPECT_EQ(r.bottom, 86);
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, c.width);
        }
    }
}

TEST_F(TipPopTest, SkinHeightsSizeTheBox)
{
    const QString folder = testsupport::scratchDir();
    const QString icons = folder + "/UI/Icon";
    QDir().mkpath(icons);
    SetProgramFolderForTests(folder);
    QImage back(240, 110, QImage::Format_ARGB32);
    back.fill(QColor(200, 210, 230));
    QImage button(60, 30, QImage::Format_ARGB32);
    button.fill(QColor(150, 160, 200));
    ASSERT_TRUE(back.save(icons + "/TipDlg.png"));
    ASSERT_TRUE(button.save(icons + "/TipButton.png"));
    CTipPopDlg dlg(nullptr, QStringLiteral("Save this file?"), 4);
    // With skin images present, the box height comes from TipDlg.png (110) instead of 100, and the
    // button height from TipButton.png (30).
    EXPECT_EQ(dlg.Layout().window.Height(), 110);
    EXPECT_EQ(dlg.Layout().buttons[1].Height(), 30);
    EXPECT_EQ(dlg.geometry().size(), QSize(dlg.Layout().window.Width(), 110));
}

TEST_F(TipPopTest, MissingSkinsFallBackToAPlainBox)
{
    CTipPopDlg dlg(nullptr, QStringLiteral("Exit?"), 2);
    // This relies on the fixture's program folder holding no UI/Icon images, so the plain height
    // is used.
    EXPECT_EQ(dlg.Layout().window.Height(), CTipPopDlg::kPlainBoxHeight);
    const QImage picture = dlg.Paint();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, 5)), 255);
    // Alpha 255 both at the top middle and at the corner pixel means the plain box paints square,
    // fully opaque corners.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 255);   // square corners, opaque everywhere
}

TEST_F(TipPopTest, PressOnEachButtonGivesItsResult)
{
    struct Case { int set; int button; int result; };
    const Case cases[] = {
        {1, 1, IDOK}, {2, 2, IDYES}, {2, 3, IDNO}, {3, 1, IDOK}, {3, 4, IDCANCEL},
        {4, 2, IDYES}, {4, 3, IDNO}, {4, 4, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " button " << c.button);
        CTipPopDlg dlg(nullptr, QStringLiteral("Save this file?"), c.set);
        // Buttons are numbered 1 to 4 (Ok, Yes, No, Cancel) and stored at index number minus 1.
        const RectLTRB r = dlg.Layout().buttons[c.button - 1];
        ASSERT_FALSE(r.IsRectEmpty());
        const int result = Run(dlg, [&] {
            // The click goes 2 px inside the button's top-left corner, in the dialog's own
            // coordinates.
            QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint(r.left + 2, r.top + 2));
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dlg.PressedButton(), c.button);
    }
}

TEST_F(TipPopTest, PressBesideTheButtonsLeavesTheBoxOpen)
{
    CTipPopDlg dlg(nullptr, QStringLiteral("Save this file?"), 4);
    const RectLTRB yes = dlg.Layout().buttons[1];
    const RectLTRB no = dlg.Layout().buttons[2];
    bool stillOpen = false;
    const int result = Run(dlg, [&] {
        // The first click falls in the 20 px gap between Yes and No, the second on the message
        // above the button row.
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint((yes.right + no.left) / 2, yes.top + 5));
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint(dlg.width() / 2, 20));   // on the message
        stillOpen = dlg.isVisible();
        // 99 is a result no button gives, so getting it back shows that neither click closed the
        // box.
        dlg.done(99);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 99);
    // PressedButton stays 0 when no button was hit.
    EXPECT_EQ(dlg.PressedButton(), 0);
}

// Enter presses the button the box shows as its default, the set's first: the answer is
// always one the question offers (Yes to a Yes/No question, never Ok). Esc cancels.
TEST_F(TipPopTest, EnterPressesTheDefaultButtonAndEscCancels)
{
    const struct {
        int set;
        int button;
        int result;
    } cases[] = {{MB_SET_OK, 1, IDOK}, {MB_SET_YESNO, 2, IDYES}, {MB_SET_OKCANCEL, 1, IDOK},
                 {MB_SET_YESNOCANCEL, 2, IDYES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        // Return and Enter are each tried on a fresh dialog, since every run ends the dialog it
        // was given.
        for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
            CTipPopDlg dlg(nullptr, QStringLiteral("Question"), c.set);
            EXPECT_EQ(dlg.DefaultButton(), c.button);
            EXPECT_EQ(Run(dlg, [&] { QTest::keyClick(&dlg, enter); }), c.result);
            EXPECT_EQ(dlg.PressedButton(), c.button);
        }
        CTipPopDlg dlg(nullptr, QStringLiteral("Question"), c.set);
        // Esc returns IDCANCEL for every set, including those that show no Cancel button.
        EXPECT_EQ(Run(dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); }), IDCANCEL);
    }
}

// The default button is framed; the others are not.
TEST_F(TipPopTest, TheDefaultButtonIsFramed)
{
    // The loop relies on the set constants being consecutive from MB_SET_OK to MB_SET_YESNOCANCEL.
    for (int set = MB_SET_OK; set <= MB_SET_YESNOCANCEL; ++set) {
        SCOPED_TRACE(set);
        CTipPopDlg dlg(nullptr, QStringLiteral("Save this file?"), set);
        const QImage picture = dlg.Paint();
        ASSERT_FALSE(picture.isNull());
        for (int b = 1; b <= 4; ++b) {
            const RectLTRB r = dlg.Layout().buttons[b - 1];
            if (r.IsRectEmpty())
                continue;
            // Just left of the button and just below it.
            const QRgb left = picture.pixel(r.left - 2, (r.top + r.bottom) / 2);
            const QRgb below = picture.pixel((r.left + r.right) / 2, r.bottom + 1);
            // Colours are compared by red, green and blue only, so the alpha of the painted pixel
            // does not matter.
            const QRgb plain = qRgb(245, 247, 250);
            if (b == dlg.DefaultButton()) {
                EXPECT_NE(qRgb(qRed(left), qGreen(left), qBlue(left)), plain) << "button " << b;
                EXPECT_NE(qRgb(qRed(below), qGreen(below), qBlue(below)), plain) << "button " << b;
                // The frame must be dark as well as different: its red below 120.
                EXPECT_LT(qRed(left), 120) << "button " << b;
            } else {
                EXPECT_EQ(qRgb(qRed(left), qGreen(left), qBlue(left)), plain) << "button " << b;
                EXPECT_EQ(qRgb(qRed(below), qGreen(below), qBlue(below)), plain) << "button " << b;
            }
        }
    }
}

TEST_F(TipPopTest, LabelsComeFromTheLanguageFileWithEnglishDefaults)
{
    // With no language file loaded after the reset, the labels are the English defaults.
    for (int b = 1; b <= 4; ++b)
        EXPECT_EQ(CTipPopDlg::ButtonLabel(b), (QStringList{"Ok", "Yes", "No", "Cancel"}[b - 1]));
    const QString folder = testsupport::scratchDir();
    SetProgramFolderForTests(folder);
    QFile file(folder + "/Test.lng");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only texts 266 and 267 are given, which the checks tie to Yes and No; Ok and Cancel must
    // fall back to English.
    file.write("[Language]\nLanguage=1033\n[Text]\n266=Ja\n267=Nein\n");
    file.close();
    LoadLangFile(QStringLiteral("Test"));
    EXPECT_EQ(CTipPopDlg::ButtonLabel(2), "Ja");
    EXPECT_EQ(CTipPopDlg::ButtonLabel(3), "Nein");
    EXPECT_EQ(CTipPopDlg::ButtonLabel(1), "Ok");
    EXPECT_EQ(CTipPopDlg::ButtonLabel(4), "Cancel");
}

} // namespace
