// The pen popups, the font popup and the about box on a fake document: what a press,
// drag or release applies, the lists they offer, and how they look without their skins.

#include "AboutDlg.h"
#include "BaseHelpers.h"
#include "ColorPopup.h"
#include "Folders.h"
#include "FontSettingDlg.h"
#include "LineStylePopup.h"
#include "PenPopup.h"
#include "Clock.h"
#include "testsupport.h"
#include "widget_fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Records what reaches the document; the dialogs answer as scripted.
struct FakeDocument : IPenAttributes {
    // Every setter appends one line naming the call and its value, so tests can compare the whole
    // sequence.
    QStringList calls;
    std::optional<Color> colourAnswer;   // nullopt: the colour dialog is cancelled
    QStringList fileAnswer;              // empty: the file dialog is cancelled
    QString askedFilter;
    // The size of the last picture handed over, or an empty size when the pointer was null.
    QSize pictureSize;
    QStringList read;   // the picture files the popup had the document read

    void SetLineWidth(float w) override { calls << QStringLiteral("width %1").arg(w); }
    void SetAlphaOfSelected(int p) override { calls << QStringLiteral("alpha %1").arg(p); }
    void ApplyDashKind(int k) override { calls << QStringLiteral("dash %1").arg(k); }
    void ApplyCapKind(int k) override { calls << QStringLiteral("cap %1").arg(k); }
    // Colours are logged as eight zero-padded hex digits of argb, so opaque white reads "pen
    // ffffffff".
    void SetPenColor(Color c) override { calls << QStringLiteral("pen %1").arg(c.argb, 8, 16, QLatin1Char('0')); }
    void SetFillColor(Color c) override { calls << QStringLiteral("fill %1").arg(c.argb, 8, 16, QLatin1Char('0')); }
    void SetTextureOfSelected(const QImage* image) override
    {
        calls << QStringLiteral("texture");
        pictureSize = image ? image->size() : QSize();
    }
    void SetImageOfSelected(const QImage* image) override
    {
        calls << QStringLiteral("image");
        pictureSize = image ? image->size() : QSize();
    }
    // An unset answer returns false, which the popup has to treat as a cancelled colour dialog.
    bool AskColor(Color& chosen) override
    {
        if (!colourAnswer)
            return false;
        chosen = *colourAnswer;
        return true;
    }
    // The filter is recorded for checking, and the scripted list is returned as the chosen files.
    QStringList AskObjectFiles(const QString&, const QString& filter) override
    {
        askedFilter = filter;
        return fileAnswer;
    }
    // The file name is logged before decoding, so a file that turns out not to be a picture is
    // still recorded as read.
    std::unique_ptr<QImage> ReadPicture(const QString& path) override
    {
        read << QFileInfo(path).fileName();
        return LoadImageFromFile(path);
    }
};

