// The curve settings panel: field layout, keypads, value texts and click routing.

#include "CurveSettings.h"
#include "formavia_test_util.h"

#include "MathText.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace formavia_test;

namespace {

// Every fixture panel uses this rectangle. The expected field and keypad positions are worked out
// from its left and top, and the drawing test reads pixels just inside its corner.
const RectLTRB kPanel(1, 451, 787, 621);

// Clicks and hit tests aim at a rectangle's centre. That point lies well inside a key or field, so
// no result depends on whether an edge pixel counts as inside.
PointI centreOf(const RectLTRB& r)
{
    return r.CenterPoint();
}

// Each test gets a fresh panel at font size 14 whose owner counts redraw requests. field() finds a
// field by its label, as Field() matches it.
struct CurveSettingsTest : ::testing::Test {
    // Declared before the panel, so it is built first and destroyed last; the panel keeps its
    // address for redraws.
    CountingOwner owner;
    CCurveSettings panel{&owner, 14, kPanel};
    CNumButton& field(const char* label) { return *panel.Field(QString::fromLatin1(label)); }
};

} // namespace

TEST_F(CurveSettingsTest, EightFieldsInTwoRowsWithTheirDefaults)
{
    const QFont font = CurveTextFont(14);
    // Every field is as wide as the label with eight digits. The grid steps by that width plus 20
    // across and by that height plus 10 down.
    const MathTextSize m = MeasureMathText(QStringLiteral("XStep:00000000"), &font);
    const struct {
        const char* label;
        const char* value;
        int column;
        int row;
    } expected[] = {{"XMin", "0", 0, 0}, {"XMax", "1", 1, 0}, {"XStep", "1", 2, 0}, {"XZero", "0", 3, 0},
                    {"YMin", "0", 0, 1}, {"YMax", "1", 1, 1}, {"YStep", "1", 2, 1}, {"YZero", "0", 3, 1}};
    ASSERT_EQ(panel.Fields().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const auto& e = expected[i];
        const CNumButton& f = *panel.Fields()[i];
        SCOPED_TRACE(e.label);
        EXPECT_EQ(f.GetLabel(), QString::fromLatin1(e.label));
        EXPECT_EQ(f.GetValueText(), QString::fromLatin1(e.value));
        // Worked for YStep (column 2, row 1), where w and h are the measured width and height:
        // left = 1 + 20 + 2·(w + 20) and top = 451 + 20 + (h + 10).
        const int left = kPanel.left + 20 + e.column * (m.width + 20);
        const int top = kPanel.top + 20 + e.row * (m.height + 10);
        EXPECT_EQ(f.GetRect().left, left);
        EXPECT_EQ(f.GetRect().top, top);
        EXPECT_EQ(f.GetRect().right, left + m.width);
        // The bottom follows the field's own label height, while the keypad below starts at top
        // plus the eight-digit text height.
        EXPECT_EQ(f.GetRect().bottom, top + MeasureMathText(f.GetLabel(), &font).height);
        // The keypad hangs under the field's first rectangle.
        EXPECT_EQ(f.Keypad().GetRect().left, left);
        EXPECT_EQ(f.Keypad().GetRect().top, top + m.height);
        EXPECT_FALSE(f.Keypad().IsVisible());
        EXPECT_TRUE(f.IsVisible());
    }
    // The fields report visible while the panel itself starts hidden. The click, typing and
    // drawing tests rely on that hidden start.
    EXPECT_FALSE(panel.IsVisible());
}

TEST(NumButton, NarrowFieldWidensToItsLabel)
{
    CountingOwner owner;
    CNumButton f(&owner, 14, QStringLiteral("XStep"), 1, RectLTRB(10, 10, 15, 40));
    const QFont font = CurveTextFont(14);
    const MathTextSize label = MeasureMathText(QStringLiteral("XStep"), &font);
    // A rectangle 5 pixels wide is narrower than the label. The right edge therefore becomes left
    // plus the label width plus 20.
    EXPECT_EQ(f.GetRect().right, 10 + label.width + 20);
    EXPECT_EQ(f.GetRect().bottom, 10 + label.height);
    // The keypad hangs under the rectangle as passed in (bottom 40), not under the widened one,
    // whose bottom is 10 plus the label height.
    EXPECT_EQ(f.Keypad().GetRect().top, 40);
}

