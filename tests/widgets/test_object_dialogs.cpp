// The table, chart, link and animation dialogs: their defaults, what OK and the chart
// buttons hand over, refused counts, rows that grow and scroll, and Ok rules.

#include "AnimationSettingDlg.h"
#include "ChartSettingDlg.h"
#include "Clock.h"
#include "Folders.h"
#include "Language.h"
#include "LinkSettingDlg.h"
#include "TableSettingDlg.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

struct Inserted {
    QString caption;
    int rows = 0, cols = 0;
    int calls = 0;
};

} // namespace

TEST(TableSettingDlg, OkInsertsTheOfferedDefaults)
{
    Inserted got;
    // The lambda reassigns all of got on each call, so calls is rebuilt from its old value plus
    // one and ends up counting every insert.
    CTableSettingDlg dlg([&](const QString& c, int r, int k) { got = {c, r, k, got.calls + 1}; });
    // Both boxes offer the counts 1 through 15, so index 14 holds "15" and index 0 holds "1".
    EXPECT_EQ(dlg.RowsBox()->count(), 15);
    EXPECT_EQ(dlg.ColumnsBox()->itemText(14), "15");
    // With nothing edited, OK hands over the preset caption and counts: "Table", 5 rows, 4
    // columns.
    dlg.OkButton()->click();
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.caption, "Table");
    EXPECT_EQ(got.rows, 5);
    EXPECT_EQ(got.cols, 4);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(TableSettingDlg, CountsOutsideTheOfferAreRefusedAndTheDialogStays)
{
    // Each typed text is either outside 1..15 (0, 16, -3) or not a whole number (letters, a
    // fraction, nothing at all).
    for (const char* typed : {"0", "abc", "16", "2.5", "-3", ""}) {
        SCOPED_TRACE(typed);
        int calls = 0;
        CTableSettingDlg dlg([&](const QString&, int, int) { ++calls; });
        // setEditText changes only the editable text and picks no list item, so OK has to read and
        // check what was typed.
        dlg.RowsBox()->setEditText(QString::fromLatin1(typed));
        dlg.OkButton()->click();
        EXPECT_EQ(calls, 0);
        // A refused count leaves the result short of Accepted, so the dialog can still be
        // corrected and confirmed.
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(dlg.ErrorLabel()->text().isEmpty());
        // Corrected, the same dialog inserts.
        dlg.RowsBox()->setEditText(QStringLiteral(" 7"));
        dlg.CaptionEdit()->setText(QStringLiteral("Marks"));
        dlg.OkButton()->click();
        // One call in total shows that the refused click before it inserted nothing.
        EXPECT_EQ(calls, 1);
    }
    int calls = 0;
    CTableSettingDlg cancelled([&](const QString&, int, int) { ++calls; });
    // Cancel rejects the dialog without ever reaching the insert callback.
    cancelled.CancelButton()->click();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

// The refusal speaks the current language, from the shipped files.
TEST(TableSettingDlg, TheRefusalIsInTheCurrentLanguage)
{
    // Each case pairs a language file name with the exact refusal text that file is expected to
    // supply.
    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"English", "Rows and columns: whole numbers from 1 to 15."},
        {"Chinese", "\u884c\u6570\u548c\u5217\u6570\uff1a1 \u5230 15 \u7684\u6574\u6570\u3002"},
    };
    // An empty folder leaves ProgramFolder at its usual place, where the assertion below requires
    // each shipped .lng file to be found.
    SetProgramFolderForTests(QString());
    // Language settings are kept in the scratch folder while languages are loaded.
    SetLangSettingsFile(testsupport::scratchDir() + QStringLiteral("/Language.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("/%1.lng").arg(QLatin1String(c.file))));
        LoadLangFile(QString::fromLatin1(c.file));
        CTableSettingDlg dlg([](const QString&, int, int) {});
        // Columns are checked by the same rule as rows, so "0" there is refused as well.
        dlg.ColumnsBox()->setEditText(QStringLiteral("0"));
        dlg.OkButton()->click();
        // The expected text is compared after decoding it from UTF-8.
        EXPECT_EQ(dlg.ErrorLabel()->text(), QString::fromUtf8(c.text));
    }
    // The language is reset so later tests see the default texts again.
    ResetLanguageState();
}