// Integer midpoint of an LTRB rectangle, e.g. (6, 33)-(124, 56) gives (65, 44).
QPoint Centre(const RectLTRB& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The fixture's single fake document is shared by every popup a test opens.
class SliderPopupTest : public ::testing::Test {
protected:
    FakeDocument doc;

    // The width popup or the transparency popup, opened, with nothing applied yet.
    std::unique_ptr<CSliderPopup> Open(bool width)
    {
        // The log is cleared so that each case's calls start empty.
        doc.calls.clear();
        std::unique_ptr<CSliderPopup> popup;
        if (width)
            popup = std::make_unique<CLineWidthDlg>(nullptr, &doc);
        else
            popup = std::make_unique<CTransparenceSettingDlg>(nullptr, &doc);
        // OnInitDialog runs before the popup is used, as every test here does.
        popup->OnInitDialog();
        return popup;
    }
};

TEST_F(SliderPopupTest, PresetsApplyTheirValueOnRelease)
{
    struct Case {
        bool width;
        int cell;
        QString applied;
    };
    // Cells 0 to 5 are the presets; on the width popup they give 1, 9 and 20 at cells 0, 3 and 5,
    // and on the transparency popup 1, 50 and 100 at cells 0, 2 and 5.
    const Case cases[] = {
        {true, 0, "width 1"},   {true, 3, "width 9"},  {true, 5, "width 20"},
        {false, 0, "alpha 1"},  {false, 2, "alpha 50"}, {false, 5, "alpha 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applied.toStdString());
        const std::unique_ptr<CSliderPopup> popup = Open(c.width);
        const QPoint at = Centre(CSliderPopup::kCells[c.cell]);
        popup->OnLButtonDown(at.x(), at.y());
        // A press alone applies nothing; the value reaches the document only on release.
        EXPECT_TRUE(doc.calls.isEmpty()) << "a press applies nothing";
        popup->OnLButtonUp(at.x(), at.y());
        EXPECT_EQ(doc.calls, QStringList{c.applied});
        // After the release, the slider and the popup hold the same value.
        EXPECT_EQ(popup->Slider().GetValue(), popup->GetValue());
    }
}

TEST_F(SliderPopupTest, FirstOpeningShowsOneAndAReleaseElsewhereAppliesItAgain)
{
    CLineWidthDlg popup(nullptr, &doc);
    popup.OnInitDialog();
    // A freshly opened width popup holds 1.
    EXPECT_EQ(popup.GetValue(), 1);
    // The title lies on no track and no preset, yet the release there still applies the current
    // value.
    popup.OnLButtonDown(100, 15);   // the title
    popup.OnLButtonUp(100, 15);
    EXPECT_EQ(doc.calls, QStringList{"width 1"});
}

TEST_F(SliderPopupTest, DraggingOutOfTheTrackStopsAndTheReleaseAppliesTheLastValue)
{
    CLineWidthDlg popup(nullptr, &doc);
    popup.OnInitDialog();
    // y = 42 is on the slider track, whose x range is 12 to 202.
    const int y = 42;
    popup.OnLButtonDown(107, y);   // the middle of 12..202
    const int middle = popup.GetValue();
    EXPECT_EQ(middle, 26);         // 1 + 49 * 95 / 189 = 25.6
    popup.OnMouseMove(150, y);
    const int dragged = popup.GetValue();
    EXPECT_GT(dragged, middle);
    // Leaving the track vertically ends the drag, so later moves are ignored until the next press.
    popup.OnMouseMove(150, 80);    // out of the track: the drag ends
    popup.OnMouseMove(190, y);     // no longer followed
    EXPECT_EQ(popup.GetValue(), dragged);
    // A release on neither track nor preset applies the value the drag stopped at.
    popup.OnLButtonUp(208, 80);   // neither track nor preset
    EXPECT_EQ(doc.calls, QStringList{QStringLiteral("width %1").arg(dragged)});
}

// A drag to either end of the track gives that end of the range, and the release applies it.
TEST_F(SliderPopupTest, TheTrackEndsGiveTheRangeEnds)
{
    const struct {
        bool width;
        int x;
        const char* applied;
    } cases[] = {
        {true, 201, "width 50"}, {true, 12, "width 1"}, {true, 107, "width 26"},
        {false, 201, "alpha 100"}, {false, 12, "alpha 0"}, {false, 107, "alpha 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.applied);
        const std::unique_ptr<CSliderPopup> popup = Open(c.width);
        // The press lands mid-track, and the two moves carry the drag to the end in steps.
        popup->OnLButtonDown(107, 42);
        popup->OnMouseMove((107 + c.x) / 2, 42);
        popup->OnMouseMove(c.x, 42);
        popup->OnLButtonUp(c.x, 42);
        EXPECT_EQ(doc.calls, QStringList{QString::fromLatin1(c.applied)});
        EXPECT_EQ(popup->Slider().GetValue(), popup->GetValue());
    }
}

// The face shows the value just chosen, not the one before it.
TEST_F(SliderPopupTest, TheShownNumberFollowsTheSliderAtOnce)
{
    CLineWidthDlg popup(nullptr, &doc);
    popup.OnInitDialog();
    const QImage before = popup.lastFrame();
    // The press lands at 12 + 190 * 40 / 49 = 167, a value other than 1.
    popup.OnLButtonDown(12 + 190 * 40 / 49, 42);
    const int value = popup.GetValue();
    ASSERT_NE(value, 1);
    // The number's box (174, 12)-(201, 27) was drawn again with the new value.
    const QImage after = popup.lastFrame();
    // Only the number box is compared, and it must have been drawn again at the press.
    EXPECT_NE(before.copy(174, 12, 27, 15), after.copy(174, 12, 27, 15));
    CLineWidthDlg twin(nullptr, &doc);
    twin.OnInitDialog();
    // The twin passes through preset 5 (20) before the same track press.
    const QPoint preset = Centre(CSliderPopup::kCells[5]);   // 20
    twin.OnLButtonDown(preset.x(), preset.y());
    twin.OnLButtonDown(12 + 190 * 40 / 49, 42);
    EXPECT_EQ(twin.GetValue(), value);
    // Both faces show the same number for the same value, so the box does not keep what the
    // previous value drew.
    EXPECT_EQ(twin.lastFrame().copy(174, 12, 27, 15), after.copy(174, 12, 27, 15));
}

TEST_F(SliderPopupTest, LosingTheFocusOrEscHidesAndTheValueSurvives)
{
    CTransparenceSettingDlg popup(nullptr, &doc);
    popup.OnInitDialog();
    // The popup is shown before the release so that hiding can be observed.
    popup.ShowBelow(QPoint(300, 100));
    const QPoint at = Centre(CSliderPopup::kCells[3]);
    // Cell 3 on the transparency popup gives 70.
    popup.OnLButtonUp(at.x(), at.y());
    // Losing the focus hides the popup, but the value stays set for the next showing.
    popup.OnKillFocus();
    EXPECT_FALSE(popup.isVisible());
    popup.ShowBelow(QPoint(300, 100));
    EXPECT_EQ(popup.GetValue(), 70);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc hides it too.
    QApplication::sendEvent(&popup, &esc);
    EXPECT_FALSE(popup.isVisible());
}

TEST(PopupPlacement, TopMiddleAtThePointBelowTheButton)
{
    // The popup is centred horizontally on the point with its top at the point's y: 300 - 214 / 2
    // = 193, and 50 - 131 / 2 = -15, so the origin is not clamped to the screen.
    EXPECT_EQ(CPenPopup::OriginBelow(QPoint(300, 88), 214), QPoint(193, 88));
    EXPECT_EQ(CPenPopup::OriginBelow(QPoint(50, 10), 131), QPoint(-15, 10));
    FakeDocument doc;
    CColorSettingDlg popup(nullptr, &doc);
    popup.OnInitDialog();
    popup.ShowBelow(QPoint(400, 90));
    // The colour popup is 256 by 180, so its left edge is 400 - 128.
    EXPECT_EQ(popup.geometry(), QRect(400 - 128, 90, 256, 180));
}

// ---- line style ----

TEST(LineStylePopup, HitTestTabsFirstThenRowsByPage)
{
    FakeDocument doc;
    // HitTest is used here without OnInitDialog.
    CLineStyleDlg popup(nullptr, &doc);
    struct Case {
        // Each case gives the expected code on the style page (page0) and on the cap page (page1).
        int x, y, page0, page1;
    };
    const Case cases[] = {
        {70, 20, 1, 1},     // the style tab (65..126) wins over the cap tab (6..66) where they meet
        {65, 20, 1, 1},
        {20, 20, 9, 9},
        {10, 33, 2, 10},    {10, 55, 2, 10}, {10, 56, 3, 11}, {123, 193, 8, 16},
        {124, 100, 0, 0},   {6, 100, 0, 0},  {50, 194, 0, 0}, {50, 31, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Codes 1 and 9 are the two tabs and 0 is nothing; rows give 2 to 8 on the style page and
        // 10 to 16 on the cap page, with a row boundary between y = 55 and y = 56.
        EXPECT_EQ(popup.HitTest(c.x, c.y), c.page0);
    }
    // Releasing on the cap tab switches to page 1.
    popup.OnLButtonUp(20, 20);   // to the cap page
    ASSERT_EQ(popup.GetPage(), 1);
    for (const Case& c : cases)
        EXPECT_EQ(popup.HitTest(c.x, c.y), c.page1) << c.x << "," << c.y;
}

TEST(LineStylePopup, TheRowUnderTheReleaseIsAppliedOnItsPage)
{
    FakeDocument doc;
    CLineStyleDlg popup(nullptr, &doc);
    popup.OnInitDialog();
    // The hot item follows the press and the move, but only the row under the release is applied.
    popup.OnLButtonDown(50, 40);    // row 1
    popup.OnMouseMove(50, 110);     // row 4
    EXPECT_EQ(popup.GetHotItem(), 5);
    popup.OnLButtonUp(50, 160);     // row 6
    EXPECT_EQ(doc.calls, QStringList{"dash 5"});
    doc.calls.clear();
    // A tab release only switches pages; the hot item becomes the cap tab's code 9.
    popup.OnLButtonUp(20, 20);      // cap tab: switches, applies nothing
    EXPECT_TRUE(doc.calls.isEmpty());
    EXPECT_EQ(popup.GetHotItem(), 9);
    popup.OnLButtonUp(50, 180);     // row 7
    EXPECT_EQ(doc.calls, QStringList{"cap 6"});
    doc.calls.clear();
    // x = 128 is past the rows' right edge, so the hot item is cleared and nothing is applied.
    popup.OnLButtonUp(128, 100);    // outside every row
    EXPECT_TRUE(doc.calls.isEmpty());
    EXPECT_EQ(popup.GetHotItem(), 0);
    popup.OnKillFocus();
    EXPECT_EQ(popup.GetPage(), 1) << "the page survives hiding";
}

// ---- colour ----

TEST(ColorPopup, HitTestFindsEveryCellAndNothingBetween)
{
    // Cells run from 1 to 44, and their right and bottom edges are exclusive, so (right - 1,
    // bottom - 1) still hits the cell.
    for (int code = 1; code <= 44; ++code) {
        const RectLTRB r = CColorSettingDlg::CellRect(code);
        EXPECT_EQ(CColorSettingDlg::HitTest(r.left, r.top), code);
        EXPECT_EQ(CColorSettingDlg::HitTest(r.right - 1, r.bottom - 1), code);
    }
    EXPECT_EQ(CColorSettingDlg::HitTest(31, 40), 0);     // between two columns
    EXPECT_EQ(CColorSettingDlg::HitTest(20, 57), 0);     // between two rows
    EXPECT_EQ(CColorSettingDlg::HitTest(125, 80), 0);    // between the halves
    EXPECT_EQ(CColorSettingDlg::HitTest(20, 20), 0);     // the title
}

TEST(ColorPopup, PaletteCellsApplyPenOnTheLeftAndFillOnTheRight)
{
    struct Case {
        int code;
        QString applied;
    };
    // Codes 1 to 20 apply a pen colour and codes 23 to 42 a fill colour from the same palette, so
    // codes 1 and 23, or 20 and 42, give the same colour.
    const Case cases[] = {
        {1, "pen ff060707"},  {5, "pen ffffffff"},  {6, "pen ffec222a"},  {20, "pen fffdc915"},
        {23, "fill ff060707"}, {27, "fill ffffffff"}, {40, "fill ff89061c"}, {42, "fill fffdc915"},
    };
    for (const Case& c : cases) {
        FakeDocument doc;
        CColorSettingDlg popup(nullptr, &doc);
        popup.OnInitDialog();
        popup.show();
        const QPoint at = Centre(CColorSettingDlg::CellRect(c.code));
        popup.OnLButtonUp(at.x(), at.y());
        EXPECT_EQ(doc.calls, QStringList{c.applied}) << c.code;
        // A palette release also hides the popup.
        EXPECT_FALSE(popup.isVisible()) << c.code;
    }
}

TEST(ColorPopup, DialogsApplyOnlyWhatWasChosen)
{
    const QString folder = testsupport::scratchDir();
    // A 7 by 5 red PNG, whose size shows up in pictureSize once it is applied.
    const QString picture = WritePng(folder, "p.png", 7, 5, Qt::red);
    const QString notPicture = folder + "/x.png";
    // The file has a .png name but text content, so reading it yields no picture and applies
    // nothing.
    WriteTextFile(notPicture, "not a picture");
    struct Case {
        int code;
        std::optional<Color> colour;
        QStringList files;
        QStringList applied;
    };
    // Code 21 asks for a pen colour and 43 for a fill colour, while 22 picks a texture file and 44
    // an image file; a cancelled answer applies nothing.
    const Case cases[] = {
        {21, std::nullopt, {}, {}},
        {21, Color(0x00102030u), {}, {"pen ff102030"}},   // the dialog's colour, made opaque
        {43, Color(255, 1, 2, 3), {}, {"fill ff010203"}},
        {43, std::nullopt, {}, {}},
        {22, std::nullopt, {}, {}},
        {22, std::nullopt, {notPicture}, {}},
        {22, std::nullopt, {picture}, {"texture"}},
        {44, std::nullopt, {picture}, {"image"}},
        {44, std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FakeDocument doc;
        doc.colourAnswer = c.colour;
        doc.fileAnswer = c.files;
        CColorSettingDlg popup(nullptr, &doc);
        popup.OnInitDialog();
        popup.show();
        const QPoint at = Centre(CColorSettingDlg::CellRect(c.code));
        popup.OnLButtonUp(at.x(), at.y());
        EXPECT_EQ(doc.calls, c.applied);
        // The chosen file is read by the document, which decodes a large one behind its box.
        EXPECT_EQ(doc.read, c.files.isEmpty() ? QStringList() : QStringList{QFileInfo(c.files[0]).fileName()});
        EXPECT_FALSE(popup.isVisible());
        // Only an applied texture or image passes its decoded size to the document, and the file
        // dialog's filter starts with the image file pattern.
        if (c.applied.size() == 1 && (c.code == 22 || c.code == 44)) {
            EXPECT_EQ(doc.pictureSize, QSize(7, 5));
            EXPECT_TRUE(doc.askedFilter.startsWith("(ImageFile)|*.bmp;"));
        }
    }
    FakeDocument doc;
    CColorSettingDlg popup(nullptr, &doc);
    popup.show();
    // (125, 80) lies between the halves, so no cell is hit, and OnInitDialog is skipped here.
    popup.OnLButtonUp(125, 80);
    EXPECT_TRUE(doc.calls.isEmpty());
    EXPECT_FALSE(popup.isVisible()) << "a release outside every cell still hides";
}

// The skin's pixels are what the cells apply: each swatch sits exactly under its cell.
TEST(ColorPopup, GeneratedSkinShowsEachSwatchUnderItsCell)
{
    FakeDocument doc;
    CColorSettingDlg popup(nullptr, &doc);
    // The skin is found before OnInitDialog, from the program folder.
    ASSERT_TRUE(popup.HasSkin());
    popup.OnInitDialog();
    const QImage skin(ProgramFolder() + "/UI/Icon/ColorDlg.png");
    const QImage argb = skin.convertToFormat(QImage::Format_ARGB32);
    for (int code = 1; code <= 42; ++code) {
        // Codes 21 and 22 are dialog cells and have no palette colour, and the loop stops before
        // the fill side's dialog cells 43 and 44.
        if (code == 21 || code == 22)
            continue;
        const Color expected = CColorSettingDlg::kPalette[code <= 20 ? code - 1 : code - 23];
        const RectLTRB r = CColorSettingDlg::CellRect(code);
        for (QPoint p : {QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1), Centre(r)})
            EXPECT_EQ(argb.pixel(p) | 0xFF000000u, expected.argb) << code << " at " << p.x() << "," << p.y();
    }
}

// ---- missing skins ----

TEST(PopupsWithoutSkins, APlainBoxOfUsableSizeThatStillWorks)
{
    const QString empty = testsupport::scratchDir();
    // An empty scratch folder has no skin files, so every popup falls back to its plain box.
    SetProgramFolderForTests(empty);
    FakeDocument doc;
    {
        CLineWidthDlg width(nullptr, &doc);
        CLineStyleDlg style(nullptr, &doc);
        CColorSettingDlg colour(nullptr, &doc);
        CPenPopup* popups[] = {&width, &style, &colour};
        // The plain boxes keep the sizes used elsewhere: 214 by 100 for the slider, 131 by 200 for
        // line style, 256 by 180 for colour.
        const QSize sizes[] = {QSize(214, 100), QSize(131, 200), QSize(256, 180)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(popups[i]->HasSkin());
            popups[i]->OnInitDialog();
            EXPECT_EQ(popups[i]->size(), sizes[i]);
            // Opaque all over: every cell takes its click.
            const QImage frame = popups[i]->lastFrame().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(qAlpha(frame.pixel(frame.width() / 2, frame.height() / 2)), 255);
        }
        // Preset cell 4 on the width popup gives 15.
        const QPoint at = Centre(CSliderPopup::kCells[4]);
        width.OnLButtonUp(at.x(), at.y());
        EXPECT_EQ(doc.calls, QStringList{"width 15"});
        colour.show();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&colour, &esc);
        EXPECT_FALSE(colour.isVisible());
    }
    // The program folder is reset so later tests find the shipped files again.
    SetProgramFolderForTests(QString());
}

// ---- font popup ----

struct FakeFontHost : ITextFontHost {
    // Logs each call to the host; recognizers is the scripted list of recognizer names.
    QStringList calls;
    QStringList recognizers;
    void SetFontFamily(const QString& f) override { calls << "family " + f; }
    void SetFontSize(float s) override { calls << QStringLiteral("size %1").arg(s); }
    void SetFontBold(int on) override { calls << QStringLiteral("bold %1").arg(on); }
    void SetFontItalic(int on) override { calls << QStringLiteral("italic %1").arg(on); }
    void SetRecognizerLanguage(const QString& n) override { calls << "recognizer " + n; }
    // Copies the scripted names and returns how many there are.
    int ListRecognizerNames(QStringList& names) override
    {
        names = recognizers;
        return int(names.size());
    }
    // The current recognizer is fixed and need not appear in the list.
    QString RecognizerLanguage() override { return QStringLiteral("Simplified Chinese"); }
    void EndTextEntry() override { calls << "end"; }
    void ShowKeyboard() override { calls << "keyboard"; }
    void ActivateMainWindow() override { calls << "activate"; }
};

TEST(FontPopup, ListsInTheOrderASortedListKeeps)
{
    FakeFontHost host;
    host.recognizers = {"Zeta", "Alpha"};
    CFontSettingDlg dlg(nullptr, &host);
    dlg.OnInitDialog();
    QStringList sizes;
    for (int i = 0; i < dlg.SizeBox()->count(); ++i)
        sizes << dlg.SizeBox()->itemText(i);
    // The 26 sizes are in string order, which is why "8" comes after "58".
    ASSERT_EQ(sizes.size(), 26);
    EXPECT_EQ(sizes.front(), "10");
    EXPECT_EQ(sizes[1], "12");
    EXPECT_EQ(sizes[24], "58");
    EXPECT_EQ(sizes.back(), "8");
    EXPECT_EQ(dlg.SizeBox()->currentText(), "20");
    // The initial selections are size 20 and family Tahoma.
    EXPECT_EQ(dlg.FamilyBox()->currentText(), "Tahoma");
    // The recognizers keep their own order; the edit shows the current one.
    ASSERT_EQ(dlg.RecognizerBox()->count(), 2);
    EXPECT_EQ(dlg.RecognizerBox()->itemText(0), "Zeta");
    // The current name is shown in the edit even though it is not among the listed items.
    EXPECT_EQ(dlg.RecognizerBox()->currentText(), "Simplified Chinese");
    QStringList families;
    for (int i = 0; i < dlg.FamilyBox()->count(); ++i)
        families << dlg.FamilyBox()->itemText(i);
    QStringList sorted = families;
    // The families must already be in case-insensitive order.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(families, sorted);
}

TEST(FontPopup, ChangesGoToTheHostAndTheFocusBack)
{
    FakeFontHost host;
    host.recognizers = {"English"};
    CFontSettingDlg dlg(nullptr, &host);
    dlg.OnInitDialog();
    dlg.OnBold();
    dlg.OnBold();
    dlg.OnItalic();
    dlg.OnSizeSelected(dlg.SizeBox()->findText("12"));
    dlg.OnRecognizerSelected(0);
    dlg.OnKeyboard();
    // Each font change is followed by "activate"; bold toggles 1 then 0, and the recognizer choice
    // sends no activate of its own, while the keyboard call does.
    EXPECT_EQ(host.calls, (QStringList{"bold 1", "activate", "bold 0", "activate", "italic 1", "activate", "size 12",
                                       "activate", "recognizer English", "keyboard", "activate"}));
    EXPECT_EQ(dlg.IsBold(), 0);
    // The family check runs only when some family is installed.
    if (dlg.FamilyBox()->count() > 0) {
        host.calls.clear();
        dlg.OnFamilySelected(0);
        EXPECT_EQ(host.calls, (QStringList{"family " + dlg.FamilyBox()->itemText(0), "activate"}));
    }
}

// A fixed frame sized by its rows, whatever their font: the window manager adds no resize
// bar below the controls, and no row is ever cut. The family list offers what is installed.
TEST(FontPopup, AFixedFrameHoldsEveryRow)
{
    FakeFontHost host;   // no recognizer: the first row is the empty recognizer box
    CFontSettingDlg dlg(nullptr, &host);
    dlg.OnInitDialog();
    dlg.adjustSize();
    EXPECT_GT(dlg.FamilyBox()->count(), 0);
    EXPECT_EQ(dlg.RecognizerBox()->count(), 0);
    const Qt::WindowFlags flags = dlg.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    // 0 keeps the controls' initial fonts; 9 and 24 set a smaller and a larger point size.
    for (int points : {0, 9, 24}) {
        SCOPED_TRACE(points);
        if (points > 0) {
            // As a language's font comes to the controls.
            for (QWidget* child : dlg.findChildren<QWidget*>()) {
                QFont f = child->font();
                f.setPointSize(points);
                child->setFont(f);
            }
        }
        // Posted font-change events are delivered before the layout is activated, so the sizes
        // seen below reflect the new fonts.
        QApplication::sendPostedEvents();
        dlg.layout()->activate();
        // Equal minimum and maximum sizes make the frame fixed at each font size.
        EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "not resizable";
        EXPECT_EQ(dlg.size(), dlg.minimumSize());
        const auto rows = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // The six direct children are the rows; each must fit inside the frame and be at least its
        // size hint's height.
        ASSERT_EQ(rows.size(), 6);
        for (QWidget* w : rows) {
            EXPECT_TRUE(dlg.rect().contains(w->geometry())) << w->metaObject()->className();
            EXPECT_GE(w->height(), w->sizeHint().height()) << w->metaObject()->className();
        }
    }
}

TEST(FontPopup, ClosingEndsTextEntryAndOnlyHides)
{
    FakeFontHost host;
    CFontSettingDlg dlg(nullptr, &host);
    dlg.OnInitDialog();
    dlg.show();
    // Closing ends text entry on the host and only hides the dialog, so the same window can be
    // shown again.
    dlg.close();
    EXPECT_EQ(host.calls, QStringList{"end"});
    EXPECT_FALSE(dlg.isVisible());
    dlg.show();
    EXPECT_TRUE(dlg.isVisible()) << "the same window shows again";
}

// ---- about box ----

TEST(AboutBox, CentredAtThePicturesSizeAndClosedByAClick)
{
    // On a 1000 by 700 screen the 420 by 260 box is centred at (290, 220).
    SetScreenSizeForTests(QSize(1000, 700));
    CAboutDlg about;
    ASSERT_TRUE(about.HasPicture());
    about.OnInitDialog();
    EXPECT_EQ(about.geometry(), QRect((1000 - 420) / 2, (700 - 260) / 2, 420, 260));
    // The zero-delay timer fires once the modal loop runs, clicking inside the box; a click
    // returns 1 from DoModal and hides the box.
    QTimer::singleShot(0, &about, [&about] { QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(10, 200)); });
    EXPECT_EQ(about.DoModal(), 1);
    EXPECT_FALSE(about.isVisible());
    SetScreenSizeForTests(QSize());
}

TEST(AboutBox, WithoutThePictureAPlainBoxClosedByEsc)
{
    // A scratch folder holds no picture, so the box is drawn plain at the same size.
    SetProgramFolderForTests(testsupport::scratchDir());
    SetScreenSizeForTests(QSize(801, 601));
    {
        CAboutDlg about;
        EXPECT_FALSE(about.HasPicture());
        about.OnInitDialog();
        // Centring halves with integers: (801 - 420) / 2 = 190 and (601 - 260) / 2 = 170.
        EXPECT_EQ(about.geometry(), QRect((801 - 420) / 2, (601 - 260) / 2, 420, 260));
        // Esc closes the plain box and DoModal also returns 1.
        QTimer::singleShot(0, &about, [&about] { QTest::keyClick(&about, Qt::Key_Escape); });
        EXPECT_EQ(about.DoModal(), 1);
    }
    SetScreenSizeForTests(QSize());
    SetProgramFolderForTests(QString());
}

} // namespace