TEST(NumKeypad, ThirteenKeysOnAGridOfTheDigitHeight)
{
    // A field can be built without an owner; the keypad tests need no redraw count.
    CNumButton f(nullptr, 14, QStringLiteral("XMin"), 0, RectLTRB(100, 100, 200, 120));
    const CNumKeypad& k = f.Keypad();
    const QFont font = CurveTextFont(14);
    // c is the height of a digit. The keypad is 5 keys wide and 3 rows high with 5-pixel gaps, so
    // 6 gaps across (5c + 30) and 4 down (3c + 20).
    const int c = MeasureMathText(QStringLiteral("0"), &font).height;
    EXPECT_EQ(k.GetRect().left, 100);
    EXPECT_EQ(k.GetRect().top, 120);
    EXPECT_EQ(k.GetRect().right, 100 + 5 * c + 30);
    EXPECT_EQ(k.GetRect().bottom, 120 + 3 * c + 20);
    for (int key = 1; key <= 13; ++key) {
        const RectLTRB& r = k.KeyRect(key);
        // Key 7 is key index 6: column 6 % 5 = 1 and row 6 / 5 = 1, so left = 105 + (c + 5) and
        // top = 125 + (c + 5).
        EXPECT_EQ(r.left, 105 + (c + 5) * ((key - 1) % 5)) << key;
        EXPECT_EQ(r.top, 125 + (c + 5) * ((key - 1) / 5)) << key;
        EXPECT_EQ(r.Width(), c);
        EXPECT_EQ(r.Height(), c);
        EXPECT_EQ(k.HitTest(centreOf(r)), key);
    }
    // Two pixels right of key 1 lies in the 5-pixel gap before key 2, so no key is hit and 0 comes
    // back.
    EXPECT_EQ(k.HitTest({k.KeyRect(1).right + 2, k.KeyRect(1).top + 2}), 0);   // between keys
    EXPECT_EQ(k.HitTest({0, 0}), 0);
    // Keys 11, 12 and 13 are the point, the minus sign and the backspace key.
    const char* glyphs[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", "-", "<"};
    for (int key = 1; key <= 13; ++key)
        EXPECT_EQ(CNumKeypad::KeyGlyph(key), QString::fromLatin1(glyphs[key - 1]));
}

// Digit, point and minus keys append their glyph, key 13 removes the last character, and any key
// outside 1 to 13 is ignored.
TEST(NumButton, KeysEditTheValueText)
{
    const struct {
        const char* start;
        std::vector<int> keys;
        const char* result;
    } cases[] = {
        {"1", {5}, "15"},
        {"1", {13, 5}, "5"},
        {"", {13}, ""},
        {"0", {11, 2, 5}, "0.25"},
        {"", {12, 10, 11, 9}, "-0.9"},
        {"7", {0, 14, -1, 100}, "7"},   // unknown keys change nothing
        {"12", {13, 13, 13}, ""},
    };
    // Worked case: from "" the keys 12, 10, 11, 9 give "-", "-0", "-0." and then "-0.9". A
    // backspace on an empty text leaves it empty.
    for (const auto& c : cases) {
        CNumButton f(nullptr, 14, QStringLiteral("XMax"), 0, RectLTRB(0, 0, 100, 20));
        f.SetValueText(QString::fromLatin1(c.start));
        for (int key : c.keys)
            f.OnKey(key);
        EXPECT_EQ(f.GetValueText(), QString::fromLatin1(c.result)) << c.start;
    }
}

// GetValue reads the longest leading text that forms a number. In "1-2" the minus after a digit
// ends the number at 1, and "1.2.3" stops at 1.2. Texts with no digit give 0.
TEST_F(CurveSettingsTest, ValuesAreReadAsFarAsTheyFormANumber)
{
    const struct {
        const char* text;
        float value;
    } cases[] = {{"1-2", 1.0f}, {"1.2.3", 1.2f}, {"-", 0.0f}, {"", 0.0f}, {"-2.5", -2.5f}, {".5", 0.5f}, {"15", 15.0f}};
    for (const auto& c : cases) {
        field("XMax").SetValueText(QString::fromLatin1(c.text));
        EXPECT_FLOAT_EQ(panel.GetValue(QStringLiteral("XMax")), c.value) << c.text;
    }
    // An unknown label gives 0. The lookup is case-sensitive, so "xmax" does not find XMax.
    EXPECT_FLOAT_EQ(panel.GetValue(QStringLiteral("ZMax")), 0.0f);
    EXPECT_FLOAT_EQ(panel.GetValue(QStringLiteral("xmax")), 0.0f);
}

TEST_F(CurveSettingsTest, HiddenPanelTakesNoClicks)
{
    // While the panel is hidden, a click on a field returns 0, opens nothing and asks for no
    // redraw.
    EXPECT_EQ(panel.OnClick(centreOf(field("XMin").GetRect())), 0);
    EXPECT_FALSE(field("XMin").Keypad().IsVisible());
    EXPECT_EQ(owner.redraws, 0);
}

TEST_F(CurveSettingsTest, TypingOnAKeypadEditsItsField)
{
    panel.Show(true);
    CNumButton& xmax = field("XMax");
    // A click on a field returns 1, opens its keypad and requests one redraw. Each key click below
    // requests another.
    ASSERT_EQ(panel.OnClick(centreOf(xmax.GetRect())), 1);
    EXPECT_TRUE(xmax.Keypad().IsVisible());
    EXPECT_EQ(owner.redraws, 1);
    panel.OnClick(centreOf(xmax.Keypad().KeyRect(5)));
    EXPECT_EQ(xmax.GetValueText(), QStringLiteral("15"));
    EXPECT_EQ(xmax.Keypad().GetPressed(), 5);
    EXPECT_EQ(owner.redraws, 2);
    // Two backspaces empty "15" before the 5 is typed, so the text becomes "5", not "15".
    panel.OnClick(centreOf(xmax.Keypad().KeyRect(13)));
    panel.OnClick(centreOf(xmax.Keypad().KeyRect(13)));
    panel.OnClick(centreOf(xmax.Keypad().KeyRect(5)));
    EXPECT_EQ(xmax.GetValueText(), QStringLiteral("5"));
    EXPECT_FLOAT_EQ(panel.GetValue(QStringLiteral("XMax")), 5.0f);
    // Between two keys: the blue key clears, the keypad stays open.
    panel.OnClick({xmax.Keypad().KeyRect(1).right + 2, xmax.Keypad().KeyRect(1).top + 2});
    // A click in a gap between keys still lands inside the keypad. It clears the pressed key but
    // leaves the keypad open.
    EXPECT_EQ(xmax.Keypad().GetPressed(), 0);
    EXPECT_TRUE(xmax.Keypad().IsVisible());
    // The field again: the keypad closes.
    panel.OnClick(centreOf(xmax.GetRect()));
    EXPECT_FALSE(xmax.Keypad().IsVisible());
}

// Ranges typed on the keyboard go to the field whose keypad is open, key for key as its keypad
// would; with no keypad open, or the panel hidden, typing changes nothing.
TEST_F(CurveSettingsTest, KeysTypedWhileAKeypadIsOpenEditItsField)
{
    struct Case {
        const char* name;
        bool shown;
        bool open;
        std::vector<int> keys;
        const char* want;
    } cases[] = {
        {"digits append", true, true, {Qt::Key_5}, "15"},
        {"backspace, then a new value", true, true, {Qt::Key_Backspace, Qt::Key_3, Qt::Key_Period, Qt::Key_5}, "3.5"},
        {"minus and zero", true, true, {Qt::Key_Backspace, Qt::Key_Minus, Qt::Key_2, Qt::Key_0}, "-20"},
        {"other keys are not taken", true, true, {Qt::Key_A, Qt::Key_Plus, Qt::Key_Return}, "1"},
        {"no keypad open", true, false, {Qt::Key_5}, "1"},
        {"panel hidden", false, false, {Qt::Key_5}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own owner and panel, so redraw counts and open keypads do not carry
        // over from one case to the next.
        CountingOwner local;
        CCurveSettings settings{&local, 14, kPanel};
        settings.Show(c.shown);
        CNumButton& xmax = *settings.Field(QStringLiteral("XMax"));
        if (c.open)
            settings.OnClick(centreOf(xmax.GetRect()));
        const int before = local.redraws;
        int taken = 0;
        for (int key : c.keys)
            taken += settings.OnTypedKey(key);
        EXPECT_EQ(xmax.GetValueText(), QString::fromLatin1(c.want));
        // Each taken key costs one redraw and a refused key none, so the redraws since the click
        // equal the sum of the returns.
        EXPECT_EQ(local.redraws - before, taken);
        // Typing reaches only the field whose keypad is open; XMin keeps its default.
        EXPECT_EQ(settings.Field(QStringLiteral("XMin"))->GetValueText(), QStringLiteral("0"));
    }
}

TEST_F(CurveSettingsTest, AnOpenKeypadTakesTheNextClickOutsideIt)
{
    panel.Show(true);
    CNumButton& xmin = field("XMin");
    CNumButton& xmax = field("XMax");
    panel.OnClick(centreOf(xmax.GetRect()));
    ASSERT_TRUE(xmax.Keypad().IsVisible());

    // A later field only closes the open keypad.
    panel.OnClick(centreOf(field("XStep").GetRect()));
    // The click on XStep is spent closing XMax's keypad, so XStep's own keypad stays shut.
    EXPECT_FALSE(xmax.Keypad().IsVisible());
    EXPECT_FALSE(field("XStep").Keypad().IsVisible());

    // An earlier field opens its own keypad as well.
    panel.OnClick(centreOf(xmax.GetRect()));
    panel.OnClick(centreOf(xmin.GetRect()));
    // After the click on XMin, XMax's keypad is still open, unlike after the click on XStep above.
    EXPECT_TRUE(xmin.Keypad().IsVisible());
    EXPECT_TRUE(xmax.Keypad().IsVisible());
}

TEST_F(CurveSettingsTest, KeypadOverALaterFieldTakesTheClick)
{
    panel.Show(true);
    CNumButton& xmin = field("XMin");
    CNumButton& ymin = field("YMin");
    panel.OnClick(centreOf(xmin.GetRect()));
    ASSERT_TRUE(xmin.Keypad().IsVisible());
    // A key of XMin's keypad that lies over the field YMin.
    int key = 0;
    // The search finds the first key of XMin's keypad whose centre lies inside YMin. How many keys
    // overlap depends on the font's measured sizes.
    for (int k = 1; k <= 13 && !key; ++k) {
        const RectLTRB& r = xmin.Keypad().KeyRect(k);
        if (ymin.GetRect().PtInRect(centreOf(r)))
            key = k;
    }
    ASSERT_NE(key, 0) << "no key of XMin's keypad covers YMin";
    const QString before = ymin.GetValueText();
    panel.OnClick(centreOf(xmin.Keypad().KeyRect(key)));
    // The click presses the keypad key. YMin neither opens its keypad nor changes its value.
    EXPECT_EQ(xmin.Keypad().GetPressed(), key);
    EXPECT_FALSE(ymin.Keypad().IsVisible());
    EXPECT_EQ(ymin.GetValueText(), before);
}

TEST_F(CurveSettingsTest, HidingThePanelClosesEveryKeypad)
{
    panel.Show(true);
    panel.OnClick(centreOf(field("XMax").GetRect()));
    panel.OnClick(centreOf(field("XMin").GetRect()));
    panel.OnClick(centreOf(field("XMin").Keypad().KeyRect(3)));
    // Hiding also clears the pressed key of XMin's keypad, which was set by the key 3 click.
    panel.Show(false);
    for (const auto& f : panel.Fields()) {
        EXPECT_FALSE(f->IsVisible());
        EXPECT_FALSE(f->Keypad().IsVisible());
        EXPECT_EQ(f->Keypad().GetPressed(), 0);
    }
    // Showing the panel again shows the fields but reopens no keypad.
    panel.Show(true);
    for (const auto& f : panel.Fields()) {
        EXPECT_TRUE(f->IsVisible());
        EXPECT_FALSE(f->Keypad().IsVisible());
    }
}

TEST_F(CurveSettingsTest, PressedKeyIsDrawnBlueAndKeypadsLieOverFields)
{
    QImage image(800, 640, QImage::Format_ARGB32);
    auto render = [&] {
        // The mid-grey fill shows where the panel drew nothing.
        image.fill(0xFF808080u);
        QPainter p(&image);
        panel.Draw(p);
    };
    render();
    // The panel starts hidden, so the first render leaves the background untouched.
    EXPECT_TRUE(SameRgb(image.pixel(kPanel.left + 5, kPanel.top + 5), 0xFF808080u)) << "hidden panel drawn";
    panel.Show(true);
    render();
    EXPECT_TRUE(SameRgb(image.pixel(kPanel.left + 5, kPanel.top + 5), 0xFFFFFFFFu));
    CNumButton& xmin = field("XMin");
    panel.OnClick(centreOf(xmin.GetRect()));
    panel.OnClick(centreOf(xmin.Keypad().KeyRect(7)));
    render();
    const RectLTRB key = xmin.Keypad().KeyRect(7);
    // The pixel at the key's left edge, one row down, lies on the key's outline. Key 7 was the
    // last one pressed, so it is blue; key 6 is not, so it is black.
    EXPECT_TRUE(SameRgb(image.pixel(key.left, key.top + 1), 0xFF0000FFu));
    const RectLTRB other = xmin.Keypad().KeyRect(6);
    EXPECT_TRUE(SameRgb(image.pixel(other.left, other.top + 1), 0xFF000000u));
    // Over YMin's field the keypad's white shows, not the field's frame.
    const RectLTRB ymin = field("YMin").GetRect();
    const RectLTRB pad = xmin.Keypad().GetRect();
    const int x = std::max(ymin.left, pad.left) + 1;
    // Only checked where the keypad overlaps YMin horizontally by more than two pixels and reaches
    // below YMin's top row. Other font metrics skip the check.
    if (x < std::min(ymin.right, pad.right) - 1 && pad.bottom > ymin.top + 1) {
        const QRgb c = image.pixel(x, ymin.top);
        // The keypad is drawn after the fields, so YMin's top edge under it shows no background
        // grey.
        EXPECT_FALSE(SameRgb(c, 0xFF808080u));
    }
}