// "+" and "-" stay in sight and free to press whatever the row count, none left included.
TEST(ChartSettingDlg, RowButtonsAreNeverCovered)
{
    // With no source table the dialog starts with one default row, and the applied table is
    // ignored here.
    CChartSettingDlg dlg(nullptr, [](const DataTable&) {});
    // The sequence 1, 0, 1, 2 shrinks to no row at all and then grows back, checking the layout at
    // each count.
    for (int rows : {1, 0, 1, 2}) {
        SCOPED_TRACE(rows);
        while (dlg.RowCount() > rows)
            dlg.RemoveButton()->click();
        while (dlg.RowCount() < rows)
            dlg.AddButton()->click();
        ASSERT_EQ(dlg.RowCount(), rows);
        for (QPushButton* b : {dlg.AddButton(), dlg.RemoveButton()}) {
            // A button must lie wholly inside the dialog and must not overlap any of the three
            // chart type buttons (indices 0 to 2).
            EXPECT_TRUE(dlg.rect().contains(b->geometry())) << b->text().toStdString();
            for (int t = 0; t < 3; ++t)
                EXPECT_FALSE(b->geometry().intersects(dlg.TypeButton(t)->geometry())) << b->text().toStdString();
        }
    }
}

TEST(ChartSettingDlg, RowsGrowShrinkAndApplyEachChartType)
{
    // Chart types 0, 1 and 2 are each applied through their own type button.
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        std::vector<DataTable> applied;
        CChartSettingDlg dlg(nullptr, [&](const DataTable& t) { applied.push_back(t); });
        ASSERT_EQ(dlg.RowCount(), 1);
        EXPECT_EQ(dlg.TitleEdit()->text(), "Data Graph 1");
        EXPECT_EQ(dlg.CaptionEdit(0)->text(), "Item 1");
        EXPECT_TRUE(dlg.ValueEdit(0)->text().isEmpty());
        // The height before the add is the base for the per-row growth checked below.
        const int height = dlg.height();
        dlg.ValueEdit(0)->setText(QStringLiteral("abc"));
        dlg.AddButton()->click();
        EXPECT_EQ(dlg.RowCount(), 2);
        // Each added row makes the dialog 35 pixels taller.
        EXPECT_EQ(dlg.height(), height + 35);
        EXPECT_EQ(dlg.CaptionEdit(1)->text(), "Item 2");
        EXPECT_EQ(dlg.ValueEdit(0)->text(), "0");   // "abc" read back as 0
        // The type buttons move down with the rows: with two rows they sit at 2 * 35 + 93 = 163.
        EXPECT_EQ(dlg.TypeButton(type)->y(), 2 * 35 + 93);
        dlg.ValueEdit(1)->setText(QStringLiteral("2.5"));
        dlg.AddButton()->click();
        dlg.CaptionEdit(2)->setText(QStringLiteral("Third"));
        dlg.ValueEdit(2)->setText(QStringLiteral("7"));
        // Pressing a type button applies the table with that chart type and accepts the dialog.
        dlg.TypeButton(type)->click();
        ASSERT_EQ(applied.size(), 1u);
        const DataTable& t = applied[0];
        EXPECT_EQ(t.chartType, type);
        EXPECT_EQ(t.title, "Data Graph 1");
        ASSERT_EQ(t.items.size(), 3u);
        EXPECT_EQ(t.items[2].caption, "Third");
        EXPECT_FLOAT_EQ(t.items[1].value, 2.5f);
        for (const DataItem& item : t.items)
            EXPECT_EQ(item.color.GetA(), 255);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

TEST(ChartSettingDlg, MinusStopsAtNoRowAndSourcesAreCopied)
{
    DataTable source;
    source.SetTitle(QStringLiteral("Marks"));
    source.AddItem(QStringLiteral("A"), 1.5f, Color(255, 1, 2, 3));
    source.AddItem(QStringLiteral("B"), 12.0f, Color(255, 4, 5, 6));
    std::vector<DataTable> applied;
    // The dialog starts from the source's title and items, one row per item.
    CChartSettingDlg dlg(&source, [&](const DataTable& t) { applied.push_back(t); });
    EXPECT_EQ(dlg.RowCount(), 2);
    EXPECT_EQ(dlg.TitleEdit()->text(), "Marks");
    // Values are shown without trailing zeros: 1.5 stays "1.5" and 12.0 becomes "12".
    EXPECT_EQ(dlg.ValueEdit(0)->text(), "1.5");
    EXPECT_EQ(dlg.ValueEdit(1)->text(), "12");
    dlg.RemoveButton()->click();
    dlg.RemoveButton()->click();
    EXPECT_EQ(dlg.RowCount(), 0);
    const int height = dlg.height();
    // A minus press with no row left changes neither the row count nor the height.
    dlg.RemoveButton()->click();
    EXPECT_EQ(dlg.RowCount(), 0);
    EXPECT_EQ(dlg.height(), height);
    EXPECT_EQ(source.items.size(), 2u);   // the dialog works on its own copy
    // Applying the same rows twice gives new colours each time.
    CChartSettingDlg again(&source, [&](const DataTable& t) { applied.push_back(t); });
    again.TypeButton(0)->click();
    // Two dialogs opened on the same unchanged source each apply once; the check passes when at
    // least one item's colour differs between the two applications.
    CChartSettingDlg third(&source, [&](const DataTable& t) { applied.push_back(t); });
    third.TypeButton(0)->click();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_FALSE(applied[0].items[0].color == applied[1].items[0].color &&
                 applied[0].items[1].color == applied[1].items[1].color);
}

TEST(ChartSettingDlg, ADialogTallerThanTheScreenScrollsItsRows)
{
    // An 800 by 600 screen is too short for 31 rows of 35 pixels each.
    SetScreenSizeForTests(QSize(800, 600));
    // An empty callback is enough, since no type button is pressed.
    CChartSettingDlg dlg(nullptr, {});
    for (int i = 0; i < 30; ++i)
        dlg.AddButton()->click();
    EXPECT_EQ(dlg.RowCount(), 31);
    // The dialog is capped at the screen height, and the rows move into a scroll area instead.
    EXPECT_LE(dlg.height(), 600);
    EXPECT_EQ(dlg.RowArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Even when capped, the last type button ends inside the dialog.
    EXPECT_EQ(dlg.TypeButton(2)->y() + dlg.TypeButton(2)->height() <= dlg.height(), true);
    EXPECT_EQ(dlg.CaptionEdit(30)->text(), "Item 31");
    // An empty size restores the real screen size for later tests.
    SetScreenSizeForTests(QSize());
}

TEST(LinkSettingDlg, OkHandsBothFieldsOverAndBrowsingFillsTheEdit)
{
    std::vector<std::pair<QString, QString>> applied;
    CLinkSettingDlg dlg([&](const QString& p, const QString& o) { applied.push_back({p, o}); });
    // An empty object path leaves the object edit empty until browsing fills it.
    dlg.SetPaths(QStringLiteral("/snd/page.mp3"), QString());
    EXPECT_EQ(dlg.PageEdit()->text(), "/snd/page.mp3");
    // The hook stands in for the file dialog: it checks that the filter offers *.mp3 and returns a
    // fixed path.
    CLinkSettingDlg::SetOpenFileHook([](const QString& filter) {
        EXPECT_TRUE(filter.contains("*.mp3"));
        return QStringLiteral("/snd/object.wav");
    });
    dlg.OnBrowseObject();
    // The hook is cleared at once so that no later browse reaches it.
    CLinkSettingDlg::SetOpenFileHook({});
    EXPECT_EQ(dlg.ObjectEdit()->text(), "/snd/object.wav");
    // OK passes the page path and the object path, in that order, to the callback.
    dlg.OkButton()->click();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first, "/snd/page.mp3");
    EXPECT_EQ(applied[0].second, "/snd/object.wav");
}

TEST(AnimationSettingDlg, OkSetsOnlyAChangedEffectAndARealAnimation)
{
    // Each case gives the page's current effect, the effect and animation then chosen, and the
    // callback calls expected from OK.
    struct Case {
        const char* name;
        int pageEffect;
        int chooseEffect, chooseAnimation;
        std::vector<int> effects, animations;
    } cases[] = {
        {"unchanged", 4, 4, 0, {}, {}},
        {"new effect", 4, 11, 0, {11}, {}},
        {"animation", 0, 0, 3, {}, {3}},
        {"both", 2, 13, 6, {13}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> effects, animations;
        CAnimationSettingDlg dlg([&](int e) { effects.push_back(e); }, [&](int a) { animations.push_back(a); });
        // SetValue preselects the page's current effect, which OK compares against.
        dlg.SetValue(c.pageEffect, 0);
        // There are 14 effects and 7 animations, and index 0 of the animations, "No Animation", is
        // the initial choice.
        EXPECT_EQ(dlg.EffectBox()->count(), 14);
        EXPECT_EQ(dlg.AnimationBox()->count(), 7);
        EXPECT_EQ(dlg.AnimationBox()->currentText(), "No Animation");
        EXPECT_EQ(dlg.EffectBox()->currentIndex(), c.pageEffect);
        dlg.EffectBox()->setCurrentIndex(c.chooseEffect);
        dlg.AnimationBox()->setCurrentIndex(c.chooseAnimation);
        // OK calls the effect callback only for an effect that differs from the page's, and the
        // animation callback only for an index other than 0: "unchanged" (4 to 4) calls neither,
        // while "both" (2 to 13, animation 6) calls each once.
        dlg.OkButton()->click();
        EXPECT_EQ(effects, c.effects);
        EXPECT_EQ(animations, c.animations);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}
